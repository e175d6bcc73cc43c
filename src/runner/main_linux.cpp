// The Velloran program on Linux: loads the application library from data/ beside the executable
// and hands it the command-line arguments without the program name.
#include <QLibrary>
#include <QString>

#include <climits>
#include <cstdio>
#include <unistd.h>

namespace {

QString executableDir()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return {};
    const QString exe = QString::fromLocal8Bit(path, int(n));
    return exe.left(exe.lastIndexOf(QLatin1Char('/')));
}

} // namespace

int main(int argc, char **argv)
{
    QLibrary library(executableDir() + QStringLiteral("/data/app"));
    if (!library.load()) {
        std::fprintf(stderr, "Velloran: %s\n", qPrintable(library.errorString()));
        return 1;
    }
    using Entry = int (*)(int, char **);
    const auto entry = reinterpret_cast<Entry>(library.resolve("velloran_app_run"));
    if (!entry) {
        std::fprintf(stderr, "Velloran: %s\n", qPrintable(library.errorString()));
        return 1;
    }
    // The library stays loaded: its code runs until the process ends.
    return entry(argc - 1, argv + 1);
}
