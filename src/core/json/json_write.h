#pragma once

// JSON writing keeps the order of keys as inserted and the kind of numbers (3.0 stays 3.0), so that
// readers of the first characters of a file find the members that were written first.

#include <nlohmann/json.hpp>

#include <QString>
#include <QStringList>

#include <string>
#include <string_view>
#include <vector>

namespace json {

using Ordered = nlohmann::ordered_json;

inline std::string toStd(const QString &s)
{
    return s.toStdString();
}
Ordered fromStringList(const QStringList &list);

// An empty object with room for `members` members, for objects written many times over.
inline Ordered objectWithRoom(size_t members)
{
    Ordered out = Ordered::object();
    out.get_ref<Ordered::object_t &>().reserve(members);
    return out;
}

// Compact JSON text.
std::string dump(const Ordered &value);

// The object `head` with one more member `key` whose value is the array of the given raw JSON texts,
// each inserted as it is. Raw texts must be valid JSON values.
std::string withRawArray(const Ordered &head, std::string_view key, const std::vector<std::string> &rawItems);

} // namespace json
