#pragma once

// Tooltips in the theme's look: a box of the theme's tooltip fill with 8-pixel corners and the
// caption style, painted inside the window (no platform frame). Installed once on the application,
// it answers every widget's tooltip request; a widget without a tooltip passes the request on to
// its parent, as the stock tooltips do. The box shows under its widget (above it when there is no
// room below), stays inside the window, and goes away when the pointer leaves the widget, on any
// press, key or wheel, when the widget hides or goes, and after ten seconds.

#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;
class ToolTipBubble;

class ThemedToolTips : public QObject {
    Q_OBJECT

public:
    // Installs the filter on the application once; later calls return the same instance.
    static ThemedToolTips &install();
    // The box shown now, or nullptr.
    static QWidget *shownBubble();

    // Shows `text` for `target` at once (what a tooltip request does after the hover delay).
    void showFor(QWidget *target, const QString &text);
    void hide();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ThemedToolTips();

    QPointer<QWidget> m_target;
    QMetaObject::Connection m_targetGone;
    QPointer<ToolTipBubble> m_bubble;
    QTimer m_expiry;
};
