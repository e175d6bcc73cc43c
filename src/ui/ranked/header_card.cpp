/*
 * Builds the ranked header: a column with trophies, rank, week and battles, plus a one-line
 * compact row, both handed to a folding card driven by one animation controller. The HeaderCard
 * constructor does the work: it reads a RankedOverview once, picks which rows apply, and puts
 * formatted strings into widgets that keep no link to the overview. The free functions and those
 * in header_card turn season data into those strings, and use an empty optional to say that a row
 * or label has nothing to show. RankedCountUp animates a number from a nearby start to its target,
 * beginning when it is first shown. The remaining small widgets paint icons, pair attack and
 * defense figures, or catch taps.
 */
#include "ui/ranked/header_card.h"

#include "core/l10n.h"
#include "core/time/clock.h"
#include "data/ranked/ranked_screen_logic.h"
#include "data/ranked/ranked_zones.h"
#include "ui/band/band_compact_row.h"
#include "ui/band/folding_band_card.h"
#include "ui/components/result_marks.h"
#include "ui/components/rows.h"
#include "ui/components/sword_icons.h"
#include "ui/design/animation.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/motion.h"
#include "ui/design/ui_events.h"
#include "services/ranked/ranked_formats.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/network_image.h"
#include "ui/widgets/text_label.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace ranked_league_screen {

using namespace ranked_screen_logic;

// A known rank wins over an upper bound, and nullopt means neither exists. Rank 42 gives "#42", or
// "≈ #42" when estimated; without a rank, a rankBelow of 200 gives "> #200".
std::optional<QString> globalRankText(const RankedSeason &s)
{
    if (s.rank)
        return (s.rankEstimated ? QStringLiteral("≈ ") : QString()) + QLatin1Char('#') + num(double(*s.rank));
    if (s.rankBelow)
        return QStringLiteral("> #") + num(double(*s.rankBelow));
    return std::nullopt;
}

// Always yields a record, even when the day is empty, so the row for today can be added without a
// check. The last field is the glyph name that LegendBalanceRow passes to SmallIcon.
BalanceRecord legendDayBalance(const std::optional<RankedDay> &day)
{
    const LabelledPair<qint64> b = rankedLegendDayBalance(day);
    return {double(b.attack), double(b.defense), b.label, QStringLiteral("today")};
}

// Passes on the missing average as nullopt, which lets the caller leave the row out instead of
// showing zeros.
std::optional<BalanceRecord> legendSeasonAverage(const QList<RankedDay> &days, qint64 currentDay)
{
    const auto avg = rankedLegendSeasonAverage(days, currentDay);
    if (!avg)
        return std::nullopt;
    return BalanceRecord{avg->attack, avg->defense, avg->label, QStringLiteral("date_range")};
}

