#pragma once

// The state of the community rankings screen: the scope, the page remembered for each kind of
// scope (competitive, and the three Legend scopes together), the season shown and the fetch of its
// statistics. A forced refresh keeps the shown pages until its answer arrives; every other fetch
// shows the loader first. Only the latest fetch is applied.
//
//   loading ──ok──> data ─┬─ none ──> notReady
//      ^      └─fail─> error   (refresh: data stays until the answer)
//      └── setSeason / retry / start

#include "data/models/schedule.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class CommunitySource;
class Usage;

class CommunityScreenState : public QObject {
    Q_OBJECT

public:
    enum class Phase { loading, error, notReady, data };

    struct Start {
        std::optional<QString> initialScope;
        std::optional<QString> initialPage;
        bool previousSeason = false;
    };

    // Starts the first fetch (not forced) from source, which stays alive while a fetch of it runs.
    // usage defaults to Usage::instance().
    CommunityScreenState(std::shared_ptr<CommunitySource> source, Start start, QObject *parent = nullptr,
                         Usage *usage = nullptr);
    ~CommunityScreenState() override;

    const QString &scope() const { return m_scope; }
    bool ranked() const;
    // The remembered page of the scope's kind.
    int page() const { return ranked() ? m_rankedPage : m_competitivePage; }
    bool previous() const { return m_previous; }
    bool refreshing() const { return m_refreshing; }

    // What the content shows now: the loader unless a refresh runs over data.
    Phase phase() const;
    // The last statistics received (kept while a refresh runs).
    const std::optional<CommunityStats> &stats() const { return m_stats; }
    // The scope shown, when the statistics hold it with data.
    const CommunityScope *shownScope() const;
    QString errorText() const { return m_error; }
    // The usage result of the content: none while loading, "error", "empty" or "ok".
    std::optional<QString> usageResult() const;
    // The requests made so far (for tests and the benchmark).
    int fetches() const { return m_fetches; }
    // Grows with every applied answer.
    quint64 version() const { return m_version; }

    // Nothing for the scope already shown; else the page of the new kind is restored.
    void selectScope(const QString &scope);
    // The page of the current kind.
    void setPage(int page);
    // Nothing for the season already shown; else an unforced fetch.
    void setSeason(bool previous);
    void load(bool force = false);
    // A forced fetch over the shown pages; completes when it ends, never fails.
    QCoro::Task<void> refresh();
    // Records "pull_refresh" and refreshes.
    QCoro::Task<void> pullRefresh();
    // Records "retry" and forces a fetch with the loader.
    void retry();

signals:
    void changed();
    // The page of the current kind, after selectScope or setPage.
    void pageChanged(int page);

private:
    // Starts a fetch; completes when its answer was applied or dropped.
    QCoro::Task<void> run(bool force);
    Usage &usage() const;

    std::shared_ptr<CommunitySource> m_source;
    Usage *m_usage;
    QString m_scope;
    int m_competitivePage = 0;
    int m_rankedPage = 0;
    bool m_previous = false;
    bool m_refreshing = false;
    bool m_pending = false;
    bool m_failed = false;
    QString m_error;
    std::optional<CommunityStats> m_stats;
    bool m_hasData = false;
    bool m_done = false;
    quint64 m_generation = 0;
    int m_fetches = 0;
    quint64 m_version = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
