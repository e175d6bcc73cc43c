#pragma once

#include <QString>

#include <optional>

// A war's rule set, in declaration order.
enum class Modality {
    normal,
    esport,
    legend1,
    legend2,
    legend3,
};

namespace modality {

// The modality for a service text, or none. The text is upper-cased and every "-" becomes "_" (no
// trimming); the first value whose wire text equals the result is returned. So "legend-1" gives
// legend1, while the bare name "legend1" and a null or empty text give none.
std::optional<Modality> fromString(const QString &text);

// "NORMAL", "ESPORT", "LEGEND_1", "LEGEND_2", "LEGEND_3".
QString wireText(Modality value);

// The value's name: "normal", "esport", "legend1", "legend2", "legend3" (the stored filter form).
QString name(Modality value);

// The modality whose name equals the text exactly, or none.
std::optional<Modality> fromName(const QString &text);

// The printed form: "Modality." and the name ("Modality.legend1").
QString toString(Modality value);

// The position in the declaration order (0 normal, 1 esport, 2 to 4 the legends).
int index(Modality value);

// The filter label; no modality reads "Todos" / "All". The choice goes by the declaration position.
QString label(std::optional<Modality> value);

} // namespace modality
