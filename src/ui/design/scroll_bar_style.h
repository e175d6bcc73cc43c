#pragma once

// The application's one scroll bar: a thin rounded thumb in the theme's dim ink over no track and
// without arrow buttons, drawn for every QScrollBar of the application in place of the platform's.
// The rest of the platform style is left as it is.

#include <QProxyStyle>

class QAbstractScrollArea;

struct ScrollBarStyle {
    int extent = 10;       // the bar's thickness, the thumb inset by thumbInset on each side
    int thumbInset = 2;
    int thumbMin = 32;     // the shortest thumb
    qreal thumbAlpha = 0.38;
    qreal thumbHoverAlpha = 0.6;

    static const ScrollBarStyle &standard()
    {
        static const ScrollBarStyle s;
        return s;
    }
};

class AppScrollBarStyle : public QProxyStyle {
public:
    explicit AppScrollBarStyle(const ScrollBarStyle &st = ScrollBarStyle::standard());

    // Puts the style on the application (once; later calls do nothing).
    static void install();
    // Gives the area's scroll bars the style whatever the application's style is (a page shown in
    // a host that did not install it). One shared instance, made on first use.
    static void applyTo(QAbstractScrollArea &area);

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                         const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;

private:
    const ScrollBarStyle &m_st;
};
