/*
 * Joins the saved entries, the remote search and the add action into one state that a view can
 * redraw from. Typing goes through onQueryChanged into the shared TagSearchModel, whose answers
 * come back as `changed` and are read by extraHits. Adding runs in addByTag in one of two modes: a
 * sheet-wide add, tracked by m_adding and m_addingTag, that ends by closing, or a single hit,
 * tracked in m_pendingTags, that leaves the sheet open. Closing takes two steps: the state emits
 * closeRequested, and only close() sets m_closed, which the code after each wait checks.
 */
#include "services/accounts/account_sheet_state.h"

#include "core/l10n.h"
#include "core/tag_form.h"
#include "data/api_exception.h"
#include "services/accounts/tag_search_model.h"
#include "services/usage/usage.h"
#include "state/saved_tags_state.h"

#include <QPointer>

#include <algorithm>
#include <exception>

// The search model copies onSearch while the bases are built, before fields is moved into
// m_fields. As a QObject child of this state, the model is still alive when the destructor body
// calls close().
AccountSheetState::AccountSheetState(Fields fields, QObject *parent)
    : QObject(parent), TagSearchFront(new TagSearchModel(fields.onSearch, this)), m_fields(std::move(fields))
{
    forwardChanges(this, m_fields.tags);
}

AccountSheetState::~AccountSheetState()
{
    close();
}

bool AccountSheetState::looksLikeTag(const QString &text)
{
    return tag_form::looksLikeTag(text);
}

bool AccountSheetState::looksLikeTag() const
{
    return looksLikeTag(query());
}

std::optional<QList<SearchHit>> AccountSheetState::hits() const
{
    return m_search->hits();
}

QString AccountSheetState::usageSide() const
{
    return m_fields.isClan ? QStringLiteral("clan") : QStringLiteral("player");
}

QString AccountSheetState::noun() const
{
    return m_fields.isClan ? L10n::tr("clã", "clan", "clan") : L10n::tr("jogador", "player", "jugador");
}

QString AccountSheetState::title() const
{
    return m_fields.isClan ? L10n::tr("Meus clãs", "My clans", "Mis clanes")
                           : L10n::tr("Meus jogadores", "My players", "Mis jugadores");
}

QString AccountSheetState::countText() const
{
    // Without a store the count is 0; three visible clans give "3 clan(s)" in English.
    const qsizetype count = m_fields.tags ? m_fields.tags->visible().size() : 0;
    const QString unit = m_fields.isClan ? L10n::tr("clã(s)", "clan(s)", "clan(es)")
                                         : L10n::tr("jogador(es)", "player(s)", "jugador(es)");
    return QString::number(count) + QLatin1Char(' ') + unit;
}

QString AccountSheetState::privateWarLogText()
{
    return L10n::tr(
        "O registro de guerra deste clã está privado/fechado nas opções do jogo. Abra os logs de guerra no "
        "Tarvok of Clans (Configurações do Clã > Registro de Guerra: Público) para conseguir coletar os dados.",
        "This clan war log is private/closed in game settings. Set War Log to Public in Tarvok of Clans to "
        "collect data.",
        "El registro de guerra de este clan es privado en los ajustes del juego. Pon el registro de guerra en "
        "Público en Tarvok of Clans para conseguir recolectar los datos.");
}

bool AccountSheetState::isActive(const QString &tag) const
{
    return m_fields.tags && m_fields.tags->activeTag() == tag;
}

// An empty query matches every visible entry. Otherwise the lower-cased query may occur anywhere
// in the name, the tag or the clan name.
QList<TagItem> AccountSheetState::localMatches() const
{
    if (!m_fields.tags)
        return {};
    const QString q = query().toLower();
    QList<TagItem> candidates;
    for (const TagItem &item : m_fields.tags->visible()) {
        if (q.isEmpty() || item.displayName().toLower().contains(q) || item.tag.toLower().contains(q) ||
            item.clanName.toLower().contains(q))
            candidates.append(item);
    }
    // Sorting comes before grouping, so each group keeps the name order without a sort of its own;
    // equal names stay in the store's order.
    std::stable_sort(candidates.begin(), candidates.end(), [](const TagItem &a, const TagItem &b) {
        return a.displayName().toLower() < b.displayName().toLower();
    });
    QList<TagItem> favorites;
    QList<TagItem> inActive;
    QList<TagItem> rest;
    for (const TagItem &item : std::as_const(candidates)) {
        // The first matching group wins: a favourite whose clan is also active appears once, among
        // the favourites.
        if (item.favorite)
            favorites.append(item);
        else if (m_fields.activeClanNames.contains(item.clanName.trimmed().toLower()))
            inActive.append(item);
        else
            rest.append(item);
    }
    return favorites + inActive + rest;
}

bool AccountSheetState::showsFavorites() const
{
    return query().isEmpty() && m_fields.tags && !m_fields.tags->favorites().isEmpty();
}

