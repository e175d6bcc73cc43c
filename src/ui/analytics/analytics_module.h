#pragma once

// The analytics modules of the profile hub: the tile that opens one (reporting itself seen) and the
// page that holds its section or card (reporting a screen visit), with the tiles and pages of the
// clan and player homes and of compare mode.
//
//   AnalyticsModuleScreen  [←] title / subtitle (1 line each …)                 [actions]
//                          body centred in 1040 px: bare (side padding only) or a scroll
//                          view padded side + 20, 8 above and 24 below

#include "data/hub/home_data.h"
#include "ui/hub/profile_home.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class ExploreTile;
class HubProfileTabState;
class QScrollArea;
class UsageScreen;
class UsageSeen;

class AnalyticsModuleCard : public QWidget {
    Q_OBJECT

public:
    struct Fields {
        QString id;
        std::function<QString()> title;
        std::function<QString()> hint;
        QString icon;
        bool locked = false;
        std::function<void()> onTap;
    };

    explicit AnalyticsModuleCard(Fields fields, QWidget *parent = nullptr);

    QString id() const { return m_id; }
    ExploreTile *tile() const { return m_tile; }
    UsageSeen *seen() const { return m_seen; }

private:
    QString m_id;
    ExploreTile *m_tile;
    UsageSeen *m_seen;
};

class AnalyticsModuleScreen : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMaxWidth = 1040;

    struct Fields {
        QString screen;
        std::optional<QString> view;
        QString title;
        QString subtitle;
        QWidget *body = nullptr;
        QList<QWidget *> actions;
        bool bare = false;
    };

    explicit AnalyticsModuleScreen(Fields fields, QWidget *parent = nullptr);

    QWidget *body() const { return m_body; }
    bool bare() const { return m_bare; }
    // The scroll view of a page that is not bare.
    QScrollArea *scrollArea() const { return m_scroll; }
    // The side margin at a width: max(0, (width − 1040) / 2).
    static int sideFor(int width);

    // Pushes the page over the context's window.
    static void open(QWidget *context, std::function<AnalyticsModuleScreen *()> build);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applySide();

    QWidget *m_body;
    bool m_bare;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_frame = nullptr;
};

namespace analytics_module {

// The tiles of the clan home (collective panel, lineup simulator, roster scouting) or of the player
// home (progress and diagnostics, esports card); none without the data they need.
QList<QWidget *> tiles(const HomeData &data, const ProfileEnv &env);
// The tiles of compare mode: clans (radar, matchup simulator, scouting) or players (progress, card).
QList<QWidget *> compareTiles(HubProfileTabState &state, const HomeData &main, const HomeData &compared);

// The pages, built for the tiles.
AnalyticsModuleScreen *visualPanelPage(const HomeData &data, const ProfileEnv &env);
AnalyticsModuleScreen *lineupPage(const HomeData &data);
AnalyticsModuleScreen *rosterScoutingPage(const HomeData &data, std::function<void(const QString &)> openPlayer);
AnalyticsModuleScreen *progressPage(const HomeData &data, const ProfileEnv &env);
AnalyticsModuleScreen *esportsCardPage(const HomeData &data, const ProfileEnv &env);
AnalyticsModuleScreen *compareRadarPage(const HomeData &a, const HomeData &b);
AnalyticsModuleScreen *matchupPage(const HomeData &a, const HomeData &b);
AnalyticsModuleScreen *compareScoutingPage(const HomeData &a, std::function<void(const QString &)> openPlayer);
AnalyticsModuleScreen *compareProgressPage(HubProfileTabState &state, const HomeData &a, const HomeData &b);
AnalyticsModuleScreen *compareCardPage(HubProfileTabState &state, const HomeData &a);

} // namespace analytics_module
