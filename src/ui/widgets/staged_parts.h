#pragma once

#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

// Builds a page's parts over several turns of the event loop: what the owner builds at once is in
// its first frame, and each part added here is built on a turn of its own after it, in order (a
// zero timer, which runs after the frame already asked for), so that the first frame does not wait
// for the parts below it and no turn holds the loop long. The parts not built yet go with the owner.
class StagedParts : public QObject {
    Q_OBJECT

public:
    explicit StagedParts(QObject *owner);

    void add(std::function<void()> part);
    bool isDone() const { return m_parts.isEmpty(); }
    // Builds the parts left at once.
    void finish();
    // Whether every staged build under root (itself included) is done; finishes them all (for
    // tests and pictures that read the whole page at once).
    static bool allDone(const QObject &root);
    static void finishAll(QObject &root);

signals:
    void done();

private:
    void runNext();

    QList<std::function<void()>> m_parts;
    QTimer m_turn;
};
