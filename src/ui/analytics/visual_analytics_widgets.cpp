/*
 * Supplies the building blocks of the analytics cards: the card shell, KPI boxes, chips, legend
 * entries, empty states and a layout that puts cards in a row or stacks them. Change texts and
 * winners share one threshold, so a difference too small for a change text does not earn a star
 * either. Many pieces take their words or colours as callbacks and ask for them when they draw.
 * Widgets that paint themselves measure in sizeHint() with the same distances that paintEvent()
 * uses, and the two must be changed together. The side by side layout measures and places through
 * one function for the same reason.
 */
#include "ui/analytics/visual_analytics_widgets.h"

#include "core/l10n.h"

#include "data/models/clan_member_scouting.h"
#include "data/models/clan_summary.h"
#include "data/models/player_summary.h"
#include "ui/capture/card_maximize_button.h"
#include "ui/capture/chart_capture.h"
#include "ui/components/cards.h"
#include "ui/design/app_text.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/ui_events.h"
#include "ui/widgets/color_mix.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/text_label.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kMinusSign = QStringLiteral("\u2212");
// Differences below this count as none. It is half of the last digit at one decimal, so a
// percentage change that would print as 0.0 is dropped in nearly all cases. It applies to the raw
// value whatever the format: 0.04 stars are no change either.
constexpr double kChangeFloor = 0.05;


} // namespace

DefenseNumbers DefenseNumbers::clan(const ClanStatMetrics &m)
{
    // Filled by position: count, holds, stars conceded, destruction conceded. The last two are
    // averages per defence, which lineup() has to work out itself.
    return {m.defenses, m.defenseHolds, m.avgDefenseStars, m.avgDefenseDestruction};
}

DefenseNumbers DefenseNumbers::player(const PlayerStatMetrics &m)
{
    return {m.defenses, m.defenseHolds, m.avgDefenseStars, m.avgDefenseDestruction};
}

// Weights each member's averages by the number of defences behind them. A member with 3 defences
// at 2.0 stars and one with 1 defence at 3.0 give (6 + 3) / 4 = 2.25, where a plain mean would say
// 2.5.
DefenseNumbers DefenseNumbers::lineup(const QList<ClanMemberScouting> &members)
{
    DefenseNumbers out;
    double stars = 0;
    double destruction = 0;
    for (const ClanMemberScouting &m : members) {
        out.defenses += m.defenses;
        out.holds += m.defenseHolds;
        stars += m.avgDefenseStars * double(m.defenses);
        destruction += m.avgDefenseDestruction * double(m.defenses);
    }
    // Without a single defence the averages keep their defaults instead of dividing by zero.
    if (out.defenses >= 1) {
        out.starsConceded = stars / double(out.defenses);
        out.destructionConceded = destruction / double(out.defenses);
    }
    return out;
}

namespace visual_analytics_widgets {

// Gives the signed text and its colour, or nothing when there is no previous value or the
// difference is under the floor. The sign tells the direction, the colour whether that is welcome.
// From 50 to 47.2 with one decimal and a percent sign the text is "−2.8%", in the bad colour if
// higher is better and in the good one if lower is.
std::optional<ChangeText> change(std::optional<double> previous, const Format &format, bool higherIsBetter,
                                 double current)
{
    if (!previous)
        return std::nullopt;
    const double d = current - *previous;
    if (d == 0 || std::abs(d) < kChangeFloor)
        return std::nullopt;
    const bool good = higherIsBetter ? d > 0 : d < 0;
    // The format gets the absolute value because the sign is set in front of it here; a signed
    // value would show two signs.
    return ChangeText{(d > 0 ? QStringLiteral("+") : kMinusSign) + format(std::abs(d)), good ? Hub::good() : Hub::bad()};
}

// Null when there is nothing to report. PredictiveKpiBox accepts that null, so the result can be
// passed straight on.
QWidget *changeLabel(std::optional<double> previous, const Format &format, bool higherIsBetter, double current)
{
    const std::optional<ChangeText> c = change(previous, format, higherIsBetter, current);
    if (!c)
        return nullptr;
    // Only the verdict is kept, not the colour, so the style asks Hub for the colour again each
    // time it is called.
    const bool good = c->color == Hub::good();
    auto *label = new TextLabel([text = c->text] { return text; }, [good]() -> const TextStyle & {
        return AppText::caption(good ? Hub::good() : Hub::bad(), true);
    });
    label->setAlignment(Qt::AlignHCenter);
    label->setObjectName(QStringLiteral("change_label"));
    return label;
}

// Unlike change() this has no floor and always returns a text: 0 gives "+0.0 pp" and -3.26 gives
// "−3.3 pp".
QString fmtDelta(double x)
{
    return (x >= 0 ? QStringLiteral("+") : kMinusSign) + QString::number(std::abs(x), 'f', 1) + QStringLiteral(" pp");
}

// Returns what the caller should add to a card's body: the children themselves, or one box that
// holds them. The box asks for spare height, and its equal stretches above and below keep the
// children in the middle.
QList<QWidget *> fillBody(bool fill, const QList<QWidget *> &children)
{
    if (!fill)
        return children;
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("fill_body"));
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch(1);
    for (QWidget *c : children)
        column->addWidget(c);
    column->addStretch(1);
    return {box};
}

