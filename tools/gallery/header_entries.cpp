// Gallery entries of the home shell's header band: the account header on the Clan, Player and Now
// tabs (with a saved clan and its badge, a player, an empty store) and the live header.
//
// Badges and league icons come from the sample service when VELLORAN_GALLERY_API names its API
// base; without it the chips show their letter boxes.
#include "gallery.h"

#include "core/app_config.h"
#include "data/repositories/stats_repository.h"
#include "platform/memory_preferences_store.h"
#include "state/filter_state.h"
#include "state/saved_tags_state.h"
#include "ui/design/hub.h"
#include "services/home_shell_state.h"
#include "ui/shell/shell_account.h"
#include "ui/shell/shell_header.h"
#include "ui/widgets/network_image.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPainter>
#include <QVBoxLayout>

namespace gallery {
namespace {

// The objects one header needs, owned by the page.
struct HeaderSetup : QObject {
    MemoryPreferencesStore prefs;
    SavedTagsState clans{prefs, SavedTagsState::kClanStorageKey};
    SavedTagsState players{prefs, SavedTagsState::kPlayerStorageKey};
    FilterState filters{prefs};
    HomeShellState state{HomeShellDeps{players, clans, filters, repository()}};

    static StatsRepository &repository()
    {
        static StatsRepository *repo = [] {
            useGalleryApi();
            return new StatsRepository;
        }();
        return *repo;
    }
};

// Stands in for the clan tab's live controls: a pill naming the wars followed.
class LiveControlsSample : public QWidget {
public:
    QSize sizeHint() const override { return {180, 34}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Hub::gold());
        p.drawRoundedRect(QRectF(rect()), 17, 17);
        drawText(p, QRectF(rect()), Hub::title(13, QColor::fromRgba(0xFF111114)), QStringLiteral("2 / 3"),
                 Qt::AlignCenter, 1);
    }
};

ShellHeader *addHeader(QVBoxLayout *layout, const std::function<void(HeaderSetup &)> &prepare)
{
    auto *setup = new HeaderSetup;
    prepare(*setup);
    auto *header = new ShellHeader(setup->state);
    // Owned by the header and deleted after the header's own views, which follow the state.
    setup->setParent(header);
    layout->addWidget(header);
    return header;
}

const bool header = add(
    QStringLiteral("shell_header"),
    [](const Context &, QWidget *page) {
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 12, 0, 12);
        layout->setSpacing(12);
        // Clan tab: a saved clan with its badge, a war in battle, two filters.
        addHeader(layout, [](HeaderSetup &s) {
            s.clans.add(QStringLiteral("#2PQ8"), QStringLiteral("Tropa do Trovão"));
            s.state.selectTab(HomeShellState::kClanTab);
            s.state.setLiveAvailable(true);
            s.state.setLiveNow(true);
            s.filters.teamSize = 15;
            s.filters.warType = WarTypeFilter::random;
        });
        // Player tab after leaving live mode for a player; a war in preparation.
        addHeader(layout, [](HeaderSetup &s) {
            s.players.add(QStringLiteral("#P2Y9"), QStringLiteral("Capitã Rubi"), 14,
                          QStringLiteral("Alpha"));
            s.state.openLive();
            s.state.selectPlayerFromClan(QStringLiteral("#P2Y9"));
            s.state.setLiveAvailable(true);
        });
        // Now tab with empty stores.
        addHeader(layout, [](HeaderSetup &) {});
        // Live mode with the clan tab's controls in the middle.
        addHeader(layout, [](HeaderSetup &s) {
            s.state.setLiveAvailable(true);
            s.state.openLive();
            s.state.setLiveHeaderControls(new LiveControlsSample);
        });
        layout->addStretch(1);
        return 12 + 4 * ShellHeaderStyle::standard().rowHeight + 3 * 12 + 12;
    },
    waitForAvatars);

} // namespace

QString useGalleryApi()
{
    const QByteArray api = qgetenv("VELLORAN_GALLERY_API");
    const QString base = api.isEmpty() ? QStringLiteral("http://127.0.0.1:9/api") : QString::fromUtf8(api);
    AppConfig::setApiBaseUrl(base);
    return base;
}

void waitForAvatars(QWidget *page)
{
    if (qEnvironmentVariableIsEmpty("VELLORAN_GALLERY_API"))
        return;
    QDeadlineTimer deadline(5000);
    auto pending = [page] {
        for (ShellAccount *chip : page->findChildren<ShellAccount *>()) {
            if (chip->lookupPending() || chip->avatarImage()->status() == NetworkImage::Status::loading)
                return true;
        }
        return false;
    };
    while (pending() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace gallery
