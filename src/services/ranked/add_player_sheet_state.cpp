/*
 * Drives a sheet for picking a player, either to switch to or to add to a comparison. Typed text
 * filters the saved candidates at once and, after a debounce, starts a remote search whose hits
 * are shown without saved or excluded players. A chosen tag goes through pick, which fetches the
 * profile and either closes the sheet with the tag or leaves a notice when the league is not a
 * legend one. Tags are compared in their tag_form::request form.
 */
#include "services/ranked/add_player_sheet_state.h"

#include "core/l10n.h"
#include "core/tag_form.h"
#include "data/ranked/ranked_screen_logic.h"

#include <QPointer>
#include <QRegularExpression>

AddPlayerSheetState::AddPlayerSheetState(Inputs inputs, QObject *parent) : QObject(parent), m_in(std::move(inputs)) {}

AddPlayerSheetState::~AddPlayerSheetState()
{
    // Drops a search still waiting for its delay.
    Scheduler::current().cancel(m_debounce);
}

// Accepts the league name in English, Portuguese or Spanish by its beginning, ignoring case and
// outer spaces: " Legend II" passes, an empty name does not.
bool AddPlayerSheetState::isLegendLeague(const QString &leagueName)
{
    const QString name = leagueName.trimmed().toLower();
    return name.startsWith(QLatin1String("legend")) || name.startsWith(QLatin1String("lenda")) ||
           name.startsWith(QLatin1String("leyenda"));
}

QString AddPlayerSheetState::leagueText(const QString &leagueName)
{
    if (leagueName.isEmpty())
        return L10n::tr("sem liga", "unranked", "sin liga");
    return ranked_screen_logic::rankedLeagueLabel(leagueName);
}

QString AddPlayerSheetState::noDataText()
{
    return L10n::tr("· sem dados", "· no data", "· sin datos");
}

// The "#" does not count towards the minimum for a remote search: "#2P" has length 2.
int AddPlayerSheetState::searchLength() const
{
    QString q = trimmed();
    q.remove(QLatin1Char('#'));
    return int(q.size());
}

// An empty query returns the full candidate list; otherwise the text may occur anywhere in name,
// tag or clan name, ignoring case.
QList<TagItem> AddPlayerSheetState::localMatches() const
{
    const QString q = trimmed().toLower();
    if (q.isEmpty())
        return m_in.candidates;
    QList<TagItem> out;
    for (const TagItem &item : m_in.candidates) {
        if (item.name.toLower().contains(q) || item.tag.toLower().contains(q) || item.clanName.toLower().contains(q))
            out << item;
    }
    return out;
}

QList<SearchHit> AddPlayerSheetState::remoteMatches() const
{
    QList<SearchHit> out;
    if (!m_remote)
        return out;
    // Saved players are left out even if localMatches does not show them for this query.
    QSet<QString> saved;
    for (const TagItem &item : m_in.candidates)
        saved.insert(tag_form::request(item.tag));
    for (const SearchHit &hit : *m_remote) {
        const QString tag = tag_form::request(hit.tag);
        if (!m_in.excluded.contains(tag) && !saved.contains(tag))
            out << hit;
    }
    return out;
}

