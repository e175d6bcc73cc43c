#pragma once

// The notice shown after a clan's wars were registered and its war log turned out to be private,
// so that only its league wars are followed.

#include <QString>

class OverlayHost;

namespace private_war_log_notice {

inline constexpr int kDurationMs = 7000;

// The message in the language in force.
QString privateWarLogLeagueMessage();

// Shows the message in a snack bar (Hub::body 13, white) for kDurationMs. Callers take the host
// (OverlayHost::of) before they wait for the registration, keep it in a QPointer and pass it here
// afterwards, so that the notice shows even when the calling view has gone; nothing without a host.
void showPrivateWarLogLeagueNotice(OverlayHost *messenger);

} // namespace private_war_log_notice
