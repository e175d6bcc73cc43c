#pragma once

// The few writes to the service (clan registration, account verification, attack tags) and the
// small reads around them: leadership, war participation, attack history and health.

#include "core/async/shared_task.h"
#include "core/json/json_document.h"
#include "data/models/attack_sample.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class ApiClient;
struct HubHealth;
struct VerifiedAccount;

class AccountsApi : public QObject {
public:
    explicit AccountsApi(ApiClient &api);

    // True when the service can follow only the clan's league wars. A reply that is neither blank nor
    // an object (a page turned into {"status": …} included) fails with the unexpected-reply text.
    QCoro::Task<bool> registerClanWars(QString clanTag);
    // True only for an object whose "warLog" is "private" and whose "scope" is "league" (any case).
    static bool isLeagueOnlyRegistration(json::Element reply);
    // Completes when VerifiedAccounts holds the proof. The token is sent once and never kept, and
    // neither the token nor the proof reaches a message or a log. Fails with the client's
    // ApiException, with "Resposta inesperada da validação." for a reply without a proof and a
    // readable expiry, and with an ApiException carrying the accounts' message when the proof
    // cannot be stored.
    QCoro::Task<void> verifyAccount(QString playerTag, QString token);
    // Sends the slugs under the editor's credentials, then adds them to the tactical catalog and
    // writes them into the stored war records. An empty war key or player tag fails with the not-found
    // text before anything is sent; a refusal (401 with the service's reason) changes nothing
    // locally, nor does a reply that is neither blank nor an object (the unexpected-reply text). The
    // editor is copied before the call returns.
    QCoro::Task<void> updatePlayerAttackInfo(QString army, QString baseStyle, const VerifiedAccount &editor,
                                             QString playerTag, QString warKey);
    // Answers are kept 300 s, false ones too; an ApiException, or a reply that is no object (a page
    // turned into {"status": …} included), gives false and is not kept.
    QCoro::Task<bool> isLeaderOrCoLeader(QString clanTag, QString playerTag);
    // The normalised tags of the players of the clan's stored wars (of one war when warKey is
    // given); no request, never fails.
    QCoro::Task<QSet<QString>> cachedWarParticipants(QString clanTag, std::optional<QString> warKey);
    // By normalised tag. The same set of tags within 1800 s shares one request, finished or not; a
    // failed request is forgotten. A reply that is no object with a "players" object fails with the
    // unexpected-reply text.
    QCoro::Task<QMap<QString, QList<AttackSample>>> attackHistory(QStringList tags);
    // An ApiException counts as unhealthy; the time runs until the answer or the failure.
    QCoro::Task<HubHealth> health();

private:
    using AttackHistory = QMap<QString, QList<AttackSample>>;
    struct LeadershipEntry {
        QDateTime at;
        bool leader = false;
    };
    struct AttackHistoryEntry {
        QDateTime at;
        SharedTask<AttackHistory> data;
        quint64 generation = 0; // the request that made it
    };
    // A failure removes the entry of `key` when it is still the one of `generation`.
    QCoro::Task<AttackHistory> fetchAttackHistory(QString key, QString joinedTags, quint64 generation);

    ApiClient &m_api;
    QHash<QString, LeadershipEntry> m_leadership;       // by clan tag "|" player tag
    QHash<QString, AttackHistoryEntry> m_attackHistory; // by "5|" and the joined tags
    quint64 m_attackHistoryGeneration = 0;
};
