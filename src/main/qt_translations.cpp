/*
 * Keeps at most one of Qt's catalogues installed, swapping it at each call.
 */
#include "main/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace qt_translations {

bool apply(const QString &language)
{
    static std::unique_ptr<QTranslator> s_installed;
    // The old catalogue goes first, so neither English nor a failed load leaves the previous
    // language in place.
    if (s_installed) {
        QCoreApplication::removeTranslator(s_installed.get());
        s_installed.reset();
    }
    if (language == QLatin1String("en"))
        return true;
    // Any code but "en" and "es" takes the Brazilian catalogue.
    const QString name = language == QLatin1String("es") ? QStringLiteral("qtbase_es") : QStringLiteral("qtbase_pt_BR");
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    // Qt does not take ownership of an installed translator; the static keeps it alive until the
    // next call.
    s_installed = std::move(translator);
    return true;
}

} // namespace qt_translations
