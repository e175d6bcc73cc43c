#pragma once

// A painted label: its style comes from a function called at each layout and paint (so the palette
// and text scale in force apply), its text either fixed or from a function re-read when the
// language changes. Wraps at its width (height-for-width), at most maxLines lines, elided.

#include "ui/design/surface_look.h"
#include "ui/design/text_style.h"

#include <QFont>
#include <QWidget>

#include <array>
#include <functional>

class TextLabel : public QWidget, public SurfaceLookSource {
    Q_OBJECT

public:
    using StyleFn = std::function<const TextStyle &()>;
    using TextFn = std::function<QString()>;

    TextLabel(TextFn text, StyleFn style, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    void setTextSource(TextFn text);
    void setStyleSource(StyleFn style);
    void setAlignment(Qt::Alignment align);
    void setMaxLines(int lines);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    std::optional<SurfaceLook> surfaceLook() const override { return SurfaceLook{SurfaceLook::Kind::text, {}, false, 0}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void retranslate();
    // The text measured at a width and line limit in the style in force, from the last few measures:
    // layouts ask a label for the same width several times while a page is laid out.
    QSizeF measured(qreal width, int lines) const;

    struct Measure {
        qreal width = -1;
        int lines = 0;
        QFont font;
        qreal spacing = 0;
        QSizeF size;
    };
    mutable std::array<Measure, 4> m_measures;
    mutable size_t m_nextMeasure = 0;

    TextFn m_source;
    StyleFn m_style;
    QString m_text;
    Qt::Alignment m_align = Qt::AlignLeft | Qt::AlignTop;
    int m_maxLines = 0;
};