namespace header_card {

// Looks the current day up by its number, not by position in the list. The result is empty both
// when the cycle has no current day and when no entry carries that number, so callers must handle
// an empty day even if currentDay is set.
std::optional<RankedDay> today(const RankedSeason &s)
{
    if (!s.cycle.currentDay)
        return std::nullopt;
    for (const RankedDay &d : s.days) {
        if (d.day == *s.cycle.currentDay)
            return d;
    }
    return std::nullopt;
}

// Week 2 of 4 reads "Week 2 of 4 (start → end)", with both dates formatted by dm.
QString weekLabel(const RankedCycle &c)
{
    return L10n::tr("Semana", "Week", "Semana") + QLatin1Char(' ') + QString::number(c.weekIndex) + QLatin1Char(' ') +
           L10n::tr("de", "of", "de") + QLatin1Char(' ') + QString::number(c.weeks()) + QStringLiteral(" (") +
           dm(c.weekStart) + QStringLiteral(" → ") + dm(c.weekEnd) + QLatin1Char(')');
}

// "used of total". In a tournament the total is a fixed 8 for the day; otherwise it is the battles
// made plus those the projection still expects.
QString battlesValue(const RankedSeason &s, bool defense, bool tournament)
{
    const QString of = QLatin1Char(' ') + L10n::tr("de", "of", "de") + QLatin1Char(' ');
    if (tournament) {
        const auto day = today(s);
        // No entry for today counts as no battles, giving "0 of 8".
        const qint64 used = day ? (defense ? day->defenses : day->attacks) : 0;
        return QString::number(used) + of + QStringLiteral("8");
    }
    const qint64 count = defense ? s.defenses.count : s.attacks.count;
    // A missing projection or a missing remaining count adds 0. With 12 made and 6 remaining the
    // text is "12 of 18"; with nothing to add it is "12 of 12".
    const qint64 remaining =
        s.projection ? (defense ? s.projection->remainingDefenses : s.projection->remainingAttacks).value_or(0) : 0;
    return QString::number(count) + of + QString::number(count + remaining);
}

// The average trophies per battle, with a unit. Without battles there is no average to quote, so
// the result is empty and the row gets no trailing text.
std::optional<QString> battlesChange(const RankedSeason &s, bool defense)
{
    const RankedBattleStats &stats = defense ? s.defenses : s.attacks;
    if (stats.count <= 0)
        return std::nullopt;
    const double avg = stats.avgTrophies;
    // The sign is written by hand with the true minus U+2212, which is why the number below goes
    // through std::abs; otherwise a negative average would carry two signs. An average of exactly
    // 0 has no sign.
    const QString sign = avg > 0 ? QStringLiteral("+") : avg < 0 ? QString(QChar(0x2212)) : QString();
    return sign + dec(std::abs(avg)) + QLatin1Char(' ') +
           (defense ? L10n::tr("/defesa", "/defense", "/defensa") : L10n::tr("/ataque", "/attack", "/ataque"));
}

// A groupSize of 0 stands for a global ranking, so the text comes from globalRankText. In a group,
// rank 3 reads "3º"; rankBelow is not used there, and a missing rank reads "—".
QString rankValue(const RankedSeason &s)
{
    if (s.groupSize == 0)
        return globalRankText(s).value_or(QStringLiteral("—"));
    return s.rank ? QString::number(*s.rank) + QChar(0x00BA) : QStringLiteral("—");
}

// Same choice as rankValue, but a missing rank gives nullopt in place of the dash, so the compact
// row is built without a rank widget.
std::optional<QString> compactRank(const RankedSeason &s)
{
    if (s.groupSize == 0)
        return globalRankText(s);
    if (!s.rank)
        return std::nullopt;
    return QString::number(*s.rank) + QChar(0x00BA);
}

} // namespace header_card

// --- RankedCountUp

RankedCountUp::RankedCountUp(qint64 value, StyleFn style, QWidget *parent)
    : QWidget(parent), m_value(value), m_from(0.92 * double(value)), m_style(std::move(style)),
      m_count(new AnimationController(kCountMs, this))
{
    // The width is left to the layout, whatever the number needs; paintEvent shrinks the text to
    // fit.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The controller runs from 0 (start number) to 1 (target). Under reduced motion it begins at
    // 1, so the target is shown at once. Otherwise it rests at 0 until showEvent starts it.
    m_count->setValue(motion::reduced() ? 1 : 0);
    connect(m_count, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, qOverload<>(&QWidget::update));
}

// Interpolates between m_from and m_value by the eased progress, then rounds. The first count
// starts at 92% of the target: for 5000 it starts at 4600, and an eased progress of 0.5 shows
// 4800.
qint64 RankedCountUp::shown() const
{
    const double t = anim::ease(anim::Curve::easeOutCubic, m_count->value());
    return qint64(std::llround(m_from + (double(m_value) - m_from) * t));
}

QString RankedCountUp::text() const
{
    return num(double(shown()));
}

