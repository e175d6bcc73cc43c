/*
 * Shows a picture by its address, looking in memory, then on disk, then asking the loader. setUrl
 * and showEvent lead to start, which uses a memory hit at once or runs a coroutine that ends in
 * apply; fetch goes through the same load without a widget. Loads under way are shared through the
 * inFlight map, while each widget's generation number makes it drop results for an address it has
 * left. Status, image and fade value together decide what paintEvent draws.
 */
#include "ui/widgets/network_image.h"

#include "core/async/shared_task.h"
#include "core/async/worker.h"
#include "ui/design/animation.h"
#include "ui/widgets/image_cache.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCoroSignal>
#include <QHash>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPointer>
#include <QUrl>

#include <cmath>
#include <optional>

namespace {

using Decoded = std::optional<QImage>;

// A loaded picture and whether it was seen before (memory or disk: shown at once, no fade).
struct LoadedPicture {
    Decoded image;
    bool known = false;
};

// The map has no lock, so loads must start and resume on one thread.
QHash<QString, SharedTask<LoadedPicture>> &inFlight()
{
    static QHash<QString, SharedTask<LoadedPicture>> loads;
    return loads;
}

// The disk layer first, then the loader.
QCoro::Task<LoadedPicture> loadThroughDisk(QString url, QSize pixels)
{
    // The coroutine takes url and pixels by value, so they stay alive in its frame while it is
    // suspended.
    QCoro::Task<Decoded> fromDisk = ImageCache::shared().loadFromDisk(url, pixels);
    Decoded kept = co_await std::move(fromDisk);
    if (kept)
        co_return LoadedPicture{std::move(kept), true};
    QCoro::Task<Decoded> fetched = ImageCache::shared().loader()(url, pixels);
    Decoded image = co_await std::move(fetched);
    co_return LoadedPicture{std::move(image), false};
}

// The cached image, or one shared load of it; the result lands in the cache before any waiter
// resumes.
QCoro::Task<LoadedPicture> load(QString url, QSize pixels)
{
    const QString key = ImageCache::key(url, pixels);
    if (auto hit = ImageCache::shared().find(url, pixels))
        co_return LoadedPicture{hit, true};
    // Yields an invalid task when no load is registered for the key.
    SharedTask<LoadedPicture> shared = inFlight().value(key);
    if (!shared.isValid()) {
        shared = SharedTask<LoadedPicture>(loadThroughDisk(url, pixels));
        // A load that ended at once (a refused address) must not stay registered.
        if (!shared.isDone())
            inFlight().insert(key, shared);
    }
    LoadedPicture loaded = co_await shared;
    // Several waiters resume from one load, and after a failure a new call may already have
    // registered another under this key. The comparison keeps a late waiter from erasing that
    // newer load.
    if (const auto it = inFlight().constFind(key); it != inFlight().cend() && it->isSameAs(shared))
        inFlight().erase(it);
    // A failure is not cached, so a later call tries again.
    if (loaded.image)
        ImageCache::shared().insert(url, pixels, *loaded.image);
    co_return loaded;
}

} // namespace

