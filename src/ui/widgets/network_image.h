#pragma once

// An image loaded from an http(s) address, scaled to fit inside the widget's box (aspect kept,
// centred). The file is decoded at the shown size times the device pixel ratio, never at its own
// size, and the decoded image is kept in the shared ImageCache (bounded, least recently used out)
// per address and pixel size, so a view built again shows it at once; the fetched file is also kept
// on disk (ImageDiskCache), so a picture seen before shows without a request after a restart.
// Requests go through one process-wide network manager with the platform's normal certificate
// checks; two views asking for the same address and size share one request. While loading and
// after a failure the placeholder paints the box; an image that arrives over the network fades in
// over kFadeMs, one read back from disk shows at once.

#include <QCoroTask>
#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class AnimationController;
class QNetworkAccessManager;

class NetworkImage : public QWidget {
    Q_OBJECT

public:
    enum class Status { empty, loading, ready, failed };
    using PlaceholderFn = std::function<void(QPainter &, const QRectF &)>;

    static constexpr int kFadeMs = 120;
    static constexpr int kTimeoutMs = 20000;

    // box: the logical size the image is fitted into (also the size hint).
    NetworkImage(QSize box, PlaceholderFn placeholder, QWidget *parent = nullptr);
    ~NetworkImage() override;

    // An empty address shows the placeholder. Setting the address in force again does nothing.
    void setUrl(const QString &url);
    QString url() const { return m_url; }
    Status status() const { return m_status; }
    // The decoded image (null unless ready), in device pixels.
    QImage image() const { return m_image; }
    // The pixel size the file is decoded to fit in: the box times the device pixel ratio, rounded.
    QSize decodeSize() const;
    // 0 while the placeholder shows alone, 1 once the image shows fully.
    qreal opacity() const;
    // How long an image that arrives over the network fades in; kFadeMs by default.
    void setFadeDuration(int ms) { m_fadeMs = ms; }

    QSize sizeHint() const override { return m_box; }

    // The picture of the address decoded to fit inside pixels, through the same cache, disk layer
    // and shared requests as the views; none when it cannot be had. For views that paint pictures
    // themselves.
    static QCoro::Task<std::optional<QImage>> fetch(QString url, QSize pixels);

    // The manager of every image request; created on first use, owned by the application object.
    static QNetworkAccessManager &network();
    static int cachedCountForTesting();
    static void clearCacheForTesting();

signals:
    void statusChanged(NetworkImage::Status status);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void start();
    void setStatus(Status status);
    // known: the picture was seen before (memory or disk) and shows without the fade.
    void apply(quint64 generation, const QImage &image, bool known);

    QSize m_box;
    PlaceholderFn m_placeholder;
    QString m_url;
    QSize m_loadedFor;
    Status m_status = Status::empty;
    QImage m_image;
    AnimationController *m_fade;
    int m_fadeMs = kFadeMs;
    // Bumped by every new address, so that only the newest load applies its result.
    quint64 m_generation = 0;
};
