#pragma once

// Pieces shared by the roads behind StatsRepository; not for other callers.

#include "core/json/json_document.h"
#include "data/models/raw_record.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <exception>
#include <memory>

namespace road_support {

// The identity under which the records of several clans are merged: the clan tag in its request form
// (empty when it is junk) "_" the start time (else the war key).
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
// The {"status": text} object the client makes of a body that is not JSON (a login page, a
// gateway's notice): never a reply of any route.
bool isTextPage(const json::Document &reply);
// Throw ApiException with the unexpected-reply text unless the reply's root is an object that is no
// text page, or an array.
void requireObject(const json::Document &reply);
// Whether a failure is of the reply itself (one that is no data: not decodable, too large, of another
// shape) rather than of the request (transport, a status of 400 or more).
bool isReplyFault(const std::exception_ptr &failure);
void requireArray(const json::Document &reply);

// What a full sync does with the stored history, given how many records its reply offered, how many
// of them read, and how many are stored. A reply that offers none, or whose readable records are
// fewer than half of those stored, stands for no history: the stored one stays and the sync fails.
// One with records that do not read (junk among them) is merged into the stored history instead of
// replacing it, so that no stored war is lost to the junk. Otherwise the reply replaces the history.
enum class FullSync { replace, merge, refuse };
FullSync fullSyncOf(size_t offered, size_t read, size_t stored);

// True while `at` is less than `lifetimeMs` before the current clock's now.
bool youngerThan(const QDateTime &at, qint64 lifetimeMs);

// One path segment: "#" travels as %23, "/" and "?" cannot split the path.
QString pathSegment(const QString &text);

} // namespace road_support
