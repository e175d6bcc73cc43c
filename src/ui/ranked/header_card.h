#pragma once

// The summary of the current ranked season at the top of the ranked league screen: league,
// trophies and projection, where the trophies came from, the rank and its zone, the cut sentences,
// the battles used and, in the Legend I tournament, the week and the day's balance. It folds into a
// one-line compact row with the header band.
//
//   Trophies                 →               Projection
//   5,120 (count-up)                              5,480
//   ⚔ +310   🛡 −95                       ⚔ +290   🛡 −60
//   cut sentences
//   Group rank ………………………… ▲ 12º → 9º
//   zone · by your current position / estimate note
//   Week 2 of 4 (13/10 → 20/10) ……… demotion in 2d 5h   (tournament)
//   ⚔ Attacks ……… 12 of 30  +28.5 /attack
//   🛡 Defenses …… 10 of 30  −9.0 /defense
//   [day balance] [season average]                        (tournament)
//   notes

#include "data/ranked/ranked_overview.h"
#include "ui/design/text_style.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class AnimationController;
class FoldingBandCard;

namespace ranked_league_screen {

// "≈ #1,234", "> #200", or none.
std::optional<QString> globalRankText(const RankedSeason &season);

struct BalanceRecord {
    double attack = 0;
    double defense = 0;
    QString label;
    QString icon;
};
BalanceRecord legendDayBalance(const std::optional<RankedDay> &day);
std::optional<BalanceRecord> legendSeasonAverage(const QList<RankedDay> &days, qint64 currentDay);

namespace header_card {
// The day of the season's days that is the cycle's current day.
std::optional<RankedDay> today(const RankedSeason &season);
// "Week 2 of 4 (13/10 → 20/10)".
QString weekLabel(const RankedCycle &cycle);
// The value of the attacks or defences row ("12 of 30") and its change text ("+28.5 /attack"),
// none for the change without battles.
QString battlesValue(const RankedSeason &season, bool defense, bool tournament);
std::optional<QString> battlesChange(const RankedSeason &season, bool defense);
// The rank row's value: globalRankText in global mode, "12º" or "—" in a group.
QString rankValue(const RankedSeason &season);
// The compact row's rank: globalRankText, or "12º"; none without a rank.
std::optional<QString> compactRank(const RankedSeason &season);
} // namespace header_card

// A whole number that counts up from 0.92 of its value over 650 ms when first shown; a new value
// counts from the one on show. At once under reduced motion. Scaled down to fit its width.
class RankedCountUp : public QWidget {
    Q_OBJECT

public:
    static constexpr int kCountMs = 650;
    using StyleFn = std::function<const TextStyle &()>;
    RankedCountUp(qint64 value, StyleFn style, QWidget *parent = nullptr);
    void setValue(qint64 value);
    qint64 value() const { return m_value; }
    // The number on show now.
    qint64 shown() const;
    QString text() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    qint64 m_value;
    double m_from;
    StyleFn m_style;
    AnimationController *m_count;
    bool m_started = false;
};

class TrophiesProjection : public QWidget {
    Q_OBJECT

public:
    explicit TrophiesProjection(const RankedSeason &season, QWidget *parent = nullptr);
    RankedCountUp *trophies() const { return m_trophies; }

private:
    RankedCountUp *m_trophies;
};

class LegendBalanceRow : public QWidget {
    Q_OBJECT

public:
    explicit LegendBalanceRow(BalanceRecord record, QWidget *parent = nullptr);
    QString totalText() const;
    QColor totalColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    BalanceRecord m_record;
};

class HeaderCard : public QWidget {
    Q_OBJECT

public:
    // fold: the band's fold controller, or null for the inline card (fixed at open).
    HeaderCard(RankedOverview overview, AnimationController *fold, std::function<void()> openBand = {},
               QWidget *parent = nullptr);
    FoldingBandCard *card() const { return m_card; }
    QWidget *body() const { return m_body; }
    QWidget *compactRow() const { return m_compact; }

private:
    FoldingBandCard *m_card;
    QWidget *m_body;
    QWidget *m_compact;
    AnimationController *m_ownFold = nullptr;
};

} // namespace ranked_league_screen
