#pragma once

// What a painted widget shows under its children, told to code that reads a laid-out screen
// without painting it (the intro finds the cards it lands on through this). A widget takes part
// by also deriving from SurfaceLookSource; widgets that paint nothing of their own do not.

#include <QColor>
#include <QWidget>

#include <optional>

struct SurfaceLook {
    enum class Kind {
        box,  // a box filled with a colour or a gradient (shadows are part of the box)
        text, // a paragraph of text
    };
    Kind kind = Kind::box;
    QColor color; // the fill (for text: the text's colour); invalid when only a gradient fills it
    bool gradient = false;
    qreal radius = 0; // the top-left corner radius; 0 for square corners
};

class SurfaceLookSource {
public:
    virtual ~SurfaceLookSource() = default;
    // The look in force now (colours read from the palette at the call); none when the widget
    // shows nothing of its own at the moment.
    virtual std::optional<SurfaceLook> surfaceLook() const = 0;
};

// The look a widget tells, none for widgets that tell none.
inline std::optional<SurfaceLook> surfaceLookOf(const QWidget *widget)
{
    const auto *source = dynamic_cast<const SurfaceLookSource *>(widget);
    return source ? source->surfaceLook() : std::nullopt;
}
