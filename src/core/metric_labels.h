#pragma once

#include <QString>

// Metric names that several screens share, in the current language at every call.
class MetricLabels {
public:
    static QString starEfficiency();
    static QString starEfficiencyAbbr();
    static QString tripleRate();
    static QString tripleRateShort();
};
