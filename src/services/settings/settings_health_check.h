#pragma once

// The settings page's check of the statistics service.

#include <QCoroTask>
#include <QObject>
#include <QPointer>

class StatsRepository;

// The pending server check of the page: checking until the repository answers; a result that
// arrives after a newer check started, or after the owner went, is dropped.
class SettingsHealthCheck : public QObject {
    Q_OBJECT

public:
    enum class Status { checking, online, unavailable };

    explicit SettingsHealthCheck(StatsRepository &repository, QObject *parent = nullptr);

    Status status() const { return m_status; }
    qint64 elapsedMs() const { return m_elapsedMs; }
    // Starts a new check (status checking at once).
    void refresh();

signals:
    void changed();

private:
    static QCoro::Task<void> run(QPointer<SettingsHealthCheck> self, int generation);

    StatsRepository &m_repository;
    Status m_status = Status::checking;
    qint64 m_elapsedMs = 0;
    int m_generation = 0;
};
