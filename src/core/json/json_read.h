#pragma once

// Tolerant readers of service and stored JSON:
// - whole numbers: a number is truncated toward zero; a text holding a decimal number (sign, a
//   fraction and surrounding blanks allowed) is parsed and truncated; anything else (an object or an
//   array too), and a missing value, reads as 0;
// - reals: a number, or a decimal text (sign, fraction, exponent); anything else reads as 0;
// - texts: missing or null gives the default; any other value gives its text form;
// - a key that comes twice in one object: the last value wins (a null there counts as absent).
// NaN, infinities and values out of range read as the default.

#include "core/json/json_document.h"

#include <QString>

#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace json {

using Value = std::optional<Element>;

// The member's value; absent when obj is no object, the key is missing or its last value is null.
Value member(Element obj, std::string_view key);
// "A or B": the first key whose value is present and not null.
Value member(Element obj, std::initializer_list<std::string_view> keys);

bool isObject(const Value &v);
bool isArray(const Value &v);
bool isString(const Value &v);
bool isNumber(const Value &v);

qint64 toInt(const Value &v, qint64 fallback = 0);
double toReal(const Value &v, double fallback = 0.0);
QString toText(const Value &v, const QString &fallback = QString());
// true/false for booleans, otherwise the fallback.
bool toBool(const Value &v, bool fallback = false);

// Parsers of the text forms above; nullopt when the text does not parse.
std::optional<qint64> parseInt(std::string_view text);
std::optional<double> parseReal(std::string_view text);

// The text form of a value: a string as it is, anything else as compact JSON ("3.0" stays "3.0").
QString textForm(Element v);
// Compact JSON text of a value, members in their original order.
std::string compact(Element v);

// The object elements of an array (other elements skipped); empty for a non-array.
std::vector<Element> objects(const Value &array);
// The first `limit` object elements of an array: the rest of the array is not looked at.
std::vector<Element> objects(const Value &array, size_t limit);
// The elements of an array; empty for a non-array.
std::vector<Element> elements(const Value &array);
// The first `limit` elements of an array.
std::vector<Element> elements(const Value &array, size_t limit);

// The members of obj under the given keys, found in one pass over its members, read as member()
// reads them: the last occurrence of a key wins, and a null there counts as absent. Cheaper than one
// member() per key, each of which scans the object.
template <size_t N>
std::array<Value, N> pick(Element obj, const std::array<std::string_view, N> &keys)
{
    std::array<Value, N> out{};
    simdjson::dom::object o;
    if (obj.get_object().get(o) != simdjson::SUCCESS)
        return out;
    for (auto field : o) {
        for (size_t i = 0; i < N; ++i) {
            if (field.key.size() == keys[i].size() && field.key == keys[i]) {
                out[i] = field.value.is_null() ? Value() : Value(field.value);
                break;
            }
        }
    }
    return out;
}

inline qint64 readInt(Element obj, std::string_view key)
{
    return toInt(member(obj, key));
}
inline double readReal(Element obj, std::string_view key)
{
    return toReal(member(obj, key));
}
inline QString readText(Element obj, std::string_view key, const QString &fallback = QString())
{
    return toText(member(obj, key), fallback);
}

inline QString toQString(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

} // namespace json
