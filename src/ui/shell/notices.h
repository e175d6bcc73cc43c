#pragma once

// The shell's notices column: the usage notice banner above the desktop download banner (which
// never takes room), as tall as what it shows. The banner counts its seconds only while no page,
// sheet or dialog of the window's overlay host covers the shell.
//
//   kInset on the left, the right and on top of what shows, bottomInset() below; no height at all
//   while nothing shows.

#include <QPointer>
#include <QWidget>

#include <functional>

class DesktopDownloadBanner;
class HomeShellState;
class OverlayHost;
class Usage;
class UsageNoticeBanner;

class NoticesColumn : public QWidget {
    Q_OBJECT

public:
    // The banner's settings button runs state.openSettings(); the state must outlive the column.
    NoticesColumn(HomeShellState &state, QWidget *parent);
    // openSettings runs after the banner's settings button; usage defaults to Usage::instance().
    explicit NoticesColumn(std::function<void()> openSettings, QWidget *parent = nullptr,
                           Usage *usage = nullptr);

    static constexpr int kInset = 8;

    UsageNoticeBanner *usageBanner() const { return m_usageBanner; }
    DesktopDownloadBanner *downloadBanner() const { return m_downloadBanner; }

    // The space under the notices: none above the bar's own items, kInset at a window edge.
    int bottomInset() const { return m_bottomInset; }
    void setBottomInset(int inset);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Follows the overlay host of the window the column is in now.
    void attachHost();
    void scheduleRouteSync();
    void syncRoute();
    void place();
    // The notices' own height at the column's width, insets not counted.
    int contentHeight(int width) const;

    UsageNoticeBanner *m_usageBanner;
    DesktopDownloadBanner *m_downloadBanner;
    QPointer<OverlayHost> m_host;
    bool m_syncQueued = false;
    int m_bottomInset = 0;
};
