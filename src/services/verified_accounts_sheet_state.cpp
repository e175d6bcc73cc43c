/*
 * Holds the sheet's input and runs one verification at a time through the repository. Edits and
 * results reach the view through changed; validate is a coroutine that sets busy, waits for the
 * repository and then either stores the error or empties the fields. close makes a waiting
 * validate end without touching the state.
 */
#include "services/verified_accounts_sheet_state.h"

#include "core/l10n.h"
#include "core/tag_form.h"
#include "core/time/clock.h"
#include "data/api_exception.h"
#include "data/repositories/stats_repository.h"
#include "state/saved_tags_state.h"
#include "state/verified_accounts.h"

VerifiedAccountsSheetState::VerifiedAccountsSheetState(StatsRepository *repository, VerifiedAccounts *accounts,
                                                       QObject *parent)
    : QObject(parent), m_repository(repository), m_accounts(accounts ? accounts : &VerifiedAccounts::instance())
{}

VerifiedAccountsSheetState::~VerifiedAccountsSheetState()
{
    close();
}

void VerifiedAccountsSheetState::setTagText(const QString &text)
{
    m_tag = text;
    emit changed();
}

void VerifiedAccountsSheetState::setTokenText(const QString &text)
{
    m_token = text;
    emit changed();
}

bool VerifiedAccountsSheetState::canValidate() const
{
    // The token is measured without its outer spaces, so " abc " counts as 3 and is refused.
    return !m_busy && tag_form::store(m_tag).size() >= SavedTagsState::kMinTagLength && m_token.trimmed().size() >= 4;
}

QCoro::Task<void> VerifiedAccountsSheetState::validate()
{
    if (!canValidate() || !m_repository)
        co_return;
    // The object can be destroyed while the request is awaited, so this guard is checked before
    // any member is used again.
    const QPointer<VerifiedAccountsSheetState> self(this);
    m_busy = true;
    m_error.reset();
    emit changed();
    // Kept in the coroutine rather than in m_error, because the handlers may run after the object
    // is gone.
    std::optional<QString> failure;
    try {
        co_await m_repository->verifyAccount(m_tag, m_token);
    } catch (const ApiException &e) {
        if (e.reason() == QStringLiteral("invalidToken"))
            failure = L10n::tr("O token informado não confere com essa tag.", "The token does not match that tag.",
                               "El token no coincide con esa tag.");
        else
            failure = e.message();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self || self->m_closed)
        co_return;
    m_busy = false;
    if (failure) {
        m_error = failure;
    } else {
        m_tag.clear();
        m_token.clear();
        emit fieldsCleared();
    }
    emit changed();
}

void VerifiedAccountsSheetState::close()
{
    m_closed = true;
    m_tag.clear();
    m_token.clear();
}

QString VerifiedAccountsSheetState::expiryLabel(const VerifiedAccount &account)
{
    if (account.isExpired())
        return L10n::tr("Expirada · valide novamente", "Expired · validate again", "Expirada · valida de nuevo");
    const QString date = account.expiresAt.toLocalTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    return L10n::tr("Validada · até ", "Validated · until ", "Validada · hasta ") + date;
}
