/*
 * Stores the new value before emitting, so listeners calling value() read it.
 */
#include "core/bool_notifier.h"

BoolNotifier::BoolNotifier(bool initial, QObject *parent) : QObject(parent), m_value(initial) {}

void BoolNotifier::setValue(bool v)
{
    if (v == m_value)
        return;
    m_value = v;
    emit changed(v);
}
