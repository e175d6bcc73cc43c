#pragma once

// The live war card's sizes, in logical pixels of the card (a compact square is drawn scaled):
// where a size differs between the full card and the mosaic's compact square, both are named.

#include <QtGlobal>

struct LiveCardStyle {
    qreal padFull = 18;
    qreal padCompact = 12;
    qreal radius = 24;              // the pulse glow follows the card's corners
    qreal glowWidth = 3;
    qreal glowBlur = 18;
    qreal iconButton = 28;          // a 20-px icon with 4 px around it
    qreal icon = 20;
    qreal topRowGapFull = 16;       // below the top row
    qreal topRowGapCompact = 10;
    qreal pillRadius = 6;           // the status pill
    qreal leagueRadius = 8;
    qreal centrePadFull = 8;        // each side of the centre column
    qreal centrePadCompact = 4;
    qreal openIcon = 20;            // the box of a side's "open" icon
    qreal openGlyph = 14;
    qreal nameGap = 6;              // between the names and the star counts
    qreal starText = 34;
    qreal starIcon = 24;
    qreal statsTextFull = 13;
    qreal statsTextCompact = 11.5;
    qreal chanceGapFull = 12;       // above the win chance
    qreal chanceGapCompact = 8;
    qreal chanceBarFull = 6;
    qreal chanceBarCompact = 4;
    qreal statsGap = 12;            // above the ended war's stats
    qreal statsHeader = 28;
    qreal statsRow = 26;
    qreal statsRadius = 14;
    qreal sectionGap = 14;          // above the match centre, the lower time block and the compare strip
    qreal compareStrip = 42;
    qreal compareRadius = 12;
    qreal compareLead = 42;         // the strip's leading icon box

    qreal pad(bool compact) const { return compact ? padCompact : padFull; }

    static const LiveCardStyle &standard()
    {
        static const LiveCardStyle s;
        return s;
    }
};
