#include "main/app_entry.h"

#include "ui/screens/main_window.h"

#include <QApplication>

int velloran_app_run(int argc, char **argv)
{
    // QApplication keeps a reference to argc: it must outlive the application object.
    static int s_argc = 1;
    static char s_name[] = "Velloran";
    static std::vector<char *> s_argv;
    s_argv.assign({s_name});
    for (int i = 0; i < argc; ++i)
        s_argv.push_back(argv[i]);
    s_argc = int(s_argv.size());
    s_argv.push_back(nullptr);

    QApplication app(s_argc, s_argv.data());
    QApplication::setOrganizationName(QStringLiteral("Velloran"));
    QApplication::setApplicationName(QStringLiteral("Velloran"));

    MainWindow window;
    window.show();
    return app.exec();
}
