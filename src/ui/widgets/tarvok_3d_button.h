#pragma once

// The full-width call-to-action button of sheets and dialogs: a rounded face (radius 14, no
// border, no shadow) with a centred label of a text or an icon and a text. Without onTap it is
// disabled: a surfaceHi face with a textDim label, and presses are ignored. While pressed the face
// darkens 12 % toward black; face colour and height changes fade over 90 ms. No haptics.

#include "ui/design/surface_look.h"
#include "ui/widgets/keyboard_focus.h"

#include <QAbstractButton>

#include <functional>
#include <type_traits>

class AnimationController;
class GlyphIcon;
class TextLabel;

class Tarvok3DButton : public QAbstractButton, public SurfaceLookSource {
    Q_OBJECT

public:
    using TapFn = std::function<void()>;
    using ColorFn = std::function<QColor()>;
    using TextFn = std::function<QString()>;

    // The label: a text (fixed, or a function re-read when the language changes), optionally led
    // by an icon of the icon font.
    struct Label {
        TextFn text;
        QString icon; // empty: text only

        Label(const QString &fixed) : text([fixed] { return fixed; }) {}
        template <typename F, typename = std::enable_if_t<std::is_invocable_r_v<QString, F>>>
        Label(F source, QString iconName = {}) : text(std::move(source)), icon(std::move(iconName))
        {}
        static Label withIcon(const QString &iconName, const QString &fixed)
        {
            Label label(fixed);
            label.icon = iconName;
            return label;
        }
    };

    static constexpr qreal kRadius = 14;
    static constexpr qreal kPaddingX = 16;
    static constexpr qreal kTextSize = 15;
    static constexpr qreal kIconSize = 20;
    static constexpr qreal kIconGap = 8;
    static constexpr qreal kPressedDarken = 0.12;
    static constexpr int kFadeMs = 90;

    // Colours given as functions are read at every paint (so they follow the palette).
    Tarvok3DButton(Label label, TapFn onTap, ColorFn faceColor, ColorFn labelColor, qreal height,
                   QWidget *parent = nullptr);
    Tarvok3DButton(Label label, TapFn onTap, const QColor &faceColor, const QColor &labelColor, qreal height,
                   QWidget *parent = nullptr);

    // The presets read the theme when they are built: a preset keeps its colours across a later
    // theme change.
    // Hub::gold face, 0xFF111114 label, 48 tall.
    static Tarvok3DButton *gold(Label label, TapFn onTap, QWidget *parent = nullptr);
    // Hub::info face, white label in the light theme and 0xFF111114 in the dark one.
    static Tarvok3DButton *blue(Label label, TapFn onTap, qreal height, QWidget *parent = nullptr);
    // Hub::good face, white label in the light theme and 0xFF111114 in the dark one, 48 tall.
    static Tarvok3DButton *green(Label label, TapFn onTap, QWidget *parent = nullptr);

    // Each colour component moved `amount` of the way toward opaque black.
    static QColor towardBlack(const QColor &color, qreal amount);

    // An empty function disables the button (a press under way ends without a tap).
    void setOnTap(TapFn onTap);
    bool isTappable() const { return bool(m_onTap); }
    bool isPressed() const { return isDown(); }

    void setFaceColor(ColorFn faceColor);
    void setLabelColor(ColorFn labelColor);
    // Animated over 90 ms.
    void setFaceHeight(qreal height);
    qreal faceHeight() const { return m_height; }

    // The colours in force for the current state (the face's target, not the fading value).
    QColor targetFaceColor() const;
    QColor currentLabelColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    std::optional<SurfaceLook> surfaceLook() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class Face { disabled, idle, pressed };

    Face faceState() const;
    QColor colorOf(Face face) const;
    QColor paintedFaceColor() const;
    void faceChanged();
    void layoutLabel();
    void applyTappable();
    void tap();

    TapFn m_onTap;
    ColorFn m_faceColor;
    ColorFn m_labelColor;
    qreal m_height;
    qreal m_heightFrom;
    GlyphIcon *m_icon = nullptr;
    TextLabel *m_text;
    // Face fade: from a colour snapshot to the colour of m_shownFace (read live).
    AnimationController *m_fade;
    QColor m_fadeFrom;
    Face m_shownFace;
    KeyboardFocus *m_focus = new KeyboardFocus(this);
    AnimationController *m_grow;
};