namespace {

// Stores the colour's source rather than a colour, so each repaint picks up the current one.
class Disc : public QWidget {
public:
    explicit Disc(std::function<QColor()> color) : m_color(std::move(color)) { setFixedSize(10, 10); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color());
        p.drawEllipse(QRectF(rect()));
    }

private:
    std::function<QColor()> m_color;
};

} // namespace

QWidget *disc(std::function<QColor()> color)
{
    return new Disc(std::move(color));
}

// The fixed height sits on the box, which leaves the child's own size settings alone.
QWidget *chartBox(QWidget *child, int height)
{
    auto *box = new QWidget;
    box->setFixedHeight(height);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(child);
    return box;
}

QString noWarData()
{
    return L10n::tr("Sem dados de guerras no período", "No war data in period", "Sin datos de guerras en el período");
}

// The two stretches centre the icon and text within the fixed height. The name becomes the object
// name by which this state can be found.
QWidget *emptyState(const QString &icon, std::function<QString()> text, int height, const QString &name)
{
    auto *empty = new QWidget;
    empty->setObjectName(name);
    empty->setFixedHeight(height);
    auto *column = new QVBoxLayout(empty);
    column->addStretch(1);
    column->addWidget(new GlyphIcon(icon, 36, [] { return faded(Hub::textDim(), 0.3); }), 0, Qt::AlignHCenter);
    column->addSpacing(8);
    auto *label = new TextLabel(std::move(text), []() -> const TextStyle & { return Hub::body(12, Hub::textDim()); });
    label->setAlignment(Qt::AlignHCenter);
    column->addWidget(label);
    column->addStretch(1);
    return empty;
}

// Caps the card's width and centres it in a host as wide as the offer: 1200 px offered with a
// maximum of 900 leave 150 px on either side. The offered height is not used; the card stays at
// the top.
QWidget *centred(QWidget *card, QSize offered, int maxWidth)
{
    auto *host = new QWidget;
    auto *row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    card->setFixedWidth(std::min(offered.width(), maxWidth));
    row->addWidget(card, 0, Qt::AlignHCenter | Qt::AlignTop);
    host->setFixedWidth(std::max(0, offered.width()));
    return host;
}

// 0 stands for the first value and 1 for the second; no value means a tie within the floor. With
// lower being better, 1.8 against 2.1 gives 0, while 58.30 against 58.33 is a tie.
std::optional<int> winner(double first, double second, bool higherIsBetter)
{
    if (std::abs(first - second) < kChangeFloor)
        return std::nullopt;
    const bool firstWins = higherIsBetter ? first > second : first < second;
    return firstWins ? 0 : 1;
}

} // namespace visual_analytics_widgets

