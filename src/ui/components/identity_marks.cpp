/*
 * Paints identity marks and leaves remote pictures to a NetworkImage child lying over the widget's
 * own drawing. HubAvatar paints the disc, spinner and fallback beneath that child and chooses
 * between them by the child's status at each repaint. WarLeagueIcon paints its fallback itself
 * when there is no address, and through the child's callback once a load has failed.
 * CrossedSwordsIcon draws one shared sword shape twice. Colours are read while painting, so a
 * palette change needs only a repaint.
 */
#include "ui/components/identity_marks.h"

#include "ui/components/hub_widgets.h"
#include "ui/components/sword_icons.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/ui_events.h"
#include "ui/widgets/network_image.h"

#include <QPainter>
#include <QTimer>

#include <cmath>

namespace {

// The fallback marks are drawn in the ink on gold, whatever the theme.
constexpr qreal kAvatarIconSize = 22;
constexpr qreal kAvatarSpinner = 20;
constexpr qreal kAvatarSpinnerStroke = 2;
constexpr qreal kAvatarInset = 0.08;

} // namespace

HubAvatar::HubAvatar(const QString &tag, const QString &icon, const QString &imageUrl, qreal size, QWidget *parent)
    : QWidget(parent), m_initial(initialOf(tag)), m_icon(icon), m_size(size)
{
    setFixedSize(sizeHint());
    const QString url = hub_widgets::resolveTarvokImageUrl(imageUrl);
    if (!url.isEmpty()) {
        // At size 44 the inset is 3.52, so the picture is 37 px square (36.96 rounded) and sits at
        // (4, 4).
        const qreal inset = kAvatarInset * size;
        const int side = int(std::lround(size - 2 * inset));
        // The avatar paints what shows around and under the picture (spinner, fallback) itself.
        m_image = new NetworkImage(QSize(side, side), {}, this);
        m_image->setFadeDuration(kFadeMs);
        m_image->move(int(std::lround(inset)), int(std::lround(inset)));
        connect(m_image, &NetworkImage::statusChanged, this, qOverload<>(&QWidget::update));
        auto *spin = new QTimer(this);
        spin->setInterval(16);
        // Each tick turns the ring by 8 degrees, so a full turn takes 45 ticks, about 0.72 s. The
        // timer stops itself at the first tick after loading ends, so a settled avatar does not
        // keep repainting.
        connect(spin, &QTimer::timeout, this, [this, spin] {
            if (!isLoading()) {
                spin->stop();
                return;
            }
            m_spin = std::fmod(m_spin + 8, 360);
            update();
        });
        connect(m_image, &NetworkImage::statusChanged, spin, [this, spin] {
            if (isLoading())
                spin->start();
        });
        // Set after the connections so that a status change during the call is not missed; the
        // check that follows covers a load already under way when it returns.
        m_image->setUrl(url);
        if (isLoading())
            spin->start();
    }
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, qOverload<>(&QWidget::update));
}

HubAvatar::~HubAvatar() = default;

QString HubAvatar::initialOf(const QString &tag)
{
    QString rest = tag;
    rest.remove(QLatin1Char('#'));
    if (rest.isEmpty())
        return QStringLiteral("?");
    return rest.left(1).toUpper();
}

bool HubAvatar::isLoading() const
{
    return m_image && m_image->status() == NetworkImage::Status::loading;
}

QSize HubAvatar::sizeHint() const
{
    // Rounded up so that a fractional size is not clipped at the right and bottom edges.
    const int s = int(std::ceil(m_size));
    return {s, s};
}

void HubAvatar::paintFallback(QPainter &p, const QRectF &box) const
{
    // The icon is 22 px whatever the avatar's size, while the letter grows with it: 0.46 × 44 is
    // about 20.
    if (!m_icon.isEmpty())
        icons::paint(p, box, m_icon, Hub::onGold(), kAvatarIconSize);
    else
        drawText(p, box, Hub::number(0.46 * m_size, Hub::onGold()), m_initial, Qt::AlignCenter);
}

