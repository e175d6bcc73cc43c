/*
 * Draws the entries of an army ranking: a round medal, a bar for the share, and a card that joins
 * both with texts and can fold out a details widget. In the card, rowHeight() measures the texts,
 * and tapArea(), heightForWidth(), relayout() and paintEvent() build on it, so their margins must
 * stay in step. toggle() starts two controllers: m_height drives relayout() and with it the card's
 * height, while m_turn only repaints the chevron.
 */
#include "ui/ranked/rank_widgets.h"

#include "ui/design/animation.h"
#include "ui/design/app_palette.h"
#include "ui/design/focus_ring.h"
#include "ui/design/hub.h"
#include "ui/widgets/color_mix.h"
#include "ui/design/icons.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace rank_widgets {

namespace {

// Pixels. kVertical is padding inside the frame, counted above the row and again at the bottom;
// kBelow is the empty strip under the frame, which still belongs to the widget's height.
constexpr qreal kSide = 12;
constexpr qreal kVertical = 10;
constexpr qreal kBelow = 10;
constexpr qreal kGap = 10;
constexpr qreal kValueGap = 8;
constexpr qreal kBarGap = 8;
constexpr qreal kChevron = 20;
constexpr qreal kRadius = 18;


} // namespace

// Gold, silver and bronze for the first three. Other ranks, 0 and negative ones included, have no
// medal colour, and the caller picks a fallback.
std::optional<QColor> medalColor(qint64 rank)
{
    switch (rank) {
    case 1:
        return QColor::fromRgba(0xFFF5B82E);
    case 2:
        return QColor::fromRgba(0xFFB8C2D1);
    case 3:
        return QColor::fromRgba(0xFFCD7F32);
    default:
        return std::nullopt;
    }
}

// Whatever is not 1 or 2 gets the third place's ink, so ask only for ranks that medalColor()
// knows, as RankMedal does. On a dark palette the ink equals the medal's colour; a light one gets
// darker shades.
QColor communityMedalInk(qint64 rank)
{
    const bool light = AppPalette::current().isLight;
    if (rank == 1)
        return QColor::fromRgba(light ? 0xFF8A5A00 : 0xFFF5B82E);
    if (rank == 2)
        return QColor::fromRgba(light ? 0xFF475569 : 0xFFB8C2D1);
    return QColor::fromRgba(light ? 0xFF8A4B16 : 0xFFCD7F32);
}

QSizeF hubTextSize(const QWidget *context, const QString &text, const TextStyle &style)
{
    Q_UNUSED(context); // the style carries the text scale; the direction does not change a width
    return measureText(style, text);
}

RankMedal::RankMedal(qint64 rank, QWidget *parent) : QWidget(parent), m_rank(rank)
{
    // Here kSide is RankMedal's own constant, which hides the 12-px card margin of the same name.
    setFixedSize(kSide, kSide);
}

void RankMedal::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side: a 1-px pen is centred on the ellipse's edge, so its outer half
    // would otherwise be cut off.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const auto medal = medalColor(m_rank);
    p.setPen(QPen(medal ? *medal : Hub::outline(), 1));
    p.setBrush(medal ? faded(*medal, 0.2) : QColor(Qt::transparent));
    p.drawEllipse(r);
    const QColor ink = medal ? communityMedalInk(m_rank) : Hub::textDim();
    drawText(p, QRectF(rect()), Hub::title(12, ink), QString::number(m_rank), Qt::AlignCenter);
}

// NaN is caught before the clamp, because its comparisons are false and std::clamp would hand it
// back. A share of 1.3 becomes 1; NaN and infinity become 0.
ShareBar::ShareBar(double fraction, QColor color, QWidget *parent)
    : QWidget(parent), m_fraction(std::clamp(std::isfinite(fraction) ? fraction : 0.0, 0.0, 1.0)), m_color(color),
      m_grow(new AnimationController(kGrowMs, this))
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_grow->setValue(0);
    connect(m_grow, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
}

