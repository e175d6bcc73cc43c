/*
 * Runs one health request per refresh and publishes its outcome through changed. The generation
 * number ties each answer to the refresh that asked for it.
 */
#include "services/settings/settings_health_check.h"

#include "data/models/hub_health.h"
#include "data/repositories/stats_repository.h"

#include <optional>

SettingsHealthCheck::SettingsHealthCheck(StatsRepository &repository, QObject *parent)
    : QObject(parent), m_repository(repository)
{
}

void SettingsHealthCheck::refresh()
{
    // Raised first, so an answer still on its way for an earlier check no longer matches.
    ++m_generation;
    m_status = Status::checking;
    m_elapsedMs = 0;
    emit changed();
    run(QPointer<SettingsHealthCheck>(this), m_generation);
}

QCoro::Task<void> SettingsHealthCheck::run(QPointer<SettingsHealthCheck> self, int generation)
{
    std::optional<HubHealth> health;
    try {
        health = co_await self->m_repository.getHealth();
    } catch (const std::exception &) {
        health.reset();
    }
    if (!self || self->m_generation != generation)
        co_return;
    // An answer that is not ok counts as unavailable but keeps its elapsed time; a failed request
    // leaves 0.
    self->m_status = health && health->ok ? Status::online : Status::unavailable;
    self->m_elapsedMs = health ? health->elapsedMs : 0;
    emit self->changed();
}