// Retargets the count. An equal value returns early, so a refresh with unchanged data does not
// restart the animation.
void RankedCountUp::setValue(qint64 value)
{
    if (value == m_value)
        return;
    // This must come before m_value changes, because shown() depends on both ends. Taking the
    // number now on screen as the new start avoids a jump when a count is interrupted: at 4800 on
    // the way to 5000, a new target of 5100 continues from 4800.
    m_from = double(shown());
    m_value = value;
    if (motion::reduced()) {
        m_count->setValue(1);
        // The controller may already stand at 1, so the repaint is requested directly instead of
        // relying on its change signal.
        update();
        return;
    }
    // Progress goes back to 0 to match the new m_from; leaving it at 1 would show the new target
    // immediately.
    m_count->setValue(0);
    m_count->animateTo(1, kCountMs);
}

void RankedCountUp::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The first show starts the count; hiding and showing the widget again does not replay it.
    if (m_started)
        return;
    m_started = true;
    if (!motion::reduced() && m_count->value() < 1)
        m_count->animateTo(1, kCountMs);
}

// Measures the target, not the number currently shown, so the hint stays put while the digits run.
QSize RankedCountUp::sizeHint() const
{
    const QSizeF s = measureText(m_style(), num(double(m_value)));
    return {int(std::ceil(s.width())), int(std::ceil(m_style().lineSpacing()))};
}

// A zero minimum width lets a narrow layout squeeze the number, while the height stays at one full
// line.
QSize RankedCountUp::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

void RankedCountUp::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TextStyle &style = m_style();
    const QString t = text();
    const qreal natural = measureText(style, t).width();
    // Shrinks but never enlarges: text 200 wide in a widget of 150 is drawn at 0.75. The second
    // test guards the division against empty text.
    const qreal scale = natural > width() && natural > 0 ? width() / natural : 1.0;
    // Right alignment comes from a right-to-left layout or from the dynamic property "alignRight",
    // which TrophiesProjection sets on the projected number.
    const bool right = layoutDirection() == Qt::RightToLeft || (property("alignRight").toBool());
    // The offsets use the scaled size, since translation happens before scaling. The text
    // therefore ends at the right edge and stays vertically centred even when shrunk.
    p.translate(right ? width() - natural * scale : 0, (height() - style.lineSpacing() * scale) / 2);
    p.scale(scale, scale);
    drawText(p, QRectF(0, 0, natural + 1, style.lineSpacing()), style, t, Qt::AlignLeft | Qt::AlignVCenter);
}

// --- pieces

