// Gallery entries of the app's own sheets: backup and restore, verified accounts, and the
// restricted-access dialog, each over a plain screen. The stores are in memory, so the gallery
// never reaches the preferences file or the system keychain.
#include "gallery.h"

#include "platform/memory_preferences_store.h"
#include "platform/protected_store.h"
#include "state/saved_tags_state.h"
#include "state/verified_accounts.h"
#include "ui/design/hub.h"
#include "ui/nav/overlay_host.h"
#include "ui/sheets/backup_restore_modal.h"
#include "ui/sheets/backup_restore_modal_state.h"
#include "ui/sheets/verified_accounts_sheet.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <vector>

namespace gallery {
namespace {

constexpr int kSheetsHeight = 860;

class SheetsBackdrop : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Hub::bg());
        p.fillRect(QRect(0, 0, width(), 90), Qt::black);
        for (int i = 0; i < 7; ++i)
            Hub::card().paint(p, QRectF(16, 110 + i * 110, width() - 32, 94));
    }
};

int sheetsBackdrop(const Context &, QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SheetsBackdrop);
    new OverlayHost(page);
    return kSheetsHeight;
}

QWidget *sheetsContext(QWidget *page)
{
    return page->findChildren<SheetsBackdrop *>().value(0);
}

std::vector<QCoro::Task<void>> &openSheets()
{
    static std::vector<QCoro::Task<void>> s_open;
    return s_open;
}

MemoryPreferencesStore &sheetsPrefs()
{
    static MemoryPreferencesStore s_prefs;
    return s_prefs;
}

SavedTagsState &sampleClans()
{
    static SavedTagsState *s = [] {
        auto *store = new SavedTagsState(sheetsPrefs(), SavedTagsState::kClanStorageKey, SavedTagsState::kClanMaxItems);
        store->add(QStringLiteral("#2PQ8"), QStringLiteral("Rei dos Lagos"));
        store->add(QStringLiteral("#9VJQ"), QStringLiteral("Águia Dourada"));
        store->add(QStringLiteral("#8LQY"), QStringLiteral("Lanças"));
        return store;
    }();
    return *s;
}

SavedTagsState &samplePlayers()
{
    static SavedTagsState *s = [] {
        auto *store = new SavedTagsState(sheetsPrefs(), SavedTagsState::kPlayerStorageKey);
        for (int i = 0; i < 12; ++i)
            store->add(QStringLiteral("#PLQ%1").arg(i + 2), QStringLiteral("Jogador %1").arg(i + 1), 10 + i % 6);
        return store;
    }();
    return *s;
}

// The process-wide accounts over in-memory stores, with one valid and one expired tag.
void useSampleAccounts()
{
    static MemoryProtectedStore secrets;
    static bool done = false;
    if (done)
        return;
    done = true;
    ProtectedStore::setInstance(&secrets);
    PreferencesStore::setInstance(&sheetsPrefs());
    auto a = VerifiedAccounts::instance().upsert(QStringLiteral("#PLQ2"), QStringLiteral("gallery-proof-1"),
                                                 QDateTime(QDate(2027, 1, 15), QTime(9, 0)));
    auto b = VerifiedAccounts::instance().upsert(QStringLiteral("#YY80"), QStringLiteral("gallery-proof-2"),
                                                 QDateTime(QDate(2020, 5, 2), QTime(9, 0)));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

const bool backupSheet = add(QStringLiteral("backup_sheet"), sheetsBackdrop, [](QWidget *page) {
    openSheets().push_back(BackupRestoreModal::show(sheetsContext(page), &sampleClans(), &samplePlayers()));
});

// After a copy and a failed restore: the confirmation and the error line.
const bool backupSheetStates = add(QStringLiteral("backup_sheet_states"), sheetsBackdrop, [](QWidget *page) {
    openSheets().push_back(BackupRestoreModal::show(sheetsContext(page), &sampleClans(), &samplePlayers()));
    QCoreApplication::processEvents();
    if (auto *sheet = page->findChild<BackupRestoreModal *>()) {
        sheet->state()->copyBackup();
        sheet->field()->setPlainText(QStringLiteral("VL-B2-H4sIAAAAAAAAA6tWKlOyMtJRSlayio5WMgoItFDSUQpKzVRIyS9W8ElMzy9Wi"));
        sheet->state()->restore();
    }
});

const bool verifiedSheet = add(QStringLiteral("verified_accounts_sheet"), sheetsBackdrop, [](QWidget *page) {
    useSampleAccounts();
    openSheets().push_back(verified_accounts_sheet::showVerifiedAccountsSheet(sheetsContext(page), nullptr));
});

const bool restrictedDialog = add(QStringLiteral("restricted_dialog"), sheetsBackdrop, [](QWidget *page) {
    useSampleAccounts();
    openSheets().push_back(verified_accounts_sheet::showAttackEditRulesDialog(sheetsContext(page), nullptr,
                                                                              QStringLiteral("notParticipant")));
});

} // namespace
} // namespace gallery
