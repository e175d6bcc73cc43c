/*
 * Reduces a clan war, a player's war or one member's results to what a page can print: an enum
 * value, a fraction, or a text, icon and tone. Classifiers such as clanOutcome(), baseDefense()
 * and memberDefense() hold the thresholds, and the wording functions work from their value, so a
 * changed threshold moves text and colour together. The functions keep no state and depend on
 * their arguments plus, for texts, the current language. Where one divides by a count, it tests
 * for zero first.
 */
#include "services/hub/war_detail_model.h"

#include "core/format.h"
#include "core/l10n.h"
#include "data/models/modality.h"
#include "data/models/war_outcome.h"
#include "services/hub/war_row_model.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// An invalid date or a modality that fromString() does not recognise leaves its part out, so the
// separators stay between real parts.
QString joinSubtitle(const QString &matchup, const QDateTime &date, const QString &modalityText)
{
    QStringList parts{matchup};
    if (date.isValid())
        parts << Format::dateShort(date);
    if (const std::optional<Modality> m = modality::fromString(modalityText))
        parts << modality::label(*m);
    return parts.join(QStringLiteral(" · "));
}

} // namespace

namespace war_detail {

// An unrecognised result is set to read as a draw, whereas recapResultOf() has a separate unknown
// value for it. badgeOutcome() then turns the reading into the WarOutcome that clanStatus()
// switches on.
WarOutcome clanOutcome(const RecentClanWar &war)
{
    war_outcome::Rules rules;
    rules.trim = false;
    rules.unknown = war_outcome::Outcome::draw;
    rules.pending = war_outcome::Pending::unfinished;
    return war_rows::badgeOutcome(war_outcome::read(war, rules));
}

QString clanBadgeIcon(const RecentClanWar &war)
{
    return war.isInWar() ? QStringLiteral("local_fire_department_rounded") : QString();
}

QString clanStatus(const RecentClanWar &war)
{
    // The three live phases must be tested before the outcome: the switch below has no case for a
    // pending war, so its default would call it a draw.
    if (war.isInWar())
        return L10n::tr("Em guerra", "In war", "En guerra");
    if (war.isPreparation())
        return L10n::tr("Preparação", "Preparation", "Preparación");
    if (war.isWaitingResult())
        return L10n::tr("Aguardando resultado", "Waiting for result", "Esperando resultado");
    switch (clanOutcome(war)) {
    case WarOutcome::win:
        return L10n::tr("Vitória", "Victory", "Victoria");
    case WarOutcome::loss:
        return L10n::tr("Derrota", "Defeat", "Derrota");
    default:
        return L10n::tr("Empate", "Draw", "Empate");
    }
}

bool isPerfect(const RecentPlayerWar &war)
{
    // Two attacks need 6 stars; 5 fail. The test for one attack matters because 0 stars in 0
    // attacks would satisfy the second condition.
    return war.attacks >= 1 && war.stars >= 3 * war.attacks;
}

// Perfection is tested first because a perfect war also has more stars than attacks. With 2
// attacks, 6 stars give win, 3 to 5 draw and 0 to 2 loss; a war with no attacks and no stars is a
// loss too.
WarOutcome playerOutcome(const RecentPlayerWar &war)
{
    if (isPerfect(war))
        return WarOutcome::win;
    if (war.stars > war.attacks)
        return WarOutcome::draw;
    return WarOutcome::loss;
}

QString playerStatus(const RecentPlayerWar &war)
{
    if (isPerfect(war))
        return L10n::tr("Ataques perfeitos", "Perfect attacks", "Ataques perfectos");
    return L10n::tr("%1 de %2 ataques", "%1 of %2 attacks", "%1 de %2 ataques")
        .arg(war.attacks)
        .arg(war.possibleAttacks);
}

QString subtitleLine(const RecentClanWar &war, const QString &name)
{
    return joinSubtitle(war.warMatchupLabel(name), war.date, war.modality);
}

QString subtitleLine(const RecentPlayerWar &war, const QString &name)
{
    return joinSubtitle(war.warMatchupLabel(name), war.date, war.modality);
}

double playerEfficiency(const RecentPlayerWar &war)
{
    if (war.attacks < 1)
        return 0;
    // The 3.0 keeps the division in floating point: 5 stars in 2 attacks give 5 / 6, about 0.83.
    // The clamp holds totals above three stars per attack at 1.
    return std::clamp(double(war.stars) / (3.0 * double(war.attacks)), 0.0, 1.0);
}

double clanEfficiencyFraction(const RecentClanWar &war)
{
    const double v = war.hitRate;
    // NaN must be caught here, since clamp would let it through. Below, 67.5 becomes 0.675 and
    // 0.675 stays; exactly 1 counts as the full fraction, not as 1 percent.
    if (!std::isfinite(v) || v <= 0)
        return 0;
    return std::clamp(v > 1 ? v / 100.0 : v, 0.0, 1.0);
}

std::optional<qint64> clanAverageSeconds(const RecentClanWar &war)
{
    double sum = 0;
    int n = 0;
    for (const ClanWarMemberPerformance &m : war.members) {
        // Members without attacks count in neither sum nor n. The mean is per member, not per
        // attack: two members with 100 and 151 seconds give 125.5, rounded to 126, however many
        // attacks they made.
        if (m.attacks > 0) {
            sum += double(m.durationSeconds);
            ++n;
        }
    }
    if (n == 0)
        return std::nullopt;
    return qint64(std::round(sum / n));
}

QString synthesisedTarget()
{
    const QString lang = L10n::lang();
    if (lang == QLatin1String("es"))
        return QStringLiteral("Aldea enemiga");
    if (lang == QLatin1String("en"))
        return QStringLiteral("Enemy base");
    // Languages other than es and en get the Portuguese text.
    return QStringLiteral("Vila adversária");
}

QList<PlayerAttackDetail> attackRows(const RecentPlayerWar &war)
{
    if (!war.attacksDetail.isEmpty())
        return war.attacksDetail;
    QList<PlayerAttackDetail> rows;
    if (war.attacks < 1)
        return rows;
    // Integer division, placed after the check for no attacks: 5 stars in 2 attacks give two rows
    // of 2 stars, so the rows need not add up to the war's total. The clamp keeps a row within 0
    // to 3 stars.
    const qint64 each = std::clamp<qint64>(war.stars / war.attacks, 0, 3);
    const QString target = synthesisedTarget();
    for (qint64 i = 1; i <= war.attacks; ++i) {
        PlayerAttackDetail row;
        row.order = i;
        row.targetName = target + QStringLiteral(" #") + QString::number(i);
        row.stars = each;
        // Destruction and time are war-level values and repeat in each synthesised row; the order
        // and the numbered name tell the rows apart.
        row.destruction = war.avgDestruction;
        row.durationSeconds = war.durationSeconds;
        rows << row;
    }
    return rows;
}

bool inProgress(const RecentPlayerWar &war)
{
    // The state text is trimmed and upper-cased first, so " preparation " matches as well.
    return war.isInWar() || war.state.trimmed().toUpper() == QLatin1String("PREPARATION");
}

QString attacksCaption(const RecentPlayerWar &war)
{
    return QString::number(war.attacks) + QLatin1Char(' ') + L10n::tr("de", "of", "de") + QLatin1Char(' ') +
           QString::number(war.possibleAttacks);
}

QString noAttacksText(const RecentPlayerWar &war)
{
    if (inProgress(war))
        return L10n::tr("Guerra em andamento: nenhum ataque ainda.", "War in progress: no attacks yet.",
                        "Guerra en curso: aún sin ataques.");
    return L10n::tr("Nenhum ataque nesta guerra.", "No attacks in this war.", "Sin ataques en esta guerra.");
}

BaseDefense baseDefense(const RecentPlayerWar &war)
{
    // Zero attacks mean untouched only while the war is in progress. Afterwards the same base
    // falls through to the star test, so 0 defence stars count as held.
    if (inProgress(war) && war.opponentAttacks == 0)
        return BaseDefense::untouched;
    return war.defenseStars < 3 ? BaseDefense::held : BaseDefense::conceded;
}

QString baseDefenseText(BaseDefense defense)
{
    switch (defense) {
    case BaseDefense::untouched:
        return L10n::tr("Sem ataques sofridos", "No attacks suffered", "No sufrió ataques");
    case BaseDefense::held:
        return L10n::tr("A defesa segurou", "The base held", "La defensa resistió");
    case BaseDefense::conceded:
        return L10n::tr("A vila sofreu 3★", "The base conceded 3★", "La aldea concedió 3★");
    }
    return {};
}

QString baseDefenseIcon(BaseDefense defense)
{
    switch (defense) {
    case BaseDefense::held:
        return QStringLiteral("verified_user_rounded");
    case BaseDefense::conceded:
        return QStringLiteral("remove_moderator_rounded");
    case BaseDefense::untouched:
        break;
    }
    return QStringLiteral("shield_rounded");
}

HubTone baseDefenseTone(BaseDefense defense)
{
    switch (defense) {
    case BaseDefense::held:
        return HubTone::good;
    case BaseDefense::conceded:
        return HubTone::bad;
    case BaseDefense::untouched:
        break;
    }
    return HubTone::dim;
}

QString baseDefenseCaption(const RecentPlayerWar &war)
{
    if (baseDefense(war) == BaseDefense::untouched)
        return {};
    // Just 1 takes the singular. A finished war with no enemy attacks is not untouched, so it gets
    // here and reads 0 with the plural.
    const QString count = war.opponentAttacks == 1
                              ? L10n::tr("ataque sofrido", "attack suffered", "ataque sufrido")
                              : L10n::tr("ataques sofridos", "attacks suffered", "ataques sufridos");
    return QString::number(war.defenseStars) + QStringLiteral("★ (") + Format::percent(war.defenseDestruction) +
           QStringLiteral(") · ") + Format::duration(double(war.defenseDurationSeconds)) + QStringLiteral(" · ") +
           QString::number(war.opponentAttacks) + QLatin1Char(' ') + count;
}

MemberDefense memberDefense(const ClanWarMemberPerformance &member)
{
    // Tested before the stars, because a member nobody attacked would otherwise pass for held0
    // with 0 stars. Unlike baseDefense(), this does not ask whether the war is still running.
    if (member.opponentAttacks == 0)
        return MemberDefense::notAttacked;
    if (member.defenseStars >= 3)
        return MemberDefense::conceded3;
    if (member.defenseStars == 2)
        return MemberDefense::conceded2;
    if (member.defenseStars == 1)
        return MemberDefense::held1;
    return MemberDefense::held0;
}

// Two stars share the plain shield with an unattacked member, so the tone from
// memberDefenseTone(), warn against dim, is what separates them.
QString memberDefenseIcon(MemberDefense defense)
{
    switch (defense) {
    case MemberDefense::conceded3:
        return QStringLiteral("remove_moderator_rounded");
    case MemberDefense::held1:
    case MemberDefense::held0:
        return QStringLiteral("verified_user_rounded");
    case MemberDefense::notAttacked:
    case MemberDefense::conceded2:
        break;
    }
    return QStringLiteral("shield_rounded");
}

HubTone memberDefenseTone(MemberDefense defense)
{
    switch (defense) {
    case MemberDefense::notAttacked:
        return HubTone::dim;
    case MemberDefense::conceded3:
        return HubTone::bad;
    case MemberDefense::conceded2:
        return HubTone::warn;
    case MemberDefense::held1:
    case MemberDefense::held0:
        break;
    }
    return HubTone::good;
}

QString memberDefenseLine(const ClanWarMemberPerformance &member)
{
    // Used by the cases with stars; not attacked and 0★ leave the percentage out.
    const QString pct = Format::percent(member.defenseDestruction);
    QString text;
    switch (memberDefense(member)) {
    case MemberDefense::notAttacked:
        text = L10n::tr("Ainda não sofreu ataques", "Not attacked yet", "Aún no atacado");
        break;
    case MemberDefense::conceded3:
        text = L10n::tr("Sofreu 3★ (%1)", "Conceded 3★ (%1)", "Concedió 3★ (%1)").arg(pct);
        break;
    case MemberDefense::conceded2:
        text = L10n::tr("Cedeu 2★ (%1)", "Conceded 2★ (%1)", "Concedió 2★ (%1)").arg(pct);
        break;
    case MemberDefense::held1:
        text = L10n::tr("Segurou: 1★ (%1)", "Held: 1★ (%1)", "Resistió: 1★ (%1)").arg(pct);
        break;
    case MemberDefense::held0:
        text = L10n::tr("Segurou: 0★ cedidas", "Held: 0★ conceded", "Resistió: 0★ concedidas");
        break;
    }
    return L10n::tr("Defesa", "Defense", "Defensa") + QStringLiteral(": ") + text;
}

QString memberCaption(const ClanWarMemberPerformance &member)
{
    QStringList parts;
    if (member.townhallLevel > 0)
        parts << L10n::tr("CV", "TH", "AH") + QLatin1Char(' ') + QString::number(member.townhallLevel);
    if (member.attacks >= 1)
        parts << Format::duration(double(member.durationSeconds));
    return parts.join(QStringLiteral(" · "));
}

QString memberNoAttackText(const RecentClanWar &war)
{
    if (war.isInWar() || war.isPreparation())
        return L10n::tr("Aguardando", "Waiting", "Esperando");
    return L10n::tr("Sem ataque", "No attack", "Sin ataque");
}

QString taggingTitle(const std::optional<QString> &army, const std::optional<QString> &baseStyle)
{
    // An empty string counts as absent, like nullopt. has() also guards the dereferences below: an
    // army without a base style gives "<army> · ?".
    const auto has = [](const std::optional<QString> &v) { return v && !v->isEmpty(); };
    if (!has(army) && !has(baseStyle))
        return L10n::tr("Classificar exército e base", "Tag army and base", "Etiquetar ejército y base");
    const QString unknown = QStringLiteral("?");
    return (has(army) ? *army : unknown) + QStringLiteral(" · ") + (has(baseStyle) ? *baseStyle : unknown);
}

QString pageTitle()
{
    return L10n::tr("Detalhes da guerra", "War details", "Detalles de la guerra");
}

QString noWarText()
{
    return L10n::tr("Nenhuma guerra para mostrar.", "No war to show.", "No hay ninguna guerra para mostrar.");
}

} // namespace war_detail
