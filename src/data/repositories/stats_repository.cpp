#include "data/repositories/stats_repository.h"

StatsRepository::StatsRepository() : m_api(std::make_unique<ApiClient>()) {}

StatsRepository::~StatsRepository() = default;

QString StatsRepository::normalizeTag(const QString &tag)
{
    QString t = tag.trimmed().toUpper();
    t.replace(QLatin1Char('O'), QLatin1Char('0'));
    if (!t.startsWith(QLatin1Char('#')))
        t.prepend(QLatin1Char('#'));
    return t;
}
