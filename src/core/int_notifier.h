#pragma once

// A whole number that tells its listeners when it changes (a revision counter, for example).

#include <QObject>

class IntNotifier : public QObject {
    Q_OBJECT

public:
    explicit IntNotifier(qint64 initial = 0, QObject *parent = nullptr);

    qint64 value() const { return m_value; }
    // Emits changed only when the value differs from the current one.
    void setValue(qint64 v);
    // Adds one and emits changed.
    void increment() { setValue(m_value + 1); }

signals:
    void changed(qint64 value);

private:
    qint64 m_value;
};
