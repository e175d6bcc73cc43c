/*
 * Paints the metal look of a ranking's first places and adds a press-reacting wrapper and a
 * profile medal that loads itself. A chrome surface paints shadow and face in its own paint event,
 * lays its child over them and keeps an overlay on top for rim and shine. One animation controller
 * blends the face's old tones into the new ones, another moves the shine, and a one-shot timer
 * holds the waits between sweeps. The first show starts that cycle, and a rank change joins it
 * without restarting a pending wait. Delayed callbacks check that their widget still exists before
 * they touch it.
 */
#include "ui/community/community_chrome.h"

#include "data/repositories/stats_repository.h"
#include "services/community/community_rules.h"
#include "ui/design/animation.h"
#include "ui/design/app_palette.h"
#include "ui/design/hub.h"
#include "ui/design/motion.h"
#include "ui/design/ui_events.h"
#include "ui/ranked/rank_widgets.h"
#include "ui/widgets/color_mix.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/press_scale_effect.h"
#include "ui/widgets/show_in_parent.h"
#include "ui/widgets/usage_seen.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

namespace community_chrome {

namespace {

// Shares of metal mixed into the surface colour, one for each stop of kFaceStops, so the three
// arrays must keep the same length and order. At the third stop the light theme's 0.04 leaves
// almost plain surface, while the dark theme's 0.7 is mostly metal.
constexpr double kLightSteps[9] = {0.18, 0.5, 0.04, 0.16, 0.38, 0.52, 0.04, 0.14, 0.32};
constexpr double kDarkSteps[9] = {0.12, 0.27, 0.7, 0.06, 0.19, 0.28, 0.7, 0.05, 0.17};
// The stops 0.29, 0.3 and 0.31 lie so close that the middle tone shows as a thin streak across the
// diagonal; 0.72 to 0.74 do the same further down.
constexpr double kFaceStops[9] = {0.0, 0.29, 0.3, 0.31, 0.55, 0.72, 0.73, 0.74, 1.0};
constexpr double kRimStops[6] = {0.0, 0.22, 0.42, 0.58, 0.78, 1.0};

} // namespace

QColor metal(qint64 rank)
{
    if (rank == 1)
        return QColor::fromRgba(0xFFF5B82E);
    if (rank == 2)
        return QColor::fromRgba(0xFFB8C2D1);
    return QColor::fromRgba(0xFFCD7F32);
}

QList<QColor> chromeTones(qint64 rank, bool light)
{
    // The surface colour belongs to the palette in force now, so tones kept across a palette
    // change are stale until retone() computes them again.
    const QColor from = Hub::surface();
    const QColor to = metal(rank);
    QList<QColor> out;
    for (const double t : light ? kLightSteps : kDarkSteps)
        out.append(mixColors(from, to, t));
    return out;
}

int shineIntervalMs(qint64 rank)
{
    if (rank == 1)
        return 4000;
    if (rank == 2)
        return 5500;
    return 7000;
}

} // namespace community_chrome

// The rim and the shine, over the child; it takes no mouse input.
class CommunityChromeSurface::Overlay : public QWidget {
public:
    explicit Overlay(CommunityChromeSurface *surface) : QWidget(surface), m_surface(surface)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // resizeEvent() of the surface gives the overlay the face's rectangle, so the shadow room
        // is already left out here.
        const QRectF r = QRectF(rect());
        const bool light = AppPalette::current().isLight;
        const QColor metal = community_chrome::metal(m_surface->rank());
        const QColor bright = mixColors(metal, Qt::white, 0.75);
        const QColor deep = mixColors(metal, Qt::black, light ? 0.3 : 0.45);

        // Rim.
        const qreal stroke = m_surface->rank() == 1 ? 1.8 : 1.5;
        QLinearGradient rim(r.topLeft(), r.bottomRight());
        const QColor rimColors[6] = {bright, metal, deep, bright, deep, metal};
        for (int i = 0; i < 6; ++i)
            rim.setColorAt(community_chrome::kRimStops[i], rimColors[i]);
        p.setPen(QPen(QBrush(rim), stroke));
        p.setBrush(Qt::NoBrush);
        // A stroke straddles its path: 0.9 px of the 1.8 px falls outside it, and without the
        // inset the widget's edge would cut off half of the rim.
        p.drawRoundedRect(r.adjusted(0.8, 0.8, -0.8, -0.8), kRadius, kRadius);

