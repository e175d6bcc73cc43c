/*
 * Turns the JSON of a control call into a Scenario and decides which scenario, if any, meets a
 * request. Parsing reads the shared fields first and gathers their type errors in one text, then
 * checks ranges, and builds the scripted reply last, so a rejected object never reaches the queue.
 * The queue is served in order with one count used per request, beside a second list of dropped
 * requests that lets one count cover a client's own resend.
 */
#include "scenario_control.h"

#include "hostile_forms.h"

namespace sample_service {

namespace {

// {"pad":""} is the smallest object of this shape.
constexpr int kMinimumSizedBody = 10;

// size must be at least kMinimumSizedBody: 12 gives the ten fixed characters and two of padding,
// while a smaller value than ten would ask for a negative run.
QByteArray sizedBody(int size)
{
    QByteArray body = "{\"pad\":\"";
    body += QByteArray(size - kMinimumSizedBody, 'x');
    body += "\"}";
    return body;
}

std::optional<QString> readText(const Json &obj, const char *key, QString *error)
{
    const auto it = obj.find(key);
    if (it == obj.end())
        return std::nullopt;
    // A missing key and a wrong type both give no value; the error text alone tells them apart, so
    // a caller that applies a default must look at error afterwards.
    if (!it->is_string()) {
        *error = QStringLiteral("\"%1\" must be a text").arg(QLatin1String(key));
        return std::nullopt;
    }
    return QString::fromStdString(it->get<std::string>());
}

std::optional<int> readInt(const Json &obj, const char *key, QString *error)
{
    const auto it = obj.find(key);
    if (it == obj.end())
        return std::nullopt;
    if (!it->is_number_integer()) {
        *error = QStringLiteral("\"%1\" must be a whole number").arg(QLatin1String(key));
        return std::nullopt;
    }
    return it->get<int>();
}

} // namespace

bool Scenario::matches(const Request &request) const
{
    if (!method.isEmpty() && method != request.method)
        return false;
    return prefix ? request.path.startsWith(path) : request.path == path;
}

std::variant<Scenario, QString> ScenarioControl::parse(const QByteArray &body)
{
    // With exceptions off, malformed JSON becomes a discarded value, which is no object and fails
    // the next test.
    const Json obj = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (!obj.is_object())
        return QStringLiteral("the scenario must be a JSON object");

    QString error;
    Scenario s;
    s.method = readText(obj, "method", &error).value_or(QString()).toUpper().toLatin1();
    s.path = readText(obj, "path", &error).value_or(QString());
    // A lone "*" leaves an empty path with prefix set, which every request path starts with; that
    // is why the check for a required path below lets it through.
    if (s.path.endsWith(u'*')) {
        s.prefix = true;
        s.path.chop(1);
    }
    s.count = readInt(obj, "count", &error).value_or(1);
    s.delayMs = readInt(obj, "delayMs", &error).value_or(0);
    // A drop that is not a boolean counts as false and is not reported, unlike a wrong type in the
    // fields read above.
    if (const auto it = obj.find("drop"); it != obj.end())
        s.drop = it->is_boolean() && it->get<bool>();

    const std::optional<int> status = readInt(obj, "status", &error);
    const std::optional<QString> message = readText(obj, "message", &error);
    const std::optional<QString> reason = readText(obj, "reason", &error);
    const std::optional<QString> kind = readText(obj, "body", &error);
    s.mangle = readText(obj, "mangle", &error).value_or(QString());
    s.transport = readText(obj, "transport", &error).value_or(QString());
    // One check covers all the reads so far. A later error overwrites an earlier one, so the
    // caller sees the last.
    if (!error.isEmpty())
        return error;
    if (s.mangle == u"swell") {
        s.swellBytes = readInt(obj, "size", &error).value_or(0);
        if (!error.isEmpty() || s.swellBytes < 1)
            return QStringLiteral("\"size\" must be a whole number of at least 1");
    } else if (!s.mangle.isEmpty() && !hostile::knownMangle(s.mangle)) {
        return QStringLiteral("unknown \"mangle\": %1").arg(s.mangle);
    }
    if (!s.transport.isEmpty() && s.transport != u"reset" && s.transport != u"redirectLoop" &&
        s.transport != u"badGzip")
        return QStringLiteral("unknown \"transport\": %1").arg(s.transport);
    if (s.path.isEmpty() && !s.prefix)
        return QStringLiteral("\"path\" is required");
    if (s.count < 1 || s.delayMs < 0)
        return QStringLiteral("\"count\" must be at least 1 and \"delayMs\" not negative");

    if (!status && !message && !reason && !kind)
        return s;
    // A status alone gives that status with an empty body, and a body kind alone gives 200.
    // message and reason go into the reply just when no kind is given.
    Response r = Response::empty(status.value_or(200));
    if (!kind) {
        Json fields = Json::object();
        if (message)
            fields["message"] = message->toStdString();
        if (reason)
            fields["reason"] = reason->toStdString();
        if (!fields.empty())
            r.body = dumpJson(fields);
    } else if (*kind == u"blank") {
        r.body = "  \n\t \r\n  ";
    } else if (*kind == u"nonjson") {
        r = Response::text("gateway-page", r.status);
    } else if (*kind == u"invalidUtf8") {
        r.body = "{\"name\":\"\xC3\x28\xFF\xFE\"}";
    } else if (*kind == u"size") {
        const int size = readInt(obj, "size", &error).value_or(0);
        if (!error.isEmpty() || size < kMinimumSizedBody)
            return QStringLiteral("\"size\" must be a whole number of at least %1").arg(kMinimumSizedBody);
        r.body = sizedBody(size);
    } else if (*kind == u"html") {
        r.contentType = "text/html; charset=utf-8";
        r.body = hostile::loginPage();
    } else if (*kind == u"deep") {
        const int depth = readInt(obj, "depth", &error).value_or(0);
        if (!error.isEmpty() || depth < 1)
            return QStringLiteral("\"depth\" must be a whole number of at least 1");
        r.body = hostile::nested(depth);
    } else if (*kind == u"raw") {
        const std::optional<QString> raw = readText(obj, "rawBody", &error);
        if (!raw)
            return QStringLiteral("\"rawBody\" must be a text");
        r.body = raw->toUtf8();
    } else {
        return QStringLiteral("unknown \"body\": %1").arg(*kind);
    }
    s.response = std::move(r);
    return s;
}

void ScenarioControl::clear()
{
    m_scenarios.clear();
    m_droppedOnce.clear();
}

std::optional<Scenario> ScenarioControl::take(const Request &request)
{
    // This list comes first so that a resend uses no count of a scenario. With count 2 and drop,
    // four identical requests are dropped: the first and third use the counts, the second and
    // fourth are their repeats, and the fifth gets through.
    for (qsizetype i = 0; i < m_droppedOnce.size(); ++i) {
        const Request &dropped = m_droppedOnce[i];
        if (dropped.method == request.method && dropped.path == request.path &&
            dropped.query == request.query && dropped.body == request.body) {
            m_droppedOnce.removeAt(i);
            // This scenario has no delay, so the repeat is dropped at once even when the first
            // drop was delayed.
            Scenario resend;
            resend.drop = true;
            return resend;
        }
    }
    for (qsizetype i = 0; i < m_scenarios.size(); ++i) {
        if (!m_scenarios[i].matches(request))
            continue;
        // Copied before the count goes down, since removeAt destroys the entry once the count
        // reaches zero.
        Scenario taken = m_scenarios[i];
        if (--m_scenarios[i].count == 0)
            m_scenarios.removeAt(i);
        if (taken.drop)
            m_droppedOnce.append(request);
        return taken;
    }
    return std::nullopt;
}

} // namespace sample_service