// The controller only runs from 0 to 1; this maps it to the fraction drawn. Going from 0.2 to 0.6,
// an eased progress of 0.5 gives 0.4.
double ShareBar::shown() const
{
    return anim::lerp(m_from, m_fraction, anim::ease(anim::Curve::easeOutCubic, m_grow->value()));
}

void ShareBar::setFraction(double fraction)
{
    const double next = std::clamp(std::isfinite(fraction) ? fraction : 0.0, 0.0, 1.0);
    if (next == m_fraction)
        return;
    // What is on screen becomes the new start, so a change during a growth goes on without a jump:
    // caught at 0.5 on the way to 0.6, a new target of 0.3 shrinks the bar from 0.5. shown()
    // depends on m_fraction and m_grow, so it is read before either changes.
    m_from = shown();
    m_fraction = next;
    m_grow->setValue(0);
    m_grow->animateTo(1);
    update();
}

void ShareBar::setColor(const QColor &color)
{
    m_color = color;
    update();
}

// The growth waits for the first show, so it is not over before the bar can be seen. Later shows
// leave the bar as it is.
void ShareBar::showEvent(QShowEvent *)
{
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    m_from = 0;
    m_grow->setValue(0);
    m_grow->animateTo(1);
}

void ShareBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(rect());
    QPainterPath clip;
    clip.addRoundedRect(track, 3, 3);
    // Track and fill share one rounded clip: the bar's ends are round, the fill's own edge is
    // straight. A quarter of 200 px fills 50.
    p.setClipPath(clip);
    p.fillRect(track, Hub::surfaceHi());
    p.fillRect(QRectF(track.left(), track.top(), track.width() * shown(), track.height()), m_color);
}

