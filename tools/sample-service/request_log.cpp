/*
 * Renders the logged requests, oldest first, as the JSON array that the log control route sends.
 */
#include "request_log.h"

namespace sample_service {

Json RequestLog::toJson() const
{
    Json out = Json::array();
    for (const Request &r : m_entries) {
        Json headers = Json::object();
        for (const auto &[name, value] : r.headers) {
            // Asking for an unseen name creates a null slot, which takes the first value as it is;
            // a repeat finds a text there, so the values a and b become "a, b".
            Json &slot = headers[name.toStdString()];
            slot =
                slot.is_string() ? slot.get<std::string>() + ", " + value.toStdString() : value.toStdString();
        }
        out.push_back({{"method", r.method.toStdString()},
                       {"path", r.path.toStdString()},
                       {"query", r.query.toStdString()},
                       {"headers", std::move(headers)},
                       {"body", r.body.toStdString()}});
    }
    return out;
}

} // namespace sample_service