        // Shine.
        const qreal v = m_surface->shine();
        // 0 is the resting value and 1 the end of a sweep; at both, the band lies outside the
        // face.
        if (v <= 0 || v >= 1)
            return;
        // Eases in and out along a cosine: v = 0.25 gives about 0.146, v = 0.5 gives 0.5.
        const qreal t = -(std::cos(M_PI * v) - 1) / 2;
        // Stretches 0..1 to -0.25..1.25. The band reaches 0.2 to each side of pos, so it enters
        // and leaves completely: its leading edge starts at -0.05 and its trailing edge ends at
        // 1.05.
        const qreal pos = 1.5 * t - 0.25;
        const qreal peak = light ? 0.75 : 0.42;
        QLinearGradient sweep(QPointF(r.left(), r.top() + r.height() * 0.15),
                              QPointF(r.right(), r.top() + r.height() * 0.85));
        const qreal offsets[5] = {-0.2, -0.05, 0, 0.05, 0.2};
        const qreal alphas[5] = {0, 0.35 * peak, peak, 0.35 * peak, 0};
        QGradientStops stops;
        // Gradient stops must lie between 0 and 1, so those still outside the face are held at its
        // edge.
        for (int i = 0; i < 5; ++i)
            stops.append({std::clamp(pos + offsets[i], 0.0, 1.0), faded(Qt::white, alphas[i])});
        sweep.setStops(stops);
        QPainterPath clip;
        clip.addRoundedRect(r, kRadius, kRadius);
        p.fillPath(clip, QBrush(sweep));
    }

private:
    CommunityChromeSurface *m_surface;
};

CommunityChromeSurface::CommunityChromeSurface(qint64 rank, QMargins padding, QWidget *child, int delayMs,
                                               QWidget *parent)
    : QWidget(parent), m_rank(rank), m_padding(padding), m_child(child), m_delayMs(std::max(0, delayMs)),
      m_shine(new AnimationController(kShineMs, this)), m_face(new AnimationController(kFaceMs, this))
{
    setObjectName(QStringLiteral("community_chrome"));
    // Reparenting hands the child to this widget. The overlay is created afterwards and raised, so
    // that rim and shine lie above the child.
    if (m_child)
        m_child->setParent(this);
    m_overlay = new Overlay(this);
    m_overlay->raise();
    m_light = AppPalette::current().isLight;
    m_toTones = community_chrome::chromeTones(m_rank, m_light);
    m_fromTones = m_toTones;
    // With the blend at its end, shownTones() yields the target tones, so the first paint shows no
    // fade.
    m_face->setValue(1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    connect(m_shine, &AnimationController::valueChanged, m_overlay, qOverload<>(&QWidget::update));
    // Puts the sweep back to rest, then opens the next wait. That wait is counted from the end of
    // the sweep: for rank 1 with a delay of 300 ms, sweeps start at 300 ms and at 300 + 1300 +
    // 4000 = 5600 ms.
    connect(m_shine, &AnimationController::finished, this, [this] {
        m_shine->setValue(0);
        if (m_motion && m_timer == 0)
            schedule(community_chrome::shineIntervalMs(m_rank));
    });
    connect(m_face, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    // The tones are recomputed even when the brightness stays, since the surface colour may
    // differ; only a switch between light and dark fades.
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] {
        const bool light = AppPalette::current().isLight;
        const bool changed = light != m_light;
        m_light = light;
        retone(changed);
        refreshMotion();
    });
}

CommunityChromeSurface::~CommunityChromeSurface()
{
    cancelTimer();
}

// A handle of 0 means that no wait is pending. It is reset before the scheduler is called, so one
// handle is never cancelled twice.
void CommunityChromeSurface::cancelTimer()
{
    if (m_timer != 0)
        Scheduler::current().cancel(std::exchange(m_timer, 0));
}

qreal CommunityChromeSurface::shine() const
{
    return m_shine->value();
}

bool CommunityChromeSurface::shining() const
{
    return m_shine->isAnimating();
}

// The new metal fades in, but a wait already pending keeps the old rank's length; the new interval
// counts from the next one scheduled.
void CommunityChromeSurface::setRank(qint64 rank)
{
    if (rank == m_rank)
        return;
    m_rank = rank;
    retone(true);
    m_overlay->update();
    sync();
}

