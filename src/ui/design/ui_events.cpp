/*
 * Creates the one shared UiEvents object on the first call and returns that same object
 * afterwards.
 */
#include "ui/design/ui_events.h"

UiEvents &UiEvents::instance()
{
    static UiEvents s_instance;
    return s_instance;
}
