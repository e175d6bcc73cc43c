#pragma once

#include <QStringList>

// The arguments the program was started with, without the program path, as the program handed
// them to the application. Process-wide; set once by the entry, before the session starts.
class AppArguments {
public:
    static QStringList list();
    static void set(const QStringList &arguments);
};
