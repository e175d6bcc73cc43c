/*
 * Collects what is known about a screen and hands the whole state to a usage handle. Each setter
 * stores its value and calls sync(), which does nothing until the recorder has started; values set
 * earlier are kept and go out with the first sync after that. A status widget inside finds its
 * nearest enclosing screen by walking up the parents and feeds it through report().
 */
#include "ui/widgets/usage_screen.h"

#include "services/usage/usage.h"
#include "services/usage/usage_screen_handle.h"

#include <QEvent>
#include <QVBoxLayout>

namespace {

void wrap(QWidget *self, QWidget *child)
{
    auto *layout = new QVBoxLayout(self);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child)
        layout->addWidget(child);
}

} // namespace

UsageScreen::UsageScreen(const QString &name, QWidget *child, QWidget *parent, Usage *usage)
    : QWidget(parent), m_usage(usage ? usage : &Usage::instance()), m_name(name)
{
    // If the child is itself a UsageStatus, adding it changes its parent and may call report()
    // before this constructor ends; the members are already initialised by then.
    wrap(this, child);
    sync();
}

UsageScreen::~UsageScreen()
{
    if (m_handle)
        m_handle->dispose();
}

void UsageScreen::setName(const QString &name)
{
    m_name = name;
    sync();
}

void UsageScreen::setSub(const std::optional<QString> &sub)
{
    m_sub = sub;
    sync();
}

void UsageScreen::setActive(bool active)
{
    m_active = active;
    sync();
}

void UsageScreen::setLoading(bool loading)
{
    m_loading = loading;
    sync();
}

void UsageScreen::setResult(const std::optional<QString> &result)
{
    m_result = result;
    sync();
}

void UsageScreen::setCurrent(bool current)
{
    if (current == m_current)
        return;
    m_current = current;
    sync();
}

void UsageScreen::report(bool loading, const std::optional<QString> &result)
{
    // Kept apart from the values set directly on the screen, so neither source overwrites the
    // other. With several statuses inside, the last report counts.
    m_reportedLoading = loading;
    m_reportedResult = result;
    sync();
}

void UsageScreen::sync()
{
    if (!m_usage->isStarted())
        return;
    if (!m_handle)
        m_handle = std::make_unique<UsageScreenHandle>(*m_usage);
    // Either source can mark the screen as loading, but a result set directly wins over a reported
    // one: "ok" set here hides a reported "empty".
    m_handle->update(m_active, m_current, m_loading || m_reportedLoading, m_name,
                     m_result ? m_result : m_reportedResult, m_sub);
}

UsageStatus::UsageStatus(bool loading, const std::optional<QString> &result, QWidget *child, QWidget *parent)
    : QWidget(parent), m_loading(loading), m_result(result)
{
    wrap(this, child);
    reportToScreen();
}

void UsageStatus::setStatus(bool loading, const std::optional<QString> &result)
{
    if (loading == m_loading && result == m_result)
        return;
    m_loading = loading;
    m_result = result;
    reportToScreen();
}

bool UsageStatus::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // A status built without a parent finds no screen at first, so it reports again once it is
    // placed in one.
    if (event->type() == QEvent::ParentChange)
        reportToScreen();
    return handled;
}

void UsageStatus::reportToScreen()
{
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *screen = qobject_cast<UsageScreen *>(w)) {
            screen->report(m_loading, m_result);
            return;
        }
    }
}
