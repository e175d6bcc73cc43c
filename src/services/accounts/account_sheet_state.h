#pragma once

// What the accounts sheet holds and does, without widgets: the saved entries of one store that
// match the query (favourites first, then the players of the clans the global filter resolves to,
// then the rest, each by name), choosing, removing and starring entries, the debounced service
// search shared with the compare selector, and adding tags through the opener's action. The view
// binds to `changed` and forwards the user's intents; `closeRequested` asks it to close.
//
// Every continuation after a wait checks that the state is still open (close()).

#include "data/models/profiles.h"
#include "services/accounts/tag_search_model.h"
#include "state/tag_item.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class SavedTagsState;

class AccountSheetState : public QObject, public TagSearchFront {
    Q_OBJECT

public:
    using AddFn = std::function<QCoro::Task<void>(QString text)>;
    using SearchFn = std::function<QCoro::Task<QList<SearchHit>>(QString query)>;
    // Shows the clan tracking notice and resolves when it is closed.
    using NoticeFn = std::function<QCoro::Task<void>()>;

    struct Fields {
        SavedTagsState *tags = nullptr; // must outlive the state
        bool isClan = true;
        AddFn onAdd;
        SearchFn onSearch;
        QSet<QString> activeClanNames; // trimmed, lower case
        QString initialQuery;
    };

    explicit AccountSheetState(Fields fields, QObject *parent = nullptr);
    ~AccountSheetState() override;

    const Fields &fields() const { return m_fields; }
    void setNotice(NoticeFn notice) { m_notice = std::move(notice); }

    // "^#?[0289PYLQGRJCUVO]{3,12}$" in any case over the trimmed query.
    bool looksLikeTag() const;
    static bool looksLikeTag(const QString &text);
    std::optional<QList<SearchHit>> hits() const;
    bool adding() const { return m_adding; }
    std::optional<QString> addingTag() const { return m_addingTag; }
    const QSet<QString> &pendingTags() const { return m_pendingTags; }
    std::optional<QString> error() const { return m_error; }
    std::optional<QString> lastTag() const { return m_lastTag; }
    bool isOpen() const { return !m_closed; }

    // "clan" or "player".
    QString usageSide() const;
    // "clã" / "clan" / "clan" or "jogador" / "player" / "jugador".
    QString noun() const;
    QString title() const;
    // The number of shown entries and "clan(s)" or "player(s)".
    QString countText() const;
    // The private war log text that replaces a 403's message.
    static QString privateWarLogText();

    // The shown entries matching the query, grouped and sorted.
    QList<TagItem> localMatches() const;
    // The favourites row shows: an empty query and at least one shown favourite.
    bool showsFavorites() const;
    // While the query is long enough and the search has answered: the hits not saved and shown.
    QList<SearchHit> extraHits() const;
    bool isActive(const QString &tag) const;
    bool hitPending(const SearchHit &hit) const;

    // --- Intents.
    void onQueryChanged(const QString &text);
    // Makes the entry active (recording the switch when it changes) and closes.
    void choose(const TagItem &item);
    void removeEntry(const QString &tag);
    void toggleFavorite(const QString &tag);
    QCoro::Task<void> addHit(SearchHit hit);
    QCoro::Task<void> addByTag(QString text, bool close = true, bool showNotice = true);
    // "Try again": the last attempt with the default flags.
    void retry();
    // The sheet goes: the timer stops, late answers and adds leave the sheet alone.
    void close();

signals:
    void changed();
    void closeRequested();

private:
    void requestClose();

    Fields m_fields;
    NoticeFn m_notice;
    bool m_adding = false;
    std::optional<QString> m_addingTag;
    QSet<QString> m_pendingTags;
    std::optional<QString> m_error;
    std::optional<QString> m_lastTag;
    bool m_closed = false;
};
