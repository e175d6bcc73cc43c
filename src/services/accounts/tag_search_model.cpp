/*
 * Debounces a picker's text into remote searches, and turns picker failures into text for the
 * user. An edit passes through setQuery, then schedule; the timer starts searchRemote, which
 * stores the answer and emits `answered`. A running search is never cancelled: its answer is
 * compared with the current query when it arrives and dropped if they differ. The tag_picker
 * functions keep no state: attempt turns exceptions into a Failure, and shownText and notFoundText
 * choose the wording.
 */
#include "services/accounts/tag_search_model.h"

#include "core/l10n.h"
#include "data/api_exception.h"
#include "data/repositories/road_support.h"

#include <QPointer>

#include <exception>

TagSearchModel::TagSearchModel(SearchFn search, QObject *parent) : QObject(parent), m_search(std::move(search)) {}

TagSearchModel::~TagSearchModel()
{
    cancelDebounce();
}

bool TagSearchModel::longEnough(const QString &text)
{
    // "#" does not count towards the minimum: " #2P " leaves 2 characters and is too short, "#2PP"
    // leaves 3 and is enough.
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
    // The handle belongs to the scheduler that issued it, so that one is remembered and asked to
    // cancel; Scheduler::current() might be another by now.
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
    // Each call restarts the pause: with calls at 0 and 200 ms, the first timer never fires and
    // the search starts at 650 ms.
    cancelDebounce();
    m_searching = true;
    const QString q = query();
    QPointer<TagSearchModel> self(this);
    m_debounceScheduler = &Scheduler::current();
    m_debounce = m_debounceScheduler->schedule(kDebounceMs, [self, q] {
        if (!self)
            return;
        // The timer has fired, so its handle is forgotten before the search starts.
        // debouncePending() turns false while searching() stays true until the answer is applied.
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
        // With no search function the result is an empty list, applied like any other answer.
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
    // After a failure this holds an empty list, not nothing. Readers must look at failure() to
    // tell a failed search from one that found nothing.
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

namespace tag_picker {

// Both arguments are taken by value so that they live in the coroutine's frame across the wait.
// Exceptions become a returned value, so callers can tidy up on one path; an empty action counts
// as success.
QCoro::Task<std::optional<Failure>> attempt(std::function<QCoro::Task<void>(QString)> action, QString text)
{
    std::optional<Failure> failure;
    try {
        if (action)
            co_await action(text);
    } catch (const ApiException &e) {
        // The specific types are caught before std::exception, which keeps their own text and the
        // 403 status.
        failure = Failure{e.message(), e.statusCode() == 403};
    } catch (const TagLimitReached &e) {
        failure = Failure{e.toString()};
    } catch (const std::exception &e) {
        failure = Failure{QString::fromUtf8(e.what())};
    } catch (...) {
        failure = Failure{};
    }
    co_return failure;
}

QString shownText(const Failure &failure, const QString &privateWarLog, bool alsoAccessDenied)
{
    QString message = failure.message;
    const qsizetype prefix = message.indexOf(QLatin1String("Exception: "));
    // 11 is the length of "Exception: ", so "Exception: Clan not found" becomes "Clan not found".
    if (prefix >= 0)
        message.remove(prefix, 11);
    const QString lower = message.toLower();
    // The text is checked as well as the flag, because only an ApiException sets forbidden: a
    // plain exception reading "HTTP 403" also gives the private war log text.
    if (failure.forbidden || message.contains(QLatin1String("403")) || lower.contains(QLatin1String("forbidden")) ||
        (alsoAccessDenied && lower.contains(QLatin1String("access denied"))) ||
        lower.contains(QLatin1String("proibido")))
        return privateWarLog;
    return message;
}

QString notFoundText(Purpose purpose, const QString &query, const QString &noun, bool isClan, bool tagLike,
                     const std::optional<QString> &searchFailure)
{
    // A search that failed found nothing out: it says why instead of "not found".
    if (searchFailure)
        return *searchFailure;
    const bool add = purpose == Purpose::add;
    const QString quoted = QStringLiteral("\"") + query + QStringLiteral("\"");
    if (!tagLike) {
        // The two-argument arg() fills both places in one pass, so a query that itself contains
        // "%2" is shown as typed. Adding "foo" with the noun "clan" gives: We could not find
        // "foo". To add a new clan, type its tag (#...).
        if (add)
            return L10n::tr(QStringLiteral("Não encontramos %1. Para adicionar %2 novo, digite a tag (#...).").arg(quoted, noun),
                            QStringLiteral("We could not find %1. To add a new %2, type its tag (#...).").arg(quoted, noun),
                            QStringLiteral("No encontramos %1. Para añadir un %2 nuevo, escribe su tag (#...).").arg(quoted, noun));
        return L10n::tr(QStringLiteral("Não encontramos %1. Para comparar com %2 novo, digite a tag (#...).").arg(quoted, noun),
                        QStringLiteral("We could not find %1. To compare with a new %2, type its tag (#...).").arg(quoted, noun),
                        QStringLiteral("No encontramos %1. Para comparar con un %2 nuevo, escribe su tag (#...).").arg(quoted, noun));
    }
    // From here the query looks like a tag, so the text offers to go on with it. Clans are
    // described as missing from the database; the player texts below name the game and leave out
    // the query.
    if (isClan) {
        if (add)
            return L10n::tr(QStringLiteral("Não encontramos %1 na base. Você pode adicionar pela tag.").arg(quoted),
                            QStringLiteral("We could not find %1 in the database. You can add it by tag.").arg(quoted),
                            QStringLiteral("No encontramos %1 en la base. Puedes añadirlo por la tag.").arg(quoted));
        return L10n::tr(QStringLiteral("Não encontramos %1 na base. Você pode comparar pela tag.").arg(quoted),
                        QStringLiteral("We could not find %1 in the database. You can compare by tag.").arg(quoted),
                        QStringLiteral("No encontramos %1 en la base. Puedes comparar por la tag.").arg(quoted));
    }
    if (add)
        return L10n::tr("Não encontramos essa tag no Tarvok of Clans. Confira se está certa. Se tiver certeza, você "
                        "ainda pode adicioná-la.",
                        "We could not find that tag in Tarvok of Clans. Check that it is right. If you are sure, you "
                        "can still add it.",
                        "No encontramos esa tag en Tarvok of Clans. Comprueba que sea correcta. Si estás seguro, aún "
                        "puedes añadirla.");
    return L10n::tr("Não encontramos essa tag no Tarvok of Clans. Confira se está certa. Se tiver certeza, você ainda "
                    "pode comparar pela tag.",
                    "We could not find that tag in Tarvok of Clans. Check that it is right. If you are sure, you can "
                    "still compare by tag.",
                    "No encontramos esa tag en Tarvok of Clans. Comprueba que sea correcta. Si estás seguro, aún "
                    "puedes comparar por la tag.");
}

} // namespace tag_picker