// details may be null; the card then takes no focus and cannot open. Otherwise it becomes a child
// of m_clip, so the card owns it from here on.
ArmyRankCard::ArmyRankCard(Fields fields, QWidget *details, QWidget *parent)
    : QWidget(parent), m_fields(std::move(fields)), m_details(details),
      m_height(new AnimationController(kOpenMs, this)), m_turn(new AnimationController(kChevronMs, this))
{
    m_height->setValue(0);
    m_turn->setValue(0);
    if (m_fields.rank)
        m_medal = new RankMedal(*m_fields.rank, this);
    m_bar = new ShareBar(m_fields.share, accent(), this);
    if (m_details) {
        m_clip = new QWidget(this);
        m_details->setParent(m_clip);
        m_clip->hide();
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Without this flag a layout would go by the size hint and not ask heightForWidth().
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(m_height, &AnimationController::valueChanged, this, &ArmyRankCard::relayout);
    // An opening finishes too, hence the test. Hiding the clip takes closed details out of the tab
    // order.
    connect(m_height, &AnimationController::finished, this, [this] {
        if (!m_open && m_clip)
            m_clip->hide();
    });
    connect(m_turn, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    relayout();
}

QColor ArmyRankCard::accent() const
{
    if (!m_fields.rank)
        return Hub::textDim();
    if (const auto medal = medalColor(*m_fields.rank))
        return *medal;
    return Hub::accent();
}

// The tallest of medal, texts and value. The result is kept because layout and painting ask for it
// at each animation step. It is keyed by width and title font only, so code that changes m_fields
// must drop it as well.
qreal ArmyRankCard::rowHeight(int width) const
{
    if (width == m_rowWidth && m_rowFont == Hub::title(14).font)
        return m_row;
    const qreal valueWidth = std::max(measureText(Hub::title(15), m_fields.value).width(),
                                      measureText(Hub::caption(), m_fields.unit).width());
    // The texts get what the other columns leave; with details, 24 px go to the chevron and its
    // gap. paintEvent() reaches the same width from the right edge. If the two differed, a text
    // could wrap into more lines than the row has room for.
    const qreal textWidth = std::max(
        1.0, width - 2 * kSide - RankMedal::kSide - kGap - kValueGap - valueWidth - (m_details ? kChevron + 4 : 0));
    const qreal texts = measureText(Hub::title(14), m_fields.title, textWidth, 2).height() +
                        measureText(Hub::body(11), m_fields.summary, textWidth, std::max(1, m_fields.summaryLines)).height();
    const qreal value = Hub::title(15).lineSpacing() + Hub::caption().lineSpacing();
    m_rowWidth = width;
    m_rowFont = Hub::title(14).font;
    m_row = std::max({qreal(RankMedal::kSide), texts, value});
    return m_row;
}

// Ends at the share bar, so a click in the opened details does not fold the card.
QRect ArmyRankCard::tapArea() const
{
    const int w = width();
    return QRect(0, 0, w, int(std::ceil(kVertical + rowHeight(w) + kBarGap + ShareBar::kHeight)));
}

int ArmyRankCard::heightForWidth(int width) const
{
    qreal h = kVertical + rowHeight(width) + kBarGap + ShareBar::kHeight + kVertical;
    if (m_details) {
        const int inner = std::max(1, int(width - 2 * kSide));
        const int natural = m_details->hasHeightForWidth() ? m_details->heightForWidth(inner)
                                                           : m_details->sizeHint().height();
        // Details of 200 px at an eased progress of 0.5 add 100.
        h += natural * anim::ease(anim::Curve::easeOutCubic, m_height->value());
    }
    return int(std::ceil(h + kBelow));
}

void ArmyRankCard::relayout()
{
    const int w = std::max(width(), 1);
    const qreal row = rowHeight(w);
    if (m_medal)
        m_medal->move(int(kSide), int(kVertical + (row - RankMedal::kSide) / 2));
    m_bar->setGeometry(int(kSide), int(kVertical + row + kBarGap), std::max(0, int(w - 2 * kSide)), ShareBar::kHeight);
    // Read again at each layout, so a changed accent reaches the bar.
    m_bar->setColor(accent());
    if (m_clip) {
        // Anchored at the top and clipped: the details keep their natural height inside a growing box.
        const int top = tapArea().bottom() + 1;
        const int inner = std::max(1, int(w - 2 * kSide));
        const int natural = m_details->hasHeightForWidth() ? m_details->heightForWidth(inner)
                                                           : m_details->sizeHint().height();
        const int shown = int(std::round(natural * anim::ease(anim::Curve::easeOutCubic, m_height->value())));
        // top is one past tapArea().bottom(), because QRect names its last row: an area 60 px high
        // ends at 59 and the clip starts at 60.
        m_clip->setGeometry(int(kSide), top, inner, shown);
        m_details->setGeometry(0, 0, inner, natural);
    }
    const int h = heightForWidth(w);
    // A new height sends a resize event that leads back here; with width and progress unchanged,
    // the second pass finds the same height and stops.
    if (h != height())
        setFixedHeight(h);
    update();
}

void ArmyRankCard::resizeEvent(QResizeEvent *)
{
    relayout();
}

void ArmyRankCard::toggle()
{
    if (!m_details)
        return;
    m_open = !m_open;
    // Shown before the opening starts. On closing it stays until the animation ends, so the
    // details shrink in view.
    if (m_open)
        m_clip->show();
    // Linear, because relayout() and heightForWidth() ease the value themselves; a curve here
    // would be applied on top of theirs.
    m_height->animateTo(m_open ? 1 : 0, kOpenMs, anim::Curve::linear);
    m_turn->animateTo(m_open ? 1 : 0, kChevronMs, anim::Curve::linear);
    // If the controller is already at rest after animateTo(), the clip is hidden at once.
    if (!m_open && !m_height->isAnimating())
        m_clip->hide();
    emit toggled(m_open);
}

void ArmyRankCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(0, 0, width(), height() - kBelow);
    if (m_fields.embedded) {
        p.setPen(Qt::NoPen);
        p.setBrush(faded(Hub::surfaceHi(), 0.55));
        p.drawRoundedRect(frame, kRadius, kRadius);
    } else {
        Hub::card(std::nullopt, kRadius).paint(p, frame);
    }
    const int w = width();
    const qreal row = rowHeight(w);
    const qreal top = kVertical;
    qreal x = kSide;
    // Without a rank there is no medal child, so an icon is painted in its place. x moves on by
    // the medal's width either way, which keeps titles aligned from card to card.
    if (!m_fields.rank)
        icons::paint(p, QRectF(x, top + (row - 28) / 2, 28, 28), QStringLiteral("help_outline"), Hub::textDim(), 22);
    x += RankMedal::kSide + kGap;

    // Moves left as the columns are drawn: chevron, then value; the texts get the rest.
    qreal right = w - kSide;
    if (m_details) {
        const QRectF chevron(right - kChevron, top + (row - kChevron) / 2, kChevron, kChevron);
        p.save();
        // The origin moves to the chevron's centre so that it turns in place, 90 degrees at 0.5
        // and upside down at 1. restore() keeps the turn away from the texts that follow.
        p.translate(chevron.center());
        p.rotate(180 * m_turn->value());
        icons::paint(p, QRectF(-kChevron / 2, -kChevron / 2, kChevron, kChevron), QStringLiteral("expand_more"),
                     Hub::textDim(), kChevron);
        p.restore();
        right -= kChevron + 4;
    }
    const TextStyle &valueStyle = Hub::title(15, Hub::accent());
    const qreal valueWidth = std::max(measureText(valueStyle, m_fields.value).width(),
                                      measureText(Hub::caption(), m_fields.unit).width());
    const qreal valueHeight = valueStyle.lineSpacing() + Hub::caption().lineSpacing();
    const qreal vy = top + (row - valueHeight) / 2;
    drawText(p, QRectF(right - valueWidth, vy, valueWidth, valueStyle.lineSpacing()), valueStyle, m_fields.value,
             Qt::AlignRight | Qt::AlignTop);
    drawText(p, QRectF(right - valueWidth, vy + valueStyle.lineSpacing(), valueWidth, Hub::caption().lineSpacing()),
             Hub::caption(), m_fields.unit, Qt::AlignRight | Qt::AlignTop);
    right -= valueWidth + kValueGap;

    const qreal textWidth = std::max(1.0, right - x);
    const TextStyle &titleStyle = Hub::title(14);
    const TextStyle &summaryStyle = Hub::body(11);
    const int lines = std::max(1, m_fields.summaryLines);
    const qreal th = measureText(titleStyle, m_fields.title, textWidth, 2).height();
    const qreal sh = measureText(summaryStyle, m_fields.summary, textWidth, lines).height();
    // Title and summary are centred as one block: heights of 18 and 14 in a row of 50 start 9 px
    // below the padding.
    const qreal ty = top + (row - th - sh) / 2;
    drawText(p, QRectF(x, ty, textWidth, th), titleStyle, m_fields.title, Qt::AlignLeft | Qt::AlignTop, 2);
    drawText(p, QRectF(x, ty + th, textWidth, sh), summaryStyle, m_fields.summary, Qt::AlignLeft | Qt::AlignTop, lines);
    if (m_focus->ringShown())
        focus_ring::paint(p, QRectF(tapArea()), 12);
}

// Needs no test for details, since toggle() returns without them.
void ArmyRankCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && tapArea().contains(event->position().toPoint()))
        toggle();
}

void ArmyRankCard::keyPressEvent(QKeyEvent *event)
{
    // Without details the keys are not consumed, so the base class can pass them on to the parent.
    if (m_details && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        toggle();
        return;
    }
    QWidget::keyPressEvent(event);
}


} // namespace rank_widgets