void CommunityChromeSurface::retone(bool animate)
{
    // Has to be read before m_toTones is replaced: a change in the middle of a fade then goes on
    // from the colours on screen instead of jumping.
    m_fromTones = shownTones();
    m_toTones = community_chrome::chromeTones(m_rank, m_light);
    // m_motion stays false until refreshMotion() has run, normally at the first show, so earlier
    // changes apply at once.
    if (animate && m_motion && !motion::reduced()) {
        m_face->setValue(0);
        m_face->animateTo(1, kFaceMs, anim::Curve::easeOutCubic);
    } else {
        m_face->setValue(1);
    }
    update();
}

QList<QColor> CommunityChromeSurface::shownTones() const
{
    const qreal t = anim::ease(anim::Curve::easeOutCubic, m_face->value());
    QList<QColor> out;
    // A missing start tone falls back to its target, so that entry simply does not fade.
    for (int i = 0; i < m_toTones.size(); ++i)
        out.append(mixColors(m_fromTones.value(i, m_toTones[i]), m_toTones[i], t));
    return out;
}

void CommunityChromeSurface::refreshMotion()
{
    m_motion = !motion::reduced();
    sync();
}

// Brings timer and sweep in line with m_motion. It can be called repeatedly: a pending wait or a
// running sweep is left as it is, so no second one starts.
void CommunityChromeSurface::sync()
{
    if (!m_motion) {
        cancelTimer();
        m_shine->stop();
        m_shine->setValue(0);
        m_overlay->update();
        return;
    }
    // Until the first show is recorded the caller's delay applies, which lets several surfaces
    // start staggered; after that the rank's interval does.
    if (m_timer == 0 && !m_shine->isAnimating())
        schedule(m_shownOnce ? community_chrome::shineIntervalMs(m_rank) : m_delayMs);
}

// Replaces any pending wait, so at most one exists. The callback holds a QPointer because the
// surface may be deleted before it fires.
void CommunityChromeSurface::schedule(int delayMs)
{
    cancelTimer();
    QPointer<CommunityChromeSurface> self(this);
    m_timer = Scheduler::current().schedule(delayMs, [self] {
        if (!self)
            return;
        // The wait is over, so the handle is cleared first; otherwise sync() and the finished
        // handler would take it for one still pending.
        self->m_timer = 0;
        // Reduced motion may have been switched on during the wait, so it is read again before a
        // sweep starts.
        self->m_motion = !motion::reduced();
        if (!self->m_motion) {
            self->sync();
            return;
        }
        self->m_shine->setValue(0);
        self->m_shine->animateTo(1, kShineMs, anim::Curve::linear);
    });
}

void CommunityChromeSurface::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    // Must come before m_shownOnce is set, because sync() reads that flag to choose the initial
    // delay. Later shows return above and leave the cycle alone.
    refreshMotion();
    m_shownOnce = true;
}

QRectF CommunityChromeSurface::faceRect() const
{
    return QRectF(rect().marginsRemoved(kShadowRoom));
}

QRect CommunityChromeSurface::childRect() const
{
    return rect().marginsRemoved(kShadowRoom).marginsRemoved(m_padding);
}

QSize CommunityChromeSurface::sizeHint() const
{
    const QSize inner = m_child ? m_child->sizeHint() : QSize();
    return inner.grownBy(m_padding).grownBy(kShadowRoom);
}

QSize CommunityChromeSurface::minimumSizeHint() const
{
    const QSize inner = m_child ? m_child->minimumSizeHint() : QSize();
    return inner.grownBy(m_padding).grownBy(kShadowRoom);
}

// Takes padding and shadow room off the width, asks the child, and adds the vertical share back.
// With a padding of 16 on every side and a width of 300, the child is asked for 300 - 32 - 12 =
// 256 and its height grows by 32 + 14 = 46.
int CommunityChromeSurface::heightForWidth(int width) const
{
    const int extraW = m_padding.left() + m_padding.right() + kShadowRoom.left() + kShadowRoom.right();
    const int extraH = m_padding.top() + m_padding.bottom() + kShadowRoom.top() + kShadowRoom.bottom();
    if (!m_child)
        return extraH;
    const int inner = m_child->hasHeightForWidth() ? m_child->heightForWidth(std::max(0, width - extraW))
                                                   : m_child->sizeHint().height();
    return inner + extraH;
}

void CommunityChromeSurface::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_child)
        m_child->setGeometry(childRect());
    m_overlay->setGeometry(rect().marginsRemoved(kShadowRoom));
    m_overlay->raise();
}

