#pragma once

// The payloads of the home-screen widgets: flat, insertion-ordered maps from text keys to text
// values, in the user's language, built from the app's data and the instant the caller passes.
// The builders are pure: they read no stored data and send no request. This build has no
// home-screen widgets, so nothing publishes them.

#include "data/league/cwl_model.h"
#include "data/models/live_war.h"
#include "data/ranked/ranked_overview.h"
#include "services/now/now_rules.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

enum class HomeWidgetKind { war, ranked, match, cwl, wars };

namespace home_widget_kind {
// "war", "rk", "mt", "cw", "fw".
QString keyPrefix(HomeWidgetKind kind);
// The value's name, as a widget tap names it.
QString name(HomeWidgetKind kind);
} // namespace home_widget_kind

class WidgetPayload {
public:
    // Adds a key at the end, or replaces the value of a key already present in its place.
    void set(const QString &key, const QString &value);
    // The value of the key; empty when absent.
    QString value(const QString &key) const;
    bool contains(const QString &key) const;
    QStringList keys() const;
    const QList<std::pair<QString, QString>> &entries() const { return m_entries; }

private:
    QList<std::pair<QString, QString>> m_entries;
};

// One followed war of the "wars" widget.
struct WidgetWar {
    QString myName;
    QString opName;
    qint64 myStars = 0;
    qint64 opStars = 0;
    bool inWar = false;
    std::optional<QDateTime> time; // the end in battle, else the start of the battle day
};

namespace widget_snapshots {

// HH:mm of the instant in its own zone.
QString clockText(const QDateTime &at);
// "Updated HH:mm" of now.
QString updatedLine(const QDateTime &now);
WidgetPayload war(const std::optional<LiveWar> &war, const QDateTime &now, const QString &playerTag);
WidgetPayload followedWars(const QList<WidgetWar> &wars, const QDateTime &now);
WidgetPayload nextMatch(const QList<AgendaEntry> &entries, const QDateTime &now);
// The "cw" payload of the clan's war league standing: the next league's start without data or
// without the clan in the group's table.
WidgetPayload cwl(const QString &clanTag, const QDateTime &now, const std::optional<CwlData> &data = std::nullopt,
                  const std::optional<QString> &leagueName = std::nullopt);
// The "rk" payload of the player's ranked league.
WidgetPayload ranked(const std::optional<RankedOverview> &overview, const QDateTime &now);
// "Updating…".
QString updating();
// "No connection", then " · " and the previous text when there is one.
QString offline(const QString &previousUpdated);

} // namespace widget_snapshots
