/*
 * Keeps a list of tag entries with a parallel list of legacy marks and one active tag, and mirrors
 * them into the preferences. Mutators edit memory first and then go through commit(), which
 * notifies and saves, or through commitLater(), which queues that same step on the event loop.
 * batch() makes commit() only record that something changed and runs it once at the end. init()
 * replaces the memory from the stored keys; if it fails, save() is blocked until a later init()
 * succeeds.
 */
#include "state/saved_tags_state.h"

#include "data/models/clan_member_scouting.h"

#include "core/json/json_read.h"
#include "core/l10n.h"
#include "core/tag_form.h"
#include "platform/preferences_store.h"

#include <QMetaObject>

#include <utility>

namespace {

const QString kActiveSuffix = QStringLiteral(".active");

// Awaits the writes of one save only to drop their failures; uses nothing but its own tasks, so the
// state may be gone before the writes complete.
QCoro::Task<void> finishQuietly(QCoro::Task<void> list, QCoro::Task<void> active)
{
    // Each task has its own try, so a failed list write still leaves the active-tag write awaited
    // and its failure dropped.
    try {
        co_await std::move(list);
    } catch (const std::exception &) {
    }
    try {
        co_await std::move(active);
    } catch (const std::exception &) {
    }
}

// Runs a function when the scope ends, also during unwinding.
template <typename F>
class AtExit {
public:
    explicit AtExit(F f) : m_f(std::move(f)) {}
    // A destructor is noexcept by default, so an exception leaving the function would end the
    // process; what is passed here must handle its own failures.
    ~AtExit() { m_f(); }
    AtExit(const AtExit &) = delete;
    AtExit &operator=(const AtExit &) = delete;

private:
    F m_f;
};

} // namespace

// toString() reads the member `limit`, which must therefore stay declared before m_what: members
// are initialised in declaration order.
TagLimitReached::TagLimitReached(int limit) : limit(limit), m_what(toString().toStdString()) {}

QString TagLimitReached::toString() const
{
    const QString n = QString::number(limit);
    return L10n::tr(QStringLiteral("Limite de ") + n +
                        QStringLiteral(" clãs no acompanhamento. Remova um clã para adicionar outro."),
                    QStringLiteral("Limit of ") + n +
                        QStringLiteral(" tracked clans reached. Remove a clan to add another."),
                    QStringLiteral("Límite de ") + n +
                        QStringLiteral(" clanes en seguimiento. Quita un clan para añadir otro."));
}

SavedTagsState::SavedTagsState(QString storageKey, std::optional<int> maxItems)
    : m_storageKey(std::move(storageKey)), m_maxItems(maxItems)
{}

SavedTagsState::SavedTagsState(PreferencesStore &store, QString storageKey, std::optional<int> maxItems)
    : m_store(&store), m_storageKey(std::move(storageKey)), m_maxItems(maxItems)
{}

bool SavedTagsState::hasLegacyMark(qsizetype index) const
{
    // An index outside the list answers false instead of reading past its end.
    return index >= 0 && index < m_legacy.size() && m_legacy[index];
}

PreferencesStore &SavedTagsState::store() const
{
    return m_store ? *m_store : PreferencesStore::instance();
}

qsizetype SavedTagsState::indexOf(const QString &tag) const
{
    // Compares the text exactly and gives the first match; callers that accept loosely typed tags
    // normalise them first.
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items[i].tag == tag)
            return i;
    }
    return -1;
}

void SavedTagsState::appendItem(TagItem item, bool legacy)
{
    // The two lists must grow and shrink together, because index i in one describes index i in the
    // other.
    m_items.append(std::move(item));
    m_legacy.append(legacy);
}

std::optional<QString> SavedTagsState::firstShownTag() const
{
    for (const TagItem &item : m_items) {
        if (item.shown)
            return item.tag;
    }
    return std::nullopt;
}

