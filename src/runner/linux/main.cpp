// The Velloran program on Linux: loads the application library data/app.so beside it, creates the
// main window that hosts the application's view and runs the event loop until the window closes.
// Exits 1 when the library or its entry is missing, and 0 at once when it handed its link to the
// program already running.

#include "embedding_library.h"
#include "host_window.h"
#include "link_channel.h"

#include <QApplication>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    // The application receives the arguments without the program path; Qt sees none of them.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    int qtArgc = 1;
    QApplication app(qtArgc, argv);

    // A link for the program already running goes there; this start ends.
    LinkChannel links(arguments);
    if (links.forwardToRunning())
        return 0;
    links.listen();

    EmbeddingLibrary library(EmbeddingLibrary::besideProgram());
    if (!library.table()) {
        std::fprintf(stderr, "Velloran: %s\n", qPrintable(library.error()));
        return 1;
    }
    auto window = std::make_unique<HostWindow>(*library.table(), arguments, links);
    if (!window->create()) {
        std::fprintf(stderr, "Velloran: the application gave no view\n");
        return 1;
    }
    const int code = app.exec();
    // The window and the engine go before the application object.
    window.reset();
    return code;
}
