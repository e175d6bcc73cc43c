/*
 * Answers reads from the map in memory and turns changes into batched writes. A change alters the
 * map at once, joins the pending batch and, when no flush is scheduled or writing, starts a zero
 * timer. The flush takes that batch, hands persist() a copy of the whole map and resumes the
 * batch's waiters with the one outcome. The flush state is shared with the timer and the running
 * flush, so it outlives the store, and its null store pointer tells them that the store is gone.
 * Nothing here locks, so calls belong on the event-loop thread.
 */
#include "platform/coalescing_preferences_store.h"

#include <QTimer>

#include <coroutine>
#include <exception>
#include <vector>

// One group of changes that succeeds or fails together. It is held by shared_ptr from each waiting
// coroutine, so it may outlive the store.
struct CoalescingPreferencesStore::Batch {
    bool done = false;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> waiters;

    void complete(std::exception_ptr e)
    {
        // Set before anyone is resumed, so that a coroutine that awaits this batch from now on
        // goes straight on instead of joining a list nobody will resume.
        done = true;
        error = std::move(e);
        // Resumed coroutines run arbitrary caller code; the local list keeps the loop independent
        // of what they do to this batch.
        auto resume = std::move(waiters);
        for (auto h : resume)
            h.resume();
    }

    struct Awaiter {
        std::shared_ptr<Batch> batch;
        bool await_ready() const noexcept { return batch->done; }
        void await_suspend(std::coroutine_handle<> h) { batch->waiters.push_back(h); }
        void await_resume() const
        {
            if (batch->error)
                std::rethrow_exception(batch->error);
        }
    };
};

struct CoalescingPreferencesStore::FlushState {
    CoalescingPreferencesStore *store = nullptr; // null once the store is gone
    bool scheduled = false;
    bool writing = false;
    std::shared_ptr<Batch> pending;
};

namespace {

const char *kindName(const PreferencesValue &v)
{
    // The numbers are positions in the PreferencesValue variant: reordering its alternatives means
    // changing these cases too.
    switch (v.index()) {
    case 0:
        return "string";
    case 1:
        return "bool";
    case 2:
        return "int";
    default:
        return "string list";
    }
}

} // namespace

CoalescingPreferencesStore::CoalescingPreferencesStore() : m_flush(std::make_shared<FlushState>())
{
    m_flush->store = this;
}

CoalescingPreferencesStore::~CoalescingPreferencesStore()
{
    // Stops a running flush from touching the store after its current write. A batch still pending
    // here was not taken by a derived destructor, and persist() can no longer be called, so its
    // waiters get an error.
    m_flush->store = nullptr;
    if (auto batch = takePending())
        completeLater(std::move(batch),
                      std::make_exception_ptr(PreferencesError("preferences store closed before the write")));
}

// A missing key gives nullopt, but a value of another kind throws: getInt() on a key that holds
// the text "5" reports a string and converts nothing.
template <typename T>
std::optional<T> CoalescingPreferencesStore::get(const QString &key, const char *kind) const
{
    checkReadable();
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    if (const T *v = std::get_if<T>(&it.value()))
        return *v;
    throw PreferencesTypeError("preference \"" + key.toStdString() + "\" holds a " + kindName(it.value()) +
                               ", not a " + kind);
}

std::optional<QString> CoalescingPreferencesStore::getString(const QString &key) const
{
    return get<QString>(key, "string");
}

std::optional<bool> CoalescingPreferencesStore::getBool(const QString &key) const
{
    return get<bool>(key, "bool");
}

std::optional<qint64> CoalescingPreferencesStore::getInt(const QString &key) const
{
    return get<qint64>(key, "int");
}

std::optional<QStringList> CoalescingPreferencesStore::getStringList(const QString &key) const
{
    return get<QStringList>(key, "string list");
}

bool CoalescingPreferencesStore::contains(const QString &key) const
{
    checkReadable();
    return m_values.contains(key);
}

