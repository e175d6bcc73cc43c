/*
 * Connects three UiEvents signals to virtual hooks and routes both height queries through
 * resizeGetHeight. The lambdas call the hooks on a finished object, so a subclass's override runs.
 * Focus state sits in a KeyboardFocus made for this widget.
 */
#include "ui/widgets/painted_widget.h"

#include "ui/design/ui_events.h"
#include "ui/widgets/keyboard_focus.h"

PaintedWidget::PaintedWidget(QWidget *parent) : QWidget(parent), m_focus(new KeyboardFocus(this))
{
    UiEvents &events = UiEvents::instance();
    connect(&events, &UiEvents::paletteChanged, this, [this] { onPaletteChanged(); });
    connect(&events, &UiEvents::languageChanged, this, [this] { onLanguageChanged(); });
    connect(&events, &UiEvents::textScaleChanged, this, [this] { onTextScaleChanged(); });
}

PaintedWidget::~PaintedWidget() = default;

int PaintedWidget::resizeGetHeight(int) const
{
    return -1;
}

void PaintedWidget::resizeToWidth(int width)
{
    const int h = resizeGetHeight(width);
    // Zero counts as a real height; only a negative answer falls back to the size hint.
    resize(width, h >= 0 ? h : sizeHint().height());
}

int PaintedWidget::heightForWidth(int width) const
{
    const int h = resizeGetHeight(width);
    return h >= 0 ? h : QWidget::heightForWidth(width);
}

bool PaintedWidget::showsFocusRing() const
{
    return m_focus->ringShown();
}

void PaintedWidget::onPaletteChanged()
{
    update();
}

void PaintedWidget::onLanguageChanged()
{
    // The size hint may differ now, so the layout has to ask again before the repaint is of use.
    updateGeometry();
    update();
}

void PaintedWidget::onTextScaleChanged()
{
    updateGeometry();
    update();
}

void PaintedWidget::setHeightForWidth(bool on)
{
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(on);
    setSizePolicy(policy);
}
