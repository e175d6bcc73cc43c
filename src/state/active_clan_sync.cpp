/*
 * Makes the clan store follow the filters and derives the clan caption. sync() hands the store's
 * tags to the filters, gets back at most one normalised tag and selects it in the store; the
 * filters are only read here.
 */
#include "state/active_clan_sync.h"

#include "core/tag_form.h"
#include "state/filter_state.h"
#include "state/saved_tags_state.h"

#include <QStringList>

ActiveClanSync::ActiveClanSync(const FilterState &filters, SavedTagsState &clans)
    : m_filters(filters), m_clans(clans)
{}

void ActiveClanSync::sync()
{
    QStringList savedTags;
    for (const TagItem &item : m_clans.items())
        savedTags.append(item.tag);
    const std::optional<QString> tag = m_filters.singleClanAmong(savedTags);
    // Comparing with the active tag first makes a repeated sync() do nothing, so the store is not
    // asked to select the same clan again.
    if (tag && tag != m_clans.activeTag())
        m_clans.select(*tag, /*automatic=*/true);
}

QString clanScopeName(const FilterState &filters, const SavedTagsState &clans,
                      const std::function<QString(int)> &pluralLabel)
{
    const qsizetype count = filters.selectedClans.size();
    if (count > 1)
        return pluralLabel(int(count));
    const QString tag = count == 1 ? tag_form::store(filters.selectedClans.first())
                                   : clans.activeTag().value_or(QString());
    if (tag.isEmpty())
        return QString();
    for (const TagItem &item : clans.items()) {
        if (item.tag == tag)
            return item.name.isEmpty() ? tag : item.name;
    }
    return tag;
}