NetworkImage::NetworkImage(QSize box, PlaceholderFn placeholder, QWidget *parent)
    : QWidget(parent), m_box(box), m_placeholder(std::move(placeholder)),
      m_fade(new AnimationController(kFadeMs, this))
{
    // Lets clicks through to the widget underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(box);
    connect(m_fade, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
}

NetworkImage::~NetworkImage() = default;

QNetworkAccessManager &NetworkImage::network()
{
    // The pointer turns null when the application object deletes the manager, so a later
    // application object gets a new one instead of a dangling reference.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

QCoro::Task<std::optional<QImage>> NetworkImage::fetch(QString url, QSize pixels)
{
    LoadedPicture loaded = co_await load(std::move(url), pixels);
    co_return std::move(loaded.image);
}

int NetworkImage::cachedCountForTesting()
{
    return ImageCache::shared().count();
}

void NetworkImage::clearCacheForTesting()
{
    ImageCache::shared().clear();
}

QSize NetworkImage::decodeSize() const
{
    const qreal ratio = devicePixelRatioF();
    // A 40 x 30 box at ratio 1.25 gives 50 x 38, since 37.5 rounds up. The lower bound of 1 keeps
    // the size valid for a tiny box.
    return QSize(qMax(1, int(std::lround(m_box.width() * ratio))),
                 qMax(1, int(std::lround(m_box.height() * ratio))));
}

qreal NetworkImage::opacity() const
{
    return m_status == Status::ready ? m_fade->value() : 0;
}

void NetworkImage::setUrl(const QString &url)
{
    // This holds after a failure too: to try the same address again, set an empty one first.
    if (url == m_url)
        return;
    m_url = url;
    start();
}

void NetworkImage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A new screen may have another pixel ratio: decode again for it.
    if (!m_url.isEmpty() && decodeSize() != m_loadedFor)
        start();
}

void NetworkImage::start()
{
    // Raised for an empty address as well, so a load still running cannot bring back a picture
    // that was cleared.
    const quint64 generation = ++m_generation;
    m_image = QImage();
    m_fade->setValue(0);
    if (m_url.isEmpty()) {
        m_loadedFor = QSize();
        setStatus(Status::empty);
        update();
        return;
    }
    // Recorded before the load ends, so that showEvent compares with the size asked for even while
    // loading.
    m_loadedFor = decodeSize();
    if (const auto hit = ImageCache::shared().find(m_url, m_loadedFor)) {
        // Known images show at once: a fade would flash the placeholder on every rebuild.
        m_image = *hit;
        m_fade->setValue(1);
        setStatus(Status::ready);
        update();
        return;
    }
    setStatus(Status::loading);
    update();
    // The lambda captures nothing on purpose: parameters are copied into the coroutine's frame,
    // while captures would live in run, which is gone once start returns.
    auto run = [](QPointer<NetworkImage> self, quint64 gen, QString url, QSize pixels) -> QCoro::Task<void> {
        const LoadedPicture loaded = co_await load(url, pixels);
        if (self)
            self->apply(gen, loaded.image.value_or(QImage()), loaded.known);
    };
    // Dropping the task does not stop the coroutine. The QPointer covers a widget deleted
    // meanwhile, and the generation covers a changed address.
    auto task = run(QPointer<NetworkImage>(this), generation, m_url, m_loadedFor);
}

void NetworkImage::apply(quint64 generation, const QImage &image, bool known)
{
    // If address A started as generation 1 and B as 2, A's late result carries 1 and is ignored.
    if (generation != m_generation)
        return;
    if (image.isNull()) {
        setStatus(Status::failed);
        update();
        return;
    }
    // Set before the status, so that a slot on statusChanged already finds the new image.
    m_image = image;
    setStatus(Status::ready);
    // A picture seen before (kept on disk) shows at once, as one from memory does.
    if (known)
        m_fade->setValue(1);
    else
        m_fade->animateTo(1, m_fadeMs, anim::Curve::linear);
    update();
}

void NetworkImage::setStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged(status);
}

void NetworkImage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = rect();
    const qreal shown = opacity();
    if (shown < 1 && m_placeholder) {
        // Placeholder and image cross-fade: at opacity 0.25 the placeholder is painted at 0.75.
        p.setOpacity(1 - shown);
        m_placeholder(p, box);
    }
    if (shown <= 0 || m_image.isNull())
        return;
    const qreal ratio = devicePixelRatioF();
    const QSizeF logical = QSizeF(m_image.size()) / ratio;
    // At ratio 1 a 100 x 50 image in a 40 x 40 box becomes 40 x 20, with 10 free above and below.
    // A smaller image is enlarged to fit as well.
    const QSizeF fitted = logical.scaled(box.size(), Qt::KeepAspectRatio);
    const QRectF target(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    p.setOpacity(shown);
    p.drawImage(target, m_image);
}
