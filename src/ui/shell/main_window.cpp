/*
 * Hosts one content widget stretched over the whole view and turns window events into lifecycle
 * reports. Show, hide and window state changes all lead to reportLifecycle, which recomputes the
 * state from scratch. When the view is embedded, an event filter on its top-level window supplies
 * the state changes that the view does not receive itself. The first paint event triggers
 * firstFramePainted once.
 */
#include "ui/shell/main_window.h"

#include "core/app_lifecycle.h"
#include "services/usage/usage.h"

#include <QEvent>
#include <QTimer>

MainWindow::MainWindow(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Velloran"));
    setGeometry(kLeft, kTop, kWidth, kHeight);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    watchTopLevel();
}

void MainWindow::setContent(QWidget *content)
{
    // The old content is destroyed before the new one is stored, and null simply leaves the view
    // empty.
    delete m_content;
    m_content = content;
    if (m_content) {
        m_content->setParent(this);
        m_content->setGeometry(rect());
        // A widget given a new parent is hidden by Qt, so it has to be shown explicitly.
        m_content->show();
    }
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_content)
        m_content->setGeometry(rect());
}

void MainWindow::reportLifecycle()
{
    // Minimising is asked of the top-level window, since an embedded view has no minimised state
    // of its own.
    const bool resumed = isVisible() && !window()->isMinimized();
    AppLifecycle::instance().setState(resumed ? AppLifecycle::State::resumed
                                              : AppLifecycle::State::paused);
    Usage::instance().onLifecycle(resumed ? Usage::Lifecycle::Resumed : Usage::Lifecycle::Paused);
}

void MainWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        reportLifecycle();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    reportLifecycle();
}

void MainWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    reportLifecycle();
}

// Hosted in the program's window, the window's state changes reach the top-level only.
void MainWindow::watchTopLevel()
{
    QWidget *top = window();
    if (top == m_watchedTopLevel)
        return;
    if (m_watchedTopLevel)
        m_watchedTopLevel->removeEventFilter(this);
    // When the view is its own top-level, changeEvent already sees the state changes, so null is
    // stored and no filter is installed.
    m_watchedTopLevel = top == this ? nullptr : top;
    if (m_watchedTopLevel)
        m_watchedTopLevel->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedTopLevel && event->type() == QEvent::WindowStateChange)
        reportLifecycle();
    return QWidget::eventFilter(watched, event);
}

bool MainWindow::event(QEvent *event)
{
    // Reparenting can put the view in another window, so the filter moves along with it.
    if (event->type() == QEvent::ParentChange)
        watchTopLevel();
    const bool handled = QWidget::event(event);
    // The flag is set before the signal is queued, so later paints cannot send it again.
    if (event->type() == QEvent::Paint && !m_firstFrame) {
        m_firstFrame = true;
        // After the frame: the children paint within the same pass.
        QTimer::singleShot(0, this, &MainWindow::firstFramePainted);
    }
    return handled;
}
