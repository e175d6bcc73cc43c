/*
 * Turns a clan's war records into three cards: defence, wars with their results, and the evolution
 * of the army mix. The first half holds the wording, colour and ordering rules as free functions;
 * the second half holds the painted rows and the card constructors that use them. Each card first
 * checks that it has enough data and otherwise hides and stays empty; then it takes figures from
 * TacticalWarInsights, collects child widgets in a list and places a TacticalCardShell around
 * them. Figures are fixed at construction, while most labels and colours are functions evaluated
 * later, so they can follow the language and palette.
 */
#include "ui/tactical/tactical_war_cards.h"

#include "core/format.h"
#include "core/l10n.h"
#include "data/engines/tactical_text.h"
#include "data/models/tactical_slug.h"
#include "data/models/war_outcome.h"
#include "ui/components/clear_scroll.h"
#include "ui/design/app_palette.h"
#include "ui/design/hub.h"
#include "ui/tactical/tactical_card_frame.h"
#include "ui/tactical/tactical_sheet_chrome.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/text_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace tactical_war_insights;
using tactical_insights::Records;
using tactical_insights::TacticStat;
using tactical_insights::TargetBand;

namespace tactical_war_cards {

namespace {

// The result string is interpreted by war_outcome alone, so that wins, losses, letters and colours
// cannot disagree about a spelling.
bool isWin(const QString &result)
{
    return war_outcome::read(result) == war_outcome::Outcome::win;
}

// "LOSE" is a loss like "LOSS".
bool isLoss(const QString &result)
{
    return war_outcome::read(result) == war_outcome::Outcome::loss;
}

// L10n::tr takes its texts in the order Portuguese, English, Spanish. The letters overlap between
// languages: D is a loss in Portuguese and Spanish but a draw in English, so a letter must not be
// compared to find the result.
QString winLetter()
{
    return L10n::tr("V", "W", "V");
}

QString lossLetter()
{
    return L10n::tr("D", "L", "D");
}

QString drawLetter()
{
    return L10n::tr("E", "D", "E");
}

} // namespace

// Good from half of the bases held, warn from a quarter, bad below: 3 of 6 is good, 3 of 8 (0.375)
// is warn, 1 of 8 is bad. No defences at all also falls through to bad, so callers that want no
// verdict must check the count first.
QColor holdColor(const DefenseStat &stat)
{
    const double rate = stat.holdRate();
    if (stat.defenses > 0 && rate >= 0.5)
        return Hub::good();
    if (stat.defenses > 0 && rate >= 0.25)
        return Hub::warn();
    return Hub::bad();
}

QString holdText(const DefenseStat &stat)
{
    return L10n::tr("seguraram", "held", "aguantaron") + QLatin1Char(' ') + QString::number(stat.holds) +
           QLatin1Char('/') + QString::number(stat.defenses) + QStringLiteral(" · ") + tactical_text::pct(stat.holdRate());
}

// Whatever reads as neither a win nor a loss is shown as a draw; resultColor and repeatOpponents
// split the results the same way.
QString resultLetter(const QString &result)
{
    return isWin(result) ? winLetter() : isLoss(result) ? lossLetter() : drawLetter();
}

QColor resultColor(const QString &result)
{
    return isWin(result) ? Hub::good() : isLoss(result) ? Hub::bad() : Hub::warn();
}

QString warTitle(const WarRecap &recap)
{
    // A record without an opponent name gets a generic word, so the title does not start with the
    // separator.
    const QString name = recap.opponent.isEmpty() ? L10n::tr("Oponente", "Opponent", "Oponente") : recap.opponent;
    return name + QStringLiteral(" · ") + Format::dateShort(recap.date);
}

QString warLine(const WarRecap &recap)
{
    // The score is present in every line; the attack and defence parts join only when there is
    // something to divide by. A war with 10 attacks and 4 triples but no defences gives two parts,
    // the score and a 3★ rate of 0.4.
    QStringList parts{QString::number(recap.stars) + QStringLiteral("★ × ") + QString::number(recap.opponentStars) +
                      QStringLiteral("★")};
    if (recap.attack.attacks > 0)
        parts << L10n::tr("ataques", "attacks", "ataques") + QLatin1Char(' ') +
                     tactical_text::pct(double(recap.attack.triples) / double(recap.attack.attacks)) +
                     QStringLiteral(" 3★");
    if (recap.defense.defenses > 0)
        parts << L10n::tr("defesa", "defense", "defensa") + QLatin1Char(' ') + tactical_text::pct(recap.defense.holdRate());
    return parts.join(QStringLiteral(" · "));
}

// Groups the wars by opponent name without regard to case and keeps the opponents met at least
// twice, most wars first. The number of wars travels beside each record as the first of the pair
// and is dropped at the end. "Reds" won and then "REDS" lost become one entry named "Reds" with 1
// win and 1 loss.
QList<RepeatOpponent> repeatOpponents(const QList<WarRecap> &recaps)
{
    OrderedMap<QString, std::pair<qsizetype, RepeatOpponent>> groups;
    for (const WarRecap &r : recaps) {
        // Nameless opponents cannot be told apart, and grouping them would invent a repeat
        // opponent.
        if (r.opponent.isEmpty())
            continue;
        const QString key = r.opponent.toLower();
        // Must be read before the line below, since operator[] creates the entry and contains
        // would then be true for every war.
        const bool first = !groups.contains(key);
        auto &g = groups[key];
        if (first)
            g.second.name = r.opponent;
        // Counts every war, whatever its result, so it equals wins + losses + draws.
        ++g.first;
        if (isWin(r.result))
            ++g.second.wins;
        else if (isLoss(r.result))
            ++g.second.losses;
        else
            ++g.second.draws;
    }
    QList<std::pair<qsizetype, RepeatOpponent>> kept;
    for (const auto &[key, g] : groups)
        if (g.first >= 2)
            kept << g;
    // Stable, so opponents with equally many wars stay in the order in which the map yields them.
    std::stable_sort(kept.begin(), kept.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<RepeatOpponent> out;
    for (const auto &g : kept)
        out << g.second;
    return out;
}

// Uses the same letters as the war badges, so 2 wins, 1 loss and no draws read "2W · 1L · 0D" in
// English.
QString recordText(const RepeatOpponent &o)
{
    return QString::number(o.wins) + winLetter() + QStringLiteral(" · ") + QString::number(o.losses) + lossLetter() +
           QStringLiteral(" · ") + QString::number(o.draws) + drawLetter();
}

QString armyLine(const ArmyResult &result)
{
    const QString w = QString::number(result.wins);
    const QString n = QString::number(result.wars);
    // Rounded to a whole percentage: 2 wins in 3 wars give 67%. Zero wars give 0% instead of a
    // division by zero.
    const QString p = QString::number(result.wars > 0 ? qint64(std::round(double(result.wins) / double(result.wars) * 100)) : 0) +
                      QLatin1Char('%');
    // All three sentences are built before tr picks one. Each is written out whole, because the
    // word order around the numbers belongs to the language.
    return L10n::tr(QStringLiteral("ganhou ") + w + QStringLiteral(" de ") + n + QStringLiteral(" guerras (") + p + QLatin1Char(')'),
                    QStringLiteral("won ") + w + QStringLiteral(" of ") + n + QStringLiteral(" wars (") + p + QLatin1Char(')'),
                    QStringLiteral("ganó ") + w + QStringLiteral(" de ") + n + QStringLiteral(" guerras (") + p + QLatin1Char(')'));
}

QString overallNote(qint64 wins, qint64 wars)
{
    const QString w = QString::number(wins);
    const QString n = QString::number(wars);
    // Zero wars are passed on as a rate of 0.0, so the division never meets a zero.
    const QString p = tactical_text::pct(wars > 0 ? double(wins) / double(wars) : 0.0);
    return L10n::tr(QStringLiteral("No geral o clã ganhou ") + w + QStringLiteral(" de ") + n + QStringLiteral(" guerras (") + p +
                        QStringLiteral("). É correlação: o exército não ganha a guerra sozinho."),
                    QStringLiteral("Overall the clan won ") + w + QStringLiteral(" of ") + n + QStringLiteral(" wars (") + p +
                        QStringLiteral("). It is correlation: an army does not win a war by itself."),
                    QStringLiteral("En general el clan ganó ") + w + QStringLiteral(" de ") + n + QStringLiteral(" guerras (") + p +
                        QStringLiteral("). Es correlación: un ejército no gana la guerra solo."));
}

// Colours for a light and a dark background. An army is tied to a position in the list, not to a
// colour, so both lists need the same length and matching hues at each position; otherwise an army
// would change its identity, or lose its colour, when the palette switches.
QList<QColor> armyPalette(bool light)
{
    if (light)
        return {QColor(0xFF8F5D00), QColor(0xFF1F66C2), QColor(0xFF217A45),
                QColor(0xFF7A4FB8), QColor(0xFFB5322B), QColor(0xFF0E7C86)};
    return {QColor(0xFFF5B82E), QColor(0xFF6AAAFF), QColor(0xFF5CC98B),
            QColor(0xFFB79AF0), QColor(0xFFF07067), QColor(0xFF4FC3CB)};
}

// Ranks the armies by their attacks summed over all wars, most first. An army with 3 and 2 attacks
// in two wars (5) comes before one with 4 in a single war. The rank decides both the colour of an
// army and its place in the legend, so strip and legend must be given the same list.
QStringList armyOrder(const QList<WarPoint> &points)
{
    OrderedMap<QString, qint64> totals;
    for (const WarPoint &p : points)
        for (const auto &[army, count] : p.armies)
            totals[army] += count;
    QList<std::pair<QString, qint64>> list(totals.begin(), totals.end());
    // Stable, so armies with equal totals do not swap places, and thereby colours, between two
    // runs over the same points.
    std::stable_sort(list.begin(), list.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    QStringList out;
    for (const auto &[army, count] : list)
        out << army;
    return out;
}

// Reads the current palette on every call, so callers ask again at paint time instead of keeping
// the result.
QHash<QString, QColor> armyColors(const QStringList &order)
{
    const QList<QColor> palette = armyPalette(AppPalette::current().isLight);
    QHash<QString, QColor> out;
    // The first six armies get a colour of their own; from the seventh on they share the dim text
    // colour.
    for (qsizetype i = 0; i < order.size(); ++i)
        out.insert(order[i], i < palette.size() ? palette[i] : Hub::textDim());
    return out;
}

QString shiftNote(const UsageShift &shift)
{
    // The label, both shares and the direction are worked out once, so the three language versions
    // cannot differ in their numbers.
    const QString l = tactical_slug::label(shift.army);
    const QString a = tactical_text::pct(shift.oldShare);
    const QString b = tactical_text::pct(shift.newShare);
    const bool gained = shift.newShare > shift.oldShare;
    return L10n::tr(l + QLatin1Char(' ') + (gained ? QStringLiteral("ganhou espaço") : QStringLiteral("perdeu espaço")) +
                        QStringLiteral(": de ") + a + QStringLiteral(" para ") + b +
                        QStringLiteral(" dos ataques nas guerras mais recentes."),
                    l + QLatin1Char(' ') + (gained ? QStringLiteral("gained share") : QStringLiteral("lost share")) +
                        QStringLiteral(": from ") + a + QStringLiteral(" to ") + b +
                        QStringLiteral(" of attacks in the most recent wars."),
                    l + QLatin1Char(' ') + (gained ? QStringLiteral("ganó espacio") : QStringLiteral("perdió espacio")) +
                        QStringLiteral(": de ") + a + QStringLiteral(" a ") + b +
                        QStringLiteral(" de los ataques en las guerras más recientes."));
}

// Scales a war's attacks against the largest war of the strip, in pixels from 6 to 96. With 20 as
// the largest, 5 attacks give 24; 1 attack would give 4.8 and is raised to 6 so that the bar stays
// visible.
qreal barHeight(qint64 attacks, qint64 largest)
{
    // Without attacks in any war there is nothing to scale by, and every bar gets the minimum.
    if (largest <= 0)
        return 6;
    return std::max(6.0, 96.0 * double(attacks) / double(largest));
}

} // namespace tactical_war_cards

using namespace tactical_war_cards;

namespace {

using tactical_frame::TextFn;

// A label and its holds, over a bar of holds (good) and triples conceded (bad); nothing without
// defences.
class HoldRow : public SlotTextHost<QWidget> {
public:
    HoldRow(TextFn label, DefenseStat stat) : m_stat(stat)
    {
        setObjectName(QStringLiteral("defense_hold_row"));
        // Without defences the row gets no layout or texts and takes no height; paintBase repeats
        // the check because it divides by the same count.
        if (stat.defenses == 0) {
            setFixedHeight(0);
            hide();
            return;
        }
        auto *column = new QVBoxLayout(this);
        // The bottom margin keeps the painted bar's room free: 5 of padding, 8 for the bar and 4
        // between it and the text. paintBase computes the bar's place from the same 5 and 8, so
        // the two must change together.
        column->setContentsMargins(0, 5, 0, 5 + 4 + 8);
        column->setSpacing(0);
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        line->addItem(texts().add(std::move(label), [] () -> const TextStyle & { return Hub::body(12.5, Hub::text()); },
                                  Qt::AlignLeft | Qt::AlignTop, 1));
        line->setStretch(0, 1);
        // The stat is captured by value, as the slot evaluates these functions after the
        // constructor has returned. This text takes its natural width and the label gets what is
        // left.
        line->addItem(texts().add([stat] { return holdText(stat); },
                                  [stat] () -> const TextStyle & { return Hub::body(12, holdColor(stat)); },
                                  Qt::AlignLeft | Qt::AlignTop, 0, SlotTexts::Width::natural));
        column->addLayout(line);
    }

protected:
    void paintBase(QPaintEvent *) override
    {
        if (m_stat.defenses == 0)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF bar(0, height() - 5 - 8, width(), 8);
        // The clip rounds only the outer ends; the two fills inside are plain rectangles that meet
        // in a straight edge.
        QPainterPath clip;
        clip.addRoundedRect(bar, 4, 4);
        p.setClipPath(clip);
        // The held part of the width: 3 holds of 4 on a bar 200 wide fill 150 with good, and the
        // remaining 50 turn bad.
        const qreal holds = bar.width() * double(m_stat.holds) / double(m_stat.defenses);
        if (m_stat.holds > 0)
            p.fillRect(QRectF(bar.left(), bar.top(), holds, bar.height()), Hub::good());
        if (m_stat.defenses > m_stat.holds)
            p.fillRect(QRectF(bar.left() + holds, bar.top(), bar.width() - holds, bar.height()), Hub::bad());
    }

private:
    DefenseStat m_stat;
};

TextFn bandLabel(TargetBand band)
{
    switch (band) {
    case TargetBand::top:
        return [] { return L10n::tr("Topo do mapa (bases fortes)", "Top of the map (strong bases)", "Parte alta del mapa (bases fuertes)"); };
    case TargetBand::middle:
        return [] { return L10n::tr("Meio do mapa", "Middle of the map", "Medio del mapa"); };
    // The bottom band leaves the switch and takes the return after it, which also gives the
    // function a result on every path.
    case TargetBand::bottom:
        break;
    }
    return [] { return L10n::tr("Fundo do mapa (bases fracas)", "Bottom of the map (weak bases)", "Fondo del mapa (bases débiles)"); };
}

// The object name tells the kinds of rows apart, since they all share one widget class.
QWidget *valueLine(const QString &objectName, TextFn label, TextFn value, std::function<QColor()> valueColor)
{
    auto *row = new TacticalValueLine(std::move(label), std::move(value), std::move(valueColor));
    row->setObjectName(objectName);
    return row;
}

// The 26 × 26 place of the result badge, centred in the row's height.
class BadgeItem : public QLayoutItem {
public:
    // Also read by setGeometry, so the badge remains square however tall the text beside it makes
    // the row.
    static constexpr int kSize = 26;
    QSize sizeHint() const override { return {kSize, kSize}; }
    QSize minimumSize() const override { return sizeHint(); }
    QSize maximumSize() const override { return sizeHint(); }
    Qt::Orientations expandingDirections() const override { return {}; }
    void setGeometry(const QRect &rect) override
    {
        // Ignores the offered size and keeps only the position. In a row 40 high the badge starts
        // (40 - 26) / 2 = 7 below the top.
        m_rect = QRect(rect.x(), rect.y() + (rect.height() - kSize) / 2, kSize, kSize);
    }
    QRect geometry() const override { return m_rect; }
    // Must be false: a box layout skips empty items, and the titles would then slide under the
    // badge.
    bool isEmpty() const override { return false; }

private:
    QRect m_rect;
};

// Scrolls the columns sideways; room for the scroll bar only while they are wider than the card. A
// clear row: no Tab stop (it holds nothing to act on), and an up or down wheel scrolls the page.
class EvolutionScroll : public QScrollArea {
public:
    EvolutionScroll() { clear_scroll::makeSideways(this); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QScrollArea::resizeEvent(event);
        fit();
    }

public:
    // Sets the height to that of the content, plus the scroll bar when the content is wider than
    // the view. It has to run after setWidget and again on every resize. The height it sets can
    // cause another resize event, but the result depends on the widths and not on its own height,
    // so it settles.
    void fit()
    {
        // A resize can arrive before the content has been set.
        if (!widget())
            return;
        // Twelve wars make a strip of 504 pixels: in a card 400 wide the bar's height is added, in
        // one 600 wide it is not.
        const bool wider = widget()->width() > width();
        setFixedHeight(widget()->height() + (wider ? horizontalScrollBar()->sizeHint().height() : 0));
    }
};

// A war's row, painted: the result badge (the result's colour at 15 % with 8-px corners) and its
// letter, the title and the score line.
class WarRow : public SlotTextHost<QWidget> {
public:
    // Keeps just the result for painting; the two text functions carry their own copy of the
    // recap, so the row does not depend on the caller's list.
    explicit WarRow(const WarRecap &recap) : m_result(recap.result)
    {
        setObjectName(QStringLiteral("war_row"));
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(0, 5, 0, 5);
        l->setSpacing(10);
        m_badge = new BadgeItem;
        // The layout takes ownership of the item, so m_badge is a plain pointer that is valid as
        // long as the layout is.
        l->addItem(m_badge);
        auto *column = new QVBoxLayout;
        column->setSpacing(2);
        column->addItem(texts().add([recap] { return warTitle(recap); },
                                    [] () -> const TextStyle & { return Hub::body(12.5, Hub::text()); },
                                    Qt::AlignLeft | Qt::AlignTop, 1));
        column->addItem(texts().add([recap] { return warLine(recap); },
                                    [] () -> const TextStyle & { return Hub::body(11, Hub::textDim()); }));
        l->addLayout(column, 1);
    }

protected:
    void paintBase(QPaintEvent *) override
    {
        QPainter p(this);
        const QColor colour = resultColor(m_result);
        // The rectangle comes from the layout's last pass, which is how the painted badge stays in
        // line with the text.
        const QRectF badge(m_badge->geometry());
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(tactical_sheet::tint(colour, 0.15));
        p.drawRoundedRect(badge, 8, 8);
        p.setRenderHint(QPainter::Antialiasing, false);
        // Letter and colour are derived from the result at each paint, so a repaint shows a new
        // language or palette.
        drawText(p, badge, Hub::title(12, colour), resultLetter(m_result), Qt::AlignCenter);
    }

private:
    QString m_result;
    BadgeItem *m_badge;
};

// The war columns, oldest at the left, 42 px each.
class EvolutionStrip : public QWidget {
public:
    static constexpr int kColumn = 42;

    EvolutionStrip(QList<WarPoint> points, QStringList order) : m_points(std::move(points)), m_order(std::move(order))
    {
        setObjectName(QStringLiteral("evolution_strip"));
        // The largest war sets the scale for all bars, so it must be known before the first paint.
        for (const WarPoint &p : m_points)
            m_largest = std::max(m_largest, p.stat.attacks);
        // The height adds up what paintEvent stacks in a column: rate, gap 3, bar area 96, gap 4,
        // dot 6, gap 2, date. A change to one of these numbers has to be made in both places, or
        // the date is cut off or floats.
        setFixedSize(int(kColumn * m_points.size()), int(std::ceil(rateHeight() + 3 + 96 + 4 + 6 + 2 + dateHeight())));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Fetched once per paint and not per column; doing it here instead of in the constructor
        // lets the bars follow the palette.
        const QHash<QString, QColor> colours = armyColors(m_order);
        const TextStyle &date = Hub::body(9.5, Hub::textDim());
        for (qsizetype i = 0; i < m_points.size(); ++i) {
            const WarPoint &point = m_points[i];
            const qreal x = kColumn * qreal(i);
            const TacticStat &s = point.stat;
            const TextStyle &rate = Hub::title(10, tactical_frame::tacticalRateColor(s));
            // A war without attacks shows a rate of zero instead of dividing by it.
            drawText(p, QRectF(x, 0, kColumn, rateHeight()), rate,
                     tactical_text::pct(s.attacks > 0 ? double(s.triples) / double(s.attacks) : 0.0),
                     Qt::AlignHCenter | Qt::AlignTop, 1);
            const qreal areaTop = rateHeight() + 3;
            const qreal h = barHeight(s.attacks, m_largest);
            // The bar is 24 wide, centred in its 42-pixel column with 9 on each side, and stands
            // on the bottom of the 96-pixel area, so bars of different wars share a baseline.
            const QRectF bar(x + (kColumn - 24) / 2.0, areaTop + 96 - h, 24, h);
            QPainterPath clip;
            clip.addRoundedRect(bar, 4, 4);
            p.save();
            p.setClipPath(clip);
            // Top to bottom: each army in its order, then the untagged rest in the outline colour.
            qint64 tagged = 0;
            for (const auto &[army, count] : point.armies)
                tagged += count;
            // The divisor is the larger of the war's attacks and its tagged sum, and at least 1,
            // so the parts never add up to more than the bar and there is no division by zero.
            // With 10 attacks tagged 4 and 3, a 96-pixel bar gets parts of 38.4 and 28.8, leaving
            // 28.8 for the untagged.
            const double total = double(std::max<qint64>(s.attacks, std::max<qint64>(tagged, 1)));
            qreal y = bar.top();
            for (const auto &[army, count] : point.armies) {
                const qreal part = bar.height() * double(count) / total;
                // An army missing from the order falls back to the dim text colour.
                p.fillRect(QRectF(bar.left(), y, bar.width(), part), colours.value(army, Hub::textDim()));
                y += part;
            }
            // Fills down to the bar's bottom instead of computing a share, so rounding leaves no
            // gap there.
            if (s.attacks > tagged)
                p.fillRect(QRectF(bar.left(), y, bar.width(), bar.bottom() - y), Hub::outline());
            // Ends the clip to the bar; without this the dot and the date below it would not be
            // drawn.
            p.restore();
            const qreal dotTop = areaTop + 96 + 4;
            p.setPen(Qt::NoPen);
            // won is optional: a war with no recorded verdict gets a neutral outline dot, which
            // must be tested before the value is read.
            p.setBrush(!point.won ? Hub::outline() : *point.won ? Hub::good() : Hub::bad());
            p.drawEllipse(QRectF(x + kColumn / 2.0 - 3, dotTop, 6, 6));
            drawText(p, QRectF(x, dotTop + 6 + 2, kColumn, dateHeight()), date, Format::dateShort(point.date),
                     Qt::AlignHCenter | Qt::AlignTop, 1);
        }
    }

private:
    // Measured with sample texts, so every column reserves the same height whatever its own rate
    // or date says.
    static qreal rateHeight() { return measureText(Hub::title(10), QStringLiteral("100%")).height(); }
    static qreal dateHeight() { return measureText(Hub::body(9.5), QStringLiteral("00/00")).height(); }

    QList<WarPoint> m_points;
    QStringList m_order;
    qint64 m_largest = 0;
};

// Takes a function and not a colour, so the swatch is recomputed at each paint, as the bars are.
class LegendSwatch : public QWidget {
public:
    explicit LegendSwatch(std::function<QColor()> colour) : m_colour(std::move(colour)) { setFixedSize(10, 10); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_colour());
        p.drawRoundedRect(QRectF(rect()), 3, 3);
    }

private:
    std::function<QColor()> m_colour;
};

} // namespace

// Needs at least four defences; with fewer the card hides and the tiles, bands and member rows are
// never built.
TacticalDefenseCard::TacticalDefenseCard(const QList<DefenseRecord> &defenses, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tactical_defense_card"));
    m_content = defenses.size() >= 4;
    if (!m_content) {
        hide();
        return;
    }
    const DefenseStat all = DefenseStat::of(defenses);
    const std::map<TargetBand, DefenseStat> bands = TacticalWarInsights::defenseByBand(defenses);
    const QList<DefenseLine> members = TacticalWarInsights::defenseByPlayer(defenses);
    QList<QWidget *> children;
    auto *tiles = new QWidget;
    tiles->setObjectName(QStringLiteral("defense_tiles"));
    auto *flow = new FlowLayout(8, 8, tiles);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(new TacticalTile([] { return L10n::tr("Bases atacadas", "Bases attacked", "Bases atacadas"); },
                                     QString::number(all.defenses)));
    // Below half this tile turns warn and never bad, unlike the rows further down, which use the
    // three steps of holdColor.
    const bool held = all.holdRate() >= 0.5;
    flow->addWidget(new TacticalTile([] { return L10n::tr("Seguraram", "Held", "Aguantaron"); },
                                     QString::number(all.holds) + QStringLiteral(" · ") + tactical_text::pct(all.holdRate()),
                                     [held] { return held ? Hub::good() : Hub::warn(); }));
    // Each defence that did not hold counts as a 3★, so 12 bases with 5 holds show 7 here.
    flow->addWidget(new TacticalTile([] { return L10n::tr("3★ cedidos", "3★ conceded", "3★ cedidos"); },
                                     QString::number(all.defenses - all.holds), [] { return Hub::bad(); }));
    flow->addWidget(new TacticalTile([] { return L10n::tr("Destruição média", "Avg destruction", "Destrucción media"); },
                                     QString::number(qint64(std::round(all.avgDestruction))) + QLatin1Char('%')));
    // An average of zero means there is no time to show, so the tile is left out.
    if (all.avgTimeToTriple > 0)
        flow->addWidget(new TacticalTile([] { return L10n::tr("Aguentou até cair", "Lasted until 3★", "Aguantó hasta caer"); },
                                         Format::duration(all.avgTimeToTriple)));
    children << tiles;
    if (!bands.empty()) {
        children << new TacticalSubTitle([] { return L10n::tr("Por posição no mapa", "By map position", "Por posición en el mapa"); });
        // A std::map iterates in key order, so the rows follow the order of the TargetBand values
        // and not that of the records.
        for (const auto &[band, stat] : bands)
            children << new HoldRow(bandLabel(band), stat);
    }
    if (!members.isEmpty()) {
        children << new TacticalSubTitle(
            [] { return L10n::tr("Bases que mais cederam 3★", "Bases that conceded the most 3★", "Bases que más 3★ cedieron"); });
        // Takes the first five in the order defenseByPlayer returned them; nothing is sorted here.
        for (qsizetype i = 0; i < members.size() && i < 5; ++i) {
            auto *row = new HoldRow([n = members[i].name] { return n; }, members[i].stat);
            // Member rows share the object name of the band rows, and this property tells them
            // apart.
            row->setProperty("member", true);
            // Keeps the stat of exactly the rows shown, so memberHolds lists as many entries as
            // there are member rows, in the same order.
            m_memberHolds << members[i].stat;
            children << row;
        }
    }
    TacticalCardShell::placeIn(this, new TacticalCardShell(
                         QStringLiteral("shield"), [] { return L10n::tr("Defesa", "Defense", "Defensa"); },
                         [] {
                             return L10n::tr(
                                 "O melhor ataque que o oponente fez em cada base nossa (a Tarvok só guarda esse). Mostra a posição, não o layout: o layout da nossa base e o exército dele não são registrados.",
                                 "The best attack the opponent made on each of our bases (Tarvok only keeps that one). It shows position, not layout: our base layout and their army are not recorded.",
                                 "El mejor ataque del oponente en cada base nuestra (Tarvok solo guarda ese). Muestra la posición, no el diseño: el diseño de nuestra base y su ejército no se registran.");
                         },
                         children));
}

// Builds the texts anew through holdText, the function the rows use, so they match the rows in the
// current language too.
QStringList TacticalDefenseCard::memberHolds() const
{
    QStringList out;
    for (const DefenseStat &stat : m_memberHolds)
        out << holdText(stat);
    return out;
}

// Needs at least two wars. The war rows and repeat opponents come from the recaps, while the army
// section is computed from the attack records, so either part can be empty without the other.
TacticalWarsCard::TacticalWarsCard(const QList<WarRecap> &recaps, const Records &records, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("tactical_wars_card"));
    m_content = recaps.size() >= 2;
    if (!m_content) {
        hide();
        return;
    }
    QList<QWidget *> children;
    for (const WarRecap &recap : recaps)
        children << new WarRow(recap);
    const QList<RepeatOpponent> repeats = repeatOpponents(recaps);
    if (!repeats.isEmpty()) {
        children << new TacticalSubTitle([] { return L10n::tr("Oponentes recorrentes", "Repeat opponents", "Oponentes recurrentes"); });
        // repeatOpponents has already put the most frequent first, so the cut at four drops the
        // least frequent.
        for (qsizetype i = 0; i < repeats.size() && i < 4; ++i) {
            const RepeatOpponent o = repeats[i];
            children << valueLine(QStringLiteral("war_repeat"), [n = o.name] { return n; }, [o] { return recordText(o); },
                                  [] { return Hub::textDim(); });
        }
    }
    const QList<ArmyResult> armies = TacticalWarInsights::armyResults(records);
    const WarTally overall = TacticalWarInsights::overallWins(records);
    // The check on overall.wars also guards the division for the clan's rate below.
    if (!armies.isEmpty() && overall.wars > 0) {
        children << new TacticalSubTitle([] { return L10n::tr("Exército e vitória", "Army and victory", "Ejército y victoria"); });
        const double overallRate = double(overall.wins) / double(overall.wars);
        for (qsizetype i = 0; i < armies.size() && i < 6; ++i) {
            const ArmyResult a = armies[i];
            // An army is marked good when its win rate at least equals the clan's. The small
            // tolerance keeps an equal rate from failing through floating-point error: 3 of 5
            // against 6 of 10 counts as good, 2 of 4 does not.
            const bool better = a.wars > 0 && double(a.wins) / double(a.wars) >= overallRate - 1e-9;
            children << valueLine(QStringLiteral("war_army"), [army = a.army] { return tactical_slug::label(army); },
                                  [a] { return armyLine(a); },
                                  [better] { return better ? Hub::good() : Hub::textDim(); });
        }
        auto *note = new TacticalNote([w = overall.wins, n = overall.wars] { return overallNote(w, n); });
        note->setObjectName(QStringLiteral("war_overall"));
        children << note;
    }
    TacticalCardShell::placeIn(this, new TacticalCardShell(
                         QStringLiteral("emoji_events"),
                         [] { return L10n::tr("Guerras e resultado", "Wars and results", "Guerras y resultado"); },
                         [] {
                             return L10n::tr("Placar, ataques e defesas de cada guerra encerrada.",
                                             "Score, attacks and defenses of each ended war.",
                                             "Marcador, ataques y defensas de cada guerra terminada.");
                         },
                         children));
}

