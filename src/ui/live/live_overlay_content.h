#pragma once

// The clan tab's live layers: the live overlay over the page (its content: the board, or the card
// "No live war right now." without wars, inside the "war_live" usage screen), the header controls
// handed to the shell's live header, and the page's hold while the overlay covers it.
//
// Content: 16 px left and right, the header inset + 12 px above, 12 px below. With a mosaic that
// fits ("live-fit") the board takes the whole inner height; otherwise ("live-scroll") it scrolls
// vertically, at most 720 px wide and centred unless a war is maximised or focus mode is on. The
// two layouts cross-fade. A tap beside the board returns a maximised war to the board.

#include "services/live/live_hub_state.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class HomeShellState;
class LiveFadeSwitch;
class LiveHeaderControls;
class LiveOverlayTransition;
class LivePipView;
struct LivePipBoard;
class QScrollArea;
class UsageScreen;

// What the overlay shows for the board's entries.
struct LiveBoardView {
    // The mosaic fills the overlay (two wars or more, none maximised, focus mode off).
    std::function<bool()> fits;
    // The board's view, made once for the content's life; it follows the board by itself.
    std::function<QWidget *()> make;
    // The inner height the board gets while it fits; none while it scrolls.
    std::function<void(QWidget *board, std::optional<int> fitHeight)> setFitHeight;
    // The "Add square" button over a fitting board while a square can be added, or null.
    std::function<QWidget *(QWidget *parent)> addButton;
};

class LiveOverlayContent : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSideSpacing = 16;
    static constexpr int kEdgeSpacing = 12;
    static constexpr int kMaxScrollWidth = 720;
    static constexpr int kAddButtonMargin = 20; // from the right and bottom edges

    LiveOverlayContent(LiveHubState &hub, LiveBoardView board, int headerInset, QWidget *parent = nullptr);
    ~LiveOverlayContent() override;

    // Builds the board again from the hub's state.
    void refresh();
    void setHeaderInset(int inset);
    void setUsageActive(bool active);

    LiveFadeSwitch *layoutSwitch() const { return m_switch; }
    UsageScreen *usageScreen() const { return m_screen; }
    // The board's view, and the message card shown in its place without wars.
    QWidget *board() const { return m_board; }
    QWidget *message() const { return m_message; }
    bool fitting() const { return m_fits; }
    QWidget *addButton() const { return m_addButton; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    LiveHubState &m_hub;
    LiveBoardView m_boardView;
    int m_headerInset;
    UsageScreen *m_screen;
    QWidget *m_inner;
    LiveFadeSwitch *m_switch;
    QPointer<QWidget> m_board;
    QPointer<QWidget> m_message;
    QPointer<QWidget> m_addButton;
    bool m_fits = false;
    // The layout built last: its switch key, unbounded width, empty board and spacing.
    QString m_shape;
};

class LiveTabLayers : public QObject {
    Q_OBJECT

public:
    // tab: the clan tab the layers lie in; page: its page; holdPage holds or releases the page's
    // rebuilds.
    LiveTabLayers(LiveHubState &hub, HomeShellState &shell, QWidget *tab, QWidget *page,
                  std::function<void(bool)> holdPage, QObject *parent = nullptr);
    ~LiveTabLayers() override;

    // The board view that fills the overlay.
    void setBoardView(LiveBoardView board);
    LivePipView *pipView() const;
    void setGeometry(const QRect &rect);
    void setHeaderInset(int inset);

    LiveOverlayTransition *overlay() const;
    LiveOverlayContent *content() const;
    LiveHeaderControls *controls() const;
    int publications() const { return m_publications; }

    // The tab's build: publishes the controls after the frame, syncs the page and the content.
    void build();

private:
    void publishLiveControls();
    void syncPage();
    LiveBoardView areaView();

    LiveHubState &m_hub;
    QPointer<HomeShellState> m_shell;
    QPointer<QWidget> m_page;
    std::function<void(bool)> m_holdPage;
    LiveBoardView m_board;
    QPointer<LiveOverlayTransition> m_overlay;
    QPointer<LiveHeaderControls> m_controls;
    QPointer<LivePipView> m_pip;
    QPointer<QWidget> m_tab;
    int m_headerInset = 0;
    int m_publications = 0;
    bool m_publishQueued = false;
};
