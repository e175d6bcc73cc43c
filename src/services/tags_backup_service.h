#pragma once

// The backup code of the two saved-tag stores: "VL-B2-" and the URL-safe Base64 (padded) of a gzip
// stream of one compact JSON object {"v":2,"c":[…],"ac":…,"fc":[…],"p":[…],"ap":…,"fp":[…]}, whose
// entries are [tag without "#", name, level?, clan name?] of the shown items only. The reader also
// takes the older prefixes "VL-BACKUP-V2-" and "VL-BACKUP-", no prefix, uncompressed or unencoded
// payloads, the older layout {"clans":[records],"players":[records],"activeClan","activePlayer"}
// and, as a last resort, saved-tag records found by pattern in any text.
//
// Hostile input is bounded: a pasted text or an inflated payload above kMaxPayloadBytes is an
// unreadable code, so neither a huge paste nor a small gzip bomb takes memory beyond that.

#include "core/json/json_document.h"

#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

class SavedTagsState;

// The text holds nothing that could be read as a backup. what() is "Formato de backup inválido".
class BackupFormatError : public std::runtime_error {
public:
    BackupFormatError();
};

struct BackupRestoreCounts {
    int clans = 0;
    int players = 0;

    bool operator==(const BackupRestoreCounts &) const = default;
};

// A backup code read but not yet applied to the stores: plain data, made on any thread.
struct BackupPayload {
    struct Entry {
        QString tag;
        QString name;
        int level = 0;
        QString clanName;
    };

    QList<Entry> clans;
    QList<Entry> players;
    // The active tags as the code names them; each is selected only when its store holds it.
    std::optional<QString> activeClan;
    std::optional<QString> activePlayer;
    // The favourites' lists, read from the document they belong to.
    json::Document document;
    std::optional<json::Element> clanFavorites;
    std::optional<json::Element> playerFavorites;
    // Records found by pattern in any text: refused when the clans store accepts none of them.
    bool salvaged = false;
};

class TagsBackupService {
public:
    static inline const QString kPrefix = QStringLiteral("VL-B2-");
    static inline const QString kLegacyPrefixV2 = QStringLiteral("VL-BACKUP-V2-");
    static inline const QString kLegacyPrefix = QStringLiteral("VL-BACKUP-");
    // 4 MiB: the longest text read, and the most bytes a compressed payload may inflate to.
    static constexpr qsizetype kMaxPayloadBytes = qsizetype(4) << 20;

    // The code of the stores' shown items; only reads the stores.
    static QString exportBackup(const SavedTagsState &clans, const SavedTagsState &players);

    // Adds or updates the tags the text holds (nothing is removed) and returns how many clans and
    // players the stores accepted. Each successful add makes its tag active; an active tag named by
    // the code ("ac"/"ap", "activeClan"/"activePlayer") is normalised and selected only when the
    // store holds it as a shown entry afterwards. Throws BackupFormatError when nothing is readable,
    // and then changes nothing.
    // decodeBackup then applyBackup.
    static BackupRestoreCounts importBackup(SavedTagsState &clans, SavedTagsState &players, const QString &text);

    // Reads the text without touching any store; safe on a worker. Throws BackupFormatError when
    // nothing is readable.
    static BackupPayload decodeBackup(const QString &text);
    // Writes a decoded payload into the stores as importBackup describes. Throws BackupFormatError,
    // changing nothing, when the payload holds only pattern-found records and none is accepted.
    static BackupRestoreCounts applyBackup(SavedTagsState &clans, SavedTagsState &players, const BackupPayload &payload);
};
