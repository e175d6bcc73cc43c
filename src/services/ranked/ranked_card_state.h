#pragma once

// The load behind the ranked league card that other screens embed: the player's overview through
// the repository (which keeps a fetched one for 120 s), again on every ranked revision, and what the
// card shows from it.
//
//   state                        overview  loaded  failed   placeholders on / off
//   first load running           none      no      no       loading card / nothing
//   loaded, supported            present   yes     no       detailed card / detailed card
//   loaded, unsupported          present   yes     no       not-ranked card / nothing
//   first load failed            none      yes     yes      nothing / nothing
//   reload failed after success  kept      yes     no       as before

#include "data/ranked/ranked_overview.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class StatsRepository;

class RankedCardState : public QObject {
    Q_OBJECT

public:
    enum class Face { nothing, loading, notRanked, detailed };

    // repo must outlive the state unless setRepository moves it.
    RankedCardState(QString tag, StatsRepository &repo, QObject *parent = nullptr);
    ~RankedCardState() override;

    QString tag() const { return m_tag; }
    // Another tag clears what is shown and loads it.
    void setTag(const QString &tag);
    // Moves the revision listener to the new repository.
    void setRepository(StatsRepository &repo);
    QCoro::Task<void> load();

    const std::optional<RankedOverview> &overview() const { return m_overview; }
    bool loaded() const { return m_loaded; }
    bool failed() const { return m_failed; }
    Face face(bool placeholders) const;
    // Loads that changed what is shown.
    int shownChanges() const { return m_changes; }

signals:
    void changed();

private:
    void listen();

    QString m_tag;
    StatsRepository *m_repo;
    QMetaObject::Connection m_revision;
    std::optional<RankedOverview> m_overview;
    std::optional<RankedInstant> m_shownFetch;
    bool m_loaded = false;
    bool m_failed = false;
    int m_changes = 0;
};