QList<SearchHit> AccountSheetState::extraHits() const
{
    QList<SearchHit> out;
    if (!queryLongEnough() || !m_fields.tags)
        return out;
    // Built from visible(), so a saved entry missing from that list can still appear as a hit. Hit
    // tags go through tag_form::store to compare them in the form used for saved tags.
    QSet<QString> shown;
    for (const TagItem &item : m_fields.tags->visible())
        shown.insert(item.tag);
    for (const SearchHit &hit : m_search->hits().value_or(QList<SearchHit>())) {
        if (!shown.contains(tag_form::store(hit.tag)))
            out.append(hit);
    }
    return out;
}

// Covers both add modes, so a hit also shows as busy while the same tag is being added for the
// whole sheet.
bool AccountSheetState::hitPending(const SearchHit &hit) const
{
    const QString t = tag_form::store(hit.tag);
    return m_pendingTags.contains(t) || (m_adding && m_addingTag == t);
}

void AccountSheetState::onQueryChanged(const QString &text)
{
    // setQuery drops the old answer and its timer first, so even a query too short to search
    // clears the previous hits.
    m_search->setQuery(text);
    m_error.reset();
    emit changed();
    if (!queryLongEnough())
        return;
    if (!m_fields.isClan)
        Usage::instance().onboarding(QStringLiteral("search"));
    m_search->schedule();
    // Emitted again because schedule() has just set the searching flag, after the first signal
    // went out.
    emit changed();
}

void AccountSheetState::requestClose()
{
    if (m_closed)
        return;
    emit closeRequested();
}

void AccountSheetState::choose(const TagItem &item)
{
    if (!m_fields.tags)
        return;
    // Compared before select() changes the active tag; choosing the entry already active closes
    // the sheet without recording a switch.
    if (m_fields.tags->activeTag() != item.tag)
        Usage::instance().action(QStringLiteral("account_switch"), usageSide());
    m_fields.tags->select(item.tag);
    requestClose();
}

void AccountSheetState::removeEntry(const QString &tag)
{
    if (m_fields.tags)
        m_fields.tags->remove(tag);
}

void AccountSheetState::toggleFavorite(const QString &tag)
{
    if (m_fields.tags)
        m_fields.tags->toggleFavorite(tag);
}

QCoro::Task<void> AccountSheetState::addHit(SearchHit hit)
{
    const QString t = tag_form::store(hit.tag);
    if (m_fields.tags) {
        // Looks through items(), not visible(), so an entry saved but not shown is handled here
        // and does not go through the opener's add action.
        for (const TagItem &item : m_fields.tags->items()) {
            if (item.tag == t) {
                Usage::instance().action(QStringLiteral("account_switch"), usageSide());
                m_fields.tags->add(t, hit.name);
                requestClose();
                co_return;
            }
        }
    }
    // A second tap on a hit still being added does nothing.
    if (m_pendingTags.contains(t))
        co_return;
    co_await addByTag(t, false, false);
}

void AccountSheetState::retry()
{
    if (m_adding || !m_lastTag)
        return;
    // The default flags apply even if the failed attempt came from a hit, so a successful retry
    // closes the sheet. Dropping the task does not stop the coroutine.
    auto task = addByTag(*m_lastTag);
}

// The text is taken by value because the coroutine can outlive the caller's string. Blank text or
// a closed state ends it before anything changes.
QCoro::Task<void> AccountSheetState::addByTag(QString text, bool closeAfter, bool showNotice)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || m_closed)
        co_return;
    m_lastTag = trimmed;
    const QString t = tag_form::store(trimmed);
    if (closeAfter) {
        m_adding = true;
        m_addingTag = t;
    } else {
        m_pendingTags.insert(t);
    }
    m_error.reset();
    emit changed();

    // The state may be deleted during either wait, so members are reached through this pointer
    // afterwards; t and trimmed live in the coroutine's own frame.
    const QPointer<AccountSheetState> self(this);
    const std::optional<tag_picker::Failure> failure = co_await tag_picker::attempt(m_fields.onAdd, trimmed);
    if (!self || self->m_closed)
        co_return;
    if (!failure) {
        // Only a clan add with showNotice waits for the notice, and the sheet can close meanwhile,
        // hence the second check.
        if (self->m_fields.isClan && showNotice && self->m_notice) {
            co_await self->m_notice();
            if (!self || self->m_closed)
                co_return;
        }
        if (closeAfter) {
            // adding stays set until the sheet is gone.
            Usage::instance().action(QStringLiteral("account_switch"), self->usageSide());
            self->requestClose();
        } else {
            self->m_pendingTags.remove(t);
            emit self->changed();
        }
        co_return;
    }
    const QString message = tag_picker::shownText(*failure, privateWarLogText(), true);
    self->m_error = message;
    self->m_adding = false;
    self->m_addingTag.reset();
    self->m_pendingTags.remove(t);
    emit self->changed();
}

// Safe to repeat: the view may call it and the destructor calls it again.
void AccountSheetState::close()
{
    m_closed = true;
    m_search->close();
}
