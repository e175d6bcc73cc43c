/*
 * Builds the share texts from the fields at each call and passes them to the clipboard, the
 * messenger link or the system share. Copying the link and copying the message each raise their
 * own flag, and a scheduled callback lowers it again. Both changes emit changed, so a view can
 * follow the flags without a timer of its own.
 */
#include "services/share_modal_state.h"

#include "core/app_config.h"
#include "core/l10n.h"
#include "core/time/clock.h"
#include "core/uri_component.h"
#include "platform/clipboard.h"
#include "platform/text_share.h"
#include "platform/url_launcher.h"
#include "services/links/share_service.h"

#include <QPointer>

ShareModalState::ShareModalState(Fields fields, QObject *parent) : QObject(parent), m_fields(std::move(fields)) {}

QString ShareModalState::url() const
{
    return ShareService::buildWebUrl(m_fields.isClan, m_fields.tag, QString(), m_fields.league);
}

QString ShareModalState::displayName() const
{
    // A name of blanks counts as missing, and the tag then stands alone. Otherwise the name is
    // used untrimmed: "Ana" with "#2PP" gives "Ana (#2PP)".
    if (m_fields.name.trimmed().isEmpty())
        return m_fields.tag;
    return m_fields.name + QStringLiteral(" (") + m_fields.tag + QLatin1Char(')');
}

QString ShareModalState::kindWord() const
{
    // The texts passed to tr are in Portuguese, English and Spanish, in that order.
    return m_fields.isClan ? L10n::tr("Clã", "Clan", "Clan") : L10n::tr("Jogador", "Player", "Jugador");
}

QString ShareModalState::subject() const
{
    const QString name = displayName();
    const QString tail = QStringLiteral(" - Velloran");
    if (m_fields.isClan)
        return L10n::tr("Estatísticas do Clã ", "Clan Stats for ", "Estadísticas del Clan ") + name + tail;
    return L10n::tr("Desempenho de ", "Performance of ", "Rendimiento de ") + name + tail;
}

QString ShareModalState::shareText() const
{
    const QString name = displayName();
    const QString link = url();
    // Tested before the clan flag, because the league text serves clans and players alike.
    if (m_fields.league)
        return ShareService::leagueShareText(name, m_fields.isClan, link);
    if (m_fields.isClan)
        return L10n::tr("Confira as estatísticas de guerra e o histórico do clã ",
                        "Check out war stats and history for clan ",
                        "Consulta las estadísticas de guerra e historial del clan ") +
               name + L10n::tr(" no Velloran:\n", " on Velloran:\n", " en Velloran:\n") + link;
    return L10n::tr("Confira o desempenho de guerra do jogador ", "Check out the war performance of player ",
                    "Consulta el rendimiento de guerra del jugador ") +
           name + L10n::tr(" no Velloran:\n", " on Velloran:\n", " en Velloran:\n") + link;
}

QUrl ShareModalState::whatsAppUrl() const
{
    // Built from encoded text so that QUrl keeps the message's "&" and "=" encoded.
    return QUrl(AppConfig::messengerShareUrl() + QStringLiteral("/send?text=") +
                    uri_component::encode(shareText()),
                QUrl::StrictMode);
}

void ShareModalState::opened()
{
    Clipboard::current().setText(url());
    // Uses the longer time, 3000 ms against the 2000 ms of a copy asked for by the user.
    markLinkCopied(kOpenedCopiedMs);
}

void ShareModalState::copyUrl()
{
    Clipboard::current().setText(url());
    markLinkCopied(kCopiedMs);
}

void ShareModalState::copyFullMessage()
{
    Clipboard::current().setText(shareText());
    markTextCopied(kCopiedMs);
}

void ShareModalState::shareWhatsApp()
{
    // Built once, so the second attempt opens the very same address.
    const QUrl link = whatsAppUrl();
    UrlLauncher &launcher = UrlLauncher::current();
    // The desktop launcher has one way of opening; its second answer is ignored, as on phones.
    if (!launcher.open(link))
        launcher.open(link);
}

void ShareModalState::shareNative()
{
    // The fallback copies the link alone, not the message, and so raises the link flag.
    if (!TextShare::current().share(shareText(), subject()))
        copyUrl();
}

// Each call starts its own timer. If the sheet opens at 0 ms and the link is copied at 2500 ms,
// the first timer clears the flag at 3000 ms; the second, at 4500 ms, finds it down and emits
// nothing.
void ShareModalState::markLinkCopied(int forMs)
{
    m_linkCopied = true;
    emit changed();
    const QPointer<ShareModalState> self(this);
    Scheduler::current().schedule(forMs, [self] {
        // The callback can outlive the state, so self is tested before the flag. The flag test
        // keeps a late timer from emitting changed for nothing.
        if (self && self->m_linkCopied) {
            self->m_linkCopied = false;
            emit self->changed();
        }
    });
}

// Works like markLinkCopied on a separate flag, so both flags can be up at once and neither timer
// clears the other's.
void ShareModalState::markTextCopied(int forMs)
{
    m_textCopied = true;
    emit changed();
    const QPointer<ShareModalState> self(this);
    Scheduler::current().schedule(forMs, [self] {
        if (self && self->m_textCopied) {
            self->m_textCopied = false;
            emit self->changed();
        }
    });
}
