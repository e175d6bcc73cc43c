#pragma once

// The incoming-links plug-in's native side on Linux. The link that starts the program is the first
// argument that reads as a "velloran:" or web link (the desktop hands a clicked link as an argument).
// One program per user data folder receives links: a second start with a link forwards it to the
// running one over a local socket, readable by this user only, and exits.

#include "runner/common/velloran_embedding.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QString>
#include <QStringList>

#include <optional>

class LinkChannel : public QObject {
public:
    // The longest link accepted from another start.
    static constexpr qsizetype kMaxLinkBytes = 8192;

    explicit LinkChannel(const QStringList &arguments);

    std::optional<QString> startLink() const { return m_startLink; }
    // True when a running program took the start link.
    bool forwardToRunning() const;
    // Starts receiving the links of later starts.
    void listen();
    // Hands the start link, and from now on every received link, to the application.
    void attach(const VelloranEmbedding &embedding, VelloranRegistrar *registrar);

    // The local socket's path, in the user's data folder.
    static QString serverName();
    static std::optional<QString> linkIn(const QStringList &arguments);

private:
    void receive(QLocalSocket *socket);

    std::optional<QString> m_startLink;
    QLocalServer m_server;
    const VelloranEmbedding *m_embedding = nullptr;
    VelloranRegistrar *m_registrar = nullptr;
};
