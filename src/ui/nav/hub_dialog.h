#pragma once

// Dialogs: a centred box in the page background with 20-px corners and 24 px of padding, between
// 400 and 560 px wide as its texts ask (never wider than the window less 48), holding the title,
// the text and a right-aligned row of text buttons. It fades in while scaling from 0.9 to 1
// (150 ms) over a black barrier at 54 %; a barrier click or Esc dismisses it.

#include "ui/design/text_style.h"
#include "ui/nav/overlay_host.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

struct DialogButton {
    QString label;
    // The label's colour; the theme's primary colour when empty.
    std::function<QColor()> color;
    QString objectName;
    QVariant result;
    // A filled button in this colour (the label in `color`, white when empty); a text button when empty.
    std::function<QColor()> fill;
};

struct DialogSpec {
    QString title;
    QString text;
    // Default AppText::title in Hub::text().
    std::function<const TextStyle &()> titleStyle;
    // Default AppText::body in Hub::text().
    std::function<const TextStyle &()> textStyle;
    QList<DialogButton> buttons;
    // An icon before the title (22 px), in titleIconColor; none when empty.
    QString titleIcon;
    std::function<QColor()> titleIconColor;
    // Presses of the button with this object name run stayOpenAction and leave the dialog open.
    QString stayOpenButton;
    std::function<void()> stayOpenAction;
};

// Shows the dialog in the context's window; resolves with the pressed button's result, invalid
// when it is dismissed, when the host goes, or at once without a host.
QCoro::Task<QVariant> showHubDialog(QWidget *context, DialogSpec spec);

class HubDialogLayer : public FadeScaleLayer {
    Q_OBJECT

public:
    HubDialogLayer(OverlayHost *host, DialogSpec spec);

protected:
    QRect panelGeometry() const override;
};
