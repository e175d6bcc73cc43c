#pragma once

// The process-wide flag that picks the light palette (true) or the dark one (false). The settings
// state sets it; the interface reads it and follows its change signal. Event-loop thread only.

#include <QObject>

class PaletteFlag : public QObject {
    Q_OBJECT

public:
    // The one instance, created on first use; it carries the change signal.
    static PaletteFlag &instance();

    // False (dark) until set.
    static bool isLight();
    // Emits lightChanged only when the value changes.
    static void setLight(bool light);

signals:
    void lightChanged(bool light);

private:
    PaletteFlag() = default;

    bool m_light = false;
};
