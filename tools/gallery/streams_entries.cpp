// Gallery entries of the notices and the streams page: the notices column with the usage notice
// over a stand-in shell, the fan-content disclaimer in both forms, the store update notice in both
// cases, the private war-log snack bar and the streams page.
#include "gallery.h"

#include "core/app_config.h"
#include "data/repositories/stats_repository.h"
#include "platform/memory_preferences_store.h"
#include "services/store_update.h"
#include "services/usage/usage.h"
#include "ui/components/fan_content_disclaimer.h"
#include "ui/design/hub.h"
#include "ui/nav/hub_page.h"
#include "ui/nav/overlay_host.h"
#include "ui/shell/notices.h"
#include "ui/shell/private_war_log_notice.h"
#include "ui/shell/store_update_notice.h"
#include "ui/shell/streams_screen.h"

#include <QPainter>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace gallery {
namespace {

constexpr int kHeight = 720;

// A recorder whose usage notice is still to be seen; started once, kept for the whole run.
Usage &freshUsage()
{
    static MemoryPreferencesStore store;
    static std::unique_ptr<Usage> usage = [] {
        // Nothing listens there: whatever the recorder sends fails at once.
        AppConfig::setApiBaseUrl(QStringLiteral("http://127.0.0.1:9/api"));
        auto created = std::make_unique<Usage>(store);
        auto start = created->start(false);
        return created;
    }();
    return *usage;
}

StatsRepository &repository()
{
    static StatsRepository repo;
    return repo;
}

std::vector<QCoro::Task<QVariant>> &openPages()
{
    static std::vector<QCoro::Task<QVariant>> s_open;
    return s_open;
}

std::vector<QCoro::Task<bool>> &openNotices()
{
    static std::vector<QCoro::Task<bool>> s_open;
    return s_open;
}

// The shell behind: the black band, cards, and the notices column above a nav bar stand-in.
int shellWithNotices(const Context &, QWidget *page)
{
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *screen = new QWidget;
    column->addWidget(screen, 1);
    column->addWidget(new NoticesColumn([] {}, nullptr, &freshUsage()));
    auto *bar = new QWidget;
    bar->setFixedHeight(64);
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, Hub::surface());
    bar->setPalette(palette);
    column->addWidget(bar);
    new OverlayHost(page);
    return kHeight;
}

int withHost(const Context &, QWidget *page)
{
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QWidget, 1);
    new OverlayHost(page);
    return kHeight;
}

QWidget *contextOf(QWidget *page)
{
    return page->layout()->itemAt(0)->widget();
}

const bool notices = add(QStringLiteral("notices_column"), shellWithNotices);

const bool disclaimer = add(QStringLiteral("fan_content_disclaimer"), [](const Context &, QWidget *page) {
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    column->addWidget(new FanContentDisclaimer(true));
    column->addWidget(new FanContentDisclaimer(false));
    return 0;
});

const bool storeOptional = add(QStringLiteral("store_update_notice_optional"), withHost, [](QWidget *page) {
    openNotices().push_back(
        store_update_notice::askStoreUpdate(contextOf(page), false, StoreUpdate::kStoreName));
});

const bool storeRequired = add(QStringLiteral("store_update_notice_required"), withHost, [](QWidget *page) {
    openNotices().push_back(
        store_update_notice::askStoreUpdate(contextOf(page), true, StoreUpdate::kStoreName));
});

const bool privateNotice = add(QStringLiteral("private_war_log_notice"), withHost, [](QWidget *page) {
    private_war_log_notice::showPrivateWarLogLeagueNotice(OverlayHost::of(contextOf(page)));
});

const bool streams = add(QStringLiteral("streams_page"), withHost, [](QWidget *page) {
    openPages().push_back(HubPage::push(contextOf(page), [] {
        return new StreamsScreen(
            repository(), [](SearchHit, SearchHit) {}, [](QString) {});
    }));
});

} // namespace
} // namespace gallery
