/*
 * Turns one war line of the profile hub into plain values that a row can be painted from. warRow
 * does the main work: it first settles whether the war is live or in preparation, and that phase
 * then decides the subtitle, the badge, the numbers and the tap. No state is kept here; the live
 * board's wars come in as an argument and matter just for the score of a clan war in progress.
 * When a line holds both a clan war and a player war, title, size and score come from the clan
 * war.
 */
#include "services/hub/war_row_model.h"

#include "core/format.h"
#include "core/l10n.h"
#include "core/tag_form.h"
#include "data/models/live_war.h"
#include "data/models/modality.h"

namespace {

const QString kWarRowSeparator = QStringLiteral(" · ");

// The key has to be built exactly as the keys of WarLiveView::wars are: both tags in request form,
// own clan first. With another form or order the lookup in scoreOfWar misses and the score comes
// from the scan or the record.
QString warLiveKey(const QString &clanTag, const QString &opponentTag)
{
    return tag_form::request(clanTag) + QLatin1Char('|') + tag_form::request(opponentTag);
}

qint64 lineTeamSize(const WarLine &line)
{
    if (line.clanWar)
        return line.clanWar->effectiveTeamSize();
    // Without a clan war, a size below 1 reads as 5, and so does a line with neither record: 0
    // becomes 5 and the subtitle says "5v5".
    const qint64 size = line.playerWar ? line.playerWar->teamSize : 0;
    return size < 1 ? 5 : size;
}

} // namespace

