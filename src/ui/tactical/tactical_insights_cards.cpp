/*
 * Turns attack records into three cards, each built once in its constructor; new records need a
 * new card. A constructor first runs its TacticalInsights queries and stores what hasContent()
 * needs, then hides itself and returns when that is false. Otherwise it collects notes, subtitles
 * and rows in a children list, in display order, and hands the list to a TacticalCardShell that
 * placeIn puts into the card. The wording comes from the free functions in tactical_context, which
 * take plain values and touch no widget.
 */
#include "ui/tactical/tactical_insights_cards.h"

#include "core/l10n.h"
#include "data/engines/tactical_text.h"
#include "data/models/tactical_slug.h"
#include "ui/design/hub.h"
#include "ui/tactical/tactical_card_frame.h"
#include "ui/tactical/tactical_sheet_chrome.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/text_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using namespace tactical_insights;

namespace tactical_context {

namespace {

// The raw triple rate as a fraction: 4 triples in 9 attacks give 0.444. Without attacks it is 0,
// which keeps the division away from a zero denominator.
double rateOf(const TacticStat &s)
{
    return s.attacks > 0 ? double(s.triples) / double(s.attacks) : 0.0;
}

} // namespace

// hidden is the number of rows left out, not the total. The caller asks for this text only when
// that number is above zero.
QString morePlayersNote(qsizetype hidden)
{
    const QString k = QString::number(hidden);
    // The arguments of L10n::tr run Portuguese, English, Spanish. The number is joined into all
    // three, so a change of the sentence has to be made three times.
    return L10n::tr(QStringLiteral("+") + k + QStringLiteral(" jogadores com menos ataques."),
                    QStringLiteral("+") + k + QStringLiteral(" players with fewer attacks."),
                    QStringLiteral("+") + k + QStringLiteral(" jugadores con menos ataques."));
}

// The percentage is the raw rate of the player's attacks with all armies together, not an average
// of the rates of the single armies.
QString playerLine(const TacticStat &overall)
{
    return QString::number(overall.attacks) + QLatin1Char(' ') + L10n::tr("ataques", "attacks", "ataques") +
           QStringLiteral(" · ") + tactical_text::pct(rateOf(overall)) + QStringLiteral(" 3★");
}

// Triples come before attacks: an army with 2 triples in 4 attacks ends in "2/4". The label is
// looked up from the army's slug.
QString armyChipText(const ArmyLine &line)
{
    return tactical_slug::label(line.army) + QLatin1Char(' ') + QString::number(line.stat.triples) + QLatin1Char('/') +
           QString::number(line.stat.attacks);
}

// QString::number does not follow the system locale, so 1.44 becomes "1.4" with a point. The star
// sits in the translated part, directly after the number.
QString newStarsCaption(double average)
{
    return QString::number(average, 'f', 1) + L10n::tr("★ novas por ataque", "★ gained per attack", "★ nuevas por ataque");
}

// One sentence in two parts: the share of timed attacks that ran out, then, if there are any, the
// near triples among them. The numbers are turned into text once and shared by the three
// languages.
QString timedOutNote(qint64 timedOut, qint64 timed, qint64 nearTriples)
{
    const QString t = QString::number(timedOut);
    const QString n = QString::number(timed);
    // The share is taken of the timed attacks, not of all records: 2 of 10 gives 0.2. A timed
    // count of zero yields 0 instead of a division by zero.
    const QString p = tactical_text::pct(timed > 0 ? double(timedOut) / double(timed) : 0.0);
    const QString c = QString::number(nearTriples);
    // With no near triple the second part is an empty string, and the full stop, added after
    // either form, closes the sentence right behind "3 minutes".
    const bool near = nearTriples >= 1;
    return L10n::tr(t + QStringLiteral(" de ") + n + QStringLiteral(" ataques (") + p +
                        QStringLiteral(") usaram os 3 minutos inteiros") +
                        (near ? QStringLiteral("; ") + c + QStringLiteral(" ficaram em 2★ com 90%+ (faltou tempo, não ataque)")
                              : QString()) +
                        QLatin1Char('.'),
                    t + QStringLiteral(" of ") + n + QStringLiteral(" attacks (") + p +
                        QStringLiteral(") used the full 3 minutes") +
                        (near ? QStringLiteral("; ") + c + QStringLiteral(" ended at 2★ with 90%+ (ran out of time, not attack)")
                              : QString()) +
                        QLatin1Char('.'),
                    t + QStringLiteral(" de ") + n + QStringLiteral(" ataques (") + p +
                        QStringLiteral(") usaron los 3 minutos completos") +
                        (near ? QStringLiteral("; ") + c + QStringLiteral(" quedaron en 2★ con 90%+ (faltó tiempo, no ataque)")
                              : QString()) +
                        QLatin1Char('.'));
}

// seconds goes through the clock format, so 96 reads as 1:36. The count of triples behind it tells
// how many attacks the average rests on.
QString fastestText(const FastestLine &line)
{
    return tactical_text::clock(line.seconds) + QStringLiteral(" · ") + QString::number(line.triples) +
           QStringLiteral(" 3★");
}

} // namespace tactical_context

