/*
 * Carries out the support page's two actions, recording a usage event before each. The Pix copy
 * raises a flag that a scheduled callback lowers again, while the page link goes to the system and
 * falls back to the clipboard.
 */
#include "services/donation_screen_state.h"

#include "core/app_config.h"
#include "core/time/clock.h"
#include "platform/clipboard.h"
#include "platform/url_launcher.h"
#include "services/usage/usage.h"

#include <QPointer>
#include <QUrl>

DonationScreenState::DonationScreenState(QObject *parent) : QObject(parent) {}

void DonationScreenState::copyPix()
{
    Usage::instance().action(QStringLiteral("donate_open"), QStringLiteral("pix"));
    Clipboard::current().setText(AppConfig::donationPixCode());
    m_copied = true;
    emit changed();
    const QPointer<DonationScreenState> self(this);
    // Earlier timers are not cancelled: after copies at 0 s and 3 s, the first clears the flag at
    // 4 s and the second finds it down.
    Scheduler::current().schedule(kCopiedMs, [self] {
        if (self && self->m_copied) {
            self->m_copied = false;
            emit self->changed();
        }
    });
}

void DonationScreenState::openStreamlabs()
{
    Usage::instance().action(QStringLiteral("donate_open"), QStringLiteral("paypal"));
    const QString address = AppConfig::donationPageUrl();
    const QUrl url(address, QUrl::StrictMode);
    const bool parsed = url.isValid() && !url.scheme().isEmpty() && !url.host().isEmpty();
    if (parsed && UrlLauncher::current().open(url))
        return;
    Clipboard::current().setText(address);
    emit pageLinkCopied();
}
