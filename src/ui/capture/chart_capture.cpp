/*
 * Turns the wrapped widget into a framed PNG and passes it to whichever file share is current. A
 * press on a button inside the card reaches save() through the scope; save() holds the guard
 * against a second capture and run() does the work. run() raises the scope's capturing flag, waits
 * for the event loop, renders the card, passes the image through frame() and the PNG encoder, and
 * then waits for the share. The widget can be destroyed during either wait, so code after a wait
 * reaches it through a QPointer and uses texts copied beforehand.
 */
#include "ui/capture/chart_capture.h"

#include "core/l10n.h"
#include "core/time/clock.h"
#include "services/usage/usage.h"
#include "ui/capture/chart_capture_scope.h"
#include "ui/capture/file_share.h"
#include "ui/design/app_palette.h"
#include "ui/design/hub.h"
#include "ui/nav/snack_bar.h"

#include <QBuffer>
#include <QCoroTimer>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kProductIconPath = QStringLiteral(":/assets/brand/app_icon.png");
// The corner radius scales with the icon side: 0.22 × 66 = 14.52 px.
constexpr qreal kProductIconRadius = 0.22 * ChartCapture::kIconSide;
constexpr qreal kCaptureMarkOpacity = 0.85;

std::optional<QImage> &productIconStore()
{
    static std::optional<QImage> icon;
    return icon;
}

// Returns an empty array when the writer fails; run() tests for that before it offers anything to
// share.
QByteArray encodeCapturePng(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        return {};
    return bytes;
}

} // namespace

ChartCapture::ChartCapture(QWidget *child, const QString &filePrefix, std::function<QString()> errorText,
                           QWidget *parent)
    : QWidget(parent), m_child(child), m_prefix(filePrefix), m_errorText(std::move(errorText))
{
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(child);
    // QCoro starts the coroutine at once and lets it continue after its Task object is dropped, so
    // discarding the task here does not cancel the capture.
    m_scope = new ChartCaptureScope(this, [this] { auto task = save(); });
}

ChartCapture::~ChartCapture() = default;

bool ChartCapture::capturing() const
{
    return m_scope->capturing();
}

QString ChartCapture::defaultErrorText()
{
    return L10n::tr("Não foi possível gerar a imagem do gráfico.", "Could not generate the chart image.",
                    "No se pudo generar la imagen del gráfico.");
}

QString ChartCapture::usageOption(const QString &filePrefix)
{
    return filePrefix == QLatin1String("tarvok-war-summary") ? QStringLiteral("war") : QStringLiteral("card");
}

QImage ChartCapture::productIcon()
{
    std::optional<QImage> &icon = productIconStore();
    // Only a readable image is stored, so a null result leaves the store empty and the next call
    // reads again.
    if (!icon) {
        QImage read(kProductIconPath);
        if (read.isNull())
            return {};
        icon = read;
    }
    return *icon;
}

// Works in plain pixels throughout. A 1200 × 900 card gives a 1296 × 1086 canvas with the anchor
// at (1248, 1038), which leaves 48 px to the right and below.
QImage ChartCapture::frame(const QImage &card, const QImage &icon)
{
    const int w = card.width();
    const int h = card.height();
    QImage canvas(w + kExtraWidth, h + kExtraHeight, QImage::Format_ARGB32_Premultiplied);
    const AppPalette &pal = AppPalette::current();
    canvas.fill(AppPalette::color(pal.bg));
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QImage plain = card;
    // With its ratio of 3 still set, the painter would draw the card at a third of its size; a
    // ratio of 1 maps each image pixel to one canvas pixel.
    plain.setDevicePixelRatio(1);
    p.drawImage(QPointF(kMargin, kMargin), plain);

    const QPointF anchor(w + kMargin, h + 138);
    QColor ink = AppPalette::color(pal.text);
    ink.setAlphaF(float(kCaptureMarkOpacity));
    const TextStyle &style = Hub::title(kNameSize, ink);
    const QString name = QStringLiteral("Velloran");
    const QSizeF nameSize = measureText(style, name);
    // The name ends at the anchor and is centred 33 px above it. That is half of the 66 px icon
    // side, so name and icon share a centre line.
    const QRectF nameBox(anchor.x() - nameSize.width(), anchor.y() - kNameCentreAbove - nameSize.height() / 2,
                         nameSize.width(), nameSize.height());
    drawText(p, nameBox, style, name);

    if (!icon.isNull()) {
        const QRectF iconBox(nameBox.left() - kIconGap - kIconSide, anchor.y() - kIconSide, kIconSide, kIconSide);
        QPainterPath clip;
        clip.addRoundedRect(iconBox, kProductIconRadius, kProductIconRadius);
        // The clip and opacity are meant for the icon alone; the ink of the name already carries
        // the same opacity in its alpha.
        p.save();
        p.setClipPath(clip);
        p.setOpacity(kCaptureMarkOpacity);
        p.drawImage(iconBox, icon);
        p.restore();
    }
    p.end();
    return canvas;
}

