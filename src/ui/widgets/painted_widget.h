#pragma once

// The base of our painted widgets. It follows the app-wide changes (palette, language, text
// size) through three hooks, holds the keyboard-focus state of a focusable widget and answers
// height-for-width through resizeGetHeight.
//
// Defaults: a new palette repaints; a new language or text size measures again and repaints.

#include <QWidget>

class KeyboardFocus;

class PaintedWidget : public QWidget {
    Q_OBJECT

public:
    explicit PaintedWidget(QWidget *parent = nullptr);
    ~PaintedWidget() override;

    // The height the widget takes at `width`; negative when it has no height-for-width (then the
    // size hint holds). The base answers -1.
    virtual int resizeGetHeight(int width) const;
    // Resizes to `width` and the height resizeGetHeight gives there.
    void resizeToWidth(int width);
    int heightForWidth(int width) const override;

    // Whether the focus ring is drawn now: focus that the keyboard gave, until it leaves or the
    // pointer is used.
    bool showsFocusRing() const;

protected:
    virtual void onPaletteChanged();
    virtual void onLanguageChanged();
    virtual void onTextScaleChanged();
    // Marks the size policy as height-for-width, keeping its other parts.
    void setHeightForWidth(bool on);

private:
    KeyboardFocus *m_focus;
};
