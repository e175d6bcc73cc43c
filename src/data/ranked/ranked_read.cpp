/*
 * Converts optional JSON values into the integers, texts, flags, lists and instants that the
 * ranked models are built from. Both integer readers go through integerOf and differ only in
 * whether a failure becomes 0 or absent; both time readers go through parsedTime and differ only
 * in one flag. The others mostly delegate to the json helpers. No state is kept, so calls can come
 * in any order.
 */
#include "data/ranked/ranked_read.h"

#include "core/saturating.h"
#include "core/time/iso8601.h"

#include <cmath>
#include <limits>

namespace ranked_read {

namespace {

std::optional<qint64> numberValue(json::Element e)
{
    switch (e.type()) {
    case simdjson::dom::element_type::INT64:
        return e.get_int64().value_unsafe();
    case simdjson::dom::element_type::UINT64: {
        const quint64 u = e.get_uint64().value_unsafe();
        // Clamped before the cast, because an unsigned value above the signed maximum would
        // otherwise turn negative.
        return u > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(u);
    }
    case simdjson::dom::element_type::DOUBLE: {
        const double d = e.get_double().value_unsafe();
        // Checked before truncation so that a non-finite number reads as none instead of reaching
        // the saturating conversion. A finite -3.9 becomes -3.
        if (!std::isfinite(d))
            return std::nullopt;
        return saturating::fromReal(std::trunc(d));
    }
    default:
        return std::nullopt;
    }
}

std::optional<qint64> integerOf(json::Element e)
{
    if (e.is_number())
        return numberValue(e);
    if (e.is_string())
        return json::parseInt(e.get_string().value_unsafe());
    // Booleans, lists and objects: their text form never holds a bare integer.
    return std::nullopt;
}

std::optional<RankedInstant> parsedTime(const json::Value &v, bool bareDateIsUtc)
{
    if (!v)
        return std::nullopt;
    // text is only a view: for a non-string it points into scratch, which therefore has to live
    // until the parse at the end.
    std::string_view text;
    std::string scratch;
    if (v->is_string()) {
        text = v->get_string().value_unsafe();
    } else {
        scratch = json::compact(*v);
        text = scratch;
    }
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    // The trim belongs to the time() path alone. With the flag set, surrounding blanks count
    // toward the 10 characters tested below, so a padded bare date is not completed to midnight
    // UTC.
    if (!bareDateIsUtc) {
        while (!text.empty() && blank(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && blank(text.back()))
            text.remove_suffix(1);
    }
    if (text.empty())
        return std::nullopt;
    if (bareDateIsUtc && text.size() == 10) {
        std::string withTime(text);
        withTime += "T00:00:00Z";
        return iso8601::parseMicros(std::string_view(withTime));
    }
    return iso8601::parseMicros(text);
}

} // namespace

qint64 i(const json::Value &v)
{
    return v ? integerOf(*v).value_or(0) : 0;
}

std::optional<qint64> iOrNull(const json::Value &v)
{
    return v ? integerOf(*v) : std::nullopt;
}

double real(const json::Value &v)
{
    return json::toReal(v);
}

std::optional<QString> s(const json::Value &v)
{
    if (!v)
        return std::nullopt;
    return json::textForm(*v);
}

QString textOrEmpty(const json::Value &v)
{
    return v ? json::textForm(*v) : QString();
}

std::optional<QString> textOnly(const json::Value &v)
{
    if (!json::isString(v))
        return std::nullopt;
    return json::textForm(*v);
}

bool flag(const json::Value &v)
{
    return json::toBool(v, false);
}

std::vector<json::Element> l(const json::Value &v)
{
    return json::objects(v);
}

json::Value m(const json::Value &v)
{
    return json::isObject(v) ? v : json::Value();
}

std::optional<RankedInstant> time(const json::Value &v)
{
    return parsedTime(v, false);
}

std::optional<RankedInstant> date(const json::Value &v)
{
    return parsedTime(v, true);
}

QString normalizeRankedTag(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return t;
    qsizetype hashes = 0;
    // Counting the whole run turns "##abc" into "#ABC"; a text made only of "#" signs comes out as
    // a single "#".
    while (hashes < t.size() && t[hashes] == u'#')
        ++hashes;
    return QLatin1Char('#') + t.mid(hashes).toUpper();
}

QString tag(const json::Value &v)
{
    return normalizeRankedTag(textOrEmpty(v));
}

} // namespace ranked_read