namespace war_rows {

bool lineInWar(const WarLine &line)
{
    // One record in progress is enough, so a line with two records is live as soon as either says
    // so.
    return (line.clanWar && line.clanWar->isInWar()) || (line.playerWar && line.playerWar->isInWar());
}

bool linePrep(const WarLine &line)
{
    // The player war's state is compared trimmed and upper-cased, so " preparation " counts too.
    return (line.clanWar && line.clanWar->isPreparation()) ||
           (line.playerWar && line.playerWar->state.trimmed().toUpper() == QLatin1String("PREPARATION"));
}

WarOutcome badgeOutcome(war_outcome::Outcome reading)
{
    switch (reading) {
    case war_outcome::Outcome::win:
        return WarOutcome::win;
    case war_outcome::Outcome::loss:
        return WarOutcome::loss;
    case war_outcome::Outcome::pending:
        return WarOutcome::pending;
    // Draw and unknown leave the switch for the shared return below. With no default label, a
    // compiler can warn when a new reading has no case here.
    case war_outcome::Outcome::draw:
    case war_outcome::Outcome::unknown:
        break;
    }
    return WarOutcome::draw;
}

WarOutcome outcomeOf(const RecentClanWar &war)
{
    war_outcome::Rules rules;
    // With trimming off, a result padded with spaces is not recognised and takes the unknown
    // reading, which the next line sets to a draw.
    rules.trim = false;
    rules.unknown = war_outcome::Outcome::draw;
    rules.pending = war_outcome::Pending::waitingResult;
    return badgeOutcome(war_outcome::read(war, rules));
}

StarBadgeTone starTone(qint64 stars, qint64 attacks)
{
    // Whole numbers: the average reaches a bound exactly when the stars reach bound × attacks.
    const qint64 n = attacks < 1 ? 1 : attacks;
    // Five stars in two attacks: 5 is below 3 × 2 = 6 but reaches 2 × 2 = 4, so accent. No stars
    // and no attacks: n is 1, 0 reaches neither 3 nor 2, so bad.
    if (stars >= 3 * n)
        return StarBadgeTone::good;
    if (stars >= 2 * n)
        return StarBadgeTone::accent;
    return StarBadgeTone::bad;
}

std::pair<qint64, qint64> scoreOfWar(const QString &clanTag, const RecentClanWar &war, const WarLiveView &live)
{
    // The live board is consulted just for a war in progress; otherwise the record's stars stand,
    // even if the board still tracks the same two clans.
    if (!war.isInWar())
        return {war.stars, war.opponentStars};
    const auto tracked = live.wars.constFind(warLiveKey(clanTag, war.opponentTag));
    if (tracked != live.wars.constEnd())
        return {tracked->clan.stars, tracked->opponent.stars};
    const QString clan = tag_form::request(clanTag);
    const QString opponent = tag_form::request(war.opponentTag);
    // The first match wins. The entry must itself be in progress, so an ended war against the same
    // opponent does not lend its stars to this one.
    for (const ScannedWar &entry : live.scan) {
        if (tag_form::request(entry.clanTag) == clan && entry.war.isInWar() &&
            tag_form::request(entry.war.opponentTag) == opponent)
            return {entry.war.stars, entry.war.opponentStars};
    }
    return {war.stars, war.opponentStars};
}

WarRowModel warRow(const HomeData &data, const WarLine &line, const WarRowOptions &options,
                   const WarLiveView &live)
{
    WarRowModel row;
    row.divider = options.divider;
    // Where the subtitle and badge are chosen, inWar is tested before prep, so a line for which
    // both hold reads as live there.
    const bool inWar = lineInWar(line);
    const bool prep = linePrep(line);

    row.title = (line.clanWar ? line.clanWar->opponentName
                              : line.playerWar ? line.playerWar->opponentName : QString())
                    .trimmed();
    if (row.title.isEmpty())
        row.title = L10n::tr("Oponente", "Opponent", "Oponente");

    QStringList parts;
    if (inWar)
        parts << L10n::tr("Ao vivo", "Live", "En vivo");
    else if (prep)
        parts << L10n::tr("Preparação", "Preparation", "Preparación");
    else
        parts << Format::dateShort(line.date);
    // A narrow row keeps just the phase or date as its subtitle, and no badge.
    if (!options.narrow) {
        const qint64 size = lineTeamSize(line);
        if (size > 0)
            parts << QStringLiteral("%1v%1").arg(size);
        // A modality that is not recognised adds no part, rather than an empty one between two
        // separators.
        if (const auto modality = modality::fromString(line.modality))
            parts << modality::label(*modality);
        if (line.playerWar && line.playerWar->army && !line.playerWar->army->isEmpty())
            parts << *line.playerWar->army;
    }
    row.subtitle = parts.join(kWarRowSeparator);

    if (!options.narrow) {
        if (inWar) {
            row.badge = WarRowBadge::live;
        } else if (prep) {
            // From here on the war is neither live nor in preparation. The player war is asked
            // first, so a line with both records shows the member's stars as its badge, while the
            // score below still comes from the clan war.
            row.badge = WarRowBadge::pending;
        } else if (line.playerWar) {
            row.badge = WarRowBadge::stars;
            row.badgeStars = line.playerWar->stars;
            row.starTone = starTone(line.playerWar->stars, line.playerWar->attacks);
        } else if (line.clanWar) {
            row.badge = WarRowBadge::outcome;
            row.outcome = outcomeOf(*line.clanWar);
        }
    }

    // A war in preparation shows no numbers. A player war shows its destruction once it is no
    // longer in progress; a live one leaves both score and destruction empty.
    if (!prep) {
        if (line.clanWar)
            row.score = scoreOfWar(data.tag, *line.clanWar, live);
        else if (line.playerWar && !inWar)
            // Destruction is always in points: 0.8 is "1%", not "80%".
            row.destruction = Format::percent(line.playerWar->avgDestruction);
    }

    // Ended wars and wars in preparation open the detail. A live war opens the board if there is
    // one; otherwise tap stays none and the row gets no chevron either.
    if (!inWar)
        row.tap = WarRowTap::detail;
    else if (options.hasLiveMode)
        row.tap = WarRowTap::liveBoard;
    if (options.actions && options.clanHub && line.clanWar)
        row.menu = true;
    else
        row.chevron = row.tap != WarRowTap::none;
    return row;
}

QList<WarAction> warActions(const RecentClanWar &war, bool inWar)
{
    // A blank tag counts as no opponent. Compare and view then stay in the menu but disabled, so
    // the list has three items in every case.
    const bool hasOpponent = !war.opponentTag.trimmed().isEmpty();
    return {
        {QStringLiteral("details"), L10n::tr("Detalhes da guerra", "War details", "Detalles de la guerra"), !inWar},
        {QStringLiteral("compare"), L10n::tr("Comparar estatísticas", "Compare stats", "Comparar estadísticas"),
         hasOpponent},
        {QStringLiteral("view"), L10n::tr("Ver oponente", "View opponent", "Ver oponente"), hasOpponent},
    };
}

bool emptyListOffersClearFilters(bool isCompare, int activeFilterCount)
{
    return !isCompare && activeFilterCount > 0;
}

QString emptyListTitle()
{
    return L10n::tr("Nenhuma guerra encontrada neste filtro.", "No wars found for the selected filter.",
                    "No se encontraron guerras para el filtro seleccionado.");
}

QString emptyListCaption()
{
    return L10n::tr("O histórico de guerras é capturado do momento em que o clã é adicionado em diante. Ao "
                    "terminar uma guerra no jogo, aguarde cerca de 5 min para os dados serem processados.",
                    "War history is tracked from the moment the clan is added onward. When a war ends in-game, "
                    "please wait ~5 min for data processing.",
                    "El historial de guerras se registra desde el momento en que se añade el clan en adelante. "
                    "Cuando termine una guerra en el juego, espera ~5 min para que se procesen los datos.");
}

} // namespace war_rows
