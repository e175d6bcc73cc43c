/*
 * Answers whether a name used in a usage event is on a fixed allow-list. Actions, flows and
 * screens each map a name to the set of values allowed with it, while probes and external origins
 * are flat sets. Each list is a function-local static, built the first time it is asked for and
 * only read afterwards. The public functions are plain lookups that return a bool, so refusing or
 * dropping an unknown name is left to the caller. Matching is exact and case-sensitive.
 */
#include "services/usage/usage_catalog.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace usage_catalog {

namespace {

using Table = QHash<QString, QSet<QString>>;

// Builds the set from the list's iterator range, so a value listed twice is kept once and the
// order is lost.
QSet<QString> setOf(const QStringList &list)
{
    return QSet<QString>(list.begin(), list.end());
}

const Table &actions()
{
    // An empty set means the action is known but takes no option: "pip_enter" passes isAction, yet
    // isActionOption is false for it with whatever option is given.
    static const Table table = {
        {"app_open", setOf({"launch", "resume", "notification", "widget", "deep_link"})},
        {"account_switch", setOf({"clan", "player"})},
        {"filter_apply", setOf({"scope", "war_type", "team_size", "modality", "period"})},
        {"pull_refresh", setOf({"now", "clan", "player", "other"})},
        {"retry", setOf({"now", "clan", "player", "ranked", "cwl", "war", "community", "other"})},
        {"share", setOf({"ranked", "cwl", "clan", "player", "war", "card", "other"})},
        {"pdf_export", setOf({"clan", "player", "compare"})},
        {"compare_start", setOf({"clan", "player"})},
        {"pip_enter", {}},
        {"calendar_add", {}},
        {"notifications", setOf({"on", "off"})},
        {"backup", setOf({"export", "restore"})},
        {"theme", setOf({"system", "dark", "light"})},
        {"font_size", setOf({"small", "medium", "large"})},
        {"language", setOf({"pt", "en", "es"})},
        {"external_open", setOf({"news", "store", "privacy", "feedback", "support"})},
        {"donate_open", setOf({"pix", "paypal", "store"})},
    };
    return table;
}

const Table &flows()
{
    // The steps are unordered here. Membership says only that a step belongs to its flow, not that
    // an earlier step has happened.
    static const Table table = {
        {"onboarding", setOf({"open", "search", "player_selected", "data_shown"})},
        {"unlock", setOf({"gate_seen", "unlock_tap", "completed"})},
    };
    return table;
}

const Table &screens()
{
    // The lambda runs once, during initialisation of the static, which lets the table be assembled
    // in stages and still end up const.
    static const Table table = [] {
        // Shared by the attack and defence screens, so a change here alters what both accept.
        const QSet<QString> rankedDetail = setOf({"summary", "stars", "destruction", "daily", "armies"});
        const QSet<QString> scope = setOf({"clan", "player"});
        Table t = {
            {"ranked", setOf({"week", "group", "attack", "defense", "history"})},
            {"ranked_attacks", rankedDetail},
            {"ranked_defenses", rankedDetail},
            {"metric_detail", setOf({"hitRate", "tripleRate", "destruction", "stars", "wars", "missed",
                                     "duration", "defense", "winRate", "failRate", "safetyFloor"})},
            {"tactical_intelligence", scope},
            {"compare", scope},
        };
        // Screens without sub-views. A name must not also appear in the table above, because the
        // loop below would overwrite its entry.
        const QStringList plain = {"now",
                                   "clan",
                                   "player",
                                   "cwl",
                                   "war_detail",
                                   "war_recap",
                                   "war_live",
                                   "community",
                                   "schedule",
                                   "visual_panel",
                                   "lineup_simulator",
                                   "roster_scouting",
                                   "progress_diagnostics",
                                   "esports_card",
                                   "compare_radar",
                                   "matchup_simulator",
                                   "compare_scouting",
                                   "compare_progress",
                                   "compare_card",
                                   "fullscreen_chart",
                                   "player_search",
                                   "player_clans",
                                   "accounts",
                                   "verified_accounts",
                                   "filters",
                                   "settings",
                                   "backup",
                                   "support",
                                   "share_sheet"};
        // QHash::insert replaces the value of an existing key. Adding "ranked" to the plain list,
        // for instance, would empty its set and make isScreenSub("ranked", "week") false.
        for (const QString &name : plain)
            t.insert(name, {});
        return t;
    }();
    return table;
}

const QSet<QString> &probes()
{
    // Each probe is matched as one whole string. The part before the dot is not checked against
    // the screen table, so a renamed screen needs its probes renamed by hand.
    static const QSet<QString> set = setOf({"now.ranked",
                                            "now.cwl",
                                            "now.my_war",
                                            "now.other_wars",
                                            "now.competitive",
                                            "now.community",
                                            "now.news",
                                            "clan.facts",
                                            "clan.metrics",
                                            "clan.cwl",
                                            "clan.war_list",
                                            "clan.community",
                                            "clan.tactical_intelligence",
                                            "clan.visual_panel",
                                            "clan.lineup_simulator",
                                            "clan.roster_scouting",
                                            "player.ranked",
                                            "player.metrics",
                                            "player.main_army",
                                            "player.war_list",
                                            "player.community",
                                            "player.tactical_intelligence",
                                            "player.progress_diagnostics",
                                            "player.esports_card",
                                            "compare.radar",
                                            "compare.matchup_simulator",
                                            "compare.scouting",
                                            "compare.progress",
                                            "compare.card"});
    return set;
}

// False both for an unknown key and for a known key whose set lacks the value, so a caller that
// must tell these apart has to check the key separately.
bool inTable(const Table &table, const QString &key, const QString &value)
{
    const auto it = table.constFind(key);
    // The end test must come first, since dereferencing the end iterator is undefined.
    return it != table.constEnd() && it->contains(value);
}

} // namespace

bool isAction(const QString &name)
{
    return actions().contains(name);
}

bool isActionOption(const QString &action, const QString &option)
{
    return inTable(actions(), action, option);
}

// Checks flow and step together: "gate_seen" is valid for "unlock" but not for "onboarding".
bool isFlowStep(const QString &flow, const QString &step)
{
    return inTable(flows(), flow, step);
}

bool isScreen(const QString &name)
{
    return screens().contains(name);
}

// A plain screen has an empty set, so this is false for it even though isScreen is true.
bool isScreenSub(const QString &screen, const QString &sub)
{
    return inTable(screens(), screen, sub);
}

bool isProbe(const QString &name)
{
    return probes().contains(name);
}

// These four are also options of the "app_open" action, which has "resume" besides. A new origin
// has to be added to both lists if it is to be accepted as an "app_open" option too.
bool isExternalOrigin(const QString &origin)
{
    static const QSet<QString> origins = setOf({"launch", "notification", "widget", "deep_link"});
    return origins.contains(origin);
}

} // namespace usage_catalog