namespace {

// Label for a fixed string: the value is copied into the closure, so it outlives the caller's
// variable. A maxLines of 0 leaves the label's own line limit untouched.
TextLabel *text(const QString &value, TextLabel::StyleFn style, QWidget *parent, int maxLines = 0,
                Qt::Alignment align = Qt::AlignLeft)
{
    auto *l = new TextLabel([value] { return value; }, std::move(style), parent);
    if (maxLines > 0)
        l->setMaxLines(maxLines);
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

// A small painted icon: the grid sword, or a glyph of the icon font.
class SmallIcon : public QWidget {
public:
    SmallIcon(QString name, qreal size, std::function<QColor()> color, QWidget *parent)
        : QWidget(parent), m_name(std::move(name)), m_size(size), m_color(std::move(color))
    {
        // Rounded up, so a fractional size is not cut off by the integer widget size.
        setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
        connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_name == QLatin1String("sword"))
            sword_icons::paintGrid(p, QRectF(rect()), m_color());
        else
            icons::paint(p, QRectF(rect()), m_name, m_color(), m_size);
    }

private:
    QString m_name;
    qreal m_size;
    std::function<QColor()> m_color;
};

// Passed as a function to SmallIcon, so the dim colour is looked up when painting and not when the
// icon is built.
QColor dim()
{
    return Hub::textDim();
}

// Sword and shield lines of a split, each scaled to fit; the accessible label reads the pair.
QWidget *splitLines(const TrophyPair &pair, bool right, const QString &accessible, QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setAccessibleName(accessible);
    auto *column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // The first pass makes the attack line with the sword, the second the defense line with the
    // shield. The stretch goes before the content for a right-aligned split and after it for a
    // left-aligned one.
    for (int k = 0; k < 2; ++k) {
        auto *row = new QHBoxLayout;
        row->setSpacing(4);
        if (right)
            row->addStretch(1);
        row->addWidget(new SmallIcon(k == 0 ? QStringLiteral("sword") : QStringLiteral("shield"), 14, dim, w));
        row->addWidget(text(rankedBalance(double(k == 0 ? pair.attack : pair.defense)),
                            [] { return std::cref(Hub::body(13, Hub::textDim(), 800)); }, w, 1));
        if (!right)
            row->addStretch(1);
        column->addLayout(row);
    }
    return w;
}

// A tappable area without press scaling.
class TapArea : public QWidget {
public:
    TapArea(QWidget *child, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent), m_onTap(std::move(onTap))
    {
        auto *box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        // The layout makes the child a child of this widget, so callers can pass one without a
        // parent.
        box->addWidget(child);
        if (m_onTap)
            setCursor(Qt::PointingHandCursor);
    }

protected:
    // Accepting the press makes this widget the mouse grabber, so the matching release arrives
    // here rather than going to a parent.
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // A tap counts on release, with the left button and still inside the area, so dragging off
        // cancels it. An empty onTap is skipped, since calling an empty std::function throws.
        if (m_onTap && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

QWidget *leagueIcon(const std::optional<RankedTier> &tier, QWidget *parent)
{
    const auto placeholder = [](QPainter &p, const QRectF &r) {
        icons::paint(p, r, QStringLiteral("emoji_events_outlined"), Hub::textDim(), std::min(r.width(), r.height()));
    };
    auto *image = new NetworkImage(QSize(24, 24), placeholder, parent);
    // Without a tier or an icon address no image is requested, which leaves the painted trophy
    // placeholder.
    if (tier && tier->iconUrl)
        image->setUrl(*tier->iconUrl);
    return image;
}

} // namespace

TrophiesProjection::TrophiesProjection(const RankedSeason &s, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *first = new QHBoxLayout;
    first->setSpacing(8);
    auto *left = new QVBoxLayout;
    left->setSpacing(0);
    left->addWidget(new TextLabel([] { return L10n::tr("Troféus", "Trophies", "Trofeos"); },
                                  [] { return std::cref(Hub::body(12, Hub::textDim())); }, this));
    m_trophies = new RankedCountUp(s.trophies, [] { return std::cref(Hub::number(34, Hub::text())); }, this);
    left->addWidget(m_trophies);
    first->addLayout(left, 1);
    // The arrow and the right column exist only with a projection; both columns have stretch 1, so
    // the two numbers share the width equally.
    if (s.projection) {
        first->addWidget(new SmallIcon(QStringLiteral("arrow_forward"), 18, dim, this), 0, Qt::AlignBottom);
        auto *right = new QVBoxLayout;
        right->setSpacing(0);
        auto *label = new TextLabel([] { return L10n::tr("Projeção", "Projection", "Proyección"); },
                                    [] { return std::cref(Hub::body(12, Hub::textDim())); }, this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        right->addWidget(label);
        auto *projected = new RankedCountUp(s.projection->finalTrophies,
                                            [] { return std::cref(Hub::number(34, Hub::accent())); }, this);
        projected->setProperty("alignRight", true);
        // The projection shows as it is; only the trophies count.
        projected->setValue(s.projection->finalTrophies);
        right->addWidget(projected);
        first->addLayout(right, 1);
    }
    column->addLayout(first);
    const auto split = rankedTrophySplit(s);
    const auto projected = rankedProjectedSplit(s);
    // Either split may be missing on its own. The stretch in its place keeps the other one in its
    // half, under the number it belongs to.
    if (split || projected) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        if (split) {
            const QString a = rankedBalance(double(split->attack));
            const QString d = rankedBalance(double(split->defense));
            row->addWidget(splitLines(*split, false,
                                      L10n::tr("%1 troféus nos ataques, %2 nas defesas",
                                               "%1 trophies from attacks, %2 from defenses",
                                               "%1 trofeos en ataques, %2 en defensas")
                                          .arg(a, d),
                                      this),
                           1, Qt::AlignTop);
        } else {
            row->addStretch(1);
        }
        if (projected) {
            const QString a = rankedBalance(double(projected->attack));
            const QString d = rankedBalance(double(projected->defense));
            row->addWidget(splitLines(*projected, true,
                                      L10n::tr("Projeção: %1 nos ataques, %2 nas defesas",
                                               "Projection: %1 from attacks, %2 from defenses",
                                               "Proyección: %1 en ataques, %2 en defensas")
                                          .arg(a, d),
                                      this),
                           1, Qt::AlignTop);
        } else {
            row->addStretch(1);
        }
        column->addLayout(row);
    }
}

LegendBalanceRow::LegendBalanceRow(BalanceRecord record, QWidget *parent) : QWidget(parent), m_record(std::move(record))
{
    setObjectName(QStringLiteral("legend-balance"));
    const QString a = rankedBalance(m_record.attack);
    const QString d = rankedBalance(m_record.defense);
    // The multi-argument arg() fills all four places in one pass, so a percent sign inside the
    // label or a figure is not taken for a placeholder.
    setAccessibleName(L10n::tr("%1: %2 nos ataques, %3 nas defesas = %4", "%1: %2 from attacks, %3 from defenses = %4",
                               "%1: %2 en ataques, %3 en defensas = %4")
                          .arg(m_record.label, a, d, totalText()));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 12, 0, 10);
    row->setSpacing(10);
    row->addWidget(new SmallIcon(m_record.icon, 20, dim, this), 0, Qt::AlignVCenter);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(text(m_record.label, [] { return std::cref(Hub::body(14, Hub::text())); }, this, 2));
    column->addWidget(text(L10n::tr("%1 nos ataques · %2 nas defesas", "%1 from attacks · %2 from defenses",
                                    "%1 en ataques · %2 en defensas")
                               .arg(a, d),
                           [] { return std::cref(Hub::body(12, Hub::textDim())); }, this, 2));
    row->addLayout(column, 1);
    const QColor color = totalColor();
    row->addWidget(text(totalText(), [color] { return std::cref(Hub::body(15, color, 800)); }, this, 1, Qt::AlignRight),
                   0, Qt::AlignVCenter);
}

// The parts are added, so a loss on defense has to arrive as a negative number: 120 and -80 total
// 40.
QString LegendBalanceRow::totalText() const
{
    return rankedBalance(m_record.attack + m_record.defense);
}

// Judges the unrounded sum: above zero good, below zero bad, and exactly zero the plain text
// colour.
QColor LegendBalanceRow::totalColor() const
{
    const double sum = m_record.attack + m_record.defense;
    return sum > 0 ? Hub::good() : sum < 0 ? Hub::bad() : Hub::text();
}

void LegendBalanceRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // A one-pixel divider along the top edge; the 12-pixel top margin of the layout keeps the text
    // clear of it.
    p.fillRect(QRectF(0, 0, width(), 1), Hub::outline());
}

