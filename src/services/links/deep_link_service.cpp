/*
 * Passes the links of the platform facility to the two handlers given to init(). The start link is
 * handled before the signal is connected, and both ways lead through handle(), which tries the
 * widget form first and the clan or player form second. dispose() raises m_generation, and a
 * running init() compares it with the number it began with to learn whether it may go on.
 */
#include "services/links/deep_link_service.h"

#include "platform/incoming_links.h"

#include <exception>

DeepLinkService::DeepLinkService(IncomingLinks &links, QObject *parent) : QObject(parent), m_links(&links) {}

DeepLinkService::DeepLinkService(QObject *parent) : DeepLinkService(IncomingLinks::instance(), parent) {}

DeepLinkService::~DeepLinkService()
{
    dispose();
}

QCoro::Task<void> DeepLinkService::init(TargetHandler onTarget, WidgetHandler onWidget)
{
    const QPointer<DeepLinkService> self(this);
    m_onTarget = std::move(onTarget);
    m_onWidget = std::move(onWidget);
    const quint64 generation = m_generation;

    std::optional<QUrl> start;
    if (m_links) {
        try {
            start = co_await m_links->initialLink();
        } catch (...) {
            // A start link that cannot be read counts as no start link, so the subscription is
            // still made.
            start.reset();
        }
    }
    // self comes first in the test, because m_generation may be read only while the service
    // exists.
    if (!self || generation != m_generation)
        co_return;
    if (start)
        handle(*start);
    // Checked again because the handler may have disposed or destroyed the service. A subscription
    // already there comes from another init(); a second connection would deliver each link twice.
    if (!self || generation != m_generation || !m_links || m_subscription)
        co_return;
    m_subscription = connect(m_links.data(), &IncomingLinks::linkReceived, this,
                             [this](const QUrl &link) { handle(link); });
}

void DeepLinkService::dispose()
{
    ++m_generation;
    if (m_subscription)
        disconnect(m_subscription);
    m_subscription = {};
}

void DeepLinkService::handle(const QUrl &link)
{
    try {
        if (const std::optional<QString> kind = widgetKind(link)) {
            if (m_onWidget)
                m_onWidget(*kind);
        } else if (const std::optional<DeepLinkTarget> target = parse(link)) {
            if (m_onTarget)
                m_onTarget(*target);
        }
    } catch (...) {
        // A failing handler must not stop later links.
    }
}
