/*
 * Stores the number before emitting, so listeners calling value() read the new one.
 */
#include "core/int_notifier.h"

IntNotifier::IntNotifier(qint64 initial, QObject *parent) : QObject(parent), m_value(initial) {}

void IntNotifier::setValue(qint64 v)
{
    if (v == m_value)
        return;
    m_value = v;
    emit changed(v);
}