void HubAvatar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF box(0, 0, m_size, m_size);
    p.setPen(Qt::NoPen);
    p.setBrush(m_image ? Hub::surfaceHi() : Hub::gold());
    p.drawEllipse(box);
    if (!m_image) {
        paintFallback(p, box);
        return;
    }
    if (m_image->status() == NetworkImage::Status::failed) {
        // A picture that cannot be loaded falls back to the gold mark.
        p.setBrush(Hub::gold());
        // Covers the surfaceHi disc drawn above, which fills the same box.
        p.drawEllipse(box);
        paintFallback(p, box);
        return;
    }
    if (isLoading()) {
        const QRectF ring(box.center() - QPointF(kAvatarSpinner / 2, kAvatarSpinner / 2), QSizeF(kAvatarSpinner, kAvatarSpinner));
        QPen pen(Hub::accent(), kAvatarSpinnerStroke);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so half the stroke is taken off each side to keep the ring
        // inside its 20 px square.
        const qreal inner = kAvatarSpinnerStroke / 2;
        // QPainter counts angles counter-clockwise in sixteenths of a degree, so the minus sign
        // makes this three-quarter arc turn clockwise.
        p.drawArc(ring.adjusted(inner, inner, -inner, -inner), int(-m_spin * 16), 270 * 16);
    }
}

CrossedSwordsIcon::CrossedSwordsIcon(qreal size, ColorFn color, QWidget *parent)
    : QWidget(parent), m_size(size), m_color(std::move(color))
{
    setFixedSize(sizeHint());
    // Mouse events go to whatever lies behind, so the icon does not block a tap area it is placed
    // on.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, qOverload<>(&QWidget::update));
}

void CrossedSwordsIcon::paint(QPainter &p, const QRectF &box, const QColor &color)
{
    p.save();
    p.translate(box.center());
    p.scale(0.92, 0.92);
    // The painter's origin is now the box's centre, so the box is laid around it and both the
    // scaling and the turn pivot there.
    const QRectF centred(-box.width() / 2, -box.height() / 2, box.width(), box.height());
    // The sword is drawn leaning 45 degrees clockwise: first as it is (behind), then turned back
    // by 90 degrees to lean 45 degrees counter-clockwise (in front).
    sword_icons::paintTurned(p, centred, color);
    p.rotate(-2 * sword_icons::kTurnedAngle);
    sword_icons::paintTurned(p, centred, color);
    p.restore();
}

QSize CrossedSwordsIcon::sizeHint() const
{
    const int s = int(std::ceil(m_size));
    return {s, s};
}

void CrossedSwordsIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p, QRectF(0, 0, m_size, m_size), m_color ? m_color() : Hub::text());
}

WarLeagueIcon::WarLeagueIcon(const QString &imageUrl, Fallback fallback, qreal size, QWidget *parent)
    : QWidget(parent), m_fallback(std::move(fallback)), m_size(size)
{
    setFixedSize(sizeHint());
    QObject::connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] { update(); });
    const QString url = imageUrl.trimmed().isEmpty() ? QString()
                                                    : hub_widgets::resolveTarvokImageUrl(imageUrl.trimmed());
    // m_image stays null from here on, which showsFallback() and paintEvent() take as the sign to
    // show the fallback.
    if (url.isEmpty())
        return;
    const int s = int(std::ceil(size));
    // The status is read when the callback runs, not when it is made. m_image is tested first
    // because it is still null while the child is being constructed.
    m_image = new NetworkImage(QSize(s, s), [this](QPainter &p, const QRectF &box) {
        if (m_image && m_image->status() == NetworkImage::Status::failed && m_fallback)
            m_fallback(p, box);
    }, this);
    m_image->setGeometry(0, 0, s, s);
    m_image->setUrl(url);
}

bool WarLeagueIcon::showsFallback() const
{
    return !m_image || m_image->status() == NetworkImage::Status::failed;
}

QSize WarLeagueIcon::sizeHint() const
{
    const int s = int(std::ceil(m_size));
    return {s, s};
}

void WarLeagueIcon::paintEvent(QPaintEvent *)
{
    // With an image view the child's callback draws the fallback; drawing it here too would put it
    // down twice after a failed load.
    if (m_image || !m_fallback)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    m_fallback(p, rect());
}