// The timeline is computed in the initializer list, because hasContent is asked first thing in the
// body.
TacticalEvolutionCard::TacticalEvolutionCard(const Records &records, QWidget *parent)
    : QWidget(parent), m_points(TacticalWarInsights::timeline(records))
{
    setObjectName(QStringLiteral("tactical_evolution_card"));
    if (!hasContent()) {
        hide();
        return;
    }
    // One order for both strip and legend, so that a colour means the same army in each.
    const QStringList order = armyOrder(m_points);
    QList<QWidget *> children;
    auto *strip = new EvolutionStrip(m_points, order);
    m_strip = strip;
    auto *scroll = new EvolutionScroll;
    scroll->setObjectName(QStringLiteral("evolution_scroll"));
    scroll->setWidget(strip);
    // Has to follow setWidget, which switches the background fill on; turned off, the card shows
    // through behind the columns.
    strip->setAutoFillBackground(false);
    scroll->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    // Gives the scroll a height from the strip before any resize event has come; later resizes
    // correct it.
    scroll->fit();
    children << scroll;

    // An outer box whose only task is the 10 pixels above the legend, which leaves the flow layout
    // free of that margin.
    auto *legendBox = new QWidget;
    auto *legendColumn = new QVBoxLayout(legendBox);
    legendColumn->setContentsMargins(0, 10, 0, 0);
    auto *legend = new QWidget;
    legend->setObjectName(QStringLiteral("evolution_legend"));
    legendColumn->addWidget(legend);
    auto *flow = new FlowLayout(12, 6, legend);
    // Seven entries against six palette colours: the seventh appears in the dim colour, which it
    // shares in the bars with any army ranked after it.
    for (qsizetype i = 0; i < order.size() && i < 7; ++i) {
        auto *item = new QWidget;
        item->setObjectName(QStringLiteral("evolution_legend_item"));
        auto *l = new QHBoxLayout(item);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(4);
        const QString army = order[i];
        // The whole order is captured because a colour follows from the rank; the lookup runs at
        // paint time and so picks up a palette change.
        l->addWidget(new LegendSwatch([order, army] { return armyColors(order).value(army); }), 0, Qt::AlignVCenter);
        l->addWidget(new TextLabel([army] { return tactical_slug::label(army); },
                                   [] () -> const TextStyle & { return Hub::body(12, Hub::textDim(), 500); }),
                     0, Qt::AlignVCenter);
        flow->addWidget(item);
    }
    children << legendBox;
    // The note appears only when usageShift returns a value; the shift is then copied into the
    // function, as the optional ends with this block.
    if (const std::optional<UsageShift> shift = TacticalWarInsights::usageShift(m_points)) {
        auto *note = new TacticalNote([s = *shift] { return shiftNote(s); });
        note->setObjectName(QStringLiteral("evolution_shift"));
        children << note;
    }
    TacticalCardShell::placeIn(this, new TacticalCardShell(
                         QStringLiteral("timeline"), [] { return L10n::tr("Evolução", "Evolution", "Evolución"); },
                         [] {
                             return L10n::tr("Cada coluna é uma guerra (da mais antiga à mais recente): o mix de exércitos e a taxa de 3★.",
                                             "Each column is a war (oldest to newest): the army mix and the 3★ rate.",
                                             "Cada columna es una guerra (de la más antigua a la más reciente): la mezcla de ejércitos y la tasa de 3★.");
                         },
                         children));
}
