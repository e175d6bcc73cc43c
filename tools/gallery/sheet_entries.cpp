// Gallery entries of the share sheet (a clan's profile, a player's ranked league) and of the
// support page (at rest and just after "Copy PIX"), each over a stand-in screen.
#include "gallery.h"

#include "ui/nav/overlay_host.h"
#include "ui/sheets/donation_screen.h"
#include "ui/sheets/share_modal.h"

#include <QVBoxLayout>

#include <vector>

namespace gallery {
namespace {

constexpr int kSheetEntryHeight = 900;

std::vector<QCoro::Task<void>> &openSheets()
{
    static std::vector<QCoro::Task<void>> s_open;
    return s_open;
}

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
    return page->layout()->itemAt(0)->widget();
}

const bool shareClan = add(QStringLiteral("share_sheet_clan"), sheetHost, [](QWidget *page) {
    openSheets().push_back(
        ShareModal::show(sheetContext(page), true, false, QStringLiteral("Os Lobos do Norte"), QStringLiteral("#2PP0YLQ")));
});

const bool sharePlayerLeague = add(QStringLiteral("share_sheet_player_league"), sheetHost, [](QWidget *page) {
    openSheets().push_back(ShareModal::show(sheetContext(page), false, true, QString(), QStringLiteral("#9QJ8V2")));
});

const bool support = add(QStringLiteral("support_page"), sheetHost, [](QWidget *page) {
    openSheets().push_back(DonationScreen::show(sheetContext(page)));
});

const bool supportCopied = add(QStringLiteral("support_page_copied"), sheetHost, [](QWidget *page) {
    openSheets().push_back(DonationScreen::show(sheetContext(page)));
    QCoreApplication::processEvents();
    if (auto *screen = page->findChild<DonationScreen *>())
        screen->state()->copyPix();
});

} // namespace
} // namespace gallery