QStringList CoalescingPreferencesStore::keys() const
{
    checkReadable();
    return m_values.keys();
}

QCoro::Task<void> CoalescingPreferencesStore::setString(QString key, QString value)
{
    return change(std::move(key), PreferencesValue(std::move(value)));
}

QCoro::Task<void> CoalescingPreferencesStore::setBool(QString key, bool value)
{
    return change(std::move(key), PreferencesValue(value));
}

QCoro::Task<void> CoalescingPreferencesStore::setInt(QString key, qint64 value)
{
    return change(std::move(key), PreferencesValue(value));
}

QCoro::Task<void> CoalescingPreferencesStore::setStringList(QString key, QStringList value)
{
    return change(std::move(key), PreferencesValue(std::move(value)));
}

QCoro::Task<void> CoalescingPreferencesStore::remove(QString key)
{
    return change(std::move(key), std::nullopt);
}

QCoro::Task<void> CoalescingPreferencesStore::clear()
{
    m_values.clear();
    // The null key tells change() to leave the map alone and only ask for a write, which then
    // persists the emptied map.
    return change(QString(), std::nullopt);
}

// Not a coroutine: memory changes before the caller gets the task, whatever the caller does with it.
QCoro::Task<void> CoalescingPreferencesStore::change(QString key, std::optional<PreferencesValue> value)
{
    // Counts requests, not writes: two setters in one turn add 2 here but lead to one persist().
    ++m_writeRequests;
    if (value)
        m_values.insert(key, std::move(*value));
    else if (!key.isNull())
        m_values.remove(key);

    FlushState &state = *m_flush;
    if (!state.pending)
        state.pending = std::make_shared<Batch>();
    // While a write runs no timer is needed, because the loop in flush() picks up the new pending
    // batch when that write ends.
    if (!state.scheduled && !state.writing) {
        state.scheduled = true;
        // The lambda holds the shared state and not the store, so the timer may fire after the
        // store is destroyed; flush() then finds a null store and does nothing.
        QTimer::singleShot(0, [s = m_flush] { flush(s); });
    }
    return awaitBatch(state.pending);
}

QCoro::Task<void> CoalescingPreferencesStore::flush(std::shared_ptr<FlushState> state)
{
    state->scheduled = false;
    // Changes made while a write runs are written right after it, as one more batch.
    while (state->store && state->pending) {
        // Taken out before the write starts: a change made during the write must open a new batch,
        // since the snapshot being written does not contain it.
        auto batch = std::move(state->pending);
        state->pending.reset();
        state->writing = true;
        std::exception_ptr error;
        try {
            co_await state->store->persist(state->store->m_values);
        } catch (...) {
            // A failure reaches the waiters but does not undo the map. The next batch hands over
            // the full map again, these changes included.
            error = std::current_exception();
        }
        state->writing = false;
        // A resumed waiter may destroy the store, which is why the loop condition looks at the
        // store pointer again before the next write.
        batch->complete(error);
    }
}

QCoro::Task<void> CoalescingPreferencesStore::awaitBatch(std::shared_ptr<Batch> batch)
{
    // A named awaiter: GCC 12 duplicates temporaries of a co_await expression bitwise, which would
    // release the batch twice.
    Batch::Awaiter awaiter{std::move(batch)};
    co_await awaiter;
}

std::shared_ptr<CoalescingPreferencesStore::Batch> CoalescingPreferencesStore::takePending()
{
    auto batch = std::move(m_flush->pending);
    m_flush->pending.reset();
    return batch;
}

void CoalescingPreferencesStore::completeLater(std::shared_ptr<Batch> batch, std::exception_ptr error)
{
    // Resuming waiters from inside a destructor would let them run against a half-destroyed store,
    // so they wait for a later turn of the event loop.
    QTimer::singleShot(0, [batch = std::move(batch), error]() mutable { batch->complete(std::move(error)); });
}
