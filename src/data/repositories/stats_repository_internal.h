#pragma once

// Pieces shared by the files of StatsRepository; not for other callers.

#include "data/models/raw_record.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <memory>

namespace stats_repository_detail {

// The identity under which the records of several clans are merged.
QString mergeIdentity(const RawRecord &record);

// The outcome of one of several fetches awaited together, and when it settled (from 1).
struct Settled {
    RawRecords records;
    std::exception_ptr error;
    quint64 order = 0;
};
QCoro::Task<Settled> settle(QCoro::Task<RawRecords> task, std::shared_ptr<quint64> counter);

// The error text of a reply that is not what its request expects.
QString unexpectedReplyMessage();

} // namespace stats_repository_detail
