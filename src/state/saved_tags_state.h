#pragma once

// The followed tags of one kind (players or clans), persisted in the preferences under one list key
// and its ".active" key. Every change updates memory, notifies the listeners and then starts a
// write that is not awaited; a failed write is not reported and memory keeps the change. After
// close() the store keeps working in memory but never writes again, so that a late write cannot
// bring back a list that a reset has wiped.

#include "core/json/json_document.h"
#include "state/tag_item.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <string>

class PreferencesStore;
struct ClanMemberScouting;

// A new tag was refused because the store holds its maximum number of entries.
class TagLimitReached : public std::exception {
public:
    explicit TagLimitReached(int limit);

    int limit;

    // Built in the current language at each call.
    QString toString() const;
    // The text in the language current when the error was made.
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    std::string m_what;
};

class SavedTagsState : public QObject {
    Q_OBJECT

public:
    static inline const QString kPlayerStorageKey = QStringLiteral("saved_player_tags");
    static inline const QString kClanStorageKey = QStringLiteral("saved_clan_tags");
    static constexpr int kClanMaxItems = 50;
    // Shorter normalised tags ("#" included) are refused by add and addFavorite.
    static constexpr int kMinTagLength = 4;

    // An empty store over the process-wide preferences, looked up at each use. No maxItems means
    // no maximum.
    explicit SavedTagsState(QString storageKey, std::optional<int> maxItems = std::nullopt);
    // The same over the given preferences, which must outlive the store.
    SavedTagsState(PreferencesStore &store, QString storageKey, std::optional<int> maxItems = std::nullopt);

    QString storageKey() const { return m_storageKey; }
    std::optional<int> maxItems() const { return m_maxItems; }
    // Every entry, shown or hidden, in insertion order.
    const QList<TagItem> &items() const { return m_items; }
    std::optional<QString> activeTag() const { return m_activeTag; }
    // True only while the listeners hear of a select() made with automatic set.
    bool automatic() const { return m_automatic; }
    bool isClosed() const { return m_closed; }
    // Whether the entry at index was read without a "shown" value and sortLegacy has not run since.
    bool hasLegacyMark(qsizetype index) const;

    // Replaces the entries and the active tag by the stored ones and notifies; writes nothing.
    // Entries that cannot be read are skipped. When a key cannot be read (also when it holds
    // another kind of value) the task fails with that PreferencesError, the store is left as it
    // was, and it writes nothing until a later init succeeds, so the stored list is never replaced.
    QCoro::Task<void> init();

    // Adds the tag or updates its entry (an existing entry is never hidden; empty texts and a level
    // of 0 keep the stored values) and makes it active. False, without notifying, for a tag
    // shorter than kMinTagLength or when canAdd is false.
    bool add(const QString &tag, const QString &name = QString(), int thLevel = 0,
             const QString &clanName = QString(), bool shown = true);
    // As add, but the active tag stays what it was (none stays none).
    bool addKeepingActive(const QString &tag, const QString &name = QString(), int thLevel = 0,
                          const QString &clanName = QString(), bool shown = true);
    // Makes the tag active as given (neither normalised nor looked up). automatic() is true while
    // the listeners are notified.
    void select(const QString &tag, bool automatic = false);
    // Removes every entry whose tag equals the text exactly; an active tag removed is replaced by
    // the first shown entry's tag, or none. Notifies even when nothing was removed.
    void remove(const QString &tag);
    // Flips the favourite mark of the normalised tag's entry; a new favourite is also shown.
    void toggleFavorite(const QString &tag);
    // Makes the tag a shown favourite, adding it when new; active only when no tag is. The same
    // refusals as add.
    bool addFavorite(const QString &tag, const QString &name);
    // Marks as favourite the entries whose tags the elements of a JSON array name (as text,
    // normalised); anything but an array changes nothing.
    void restoreFavorites(json::Element list);

    // Merges a clan's members as hidden entries: new tags are added hidden, known ones get the
    // member's non-empty name and clan name, and a level only when higher. Notifies on a later turn
    // of the event loop, and only when something changed.
    void syncRosterFromClan(const QList<TagItem> &members);
    // The same for a clan's scouted members, each with the clan's name (an empty name keeps the
    // saved one).
    void syncRosterFromClan(const QList<ClanMemberScouting> &members, const QString &clanName);
    // Refreshes the data of the entry with exactly this tag: a non-empty name, a given level above
    // 0 (it may go down), a given clan name (empty too). Notifies on a later turn, when changed.
    void updateMetadata(const QString &tag, const QString &name,
                        const std::optional<QString> &clanName = std::nullopt,
                        const std::optional<int> &thLevel = std::nullopt);

    // True without a maximum, for a tag already saved, or while the entries (hidden ones
    // included) are fewer than the maximum.
    bool canAdd(const QString &tag) const;
    // Throws TagLimitReached with the maximum when canAdd is false.
    void ensureCanAdd(const QString &tag) const;

    // New lists in stored order.
    QList<TagItem> visible() const;
    // The shown favourites.
    QList<TagItem> favorites() const;
    // The shown favourites, then the other shown entries.
    QList<TagItem> favoritesFirst() const;
    // The entry whose tag equals the active tag.
    std::optional<TagItem> activeItem() const;

    // The start-up visibility rule for entries of older versions: when some entry has a legacy
    // mark, each marked entry is shown when it is a favourite, is active or satisfies the
    // predicate, and hidden otherwise; then the marks are cleared, the store saves and notifies.
    void sortLegacy(const std::function<bool(const TagItem &)> &predicate);

    // Runs `changes` with notifying and saving held back, then notifies and saves once if anything
    // changed (also when `changes` throws). Nested calls hold back until the outermost ends.
    void batch(const std::function<void()> &changes);

    // Stops every later write; always true.
    bool close();

signals:
    // After every change (and after init).
    void changed();

private:
    PreferencesStore &store() const;
    bool addEntry(const QString &tag, const QString &name, int thLevel, const QString &clanName, bool shown,
                  bool activate);
    qsizetype indexOf(const QString &tag) const;
    void appendItem(TagItem item, bool legacy = false);
    std::optional<QString> firstShownTag() const;
    // Notifies now, then saves (also when a listener throws).
    void commit();
    // Notifies and saves on a later turn of the event loop, for calls made while screens build.
    void commitLater();
    void save();

    PreferencesStore *m_store = nullptr;
    QString m_storageKey;
    std::optional<int> m_maxItems;
    QList<TagItem> m_items;
    // Parallel to m_items.
    QList<bool> m_legacy;
    std::optional<QString> m_activeTag;
    bool m_automatic = false;
    bool m_closed = false;
    bool m_loadFailed = false;
    bool m_holding = false;
    bool m_held = false;
};