QCoro::Task<void> SavedTagsState::init()
{
    std::optional<QStringList> stored;
    std::optional<QString> active;
    // Both keys are read into locals before any member changes, so a failure on the second key
    // still leaves the old entries and active tag whole.
    try {
        const PreferencesStore &prefs = store();
        stored = prefs.getStringList(m_storageKey);
        active = prefs.getString(m_storageKey + kActiveSuffix);
    } catch (const PreferencesError &) {
        m_loadFailed = true;
        throw;
    }

    m_items.clear();
    m_legacy.clear();
    for (const QString &text : stored.value_or(QStringList())) {
        const std::optional<json::Document> doc = json::Document::parse(text.toStdString());
        if (!doc) {
            // A bare tag, as older versions stored entries.
            TagItem item;
            item.tag = text;
            appendItem(std::move(item), true);
            continue;
        }
        const json::Element root = doc->root();
        if (!root.is_object())
            continue;
        // Only an absent "shown" counts as legacy. A field that is present, even with null, does
        // not get the mark.
        const bool legacy = root.at_key("shown").error() == simdjson::NO_SUCH_FIELD;
        appendItem(TagItem::fromJson(root), legacy);
    }

    // A stored active tag counts only while an entry carries it; otherwise the first shown entry
    // takes over, or none when all are hidden.
    if (active && indexOf(*active) >= 0)
        m_activeTag = active;
    else
        m_activeTag = firstShownTag();
    m_loadFailed = false;
    // Emitted directly, since commit() would also write back what was just read.
    emit changed();
    co_return;
}

bool SavedTagsState::add(const QString &tag, const QString &name, int thLevel, const QString &clanName,
                         bool shown)
{
    return addEntry(tag, name, thLevel, clanName, shown, true);
}

bool SavedTagsState::addKeepingActive(const QString &tag, const QString &name, int thLevel,
                                      const QString &clanName, bool shown)
{
    return addEntry(tag, name, thLevel, clanName, shown, false);
}

bool SavedTagsState::addEntry(const QString &tag, const QString &name, int thLevel, const QString &clanName,
                              bool shown, bool activate)
{
    // The length is checked after normalising: with a minimum of 4, "#2P" (3 characters) is
    // refused and "#2PP" is accepted. Both refusals come before any change, so false means the
    // state is untouched.
    const QString normalized = tag_form::store(tag);
    if (normalized.size() < kMinTagLength || !canAdd(normalized))
        return false;
    const qsizetype index = indexOf(normalized);
    if (index < 0) {
        appendItem(TagItem{normalized, name, thLevel, clanName, false, shown});
    } else {
        TagItem &item = m_items[index];
        // Visibility is only ever raised here: passing shown as false does not hide an entry that
        // is already visible.
        if (shown)
            item.shown = true;
        if (!name.isEmpty())
            item.name = name;
        // Any positive level replaces the stored one, even a lower one: 14 overwrites 15, while 0
        // means unknown and keeps 15.
        if (thLevel > 0)
            item.thLevel = thLevel;
        if (!clanName.isEmpty())
            item.clanName = clanName;
    }
    if (activate)
        m_activeTag = normalized;
    commit();
    return true;
}

void SavedTagsState::select(const QString &tag, bool automatic)
{
    m_activeTag = tag;
    m_automatic = automatic;
    // Clears the flag when the scope ends, after commit() has returned or thrown, so that later
    // changes are not taken for automatic ones.
    AtExit reset([this] { m_automatic = false; });
    commit();
}

void SavedTagsState::remove(const QString &tag)
{
    // Walks backwards so that removing an entry does not shift the ones still to be visited.
    for (qsizetype i = m_items.size() - 1; i >= 0; --i) {
        if (m_items[i].tag == tag) {
            m_items.removeAt(i);
            m_legacy.removeAt(i);
        }
    }
    // Done after the removal, so the replacement cannot be the tag that was just removed.
    if (m_activeTag == tag)
        m_activeTag = firstShownTag();
    commit();
}

void SavedTagsState::toggleFavorite(const QString &tag)
{
    const qsizetype index = indexOf(tag_form::store(tag));
    if (index < 0)
        return;
    TagItem &item = m_items[index];
    item.favorite = !item.favorite;
    // favorites() lists only shown entries, so a hidden one must become visible to appear there.
    // Taking the mark away leaves it shown.
    if (item.favorite)
        item.shown = true;
    commit();
}

