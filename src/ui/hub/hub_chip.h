#pragma once

// The hub's selectable chip: a rounded box around a one-line label, gold when selected and
// bandRaised otherwise, with 8 px of room on its right so that chips sit in rows.
//
//   +--------------------------------+---+
//   | 14 |  label (Hub::title 13) | 14 | 8 |   8 above and below the label
//   +--------------------------------+---+
//
// The fill fades over 150 ms when the selection changes. Taps go through Pressable (0.96).

#include "ui/widgets/painted_widget.h"

#include <functional>

class AnimationController;
class Pressable;

class HubChip : public PaintedWidget {
    Q_OBJECT

public:
    using TextFn = std::function<QString()>;
    using TapFn = std::function<void()>;

    static constexpr qreal kPaddingX = 14;
    static constexpr qreal kPaddingY = 8;
    static constexpr qreal kRadius = 20;
    static constexpr qreal kTrailingGap = 8;
    static constexpr qreal kLabelSize = 13;
    static constexpr int kFadeMs = 150;
    static constexpr qreal kPressScale = 0.96;

    // label is re-read when the language changes. Without onTap the chip is inert.
    HubChip(TextFn label, bool selected, TapFn onTap = {}, QWidget *parent = nullptr);
    ~HubChip() override;

    QString label() const { return m_label; }
    bool isSelected() const { return m_selected; }
    // Fades to the new fill (jumps while not shown).
    void setSelected(bool selected);

    // The fill in force now: between bandRaised (0) and gold (1) during a fade.
    QColor fillColor() const;
    // The box without the trailing gap, in this widget's coordinates.
    QRect boxRect() const;
    Pressable *pressable() const { return m_pressable; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void onPaletteChanged() override;
    void onLanguageChanged() override;
    void onTextScaleChanged() override;

private:
    class Face;

    void retranslate();

    TextFn m_source;
    QString m_label;
    bool m_selected;
    Face *m_face;
    Pressable *m_pressable;
    AnimationController *m_fill;
};
