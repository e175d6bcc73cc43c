#pragma once

// The state of the league page's clan switch: the saved clans (favourites first), a typed tag of the
// game's alphabet, and clans found by name through the service after 400 ms without typing. Only the
// reply for the query still in the field is applied; a search still running when the sheet closes
// applies nothing. It never saves or registers a clan.

#include "data/models/profiles.h"
#include "state/tag_item.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QTimer;

// The sheet's answer: the clan to open.
struct ClanPick {
    QString tag;
    QString name;
    bool operator==(const ClanPick &) const = default;
};

class ClanPickerState : public QObject {
    Q_OBJECT

public:
    static constexpr int kDebounceMs = 400;
    static constexpr int kMinQuery = 3;
    using SearchFn = std::function<QCoro::Task<QList<SearchHit>>(QString query)>;

    ClanPickerState(QList<TagItem> saved, QString currentTag, SearchFn search, QObject *parent = nullptr);

    // The field's change.
    void onChanged(const QString &text);

    QString query() const { return m_query; }
    bool isLoading() const { return m_loading; }
    bool hasError() const { return m_error; }
    const QList<SearchHit> &results() const { return m_results; }
    QString current() const { return m_current; }

    // The saved clans but the current one, filtered by the query.
    QList<TagItem> savedMatches() const;
    // The search hits but the current clan and the saved ones.
    QList<SearchHit> foundClans() const;
    // The normalised typed tag when it is offered.
    std::optional<QString> tagEntry() const;
    // The favourites, only with an empty query.
    QList<TagItem> favorites() const;
    // "No clan found." shows.
    bool showsNothingFound() const;
    int searches() const { return m_searches; }

    // The picks of the entries; the favourite of the current clan closes without one.
    static ClanPick pickOf(const TagItem &item);
    static ClanPick pickOf(const SearchHit &hit);
    static ClanPick pickOfTag(const QString &tag);
    std::optional<ClanPick> pickOfFavorite(const TagItem &item) const;

signals:
    void changed();

private:
    QCoro::Task<void> search(QString query);
    static QString compared(const QString &tag);

    QList<TagItem> m_saved;
    QString m_current;
    SearchFn m_search;
    QTimer *m_debounce;
    QString m_query;
    bool m_loading = false;
    bool m_error = false;
    QList<SearchHit> m_results;
    int m_searches = 0;
};