void CommunityChromeSurface::paintEvent(QPaintEvent *)
{
    const QList<QColor> tones = shownTones();
    const qreal dpr = devicePixelRatioF();
    // The cache is sized in device pixels: 200 logical pixels at a ratio of 1.5 need 300, or the
    // face would look blurred.
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    // A shine frame also repaints what lies under the translucent overlay, so the gradients are
    // drawn again only when one of these inputs changes. The rank is not compared: another metal
    // shows up as other tones. Anything new that affects the picture must join this test.
    if (m_faceCache.size() != pixels || m_cachedTones != tones || m_cachedLight != m_light ||
        m_faceCache.devicePixelRatio() != dpr) {
        m_faceCache = QPixmap(pixels);
        m_faceCache.setDevicePixelRatio(dpr);
        m_faceCache.fill(Qt::transparent);
        m_cachedTones = tones;
        m_cachedLight = m_light;
        QPainter c(&m_faceCache);
        c.setRenderHint(QPainter::Antialiasing);
        const QRectF face = faceRect();
        const QColor metal = community_chrome::metal(m_rank);

        // Shadow: the face's shape 4 px lower, spread over 14 px in fading rings.
        const qreal opacity = m_light ? 0.3 : 0.18;
        const QRectF shadow = face.translated(0, 4);
        constexpr int kRings = 7;
        // Seven outlines are stacked from the widest, 3.5 px out on each side, to the narrowest at
        // 0.5 px. Each adds a seventh of the opacity, so the shadow is densest where all overlap
        // and thins outwards. At the bottom it reaches 4 + 3.5 = 7.5 px below the face, within the
        // 12 px of kShadowRoom.
        for (int i = kRings; i >= 1; --i) {
            const qreal grow = 7.0 * i / kRings;
            QPainterPath ring;
            ring.addRoundedRect(shadow.adjusted(-grow / 2, -grow / 2, grow / 2, grow / 2), kRadius + grow / 2,
                                kRadius + grow / 2);
            c.fillPath(ring, faded(metal, opacity / kRings));
        }

        // Face.
        QLinearGradient gradient(face.topLeft(), face.bottomRight());
        for (int i = 0; i < tones.size() && i < 9; ++i)
            gradient.setColorAt(community_chrome::kFaceStops[i], tones[i]);
        QPainterPath path;
        path.addRoundedRect(face, kRadius, kRadius);
        c.fillPath(path, QBrush(gradient));
    }
    QPainter p(this);
    p.drawPixmap(0, 0, m_faceCache);
}

// The base class is initialised first and gets a copy of onTap, so moving onTap into m_onTap
// afterwards is sound. The kept copy lets longPress() restore the tap.
CommunityPressable::CommunityPressable(QWidget *child, TapFn onTap, TapFn onLongPress, Look look, QWidget *parent)
    : TapSurface(onTap, look == Look::ink ? kInkRadius : CommunityChromeSurface::kRadius,
                 look == Look::ink ? Feedback::ink : Feedback::none, parent),
      m_stage(new QWidget(this)), m_child(child), m_look(look), m_onTap(std::move(onTap)),
      m_onLongPress(std::move(onLongPress)), m_press(new AnimationController(kPressMs, this))
{
    // The press scale shows even under reduced motion.
    m_press->setFollowsReducedMotion(false);
    setSizePolicy(child ? child->sizePolicy() : sizePolicy());
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_stage);
    auto *inner = new QVBoxLayout(m_stage);
    inner->setContentsMargins(0, 0, 0, 0);
    if (child)
        inner->addWidget(child);
    if (look == Look::scale) {
        // A widget holds a single graphics effect, so this one sits on the stage and leaves the
        // child's own place free. The effect asks for the factor when it draws; the connection
        // only requests the repaint.
        auto *effect = new PressScaleEffect([this] { return currentFactor(); });
        m_stage->setGraphicsEffect(effect);
        connect(m_press, &AnimationController::valueChanged, this, [effect] { effect->update(); });
    }
}

qreal CommunityPressable::currentFactor() const
{
    if (m_look == Look::ink)
        return 1;
    // Half way through the press this gives 0.98, at the end 0.96.
    return anim::lerp(1, kPressedScale, m_press->value());
}

bool CommunityPressable::hasHeightForWidth() const
{
    return m_child && m_child->hasHeightForWidth();
}

