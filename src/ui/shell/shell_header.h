#pragma once

// The black header band over the Clan, Player and Now tabs. Outside live mode it carries the
// account header, inside it the live header; it follows HomeShellState::changed and the global
// filters, and builds nothing of the tabs.
//
//   ┌ band (AppPalette::band), top padding = top inset ───────────────────────────────────────────┐
//   │ kPadLeft ┌ row, kRowHeight (kShortRowHeight in short landscape) ──────────┐ right inset + kPadRight
//   │ account: │ [back to live] [account chip ............] [♥] [⚔•] [tune ²]  │
//   │ live:    │ [back] ....... live header controls, centred in the gap ...... [streams] [add clan]
//   │          └────────────────────────────────────────────────────────────────┘
//   └──────────────────────────────────────────────────────────────────────────────────────────┘
//
// The live header controls belong to the clan tab: the header shows that view by taking it into
// the live header, and when another view (or none) replaces it, or the header goes, hands it back
// hidden to the parent it had.

#include "ui/widgets/center_in_gap.h"

#include <QAbstractButton>
#include <QMargins>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>

class AnimationController;
class AnimatedCrossedSwords;
class HomeShellState;
class QHBoxLayout;
class ShellAccount;

// An icon button of the band: a kSize square holding an icon view, with a round ink on hover and
// press; an optional painter draws over the icon (badges, dots).
class HeaderIconButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kSize = 48;
    static constexpr int kInk = 40;
    using OverlayFn = std::function<void(QPainter &, const QRectF &icon)>;

    // Takes ownership of icon, centred in the button; its size hint is the icon's box.
    HeaderIconButton(QWidget *icon, std::function<QString()> tooltip, std::function<void()> onTap,
                     QWidget *parent = nullptr);

    QWidget *icon() const { return m_icon; }
    // The icon's box in the button.
    QRectF iconRect() const;
    void setOverlay(OverlayFn overlay);
    // Repaints the overlay (its painter reads state of its own).
    void updateOverlay();
    void retranslate();
    QSize sizeHint() const override { return {kSize, kSize}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QWidget *m_icon;
    QWidget *m_overlay;
    OverlayFn m_overlayFn;
    std::function<QString()> m_tooltip;
    bool m_hovered = false;
    bool m_keyboardFocus = false;
};

// Holds the account chip and switches it with a fade and slide when the chip's kind changes.
class ShellChipSwitcher : public QWidget {
    Q_OBJECT

public:
    static constexpr int kInMs = 280;
    static constexpr int kOutMs = 200;
    static constexpr qreal kSlide = 0.18;

    explicit ShellChipSwitcher(QWidget *parent = nullptr);
    ~ShellChipSwitcher() override;

    ShellAccount *chip() const { return m_chip; }
    // Takes ownership. With animate, the chip in place fades out while the new one fades in and
    // slides up; otherwise the new one replaces it at once.
    void setChip(ShellAccount *chip, bool animate);
    bool isSwitching() const;
    // The new chip's vertical offset and opacity now (0 and 1 at rest).
    qreal incomingOffset() const;
    qreal incomingOpacity() const;
    qreal outgoingOpacity() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();
    void finish();

    ShellAccount *m_chip = nullptr;
    QPixmap m_outgoing;
    QRect m_outgoingRect;
    AnimationController *m_in;
    AnimationController *m_out;
};

class ShellHeader : public QWidget {
    Q_OBJECT

public:
    // The live header's button groups before they were measured.
    static constexpr qreal kLeftProbeStart = 46;
    static constexpr qreal kRightProbeStart = 124;
    static constexpr int kRowHeight = 64;
    static constexpr int kShortRowHeight = 52;
    static constexpr int kPadLeft = 16;
    static constexpr int kPadRight = 8;
    static constexpr int kBackIconSize = 24;
    static constexpr int kSupportIconSize = 22;
    static constexpr int kLiveIconSize = 24;
    static constexpr int kFiltersIconSize = 24;
    static constexpr int kLiveHeaderIconSize = 22;
    static constexpr qreal kDotSize = 9;
    static constexpr qreal kBadgeRadius = 9;
    static constexpr qreal kBadgeMinWidth = 18;
    static constexpr qreal kBadgePadH = 5;
    static constexpr qreal kBadgePadV = 1;

    // The state must outlive the header.
    ShellHeader(HomeShellState &state, QWidget *parent = nullptr);
    ~ShellHeader() override;

    // The system's insets: the top one pads the band, the right one the row.
    void setInsets(int top, int right);

    // The row height in force: kShortRowHeight in short landscape, else kRowHeight.
    int rowHeight() const;
    bool showsLiveHeader() const;
    ShellAccount *chip() const;
    ShellChipSwitcher *chipSwitcher() const { return m_switcher; }
    // Present (and shown) only while some saved clan has a war in preparation or battle.
    HeaderIconButton *liveWarsButton() const { return m_liveWars; }
    AnimatedCrossedSwords *liveWarsSwords() const;
    bool liveWarsDotShown() const;
    // The count on the filters badge; 0 when there is no badge.
    int filterBadgeCount() const { return m_filterCount; }
    // The view shown in the middle of the live header, or null.
    QWidget *shownLiveControls() const { return m_controls; }
    // The widths of the live header's left and right button groups, as last laid out.
    const WidthProbe &leftProbe() const { return m_leftProbe; }
    const WidthProbe &rightProbe() const { return m_rightProbe; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static QString backToLiveTooltip();
    static QString supportTooltip();
    static QString liveWarsTooltip(bool liveNow);
    static QString backTooltip();
    static QString streamsTooltip();
    static QString addClanTooltip();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildAccountHeader();
    void buildLiveHeader();
    void sync();
    void syncChip();
    void syncLiveWarsButton();
    void syncFilters();
    void syncLiveControls();
    void releaseLiveControls();
    void tapChip();
    void layoutRow();

    HomeShellState &m_state;
    QMargins m_insets;

    QWidget *m_accountRow;
    QWidget *m_liveRow;
    HeaderIconButton *m_backToLive = nullptr;
    ShellChipSwitcher *m_switcher = nullptr;
    QHBoxLayout *m_accountLayout = nullptr;
    HeaderIconButton *m_support = nullptr;
    HeaderIconButton *m_liveWars = nullptr;
    HeaderIconButton *m_filters = nullptr;
    CenterInGapLayout *m_liveLayout = nullptr;
    WidthProbe m_leftProbe{kLeftProbeStart};
    WidthProbe m_rightProbe{kRightProbeStart};

    bool m_liveWarsBuiltFor[2] = {false, false}; // liveAvailable, liveNow it was built for
    bool m_liveWarsBuilt = false;
    int m_filterCount = 0;
    QPointer<QWidget> m_controls;
    QPointer<QWidget> m_controlsHome;
    QPointer<QWidget> m_window;
};
