#pragma once

// The theme of the data screens: colours of the palette in force (read at every call), four
// memoised text styles and the decorations of cards and sheets.

#include "ui/design/decoration.h"
#include "ui/design/text_style.h"

#include <optional>

enum class PillTone { neutral, info, good, warn, bad, live };

class Hub {
public:
    static QColor bg();
    static QColor surface();
    static QColor surfaceHi();
    static QColor outline();
    static QColor text();
    static QColor textDim();
    static QColor gold();
    static QColor onGold(); // ink on gold: selected chips and segments, nav icons, badges, letters
    static QColor accent();
    static QColor accentLight();
    static QColor onAccent(); // white in the light theme, 0xFF111114 in the dark one
    static QColor info();
    static QColor infoSoft();
    static QColor good();
    static QColor goodSoft();
    static QColor bad();
    static QColor badSoft();
    static QColor warn();
    static QColor warnSoft();
    static QColor onBand();
    static QColor onBandDim();
    static QColor bandRaised();

    // Nunito w800; size raised to 12; default colour text; the font's own line height.
    static const TextStyle &title(qreal size, std::optional<QColor> color = std::nullopt);
    // Nunito; weight default 500, 900 lowered to 800; size raised to 12; default colour textDim.
    static const TextStyle &body(qreal size, std::optional<QColor> color = std::nullopt,
                                 int weight = 500, std::optional<qreal> height = std::nullopt);
    // Nunito w700 12, line height 1.3; default colour textDim.
    static const TextStyle &caption(std::optional<QColor> color = std::nullopt);
    // Lilita One, no minimum size, line height 1.05; default colour text.
    static const TextStyle &number(qreal size, std::optional<QColor> color = std::nullopt);

    // A filled rounded box without border or shadow; the radius snaps to 20 (>= 16), 14 (>= 11)
    // or 8.
    static BoxDecoration card(std::optional<QColor> color = std::nullopt, qreal radius = 20);
    static qreal snapCardRadius(qreal radius);
    // A sheet's body in bg: docked, top corners 28 and no shadow; floating, all corners 20 and a
    // black shadow (alpha 0.12 light / 0.4 dark, blur 24, offset (0, 8)).
    static BoxDecoration sheetDecoration(bool isFloating = false);

    static constexpr int kMemoBound = 512;
    static int memoSizeForTesting();
    static void clearMemoForTesting();
};

// The underline of a selected tab: 3 px of gold with 2-px rounded corners, inside the tab's bounds.
namespace AppTabs {
struct Indicator {
    QColor color;
    qreal thickness = 3;
    qreal radius = 2;
    void paint(QPainter &p, const QRectF &tabRect) const;
};
Indicator indicator();
} // namespace AppTabs
