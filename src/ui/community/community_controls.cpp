/*
 * Draws and handles the season switch, the tab bar and the icon button used on a band. The switch
 * and the tab bar do not change their own selection on input: a click or key only calls the
 * callback, and the owner answers with setPrevious() or setCurrent(), which repaint without
 * calling back. Both compute their rectangles from measured label widths and use the same geometry
 * for painting and for hit tests, so the two sides must change together.
 */
#include "ui/community/community_controls.h"

#include "core/l10n.h"
#include "ui/design/animation.h"
#include "ui/design/decoration.h"
#include "ui/design/focus_ring.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/ranked/rank_widgets.h"
#include "ui/widgets/color_mix.h"
#include "ui/widgets/keyboard_focus.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace community_controls {

namespace {

constexpr qreal kPillRadius = 18;
constexpr qreal kPillInset = 2;
constexpr qreal kSegmentRadius = 16;
constexpr qreal kSegmentPadH = 12;
constexpr qreal kSegmentPadV = 6;
// Fixed instead of taken from the palette, since the selected label lies on the gold segment.
constexpr QRgb kSelectedInk = 0xFF111114;
constexpr qreal kTabPadScrolling = 12;
constexpr qreal kTabPadShared = 4;

QString currentLabel()
{
    return L10n::tr("Atual", "Current", "Actual");
}

QString previousLabel()
{
    return L10n::tr("Anterior", "Previous", "Anterior");
}

const TextStyle &toggleStyle(const QColor &color)
{
    return Hub::title(12, color);
}

} // namespace

} // namespace community_controls


