#pragma once

// What the clan hub exchanges with the shell that shows it, beside the live values: the clan the
// shell asks it to compare with, and the repository the shell reads through. The home shell state
// is one; every call runs on the event loop.

#include "services/live/live_shell.h"

#include <QString>

#include <optional>

class StatsRepository;

// A clan the clan tab is to compare the active clan with.
struct CompareRequest {
    QString name;
    QString tag;
    bool operator==(const CompareRequest &) const = default;
};

class HubShell : public LiveShell {
    Q_OBJECT

public:
    using LiveShell::LiveShell;

    // Until the clan hub takes it (sets none). Emits compareRequestChanged only on a change.
    virtual std::optional<CompareRequest> compareRequest() const = 0;
    virtual void setCompareRequest(std::optional<CompareRequest> request) = 0;
    virtual StatsRepository &repository() const = 0;

signals:
    void compareRequestChanged();
};
