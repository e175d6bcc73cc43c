#pragma once

#include <QString>

#include <optional>

// Three-language texts. The language is one code per thread ("pt", "en" or "es"): the event loop's
// code is set by the settings; a worker job sets its own before it builds any text.
//
// The label getters build their text from the current language at every call; nothing is cached,
// so a label read after a change of language comes out in the new one.
class L10n {
public:
    // "es" gives the Spanish text (English when none is given), "en" the English text,
    // any other code the Portuguese text.
    static QString tr(const char *pt, const char *en, const char *es = nullptr);
    static QString tr(const QString &pt, const QString &en, const QString &es = QString());

    static QString lang();
    // Stores the code as given; callers map unknown codes to "pt" first.
    static void setLang(const QString &code);

    // Tabs and switches of the home shell.
    static QString tabClan();
    static QString tabPlayer();
    static QString switchPlayer();
    static QString switchClan();

    // Global filter sheet.
    static QString filtersTitle();
    static QString filterAll();
    static QString filterApply();
    static QString filterPeriod();
    static QString filterDifficulty();
    static QString filterWarFormat();
    static QString filterWarType();
    static QString filterSavedHint();
    static QString filterReset();
    static QString clearFiltersButton();

    // Error view.
    static QString retryButton();
    static QString errorConnectionTitle();
    static QString errorConnectionBody();
    static QString errorGenericTitle();
    static QString errorNotFoundTitle();

    // Settings page and its clear-data confirmation.
    static QString settingsTitle();
    static QString themeSection();
    static QString lightTheme();
    static QString darkTheme();
    static QString systemTheme();
    static QString languageSection();
    static QString fontSizeSection();
    static QString fontSizeSmall();
    static QString fontSizeMedium();
    static QString fontSizeLarge();
    static QString clearDataTitle();
    static QString clearDataSub();
    static QString clearDataConfirmTitle();
    static QString clearDataConfirmBody();
    static QString clearDataConfirmBtn();
    static QString cancelBtn();

    // Labels of the filter vocabulary.
    // Modality and war type labels sit beside their models (modality::label, war_type_filter::label).
    // "15v15" in every language; no size reads "Todos" / "All".
    static QString teamSizeLabel(std::optional<int> size);
    // A period preset code of the global filters ("month", "last", "7", "30"); any other code is
    // the custom period.
    static QString periodPresetLabel(const QString &code);
};
