#pragma once

// The remote search of a tag picker: one service search per pause in typing, and only the answer
// for the query still typed is kept. The owner tells it every edit (setQuery) and decides whether
// the edit is to be searched (schedule); it hears of an applied answer through `answered`.

#include "core/time/clock.h"
#include "data/models/profiles.h"
#include "state/saved_tags_state.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class TagSearchModel : public QObject {
    Q_OBJECT

public:
    using SearchFn = std::function<QCoro::Task<QList<SearchHit>>(QString query)>;

    static constexpr int kDebounceMs = 450;
    static constexpr int kMinQuery = 3;

    explicit TagSearchModel(SearchFn search, QObject *parent = nullptr);
    // Cancels the pending timer.
    ~TagSearchModel() override;

    // The text as typed, and trimmed.
    QString rawQuery() const { return m_rawQuery; }
    QString query() const { return m_rawQuery.trimmed(); }
    // The trimmed query has at least kMinQuery characters once every "#" is removed.
    bool queryLongEnough() const;
    static bool longEnough(const QString &text);
    // A search waits for its timer or its answer.
    bool searching() const { return m_searching; }
    // The answer for the current query; none before it came.
    std::optional<QList<SearchHit>> hits() const { return m_hits; }
    // Why the search for the current query failed (the error's message); none when it answered. A
    // failed search has no hits, and is not a search that found nothing.
    std::optional<QString> failure() const { return m_failure; }
    bool debouncePending() const { return m_debounce != 0; }

    // Cancels the pending timer, takes the text and forgets the answer and the searching flag.
    void setQuery(const QString &text);
    // Marks the current query as searching and starts the kDebounceMs timer that searches it.
    void schedule();
    // Runs the search for q; a failure gives no hits and its message as failure(). The answer is
    // applied only while the model is open and q is still the current query.
    QCoro::Task<void> searchRemote(QString q);
    // Cancels the timer; answers arriving later are dropped.
    void close();
    bool isClosed() const { return m_closed; }

signals:
    // An answer was applied.
    void answered();

private:
    void cancelDebounce();

    SearchFn m_search;
    QString m_rawQuery;
    bool m_searching = false;
    std::optional<QList<SearchHit>> m_hits;
    std::optional<QString> m_failure;
    Scheduler::Handle m_debounce = 0;
    Scheduler *m_debounceScheduler = nullptr;
    bool m_closed = false;
};

// The search field's state as a picker state shows it (the query as typed and trimmed, whether it
// is long enough, loading, a pending pause), read from the picker's TagSearchModel.
class TagSearchFront {
public:
    QString rawQuery() const { return m_search->rawQuery(); }
    QString query() const { return m_search->query(); }
    bool queryLongEnough() const { return m_search->queryLongEnough(); }
    bool searching() const { return m_search->searching(); }
    std::optional<QString> searchFailure() const { return m_search->failure(); }
    bool debouncePending() const { return m_search->debouncePending(); }
    TagSearchModel *search() const { return m_search; }

protected:
    explicit TagSearchFront(TagSearchModel *search) : m_search(search) {}
    ~TagSearchFront() = default;

    // The picker state's `changed` follows every applied answer and every change of the store.
    template <typename State>
    void forwardChanges(State *state, SavedTagsState *tags)
    {
        QObject::connect(m_search, &TagSearchModel::answered, state, &State::changed);
        if (tags)
            QObject::connect(tags, &SavedTagsState::changed, state, &State::changed);
    }

    TagSearchModel *m_search;
};

// The failure of a picker's add or registration.
namespace tag_picker {

struct Failure {
    QString message;
    // An ApiException with status 403.
    bool forbidden = false;
};

// Awaits the action on the text (none: nothing to await) and gives its failure: an ApiException's
// message, the text of a refused tag limit or of any other exception, empty for anything else.
QCoro::Task<std::optional<Failure>> attempt(std::function<QCoro::Task<void>(QString)> action, QString text);

// What the picker shows for the failure: its message without the first "Exception: ", or
// privateWarLog when it is forbidden or the message holds "403", or in lower case "forbidden",
// "proibido" and, with alsoAccessDenied, "access denied".
QString shownText(const Failure &failure, const QString &privateWarLog, bool alsoAccessDenied);

// What the picker is for: the texts name adding or comparing.
enum class Purpose { add, compare };

// What a picker says when its search found nothing for the query: the search's failure, or that
// nothing was found and how to go on (by tag when the query looks like one).
QString notFoundText(Purpose purpose, const QString &query, const QString &noun, bool isClan, bool tagLike,
                     const std::optional<QString> &searchFailure);

} // namespace tag_picker
