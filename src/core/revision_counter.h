#pragma once

// A count that only grows, telling its listeners each time: the revision of stored data that
// screens reload on.

#include <QObject>

class RevisionCounter : public QObject {
    Q_OBJECT

public:
    explicit RevisionCounter(QObject *parent = nullptr);

    int value() const { return m_value; }
    // One more; emits changed with the new value.
    void raise();

signals:
    void changed(int value);

private:
    int m_value = 0;
};
