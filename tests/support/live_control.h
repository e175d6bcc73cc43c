#pragma once

// Control routes of the sample service's live wars and push channel, reached synchronously like
// the rest of sample_service.h. A failure (no service, a status other than 200, a body that is not
// JSON) is reported to the running test with ADD_FAILURE and gives the document null.

#include "core/json/json_document.h"
#include "core/json/json_write.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace testsupport {

// Sends the JSON body to a route under the service's root, e.g. "/_control/live".
json::Document postControl(const QString &route, const json::Ordered &body);
json::Document getControl(const QString &route);

struct LiveControlState {
    QDateTime at;
    std::optional<int> batch;
    QString leagueClan;
    QStringList clans; // the sample clans, "#2PQ8" first
};
// Posts the settings to "/_control/live" (members left out keep their value) and gives the state
// the service answers.
LiveControlState setLiveControl(const json::Ordered &settings);
// Stops the service's live clock at the instant.
LiveControlState setLiveClock(const QDateTime &at);

// Stops the live clock where the clan's live war (and so its war under way on the wars route) is in
// its battle day, with attacks made: now when its battle day holds now, else some hours into its
// next battle day. Gives the instant; invalid (and a test failure) when none is found. With several
// clans, an instant where every one of them is in its battle day.
QDateTime freezeClockAtWar(const QString &tag);
QDateTime freezeClockAtWar(const QStringList &tags);

} // namespace testsupport
