/*
 * Loads the bundled font files into Qt's font database and reads their licence texts, both from
 * the :/fonts/ resources.
 */
#include "ui/design/fonts.h"

#include <QDebug>
#include <QFile>
#include <QFontDatabase>

namespace fonts {

bool registerAll()
{
    // The static initialiser runs on the first call alone, and later calls return its stored
    // result, a failure included. That first call needs an existing QGuiApplication.
    static const bool s_ok = [] {
        bool ok = true;
        for (const char *file :
             {"Nunito_400Regular.ttf", "Nunito_500Medium.ttf", "Nunito_600SemiBold.ttf",
              "Nunito_700Bold.ttf", "Nunito_800ExtraBold.ttf", "Nunito_900Black.ttf",
              "LilitaOne_400Regular.ttf", "MaterialIcons-Regular.ttf"}) {
            const QString path = QStringLiteral(":/fonts/") + QLatin1String(file);
            // A negative id means the face failed to load; the loop goes on so the remaining faces
            // are still registered.
            if (QFontDatabase::addApplicationFont(path) < 0) {
                qDebug().noquote() << QStringLiteral("Fonte indisponível: %1").arg(path);
                ok = false;
            }
        }
        return ok;
    }();
    return s_ok;
}

QList<Licence> licences()
{
    QList<Licence> out;
    for (const auto &[package, file] :
         {std::pair{"Nunito", "OFL-Nunito.txt"}, std::pair{"Lilita One", "OFL-LilitaOne.txt"},
          std::pair{"Material Icons", "LICENSE-MaterialIcons.txt"}}) {
        QFile f(QStringLiteral(":/fonts/") + QLatin1String(file));
        // A text that cannot be opened is left out, so the list may be shorter than the table.
        if (f.open(QIODevice::ReadOnly))
            out.append({QString::fromLatin1(package), QString::fromUtf8(f.readAll())});
    }
    return out;
}

} // namespace fonts
