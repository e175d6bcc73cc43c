#pragma once

// The logic of the backup and restore sheet over the session's two saved-tag stores: copy and share
// the backup code, paste a code from the clipboard, restore from the pasted code. The counts are
// taken when the state is made and do not follow later changes.

#include "services/tags_backup_service.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class SavedTagsState;

class BackupRestoreModalState : public QObject {
    Q_OBJECT

public:
    static constexpr int kCopiedMs = 4000;

    BackupRestoreModalState(SavedTagsState *clans, SavedTagsState *players, QObject *parent = nullptr);

    int clanCount() const { return m_clanCount; }
    int playerCount() const { return m_playerCount; }
    // The code field's text.
    QString code() const { return m_code; }
    void setCode(const QString &code) { m_code = code; }
    bool copied() const { return m_copied; }
    std::optional<QString> error() const { return m_error; }

    // "Backup Velloran (N clãs, M jogadores)", Portuguese in every language.
    QString shareSubject() const;
    // The snack bar's text after a restore, in the current language.
    static QString successText(const BackupRestoreCounts &counts);

    // Records "backup"/"export", puts the code on the clipboard and sets the copied flag for 4 s
    // (the first pending reset clears it, also after a later copy).
    void copyBackup();
    // The backup code as the text file handed to the share.
    struct ShareFile {
        QByteArray bytes;
        QString mimeType;
        QString name;
    };
    // Records "backup"/"export" and returns the file to share; nothing once the stores are gone.
    std::optional<ShareFile> shareBackup();
    // The trimmed clipboard text replaces the code and clears the error; an empty clipboard sets
    // the empty-clipboard error.
    void pasteFromClipboard();
    // Restores from the trimmed code: reads it on a worker, then writes the stores here. On success
    // records "backup"/"restore" and emits restored. An empty code or an unreadable one sets its
    // error text and keeps the code. A restore asked for while one is reading is ignored.
    QCoro::Task<void> restore();
    bool restoring() const { return m_restoring; }

signals:
    void changed();
    // The field's text was replaced by a paste.
    void codeReplaced();
    void restored(BackupRestoreCounts counts);

private:
    void setError(std::optional<QString> error);

    QPointer<SavedTagsState> m_clans;
    QPointer<SavedTagsState> m_players;
    int m_clanCount;
    int m_playerCount;
    QString m_code;
    bool m_copied = false;
    bool m_restoring = false;
    std::optional<QString> m_error;
};
