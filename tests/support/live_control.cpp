/*
 * Drives the sample service over HTTP and blocks until it has answered. postControl and getControl
 * go through sendControl, which turns a bad status or a body that is not JSON into a test failure
 * and a null document. setLiveControl reads the state out of the answer, and freezeClockAtWar
 * moves the service's clock again and again, asking the API after each move, so the last move
 * decides where the clock stands.
 */
#include "support/live_control.h"

#include "core/json/json_read.h"
#include "core/time/iso8601.h"
#include "support/sample_service.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace testsupport {

namespace {

json::Document sendControl(const QByteArray &verb, const QString &route, const QByteArray &body)
{
    const QString base = serviceUrl();
    if (base.isEmpty())
        return json::Document();
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(base + route));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    // A stalled transfer is aborted after 10 s, which also emits finished and so ends the loop
    // below.
    request.setTransferTimeout(10000);
    QNetworkReply *reply = manager.sendCustomRequest(request, verb, body);
    QEventLoop loop;
    // Connecting after the request was sent misses nothing, as the signal comes through the event
    // loop, which runs only from exec() on.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray answer = reply->readAll();
    // Without an HTTP answer the attribute is empty and gives 0, so a connection error takes the
    // failure path too.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Answer and status have been copied out, and the reply goes before the manager that made it.
    delete reply;
    if (status != 200) {
        ADD_FAILURE() << verb.constData() << ' ' << route.toStdString() << " answered " << status << ": "
                      << answer.constData();
        return json::Document();
    }
    auto doc = json::Document::parse(answer.toStdString());
    if (!doc) {
        ADD_FAILURE() << route.toStdString() << " answered no JSON: " << answer.constData();
        return json::Document();
    }
    return *doc;
}

} // namespace

json::Document postControl(const QString &route, const json::Ordered &body)
{
    return sendControl("POST", route, QByteArray::fromStdString(json::dump(body)));
}

json::Document getControl(const QString &route)
{
    return sendControl("GET", route, QByteArray());
}

LiveControlState setLiveControl(const json::Ordered &settings)
{
    const json::Document reply = postControl(QStringLiteral("/_control/live"), settings);
    const json::Element root = reply.root();
    LiveControlState out;
    out.at = QDateTime::fromString(json::readText(root, "at"), Qt::ISODateWithMs);
    if (const json::Value batch = json::member(root, "batch"))
        out.batch = int(json::toInt(batch));
    out.leagueClan = json::readText(root, "leagueClan");
    for (const json::Element &tag : json::elements(json::member(root, "clans")))
        out.clans.append(json::textForm(tag));
    return out;
}

LiveControlState setLiveClock(const QDateTime &at)
{
    // Sent in UTC, so the instant does not depend on the time zone of the test machine.
    return setLiveControl({{"at", at.toUTC().toString(Qt::ISODateWithMs).toStdString()}});
}

QDateTime freezeClockAtWar(const QString &tag)
{
    return freezeClockAtWar(QStringList{tag});
}

QDateTime freezeClockAtWar(const QStringList &tags)
{
    // The latest start of the clans' wars at that instant, when every one is in its battle day.
    const auto battleStart = [&tags](const QDateTime &at) -> std::optional<QDateTime> {
        // Every probe moves the clock, also one that ends in nullopt.
        setLiveClock(at);
        QDateTime latest;
        for (QString encoded : tags) {
            // A bare # would start the fragment of the URL and cut off the rest of the route.
            encoded.replace(u'#', QStringLiteral("%23"));
            const ServiceReply reply = sendToApi("GET", QStringLiteral("/clans/") + encoded + QStringLiteral("/war/live"));
            const json::Document war = json::Document::parseOrNull(reply.body.toStdString());
            // One clan outside its battle day rules out the instant for all of them.
            if (json::readText(war.root(), "state") != QLatin1String("inWar"))
                return std::nullopt;
            // An unreadable start is passed over. The result may then be an invalid date, which
            // still means that all clans are in battle, unlike nullopt.
            const std::optional<QDateTime> start = iso8601::parse(json::readText(war.root(), "startTime"));
            if (start && (!latest.isValid() || *start > latest))
                latest = *start;
        }
        return latest;
    };
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Hour steps meet every battle day (24 h) of the 72 h cycle, and the overlaps of several.
    for (int step = 0; step <= 72; ++step) {
        QDateTime at = now.addSecs(qint64(step) * 3600);
        const std::optional<QDateTime> start = battleStart(at);
        if (!start)
            continue;
        // Later in a battle day met near its start, so that attacks have been made.
        if (step > 0 && start->isValid() && at < start->addSecs(6 * 3600)) {
            // A war that began at 14:20 and was met at 15:00 is tried again at 20:20. If a clan's
            // battle day is over by then, the clock goes back to 15:00, because the probe has
            // moved it.
            const QDateTime later = start->addSecs(6 * 3600);
            if (battleStart(later))
                at = later;
            else
                setLiveClock(at);
        }
        // The clock already stands here, set by the last probe or by the step back.
        return at;
    }
    ADD_FAILURE() << "no battle day of " << tags.join(QStringLiteral(", ")).toStdString() << " within a cycle";
    return QDateTime();
}

} // namespace testsupport