bool SavedTagsState::addFavorite(const QString &tag, const QString &name)
{
    const QString normalized = tag_form::store(tag);
    if (normalized.size() < kMinTagLength || !canAdd(normalized))
        return false;
    const qsizetype index = indexOf(normalized);
    if (index < 0) {
        appendItem(TagItem{normalized, name, 0, QString(), true, true});
    } else {
        m_items[index].favorite = true;
        m_items[index].shown = true;
    }
    // Unlike add(), this leaves an existing active tag alone.
    if (!m_activeTag)
        m_activeTag = normalized;
    commit();
    return true;
}

void SavedTagsState::restoreFavorites(json::Element list)
{
    if (!list.is_array())
        return;
    // Bound first: the array of a temporary result would not outlive the loop's start.
    const simdjson::dom::array elements = list.get_array().value_unsafe();
    // Only adds marks: entries not named keep theirs, unknown tags are skipped and visibility is
    // untouched. Any array leads to a commit, even an empty one.
    for (const json::Element element : elements) {
        const qsizetype index = indexOf(tag_form::store(json::textForm(element)));
        if (index >= 0)
            m_items[index].favorite = true;
    }
    commit();
}

void SavedTagsState::syncRosterFromClan(const QList<TagItem> &members)
{
    if (members.isEmpty())
        return;
    bool changedAny = false;
    for (const TagItem &member : members) {
        const QString normalized = tag_form::store(member.tag);
        if (normalized.size() < kMinTagLength)
            continue;
        const qsizetype index = indexOf(normalized);
        if (index < 0) {
            // The favourite and shown flags of the member are not read; a new roster entry starts
            // hidden and unmarked.
            appendItem(TagItem{normalized, member.name, member.thLevel, member.clanName, false, false});
            changedAny = true;
            continue;
        }
        TagItem &item = m_items[index];
        if (!member.name.isEmpty() && member.name != item.name) {
            item.name = member.name;
            changedAny = true;
        }
        // The level only rises here: with 16 saved, a member at 15 changes nothing and one at 17
        // raises it.
        if (member.thLevel > item.thLevel) {
            item.thLevel = member.thLevel;
            changedAny = true;
        }
        if (!member.clanName.isEmpty() && member.clanName != item.clanName) {
            item.clanName = member.clanName;
            changedAny = true;
        }
    }
    // Checked after the merge, so an active tag that the roster has just added is kept. One that
    // still has no entry, as select() permits, is replaced.
    if (m_activeTag && indexOf(*m_activeTag) < 0) {
        m_activeTag = firstShownTag();
        changedAny = true;
    }
    // Repeating a roster that is already merged neither notifies nor writes.
    if (changedAny)
        commitLater();
}

void SavedTagsState::syncRosterFromClan(const QList<ClanMemberScouting> &members, const QString &clanName)
{
    QList<TagItem> roster;
    roster.reserve(members.size());
    for (const ClanMemberScouting &member : members)
        roster.append(TagItem{member.tag, member.name, int(member.townhallLevel), clanName, false, false});
    syncRosterFromClan(roster);
}

void SavedTagsState::updateMetadata(const QString &tag, const QString &name,
                                    const std::optional<QString> &clanName, const std::optional<int> &thLevel)
{
    const qsizetype index = indexOf(tag);
    if (index < 0)
        return;
    TagItem &item = m_items[index];
    bool changedAny = false;
    if (!name.isEmpty() && name != item.name) {
        item.name = name;
        changedAny = true;
    }
    // Here the level may also fall: 15 becomes 14, while none, 0 or an equal value is ignored.
    if (thLevel && *thLevel > 0 && *thLevel != item.thLevel) {
        item.thLevel = *thLevel;
        changedAny = true;
    }
    // An empty clan name that is given clears the saved one; none leaves it as it is.
    if (clanName && *clanName != item.clanName) {
        item.clanName = *clanName;
        changedAny = true;
    }
    if (changedAny)
        commitLater();
}

bool SavedTagsState::canAdd(const QString &tag) const
{
    if (!m_maxItems)
        return true;
    // With a maximum of 50 and 50 entries, a new tag is refused but a saved one still passes, so
    // existing entries can be updated when the list is full.
    return indexOf(tag_form::store(tag)) >= 0 || m_items.size() < *m_maxItems;
}

