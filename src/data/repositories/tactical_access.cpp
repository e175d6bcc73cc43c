/*
 * Matches the user's verified accounts against war participants and clan leadership. Each check
 * goes from cheap to costly: the tags at hand, then the players stored for the clan, and last the
 * leadership questions, asked account by account in firstLeader. Tags are compared in the form
 * tag_form::request gives them. Since the repository may be destroyed while a coroutine is
 * suspended, a QPointer is tested before it is used again, and a lost repository ends in a
 * refusal.
 */
#include "data/repositories/tactical_access.h"

#include "core/tag_form.h"
#include "data/repositories/stats_repository.h"

#include <QPointer>
#include <QRegularExpression>
#include <QSet>

namespace {

const QRegularExpression &warKeyPattern()
{
    // The tag alphabet shares digits with the suffix, so the anchors decide the split: the group
    // gives characters back until exactly ten digits remain. "2PY2000000000" yields 2PY, not a
    // longer tag.
    static const QRegularExpression pattern(QStringLiteral("^([0289PYLQGRJCUVO]{3,12})\\d{10}$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Lookups in this set must use tag_form::request too, or equal tags could miss each other.
QSet<QString> normalizedSet(const QStringList &tags)
{
    QSet<QString> out;
    for (const QString &t : tags)
        out.insert(tag_form::request(t));
    return out;
}

// The first account, asked one after the other, that leads or co-leads the clan.
QCoro::Task<std::optional<VerifiedAccount>> firstLeader(StatsRepository &repository, QString clanTag,
                                                        QList<VerifiedAccount> accounts)
{
    QPointer<StatsRepository> guard(&repository);
    for (const VerifiedAccount &account : accounts) {
        // Tested on each round, as the previous question suspended the coroutine.
        if (!guard)
            co_return std::nullopt;
        if (co_await repository.isLeaderOrCoLeader(clanTag, account.tag))
            co_return account;
    }
    co_return std::nullopt;
}

} // namespace

QString TacticalAccess::clanTagFromWarKey(const QString &warKey)
{
    const QString key = tag_form::warKey(warKey);
    const QRegularExpressionMatch match = warKeyPattern().match(key);
    if (!match.hasMatch())
        return {};
    // The match ignores case, so the tag is upper-cased to give one spelling per clan;
    // canViewPlayer relies on this to drop duplicates.
    return QLatin1Char('#') + match.captured(1).toUpper();
}

QCoro::Task<bool> TacticalAccess::canViewClan(StatsRepository &repository, QString clanTag,
                                              QStringList participants)
{
    const QList<VerifiedAccount> accounts = VerifiedAccounts::instance().active();
    if (accounts.isEmpty() || clanTag.trimmed().isEmpty())
        co_return false;

    // Must be taken before the first await, while the repository is certain to exist.
    QPointer<StatsRepository> guard(&repository);
    QSet<QString> allowed = normalizedSet(participants);
    allowed.unite(co_await repository.cachedWarParticipants(clanTag));
    for (const VerifiedAccount &account : accounts) {
        if (allowed.contains(tag_form::request(account.tag)))
            co_return true;
    }
    // Tested after the loop because matching tags needs no repository: a participant is accepted
    // even if it is gone by now.
    if (!guard)
        co_return false;
    const std::optional<VerifiedAccount> leader = co_await firstLeader(repository, clanTag, accounts);
    co_return leader.has_value();
}

QCoro::Task<bool> TacticalAccess::canViewPlayer(StatsRepository &repository, QString playerTag,
                                                QStringList warKeys)
{
    const QList<VerifiedAccount> accounts = VerifiedAccounts::instance().active();
    if (accounts.isEmpty())
        co_return false;
    const QString tag = tag_form::request(playerTag);
    for (const VerifiedAccount &account : accounts) {
        if (tag_form::request(account.tag) == tag)
            co_return true;
    }

    // Each distinct clan is checked once, since a check may cost service questions: three keys
    // from two clans lead to at most two checks.
    QStringList clans;
    for (const QString &key : warKeys) {
        const QString clan = clanTagFromWarKey(key);
        if (!clan.isEmpty() && !clans.contains(clan))
            clans.append(clan);
    }
    QPointer<StatsRepository> guard(&repository);
    for (const QString &clan : clans) {
        if (!guard)
            co_return false;
        if (co_await canViewClan(repository, clan))
            co_return true;
    }
    co_return false;
}

QCoro::Task<std::optional<VerifiedAccount>> TacticalAccess::editorFor(StatsRepository &repository,
                                                                      QStringList participants,
                                                                      std::optional<QString> playerTag,
                                                                      QString warKey)
{
    const QList<VerifiedAccount> accounts = VerifiedAccounts::instance().active();
    if (accounts.isEmpty())
        co_return std::nullopt;

    QPointer<StatsRepository> guard(&repository);
    // An unreadable key leaves this empty. The participants and the player can still name an
    // editor then, but stored players and leadership are left out.
    const QString clan = clanTagFromWarKey(warKey);
    QSet<QString> allowed = normalizedSet(participants);
    if (playerTag && !playerTag->trimmed().isEmpty())
        allowed.insert(tag_form::request(*playerTag));
    // Passing the war key narrows the stored players to that war, whereas canViewClan takes those
    // of the whole clan.
    if (!clan.isEmpty())
        allowed.unite(co_await repository.cachedWarParticipants(clan, warKey));
    for (const VerifiedAccount &account : accounts) {
        if (allowed.contains(tag_form::request(account.tag)))
            co_return account;
    }
    if (clan.isEmpty() || !guard)
        co_return std::nullopt;
    co_return co_await firstLeader(repository, clan, accounts);
}
