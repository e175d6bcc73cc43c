#pragma once

// One line of text that is scaled down as far as needed to fit its width (never up), aligned left
// and centred vertically. Its height is the line height of the unscaled style, so rows of these
// line up whatever the text's length.

#include "ui/design/surface_look.h"
#include "ui/design/text_style.h"

#include <QWidget>

#include <functional>

class FitText : public QWidget, public SurfaceLookSource {
    Q_OBJECT

public:
    using StyleFn = std::function<const TextStyle &()>;
    using TextFn = std::function<QString()>;

    FitText(TextFn text, StyleFn style, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    // The factor the text is drawn with at the current width (1 when it fits).
    qreal fitScale() const;
    void setAlignment(Qt::Alignment align) { m_align = align; update(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    std::optional<SurfaceLook> surfaceLook() const override { return SurfaceLook{SurfaceLook::Kind::text, {}, false, 0}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TextFn m_source;
    StyleFn m_style;
    QString m_text;
    Qt::Alignment m_align = Qt::AlignLeft | Qt::AlignVCenter;
};

// Text that wraps at spaces only: a word is never broken. When the widest word is wider than the
// widget, the whole text is scaled down (never up) until that word fits, and wraps at the width
// the scale leaves. Height-for-width: the wrapped lines at the style's line height, scaled.
class WordFitText : public QWidget, public SurfaceLookSource {
    Q_OBJECT

public:
    using StyleFn = std::function<const TextStyle &()>;
    using TextFn = std::function<QString()>;

    WordFitText(TextFn text, StyleFn style, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    // The factor the text is drawn with at width (1 when its widest word fits).
    qreal fitScale(int width) const;
    qreal fitScale() const { return fitScale(width()); }
    // The text's lines as laid out at width, each without its trailing space.
    QStringList linesAt(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    std::optional<SurfaceLook> surfaceLook() const override { return SurfaceLook{SurfaceLook::Kind::text, {}, false, 0}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TextFn m_source;
    StyleFn m_style;
    QString m_text;
};