using namespace tactical_context;

namespace {

using tactical_frame::TextFn;

// One army chip of a player row: the army's rate colour on 12 % of it, a star before the best army.
class ArmyChip : public QWidget {
public:
    // The object name tells the best chip from the others. The fixed size policy holds the chip at
    // its size hint, so the flow layout wraps chips instead of stretching them.
    ArmyChip(const ArmyLine &line, bool best) : m_stat(line.stat)
    {
        setObjectName(best ? QStringLiteral("player_army_best") : QStringLiteral("player_army"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 4, 8, 4);
        row->setSpacing(2);
        if (best)
            row->addWidget(new GlyphIcon(QStringLiteral("star"), 12, [] { return Hub::accent(); }), 0, Qt::AlignVCenter);
        // The colour callback captures this local copy rather than the chip itself, so it does not
        // depend on the chip's address.
        const TacticStat stat = m_stat;
        auto *text = new TextLabel([line] { return armyChipText(line); }, [stat] () -> const TextStyle & {
            return Hub::title(12, tactical_frame::tacticalRateColor(stat));
        });
        text->setObjectName(QStringLiteral("player_army_text"));
        text->setMaxLines(1);
        row->addWidget(text, 0, Qt::AlignVCenter);
    }
    // Derived from m_stat on each call rather than stored, so the background and the text take
    // their colour from the same function and the same figures.
    QColor colour() const { return tactical_frame::tacticalRateColor(m_stat); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The text uses the full colour and the background the same colour at 0.12, so the two
        // stay matched whatever the army's rate is.
        p.setBrush(tactical_sheet::tint(colour(), 0.12));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }

private:
    TacticStat m_stat;
};

// Builds a line with the name on the left and the summary on the right, and below it the chips of
// the armies. The bottom margin of 10 separates the row from whatever follows in the card.
QWidget *playerRow(const PlayerArmyRow &row)
{
    // The name and the summary are painted into the row's layout.
    auto *box = new SlotTextHost<QWidget>;
    box->setObjectName(QStringLiteral("player_army_row"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 10);
    column->setSpacing(4);
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    line->addItem(box->texts().add(row.name, [] () -> const TextStyle & { return Hub::title(12.5, Hub::text()); },
                                   Qt::AlignLeft | Qt::AlignTop, 1));
    // Index 0 is the name. It takes the spare width, which pushes the summary to the right edge;
    // this has to follow the adding of the name, since the item must exist.
    line->setStretch(0, 1);
    // Copied out of the row because the text and colour callbacks below run after this function
    // has returned, when the reference to row may no longer be valid.
    const TacticStat overall = row.overall;
    line->addItem(box->texts().add([overall] { return playerLine(overall); },
                                   [overall] () -> const TextStyle & {
                                       return Hub::body(11.5, tactical_frame::tacticalRateColor(overall));
                                   },
                                   Qt::AlignLeft | Qt::AlignTop, 0, SlotTexts::Width::natural));
    column->addLayout(line);
    auto *chips = new QWidget;
    auto *flow = new FlowLayout(6, 6, chips);
    flow->setContentsMargins(0, 0, 0, 0);
    // Chips follow the order of row.armies. The star goes to the army equal to bestArmy; the
    // optional is tested before it is read, so a player without a best army gets plain chips.
    for (const ArmyLine &army : row.armies)
        flow->addWidget(new ArmyChip(army, row.bestArmy && *row.bestArmy == army.army));
    column->addWidget(chips);
    return box;
}

// Returns the base type, so that the constructors below can stream it into their children list
// like the rows and notes.
QWidget *subTitle(TextFn text)
{
    return new TacticalSubTitle(std::move(text));
}

} // namespace

// m_rows is filled in the initialiser list, so hasContent() already gives the right answer in the
// body. It needs two players: with a single one there is nobody to compare, and the card stays
// empty.
TacticalPlayerArmyCard::TacticalPlayerArmyCard(const Records &records, QWidget *parent)
    : QWidget(parent), m_rows(TacticalInsights::playerArmies(records))
{
    setObjectName(QStringLiteral("tactical_player_army_card"));
    // The return comes before the first child is created. The children below have no parent until
    // they reach the shell, so leaving later would leave them without an owner.
    if (!hasContent()) {
        hide();
        return;
    }
    QList<QWidget *> children;
    // Shows the first twelve rows. The note below says that the rest have fewer attacks, so
    // playerArmies has to deliver the rows with the most attacks first.
    for (qsizetype i = 0; i < m_rows.size() && i < 12; ++i)
        children << playerRow(m_rows[i]);
    if (m_rows.size() > 12) {
        // With 15 players k is 3 and the note starts with "+3". The count is captured by value, so
        // the text does not reach back into the card.
        auto *note = new TacticalNote([k = m_rows.size() - 12] { return morePlayersNote(k); });
        note->setObjectName(QStringLiteral("player_army_more"));
        children << note;
    }
    // The legend explains the star, so it is added only if some player has a best army.
    const bool anyBest =
        std::any_of(m_rows.begin(), m_rows.end(), [](const PlayerArmyRow &r) { return r.bestArmy.has_value(); });
    if (anyBest) {
        auto *legend = new TacticalNote([] {
            return L10n::tr("★ = melhor exército do jogador (mínimo de 2 ataques com ele). Poucos ataques: tome como pista, não como regra.",
                            "★ = the player's best army (at least 2 attacks with it). Few attacks: a hint, not a rule.",
                            "★ = mejor ejército del jugador (mínimo 2 ataques con él). Pocos ataques: una pista, no una regla.");
        });
        legend->setObjectName(QStringLiteral("player_army_legend"));
        children << legend;
    }
    // Built last, because the shell takes the finished list: a child appended afterwards would not
    // be part of what was passed.
    TacticalCardShell::placeIn(this, new TacticalCardShell(
                         QStringLiteral("groups"),
                         [] { return L10n::tr("Quem ataca com o quê", "Who attacks with what", "Quién ataca con qué"); },
                         [] {
                             return L10n::tr("Cada jogador com os exércitos que usou: 3★ sobre o total de ataques.",
                                             "Each player with the armies they used: 3★ over total attacks.",
                                             "Cada jugador con los ejércitos que usó: 3★ sobre el total de ataques.");
                         },
                         children));
}

// Joins four independent cuts of the same records, any of which may be missing. Each one adds its
// subtitle and its rows only when it has data, so no subtitle stands alone.
TacticalOrderTargetCard::TacticalOrderTargetCard(const Records &records, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tactical_order_target_card"));
    const std::optional<OrderSplit> order = TacticalInsights::orderSplit(records);
    const std::optional<CleanupSplit> cleanup = TacticalInsights::cleanupSplit(records);
    const std::map<TargetBand, TacticStat> targets = TacticalInsights::targetBands(records);
    const std::map<TownhallBand, TacticStat> townhalls = TacticalInsights::townhallBands(records);
    // The results are locals, so only this flag survives the constructor for hasContent(). One
    // available cut is enough to show the card.
    m_content = order || cleanup || !targets.empty() || !townhalls.empty();
    if (!m_content) {
        hide();
        return;
    }
    QList<QWidget *> children;
    // The sentence speaks of the cuts below, so this note has to stay ahead of them in the list.
    // It takes the warning colour because it limits how the rows may be read.
    if (TacticalInsights::orderTargetConfounded(records)) {
        auto *warning = new TacticalNote(
            [] {
                return L10n::tr(
                    "Neste formato a ordem do ataque e a posição do alvo coincidem (quem ataca primeiro pega a base 1): os recortes abaixo mostram o mesmo efeito e não dá para separá-los.",
                    "In this format attack order and target position coincide (the first attacker hits base 1): the cuts below show the same effect and can't be separated.",
                    "En este formato el orden del ataque y la posición del objetivo coinciden (quien ataca primero toma la base 1): los cortes de abajo muestran el mismo efecto y no se pueden separar.");
            },
            [] { return Hub::warn(); });
        warning->setObjectName(QStringLiteral("order_confounded"));
        children << warning;
    }
    // opener, middle and closer come as one optional: either all three rows appear or none of them
    // does.
    if (order) {
        children << subTitle([] { return L10n::tr("Ordem do ataque do clã", "Clan attack order", "Orden del ataque del clan"); });
        children << new TacticalResultRow([] { return L10n::tr("Abriu a guerra", "Opened the war", "Abrió la guerra"); },
                                          order->opener);
        children << new TacticalResultRow([] { return L10n::tr("No meio", "In the middle", "En el medio"); }, order->middle);
        children << new TacticalResultRow([] { return L10n::tr("Fechou a guerra", "Closed the war", "Cerró la guerra"); },
                                          order->closer);
    }
    if (cleanup) {
        children << subTitle([] { return L10n::tr("Primeiro ataque × limpeza", "First attack × cleanup", "Primer ataque × limpieza"); });
        // The average is copied into the callback by value. A reference to cleanup would dangle,
        // since the optional ends with this constructor while the row lives on.
        children << new TacticalResultRow(
            [] { return L10n::tr("Primeiro ataque na base", "First attack on the base", "Primer ataque en la base"); },
            cleanup->first, [a = cleanup->firstNewStars] { return newStarsCaption(a); });
        children << new TacticalResultRow(
            [] { return L10n::tr("Limpeza (base já atacada)", "Cleanup (already attacked)", "Limpieza (ya atacada)"); },
            cleanup->cleanup, [a = cleanup->cleanupNewStars] { return newStarsCaption(a); });
    }
    if (!targets.empty()) {
        children << subTitle([] { return L10n::tr("Posição do alvo", "Target position", "Posición del objetivo"); });
        // std::map walks its keys in ascending order, so the rows follow the numeric order of the
        // enum values. Bands that are absent from the map get no row.
        for (const auto &[band, stat] : targets) {
            // The label starts out unset and is filled by the switch, so a new band needs its own
            // case here.
            TextFn label;
            switch (band) {
            case TargetBand::top:
                label = [] { return L10n::tr("Topo do mapa (bases fortes)", "Top of the map (strong bases)", "Parte alta del mapa (bases fuertes)"); };
                break;
            case TargetBand::middle:
                label = [] { return L10n::tr("Meio do mapa", "Middle of the map", "Medio del mapa"); };
                break;
            case TargetBand::bottom:
                label = [] { return L10n::tr("Fundo do mapa (bases fracas)", "Bottom of the map (weak bases)", "Fondo del mapa (bases débiles)"); };
                break;
            }
            children << new TacticalResultRow(label, stat);
        }
    }
    if (!townhalls.empty()) {
        children << subTitle([] { return L10n::tr("CV do alvo", "Target town hall", "CV del objetivo"); });
        // Works like the target position above: rows in the order of the enum values, and only for
        // the bands found in the records.
        for (const auto &[band, stat] : townhalls) {
            TextFn label;
            switch (band) {
            case TownhallBand::stronger:
                label = [] { return L10n::tr("Alvo com CV maior", "Higher town hall target", "Objetivo con CV mayor"); };
                break;
            case TownhallBand::equal:
                label = [] { return L10n::tr("Alvo com o mesmo CV", "Same town hall target", "Objetivo con el mismo CV"); };
                break;
            case TownhallBand::weaker:
                label = [] { return L10n::tr("Alvo com CV menor", "Lower town hall target", "Objetivo con CV menor"); };
                break;
            }
            children << new TacticalResultRow(label, stat);
        }
    }
    TacticalCardShell::placeIn(this, new TacticalCardShell(
                         QStringLiteral("route"), [] { return L10n::tr("Ordem e alvo", "Order and target", "Orden y objetivo"); },
                         [] {
                             return L10n::tr("Quando o ataque aconteceu e contra qual base. Só guerras com a ordem gravada.",
                                             "When the attack happened and against which base. Only wars with recorded order.",
                                             "Cuándo ocurrió el ataque y contra qué base. Solo guerras con el orden grabado.");
                         },
                         children));
}

// The sum over the buckets decides whether the card is shown. Buckets of 1, 2 and 1 attacks make
// 4, which is just enough; a total of 3 hides the card.
TacticalTimingCard::TacticalTimingCard(const Records &records, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tactical_timing_card"));
    const std::map<TimeBucket, TacticStat> buckets = TacticalInsights::timeBuckets(records);
    // Has to run before hasContent(), which reads m_timed. The member starts at 0, and the sum
    // later serves as the denominator of the timed-out note.
    for (const auto &[bucket, stat] : buckets)
        m_timed += stat.attacks;
    if (!hasContent()) {
        hide();
        return;
    }
    QList<QWidget *> children;
    for (const auto &[bucket, stat] : buckets) {
        TextFn label;
        // The limits in these labels are fixed text, while the sorting into buckets happens in
        // TacticalInsights::timeBuckets. A change of the limits there has to be repeated here.
        switch (bucket) {
        case TimeBucket::quick:
            label = [] { return L10n::tr("Até 2:00", "Up to 2:00", "Hasta 2:00"); };
            break;
        case TimeBucket::normal:
            label = [] { return QStringLiteral("2:00 – 2:40"); };
            break;
        case TimeBucket::long_:
            label = [] { return QStringLiteral("2:40 – 2:57"); };
            break;
        case TimeBucket::timedOut:
            label = [] { return L10n::tr("Esgotou o tempo (3:00)", "Ran out of time (3:00)", "Se acabó el tiempo (3:00)"); };
            break;
        }
        children << new TacticalResultRow(label, stat);
    }
    // Uses find because the map is const and holds no entry for a bucket without attacks;
    // operator[] would need to insert one.
    const auto timedOut = buckets.find(TimeBucket::timedOut);
    // The end test must come first, as the iterator may not be read otherwise. A single timed-out
    // attack still has its row above but gets no note; the note starts at 2.
    if (timedOut != buckets.end() && timedOut->second.attacks >= 2) {
        auto *note = new TacticalNote(
            [t = timedOut->second.attacks, n = m_timed, c = timedOut->second.nearTriples] { return timedOutNote(t, n, c); },
            [] { return Hub::warn(); });
        note->setObjectName(QStringLiteral("timing_timed_out"));
        children << note;
    }
    // This list is queried separately from the buckets and may be empty, for example when no
    // attack was a triple. Subtitle and lines are then left out together.
    const QList<FastestLine> fastest = TacticalInsights::fastestTriples(records);
    if (!fastest.isEmpty()) {
        children << subTitle([] {
            return L10n::tr("Tempo médio dos 3★ por exército", "Average 3★ time by army", "Tiempo medio de los 3★ por ejército");
        });
        // At most six armies, in the order in which fastestTriples returns them; nothing is sorted
        // here and no note mentions the rest.
        for (qsizetype i = 0; i < fastest.size() && i < 6; ++i) {
            // A copy, since both callbacks outlive the fastest list, which is local to the
            // constructor.
            const FastestLine line = fastest[i];
            auto *row = new TacticalValueLine([army = line.army] { return tactical_slug::label(army); },
                                              [line] { return fastestText(line); }, [] { return Hub::textDim(); });
            row->setObjectName(QStringLiteral("timing_fastest"));
            children << row;
        }
    }
    TacticalCardShell::placeIn(this, new TacticalCardShell(
                         QStringLiteral("timer"), [] { return L10n::tr("Tempo dos ataques", "Attack timing", "Tiempo de los ataques"); },
                         [] {
                             return L10n::tr("Quanto tempo cada ataque levou e o que isso rendeu.",
                                             "How long each attack took and what it returned.",
                                             "Cuánto tardó cada ataque y qué rindió.");
                         },
                         children));
}
