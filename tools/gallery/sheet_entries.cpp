// Gallery entries of the app's own sheets: backup and restore, verified accounts, the
// restricted-access dialog, the share sheet (a clan's profile, a player's ranked league) and the
// support page (at rest and just after "Copy PIX"), each over a stand-in screen. The stores are in
// memory, so the gallery never reaches the preferences file or the system keychain.
#include "gallery.h"

#include "platform/memory_preferences_store.h"
#include "platform/protected_store.h"
#include "services/backup_restore_modal_state.h"
#include "state/saved_tags_state.h"
#include "state/verified_accounts.h"
#include "ui/design/hub.h"
#include "ui/nav/overlay_host.h"
#include "ui/sheets/backup_restore_modal.h"
#include "ui/sheets/donation_screen.h"
#include "ui/sheets/share_modal.h"
#include "ui/sheets/verified_accounts_sheet.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <vector>

namespace gallery {
namespace {

// Registers gallery entries at program start: each namespace-scope bool exists so that its
// initializer calls add() with a name, a builder and a callback. The builder fills the page, gives
// it an OverlayHost and returns the picture's height; the callback then opens one sheet from a
// widget of that page. Tasks returned by the show calls go into openSheets(), and the sample
// stores are function-local statics built on first use, so entries in one run share them and their
// changes.
constexpr int kSheetsHeight = 860;

// Paints directly instead of building child widgets. Cards are 94 high at a 110 pitch, which
// leaves gaps of 16; the seventh starts at 770 and ends at 864, so a page 860 high cuts its last 4
// pixels.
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
    // The class has no Q_OBJECT, so Qt matches on QWidget's meta-object and returns widgets in
    // child order. The backdrop comes first because sheetsBackdrop adds it before creating the
    // OverlayHost. value(0) gives null on an empty list.
    return page->findChildren<SheetsBackdrop *>().value(0);
}

constexpr int kSheetEntryHeight = 900;

// Holds the tasks until the program ends; nothing here awaits or removes them, so the list grows
// by one with each sheet opened.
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

// Built once and never deleted, so the store stays valid for sheets still open at exit. It shares
// sheetsPrefs() with the players and is kept apart by its storage key.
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
        // The loop gives tags #PLQ2 to #PLQ13 for Jogador 1 to 12, and the last argument runs from
        // 10 to 15 twice. #PLQ2 is also one of the tags in useSampleAccounts().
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
    // Set before the event loop below runs, so a nested call returns at once instead of adding the
    // accounts again.
    done = true;
    // Both stores must be installed before VerifiedAccounts is first touched here, so that the
    // upserts work on memory.
    ProtectedStore::setInstance(&secrets);
    PreferencesStore::setInstance(&sheetsPrefs());
    auto a = VerifiedAccounts::instance().upsert(QStringLiteral("#PLQ2"), QStringLiteral("gallery-proof-1"),
                                                 QDateTime(QDate(2027, 1, 15), QTime(9, 0)));
    auto b = VerifiedAccounts::instance().upsert(QStringLiteral("#YY80"), QStringLiteral("gallery-proof-2"),
                                                 QDateTime(QDate(2020, 5, 2), QTime(9, 0)));
    // Gives queued work from the upserts a bounded number of turns while a and b are still alive;
    // it does not check that they finished.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

const bool backupSheet = add(QStringLiteral("backup_sheet"), sheetsBackdrop, [](QWidget *page) {
    openSheets().push_back(BackupRestoreModal::show(sheetsContext(page), &sampleClans(), &samplePlayers()));
});

// After a copy and a failed restore: the confirmation and the error line.
const bool backupSheetStates = add(QStringLiteral("backup_sheet_states"), sheetsBackdrop, [](QWidget *page) {
    openSheets().push_back(BackupRestoreModal::show(sheetsContext(page), &sampleClans(), &samplePlayers()));
    // Lets pending events run before the sheet is looked up; if it is still not there, the steps
    // below are skipped.
    QCoreApplication::processEvents();
    if (auto *sheet = page->findChild<BackupRestoreModal *>()) {
        sheet->state()->copyBackup();
        // restore() takes no text, so the field is filled before it is called.
        sheet->field()->setPlainText(QStringLiteral("VL-B2-H4sIAAAAAAAAA6tWKlOyMtJRSlayio5WMgoItFDSUQpKzVRIyS9W8ElMzy9Wi"));
        sheet->state()->restore();
    }
});

const bool verifiedSheet = add(QStringLiteral("verified_accounts_sheet"), sheetsBackdrop, [](QWidget *page) {
    // Must come before the sheet opens, so that it finds the sample accounts. The dialog entry
    // repeats the call, since either entry may run first; the second call does nothing.
    useSampleAccounts();
    openSheets().push_back(verified_accounts_sheet::showVerifiedAccountsSheet(sheetsContext(page), nullptr));
});

const bool restrictedDialog = add(QStringLiteral("restricted_dialog"), sheetsBackdrop, [](QWidget *page) {
    useSampleAccounts();
    openSheets().push_back(verified_accounts_sheet::showAttackEditRulesDialog(sheetsContext(page), nullptr,
                                                                              QStringLiteral("notParticipant")));
});

int sheetHost(const Context &, QWidget *page)
{
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QWidget, 1);
    new OverlayHost(page);
    return kSheetEntryHeight;
}

QWidget *sheetContext(QWidget *page)
{
    // Relies on sheetHost having put the stretching empty widget first in the layout; a page
    // without a layout would crash here.
    return page->layout()->itemAt(0)->widget();
}

const bool shareClan = add(QStringLiteral("share_sheet_clan"), sheetHost, [](QWidget *page) {
    openSheets().push_back(
        ShareModal::show(sheetContext(page), true, false, QStringLiteral("Os Lobos do Norte"), QStringLiteral("#2PP0YLQ")));
});

const bool sharePlayerLeague = add(QStringLiteral("share_sheet_player_league"), sheetHost, [](QWidget *page) {
    // Both flags are the reverse of the clan entry's, and the name is empty, so the sheet has only
    // the tag to go by.
    openSheets().push_back(ShareModal::show(sheetContext(page), false, true, QString(), QStringLiteral("#9QJ8V2")));
});

const bool support = add(QStringLiteral("support_page"), sheetHost, [](QWidget *page) {
    openSheets().push_back(DonationScreen::show(sheetContext(page)));
});

const bool supportCopied = add(QStringLiteral("support_page_copied"), sheetHost, [](QWidget *page) {
    openSheets().push_back(DonationScreen::show(sheetContext(page)));
    // The screen is searched for only after pending events have run, and copyPix() is skipped if
    // it is not found.
    QCoreApplication::processEvents();
    if (auto *screen = page->findChild<DonationScreen *>())
        screen->state()->copyPix();
});

} // namespace
} // namespace gallery
