#pragma once

// The community rankings: a black band with the title, the season toggle and the refresh button,
// then on the page background the scope selector, the three page tabs and the pages of the scope.
//
//   tall                                        short landscape (under 520 px high)
//   ┌ band: [←] Community   (Current|Previous) ⟳┐   ┌ band: [←] Community  [scopes…]  (season) ⟳ ┐
//   ├ SheetTop ──────────────────────────────────┤   ├ BandSheet: 4 / tabs / content ─────────────┤
//   │  [Competitive|Legend I|Legend II|Legend III]│   └────────────────────────────────────────────┘
//   │  | Clans | Attack | Defense |               │
//   │  content: loader / error / not ready / page │   body centred, at most 1100 / 940 / 720 wide
//   └────────────────────────────────────────────┘
//
// As the Community tab it is `embedded`; as a pushed page it has a back button and closes itself
// before opening a profile. Its state lives in CommunityScreenState.

#include "services/community/community_screen_state.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class BandIconButton;
class CommunitySource;
class CommunitySeasonToggle;
class CommunityTabBar;
class HubSegmented;
class QScrollArea;
class QStackedWidget;
class StatsRepository;
class TextLabel;
class UsageScreen;
class UsageStatus;

class CommunityScreen : public QWidget {
    Q_OBJECT

public:
    using OpenProfileFn = std::function<void(const QString &tag, bool isClan, const std::optional<QString> &name)>;

    struct Options {
        bool embedded = true;
        bool active = true;
        OpenProfileFn onOpenProfile;
        std::optional<QString> initialScope;
        std::optional<QString> initialPage;
        bool previousSeason = false;
    };

    // The statistics come from the repository.
    CommunityScreen(StatsRepository &repository, Options options, QWidget *parent = nullptr);
    CommunityScreen(std::shared_ptr<CommunitySource> source, Options options, QWidget *parent = nullptr);
    ~CommunityScreen() override;

    // Pushes the screen as a page over the context's window (not embedded, active).
    static void open(QWidget *context, StatsRepository &repository, Options options);

    CommunityScreenState &state() const { return *m_state; }
    bool embedded() const { return m_options.embedded; }
    void setActive(bool active);
    void setOnOpenProfile(OpenProfileFn onOpenProfile) { m_options.onOpenProfile = std::move(onOpenProfile); }

    // Whether the short-landscape arrangement is in use.
    bool compact() const { return m_compact; }
    // The parts now on screen (null when absent).
    TextLabel *titleLabel() const { return m_title; }
    CommunitySeasonToggle *seasonToggle() const { return m_toggle; }
    BandIconButton *refreshButton() const { return m_refresh; }
    BandIconButton *backButton() const { return m_back; }
    HubSegmented *scopeSelector() const { return m_scopes; }
    CommunityTabBar *tabBar() const { return m_tabs; }
    QWidget *body() const { return m_body; }
    // The content shown under the tabs: the loader, a state or the stack of pages.
    QWidget *content() const { return m_content; }
    // The page shown now, when the pages are shown.
    QWidget *currentPage() const;
    // The scroll area of a page once built.
    QScrollArea *pageScroll(int page) const;

    // Opens a profile from a row: a pushed page closes itself first.
    void openProfile(const QString &tag, bool isClan, const std::optional<QString> &name);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // Esc closes a pushed page.
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct ChromeKey {
        bool compact = false;
        bool title = true;
        bool refresh = true;
        int bodyWidth = 0;
        qreal scale = 1;
        bool operator==(const ChromeKey &) const = default;
    };
    struct ContentKey {
        CommunityScreenState::Phase phase = CommunityScreenState::Phase::loading;
        quint64 version = 0;
        QString scope;
        bool previous = false;
        qreal scale = 1;
        bool operator==(const ContentKey &) const = default;
    };

    ChromeKey chromeKey() const;
    void rebuildChrome();
    void syncContent(bool force = false);
    void showPage(int page);
    QWidget *buildPage(int page);
    QWidget *single(QWidget *child);
    QWidget *errorState();
    QWidget *notReady();
    void saveScroll();
    QString scrollKey(int page) const;
    int windowWidth() const;

    Options m_options;
    CommunityScreenState *m_state;
    UsageScreen *m_usage;
    UsageStatus *m_status = nullptr;
    QWidget *m_statusBody = nullptr;
    QWidget *m_frame = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_contentHost = nullptr;
    QWidget *m_content = nullptr;
    QStackedWidget *m_pages = nullptr;
    QList<QPointer<QScrollArea>> m_pageScrolls;
    TextLabel *m_title = nullptr;
    CommunitySeasonToggle *m_toggle = nullptr;
    BandIconButton *m_refresh = nullptr;
    BandIconButton *m_back = nullptr;
    HubSegmented *m_scopes = nullptr;
    CommunityTabBar *m_tabs = nullptr;
    bool m_compact = false;
    std::optional<ChromeKey> m_chromeKey;
    std::optional<ContentKey> m_contentKey;
    QHash<QString, int> m_scrollPositions;
    // The pages built for each season and scope of the statistics shown, kept while they stand,
    // so that going back to a scope shows its pages at once.
    struct CachedPages {
        QPointer<QStackedWidget> pages;
        QList<QPointer<QScrollArea>> scrolls;
    };
    QHash<QString, CachedPages> m_cached;
    std::optional<std::pair<quint64, qreal>> m_cachedFor;
};
