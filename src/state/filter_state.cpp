/*
 * Keeps one set of filters (war type, modality, team size, clans and date period) and resolves
 * which clans they stand for. load() fills the fields from the preferences; the storing setters
 * change a field, emit changed and then await the write. Periods are derived from a preset code,
 * and only the code is stored. The month fallback and the comparison live in memory alone. Clan
 * tags may be held with or without "#", so lookups bring them to a common form first.
 */
#include "state/filter_state.h"

#include "core/tag_form.h"
#include "platform/preferences_store.h"
#include "state/saved_tags_state.h"

#include <utility>

namespace {

// Brings the tags to the form tag_form::store gives, keeping order and length, so that lists from
// different sources can be compared by plain equality.
QStringList normalizedAll(const QStringList &tags)
{
    QStringList result;
    result.reserve(tags.size());
    for (const QString &tag : tags)
        result.append(tag_form::store(tag));
    return result;
}

// Keeps the first occurrence of each tag, in order: A, B, A gives A, B. The comparison is on exact
// text.
QStringList withoutRepeats(const QStringList &tags)
{
    QStringList result;
    for (const QString &tag : tags) {
        if (!result.contains(tag))
            result.append(tag);
    }
    return result;
}

} // namespace

FilterState::FilterState(QObject *parent) : QObject(parent) {}

FilterState::FilterState(PreferencesStore &store, QObject *parent) : QObject(parent), m_store(&store) {}

PreferencesStore &FilterState::store() const
{
    return m_store ? *m_store : PreferencesStore::instance();
}

const DatePeriod &FilterState::comparePeriod() const
{
    if (!m_comparePeriod)
        m_comparePeriod = period.previousPeriod();
    return *m_comparePeriod;
}

void FilterState::applyPresetPeriod(const QString &code)
{
    preset = code;
    // Cleared on every call, so applyMonthFallback() has to set the mark after calling this
    // method, not before.
    presetFromFallback = false;
    // A code outside these four still becomes the preset but leaves the period as it was.
    if (code == kPresetMonth)
        period = DatePeriod::currentMonth();
    else if (code == kPresetLast)
        period = DatePeriod::previousMonth();
    else if (code == kPresetWeek)
        period = DatePeriod::lastDays(7);
    else if (code == kPresetThirty)
        period = DatePeriod::lastDays(30);
    if (compareEnabled)
        m_comparePeriod = period.previousPeriod();
}

QCoro::Task<void> FilterState::load()
{
    const PreferencesStore &prefs = store();
    warType = war_type_filter::fromString(prefs.getString(kWarTypeKey).value_or(QString()));

    const QString modalityName = prefs.getString(kModalityKey).value_or(QString());
    if (modalityName.isEmpty()) {
        modality.reset();
    } else if (const auto named = modality::fromName(modalityName)) {
        modality = named;
    }

    const auto size = prefs.getInt(kTeamSizeKey);
    // A stored size below 1 counts as no filter: 0 resets the field, 15 is kept.
    if (size && *size >= 1)
        teamSize = int(*size);
    else
        teamSize.reset();

    allClans = prefs.getBool(kAllClansKey).value_or(false);
    selectedClans = withoutRepeats(prefs.getStringList(kSelectedClansKey).value_or(QStringList()));

    const QString storedPreset = prefs.getString(kPresetKey).value_or(QString());
    const bool known = storedPreset == kPresetMonth || storedPreset == kPresetLast ||
                       storedPreset == kPresetWeek || storedPreset == kPresetThirty;
    // An absent or unknown code becomes the month. The dates are worked out afresh at each load,
    // since only the code was stored.
    applyPresetPeriod(known ? storedPreset : kPresetMonth);
    emit changed();
    co_return;
}

QCoro::Task<void> FilterState::setPreset(QString code)
{
    // After a fallback the preset is already thirty days, though the user did not pick it.
    // Checking the mark lets an explicit pick of thirty days through, so that it is written and
    // counted as a filter.
    if (code == preset && !presetFromFallback)
        co_return;
    // Remembers the explicit choice, so that applyMonthFallback() does not replace it with thirty
    // days.
    if (code == kPresetMonth)
        monthChosenByUser = true;
    applyPresetPeriod(code);
    emit changed();
    co_await store().setString(kPresetKey, code);
}

QCoro::Task<void> FilterState::setWarType(WarTypeFilter value)
{
    if (value == warType)
        co_return;
    warType = value;
    emit changed();
    // The default is kept as an absent key, not as a stored word.
    if (value == WarTypeFilter::all)
        co_await store().remove(kWarTypeKey);
    else
        co_await store().setString(kWarTypeKey, war_type_filter::wireText(value));
}

QCoro::Task<void> FilterState::setModality(std::optional<Modality> value)
{
    if (value == modality)
        co_return;
    modality = value;
    emit changed();
    if (value)
        co_await store().setString(kModalityKey, modality::name(*value));
    else
        co_await store().remove(kModalityKey);
}

QCoro::Task<void> FilterState::setTeamSize(std::optional<int> value)
{
    if (value == teamSize)
        co_return;
    teamSize = value;
    emit changed();
    if (value)
        co_await store().setInt(kTeamSizeKey, *value);
    else
        co_await store().remove(kTeamSizeKey);
}

QCoro::Task<void> FilterState::setClanSelectionMode(bool all, std::optional<QStringList> specific)
{
    allClans = all;
    // Without a list the selection is cleared: with all false and no list, resolveClans() goes on
    // to the active tag.
    selectedClans = specific ? withoutRepeats(*specific) : QStringList();
    emit changed();
    co_await awaitAll(saveClanFilters());
}

