#pragma once

// A boolean that tells its listeners when it changes.

#include <QObject>

class BoolNotifier : public QObject {
    Q_OBJECT

public:
    explicit BoolNotifier(bool initial = false, QObject *parent = nullptr);

    bool value() const { return m_value; }
    // Emits changed only when the value differs from the current one.
    void setValue(bool v);

signals:
    void changed(bool value);

private:
    bool m_value;
};
