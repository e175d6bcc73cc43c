#pragma once

// The one reader of a war's result text. Every reading folds case and knows "WIN" as a win and
// "LOSS" or "LOSE" as a loss; the rest is named by the reader's rules, so that each screen states
// how it reads rather than writing its own reader:
//
//   trim     white space around the text is dropped first (" win " is a win); off, it makes the
//            text one of no outcome
//   tie      "TIE" is a draw like "DRAW"; off, "TIE" is a text of no outcome
//   unknown  what a text of no outcome (blank, "WAITING", any other) reads as: unknown or a draw
//   pending  which clan wars read as pending whatever their text: never, those waiting for their
//            result, or every war not over (in war, in preparation, waiting for the result)

#include <QString>

struct RecentClanWar;

// What a result mark shows: a war that has no outcome (yet) shows as pending or as a draw.
enum class WarOutcome { win, loss, draw, pending };

namespace war_outcome {

enum class Outcome { win, loss, draw, pending, unknown };

enum class Pending { never, waitingResult, unfinished };

struct Rules {
    bool trim = true;
    bool tie = true;
    Outcome unknown = Outcome::unknown;
    Pending pending = Pending::never;
};

// The text as the rules read it; pending needs a war, so a text alone never reads as pending.
Outcome read(const QString &result, const Rules &rules = {});
// The war's result text, pending first as the rules say.
Outcome read(const RecentClanWar &war, const Rules &rules = {});

// "WIN", "LOSS" or "DRAW"; an empty text for pending and unknown.
QString text(Outcome outcome);

} // namespace war_outcome
