// velloran-asset-gen <assets folder>: paints splash/splash_android.png, splash/android/<part>.png and
// brand/app_icon.png and windows/app_icon.ico into the folder, creating subfolders as needed.

#include "emblem.h"
#include "ico_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QTextStream>

#include <cstdio>

namespace {

// Reports a failure on stderr and returns false instead of ending the program, so the caller can
// go on with the next picture.
bool save(const QImage &image, const QDir &root, const QString &relative)
{
    const QString path = root.filePath(relative);
    // The folder comes first, since saving an image does not create missing folders.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !image.save(path, "PNG")) {
        QTextStream(stderr) << "cannot write " << path << '\n';
        return false;
    }
    QTextStream(stdout) << path << ' ' << image.width() << 'x' << image.height() << '\n';
    return true;
}

bool saveIcon(const QDir &root, const QString &relative)
{
    static constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256};
    QList<QImage> images;
    for (int size : kSizes)
        images.append(emblem::iconImage(size));
    const QString path = root.filePath(relative);
    QFile file(path);
    // The conditions run left to right: the icon is encoded only once the folder exists and the
    // file is open.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !file.open(QIODevice::WriteOnly) ||
        file.write(ico_file::encode(images)) < 0) {
        QTextStream(stderr) << "cannot write " << path << '\n';
        return false;
    }
    QTextStream(stdout) << path << ' ' << images.size() << " sizes\n";
    return true;
}

} // namespace

// Exits with 0 when everything was written, 1 when at least one file failed and 2 on wrong usage.
int main(int argc, char **argv)
{
    // Painting needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The constructor picks the platform plugin, so the variable has to be set before this line; a
    // value given by the caller is kept.
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program name counts as an argument, so 2 means exactly one folder.
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: velloran-asset-gen <assets folder>\n";
        return 2;
    }
    const QDir root(args[1]);

    bool ok = true;
    QList<QImage> partImages;
    for (const emblem::Part &part : emblem::parts()) {
        partImages.append(emblem::partImage(part));
        // save stands before "&& ok" so that it still runs after an earlier failure; swapped, the
        // first failure would skip the remaining files.
        ok = save(partImages.last(), root, QStringLiteral("splash/android/%1.png").arg(part.name)) && ok;
    }
    // Composed from the pictures in memory, so a part that could not be saved does not spoil the
    // splash.
    ok = save(emblem::splashImage(partImages), root, QStringLiteral("splash/splash_android.png")) && ok;
    ok = save(emblem::iconImage(), root, QStringLiteral("brand/app_icon.png")) && ok;
    ok = saveIcon(root, QStringLiteral("windows/app_icon.ico")) && ok;
    return ok ? 0 : 1;
}
