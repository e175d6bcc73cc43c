/*
 * Moves the saved clan and player tags out as a text code and back in. Export reads both stores at
 * once, on the calling thread; restore decodes the code on a worker, then returns here to write
 * the stores. The stores belong to the session and can disappear at any time, so they are checked
 * before each use and again after the wait. Views follow the state through changed, codeReplaced
 * and restored.
 */
#include "services/backup_restore_modal_state.h"

#include "core/async/worker.h"
#include "core/l10n.h"
#include "core/time/clock.h"
#include "platform/clipboard.h"
#include "services/usage/usage.h"
#include "state/saved_tags_state.h"

// A null store counts as 0 tags, so the sheet can be built without a session.
BackupRestoreModalState::BackupRestoreModalState(SavedTagsState *clans, SavedTagsState *players, QObject *parent)
    : QObject(parent), m_clans(clans), m_players(players), m_clanCount(clans ? int(clans->visible().size()) : 0),
      m_playerCount(players ? int(players->visible().size()) : 0)
{}

QString BackupRestoreModalState::shareSubject() const
{
    return QStringLiteral("Backup Velloran (%1 clãs, %2 jogadores)").arg(m_clanCount).arg(m_playerCount);
}

QString BackupRestoreModalState::successText(const BackupRestoreCounts &counts)
{
    const QString c = QString::number(counts.clans);
    const QString p = QString::number(counts.players);
    return L10n::tr(QStringLiteral("Sucesso! %1 clãs e %2 jogadores restaurados com sucesso.").arg(c, p),
                    QStringLiteral("Success! %1 clans and %2 players restored successfully.").arg(c, p),
                    QStringLiteral("¡Éxito! %1 clanes y %2 jugadores restaurados correctamente.").arg(c, p));
}

void BackupRestoreModalState::copyBackup()
{
    // The pointers turn null when a store is destroyed; nothing is recorded or copied then.
    if (!m_clans || !m_players)
        return;
    Usage::instance().action(QStringLiteral("backup"), QStringLiteral("export"));
    Clipboard::current().setText(TagsBackupService::exportBackup(*m_clans, *m_players));
    m_copied = true;
    emit changed();
    // The timer can fire after the sheet was closed and this object deleted; the guard is null by
    // then and the callback does nothing.
    const QPointer<BackupRestoreModalState> guard(this);
    Scheduler::current().schedule(kCopiedMs, [guard] {
        if (!guard)
            return;
        guard->m_copied = false;
        emit guard->changed();
    });
}

std::optional<BackupRestoreModalState::ShareFile> BackupRestoreModalState::shareBackup()
{
    if (!m_clans || !m_players)
        return std::nullopt;
    Usage::instance().action(QStringLiteral("backup"), QStringLiteral("export"));
    return ShareFile{TagsBackupService::exportBackup(*m_clans, *m_players).toUtf8(), QStringLiteral("text/plain"),
                     shareSubject() + QStringLiteral(".txt")};
}

void BackupRestoreModalState::pasteFromClipboard()
{
    const QString text = Clipboard::current().text().trimmed();
    if (text.isEmpty()) {
        setError(L10n::tr("Área de transferência vazia. Copie seu código de backup primeiro.",
                          "Clipboard is empty. Copy your backup code first.",
                          "El portapapeles está vacío. Copia primero tu código de respaldo."));
        return;
    }
    m_code = text;
    emit codeReplaced();
    // Emits changed even when there was no error before, so the new code is announced by two
    // signals.
    setError(std::nullopt);
}

QCoro::Task<void> BackupRestoreModalState::restore()
{
    const QString text = m_code.trimmed();
    if (text.isEmpty()) {
        setError(L10n::tr("Cole o código de backup antes de restaurar.", "Paste the backup code before restoring.",
                          "Pega el código de respaldo antes de restaurar."));
        co_return;
    }
    if (!m_clans || !m_players || m_restoring)
        co_return;
    m_restoring = true;
    // The caller may delete this object while the worker runs, so no member is touched after the
    // wait until the guard was checked.
    const QPointer<BackupRestoreModalState> guard(this);
    std::optional<BackupPayload> payload;
    try {
        // Decoding a large or hostile code takes longer than a frame.
        auto job = [text] { return TagsBackupService::decodeBackup(text); };
        payload = co_await worker::run(job);
    } catch (...) {
    }
    if (!guard)
        co_return;
    // Reset before the remaining exits, so that a failed restore can be tried again.
    m_restoring = false;
    if (!m_clans || !m_players)
        co_return;
    std::optional<BackupRestoreCounts> counts;
    if (payload) {
        try {
            counts = TagsBackupService::applyBackup(*m_clans, *m_players, *payload);
        } catch (...) {
        }
    }
    // A code that could not be decoded and a payload that could not be applied both leave counts
    // empty and share one message.
    if (!counts) {
        setError(L10n::tr("Código de backup inválido ou incompatível.", "Invalid or corrupted backup code.",
                          "Código de respaldo inválido o dañado."));
        co_return;
    }
    Usage::instance().action(QStringLiteral("backup"), QStringLiteral("restore"));
    emit restored(*counts);
}

void BackupRestoreModalState::setError(std::optional<QString> error)
{
    m_error = std::move(error);
    emit changed();
}
