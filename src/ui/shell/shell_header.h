#pragma once

// The black header band over the Clan, Player and Now tabs. Outside live mode it carries the
// account header, inside it the live header; it follows HomeShellState::changed and the global
// filters, and builds nothing of the tabs.
//
//   ┌ band (AppPalette::band), top padding = top inset ───────────────────────────────────────────┐
//   │ st.padLeft ┌ row, st.rowHeight (st.shortRowHeight in short landscape) ──────────┐ right inset + st.padRight
//   │ account: │ [back to live] [account chip ............] [♥] [⚔•] [tune ²]  │
//   │ live:    │ [back] ....... live header controls, centred in the gap ...... [streams] [add clan]
//   │          └────────────────────────────────────────────────────────────────┘
//   └──────────────────────────────────────────────────────────────────────────────────────────┘
//
// The live header controls belong to the clan tab: the header shows that view by taking it into
// the live header, and when another view (or none) replaces it, or the header goes, hands it back
// hidden to the parent it had.

#include "ui/design/shell_style.h"
#include "ui/widgets/center_in_gap.h"

#include <QMargins>
#include <QPointer>
#include <QWidget>

class AnimatedCrossedSwords;
class HeaderIconButton;
class HomeShellState;
class QHBoxLayout;
class ShellAccount;
class ShellChipSwitcher;

class ShellHeader : public QWidget {
    Q_OBJECT

public:
    // The live header's button groups before they were measured.
    static constexpr qreal kLeftProbeStart = 46;
    static constexpr qreal kRightProbeStart = 124;
    // The state must outlive the header.
    ShellHeader(HomeShellState &state, QWidget *parent = nullptr,
                const ShellHeaderStyle &st = ShellHeaderStyle::standard());

    const ShellHeaderStyle &headerStyle() const { return m_st; }
    ~ShellHeader() override;

    // The system's insets: the top one pads the band, the right one the row.
    void setInsets(int top, int right);

    // The row height in force: st.shortRowHeight in short landscape, else st.rowHeight.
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
    // Keeps the account row's controls in the window's focus chain in their left-to-right order,
    // also for the chip and the live wars button that are made later than the others.
    void syncTabOrder();
    void syncFilters();
    void syncLiveControls();
    void releaseLiveControls();
    void tapChip();
    void layoutRow();

    const ShellHeaderStyle &m_st;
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
