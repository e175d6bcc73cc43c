#pragma once

// The read-only side content:
//   GET /api/schedule/matches?from=&to=  the esports matches starting between the two ISO-8601
//        instants (both included; a missing bound is open), by start; a bound that does not parse
//        answers 400 "INVALID_RANGE"
//   GET /api/schedule/upcoming?team=     at most 10 matches of that team (trimmed, any letter case)
//        that start from 3 hours ago on; a blank team gives []
//   GET /api/news/tarvok-blog?lang=&limit=  the newest `limit` (default 3) posts in "pt", "en" or
//        "es" (others read "en"), newest first, with three malformed entries of the feed mixed in
//        (an http link, a blank title, no date) that clients drop
//   GET /api/community/stats?season=current|previous, /api/community/highlights, /api/army-catalog
//        (community_data.h); another season answers 400 "INVALID_SEASON"
// The agenda spans from a day before the service started (or before the instant its live clock is
// set to, which "upcoming" takes as now too) to a week after it, with a busy day of matches around
// the start (teams named in Portuguese and Spanish, two under way, a streamed match
// without streams, a blank and an empty competition, a logo that fails, stream links with odd
// platforms and addresses that are not http(s)); some teams are the clans of WarData, so that a
// clan's profile has matches (the first clan nine ahead), and a sample clan in battle plays a
// streamed match against its war's opponent from the start of the hour.

namespace sample_service {

class Router;

void registerScheduleRoutes(Router &router);

} // namespace sample_service
