#pragma once

// The verified accounts sheet (the user proves that a game account is theirs with its player tag
// and in-game API token, and sees and removes the validated tags), the shared rules and privacy
// texts, and the restricted-access dialog that other screens show when an edit or a view is
// refused. The logic lives in VerifiedAccountsSheetState.
//
//   [            handle            ]
//   [✔] My Tarvok accounts
//   rules text / [🛡 privacy note]
//   Validated tags: [✔ #TAG  Validated · until dd/MM/yyyy   🗑] …
//   Validate a tag: [# tag field] [🔑 token field] (error) [ Validate ]

#include "ui/sheets/sheet_parts.h"

#include <QCoroTask>
#include <QPointer>

#include <optional>

class QLineEdit;
class QVBoxLayout;
class StatsRepository;
class VerifiedAccounts;
class VerifiedAccountsSheetState;
class Tarvok3DButton;

namespace verified_accounts_sheet {

// The rules of who may edit and see tactical intelligence, in the current language.
QString attackEditRulesText();
// The promise that the token is not stored, in the current language.
QString tokenPrivacyText();
// A panel tinted with Hub::good, 14-px corners, a shield icon and the privacy text.
QWidget *tokenPrivacyNote();
// The dialog's message for a refusal's reason code (any other, or none: not allowed to edit).
QString restrictedMessage(const std::optional<QString> &reason);

// Opens the sheet over the context's window inside the usage screen "verified_accounts";
// completes when it closes.
QCoro::Task<void> showVerifiedAccountsSheet(QWidget *context, StatsRepository *repository);
// The restricted-access dialog; "My accounts" closes it and then opens the sheet over the same
// context. Completes when the dialog has closed.
QCoro::Task<void> showAttackEditRulesDialog(QWidget *context, StatsRepository *repository,
                                            std::optional<QString> reason = std::nullopt);

} // namespace verified_accounts_sheet

class VerifiedAccountsSheet : public sheet_parts::SheetFrame {
    Q_OBJECT

public:
    static constexpr qreal kMaxHeightShare = 0.90;
    // A sample player tag for the tag field's hint.
    static inline const QString kSampleTag = QStringLiteral("#2PQ8YLJC");

    // accounts defaults to VerifiedAccounts::instance().
    explicit VerifiedAccountsSheet(StatsRepository *repository, QWidget *parent = nullptr,
                                   VerifiedAccounts *accounts = nullptr);
    ~VerifiedAccountsSheet() override;

    VerifiedAccountsSheetState *state() const { return m_state; }
    QLineEdit *tagField() const { return m_tagField; }
    QLineEdit *tokenField() const { return m_tokenField; }
    Tarvok3DButton *validateButton() const { return m_validate; }

private:
    void rebuildAccounts();
    void sync();
    QWidget *accountTile(const struct VerifiedAccount &account);

    VerifiedAccountsSheetState *m_state;
    QWidget *m_accounts = nullptr;
    QVBoxLayout *m_accountsLayout = nullptr;
    QLineEdit *m_tagField = nullptr;
    QLineEdit *m_tokenField = nullptr;
    QWidget *m_error = nullptr;
    Tarvok3DButton *m_validate = nullptr;
    QWidget *m_spinner = nullptr;
};
