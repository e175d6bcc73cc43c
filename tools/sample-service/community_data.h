#pragma once

// The community side of the service, derived read-only from WarData::shared(): the rankings of the
// tracked players and clans per season and scope, the medals won in them, and the army catalog.
// Figures that the war data lacks follow from each tag through FNV-1a, so every run serves the same.

#include "http_message.h"

#include <QDateTime>

namespace sample_service {

// {"season", "scopes": {"competitive", "ranked:legend1", "ranked:legend2", "ranked:legend3"}}; each
// scope {"computedAt", "closed", "sample"?, "data": {"seasonStart", "seasonEnd", the rankings}}.
// The season is the calendar month (UTC) of `now`, or the one before it; the previous one is closed.
Json communityStats(bool previous, const QDateTime &now);

// {"computedAt", "players": {tag: [medal]}, "clans": {tag: [medal]}}: the first three of every
// ranking of both seasons, each medal {"scope", "category", "rank", "season"}.
Json communityHighlights(const QDateTime &now);

// {"version", "extras": [{"id", "name", "category", "housingSpace"?}]}.
Json armyCatalog();

} // namespace sample_service