PredictiveKpiBox::PredictiveKpiBox(const QString &value, const QString &label, QColor valueColor, QWidget *change,
                                   QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(2);
    auto *v = new TextLabel([value] { return value; }, [valueColor]() -> const TextStyle & {
        return Hub::number(24, valueColor);
    });
    v->setAlignment(Qt::AlignHCenter);
    v->setMaxLines(1);
    column->addWidget(v);
    // Null is allowed and means no change line. A given label lands between value and caption, and
    // the layout makes it a child of this box.
    if (change)
        column->addWidget(change);
    auto *l = new TextLabel([label] { return label; }, []() -> const TextStyle & { return Hub::caption(); });
    l->setAlignment(Qt::AlignHCenter);
    column->addWidget(l);
}

void PredictiveKpiBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(faded(Hub::bg(), 0.65));
    p.drawRoundedRect(QRectF(rect()), 14, 14);
}

// Creates the labels of both sides once, without text, and leaves texts, final styles and
// visibility to apply(). That call has to stay last because it touches all five labels.
CompareKpiBox::CompareKpiBox(Fields fields, QWidget *parent) : QWidget(parent), m_fields(std::move(fields))
{
    setMinimumHeight(64);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(2);
    auto *sides = new QHBoxLayout;
    sides->setSpacing(0);
    for (int side = 0; side < 2; ++side) {
        auto *cell = new QVBoxLayout;
        cell->setSpacing(0);
        m_values[side] = new TextLabel({}, []() -> const TextStyle & { return Hub::number(20); });
        m_values[side]->setAlignment(Qt::AlignHCenter);
        m_values[side]->setMaxLines(1);
        m_values[side]->setObjectName(side == 0 ? QStringLiteral("kpi_first") : QStringLiteral("kpi_second"));
        cell->addWidget(m_values[side]);
        m_changes[side] = new TextLabel({}, []() -> const TextStyle & { return AppText::caption(Hub::good(), true); });
        m_changes[side]->setAlignment(Qt::AlignHCenter);
        m_changes[side]->setObjectName(QStringLiteral("change_label"));
        cell->addWidget(m_changes[side]);
        sides->addLayout(cell, 1);
    }
    column->addLayout(sides);
    m_label = new TextLabel({}, []() -> const TextStyle & { return Hub::caption(); });
    m_label->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_label);
    apply();
}

// Reuses the existing labels, so new numbers do not rebuild the box.
void CompareKpiBox::setFields(Fields fields)
{
    m_fields = std::move(fields);
    apply();
}

void CompareKpiBox::apply()
{
    const std::optional<int> win = winner();
    for (int side = 0; side < 2; ++side) {
        const double v = side == 0 ? m_fields.first : m_fields.second;
        const std::optional<double> prev = side == 0 ? m_fields.previousFirst : m_fields.previousSecond;
        // Not opposites: in a tie both are false, so neither side gets the star and neither is
        // faded.
        const bool star = win && *win == side;
        const bool loser = win && *win != side;
        m_values[side]->setText((star ? QStringLiteral("★ ") : QString()) + m_fields.format(v));
        // A new style lays the label out again: only when the look changes.
        if (m_valueLook[side] != int(loser)) {
            m_valueLook[side] = int(loser);
            m_values[side]->setStyleSource([side, loser]() -> const TextStyle & {
                return Hub::number(20, faded(side == 0 ? Hub::accent() : Hub::info(), loser ? 0.6 : 1));
            });
        }
        // Each side is measured against its own previous value, not against the other side.
        const std::optional<visual_analytics_widgets::ChangeText> c =
            visual_analytics_widgets::change(prev, m_fields.format, m_fields.higherIsBetter, v);
        // Without a change the label keeps its old text and colour, which does no harm because it
        // is hidden below.
        if (c) {
            m_changes[side]->setText(c->text);
            const bool good = c->color == Hub::good();
            if (m_changeLook[side] != int(good)) {
                m_changeLook[side] = int(good);
                m_changes[side]->setStyleSource([good]() -> const TextStyle & {
                    return AppText::caption(good ? Hub::good() : Hub::bad(), true);
                });
            }
        }
        m_changes[side]->setVisible(c.has_value());
    }
    m_label->setText(m_fields.label);
}

