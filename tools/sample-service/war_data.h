#pragma once

// Generated clans and their wars, reproducible from a seed: the same seed and "now" give the same
// bytes on every compiler (our own SplitMix64 generator and FNV-1a hash, no standard distributions).
//
// Every clan has 15-50 members of its own and wars reaching more than 62 days back from "now", about
// one every one or two days: random, friendly, league (one a day early in the month) and esport wars
// of 5 to 50 a side. Each war is kept as the compact JSON text of the raw clan war record the clan
// wars route serves. The war under way is no part of it: it follows the live clock (LiveData).

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

#include <memory>
#include <vector>

namespace sample_service {

class WarData {
public:
    static constexpr quint64 kSeed = 0x7A2B0C11D5E3F409ull;

    struct Member {
        QString tag;
        QString name;
        int townhall = 0;
        double skill = 0; // 0..1: how likely the player's attacks win stars
    };
    struct War {
        QDate day; // UTC day of the war's end
        QDateTime end;
        QByteArray json;
    };
    struct Clan {
        QString tag;
        QString name;
        std::vector<Member> members;
        std::vector<War> ended; // newest first
    };

    // Generates the built-in clans ("#2PQ8" first) for the given instant.
    WarData(quint64 seed, const QDateTime &now);

    // The process-wide data set, generated on first use against the process clock.
    static WarData &shared();

    // The clan with this exact (normalised) tag, or null.
    const Clan *find(const QString &tag) const;
    // The clan whose members include this exact (normalised) player tag, or null.
    const Clan *clanOfPlayer(const QString &playerTag) const;
    // Adds a clan whose members and wars follow from its tag; false when the tag is already known.
    bool add(const QString &tag);
    // Forgets the clans added since the start, so that a reset service holds its built-in data again.
    void forgetAdded();

    const std::vector<std::unique_ptr<Clan>> &clans() const { return m_clans; }

private:
    Clan &generateClan(const QString &tag, const QString &name, int memberCount, quint64 seed);

    quint64 m_seed;
    QDateTime m_now;
    std::vector<std::unique_ptr<Clan>> m_clans;
    QHash<QString, Clan *> m_byTag;
    QHash<QString, Clan *> m_byPlayer; // member tag → clan
    QSet<QString> m_usedTags;          // clan and player tags, so that none repeats
    std::size_t m_builtInCount = 0;
};

} // namespace sample_service
