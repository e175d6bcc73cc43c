/*
 * Queues build steps and runs one per timeout of a single-shot zero timer, which runNext starts
 * again while parts remain. finish drains the same queue at once, and both ways emit done when it
 * is empty.
 */
#include "ui/widgets/staged_parts.h"

StagedParts::StagedParts(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("staged_parts"));
    m_turn.setSingleShot(true);
    m_turn.setInterval(0);
    connect(&m_turn, &QTimer::timeout, this, &StagedParts::runNext);
}

void StagedParts::add(std::function<void()> part)
{
    m_parts.append(std::move(part));
    if (!m_turn.isActive())
        m_turn.start();
}

void StagedParts::runNext()
{
    // A part run by finish may call add and start the timer again; the queue can be empty when
    // that timeout arrives.
    if (m_parts.isEmpty())
        return;
    const std::function<void()> part = m_parts.takeFirst();
    part();
    if (!m_parts.isEmpty())
        m_turn.start();
    else
        emit done();
}

void StagedParts::finish()
{
    if (m_parts.isEmpty())
        return;
    m_turn.stop();
    // The list is checked again after each part, so parts added meanwhile run too.
    while (!m_parts.isEmpty())
        m_parts.takeFirst()();
    emit done();
}

bool StagedParts::allDone(const QObject &root)
{
    if (auto *self = qobject_cast<const StagedParts *>(&root); self && !self->isDone())
        return false;
    for (const StagedParts *s : root.findChildren<StagedParts *>())
        if (!s->isDone())
            return false;
    return true;
}

void StagedParts::finishAll(QObject &root)
{
    // A part may add staged builds of its own: until none is left.
    while (!allDone(root)) {
        if (auto *self = qobject_cast<StagedParts *>(&root))
            self->finish();
        for (StagedParts *s : root.findChildren<StagedParts *>())
            s->finish();
    }
}
