#pragma once

// The state of the war detail page: the working copies of its clan war and player war (taken once,
// replaced after a saved tag) and the verified account that may tag this war's attacks. The
// account is resolved when the state is made and again on every change of the verified accounts;
// each resolution carries a generation number and only the newest one's answer is applied, so a
// slow earlier check can never bring back an account that a later one no longer finds. Without a
// war nothing is resolved.

#include "data/models/recent_clan_war.h"
#include "data/models/recent_player_war.h"
#include "state/verified_accounts.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class StatsRepository;

// What the tagging sheet saved; a field that is none keeps the attack's current value.
struct AttackTagging {
    std::optional<QString> army;
    std::optional<QString> baseStyle;
};

// What a tagging entry hands to the tagging sheet: the editor account, the attack as shown and the
// war it belongs to.
struct AttackTaggingRequest {
    VerifiedAccount editor;
    std::optional<QString> army;
    std::optional<QString> baseStyle;
    QString playerName;
    QString playerTag;
    double destruction = 0;
    StatsRepository *repository = nullptr;
    qint64 stars = 0;
    QString warKey;
};

class WarDetailScreenState : public QObject {
    Q_OBJECT

public:
    // Finds the account that may edit the war (TacticalAccess::editorFor by default).
    using EditorResolver = std::function<QCoro::Task<std::optional<VerifiedAccount>>(
        QStringList participants, std::optional<QString> playerTag, QString warKey)>;

    struct Config {
        std::optional<RecentPlayerWar> playerWar;
        std::optional<RecentClanWar> clanWar;
        QString name;
        QString tag;
        std::function<void()> onUpdated;
    };

    // Listens to accounts (the process-wide ones when null) and starts the first resolution.
    WarDetailScreenState(Config config, EditorResolver resolver, VerifiedAccounts *accounts = nullptr,
                         QObject *parent = nullptr);
    // The resolver over the repository, which must outlive the state.
    static EditorResolver resolverFor(StatsRepository &repository);

    bool isClanView() const { return m_clanWar.has_value(); }
    bool hasWar() const { return m_clanWar || m_playerWar; }
    const std::optional<RecentClanWar> &clanWar() const { return m_clanWar; }
    const std::optional<RecentPlayerWar> &playerWar() const { return m_playerWar; }
    const QString &name() const { return m_config.name; }
    const QString &tag() const { return m_config.tag; }
    const std::optional<VerifiedAccount> &editor() const { return m_editor; }
    // The clan war's key, else the player war's; empty without a war.
    QString warKey() const;
    // Resolutions started so far.
    quint64 generation() const { return m_generation; }

    // Starts a resolution (nothing without a war).
    void resolveEditor();
    // The page is gone: no later answer or tagging result changes anything.
    void dispose();
    bool isShown() const { return m_shown; }

    // Applies a saved tag (none: the sheet closed without saving, nothing happens). The clan view
    // updates every member whose tag equals memberTag exactly; the player view its war. Then
    // onUpdated runs once.
    void applyTagging(const QString &memberTag, const std::optional<AttackTagging> &result);

signals:
    void editorChanged();
    void warChanged();

private:
    static QCoro::Task<void> runResolution(QPointer<WarDetailScreenState> self, quint64 generation,
                                           EditorResolver resolver, QStringList participants,
                                           std::optional<QString> playerTag, QString warKey);
    void applyEditor(quint64 generation, std::optional<VerifiedAccount> account);

    Config m_config;
    EditorResolver m_resolver;
    std::optional<RecentClanWar> m_clanWar;
    std::optional<RecentPlayerWar> m_playerWar;
    std::optional<VerifiedAccount> m_editor;
    quint64 m_generation = 0;
    bool m_shown = true;
};
