#pragma once

// The words and numbers of the tactical statistics: the whole-percent text of a fraction, the clock
// text of a duration, the sample-size labels and the sentence of one finding. Pure and built from
// the language of the calling thread (L10n), so a worker that sets its own language gets its texts
// without touching the event loop's.

#include "data/engines/tactical_insights.h"

#include <QString>

namespace tactical_text {

// x × 100 rounded half away from zero, then "%": the input is always a fraction (1.5 gives 150%).
QString pct(double fraction);
// The seconds rounded, then minutes ":" two-digit seconds; minutes neither padded nor wrapped.
QString clock(double seconds);
// Below 5 attacks low, 5 to 11 medium, from 12 high.
tactical_insights::SampleConfidence confidenceOf(qint64 attacks);
// "good sample", "medium sample", "small sample".
QString tacticalConfidenceLabel(tactical_insights::SampleConfidence confidence);
// The sentence of one finding in the current language.
QString tacticalFindingText(const tactical_insights::TacticalFinding &finding);

} // namespace tactical_text