std::optional<int> CompareKpiBox::winner() const
{
    return visual_analytics_widgets::winner(m_fields.first, m_fields.second, m_fields.higherIsBetter);
}

void CompareKpiBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(faded(Hub::bg(), 0.65));
    p.drawRoundedRect(QRectF(rect()), 14, 14);
    // The divider goes over the background in the middle of the width. At the minimum height of 64
    // px it runs from y = 10 to y = 42.
    p.setBrush(faded(Hub::outline(), 0.6));
    p.drawRect(QRectF(width() / 2.0 - 0.5, 10, 1, height() * 0.5));
}

LegendDot::LegendDot(QColor color, std::function<QString()> label, QWidget *parent)
    : QWidget(parent), m_color(std::move(color)), m_label(std::move(label))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Another language changes the width of the words, so the surrounding layout has to ask for
    // the size again; a repaint alone would cut the text off or leave a gap.
    connect(&UiEvents::instance(), &UiEvents::languageChanged, this, [this] {
        updateGeometry();
        update();
    });
}

QSize LegendDot::sizeHint() const
{
    const QFontMetricsF fm(Hub::body(12).font);
    // Mark of 10, gap of 6, then the text, which is why paintEvent() starts the text at 16. A text
    // 40.3 px wide asks for 57 px, since rounding up keeps the last letter whole.
    return {int(std::ceil(10 + 6 + fm.horizontalAdvance(m_label()))), int(std::ceil(std::max(fm.height(), 12.0)))};
}

void LegendDot::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    p.drawRoundedRect(QRectF(0, height() / 2.0 - 5, 10, 10), 3, 3);
    const TextStyle &s = Hub::body(12, Hub::textDim());
    p.setFont(s.font);
    p.setPen(s.color);
    p.drawText(QRectF(16, 0, width() - 16, height()), Qt::AlignLeft | Qt::AlignVCenter, m_label());
}

void LegendDot::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Makes the layout ask sizeHint() again, which then measures the text anew.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}

AnalyticsCard::AnalyticsCard(Fields f, QWidget *parent) : QWidget(parent)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(8);
    header->addWidget(new GlyphIcon(f.icon, f.iconSize, [] { return Hub::textDim(); }), 0, Qt::AlignTop);
    auto *title = new TextLabel(f.title, []() -> const TextStyle & { return Hub::title(14); });
    title->setObjectName(QStringLiteral("analytics_card_title"));
    if (!f.wrapTitle)
        title->setMaxLines(1);
    header->addWidget(title, 1);
    for (QWidget *extra : f.titleExtras)
        header->addWidget(extra, 0, Qt::AlignVCenter);
    // The button floats over the card outside of any layout, so the header must leave its corner
    // free. Fullscreen cards have no button and use the whole width.
    if (!f.fullscreen)
        header->addSpacing(kButtonsRoom);
    column->addLayout(header);
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    // With fill the body takes the spare height. Without it the stretch added below takes that
    // height, so the content stays at the top when the card is made taller than it needs.
    column->addLayout(m_body, f.fill ? 1 : 0);
    if (!f.fill)
        column->addStretch(1);

    auto *card = new AppCard(content, QMargins(kPadding, kPadding, kPadding, kPadding));
    // Must be set before the event filter and placeButtons() at the end, since both work from this
    // frame.
    m_frame = card;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (f.capture) {
        m_capture = new ChartCapture(card, QStringLiteral("velloran"));
        outer->addWidget(m_capture);
    } else {
        outer->addWidget(card);
    }
    if (!f.fullscreen) {
        // The button is a child of the card but in none of its layouts, so nothing moves it by
        // itself. The filter on the card does that, and the call below sets the first position.
        m_buttons = new CardMaximizeButton(f.maximize, card);
        m_buttons->setObjectName(QStringLiteral("analytics_card_maximize"));
        card->installEventFilter(this);
        placeButtons();
    }
}

