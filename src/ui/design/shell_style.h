#pragma once

// Component styles of the home shell: the tab item of the bar and rails, the header band with its
// icon buttons, and the account chip. Built from the palette roles of the design system; colours
// are roles read at paint time, so a theme switch needs no rebuild. Widgets take a style in their
// constructor (the standard one by default) and read every size, colour and duration from it.

#include "ui/design/app_palette.h"
#include "ui/design/band_style.h"
#include "ui/design/hub.h"

namespace style {
inline QColor bandRole() { return AppPalette::color(AppPalette::current().band); }
} // namespace style

struct NavItemStyle {
    int pillWidth = 56;
    int pillHeight = 32;
    qreal pillRadius = 16;
    int pillMs = 180;                       // idle ⇄ selected
    style::Role pill = &Hub::gold;          // the selected pill's fill
    int iconSize = 22;
    style::Role iconSelected = &Hub::onGold;
    style::Role iconIdle = &Hub::textDim;
    int labelGap = 4;                       // pill to label
    int padV = 2;                           // above the pill and below the label
    qreal inkRadius = 36;                   // the press ink, round about the centre
    style::Role ink = &Hub::text;
    qreal inkAlpha = 0.08;
    int labelSize = 12;                     // Hub::body
    int labelSelectedWeight = 800;
    int labelIdleWeight = 600;
    style::Role labelSelected = &Hub::text;
    style::Role labelIdle = &Hub::textDim;

    static const NavItemStyle &standard()
    {
        static const NavItemStyle s;
        return s;
    }
};

// A round-inked icon button of the band.
struct HeaderButtonStyle {
    int size = 48;                          // the square the button takes
    int ink = 40;                           // the ink's diameter
    style::Role inkColor = &Hub::onBand;
    qreal hoverAlpha = 0.08;                // hovered or focused by the keyboard
    qreal pressAlpha = 0.16;

    static const HeaderButtonStyle &standard()
    {
        static const HeaderButtonStyle s;
        return s;
    }
};

struct ShellHeaderStyle {
    style::Role band = &style::bandRole;    // the band's fill
    int rowHeight = 64;
    int shortRowHeight = 52;                // short landscape windows
    int padLeft = 16;
    int padRight = 8;                       // beyond the right inset
    style::Role icon = &Hub::onBand;        // the band's glyphs
    int backIconSize = 24;
    int supportIconSize = 22;
    style::Role support = &Hub::bad;        // the beating heart
    int liveIconSize = 24;
    style::Role liveAccent = &Hub::gold;    // the swords' spark
    int filtersIconSize = 24;
    int liveHeaderIconSize = 22;
    qreal dotSize = 9;                      // the live wars button's red dot
    style::Role dot = &Hub::bad;
    qreal badgeRadius = 9;                  // the filters count
    qreal badgeMinWidth = 18;
    qreal badgePadH = 5;
    qreal badgePadV = 1;
    style::Role badge = &Hub::gold;
    style::Role badgeText = &Hub::onGold;
    // The account chip's switch: the new chip fades in and slides up by slide × its height while
    // the old one fades out.
    int chipInMs = 280;
    int chipOutMs = 200;
    qreal chipSlide = 0.18;
    HeaderButtonStyle button;

    static const ShellHeaderStyle &standard()
    {
        static const ShellHeaderStyle s;
        return s;
    }
};

struct AccountChipStyle {
    int avatar = 42;
    int avatarRadius = 12;                  // a clan's rounded square; a player's is a circle
    style::Role letterBox = &Hub::gold;
    style::Role letter = &Hub::onGold;      // Lilita One
    qreal letterSize = 19;
    qreal titleSize = 16;                   // Hub::title
    style::Role title = &Hub::onBand;
    qreal secondSize = 12;                  // Hub::body w600
    int secondWeight = 600;
    style::Role second = &Hub::onBandDim;
    int padH = 4;
    int padV = 4;
    int gap = 10;                           // avatar to texts
    int lineGap = 1;
    int chevronGap = 2;
    int chevron = 22;
    style::Role chevronColor = &Hub::onBandDim;
    int inkRadius = 14;
    style::Role ink = &Hub::onBand;
    qreal hoverAlpha = 0.08;
    qreal pressAlpha = 0.16;

    static const AccountChipStyle &standard()
    {
        static const AccountChipStyle s;
        return s;
    }
};