// --- HeaderCard

HeaderCard::HeaderCard(RankedOverview o, AnimationController *fold, std::function<void()> openBand, QWidget *parent)
    : QWidget(parent)
{
    const RankedSeason &s = o.current;
    const RankedCycle &c = s.cycle;
    // The season's own tier has priority, and the overview's is the fallback when the season has
    // none.
    const std::optional<RankedTier> tier = s.leagueTier ? s.leagueTier : o.leagueTier;
    const QString tierName = rankedTierName(tier);
    const bool global = s.groupSize == 0;
    const bool tournament = c.isLegendTournament();
    // A zone needs an actual rank; an upper bound such as rankBelow is not enough. The tier name
    // may be missing and is then passed as an empty optional.
    const auto zone = s.rank ? ranked_zones::rankedZoneOf(tier ? std::optional<QString>(tier->name) : std::nullopt,
                                                         *s.rank)
                             : std::nullopt;
    const auto projectedRank = s.projectedRank();
    const QStringList cuts = rankedCutLines(s);
    const auto day = header_card::today(s);

    // The compact row.
    QWidget *rankWidget = nullptr;
    // Stays null without a rank, and the compact row receives that null pointer.
    if (const auto rank = header_card::compactRank(s))
        rankWidget = text(*rank, [] { return std::cref(Hub::number(18, Hub::accent())); }, nullptr, 1);
    auto *trophies = new QWidget;
    auto *trophyRow = new QHBoxLayout(trophies);
    trophyRow->setContentsMargins(0, 0, 0, 0);
    trophyRow->setSpacing(4);
    trophyRow->addWidget(new SmallIcon(QStringLiteral("emoji_events_outlined"), 16, dim, trophies));
    trophyRow->addWidget(text(num(double(s.trophies)), [] { return std::cref(Hub::body(14, Hub::textDim(), 800)); },
                              trophies, 1));
    auto *row = new BandCompactRow(leagueIcon(tier, nullptr), tierName, rankWidget, trophies);
    // The row gets wrapped, so a tap anywhere on the compact header calls openBand.
    m_compact = new TapArea(row, openBand, nullptr);
    m_compact->setObjectName(QStringLiteral("header-compact"));

    // The body.
    m_body = new QWidget;
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(new TrophiesProjection(s, m_body));
    for (const QString &line : cuts)
        column->addWidget(text(line, [] { return std::cref(Hub::body(13, Hub::text())); }, m_body));
    // An upper bound alone also earns the row. In a group it would show "—", because rankValue
    // reads rankBelow for global rankings only.
    if (s.rank || s.rankBelow) {
        QWidget *middle = nullptr;
        if (zone) {
            const bool up = zone->first;
            // The direction is captured as a plain bool, so the colour function does not depend on
            // the local zone after the constructor ends.
            middle = new SmallIcon(up ? QStringLiteral("arrow_upward") : QStringLiteral("arrow_downward"), 16,
                                   [up] { return up ? Hub::good() : Hub::bad(); }, nullptr);
        }
        QWidget *trailing = nullptr;
        if (projectedRank) {
            trailing = new QWidget;
            auto *t = new QHBoxLayout(trailing);
            t->setContentsMargins(0, 0, 0, 0);
            t->setSpacing(2);
            t->addStretch(1);
            t->addWidget(new SmallIcon(QStringLiteral("arrow_forward"), 14, dim, trailing));
            t->addWidget(text(QString::number(*projectedRank) + QChar(0x00BA),
                              [] { return std::cref(Hub::body(12, Hub::accent(), 800)); }, trailing, 1));
        }
        const QString value = header_card::rankValue(s);
        auto *rankRow = new ValueRow({[global] {
                                          return global ? L10n::tr("Posição global", "Global rank", "Posición global")
                                                        : L10n::tr("Posição no grupo", "Group rank",
                                                                   "Posición en el grupo");
                                      },
                                      nullptr, [value] { return value; }, middle, trailing, {}, true, {}, false},
                                     m_body);
        rankRow->setObjectName(QStringLiteral("header-rank"));
        column->addWidget(rankRow);
    }
    if (zone) {
        column->addWidget(text(zone->second + QStringLiteral(" · ") +
                                   L10n::tr("pela posição de agora", "by your current position", "por tu posición actual"),
                               [] { return std::cref(Hub::caption()); }, m_body));
    }
    // Applies to both inexact forms, the "≈" rank and the "> #" bound.
    if (s.rankEstimated || s.rankBelow)
        column->addWidget(text(rankedEstimateNote(s), [] { return std::cref(Hub::caption()); }, m_body));
    if (tournament) {
        const RankedInstant end = c.weekEnd;
        // The cycle and its end are captured by copy: c is a reference into the constructor's
        // parameter, which is gone by the time the closures run later.
        auto *week = new ValueRow({[c] { return header_card::weekLabel(c); }, nullptr,
                                   [end] { return rankedCountdown(end, L10n::tr("cai em", "demotion in", "desciende en")); },
                                   nullptr, nullptr, {}, true, {}, false},
                                  m_body);
        week->setObjectName(QStringLiteral("header-week"));
        column->addWidget(week);
    }
    // Both conditions matter: the battle rows rely on the projection for their totals, and the
    // season average below dereferences currentDay.
    if (s.projection && c.currentDay) {
        for (const bool defense : {false, true}) {
            QWidget *trailing = nullptr;
            if (const auto change = header_card::battlesChange(s, defense)) {
                const double avg = (defense ? s.defenses : s.attacks).avgTrophies;
                // The sign of the average picks the tone: true for a gain, false for a loss, and
                // no value for exactly 0, matching the unsigned text from battlesChange.
                trailing = new DeltaText(*change, avg > 0 ? std::optional<bool>(true)
                                                          : avg < 0 ? std::optional<bool>(false) : std::nullopt);
            }
            const QString value = header_card::battlesValue(s, defense, tournament);
            auto *battles = new ValueRow(
                {[defense, tournament] {
                     if (defense)
                         return tournament ? L10n::tr("Defesas hoje", "Defenses today", "Defensas hoy")
                                           : L10n::tr("Defesas", "Defenses", "Defensas");
                     return tournament ? L10n::tr("Ataques hoje", "Attacks today", "Ataques hoy")
                                       : L10n::tr("Ataques", "Attacks", "Ataques");
                 },
                 new SmallIcon(defense ? QStringLiteral("shield") : QStringLiteral("sword"), 18, dim, nullptr),
                 [value] { return value; }, nullptr, trailing, {}, true, {}, false},
                m_body);
            battles->setObjectName(defense ? QStringLiteral("header-defenses") : QStringLiteral("header-attacks"));
            column->addWidget(battles);
        }
        if (tournament) {
            // The day can still be empty here, when no entry matches currentDay; legendDayBalance
            // accepts that.
            column->addWidget(new LegendBalanceRow(legendDayBalance(day), m_body));
            if (const auto average = legendSeasonAverage(s.days, *c.currentDay))
                column->addWidget(new LegendBalanceRow(*average, m_body));
        }
    }
    if (s.promotion && !cuts.isEmpty()) {
        column->addWidget(text(L10n::tr("Cortes estimados pelos 100 do grupo.", "Cuts estimated from all 100 in the group.",
                                        "Cortes estimados con los 100 del grupo."),
                               [] { return std::cref(Hub::caption()); }, m_body));
    }
    if (tournament && s.demotion) {
        // The clock gives milliseconds, and the factor 1000 turns them into microseconds for the
        // note, so 2000 ms becomes 2,000,000.
        column->addWidget(text(rankedCutAgeNote(s.demotion->computedAt, Clock::current().msecsSinceEpoch() * 1000),
                               [] { return std::cref(Hub::caption()); }, m_body));
    }

    // A caller can share its own controller, which then has to outlive the card's use of it.
    // Without one, a private controller owned by this widget is set to 0, so the folding card
    // always gets a valid pointer.
    if (!fold) {
        m_ownFold = new AnimationController(1, this);
        m_ownFold->setValue(0);
        fold = m_ownFold;
    }
    // Comes last, since the card needs the finished body, the compact row and a non-null
    // controller.
    m_card = new FoldingBandCard(fold, m_body, m_compact);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_card);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

} // namespace ranked_league_screen
