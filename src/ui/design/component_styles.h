#pragma once

// Component styles of the data screens: cards, sheets and list rows, and the shadows they cast.
// Built from the palette roles and the spacing scale; colours are roles read at paint time.
// Variants are named instances that copy the standard one and override a few fields.

#include "ui/design/band_style.h"
#include "ui/design/decoration.h"
#include "ui/design/hub.h"
#include "ui/design/spacing.h"

#include <QMargins>
#include <QSize>
#include <QString>

namespace style {
// The press ink of tappable surfaces: text at 12 % opacity, times strength (0..1).
inline QColor pressInk(qreal strength = 1)
{
    QColor c = Hub::text();
    c.setAlphaF(float(0.12 * strength));
    return c;
}
} // namespace style

// The shadows of raised surfaces, one token per elevation. The colour is black at the given alpha.
struct ShadowToken {
    int alpha;
    qreal blur;
    QPointF offset;

    BoxShadow shadow() const { return BoxShadow{QColor(0, 0, 0, alpha), blur, offset, 0}; }

    // A card lifted off a floating sheet.
    static const ShadowToken &raised()
    {
        static const ShadowToken t{40, 16, QPointF(0, 4)};
        return t;
    }
    // What is carried under the pointer (a dragged war).
    static const ShadowToken &dragged()
    {
        static const ShadowToken t{70, 12, QPointF(0, 4)};
        return t;
    }
    // A round floating action button (elevation 6).
    static const ShadowToken &fab()
    {
        static const ShadowToken t{80, 6, QPointF(0, 3)};
        return t;
    }
};

struct CardStyle {
    qreal radius = 20;
    style::Role fill = &Hub::surface;
    QMargins contentPadding{spacing::kCardEdge, 18, spacing::kCardEdge, spacing::kXl};
    QMargins listPadding{spacing::kCardEdge, spacing::kXs, spacing::kCardEdge, spacing::kXs};

    static const CardStyle &standard()
    {
        static const CardStyle s;
        return s;
    }
};

// The top bar of a sheet: the handle centred, the close button at the right.
struct SheetStyle {
    QSize handle{44, 4};
    qreal handleRadius = 4;
    style::Role handleColor = &Hub::outline;
    // Left, top, right and bottom of the top bar; the room left of the handle matches the close box.
    QMargins topBar{spacing::kXl, 10, spacing::kL, spacing::kXs};
    QString closeIcon = QStringLiteral("close_rounded");
    int closeGlyph = 20;
    int closeBox = 32;
    qreal closeRadius = 8;
    style::Role closeInk = &Hub::textDim;
    int edge = spacing::kSheetEdge;

    static const SheetStyle &standard()
    {
        static const SheetStyle s;
        return s;
    }
    // The pickers' sheets (a player's clans): a round close box of 36.
    static const SheetStyle &picker()
    {
        static const SheetStyle s = [] {
            SheetStyle v;
            v.closeIcon = QStringLiteral("close");
            v.closeGlyph = 22;
            v.closeBox = 36;
            v.closeRadius = 18;
            return v;
        }();
        return s;
    }
    // The share sheet: a round close box of 40.
    static const SheetStyle &share()
    {
        static const SheetStyle s = [] {
            SheetStyle v;
            v.closeGlyph = 22;
            v.closeBox = 40;
            v.closeRadius = 20;
            return v;
        }();
        return s;
    }
};

struct RowStyle {
    int gap = spacing::kL;          // leading to title, title to trailing
    int lineGap = spacing::kXxs;    // title to subtitle
    style::Role title = &Hub::text;
    style::Role subtitle = &Hub::textDim;
    style::Role divider = &Hub::outline;

    static const RowStyle &standard()
    {
        static const RowStyle s;
        return s;
    }
};
