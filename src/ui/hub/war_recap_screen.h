#pragma once

// The recap of one finished war, card by card, on a dark full-window page. Taps on the left 35 %
// of the card area show the card before, on the right 65 % the card after (no wrap-around); the
// dots show their card. The content sits inside a ChartCapture ("tarvok-war-summary"), so the
// share button sends exactly what is shown; while a picture is taken the close button and the
// controls are hidden but keep their place.
//
//   ┌ tint of the card (260 ms) ─ padding 16 / 10 top / 16 bottom ─────────┐
//   │ ▬▬▬ ▬▬▬ ▬▬▬ ▬▬▬   progress: accent up to the card, white 22 % after     │
//   │ [▮] Velloran                                                      [×]│
//   │     clan · 14/03                                                     │
//   │ ┌ card area: the card centred in a vertical scroll ────────────────┐ │
//   │ │ previous 35 %        │ next 65 %                                 │ │
//   │ └──────────────────────────────────────────────────────────────────┘ │
//   │                     ● ━━ ● ●    dots                                 │
//   │ [ ⇪ Send to the clan group                          ] [☰]  52 high   │
//   └──────────────────────────────────────────────────────────────────────┘

#include "data/models/recent_clan_war.h"
#include "data/models/recent_player_war.h"
#include "services/hub/war_recap_model.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class AnimationController;
class ChartCapture;
class QAbstractButton;
class QScrollArea;
class StatsRepository;

class WarRecapScreen : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPadH = 16;
    static constexpr int kPadTop = 10;
    static constexpr int kPadBottom = 16;
    static constexpr int kTintMs = 260;
    static constexpr int kSwapMs = 240;
    static constexpr qreal kSlideShare = 0.03;
    static constexpr qreal kPreviousZoneShare = 0.35;
    static constexpr int kButtonHeight = 52;

    WarRecapScreen(RecentClanWar clanWar, QString playerName, QString playerTag, RecentPlayerWar playerWar,
                   StatsRepository *repository, QWidget *parent = nullptr);
    ~WarRecapScreen() override;

    // Pushes the recap (in its usage screen "war_recap") over the context's window; completes when
    // the page is closed. playerName: the opener passes the tag when the name is empty.
    static QCoro::Task<void> show(QWidget *context, RecentClanWar clanWar, QString playerName, QString playerTag,
                                  RecentPlayerWar playerWar, StatsRepository *repository);
    // The same page for openers that do not wait for it to close.
    static void open(QWidget *context, RecentClanWar clanWar, QString playerName, QString playerTag,
                     RecentPlayerWar playerWar, StatsRepository *repository);
    // The page inside its usage screen, reported active, not loading, result "ok".
    static QWidget *build(RecentClanWar clanWar, QString playerName, QString playerTag, RecentPlayerWar playerWar,
                          StatsRepository *repository);

    const WarRecapScreenState &state() const { return m_state; }
    // Shows card i, clamped; the page changes colour and the cards cross-fade.
    void go(int i);

    ChartCapture *capture() const { return m_capture; }
    QWidget *cardArea() const { return m_cardArea; }
    QWidget *currentCard() const { return m_card; }
    QWidget *controls() const { return m_controls; }
    QWidget *closeButton() const { return m_close; }
    QAbstractButton *shareButton() const { return m_share; }
    QWidget *detailsButton() const { return m_details; }
    QAbstractButton *previousZone() const { return m_previous; }
    QAbstractButton *nextZone() const { return m_next; }
    QWidget *dots() const { return m_dots; }
    // The page colour shown now (the end colour once the fade is over).
    QColor pageColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildCard(const RecapCardEntry &entry) const;
    void showCard(bool animate);
    void setBusy(bool busy);
    void openDetail();

    WarRecapScreenState m_state;
    QPointer<StatsRepository> m_repository;
    ChartCapture *m_capture = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_progress = nullptr;
    QWidget *m_close = nullptr;
    QWidget *m_cardArea = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_stage = nullptr;
    QPointer<QWidget> m_card;
    QAbstractButton *m_previous = nullptr;
    QAbstractButton *m_next = nullptr;
    QWidget *m_controls = nullptr;
    QWidget *m_dots = nullptr;
    QAbstractButton *m_share = nullptr;
    QWidget *m_details = nullptr;
    AnimationController *m_swap = nullptr;
    AnimationController *m_tint = nullptr;
    QColor m_tintFrom;
    QColor m_tintTo;
};
