#pragma once

// Wraps a card or section so that the usage recorder can tell whether it is really in front of the
// user. The child is shown unchanged; the wrapper lets every click through to it.

#include "services/usage/usage_probe.h"

#include <QWidget>

#include <functional>

class UsageProbes;

class UsageSeen : public QWidget, public UsageProbe {
    Q_OBJECT

public:
    // Registers at once when enabled and the recorder has started; probes defaults to
    // UsageProbes::instance() and must outlive the wrapper.
    UsageSeen(const QString &name, QWidget *child, QWidget *parent = nullptr, UsageProbes *probes = nullptr);
    ~UsageSeen() override;

    void setProbeEnabled(bool enabled);
    bool probeEnabled() const { return m_enabled; }
    void setName(const QString &name);
    void setOnSeen(std::function<void()> onSeen) { m_onSeen = std::move(onSeen); }
    bool registered() const { return m_registered; }

    QString usageName() const override { return m_name; }
    // Shown with a box of at least min(120, half its size) on each axis inside the window, and
    // found by a hit test at the centre or one of the quarter points of that visible part.
    bool usageVisible() const override;
    void onUsageSeen() override;

private:
    void watch();
    void unwatch();

    QString m_name;
    bool m_enabled = true;
    bool m_registered = false;
    std::function<void()> m_onSeen;
    UsageProbes *m_probes;
};
