/*
 * Encodes a text into a module matrix once, in QrImage's constructor, and turns it into an image
 * on demand. paintEvent keeps that image and renders again only when the pixel ratio changes,
 * since matrix and side stay fixed. A null matrix passes through as the sign of failure and ends
 * in the placeholder.
 */
#include "ui/widgets/qr_code.h"

#include "ui/design/hub.h"
#include "ui/design/icons.h"

#include <QPainter>

#include <qrencode.h>

#include <algorithm>
#include <cmath>
#include <memory>

QrMatrix QrMatrix::encode(const QString &text)
{
    QrMatrix out;
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty())
        return out;
    // Version 0: the smallest that holds the data. 8-bit mode keeps the bytes exactly as given.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    // The encoder returns null on failure, for instance when the bytes exceed the largest version.
    if (!code || code->width <= 0)
        return out;
    out.size = code->width;
    out.dark.resize(std::size_t(out.size) * std::size_t(out.size));
    for (std::size_t i = 0; i < out.dark.size(); ++i)
        out.dark[i] = (code->data[i] & 1) != 0; // bit 0 is the module's colour
    return out;
}

namespace qr_code {

QImage render(const QrMatrix &matrix, int side, int margin)
{
    if (matrix.isNull() || side <= 0)
        return {};
    const int modules = matrix.size + 2 * margin;
    // Size 25 with margin 4 makes 33 modules; side 200 gives unit 6, drawn 198 and origin 1 + 24 =
    // 25.
    const int unit = std::max(1, side / modules);
    const int drawn = unit * modules;
    // When side is smaller than the module count, unit stays 1 and the canvas outgrows side: side
    // 20 with 33 modules gives 33 pixels. QrImage then scales it into its box.
    const int canvas = std::max(side, drawn);
    QImage image(canvas, canvas, QImage::Format_RGB32);
    image.fill(Qt::white);
    const int origin = (canvas - drawn) / 2 + margin * unit;
    QPainter p(&image);
    for (int y = 0; y < matrix.size; ++y) {
        for (int x = 0; x < matrix.size; ++x) {
            if (matrix.at(x, y))
                p.fillRect(origin + x * unit, origin + y * unit, unit, unit, Qt::black);
        }
    }
    return image;
}

} // namespace qr_code

QrImage::QrImage(const QString &text, int side, QWidget *parent)
    : QWidget(parent), m_matrix(QrMatrix::encode(text)), m_side(side)
{
    setObjectName(QStringLiteral("qr_image"));
    setFixedSize(side, side);
}

QSize QrImage::sizeHint() const
{
    return {m_side, m_side};
}

void QrImage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRectF box(0, 0, m_side, m_side);
    if (m_matrix.isNull()) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Hub::surfaceHi());
        p.drawRoundedRect(box, 12, 12);
        icons::paint(p, box, QStringLiteral("qr_code_2_rounded"), Hub::textDim(), 48);
        return;
    }
    // Rebuilt for the screen's pixel ratio, so one module covers whole device pixels.
    const qreal ratio = devicePixelRatioF();
    if (m_image.isNull() || m_imageRatio != ratio) {
        m_image = qr_code::render(m_matrix, int(std::lround(m_side * ratio)), kMarginModules);
        m_image.setDevicePixelRatio(ratio);
        m_imageRatio = ratio;
    }
    p.drawImage(box, m_image);
}
