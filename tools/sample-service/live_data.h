#pragma once

// Live wars of the sample clans, on a clock of the service's own.
//
// Every clan runs through the same 72-hour cycle, shifted by an offset that follows from its tag:
// 23 h of preparation, 24 h of battle day, 13 h in which the ended war is still shown ("warEnded"),
// then 12 h without a war. The lineup is taken from the clan's own members (names, town halls),
// placed on the map strongest first; the opponent is generated. Each war's attacks are planned when
// the war is drawn and arrive over the battle day, so a later look at the same war holds every
// attack of an earlier one, with the same orders, plus the new ones. Stars and destruction of a
// side follow from its attacks (best attack per base). The wars of the second sample clan are
// league wars ("warType" "league", no "attacksPerMember", with "warTag", "round" and "season").
//
// War times are written in the game's compact form ("20261215T101500.000Z"); "fetchedAt", "dataAt"
// and "nextDataAt" in ISO-8601. The attacks shown are those made before "dataAt" (the last whole
// minute).

#include "http_message.h"
#include "war_data.h"

#include <QDateTime>
#include <QHash>

#include <optional>
#include <string>
#include <vector>

namespace sample_service {

class LiveData {
public:
    static constexpr qint64 kPreparationSecs = 23 * 3600;
    static constexpr qint64 kBattleSecs = 24 * 3600;
    static constexpr qint64 kEndedShownSecs = 13 * 3600;
    static constexpr qint64 kCycleSecs = 72 * 3600;

    // The one instance of the service.
    static LiveData &shared();

    // The service's clock: real time, or the instant it was set to (it then stands still).
    QDateTime now() const;
    void setNow(std::optional<QDateTime> at);
    bool frozen() const { return m_at.has_value(); }

    // 404 or 405 makes the batch route answer that status; none answers normally.
    std::optional<int> batchFailure() const { return m_batchFailure; }
    void setBatchFailure(std::optional<int> status) { m_batchFailure = status; }

    // Real time again, batch answering, no attack tags.
    void reset();

    // The army and base-layout tags of a player's line in a war, as the attack-info route accepted
    // them; none clears a tag. They last for the life of the process, or until a reset.
    struct AttackTags {
        std::optional<std::string> army, baseStyle;
    };
    void tagAttacks(const QString &warKey, const QString &playerTag, AttackTags tags);

    // The clan's live war at the instant, or none while it is not at war.
    static std::optional<Json> warOf(const WarData::Clan &clan, const QDateTime &at);

    // The clan's war records at the instant, as the clan and player war routes serve them. The war
    // of its live cycle is the record of the live war above: "current" while the live routes show
    // it, else the newest ended war. The generated history follows, from before that war's
    // preparation, newest first. Every line tagged through tagAttacks carries its tags as "army" and
    // "baseStyle" (null for a cleared tag).
    struct Records {
        QByteArray current; // empty when none
        std::vector<WarData::War> ended;
    };
    static Records recordsOf(const WarData::Clan &clan, const QDateTime &at);
    // The clan whose wars are league wars.
    static const WarData::Clan *leagueClan();

private:
    // The record with the tags of its tagged lines written in; the record itself when none is.
    QByteArray tagged(const QByteArray &record) const;

    std::optional<QDateTime> m_at;
    // War key → player tag → tags.
    QHash<QString, QHash<QString, AttackTags>> m_tags;
    std::optional<int> m_batchFailure;
};

} // namespace sample_service
