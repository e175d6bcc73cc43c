#pragma once

// The application's type scale. Every function returns one shared style per distinct key (family,
// size, weight, colour, line height and the text scale in force), so repeated calls return the
// very same object. The memo has no bound: the keys are the screens' fixed sizes times the
// palettes' colours.

#include "ui/design/text_style.h"

class AppText {
public:
    static const TextStyle &display(const QColor &color);                      // Lilita 40, 1.05
    static const TextStyle &title(const QColor &color);                        // Nunito 20 w800, 1.25
    static const TextStyle &subtitle(const QColor &color);                     // Nunito 17 w700, 1.3
    static const TextStyle &body(const QColor &color, bool strong = false);    // 15 w500/w800, 1.4
    static const TextStyle &caption(const QColor &color, bool strong = false); // 13 w600/w800, 1.35
    static const TextStyle &lilita(const QColor &color, qreal size);           // line height 1.05
    static const TextStyle &nunito(int weight, const QColor &color, qreal size, qreal lineHeight);

    // The application's text scale (the user's size applied to the system factor); 1 at start.
    // Part of every key, so a change hands out new styles and keeps the old ones for a change back.
    static qreal textScale();
    static void setTextScale(qreal scale);

    static int memoSizeForTesting();
};
