/*
 * Creates the empty slot on the first call and returns it by reference.
 */
#include "services/root_restart.h"

RootRestart &rootRestart()
{
    static RootRestart s_slot;
    return s_slot;
}
