/*
 * Raises the count before emitting, so listeners calling value() see the new number.
 */
#include "core/revision_counter.h"

RevisionCounter::RevisionCounter(QObject *parent) : QObject(parent) {}

void RevisionCounter::raise()
{
    ++m_value;
    emit changed(m_value);
}
