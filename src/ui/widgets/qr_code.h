#pragma once

// QR codes drawn locally: the module matrix comes from libqrencode (byte mode, error correction
// level M, the smallest version that holds the text), and the picture is painted from it in black on
// white with a quiet zone, at a whole number of device pixels per module so that edges stay sharp.

#include <QImage>
#include <QString>
#include <QWidget>

#include <vector>

struct QrMatrix {
    int size = 0; // modules per side; 0 when the text could not be encoded
    std::vector<bool> dark;

    bool isNull() const { return size == 0; }
    bool at(int x, int y) const { return dark[std::size_t(y) * std::size_t(size) + std::size_t(x)]; }

    // The UTF-8 of text; a null matrix when it is empty or too long for any version.
    static QrMatrix encode(const QString &text);
};

namespace qr_code {

// The matrix inside `margin` white modules on each side, scaled to the largest whole number of
// pixels per module that fits side × side (at least 1), centred on white. Null for a null matrix.
QImage render(const QrMatrix &matrix, int side, int margin);

} // namespace qr_code

// A square view of the QR code of a text, `side` logical pixels, drawn at the screen's pixel ratio;
// while the text cannot be encoded, a placeholder with a QR-code icon.
class QrImage : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMarginModules = 4;

    QrImage(const QString &text, int side, QWidget *parent = nullptr);

    const QrMatrix &matrix() const { return m_matrix; }
    bool showsPlaceholder() const { return m_matrix.isNull(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QrMatrix m_matrix;
    int m_side;
    QImage m_image;
    qreal m_imageRatio = 0;
};
