/*
 * Keeps one registrar per plug-in name and carries traffic both ways. Calls of the application go
 * through call() to the handler stored in the registrar; events of a plug-in enter through
 * receive(), which passes links on to IncomingLinks. The URL launcher is a thin user of call().
 */
#include "main/plugin_registry.h"

#include "platform/incoming_links.h"
#include "runner/common/plugin_names.h"

PluginRegistry &PluginRegistry::instance()
{
    static PluginRegistry registry;
    return registry;
}

VelloranRegistrar *PluginRegistry::registrar(const QByteArray &name)
{
    for (const auto &r : m_registrars)
        if (r->name == name)
            return r.get();
    // The list holds pointers, so an address handed out stays good while the list grows; it ends
    // with clear().
    m_registrars.append(std::make_shared<VelloranRegistrar>(VelloranRegistrar{name}));
    return m_registrars.last().get();
}

QStringList PluginRegistry::names() const
{
    QStringList names;
    for (const auto &r : m_registrars)
        names.append(QString::fromUtf8(r->name));
    return names;
}

std::optional<bool> PluginRegistry::call(const QByteArray &name, const QByteArray &method,
                                         const QByteArray &argument) const
{
    // A registrar still without a handler is passed over and ends in nullopt, which keeps
    // "unavailable" apart from a handler that answered 0, given as false.
    for (const auto &r : m_registrars)
        if (r->name == name && r->handler)
            return r->handler(method.constData(), argument.constData(), r->user) != 0;
    return std::nullopt;
}

void PluginRegistry::receive(const VelloranRegistrar &registrar, const QByteArray &event,
                             const QByteArray &argument)
{
    if (registrar.name != QByteArray(runner::kIncomingLinksPlugin.data(), qsizetype(runner::kIncomingLinksPlugin.size())))
        return;
    const QUrl link = QUrl::fromEncoded(argument, QUrl::StrictMode);
    // Strict parsing makes a malformed address invalid, so it is dropped here rather than
    // repaired.
    if (!link.isValid() || link.isEmpty())
        return;
    if (event == "initialLink")
        IncomingLinks::instance().setInitialLink(link);
    else if (event == "link")
        IncomingLinks::instance().deliver(link);
}

void PluginRegistry::clear() { m_registrars.clear(); }

bool PluginUrlLauncher::open(const QUrl &url)
{
    const QByteArray name(runner::kUrlLauncherPlugin.data(), qsizetype(runner::kUrlLauncherPlugin.size()));
    return PluginRegistry::instance().call(name, "open", url.toEncoded()).value_or(false);
}
