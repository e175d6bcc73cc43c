#pragma once

// The logic of the verified accounts sheet: the two fields' texts, whether Validate may run, the
// validation itself and the accounts' expiry labels. The token lives only in the token field's
// text (and here while it is typed) and in the one validation request; on success both texts are
// emptied. Neither text ever reaches a log, a message or the preferences.

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class StatsRepository;
class VerifiedAccounts;
struct VerifiedAccount;

class VerifiedAccountsSheetState : public QObject {
    Q_OBJECT

public:
    // accounts defaults to VerifiedAccounts::instance() (the repository's verification stores there).
    explicit VerifiedAccountsSheetState(StatsRepository *repository, VerifiedAccounts *accounts = nullptr,
                                        QObject *parent = nullptr);
    ~VerifiedAccountsSheetState() override;

    VerifiedAccounts &accounts() const { return *m_accounts; }
    QString tagText() const { return m_tag; }
    QString tokenText() const { return m_token; }
    void setTagText(const QString &text);
    void setTokenText(const QString &text);
    bool busy() const { return m_busy; }
    std::optional<QString> error() const { return m_error; }

    // Not busy, the tag in its saved form at least 4 characters, the trimmed token at least 4.
    bool canValidate() const;
    // Sends the texts as typed to the repository's verification. Success empties both texts;
    // an ApiException sets the error ("invalidToken" gets the sheet's own text). After close()
    // nothing changes here, though an accepted account stays stored.
    QCoro::Task<void> validate();
    // The sheet has gone: later answers change nothing, and the texts are dropped.
    void close();

    // "Expired · validate again" once the expiry is not after now, else "Validated · until
    // dd/MM/yyyy" of the local date, in the current language.
    static QString expiryLabel(const VerifiedAccount &account);

signals:
    void changed();
    // Both texts were emptied after a success.
    void fieldsCleared();

private:
    QPointer<StatsRepository> m_repository;
    VerifiedAccounts *m_accounts;
    QString m_tag;
    QString m_token;
    bool m_busy = false;
    bool m_closed = false;
    std::optional<QString> m_error;
};