// The fade is placed at its end before the signal is connected, so the switch appears in its state
// without an animation.
CommunitySeasonToggle::CommunitySeasonToggle(bool previous, std::function<void(bool)> onChanged, QWidget *parent)
    : QWidget(parent), m_previous(previous), m_onChanged(std::move(onChanged)), m_fade(new AnimationController(kFadeMs, this)),
      m_focus(new KeyboardFocus(this))
{
    setObjectName(QStringLiteral("community_season"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // 0 stands for the current season and 1 for the previous one; paintEvent() uses the value as
    // the blend between the two segments.
    m_fade->setValue(previous ? 1 : 0);
    connect(m_fade, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    setAccessibleName(community_controls::currentLabel() + QStringLiteral(" / ") + community_controls::previousLabel());
}

// Called by the owner once it accepts a choice. The callback is not invoked here, so answering a
// callback with this cannot loop.
void CommunitySeasonToggle::setPrevious(bool previous)
{
    if (previous == m_previous)
        return;
    m_previous = previous;
    m_fade->animateTo(previous ? 1 : 0, kFadeMs, anim::Curve::easeInOut);
    update();
}

qreal CommunitySeasonToggle::widthFor(const QWidget *context)
{
    const TextStyle &st = community_controls::toggleStyle(Hub::text());
    // The 54 covers what surrounds both texts: 2 x (12 + 12) of segment padding, 2 x 2 of pill
    // inset and 1 px of slack for each segment. It must follow those constants.
    return rank_widgets::hubTextSize(context, community_controls::currentLabel(), st).width() +
           rank_widgets::hubTextSize(context, community_controls::previousLabel(), st).width() + 54;
}

QSize CommunitySeasonToggle::sizeHint() const
{
    const qreal h = measureText(community_controls::toggleStyle(Hub::text()), community_controls::currentLabel()).height() + 2 * community_controls::kSegmentPadV + 2 * community_controls::kPillInset;
    return {int(std::ceil(widthFor(this))), int(std::ceil(h))};
}

// Shrinks the switch to the width it gets but never enlarges it: a natural width of 160 in 120 px
// gives 0.75, in 200 px it gives 1.
qreal CommunitySeasonToggle::fitScale() const
{
    const qreal natural = widthFor(this);
    return natural > 0 ? std::min<qreal>(1, width() / natural) : 1;
}

// Gives a segment in widget coordinates for the hit test. It repeats the layout of paintEvent() at
// natural size and then applies the same scale and vertical centring, so a change to one is needed
// in the other.
QRectF CommunitySeasonToggle::segmentRect(bool previous) const
{
    const TextStyle &st = community_controls::toggleStyle(Hub::text());
    const qreal s = fitScale();
    const QSize natural = sizeHint();
    const qreal h = natural.height() - 2 * community_controls::kPillInset;
    const qreal first = measureText(st, community_controls::currentLabel()).width() + 2 * community_controls::kSegmentPadH + 1;
    // The second segment takes what the first leaves, so the rounding up in sizeHint() ends here
    // and no gap opens between them.
    const qreal second = natural.width() - 2 * community_controls::kPillInset - first;
    const QRectF r = previous ? QRectF(community_controls::kPillInset + first, community_controls::kPillInset, second, h) : QRectF(community_controls::kPillInset, community_controls::kPillInset, first, h);
    const qreal top = (height() - natural.height() * s) / 2;
    return QRectF(r.x() * s, top + r.y() * s, r.width() * s, r.height() * s);
}

void CommunitySeasonToggle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = fitScale();
    const QSize natural = sizeHint();
    // The offset is in widget pixels, so it has to come before the scale; after it, the offset
    // would shrink as well.
    p.translate(0, (height() - natural.height() * s) / 2);
    p.scale(s, s);
    const QRectF pill(0, 0, natural.width(), natural.height());
    BoxDecoration{Hub::surface(), CornerRadii::all(community_controls::kPillRadius), std::nullopt, std::nullopt}.paint(p, pill);

    const qreal t = m_fade->value();
    const qreal h = natural.height() - 2 * community_controls::kPillInset;
    const qreal first = measureText(community_controls::toggleStyle(Hub::text()), community_controls::currentLabel()).width() + 2 * community_controls::kSegmentPadH + 1;
    const QRectF a(community_controls::kPillInset, community_controls::kPillInset, first, h);
    const QRectF b(community_controls::kPillInset + first, community_controls::kPillInset, natural.width() - 2 * community_controls::kPillInset - first, h);
    const QColor gold = Hub::gold();
    // Both segments are painted each time and cross-fade: at t = 0.25 the current one keeps 75% of
    // the gold and the previous one has 25%. The label colours below move by the same t.
    BoxDecoration{faded(gold, gold.alphaF() * (1 - t)), CornerRadii::all(community_controls::kSegmentRadius), std::nullopt, std::nullopt}
        .paint(p, a);
    BoxDecoration{faded(gold, gold.alphaF() * t), CornerRadii::all(community_controls::kSegmentRadius), std::nullopt, std::nullopt}.paint(p, b);
    const QColor ink = QColor::fromRgba(community_controls::kSelectedInk);
    drawText(p, a, community_controls::toggleStyle(mixColors(ink, Hub::textDim(), t)), community_controls::currentLabel(), Qt::AlignCenter, 1);
    drawText(p, b, community_controls::toggleStyle(mixColors(Hub::textDim(), ink, t)), community_controls::previousLabel(), Qt::AlignCenter, 1);
    if (m_focus->ringShown())
        focus_ring::paint(p, pill, community_controls::kPillRadius);
}

void CommunitySeasonToggle::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF at = event->position();
    // Reports the segment under the release, even if it is already selected. On the shared edge
    // the first segment wins, and a release outside both does nothing.
    for (const bool value : {false, true}) {
        if (segmentRect(value).contains(at)) {
            if (m_onChanged)
                m_onChanged(value);
            return;
        }
    }
}

void CommunitySeasonToggle::keyPressEvent(QKeyEvent *event)
{
    // Stays empty for keys that are not handled, which then go on to QWidget. Left and Right name
    // a fixed side, while an activating key flips the state.
    std::optional<bool> value;
    if (event->key() == Qt::Key_Left)
        value = false;
    else if (event->key() == Qt::Key_Right)
        value = true;
    else if (keyboard_focus::activates(event))
        value = !m_previous;
    if (!value) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (m_onChanged)
        m_onChanged(*value);
}

CommunityTabBar::CommunityTabBar(QStringList labels, int current, std::function<void(int)> onSelected, QWidget *parent)
    : QWidget(parent), m_labels(std::move(labels)), m_current(current), m_onSelected(std::move(onSelected)),
      m_focus(new KeyboardFocus(this))
{
    setObjectName(QStringLiteral("community_tabs"));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Does not call the callback. tabRect() already subtracts the scroll, so its edges can be compared
// with the bar directly: in a bar 300 wide, a tab from 280 to 380 adds 80 to the scroll.
void CommunityTabBar::setCurrent(int index)
{
    if (index == m_current)
        return;
    m_current = index;
    // The chosen tab scrolls into view.
    if (scrolls()) {
        const QRectF r = tabRect(index);
        if (r.left() < 0)
            m_scroll += r.left();
        else if (r.right() > width())
            m_scroll += r.right() - width();
        clampScroll();
    }
    update();
}

qreal CommunityTabBar::widest() const
{
    qreal w = 0;
    for (const QString &label : m_labels)
        w = std::max(w, rank_widgets::hubTextSize(this, label, Hub::title(kLabelSize)).width());
    return w;
}

// Decides between tabs of equal width and tabs as wide as their labels in a scrolling row. With a
// widest label of 90 the limit is 3 x (90 + 32) = 366, so a bar 360 wide scrolls and one of 366
// does not.
bool CommunityTabBar::scrolls() const
{
    return 3 * (widest() + 32) > width();
}

qreal CommunityTabBar::contentWidth() const
{
    qreal total = 0;
    for (const QString &label : m_labels)
        total += rank_widgets::hubTextSize(this, label, Hub::title(kLabelSize)).width() + 2 * community_controls::kTabPadScrolling;
    return total;
}

// Shared by painting, hit test and scrolling into view. An index out of range gives an empty
// rectangle, and in a scrolling row the result may lie partly or wholly outside the bar.
QRectF CommunityTabBar::tabRect(int index) const
{
    if (index < 0 || index >= m_labels.size())
        return {};
    if (!scrolls()) {
        const qreal w = qreal(width()) / std::max<qsizetype>(1, m_labels.size());
        return QRectF(index * w, 0, w, height());
    }
    qreal x = -m_scroll;
    for (int i = 0; i < index; ++i)
        x += rank_widgets::hubTextSize(this, m_labels[i], Hub::title(kLabelSize)).width() + 2 * community_controls::kTabPadScrolling;
    const qreal w =
        rank_widgets::hubTextSize(this, m_labels[index], Hub::title(kLabelSize)).width() + 2 * community_controls::kTabPadScrolling;
    return QRectF(x, 0, w, height());
}

QSize CommunityTabBar::sizeHint() const
{
    const qreal first = m_labels.isEmpty() ? 0 : measureText(Hub::title(kLabelSize), m_labels.first(), 1e9, 1).height();
    return {int(std::ceil(contentWidth())), std::max(kMinHeight, int(std::ceil(first + 16)))};
}

// The inner maximum keeps the upper bound at 0 or more when the content fits; std::clamp needs a
// lower bound that does not exceed the upper.
void CommunityTabBar::clampScroll()
{
    m_scroll = std::clamp<qreal>(m_scroll, 0, std::max<qreal>(0, contentWidth() - width()));
}

void CommunityTabBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A wider bar allows less scrolling, and the old offset would leave a gap after the last tab.
    clampScroll();
}

void CommunityTabBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool scrolling = scrolls();
    const qreal pad = scrolling ? community_controls::kTabPadScrolling : community_controls::kTabPadShared;
    // The base line comes first, so the indicator of the selected tab is painted over it.
    p.fillRect(QRectF(0, height() - 1, width(), 1), Hub::outline());
    for (int i = 0; i < m_labels.size(); ++i) {
        const QRectF tab = tabRect(i);
        const bool selected = i == m_current;
        const TextStyle &st = Hub::title(kLabelSize, selected ? Hub::text() : Hub::textDim());
        const QRectF room = tab.adjusted(pad, 0, -pad, 0);
        // The indicator is as wide as the label, limited to the room that the label has when it is
        // cut short.
        const qreal labelWidth = std::min(room.width(), measureText(st, m_labels[i], 1e9, 1).width());
        drawText(p, room, st, m_labels[i], Qt::AlignCenter, 1);
        if (selected) {
            const qreal x = room.center().x() - labelWidth / 2;
            AppTabs::indicator().paint(p, QRectF(x, 0, labelWidth, height()));
        }
    }
    if (m_focus->ringShown())
        focus_ring::paint(p, tabRect(m_current).adjusted(1, 1, -1, -1), 8);
}

void CommunityTabBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A click on the tab already selected is reported too, unlike the keys, which report only a
    // different tab.
    for (int i = 0; i < m_labels.size(); ++i) {
        if (tabRect(i).contains(event->position())) {
            if (m_onSelected)
                m_onSelected(i);
            return;
        }
    }
}

void CommunityTabBar::keyPressEvent(QKeyEvent *event)
{
    // -1 means that the key is not one of ours. At either end the arrow yields the current index,
    // so the key is consumed but nothing is reported.
    int next = -1;
    if (event->key() == Qt::Key_Left)
        next = std::max(0, m_current - 1);
    else if (event->key() == Qt::Key_Right)
        next = std::min(int(m_labels.size()) - 1, m_current + 1);
    if (next < 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (next != m_current && m_onSelected)
        m_onSelected(next);
}

void CommunityTabBar::wheelEvent(QWheelEvent *event)
{
    if (!scrolls()) {
        // Ignoring the event lets a parent scroll area use the wheel while all tabs fit.
        event->ignore();
        return;
    }
    const QPoint delta = event->angleDelta();
    // Horizontal movement goes first, and a plain vertical wheel moves the row as well. A usual
    // notch of 120 shifts it by 30 px.
    m_scroll -= (delta.x() != 0 ? delta.x() : delta.y()) / 4.0;
    clampScroll();
    update();
}

BandIconButton::BandIconButton(const QString &icon, TapFn onTap, QWidget *parent)
    : TapSurface(std::move(onTap), kSide / 2.0, parent), m_icon(icon)
{
    setFixedSize(kSide, kSide);
    setCursor(Qt::PointingHandCursor);
}

void BandIconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    constexpr qreal kIcon = 24;
    // The colour is read at each paint, so a changed palette shows with the next repaint.
    icons::paint(p, QRectF((width() - kIcon) / 2, (height() - kIcon) / 2, kIcon, kIcon), m_icon, Hub::onBand(), kIcon);
}
