/*
 * Gives shared metric names through L10n::tr(), so each call follows the calling thread's language
 * and a stored name has to be fetched again after a change.
 */
#include "core/metric_labels.h"

#include "core/l10n.h"

QString MetricLabels::starEfficiency()
{
    return L10n::tr("Aproveitamento de estrelas", "Star efficiency", "Aprovechamiento de estrellas");
}

QString MetricLabels::starEfficiencyAbbr()
{
    return L10n::tr("Aprov.", "Star eff.", "Aprov.");
}

QString MetricLabels::tripleRate()
{
    return L10n::tr("Taxa de 3★", "3★ rate", "Tasa de 3★");
}

QString MetricLabels::tripleRateShort()
{
    return L10n::tr("Taxa 3★", "3★ rate", "Tasa 3★");
}
