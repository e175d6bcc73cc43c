#pragma once

// The small notes of the ranked league screen and the texts of its band.
//
//   VisitStrip    ( Since your last visit ………………… +35 · up 2 )   surfaceHi, 14-px corners
//   RefreshNote   [⟳ 12] Updating…   |   [☁̸ 14 warn] No connection: showing data from 14:05.
//   TrackingNote  [⟲ 16] Tracked since 06/10. Earlier battles are not in the history.

#include "data/ranked/ranked_overview.h"
#include "data/ranked/ranked_screen_logic.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace ranked_league_screen {

namespace ranked_notes {
// "+35 · up 2", and whether the change is good.
std::pair<QString, bool> visitPieces(const ranked_screen_logic::RankedVisitDelta &delta);
QString visitTitle();
QString refreshText(bool offline, std::optional<RankedInstant> fetchedAt);
QString trackingText(bool supported, std::optional<RankedInstant> trackedSince);
// Local "HH:mm".
QString hm(RankedInstant at);
// The band's subtitle: "Ranked league" without an overview, then the tier and the cycle's day and
// countdown, joined by " · ".
QString bandSubtitle(const RankedOverview *overview, std::optional<RankedInstant> now = std::nullopt);
// The overview's name, else the name the screen was given.
QString bandName(const RankedOverview *overview, const QString &playerName);
// "Current season" and "<start> → <end>".
QString currentSeasonTitle();
QString cycleDates(const RankedCycle &cycle);
// "Updated at 14:05".
QString updatedAt(RankedInstant at);
// Whether the content is limited to 1240 (from a window 1100 px wide) or 960.
int contentLimit(int windowWidth);
} // namespace ranked_notes

class VisitStrip : public QWidget {
    Q_OBJECT

public:
    explicit VisitStrip(ranked_screen_logic::RankedVisitDelta delta, QWidget *parent = nullptr);
    QString piecesText() const { return m_pieces.first; }
    bool good() const { return m_pieces.second; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::pair<QString, bool> m_pieces;
};

class RefreshNote : public QWidget {
    Q_OBJECT

public:
    RefreshNote(bool offline, std::optional<RankedInstant> fetchedAt, QWidget *parent = nullptr);
    bool offline() const { return m_offline; }
    QString text() const;

private:
    bool m_offline;
    std::optional<RankedInstant> m_fetchedAt;
};

class TrackingNote : public QWidget {
    Q_OBJECT

public:
    TrackingNote(bool supported, std::optional<RankedInstant> trackedSince, QWidget *parent = nullptr);
};

// Holds one view centred at most the content limit wide, the limit following the window.
class CenteredBox : public QWidget {
    Q_OBJECT

public:
    CenteredBox(QWidget *child, bool hug, QWidget *parent = nullptr);
    QWidget *child() const { return m_child; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_child;
};

} // namespace ranked_league_screen