QCoro::Task<void> FilterState::toggleClan(QString tag)
{
    // Toggling one clan ends all-clans mode, whether the clan is then added or removed.
    allClans = false;
    const QString bare = tag_form::cacheKey(tag);
    const QString hashed = QLatin1Char('#') + bare;
    // The selection can hold a clan with or without "#", so removal takes out both spellings,
    // while adding uses the "#" form.
    if (isClanSelected(tag)) {
        selectedClans.removeAll(hashed);
        selectedClans.removeAll(bare);
    } else {
        selectedClans.append(hashed);
    }
    emit changed();
    co_await awaitAll(saveClanFilters());
}

QCoro::Task<void> FilterState::resetAll()
{
    warType = WarTypeFilter::all;
    modality.reset();
    teamSize.reset();
    allClans = false;
    selectedClans.clear();
    applyPresetPeriod(kPresetMonth);
    emit changed();
    PreferencesStore &prefs = store();
    // Every write is begun before the first one is awaited, so a setter that runs meanwhile has
    // its own write ordered after all of these.
    std::vector<QCoro::Task<void>> writes;
    writes.push_back(prefs.remove(kWarTypeKey));
    writes.push_back(prefs.remove(kModalityKey));
    writes.push_back(prefs.remove(kTeamSizeKey));
    writes.push_back(prefs.remove(kAllClansKey));
    writes.push_back(prefs.remove(kSelectedClansKey));
    writes.push_back(prefs.setString(kPresetKey, kPresetMonth));
    co_await awaitAll(std::move(writes));
}

void FilterState::applyMonthFallback()
{
    if (preset != kPresetMonth || monthChosenByUser)
        return;
    // Changes memory only: the stored preset stays, and the next load() starts from it again. A
    // second call returns early, because the preset is no longer the month.
    applyPresetPeriod(kPresetThirty);
    presetFromFallback = true;
    emit changed();
}

void FilterState::toggleCompare()
{
    compareEnabled = !compareEnabled;
    // Recomputed at each switch-on, because the period may have changed while comparison was off,
    // when applyPresetPeriod() leaves the cached value alone.
    if (compareEnabled)
        m_comparePeriod = period.previousPeriod();
    emit changed();
}

bool FilterState::isClanSelected(const QString &tag) const
{
    const QString bare = tag_form::cacheKey(tag);
    return selectedClans.contains(bare) || selectedClans.contains(tag.toUpper().trimmed()) ||
           selectedClans.contains(QLatin1Char('#') + bare);
}

int FilterState::activeFilterCount() const
{
    int count = 0;
    if (teamSize)
        ++count;
    if (modality)
        ++count;
    if (warType != WarTypeFilter::all)
        ++count;
    // A fallback to thirty days is not the user's choice and does not count.
    if (preset != kPresetMonth && !presetFromFallback)
        ++count;
    // The clan filter counts once, however many clans are selected: a team size, the week preset
    // and three clans give 3.
    if (allClans || !selectedClans.isEmpty())
        ++count;
    return count;
}

std::optional<QStringList> FilterState::resolveClans(const std::optional<QString> &activeTag,
                                                     bool allowMultiple, const QStringList &savedTags) const
{
    if (allClans) {
        if (!allowMultiple)
            return std::nullopt;
        if (!savedTags.isEmpty())
            return savedTags;
        if (activeTag)
            return QStringList{*activeTag};
        return std::nullopt;
    }
    if (!selectedClans.isEmpty()) {
        if (!allowMultiple)
            return selectedClans;
        // Normalised forms are compared, but tags are returned as selected. With #A and #B
        // selected and only #B saved, the result is #B alone; if neither is saved, the active tag
        // is tried next, then the first saved tag.
        const QStringList saved = normalizedAll(savedTags);
        QStringList among;
        for (const QString &tag : selectedClans) {
            if (saved.contains(tag_form::store(tag)))
                among.append(tag);
        }
        if (!among.isEmpty())
            return among;
    }
    if (activeTag && !activeTag->isEmpty())
        return QStringList{*activeTag};
    if (!savedTags.isEmpty())
        return QStringList{savedTags.first()};
    return std::nullopt;
}

std::optional<QString> FilterState::singleClanAmong(const QStringList &savedTags) const
{
    if (allClans || selectedClans.size() != 1)
        return std::nullopt;
    // The normalised form is returned, not the selected spelling, and ActiveClanSync::sync()
    // compares it with the store's active tag.
    const QString tag = tag_form::store(selectedClans.first());
    if (!normalizedAll(savedTags).contains(tag))
        return std::nullopt;
    return tag;
}

std::vector<QCoro::Task<void>> FilterState::saveClanFilters()
{
    // Both writes start now, so that the store sees them in this order even when another setter
    // runs before they complete.
    PreferencesStore &prefs = store();
    std::vector<QCoro::Task<void>> writes;
    writes.push_back(prefs.setBool(kAllClansKey, allClans));
    // An empty selection is stored as an absent key, which load() reads back as an empty list.
    if (selectedClans.isEmpty())
        writes.push_back(prefs.remove(kSelectedClansKey));
    else
        writes.push_back(prefs.setStringList(kSelectedClansKey, selectedClans));
    return writes;
}

QCoro::Task<void> FilterState::awaitAll(std::vector<QCoro::Task<void>> writes)
{
    // Awaits in the order given. A failed write throws from here at once, and the later tasks,
    // already begun by the caller, are not awaited.
    for (auto &write : writes)
        co_await std::move(write);
}
