/*
 * Holds what the clan switch knows and works out what it offers. Typed text enters through
 * onChanged, waits for the debounce timer, and then goes to the injected search function, whose
 * reply fills the results. The lists are not stored: each call filters the saved clans and the
 * results again by the current query, so readers should ask again after the changed signal. Tags
 * are brought to one form before they are compared.
 */
#include "services/league/clan_picker_state.h"

#include "core/tag_form.h"
#include "data/league/cwl_analyzer.h"

#include <QPointer>
#include <QSet>
#include <QTimer>

ClanPickerState::ClanPickerState(QList<TagItem> saved, QString currentTag, SearchFn search, QObject *parent)
    : QObject(parent), m_saved(std::move(saved)), m_current(cwl_analyzer::normalizeTag(currentTag)),
      m_search(std::move(search)), m_debounce(new QTimer(this))
{
    // Starting a running timer begins its interval again, so quick typing leads to one search, 400
    // ms after the last change.
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(kDebounceMs);
    connect(m_debounce, &QTimer::timeout, this, [this] { this->search(m_query); });
}

QString ClanPickerState::compared(const QString &tag)
{
    // " abc" and "#ABC" both become "#ABC", so the two spellings compare as equal. The result is
    // for comparing; the picks carry other forms of the tag.
    QString t = tag.trimmed().toUpper();
    if (!t.startsWith(u'#'))
        t.prepend(u'#');
    return t;
}

void ClanPickerState::onChanged(const QString &text)
{
    // Stopped before the length test: otherwise the timer of an earlier, longer text would still
    // fire and search for a query that is now too short. A long enough query keeps the earlier
    // hits until its reply arrives.
    m_debounce->stop();
    m_query = text.trimmed();
    m_error = false;
    if (m_query.size() < kMinQuery)
        m_results.clear();
    else
        m_debounce->start();
    emit changed();
}

QCoro::Task<void> ClanPickerState::search(QString query)
{
    if (!m_search)
        co_return;
    // The object can be destroyed while the search is awaited. Until self is checked below, the
    // outcome stays in the locals hits and failed, and no member is touched.
    QPointer<ClanPickerState> self(this);
    m_loading = true;
    ++m_searches;
    emit changed();
    QList<SearchHit> hits;
    bool failed = false;
    try {
        hits = co_await m_search(query);
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    // If "red" is answered when the field already says "reds", its hits or its failure are
    // dropped. A failure for the current query sets the error and leaves the earlier hits in
    // place.
    if (m_query == query) {
        if (failed)
            m_error = true;
        else
            m_results = hits;
    }
    m_loading = false;
    emit changed();
}

QList<TagItem> ClanPickerState::savedMatches() const
{
    QList<TagItem> out;
    for (const TagItem &item : m_saved) {
        if (compared(item.tag) == m_current)
            continue;
        if (!m_query.isEmpty() && !item.displayName().contains(m_query, Qt::CaseInsensitive) &&
            !item.tag.contains(m_query, Qt::CaseInsensitive))
            continue;
        out.append(item);
    }
    return out;
}

QList<SearchHit> ClanPickerState::foundClans() const
{
    // Saved tags are collected in the compared form, so a clan already saved is not offered a
    // second time as a search hit.
    QSet<QString> saved;
    for (const TagItem &item : m_saved)
        saved.insert(compared(item.tag));
    QList<SearchHit> out;
    for (const SearchHit &hit : m_results) {
        const QString t = compared(hit.tag);
        if (t == m_current || saved.contains(t))
            continue;
        out.append(hit);
    }
    return out;
}

std::optional<QString> ClanPickerState::tagEntry() const
{
    // The typed tag is offered just when it leads somewhere new: it must look like a tag and be
    // neither the current clan nor a saved one.
    if (!tag_form::looksLikeTag(m_query))
        return std::nullopt;
    const QString tag = cwl_analyzer::normalizeTag(m_query);
    if (tag == m_current)
        return std::nullopt;
    for (const TagItem &item : m_saved) {
        if (compared(item.tag) == tag)
            return std::nullopt;
    }
    return tag;
}

QList<TagItem> ClanPickerState::favorites() const
{
    QList<TagItem> out;
    if (!m_query.isEmpty())
        return out;
    // Unlike savedMatches, this keeps the current clan in the list; pickOfFavorite handles a tap
    // on it.
    for (const TagItem &item : m_saved) {
        if (item.favorite)
            out.append(item);
    }
    return out;
}

bool ClanPickerState::showsNothingFound() const
{
    return !m_error && savedMatches().isEmpty() && foundClans().isEmpty() && !tagEntry() && !m_loading &&
           m_query.size() >= kMinQuery;
}

ClanPick ClanPickerState::pickOf(const TagItem &item)
{
    return {cwl_analyzer::normalizeTag(item.tag), item.displayName()};
}

ClanPick ClanPickerState::pickOf(const SearchHit &hit)
{
    return {cwl_analyzer::normalizeTag(hit.tag), hit.name};
}

ClanPick ClanPickerState::pickOfTag(const QString &tag)
{
    const QString t = cwl_analyzer::normalizeTag(tag);
    return {t, t};
}

std::optional<ClanPick> ClanPickerState::pickOfFavorite(const TagItem &item) const
{
    // No pick means there is nothing to open: the favourite tapped is the clan already shown.
    if (compared(item.tag) == m_current)
        return std::nullopt;
    return ClanPick{item.tag, item.displayName()};
}
