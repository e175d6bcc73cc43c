#pragma once

// What the add-player sheet of the ranked league screen knows and decides: the query, the saved
// players it matches, the service's search after a 450-ms pause in typing, a typed tag, and the
// league test of a picked player (only Legend I, II and III have ranked data). It reads through an
// AddPlayerSource; the sheet widget draws it and closes with closeWith.

#include "core/time/clock.h"
#include "data/models/profiles.h"
#include "services/ranked/add_player_source.h"
#include "state/tag_item.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class AddPlayerSheetState : public QObject {
    Q_OBJECT

public:
    static constexpr int kDebounceMs = 450;
    static constexpr int kMinSearch = 3;

    struct Inputs {
        bool switching = false;
        QList<TagItem> candidates;
        QList<TagItem> quickPicks;
        // Normalised tags.
        QSet<QString> excluded;
        // Shared, so that a sheet still open when its screen goes keeps reading; none reads nothing.
        std::shared_ptr<AddPlayerSource> source;
    };

    explicit AddPlayerSheetState(Inputs inputs, QObject *parent = nullptr);
    ~AddPlayerSheetState() override;

    // Whether the league name, trimmed and lower-cased, starts with "legend", "lenda" or "leyenda".
    static bool isLegendLeague(const QString &leagueName);
    // The name through the ranked league label, or "unranked"; and whether "· no data" follows.
    static QString leagueText(const QString &leagueName);
    static QString noDataText();

    const Inputs &inputs() const { return m_in; }
    QString query() const { return m_query; }
    QString trimmed() const { return m_query.trimmed(); }
    // The trimmed query's length without any "#".
    int searchLength() const;
    bool searching() const { return m_searching; }
    const std::optional<QList<SearchHit>> &remoteResults() const { return m_remote; }
    const std::optional<QString> &noticeTag() const { return m_notice; }
    const std::optional<QString> &pickingTag() const { return m_picking; }

    QList<TagItem> localMatches() const;
    QList<SearchHit> remoteMatches() const;
    bool looksLikeTag() const;
    QString typedTag() const;
    bool showTypedTag() const;
    // The hint under an empty list; none while something is listed or a search runs.
    std::optional<QString> hint() const;
    QString title() const;
    QString noticeText() const;
    // The remembered profile of a tag, the cached one asked for on the first request.
    std::optional<PlayerProfile> cachedProfile(const QString &tag);

    // Every edit of the field.
    void onChanged(const QString &text);
    // The keyboard's search action.
    void submit();
    // Loads the profile, refuses a player out of the Legend leagues, else closes with the tag.
    QCoro::Task<void> pick(QString tag);
    // A quick pick: an excluded one closes without a result.
    void quickPick(const QString &tag);

signals:
    void changed();
    void closeWith(std::optional<QString> tag);

private:
    void runSearch(QString query);

    Inputs m_in;
    QString m_query;
    bool m_searching = false;
    std::optional<QList<SearchHit>> m_remote;
    std::optional<QString> m_notice;
    std::optional<QString> m_picking;
    QHash<QString, std::optional<PlayerProfile>> m_memo;
    Scheduler::Handle m_debounce = 0;
};
