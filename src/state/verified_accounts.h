#pragma once

// The game accounts whose ownership the user proved, with the service's proof and its expiry.
// The list (tag and expiry) lives in the preferences; each proof lives in the protected store, under
// a key of its tag, next to one index entry naming every tag that has a proof there, so that the
// proofs of removed accounts can be found and deleted. A proof is never written to the preferences:
// only entries that earlier versions wrote still carry one there, until it has been moved.

#include "core/json/json_document.h"
#include "core/json/json_write.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

class PreferencesStore;
class ProtectedStore;

struct VerifiedAccount {
    QString tag;
    QString proof;
    QDateTime expiresAt; // local time

    // expiresAt is not after Clock::current().now().
    bool isExpired() const;
    // {"tag", "expiresAt"} only: the proof never goes to the preferences.
    json::Ordered toJson() const;
    // Reads "tag", "proof" and "expiresAt" (ISO-8601); none for anything but an object, an empty tag
    // or proof, or an unreadable date. The tag is taken as stored.
    static std::optional<VerifiedAccount> fromJson(json::Element value);
};

// A proof could not be stored securely; the message (in the current language) names no secret.
class VerifiedAccountsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class VerifiedAccounts : public QObject {
    Q_OBJECT

public:
    static inline const QString kKey = QStringLiteral("verified_accounts_v1");
    // In the protected store: the tags that have a proof there, as a JSON array of texts.
    static inline const QString kIndexKey = QStringLiteral("verified_accounts_index_v1");
    static inline const QString kLegacyTagKey = QStringLiteral("player_credentials_tag_v1");
    static inline const QString kLegacyTokenKey = QStringLiteral("player_credentials_token_v1");

    // The protected-store key of a tag's proof.
    static QString proofKey(const QString &tag);

    // The process-wide accounts, created on first use over PreferencesStore::instance() and
    // ProtectedStore::instance(), looked up at each use.
    static VerifiedAccounts &instance();

    // Over the process-wide stores, looked up at each use.
    VerifiedAccounts();
    // Over the given stores, which must outlive it.
    VerifiedAccounts(PreferencesStore &prefs, ProtectedStore &secrets);
    ~VerifiedAccounts() override;

    // Operations run one at a time in the order they were called: each one waits for the
    // previous one to complete.

    // Replaces the list with the stored accounts, moves proofs still kept in the preferences into the
    // protected store, deletes the proofs of tags the list no longer holds and the legacy credential
    // keys, then notifies. Never fails: a failure to read the list ends it silently (nothing listed,
    // nobody notified); a proof that could not be moved stays where it was and its account loads.
    QCoro::Task<void> load();
    // Stores the proof first; only when that succeeded replaces the account of the same (normalised)
    // tag in its place or appends it, notifies and writes the list. Throws VerifiedAccountsError when
    // the protected store fails; then the list is unchanged and nobody is notified.
    QCoro::Task<void> upsert(QString tag, QString proof, QDateTime expiresAt);
    // Removes the account of the (normalised) tag, notifies, writes the list, then deletes its proof.
    // Storage failures are ignored.
    QCoro::Task<void> remove(QString tag);
    // Deletes every proof that the index names, and the index (for the app reset). Never fails; what
    // could not be deleted stays named in the index.
    QCoro::Task<void> deleteAllProofs();

    // The whole list, expired accounts included.
    QList<VerifiedAccount> accounts() const { return m_accounts; }
    // The unexpired accounts, in list order.
    QList<VerifiedAccount> active() const;
    bool hasActive() const;

signals:
    void changed();

private:
    struct Gate;

    PreferencesStore &prefs() const;
    ProtectedStore &secrets() const;
    QCoro::Task<void> loadLocked();
    QCoro::Task<QStringList> readIndex();
    QCoro::Task<void> writeIndex(QStringList tags);
    QCoro::Task<void> persist();
    // The stored texts of the list, in order.
    QStringList listTexts() const;

    PreferencesStore *m_prefs = nullptr;
    ProtectedStore *m_secrets = nullptr;
    QList<VerifiedAccount> m_accounts;
    // Tags whose proof is still kept only in the preferences (entries of earlier versions whose move
    // to the protected store failed): they keep that form whenever the list is written.
    QSet<QString> m_proofInPreferences;
    std::unique_ptr<Gate> m_gate;
};
