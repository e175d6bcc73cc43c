#pragma once

// Component styles of the folding band, the band sheet and its cards, the loader mark, the refresh
// badge and the section rail. Colours are roles read at paint time.

#include "ui/design/app_palette.h"
#include "ui/design/hub.h"

#include <QColor>
#include <QSizeF>
#include <QString>

namespace style {
using Role = QColor (*)();
inline QColor gripRole() { return AppPalette::color(AppPalette::current().grip); }
inline QColor navRole() { return AppPalette::color(AppPalette::current().nav); }
inline QColor black() { return QColor::fromRgba(0xFF000000); }
} // namespace style

struct BandStyle {
    style::Role band = &style::black;        // the identity band and the sheet's corners behind
    style::Role sheet = &Hub::bg;            // the sheet's body
    qreal sheetRadius = 28;
    style::Role grip = &style::gripRole;     // grip bars of sheets
    QSizeF gripBar{40, 4};
    qreal gripRadius = 2;
    int gripBoxHeight = 42;                  // SheetGrip
    int gripTop = 9;
    int sheetTopHeight = 22;                 // SheetTop
    int sheetTopOverlap = 20;

    // FoldingBandCard: padding open → folded.
    int cardPadH = 20;
    qreal cardPadTopOpen = 18;
    qreal cardPadTopFolded = 14;
    qreal cardPadBottomOpen = 16;
    qreal cardPadBottomFolded = 14;
    style::Role card = &Hub::bandRaised;
    qreal cardRadius = 20;
    qreal cardPressScale = 0.98;
    qreal foldHiddenAt = 0.001;              // a fold factor at or below hides its child

    // BandCompactRow.
    int rowHeight = 28;
    int rowLeadingBox = 20;
    int rowLeadingGap = 10;
    int rowTrailingGap = 8;
    int rowChevronGap = 4;
    qreal rowChevronSize = 20;
    QString rowChevron = QStringLiteral("chevron_right_rounded");
    style::Role rowTitle = &Hub::text;
    style::Role rowChevronColor = &Hub::textDim;
    qreal rowTitleSize = 14;
    int rowTitleWeight = 700;

    int cardRowGap = 16;                     // BandCardRow

    static const BandStyle &standard()
    {
        static const BandStyle s;
        return s;
    }
};

struct LoaderStyle {
    style::Role color = &Hub::accent;        // stroke and fill unless the loader is given a colour
    qreal pageSize = 64;                     // full-screen and section loading states
    int pageLapMs = 2800;
    int captionGap = 8;
    qreal stillProgress = 0.84;              // the complete mark shown under reduced motion
    // The bars keep these colours whatever the loader's colour.
    QRgb bar1 = 0xFF22D3EE;
    QRgb bar2 = 0xFF22C55E;
    QRgb bar3 = 0xFF4ADE80;

    static const LoaderStyle &standard()
    {
        static const LoaderStyle s;
        return s;
    }
};

struct RefreshStyle {
    style::Role badge = &style::black;       // the disc
    style::Role ring = &Hub::outline;        // its rim, so the disc still shows over the black band
    qreal ringWidth = 1;
    style::Role mark = &Hub::gold;           // its loader
    qreal loaderSize = 36;
    int lapMs = 1000;
    int padding = 8;
    qreal fullPull = 90;                     // pull at which the badge is full (and a release refreshes)
    qreal minScale = 0.6;
    qreal travel = 44;                       // down by travel·easeOut(p) − lift
    qreal lift = 28;

    static const RefreshStyle &standard()
    {
        static const RefreshStyle s;
        return s;
    }
};

struct SectionRailStyle {
    style::Role background = &style::navRole;
    style::Role border = &Hub::outline;      // 1 px on the right
    int width = 84;                          // plus the left inset
    int padV = 4;
    int entryPadV = 4;

    static const SectionRailStyle &standard()
    {
        static const SectionRailStyle s;
        return s;
    }
};
