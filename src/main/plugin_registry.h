#pragma once

// The program's native plug-ins as the application sees them: the program asks for each one's
// registrar by name, in its own order, and may give it a handler of the application's calls. A
// plug-in without a handler is unavailable.

#include "platform/url_launcher.h"
#include "runner/common/velloran_embedding.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

struct VelloranRegistrar {
    QByteArray name;
    VelloranMessageHandler handler = nullptr;
    void *user = nullptr;
};

class PluginRegistry {
public:
    static PluginRegistry &instance();

    // The registrar of the name, created at its first request.
    VelloranRegistrar *registrar(const QByteArray &name);
    // The names in the order of their first request.
    QStringList names() const;
    // The plug-in's answer; none when it is not registered or has no handler.
    std::optional<bool> call(const QByteArray &name, const QByteArray &method, const QByteArray &argument) const;
    // An event of a plug-in: the incoming-links plug-in's "initialLink" and "link" reach
    // IncomingLinks; other events are dropped.
    void receive(const VelloranRegistrar &registrar, const QByteArray &event, const QByteArray &argument);
    // Forgets every plug-in (a new view).
    void clear();

private:
    QList<std::shared_ptr<VelloranRegistrar>> m_registrars;
};

// Opens addresses through the program's URL launcher plug-in; refuses while it is unavailable.
class PluginUrlLauncher final : public UrlLauncher {
public:
    bool open(const QUrl &url) override;
};