int CommunityPressable::heightForWidth(int width) const
{
    return m_child ? m_child->heightForWidth(width) : 0;
}

// Any change of the press state ends the running hold, so a release before 500 ms never becomes a
// long press. Without a long-press callback no hold is started.
void CommunityPressable::pressChanged(bool pressed)
{
    if (m_look == Look::scale)
        m_press->animateTo(pressed ? 1 : 0, kPressMs, anim::Curve::linear);
    if (m_hold != 0)
        Scheduler::current().cancel(std::exchange(m_hold, 0));
    if (pressed && m_onLongPress) {
        QPointer<CommunityPressable> self(this);
        m_hold = Scheduler::current().schedule(kLongPressMs, [self] {
            if (self) {
                // Cleared before longPress(), so that a press change following from it does not
                // cancel a handle that has already fired.
                self->m_hold = 0;
                self->longPress();
            }
        });
    }
}

void CommunityPressable::longPress()
{
    // An inert moment cancels the press under way, so that its release taps nothing.
    setOnTap({});
    setOnTap(m_onTap);
    if (m_onLongPress)
        m_onLongPress();
}

namespace community_chrome {

// The medal's button: the icon in a circle of its own, with the ink splash and the focus ring.
class MedalButton : public TapSurface {
public:
    // The radius is half of the fixed side: an icon of 20 gives a 24 px button with radius 12, a
    // full circle. The ink is captured by value and stays as it was at creation.
    MedalButton(const QString &icon, qreal size, QColor ink, TapFn onTap)
        : TapSurface(std::move(onTap), (size + 4) / 2)
    {
        auto *box = new QHBoxLayout(this);
        box->setContentsMargins(2, 2, 2, 2);
        box->addWidget(new GlyphIcon(icon, size, [ink] { return ink; }));
        setFixedSize(int(size) + 4, int(size) + 4);
    }
};

} // namespace community_chrome

CommunityMedal::CommunityMedal(QString tags, bool isClan, StatsRepository &repository, OpenFn onOpen, qreal size,
                               QWidget *parent)
    : QWidget(parent), m_tags(std::move(tags)), m_isClan(isClan), m_repository(&repository),
      m_onOpen(std::move(onOpen)), m_size(size)
{
    setObjectName(QStringLiteral("community_medal"));
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(6, 0, 0, 0);
    box->setSpacing(0);
    // Nothing takes room until a medal is known.
    hide();
    load();
}

CommunityMedal::~CommunityMedal()
{
    *m_alive = false;
}

// Runs once, started by the constructor, and nobody waits for its result. Every failure or early
// exit leaves the medal hidden.
QCoro::Task<void> CommunityMedal::load()
{
    if (!m_repository)
        co_return;
    // The coroutine can outlive the medal, so it holds its own share of the flag. The destructor
    // sets it to false, and no member may be touched after the await until it has been checked.
    auto alive = m_alive;
    CommunityHighlights highlights;
    try {
        highlights = co_await m_repository->getCommunityHighlights();
    } catch (const std::exception &) {
        // No medal when the highlights cannot be read.
        co_return;
    }
    if (!*alive)
        co_return;
    present(highlights);
}

void CommunityMedal::present(const CommunityHighlights &highlights)
{
    const QList<CommunityBadge> badges = community_rules::shownBadges(highlights, m_tags, m_isClan);
    if (badges.isEmpty())
        return;
    // Only the first badge is shown, in the order that shownBadges() returns them.
    m_badge = badges.first();
    const CommunityBadge badge = *m_badge;
    const QString icon = badge.rank == 1 ? QStringLiteral("workspace_premium") : QStringLiteral("military_tech");
    QPointer<CommunityMedal> self(this);
    // m_onOpen is read at the tap, so a callback set later through setOnOpen() takes effect; the
    // badge is captured by value.
    auto *button = new community_chrome::MedalButton(icon, m_size, rank_widgets::communityMedalInk(badge.rank), [self, badge] {
        if (self && self->m_onOpen)
            self->m_onOpen(badge);
    });
    button->setToolTip(community_rules::medalTooltip(badge));
    button->setAccessibleName(button->toolTip());
    button->setObjectName(QStringLiteral("community_medal_button"));
    m_button = button;
    layout()->addWidget(new UsageSeen(m_isClan ? QStringLiteral("clan.community") : QStringLiteral("player.community"),
                                      button));
    showInParent(this, true);
}
