#pragma once

// The input records of the three PDF reports, filled by the profile hub, and the job that crosses
// into the render worker. Plain values: everything here is copied into the worker.

#include "data/models/clan_member_scouting.h"
#include "data/models/clan_summary.h"
#include "data/models/date_period.h"
#include "data/models/performance.h"
#include "data/models/player_summary.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>
#include <variant>

namespace report {

// The active filters, shown as chips on the cover: (label, value).
using FilterRows = QList<QPair<QString, QString>>;

struct ClanReportData {
    QString name;       // may be empty: the tag stands in
    QString tag;        // with "#"; for a group, the tags joined by ","
    QString leagueName; // empty without a ranked league
    std::optional<QString> levelText;
    std::optional<QString> badgeUrl;
    ClanSummary summary;
    std::optional<ClanPerformance> performance;
    DatePeriod period = DatePeriod::currentMonth();
    std::optional<DatePeriod> comparePeriod;
    FilterRows filters;
    QString shareUrl; // this clan on the product's site
    QString siteUrl;
    bool includeTactical = false;
};

struct PlayerFeedback {
    QString kind; // "problem", "strength" or "info"
    QString title;
    QString text;
    QString evidence;
    std::optional<QString> action;
};

struct PlayerReportData {
    QString name;
    QString tag;
    PlayerSummary summary;
    DatePeriod period = DatePeriod::currentMonth();
    int townHall = 0;
    QString subtitle;
    QList<QString> facts;
    std::optional<QString> pictureUrl;
    std::optional<PlayerPerformance> performance;
    std::optional<ClanMemberScouting> scouting;
    QList<PlayerFeedback> feedback;
    std::optional<DatePeriod> comparePeriod;
    FilterRows filters;
    QString shareUrl;
    QString siteUrl;
    bool includeTactical = false;
};

struct ClanCompareSide {
    QString name;
    QString tag;
    QString leagueName;
    std::optional<QString> levelText;
    std::optional<QString> badgeUrl;
    ClanSummary summary;
    std::optional<ClanPerformance> performance;
};

struct ClanCompareReportData {
    ClanCompareSide sideA;
    ClanCompareSide sideB;
    DatePeriod period = DatePeriod::currentMonth();
    FilterRows filters;
    QString siteUrl;
};

using ReportRecord = std::variant<ClanReportData, PlayerReportData, ClanCompareReportData>;

// What the render worker receives: the record, the four font files, the icon and the pictures in
// the order they were asked for (absent: not fetched), the language and the moment of the request.
struct Job {
    ReportRecord data;
    QByteArray regularFont;
    QByteArray boldFont;
    QByteArray blackFont;
    QByteArray lilitaFont;
    std::optional<QByteArray> icon;
    QList<std::optional<QByteArray>> images;
    QString language;
    QDateTime now;
};

} // namespace report