// Checks the form alone, not whether the player exists: "#2PYL" passes, "2PY" is too short, and a
// word such as "july" passes because its letters all belong to the set.
bool AddPlayerSheetState::looksLikeTag() const
{
    static const QRegularExpression pattern(QStringLiteral("^#?[0289PYLQGRJCUVO]{4,12}$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(trimmed()).hasMatch();
}

QString AddPlayerSheetState::typedTag() const
{
    return tag_form::request(trimmed());
}

// The typed tag gets its own entry when no list already offers that player and it is not excluded,
// so the same player is not shown twice.
bool AddPlayerSheetState::showTypedTag() const
{
    if (!looksLikeTag())
        return false;
    const QString typed = typedTag();
    if (m_in.excluded.contains(typed))
        return false;
    for (const TagItem &item : localMatches()) {
        if (tag_form::request(item.tag) == typed)
            return false;
    }
    for (const SearchHit &hit : remoteMatches()) {
        if (tag_form::request(hit.tag) == typed)
            return false;
    }
    return true;
}

// Appears when there is nothing to choose and no search is under way; the wording depends on the
// sheet's purpose and on whether text was typed.
std::optional<QString> AddPlayerSheetState::hint() const
{
    if (showTypedTag() || !localMatches().isEmpty() || !remoteMatches().isEmpty() || m_searching)
        return std::nullopt;
    const bool empty = trimmed().isEmpty();
    if (m_in.switching)
        return empty ? L10n::tr("Nenhum outro jogador salvo. Busque por nome ou digite a #tag.",
                                "No other saved players. Search by name or type the #tag.",
                                "No hay otros jugadores guardados. Busca por nombre o escribe la #tag.")
                     : L10n::tr("Nenhum jogador encontrado. Digite a #tag completa para abrir.",
                                "No player found. Type the full #tag to open.",
                                "Ningún jugador encontrado. Escribe la #tag completa para abrir.");
    return empty ? L10n::tr("Nenhum jogador salvo fora da comparação. Busque por nome ou digite a #tag.",
                            "No saved players left to add. Search by name or type the #tag.",
                            "No quedan jugadores guardados. Busca por nombre o escribe la #tag.")
                 : L10n::tr("Nenhum jogador encontrado. Digite a #tag completa para adicionar.",
                            "No player found. Type the full #tag to add.",
                            "Ningún jugador encontrado. Escribe la #tag completa para añadir.");
}

QString AddPlayerSheetState::title() const
{
    return m_in.switching ? L10n::tr("Trocar de jogador", "Switch player", "Cambiar de jugador")
                          : L10n::tr("Adicionar à comparação", "Add to comparison", "Añadir a la comparación");
}

// The sentence continues the tag held in m_notice, hence the leading space in each translation.
QString AddPlayerSheetState::noticeText() const
{
    return m_notice.value_or(QString()) +
           L10n::tr(" não está na Lenda I, II ou III: não há dados da liga ranqueada dele. Escolha outro jogador.",
                    " is not in Legend I, II or III: there is no ranked league data for them. Pick another player.",
                    " no está en Leyenda I, II o III: no hay datos de batalla competitiva. Elige otro jugador.");
}

// Misses are remembered too, so the source is asked once per tag. A profile fetched later by pick
// replaces the remembered miss.
std::optional<PlayerProfile> AddPlayerSheetState::cachedProfile(const QString &tag)
{
    const QString key = tag_form::request(tag);
    auto it = m_memo.constFind(key);
    if (it != m_memo.constEnd())
        return *it;
    std::optional<PlayerProfile> profile = m_in.source ? m_in.source->cachedPlayerProfile(key) : std::nullopt;
    m_memo.insert(key, profile);
    return profile;
}

// Each edit cancels the waiting search and clears old hits and the notice, so results never stand
// beside a text they were not searched for.
void AddPlayerSheetState::onChanged(const QString &text)
{
    Scheduler::current().cancel(m_debounce);
    m_debounce = 0;
    m_notice.reset();
    m_query = text;
    m_remote.reset();
    m_searching = false;
    if (searchLength() >= kMinSearch) {
        // Set before the delay begins, so the "nothing found" hint does not flash up between
        // typing and searching.
        m_searching = true;
        const QString q = trimmed();
        QPointer<AddPlayerSheetState> self(this);
        m_debounce = Scheduler::current().schedule(kDebounceMs, [self, q] {
            if (self) {
                self->m_debounce = 0;
                self->runSearch(q);
            }
        });
    }
    emit changed();
}

void AddPlayerSheetState::runSearch(QString query)
{
    // The lambda captures nothing: its parameters are copied into the coroutine's frame, whereas
    // captures would vanish with the temporary lambda at the first wait.
    [](QPointer<AddPlayerSheetState> self, QString q) -> QCoro::Task<void> {
        QList<SearchHit> hits;
        try {
            // The source is held here too: the state may go while the search runs.
            if (const std::shared_ptr<AddPlayerSource> source = self->m_in.source)
                hits = co_await source->searchPlayers(q);
        } catch (...) {
            hits.clear();
        }
        // An answer for an older query is dropped; the newer search keeps the flag on.
        if (!self || self->trimmed() != q)
            co_return;
        // A failed search ends as an empty list, the same as a search without hits.
        self->m_remote = hits;
        self->m_searching = false;
        emit self->changed();
    }(QPointer<AddPlayerSheetState>(this), std::move(query));
}

// The typed tag has priority. Otherwise there must be exactly one match: one local and no remote
// hit is picked, one of each does nothing.
void AddPlayerSheetState::submit()
{
    if (showTypedTag()) {
        pick(typedTag());
        return;
    }
    const QList<TagItem> local = localMatches();
    const QList<SearchHit> remote = remoteMatches();
    if (local.size() + remote.size() != 1)
        return;
    pick(local.isEmpty() ? remote.first().tag : local.first().tag);
}

// One pick runs at a time; further calls return until m_picking is cleared.
QCoro::Task<void> AddPlayerSheetState::pick(QString tag)
{
    if (m_picking)
        co_return;
    const QString key = tag_form::request(tag);
    m_picking = key;
    m_notice.reset();
    emit changed();
    QPointer<AddPlayerSheetState> self(this);
    std::optional<PlayerProfile> profile;
    try {
        if (const std::shared_ptr<AddPlayerSource> source = m_in.source)
            profile = co_await source->playerProfile(key);
    } catch (...) {
        profile.reset();
    }
    if (!self)
        co_return;
    // A refusal needs a fetched profile. If the fetch fails or finds nobody, the sheet still
    // closes with the tag.
    const bool refused = profile && !isLegendLeague(profile->leagueName);
    m_picking.reset();
    if (profile)
        m_memo.insert(key, profile);
    if (refused)
        m_notice = key;
    emit changed();
    // Hands on the tag as it was passed in, not the converted key.
    if (!refused)
        emit closeWith(tag);
}

void AddPlayerSheetState::quickPick(const QString &tag)
{
    // An excluded player closes the sheet without a choice and without a fetch.
    if (m_in.excluded.contains(tag_form::request(tag))) {
        emit closeWith(std::nullopt);
        return;
    }
    pick(tag);
}
