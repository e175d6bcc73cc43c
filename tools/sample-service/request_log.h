#pragma once

// Every request the service answered (control routes aside), in arrival order. Lives in memory only:
// bodies may carry secrets and never reach the console.

#include "http_message.h"

namespace sample_service {

class RequestLog {
public:
    void append(const Request &request) { m_entries.append(request); }
    void clear() { m_entries.clear(); }

    // [{"method","path","query","headers":{lower-case name: value},"body"}]; repeated headers are
    // joined with ", ".
    Json toJson() const;

private:
    QList<Request> m_entries;
};

} // namespace sample_service
