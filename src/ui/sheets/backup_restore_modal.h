#pragma once

// The backup and restore sheet: the saved counts, copying and sharing the backup code, and
// restoring from a pasted code. The logic lives in BackupRestoreModalState.
//
//   [            handle            ]                  [×]   header
//   [☁] Backup & Restore / Keep your clans and players…     title block
//   [ Saved Clans  N  |  Saved Players  M ]                 counts
//   1. Export backup code / line / [ Copy Code ][ Share ]   export
//   2. Restore from backup               [Paste Code]       restore heading
//   [ code field (1–2 lines)                       📋 ]
//   (! error)  [ Restore My Data ]  [ Close ]

#include "ui/sheets/sheet_parts.h"

#include <QCoroTask>

class BackupRestoreModalState;
class QPlainTextEdit;
class SavedTagsState;
class QVBoxLayout;

class BackupRestoreModal : public sheet_parts::SheetFrame {
    Q_OBJECT

public:
    static constexpr qreal kMaxHeightShare = 0.88;

    BackupRestoreModal(SavedTagsState *clans, SavedTagsState *players, QWidget *parent = nullptr);

    // Opens the sheet over the context's window inside the usage screen "backup"; completes when
    // it closes. A successful restore closes it and shows the success snack bar.
    static QCoro::Task<void> show(QWidget *context, SavedTagsState *clans, SavedTagsState *players);

    BackupRestoreModalState *state() const { return m_state; }
    QPlainTextEdit *field() const { return m_field; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sync();
    void fitField();

    BackupRestoreModalState *m_state;
    QPlainTextEdit *m_field = nullptr;
    QWidget *m_error = nullptr;
    QWidget *m_copy = nullptr;
};