void SavedTagsState::ensureCanAdd(const QString &tag) const
{
    // canAdd() is false only when a maximum is set, so the fallback value is not reached.
    if (!canAdd(tag))
        throw TagLimitReached(m_maxItems.value_or(kClanMaxItems));
}

QList<TagItem> SavedTagsState::visible() const
{
    QList<TagItem> out;
    for (const TagItem &item : m_items) {
        if (item.shown)
            out.append(item);
    }
    return out;
}

QList<TagItem> SavedTagsState::favorites() const
{
    QList<TagItem> out;
    for (const TagItem &item : m_items) {
        if (item.shown && item.favorite)
            out.append(item);
    }
    return out;
}

QList<TagItem> SavedTagsState::favoritesFirst() const
{
    QList<TagItem> out = favorites();
    // The second pass takes just the entries the first left out, so none appears twice and both
    // groups keep the stored order.
    for (const TagItem &item : m_items) {
        if (item.shown && !item.favorite)
            out.append(item);
    }
    return out;
}

std::optional<TagItem> SavedTagsState::activeItem() const
{
    if (!m_activeTag)
        return std::nullopt;
    // select() may have set a tag that has no entry; the answer is then none although a tag is
    // active.
    const qsizetype index = indexOf(*m_activeTag);
    if (index < 0)
        return std::nullopt;
    return m_items[index];
}

void SavedTagsState::sortLegacy(const std::function<bool(const TagItem &)> &predicate)
{
    if (!m_legacy.contains(true))
        return;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (!m_legacy[i])
            continue;
        TagItem &item = m_items[i];
        // The predicate is asked last, and only about marked entries that are neither favourite
        // nor active.
        item.shown = item.favorite || item.tag == m_activeTag || predicate(item);
    }
    m_legacy.fill(false);
    commit();
}

bool SavedTagsState::close()
{
    // Nothing sets this back, so closing lasts for the life of the object.
    m_closed = true;
    return true;
}

void SavedTagsState::batch(const std::function<void()> &changes)
{
    // An inner batch just runs its changes; the outermost one keeps the hold and does the single
    // commit.
    if (m_holding) {
        changes();
        return;
    }
    m_holding = true;
    const auto release = [this] {
        // The hold must end before commit() is called, or commit() would only record the change
        // again. Two add() calls in one batch set m_held once and give one notification and one
        // save.
        m_holding = false;
        if (std::exchange(m_held, false))
            commit();
    };
    try {
        changes();
    } catch (...) {
        release();
        throw;
    }
    release();
}

void SavedTagsState::commit()
{
    if (m_holding) {
        m_held = true;
        return;
    }
    // Declared before the signal so that the save runs after the listeners, and includes changes
    // they make to the entries.
    AtExit saveAfter([this] { save(); });
    emit changed();
}

void SavedTagsState::commitLater()
{
    // Memory has already changed when the caller returns; only the notification and the save wait.
    // Qt drops the queued call if this object is destroyed first.
    QMetaObject::invokeMethod(this, &SavedTagsState::commit, Qt::QueuedConnection);
}

void SavedTagsState::save()
{
    // A store whose load failed holds less than the stored list; writing it would lose the list.
    if (m_closed || m_loadFailed)
        return;
    try {
        PreferencesStore &prefs = store();
        QStringList texts;
        texts.reserve(m_items.size());
        // The entries are turned into text now, so changes made while the write is running belong
        // to the next save.
        for (const TagItem &item : m_items)
            texts.append(QString::fromStdString(json::dump(item.toJson())));
        auto list = prefs.setStringList(m_storageKey, std::move(texts));
        // Without an active tag the key is removed, so no earlier choice stays behind for the next
        // init().
        auto active = m_activeTag ? prefs.setString(m_storageKey + kActiveSuffix, *m_activeTag)
                                  : prefs.remove(m_storageKey + kActiveSuffix);
        // Both writes have been started by now. The task is not kept: the coroutine owns the two
        // writes and runs on after this function returns.
        auto running = finishQuietly(std::move(list), std::move(active));
    } catch (const std::exception &) {
        // Not reported: memory keeps the change.
    }
}
