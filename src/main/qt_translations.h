#pragma once

// Qt's own texts (the buttons and labels of standard dialogs such as the save dialog) in the app's
// language, from Qt's translation catalogues.

#include <QString>

namespace qt_translations {

// Installs the catalogue of the language ("pt", "en" or "es"), replacing the one before; English
// needs none. False when the catalogue could not be loaded (the dialogs then stay in English).
bool apply(const QString &language);

} // namespace qt_translations
