#pragma once

// A text style: family, logical size, weight, colour and line height, with the font built once.
// Styles are handed out by AppText and Hub as shared objects; widgets keep references to them only
// for the length of a paint or a layout pass. Text is laid out with the style's line height
// (a multiple of the size; 0 keeps the font's own line spacing).

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <limits>

class QPainter;

namespace fonts {
inline const QString kNunito = QStringLiteral("Nunito");
inline const QString kLilita = QStringLiteral("Lilita One");
inline const QString kIcons = QStringLiteral("Material Icons");
} // namespace fonts

struct TextStyle {
    QString family;
    qreal size = 14;      // logical pixels, before the text scale
    int weight = 400;     // 100..900
    QColor color;
    qreal lineHeight = 0; // multiple of the scaled size; 0 = the font's own
    qreal scale = 1;      // the text scale the font was built with
    QFont font;           // pixel size = size × scale

    // font.key(), worked out once by make(); computed afresh once the font was changed.
    QString fontKey() const;

    static TextStyle make(const QString &family, qreal size, int weight, QColor color,
                          qreal lineHeight, qreal scale);

    // Distance between two baselines.
    qreal lineSpacing() const;
    // The same style in another colour (not memoised; for one-off paints such as fades).
    TextStyle withColor(const QColor &c) const;

private:
    // The font the key was worked out for, and its key (texts are cached by it).
    QFont m_keyFont;
    QString m_fontKey;
};

// Lays out text with the style's line height: wraps at maxWidth, at most maxLines lines (0 = all),
// the last shown line elided with "…" when text is cut.
QSizeF measureText(const TextStyle &style, const QString &text,
                   qreal maxWidth = std::numeric_limits<qreal>::max(), int maxLines = 0);
void drawText(QPainter &p, const QRectF &rect, const TextStyle &style, const QString &text,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop, int maxLines = 0);
