/*
 * Reads loosely typed JSON values, giving a fallback instead of an error when a value is absent or
 * does not convert. Lookups yield an optional element in which a missing key, a null and a
 * non-object parent look the same, and the converters and list readers take that optional
 * directly, so calls can be chained without checks. Numbers may also arrive as text, which goes
 * through the strict parsers here. Elements are views into a parsed document, which must outlive
 * them.
 */
#include "core/json/json_read.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace json {

namespace {

std::string_view trimmed(std::string_view s)
{
    auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Drops the fraction toward zero, so -2.9 gives -2; NaN, infinities and values outside the qint64
// range give nothing.
std::optional<qint64> truncated(double d)
{
    if (!std::isfinite(d))
        return std::nullopt;
    const double t = std::trunc(d);
    // 2^63 is exactly representable; anything at or beyond it is out of range.
    if (t >= 9223372036854775808.0 || t < -9223372036854775808.0)
        return std::nullopt;
    return qint64(t);
}

} // namespace

Value member(Element obj, std::string_view key)
{
    simdjson::dom::object o;
    if (obj.get_object().get(o) != simdjson::SUCCESS)
        return std::nullopt;
    // A key sent twice: the last value wins, as with the service's own writers.
    Value found;
    for (auto field : o) {
        // A later null also replaces an earlier value, so {"a":1,"a":null} reads as absent.
        if (field.key.size() == key.size() && field.key == key)
            found = field.value.is_null() ? Value() : Value(field.value);
    }
    return found;
}

Value member(Element obj, std::initializer_list<std::string_view> keys)
{
    for (auto key : keys) {
        // The order of the keys is their priority; a key that is present but null counts as absent
        // and the next one is tried.
        if (auto v = member(obj, key))
            return v;
    }
    return std::nullopt;
}

bool isObject(const Value &v)
{
    return v && v->is_object();
}
bool isArray(const Value &v)
{
    return v && v->is_array();
}
bool isString(const Value &v)
{
    return v && v->is_string();
}
bool isNumber(const Value &v)
{
    return v && v->is_number();
}

std::optional<qint64> parseInt(std::string_view text)
{
    text = trimmed(text);
    bool negative = false;
    // The sign is taken off by hand because from_chars accepts no "+" and the magnitude is read as
    // unsigned. A second sign, as in "+-5", is refused below.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.front() == '+' || text.front() == '-')
        return std::nullopt;
    quint64 magnitude = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // The whole text must be used up, so "12abc" gives nothing rather than 12.
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    constexpr quint64 limit = quint64(std::numeric_limits<qint64>::max());
    if (negative) {
        // The negative range reaches one further than the positive one. The magnitude 2^63 is
        // returned as the minimum directly, since it does not fit a qint64 that could then be
        // negated.
        if (magnitude > limit + 1)
            return std::nullopt;
        return magnitude == limit + 1 ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
    }
    if (magnitude > limit)
        return std::nullopt;
    return qint64(magnitude);
}

std::optional<double> parseReal(std::string_view text)
{
    text = trimmed(text);
    // from_chars reads a leading "-" itself but not a "+".
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return std::nullopt;
    double d = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
    // from_chars also accepts "inf" and "nan", which the finite check turns away.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(d))
        return std::nullopt;
    return d;
}

qint64 toInt(const Value &v, qint64 fallback)
{
    if (!v)
        return fallback;
    switch (v->type()) {
    case simdjson::dom::element_type::INT64:
        return v->get_int64().value_unsafe();
    case simdjson::dom::element_type::UINT64: {
        const quint64 u = v->get_uint64().value_unsafe();
        // An unsigned value above the qint64 maximum gives the fallback instead of wrapping to a
        // negative number.
        return u > quint64(std::numeric_limits<qint64>::max()) ? fallback : qint64(u);
    }
    case simdjson::dom::element_type::DOUBLE:
        return truncated(v->get_double().value_unsafe()).value_or(fallback);
    case simdjson::dom::element_type::STRING: {
        const std::string_view text = v->get_string().value_unsafe();
        // Whole numbers are tried first because a double is exact only up to 2^53:
        // "9007199254740993" would lose its last digit on the way through parseReal().
        if (const auto whole = parseInt(text))
            return *whole;
        // "12.5", " +3.0 ": a decimal text reads as its number, truncated.
        if (const auto real = parseReal(text))
            return truncated(*real).value_or(fallback);
        return fallback;
    }
    default:
        return fallback;
    }
}

double toReal(const Value &v, double fallback)
{
    if (!v)
        return fallback;
    if (v->is_number()) {
        double d = 0;
        // get_double() converts integers too, so 3 reads as 3.0.
        if (v->get_double().get(d) != simdjson::SUCCESS || !std::isfinite(d))
            return fallback;
        return d;
    }
    if (v->is_string())
        return parseReal(v->get_string().value_unsafe()).value_or(fallback);
    return fallback;
}

QString toText(const Value &v, const QString &fallback)
{
    if (!v)
        return fallback;
    // The fallback stands in for an absent value alone; a number or object that is present comes
    // back as its JSON text.
    return textForm(*v);
}

bool toBool(const Value &v, bool fallback)
{
    // No conversion takes place: 1 and "true" both give the fallback.
    if (!v || !v->is_bool())
        return fallback;
    return v->get_bool().value_unsafe();
}

QString textForm(Element v)
{
    // A string gives its content without quotes or escapes; other types give their compact JSON.
    if (v.is_string())
        return toQString(v.get_string().value_unsafe());
    return QString::fromStdString(simdjson::minify(v));
}

std::string compact(Element v)
{
    return simdjson::minify(v);
}

std::vector<Element> objects(const Value &array)
{
    return objects(array, std::numeric_limits<size_t>::max());
}

std::vector<Element> objects(const Value &array, size_t limit)
{
    std::vector<Element> out;
    if (!isArray(array))
        return out;
    const simdjson::dom::array items = array->get_array().value_unsafe();
    for (Element e : items) {
        // The limit counts the objects kept, not the items looked at: [1,{},{}] with limit 1 gives
        // the first object. Testing before the push makes a limit of 0 give an empty list.
        if (out.size() >= limit)
            break;
        if (e.is_object())
            out.push_back(e);
    }
    return out;
}

std::vector<Element> elements(const Value &array)
{
    return elements(array, std::numeric_limits<size_t>::max());
}

std::vector<Element> elements(const Value &array, size_t limit)
{
    std::vector<Element> out;
    if (!isArray(array))
        return out;
    const simdjson::dom::array items = array->get_array().value_unsafe();
    for (Element e : items) {
        if (out.size() >= limit)
            break;
        // Items of every type are kept, nulls included, so without a limit the positions match
        // those in the array.
        out.push_back(e);
    }
    return out;
}

} // namespace json
