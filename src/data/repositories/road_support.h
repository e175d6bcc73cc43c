#pragma once

// Pieces shared by the roads behind StatsRepository; not for other callers.

#include "data/models/raw_record.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <exception>
#include <memory>

namespace road_support {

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

// True while `at` is less than `lifetimeMs` before the current clock's now.
bool youngerThan(const QDateTime &at, qint64 lifetimeMs);

// One path segment: "#" travels as %23, "/" and "?" cannot split the path.
QString pathSegment(const QString &text);

} // namespace road_support
