/*
 * Keeps one list in a function-local static; set replaces it whole, list returns a copy.
 */
#include "core/app_arguments.h"

namespace {

QStringList &stored()
{
    static QStringList arguments;
    return arguments;
}

} // namespace

QStringList AppArguments::list() { return stored(); }

void AppArguments::set(const QStringList &arguments) { stored() = arguments; }