// Fills a host widget with one card. The host must not have a layout yet, and it owns the card
// from then on.
AnalyticsCard *AnalyticsCard::in(QWidget *host, Fields fields)
{
    auto *card = new AnalyticsCard(std::move(fields));
    auto *outer = new QVBoxLayout(host);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    return card;
}

bool AnalyticsCard::eventFilter(QObject *watched, QEvent *event)
{
    // A resize moves the corner the button hangs on, and a layout request can follow a change of
    // content. The event is only observed: the base class returns false, so the card still handles
    // it.
    if (watched == m_frame && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        placeButtons();
    return QWidget::eventFilter(watched, event);
}

void AnalyticsCard::placeButtons()
{
    if (!m_buttons || !m_frame)
        return;
    const QSize s = m_buttons->sizeHint();
    // The right edge lies kButtonsOutside beyond the padded content and the top edge as far above
    // it, so the button reaches into the card's padding. Its size hint is read on each call.
    m_buttons->setGeometry(m_frame->width() - kPadding + kButtonsOutside - s.width(), kPadding - kButtonsOutside,
                           s.width(), s.height());
    // Keeps the button above the card's content, which shares its parent.
    m_buttons->raise();
}

namespace {

constexpr qreal kPillPadX = 10;
constexpr qreal kPillPadY = 6;
constexpr qreal kPillMark = 10;
constexpr qreal kPillIcon = 14;

// Selection changes only the colour here, never the size or weight. The chip relies on this for a
// width that stays the same when it is tapped.
const TextStyle &pillChipLabel(const PillChip::Fields &f)
{
    if (f.labelInColor)
        return Hub::body(11, f.selected ? f.color : Hub::textDim(), 700);
    return Hub::body(11, f.selected ? Hub::text() : Hub::textDim());
}

} // namespace

// The base class reads onTap before the fields are moved into the member; after that only m_fields
// may be read, as the animation's duration does.
PillChip::PillChip(Fields fields, QWidget *parent)
    : TapSurface(fields.onTap, 0, parent), m_fields(std::move(fields)),
      m_selection(new AnimationController(m_fields.changeMs, this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Set before the connection below, so a chip that starts selected simply appears that way.
    m_selection->setValue(m_fields.selected ? 1 : 0);
    connect(m_selection, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&UiEvents::instance(), &UiEvents::languageChanged, this, [this] {
        updateGeometry();
        update();
    });
    setCornerRadius(sizeHint().height() / 2.0);
}

// Setting the state the chip already has does nothing and so does not restart a running animation.
void PillChip::setSelected(bool selected)
{
    if (selected == m_fields.selected)
        return;
    // The size does not depend on the selection.
    m_fields.selected = selected;
    if (m_fields.changeMs > 0)
        m_selection->animateTo(selected ? 1 : 0);
    else
        m_selection->setValue(selected ? 1 : 0);
    // The label colour follows m_fields.selected as well as the animation value, so a repaint is
    // requested here in either case.
    update();
}

qreal PillChip::selection() const
{
    return m_selection->value();
}

QSize PillChip::sizeHint() const
{
    // Adds up the same pieces in the same order as paintEvent() draws them. A chip with a square
    // mark and a label 40 px wide, without value or note, needs 20 + 40 + 16 = 76 px; an icon
    // would take 19 in place of the 16.
    const QFontMetricsF label(pillChipLabel(m_fields).font);
    qreal w = kPillPadX * 2 + label.horizontalAdvance(labelText());
    qreal h = std::max(label.height(), kPillIcon);
    if (!m_fields.noMark)
        w += (m_fields.icon.isEmpty() ? kPillMark + 6 : kPillIcon + 5);
    if (!m_fields.value.isEmpty()) {
        const QFontMetricsF value(Hub::title(11).font);
        w += 6 + value.horizontalAdvance(m_fields.value);
        h = std::max(h, value.height());
    }
    if (!m_fields.note.isEmpty())
        w += 4 + QFontMetricsF(Hub::body(10).font).horizontalAdvance(m_fields.note);
    return {int(std::ceil(w)), int(std::ceil(h + kPillPadY * 2))};
}

void PillChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The outline grows to 1.6 px when selected and is centred on its path, so an inset of half of
    // that keeps it within the widget.
    const QRectF r = QRectF(rect()).adjusted(0.8, 0.8, -0.8, -0.8);
    const qreal radius = r.height() / 2;
    const qreal t = m_selection->value();
    p.setPen(QPen(mixColors(Hub::outline(), m_fields.color, t), anim::lerp(1, 1.6, t)));
    p.setBrush(t > 0 ? QBrush(faded(m_fields.color, 0.18 * t)) : QBrush(Qt::NoBrush));
    p.drawRoundedRect(r, radius, radius);
    // Set after the outline and fill are drawn, so a dimmed chip fades its mark and texts but
    // keeps its frame at full strength.
    p.setOpacity(m_fields.dimmed ? 0.45 : 1);
    qreal x = kPillPadX;
    const qreal cy = height() / 2.0;
    if (!m_fields.noMark) {
        if (m_fields.icon.isEmpty()) {
            p.setPen(Qt::NoPen);
            p.setBrush(m_fields.color);
            p.drawRoundedRect(QRectF(x, cy - kPillMark / 2, kPillMark, kPillMark), 2, 2);
            x += kPillMark + 6;
        } else {
            icons::paint(p, QRectF(x, cy - kPillIcon / 2, kPillIcon, kPillIcon), m_fields.icon, m_fields.color, kPillIcon);
            x += kPillIcon + 5;
        }
    }
    const TextStyle &label = pillChipLabel(m_fields);
    p.setFont(label.font);
    // The value runs between 0 for unselected and 1 for selected in both directions. The mix
    // therefore goes from the unselected to the selected colour whatever the current state, and a
    // copy with the flag flipped supplies the colour the chip does not have now.
    if (m_fields.changeMs > 0 && m_selection->isAnimating()) {
        Fields other = m_fields;
        other.selected = !m_fields.selected;
        const QColor from = pillChipLabel(m_fields.selected ? other : m_fields).color;
        const QColor to = pillChipLabel(m_fields.selected ? m_fields : other).color;
        p.setPen(mixColors(from, to, t));
    } else {
        p.setPen(label.color);
    }
    const qreal lw = QFontMetricsF(p.font()).horizontalAdvance(labelText());
    // One spare pixel keeps a fractional text width from clipping the last letter; x still
    // advances by the measured width only.
    p.drawText(QRectF(x, 0, lw + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, labelText());
    x += lw;
    if (!m_fields.value.isEmpty()) {
        x += 6;
        const TextStyle &value = Hub::title(11, m_fields.color);
        p.setFont(value.font);
        p.setPen(value.color);
        const qreal vw = QFontMetricsF(value.font).horizontalAdvance(m_fields.value);
        p.drawText(QRectF(x, 0, vw + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, m_fields.value);
        x += vw;
    }
    if (!m_fields.note.isEmpty()) {
        x += 4;
        const TextStyle &note = Hub::body(10, Hub::textDim());
        p.setFont(note.font);
        p.setPen(note.color);
        // The note comes last and takes whatever width is left.
        p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, m_fields.note);
    }
}

SideBySideLayout::SideBySideLayout(QWidget *parent, int breakpoint, int gap)
    : QLayout(parent), m_breakpoint(breakpoint), m_gap(gap)
{
    setContentsMargins(0, 0, 0, 0);
}

SideBySideLayout::~SideBySideLayout()
{
    // Deletes only the layout items. The widgets in them belong to the parent widget.
    qDeleteAll(m_items);
}

// Makes the widget a child of the layout's parent first, then stores its item and weight. Both
// lists must stay the same length, as place() reads them by the same index.
void SideBySideLayout::addWidget(QWidget *w, int weight)
{
    addChildWidget(w);
    m_items.append(new QWidgetItem(w));
    // At least 1, so the sum of weights that place() divides by cannot be zero.
    m_weights.append(std::max(1, weight));
    invalidate();
}

// The way in for Qt's generic calls, which know no weight, so such an item counts as 1.
void SideBySideLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    m_weights.append(1);
}

QLayoutItem *SideBySideLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

// The weight goes with the item. The caller owns the returned item from here on; null for an index
// out of range is what ends Qt's usual loops over a layout.
QLayoutItem *SideBySideLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    m_weights.removeAt(index);
    return m_items.takeAt(index);
}

