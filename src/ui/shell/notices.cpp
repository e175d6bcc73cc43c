#include "ui/shell/notices.h"

#include "ui/nav/overlay_host.h"
#include "ui/shell/desktop_download_banner.h"
#include "services/home_shell_state.h"
#include "ui/widgets/usage_notice_banner.h"

#include <QEvent>

#include <algorithm>

NoticesColumn::NoticesColumn(HomeShellState &state, QWidget *parent)
    : NoticesColumn([&state] { state.openSettings(); }, parent, &state.usage())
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

}

void NoticesColumn::setBottomInset(int inset)
{
    if (inset == m_bottomInset)
        return;
    m_bottomInset = inset;
    updateGeometry();
    place();
}

namespace {

int bannerHeight(const QWidget *banner, int width)
{
    return banner->hasHeightForWidth() ? banner->heightForWidth(width) : banner->sizeHint().height();
}

} // namespace

int NoticesColumn::contentHeight(int width) const
{
    const int inner = std::max(0, width - 2 * kInset);
    return bannerHeight(m_usageBanner, inner) + bannerHeight(m_downloadBanner, inner);
}

int NoticesColumn::heightForWidth(int width) const
{
    const int content = contentHeight(width);
    return content > 0 ? kInset + content + m_bottomInset : 0;
}

QSize NoticesColumn::sizeHint() const
{
    const int w = std::max(m_usageBanner->sizeHint().width(), m_downloadBanner->sizeHint().width());
    return {w + 2 * kInset, heightForWidth(w + 2 * kInset)};
}

void NoticesColumn::place()
{
    const int inner = std::max(0, width() - 2 * kInset);
    const int usage = bannerHeight(m_usageBanner, inner);
    m_usageBanner->setGeometry(kInset, kInset, inner, usage);
    m_downloadBanner->setGeometry(kInset, kInset + usage, inner, bannerHeight(m_downloadBanner, inner));
}

void NoticesColumn::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

bool NoticesColumn::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange)
        attachHost();
    if (event->type() == QEvent::LayoutRequest) {
        // A banner appeared, went or changed its height.
        updateGeometry();
        place();
    }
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