QCoro::Task<void> ChartCapture::save()
{
    // The buttons come back once the picture is taken; the capture runs on until the share ends.
    if (m_running || m_scope->capturing())
        co_return;
    // Set before the first wait, so a second call made while this one is suspended returns at
    // once. It stays set during the share, when the scope's own flag may already be down.
    m_running = true;
    QPointer<ChartCapture> self(this);
    co_await run();
    if (self)
        self->m_running = false;
}

QCoro::Task<void> ChartCapture::run()
{
    QPointer<ChartCapture> self(this);
    // Read before any wait: the view may be gone when the texts are needed.
    const QString errorText = m_errorText ? m_errorText() : QString();
    const QString prefix = m_prefix;
    // May be called more than once and after the widget is gone: the scope ignores an unchanged
    // flag, and a null self skips the call.
    auto endCapturing = [self] {
        if (self)
            self->m_scope->setCapturing(false);
    };
    auto fail = [&] {
        endCapturing();
        if (self && self->isVisible())
            showSnackBar(self, errorText.isEmpty() ? defaultErrorText() : errorText);
    };

    m_scope->setCapturing(true);
    // Let the frame with the buttons hidden go by before the photograph.
    QTimer frameWait;
    frameWait.setSingleShot(true);
    // Started before it is awaited, because QCoro does not suspend on a timer that is not running.
    frameWait.start(0);
    co_await frameWait;
    if (!self || !self->m_child) {
        endCapturing();
        co_return;
    }

    QWidget *card = self->m_child;
    // A card of 400 × 300 gives 1200 × 900 pixels. A card with no width or height gives an empty
    // size and takes the failure path below.
    const QSize pixels(int(std::lround(card->width() * kPixelRatio)), int(std::lround(card->height() * kPixelRatio)));
    if (pixels.isEmpty()) {
        fail();
        co_return;
    }
    QImage shot(pixels, QImage::Format_ARGB32_Premultiplied);
    // The ratio lets render() keep working in the card's own coordinates while it fills three
    // times as many pixels each way.
    shot.setDevicePixelRatio(kPixelRatio);
    shot.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground keeps the card's window background out, so
    // unpainted areas stay transparent and show the frame's colour.
    card->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    if (self->isVisible())
        endCapturing();

    const QByteArray png = encodeCapturePng(frame(shot, productIcon()));
    // Frees the large pixel buffer before the wait for the user, which has no time limit.
    shot = QImage();
    if (png.isEmpty()) {
        endCapturing();
        co_return;
    }

    const QString name = prefix + QLatin1Char('-') + QString::number(Clock::current().now().toMSecsSinceEpoch()) +
                         QStringLiteral(".png");
    // Left empty when the view is gone or hidden, so the share gets a rectangle only for a card
    // that is on screen.
    std::optional<QRect> origin;
    if (self && self->isVisible())
        origin = QRect(self->mapToGlobal(QPoint(0, 0)), self->size());
    const bool shownAtStart = origin.has_value();
    try {
        // Named, not a temporary inside the co_await: GCC 12 destroys such temporaries twice.
        FileShare::File file{png, QStringLiteral("image/png"), name};
        QCoro::Task<FileShare::Outcome> sharing = FileShare::current().share(self, std::move(file), origin);
        const FileShare::Outcome outcome = co_await std::move(sharing);
        // Only a share that happened is recorded and confirmed.
        if (outcome != FileShare::Outcome::dismissed) {
            // Uses the copied prefix, so a completed share is counted even if the widget was
            // destroyed meanwhile.
            Usage::instance().action(QStringLiteral("share"), usageOption(prefix));
            if (self && self->isVisible()) {
                showSnackBar(self, outcome == FileShare::Outcome::copied
                                       ? L10n::tr("Imagem copiada.", "Image copied.", "Imagen copiada.")
                                       : L10n::tr("Imagem salva.", "Image saved.", "Imagen guardada."));
            }
        }
    } catch (const std::exception &) {
        // Once the card has left the screen a failure shows no message.
        if (shownAtStart)
            fail();
    }
    // Covers the card that was hidden when it was rendered, whose flag was left raised until now.
    endCapturing();
}
