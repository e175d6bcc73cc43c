/*
 * Hands shared text to the handler that was set, or turns it into a mail link for the current URL
 * launcher.
 */
#include "platform/text_share.h"

#include "core/uri_component.h"
#include "platform/url_launcher.h"

namespace {

TextShare *g_textShare = nullptr;

} // namespace

TextShare &TextShare::current()
{
    static MailTextShare mail;
    return g_textShare ? *g_textShare : mail;
}

void TextShare::setCurrent(TextShare *share)
{
    g_textShare = share;
}

// Strict mode makes malformed text an invalid QUrl instead of a corrected one, which share() then
// turns into false.
QUrl MailTextShare::mailLink(const QString &text, const QString &subject)
{
    // Built as encoded text: QUrl would otherwise decode "%26" back into a key separator.
    return QUrl(QStringLiteral("mailto:?subject=") + uri_component::encode(subject) + QStringLiteral("&body=") +
                    uri_component::encode(text),
                QUrl::StrictMode);
}

bool MailTextShare::share(const QString &text, const QString &subject)
{
    const QUrl link = mailLink(text, subject);
    return link.isValid() && UrlLauncher::current().open(link);
}
