#pragma once

// What the buttons inside a captured card read from the capture around it: whether a capture is
// under way (they hide, keeping their place, so they stay out of the picture) and the operation
// that starts one. The scope is a child object of the widget that wraps the card; it covers that
// widget and all its descendants.

#include <QObject>

#include <functional>

class QWidget;

class ChartCaptureScope : public QObject {
    Q_OBJECT

public:
    using SaveFn = std::function<void()>;

    // Lives as a child of host (and dies with it).
    ChartCaptureScope(QWidget *host, SaveFn save);

    // The nearest scope on widget or above it, or nullptr when the card is not wrapped.
    static ChartCaptureScope *maybeOf(const QWidget *widget);

    bool capturing() const { return m_capturing; }
    // Emits capturingChanged only when the flag changes.
    void setCapturing(bool capturing);
    // Starts a capture. A new operation notifies nobody: callers read it at tap time.
    void save() const;
    void setSave(SaveFn save) { m_save = std::move(save); }

signals:
    void capturingChanged(bool capturing);

private:
    SaveFn m_save;
    bool m_capturing = false;
};
