/*
 * Keeps the start link and a list of received links, and announces later ones by signal.
 */
#include "platform/incoming_links.h"

IncomingLinks &IncomingLinks::instance()
{
    static IncomingLinks links;
    return links;
}

QCoro::Task<std::optional<QUrl>> IncomingLinks::initialLink() { co_return m_initial; }

void IncomingLinks::setInitialLink(const QUrl &link)
{
    m_initial = link;
    m_received.prepend(link);
}

void IncomingLinks::deliver(const QUrl &link)
{
    // Recorded before the signal, so that a slot calling received() already finds it.
    m_received.append(link);
    emit linkReceived(link);
}
