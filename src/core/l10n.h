#pragma once

#include <QString>

// Three-language texts. The language is one code per thread ("pt", "en" or "es"): the event loop's
// code is set by the settings; a worker job sets its own before it builds any text.
class L10n {
public:
    // "es" gives the Spanish text (English when none is given), "en" the English text,
    // any other code the Portuguese text.
    static QString tr(const char *pt, const char *en, const char *es = nullptr);
    static QString tr(const QString &pt, const QString &en, const QString &es = QString());

    static QString lang();
    // Stores the code as given; callers map unknown codes to "pt" first.
    static void setLang(const QString &code);
};
