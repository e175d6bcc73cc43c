#pragma once

// The usage-statistics block of the settings page: a switch row that turns collection on and off,
// and below it a wrapping row with "delete data sent" (after a confirmation; disabled while a
// deletion runs) and "what is collected" (the privacy page). The outcome of a deletion is told
// with a snack bar in the window's overlay host.
//
//   ┌ switch row "settings_usage_enabled" ─────────────────────────┐
//   │ title (Hub::title 13)                            ┌────────┐  │
//   │ subtitle (Hub::body 11, textDim)   kTextGap      │ switch │  │
//   └───────────────────────────────── kSwitchGap ─────└────────┘──┘
//     kRowGap
//   [🗑 Apagar dados enviados] [O que é coletado]     (wraps when narrow)

#include <QCoroTask>
#include <QWidget>

class HubSwitch;
class TextButton;
class Usage;

class UsageSettingsControls : public QWidget {
    Q_OBJECT

public:
    static constexpr int kTextGap = 2;
    static constexpr int kSwitchGap = 12;
    static constexpr int kRowGap = 8;

    // usage defaults to Usage::instance() and must outlive the controls.
    explicit UsageSettingsControls(QWidget *parent = nullptr, Usage *usage = nullptr);

    // True while a deletion runs.
    bool isBusy() const { return m_busy; }

private:
    void rebuild();
    void setBusy(bool busy);
    QCoro::Task<void> changeEnabled(bool on);
    QCoro::Task<void> deleteSent();

    Usage &m_usage;
    HubSwitch *m_switch;
    TextButton *m_delete;
    bool m_busy = false;
};
