/*
 * Keeps a war detail page's data in step with two outside events: a change of the verified
 * accounts and a saved tag. The change signal runs resolveEditor(), which starts the coroutine
 * runResolution(), whose answer ends in applyEditor(). Saved tags go through applyTagging(), which
 * swaps in a new war copy and then signals. dispose() clears m_shown, which both paths test before
 * they change anything.
 */
#include "services/hub/war_detail_state.h"

#include "data/repositories/stats_repository.h"
#include "data/repositories/tactical_access.h"

#include <QPointer>

// The wars are copied from m_config, not from the moved-from parameter, which relies on m_config
// being declared before them.
WarDetailScreenState::WarDetailScreenState(Config config, EditorResolver resolver, VerifiedAccounts *accounts,
                                           QObject *parent)
    : QObject(parent), m_config(std::move(config)), m_resolver(std::move(resolver)),
      m_clanWar(m_config.clanWar), m_playerWar(m_config.playerWar)
{
    VerifiedAccounts *source = accounts ? accounts : &VerifiedAccounts::instance();
    connect(source, &VerifiedAccounts::changed, this, &WarDetailScreenState::resolveEditor);
    resolveEditor();
}

WarDetailScreenState::EditorResolver WarDetailScreenState::resolverFor(StatsRepository &repository)
{
    QPointer<StatsRepository> repo(&repository);
    return [repo](QStringList participants, std::optional<QString> playerTag,
                  QString warKey) -> QCoro::Task<std::optional<VerifiedAccount>> {
        if (!repo)
            co_return std::nullopt;
        co_return co_await TacticalAccess::editorFor(*repo, std::move(participants), std::move(playerTag),
                                                     std::move(warKey));
    };
}

QString WarDetailScreenState::warKey() const
{
    if (m_clanWar)
        return m_clanWar->warKey;
    if (m_playerWar)
        return m_playerWar->warKey;
    return {};
}

void WarDetailScreenState::resolveEditor()
{
    if (!hasWar() || !m_shown || !m_resolver)
        return;
    QStringList participants;
    if (m_clanWar) {
        for (const ClanWarMemberPerformance &m : m_clanWar->members)
            participants << m.tag;
    }
    std::optional<QString> playerTag;
    // A clan war is checked by its members' tags, a player war by the page's own tag with an empty
    // list.
    if (!m_clanWar)
        playerTag = m_config.tag;
    // Raised before the coroutine starts, as it may run to its answer within this call and
    // applyEditor() compares against the new number.
    const quint64 generation = ++m_generation;
    runResolution(QPointer(this), generation, m_resolver, participants, playerTag, warKey());
}

// Static and by value: the frame keeps the resolver and its captures alive across the wait, and
// the QPointer turns null if the state is destroyed meanwhile.
QCoro::Task<void> WarDetailScreenState::runResolution(QPointer<WarDetailScreenState> self, quint64 generation,
                                                      EditorResolver resolver, QStringList participants,
                                                      std::optional<QString> playerTag, QString warKey)
{
    std::optional<VerifiedAccount> account;
    try {
        account = co_await resolver(std::move(participants), std::move(playerTag), std::move(warKey));
    } catch (...) {
        // A failed check grants nothing.
        account.reset();
    }
    if (self)
        self->applyEditor(generation, std::move(account));
}

void WarDetailScreenState::applyEditor(quint64 generation, std::optional<VerifiedAccount> account)
{
    // An answer overtaken by a newer resolution, or one arriving after the page went, is dropped.
    if (!m_shown || generation != m_generation)
        return;
    // Accounts are compared by tag alone, so a resolution that finds the same tag keeps the held
    // account and emits nothing.
    const std::optional<QString> current = m_editor ? std::optional(m_editor->tag) : std::nullopt;
    const std::optional<QString> next = account ? std::optional(account->tag) : std::nullopt;
    if (current == next)
        return;
    m_editor = std::move(account);
    emit editorChanged();
}

void WarDetailScreenState::dispose()
{
    m_shown = false;
}

void WarDetailScreenState::applyTagging(const QString &memberTag, const std::optional<AttackTagging> &result)
{
    if (!result || !m_shown)
        return;
    if (m_clanWar) {
        QList<ClanWarMemberPerformance> members = m_clanWar->members;
        for (ClanWarMemberPerformance &m : members) {
            if (m.tag == memberTag)
                m = m.copyWith(result->army, result->baseStyle);
        }
        m_clanWar = m_clanWar->copyWith(std::move(members));
    } else if (m_playerWar) {
        m_playerWar = m_playerWar->copyWith(result->army, result->baseStyle);
    } else {
        return;
    }
    emit warChanged();
    // Runs after the war copy is replaced and warChanged() is emitted, so the callback sees the
    // new values; a state without a war has returned above.
    if (m_config.onUpdated)
        m_config.onUpdated();
}
