/*
 * Builds JSON text with nlohmann's ordered type; withRawArray() joins already serialised items by
 * hand, so they are not parsed again.
 */
#include "core/json/json_write.h"

namespace json {

Ordered fromStringList(const QStringList &list)
{
    Ordered out = Ordered::array();
    for (const QString &s : list)
        out.push_back(s.toStdString());
    return out;
}

std::string dump(const Ordered &value)
{
    // Invalid UTF-8 inside strings is replaced instead of throwing.
    return value.dump(-1, ' ', false, Ordered::error_handler_t::replace);
}

std::string withRawArray(const Ordered &head, std::string_view key, const std::vector<std::string> &rawItems)
{
    // A head that is not an object counts as empty: {"a":1} with key "b" and items 1 and 2 gives
    // {"a":1,"b":[1,2]}.
    std::string out = head.is_object() && !head.empty() ? dump(head) : std::string("{}");
    out.pop_back(); // the closing brace
    // After an empty head only the opening brace is left, and a comma there would be invalid JSON.
    if (out.size() > 1)
        out.push_back(',');
    out += dump(Ordered(std::string(key)));
    out += ":[";
    for (size_t i = 0; i < rawItems.size(); ++i) {
        if (i)
            out.push_back(',');
        out += rawItems[i];
    }
    out += "]}";
    return out;
}

} // namespace json
