#include "ui/shell/notices.h"

#include "ui/nav/overlay_host.h"
#include "ui/shell/desktop_download_banner.h"
#include "services/home_shell_state.h"
#include "ui/widgets/usage_notice_banner.h"

#include <QEvent>
#include <QVBoxLayout>

NoticesColumn::NoticesColumn(HomeShellState &state, QWidget *parent)
    : NoticesColumn([&state] { state.openSettings(); }, parent)
{}

NoticesColumn::NoticesColumn(std::function<void()> openSettings, QWidget *parent, Usage *usage)
    : QWidget(parent), m_usageBanner(new UsageNoticeBanner(std::move(openSettings), this, usage)),
      m_downloadBanner(new DesktopDownloadBanner(this))
{
    setObjectName(QStringLiteral("notices"));
    // Preferred, not Fixed: a fixed policy caps the height at the size hint, which is measured at the
    // banner's natural width, and a narrow column needs more.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_usageBanner);
    column->addWidget(m_downloadBanner);
}

bool NoticesColumn::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange)
        attachHost();
    return QWidget::event(event);
}

void NoticesColumn::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    attachHost();
}

void NoticesColumn::attachHost()
{
    OverlayHost *host = OverlayHost::of(this);
    if (host != m_host) {
        if (m_host)
            m_host->removeEventFilter(this);
        m_host = host;
        if (m_host)
            m_host->installEventFilter(this);
    }
    syncRoute();
}

bool NoticesColumn::eventFilter(QObject *watched, QEvent *event)
{
    // A layer is created as the host's child before the host stacks it, and leaves as a child
    // when its closing transition ends: look again once the event loop has settled it.
    if (watched == m_host && (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved))
        scheduleRouteSync();
    return QWidget::eventFilter(watched, event);
}

void NoticesColumn::scheduleRouteSync()
{
    if (m_syncQueued)
        return;
    m_syncQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_syncQueued = false;
            syncRoute();
        },
        Qt::QueuedConnection);
}

void NoticesColumn::syncRoute()
{
    m_usageBanner->setCurrentRoute(!m_host || m_host->topLayer() == nullptr);
}
