/*
 * Fills chart gaps in one forward pass that remembers the last present value, so output and input
 * lengths match.
 */
#include "data/engines/series_fill.h"

namespace series_fill {

QList<std::optional<double>> carryForward(const QList<std::optional<double>> &values)
{
    QList<std::optional<double>> out;
    out.reserve(values.size());
    std::optional<double> last;
    for (const std::optional<double> &v : values) {
        if (v)
            last = v;
        out.append(last);
    }
    return out;
}

} // namespace series_fill
