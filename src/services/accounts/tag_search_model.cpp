#include "services/accounts/tag_search_model.h"

#include "data/api_exception.h"
#include "data/repositories/road_support.h"

#include <QPointer>

TagSearchModel::TagSearchModel(SearchFn search, QObject *parent) : QObject(parent), m_search(std::move(search)) {}

TagSearchModel::~TagSearchModel()
{
    cancelDebounce();
}

bool TagSearchModel::longEnough(const QString &text)
{
    QString bare = text.trimmed();
    bare.remove(QLatin1Char('#'));
    return bare.size() >= kMinQuery;
}

bool TagSearchModel::queryLongEnough() const
{
    return longEnough(m_rawQuery);
}

void TagSearchModel::cancelDebounce()
{
    if (m_debounce && m_debounceScheduler)
        m_debounceScheduler->cancel(m_debounce);
    m_debounce = 0;
    m_debounceScheduler = nullptr;
}

void TagSearchModel::setQuery(const QString &text)
{
    cancelDebounce();
    m_rawQuery = text;
    m_hits.reset();
    m_failure.reset();
    m_searching = false;
}

void TagSearchModel::schedule()
{
    if (m_closed)
        return;
    cancelDebounce();
    m_searching = true;
    const QString q = query();
    QPointer<TagSearchModel> self(this);
    m_debounceScheduler = &Scheduler::current();
    m_debounce = m_debounceScheduler->schedule(kDebounceMs, [self, q] {
        if (!self)
            return;
        self->m_debounce = 0;
        self->m_debounceScheduler = nullptr;
        auto task = self->searchRemote(q);
    });
}

QCoro::Task<void> TagSearchModel::searchRemote(QString q)
{
    QPointer<TagSearchModel> self(this);
    QList<SearchHit> results;
    std::optional<QString> failure;
    try {
        if (m_search)
            results = co_await m_search(q);
    } catch (const ApiException &e) {
        results.clear();
        failure = e.message();
    } catch (...) {
        results.clear();
        failure = road_support::unexpectedReplyMessage();
    }
    // A later query owns the searching flag and has its own timer.
    if (!self || self->m_closed || q != self->query())
        co_return;
    self->m_hits = std::move(results);
    self->m_failure = std::move(failure);
    self->m_searching = false;
    emit self->answered();
}

void TagSearchModel::close()
{
    m_closed = true;
    cancelDebounce();
}
