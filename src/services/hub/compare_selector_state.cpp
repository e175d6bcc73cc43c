/*
 * Drives a sheet in which the user picks the item to compare with: it filters saved items and
 * remote hits by the typed query, registers a tag that is not saved yet, and reports one result.
 * Typing enters through onQueryChanged, which turns to the remote search only when no saved item
 * matches. Saved rows, known hits, new tags and the exit row all end in close(), which emits
 * closeRequested once at most. While m_busy is set, no second registration starts.
 */
#include "services/hub/compare_selector_state.h"
#include "core/tag_form.h"

#include "core/l10n.h"
#include "data/api_exception.h"
#include "services/accounts/tag_search_model.h"
#include "state/saved_tags_state.h"

#include <exception>

namespace {

QString comparePrivateWarLogText()
{
    return L10n::tr("O registro de guerra deste clã está privado no jogo. É necessário estar aberto para coletar os dados.",
                    "This clan war log is private in-game. Must be public to collect data.",
                    "El registro de guerra de este clan es privado. Debe estar público para recolectar datos.");
}

} // namespace

// Base classes are initialised before members, so the search model copies fields.onSearch before
// fields is moved into m_fields.
CompareSelectorSheetState::CompareSelectorSheetState(Fields fields, QObject *parent)
    : QObject(parent), TagSearchFront(new TagSearchModel(fields.onSearch, this)), m_fields(std::move(fields))
{
    forwardChanges(this, m_fields.savedTags);
}

CompareSelectorSheetState::~CompareSelectorSheetState()
{
    // The sheet can be destroyed without a result, in which case close() has not stopped the
    // search.
    m_search->close();
}

std::optional<QList<SearchHit>> CompareSelectorSheetState::hits() const
{
    std::optional<QList<SearchHit>> all = m_search->hits();
    // No answer yet is passed on as such, so that it stays distinct from an answer whose hits were
    // all filtered out.
    if (!all)
        return all;
    QList<SearchHit> kept;
    for (const SearchHit &hit : *all) {
        if (!isActive(hit.tag))
            kept.append(hit);
    }
    return kept;
}

QString CompareSelectorSheetState::noun() const
{
    return m_fields.isClan ? L10n::tr("clã", "clan", "clan") : L10n::tr("jogador", "player", "jugador");
}

bool CompareSelectorSheetState::queryLooksLikeTag() const
{
    return tag_form::looksLikeTag(m_search->query());
}

bool CompareSelectorSheetState::isActive(const QString &tag) const
{
    // Both tags are brought to the stored form first, so two spellings of one tag match. Without
    // an active tag nothing is active.
    return m_fields.activeTag &&
           tag_form::store(*m_fields.activeTag) == tag_form::store(tag);
}

void CompareSelectorSheetState::close(const QString &result)
{
    if (m_closed)
        return;
    // Set before the signal, so a slot that calls back into this object cannot cause a second
    // result.
    m_closed = true;
    m_search->close();
    emit closeRequested(result);
}

void CompareSelectorSheetState::onQueryChanged(const QString &text)
{
    // The query must be set first, because queryLongEnough() and localMatches() below read it from
    // the search model.
    m_search->setQuery(text);
    m_error.reset();
    emit changed();
    // The signal has already gone out here, so the view shows the local matches even when no
    // remote search follows.
    if (!queryLongEnough() || !localMatches().isEmpty())
        return;
    m_search->schedule();
    emit changed();
}

QList<TagItem> CompareSelectorSheetState::localMatches() const
{
    QList<TagItem> out;
    if (!m_fields.savedTags)
        return out;
    const QString q = m_search->query().toLower();
    for (const TagItem &item : m_fields.savedTags->visible()) {
        if (isActive(item.tag))
            continue;
        if (q.isEmpty()) {
            out.append(item);
            continue;
        }
        const QString display = item.name.isEmpty() ? item.tag : item.name;
        if (display.toLower().contains(q) || item.tag.toLower().contains(q) || item.clanName.toLower().contains(q))
            out.append(item);
    }
    return out;
}

QCoro::Task<void> CompareSelectorSheetState::searchRemote(QString query)
{
    return m_search->searchRemote(std::move(query));
}

QCoro::Task<void> CompareSelectorSheetState::addHit(SearchHit hit)
{
    if (m_busy)
        co_return;
    const QString tag = tag_form::store(hit.tag);
    if (m_fields.savedTags) {
        // Looks through items() and not the visible() list used by localMatches(). A hit that is
        // already stored closes the sheet without being registered again.
        for (const TagItem &item : m_fields.savedTags->items()) {
            if (item.tag == tag) {
                close(tag);
                co_return;
            }
        }
    }
    co_await submitNewTag(tag);
}

void CompareSelectorSheetState::pickSaved(const TagItem &item)
{
    close(item.tag);
}

void CompareSelectorSheetState::clearCompare()
{
    close(kClear);
}

void CompareSelectorSheetState::retry()
{
    if (m_busy || !m_lastSubmitted)
        return;
    // The task handle is dropped on purpose: the coroutine starts at the call and runs on without
    // it.
    auto task = submitNewTag(*m_lastSubmitted);
}

QCoro::Task<void> CompareSelectorSheetState::submitNewTag(QString text)
{
    const QString tag = text.trimmed();
    if (tag.isEmpty() || m_busy)
        co_return;
    // Remembered before the checks below, so retry() repeats this very text.
    m_lastSubmitted = tag;
    if (isActive(tag)) {
        m_error = L10n::tr(QStringLiteral("Escolha outro %1: não dá para comparar consigo mesmo.").arg(noun()),
                           QStringLiteral("Pick another %1: you cannot compare it with itself.").arg(noun()),
                           QStringLiteral("Elige otro %1: no se puede comparar consigo mismo.").arg(noun()));
        emit changed();
        co_return;
    }
    m_busy = true;
    m_error.reset();
    emit changed();

    QPointer<CompareSelectorSheetState> self(this);
    // During this wait the sheet may be destroyed, or closed by a tap on a saved row, which does
    // not look at m_busy. Both are tested afterwards, and the outcome is then dropped.
    const std::optional<tag_picker::Failure> failure = co_await tag_picker::attempt(m_fields.onRegister, tag);
    if (!self || self->m_closed)
        co_return;
    if (!failure) {
        // Success closes the sheet; busy stays set until it is gone.
        self->close(tag_form::store(tag));
        co_return;
    }
    const QString message = tag_picker::shownText(*failure, comparePrivateWarLogText(), false);
    // The error is set and busy lifted before the one signal, so the view sees both changes
    // together and retry() works again.
    self->m_error = message;
    self->m_busy = false;
    emit self->changed();
}
