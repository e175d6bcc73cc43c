#pragma once

// The streams page: a full page titled "Streams", with the data-source button in its bar, whose
// content is at most kWideMaxWidth wide from a window width of kWideFrom, else kNarrowMaxWidth. The
// esports schedule fills the body and keeps a bottom inset of at least kMinBottomInset below its
// content.
//
//   ┌ HubPage bar: back · "Transmissões" ·················· (i) ┐
//   │ ┌ body (≤ maxWidth) ──────────────────────────────────────┐ │
//   │ │ EsportsScheduleScreen                                    │ │
//   └─┴──────────────────────────────────────────────────────────┴─┘

#include "data/models/profiles.h"
#include "ui/nav/hub_page.h"

#include <QString>

#include <functional>

class StatsRepository;

class StreamsScreen : public HubPage {
    Q_OBJECT

public:
    using CompareFn = std::function<void(SearchHit, SearchHit)>;
    using OpenTeamFn = std::function<void(QString)>;

    static constexpr qreal kNarrowMaxWidth = 960;
    static constexpr qreal kWideMaxWidth = 1280;
    static constexpr int kWideFrom = 1100;
    static constexpr qreal kMinBottomInset = 16;

    // compare and openTeam are the shell's actions, handed to the schedule: the schedule closes the
    // page before it compares. The repository must outlive the page.
    StreamsScreen(StatsRepository &repository, CompareFn compare, OpenTeamFn openTeam,
                  QWidget *parent = nullptr);

    // The content's widest for a window that wide.
    static qreal maxWidthFor(int windowWidth);
    // The schedule's bottom inset for the system's bottom inset: never below kMinBottomInset.
    static qreal bottomInsetFor(qreal systemBottomInset);
    // The inset the schedule gets here (desktop windows have no system inset).
    qreal bottomInset() const { return m_bottomInset; }
    // The schedule screen filling the body.
    QWidget *scheduleArea() const { return m_schedule; }
    // The schedule's close action: pops this page.
    void closePage();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void followWindowWidth();

    StatsRepository &m_repository;
    CompareFn m_compare;
    OpenTeamFn m_openTeam;
    qreal m_bottomInset;
    QWidget *m_schedule;
};
