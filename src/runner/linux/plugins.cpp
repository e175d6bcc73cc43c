/*
 * Gets a registrar from the engine for each name in the shared list and sets its handler. Only the
 * URL launcher has one, openUrl; the incoming-links registrar goes to the link channel, which uses
 * it to send.
 */
#include "plugins.h"

#include "link_channel.h"

#include "runner/common/plugin_names.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include <cstring>
#include <string>

namespace plugins {

namespace {

// "open" with an address: the desktop's default handler opens it.
int openUrl(const char *method, const char *argument, void *)
{
    // The answer is 0 for an unknown method or a missing argument, the same as for an address that
    // could not be opened.
    if (!method || std::strcmp(method, "open") != 0 || !argument)
        return 0;
    const QUrl url = QUrl::fromEncoded(QByteArray(argument), QUrl::StrictMode);
    return url.isValid() && QDesktopServices::openUrl(url) ? 1 : 0;
}

} // namespace

void registerAll(const VelloranEmbedding &embedding, VelloranEngine *engine, LinkChannel &links)
{
    for (const std::string_view name : runner::kPluginNames) {
        // A string_view need not end in a null, so the name is copied before it is passed as a C
        // string.
        const std::string text(name);
        VelloranRegistrar *registrar = embedding.registrar(engine, text.c_str());
        const bool launcher = name == runner::kUrlLauncherPlugin;
        embedding.setMessageHandler(registrar, launcher ? openUrl : nullptr, nullptr);
        if (name == runner::kIncomingLinksPlugin)
            links.attach(embedding, registrar);
    }
}

} // namespace plugins