// Describes the stacked form: the widest item and the sum of heights. The gap is added once there
// is height above, so 200 and 150 with a gap of 12 give 362.
QSize SideBySideLayout::sizeHint() const
{
    int w = 0;
    int h = 0;
    for (QLayoutItem *item : m_items) {
        const QSize s = item->sizeHint();
        w = std::max(w, s.width());
        h += s.height() + (h > 0 ? m_gap : 0);
    }
    return {w, h};
}

QSize SideBySideLayout::minimumSize() const
{
    int w = 0;
    for (QLayoutItem *item : m_items)
        w = std::max(w, item->minimumSize().width());
    // No minimum height is claimed, since the real one depends on the width and comes from
    // heightForWidth().
    return {w, 0};
}

int SideBySideLayout::heightForWidth(int width) const
{
    // A dry run of the placement that moves nothing and reports no change of mode.
    return place(QRect(0, 0, width, 0), false);
}

void SideBySideLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    place(rect, true);
}

// Returns the height the items need at the width of rect, and with apply also positions them.
// Measuring and placing share this code so that the reported height fits the result.
int SideBySideLayout::place(const QRect &rect, bool apply) const
{
    auto heightOf = [](QLayoutItem *item, int w) {
        return item->hasHeightForWidth() ? item->heightForWidth(w) : item->sizeHint().height();
    };
    QList<QLayoutItem *> shown;
    QList<int> weights;
    for (int i = 0; i < m_items.size(); ++i) {
        // A hidden widget makes its item empty. It gets neither room nor a gap, and its weight is
        // left out, so the others share the full width.
        if (!m_items[i]->isEmpty()) {
            shown.append(m_items[i]);
            weights.append(m_weights[i]);
        }
    }
    const bool wide = wideFor(rect.width());
    // Runs only on a real placement and only when the mode differs from the stored one. The
    // callback comes before the heights are measured below, so a card that changes its fill there
    // is already measured in its new form.
    if (apply && int(wide) != m_wide) {
        auto *self = const_cast<SideBySideLayout *>(this);
        self->m_wide = int(wide);
        if (onWideChanged)
            onWideChanged(wide);
    }
    if (shown.isEmpty())
        return 0;
    if (wide) {
        int total = 0;
        for (const int w : weights)
            total += w;
        // The gaps come off first, then the weights divide the rest, rounding down. At 712 px with
        // a gap of 12 and weights 6 and 5, the 700 px left give 381 and 318.
        const int room = rect.width() - m_gap * int(shown.size() - 1);
        QList<int> widths;
        int height = 0;
        for (int i = 0; i < shown.size(); ++i) {
            widths.append(room * weights[i] / total);
            height = std::max(height, heightOf(shown[i], widths[i]));
        }
        if (apply) {
            int x = rect.left();
            for (int i = 0; i < shown.size(); ++i) {
                // The last item takes everything up to the right edge, which returns the pixels
                // lost to rounding: 319 instead of 318 in that example. The + 1 is needed because
                // QRect::right() is the last column inside the rectangle.
                const int w = i == shown.size() - 1 ? rect.right() + 1 - x : widths[i];
                // All items in the row get the same height, that of the tallest or of the
                // rectangle if it is higher.
                shown[i]->setGeometry(QRect(x, rect.top(), w, std::max(height, rect.height())));
                x += w + m_gap;
            }
        }
        return height;
    }
    // Stacked items take the full width and their own height; the weights play no part, and gaps
    // stand only between items.
    int y = rect.top();
    for (int i = 0; i < shown.size(); ++i) {
        const int h = heightOf(shown[i], rect.width());
        if (apply)
            shown[i]->setGeometry(QRect(rect.left(), y, rect.width(), h));
        y += h + (i + 1 < shown.size() ? m_gap : 0);
    }
    return y - rect.top();
}

