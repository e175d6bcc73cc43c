/*
 * Checks the texts the app shows in Portuguese, English and Spanish. The language is a setting
 * held per thread, and a label is a function that reads it when called, so the tables store
 * function pointers or small lambdas instead of finished texts. expectIn3 sets each language in
 * turn, calls the getter again and compares, leaving Spanish set; TearDown then puts Portuguese
 * back. Other tests cover the choice of language itself: exact codes, the fallbacks and the
 * separation between threads.
 */
#include "core/l10n.h"
#include "core/metric_labels.h"
#include "data/models/modality.h"
#include "data/models/war_type_filter.h"

#include <gtest/gtest.h>

#include <QThread>

namespace l10n_test {

namespace {

// Every test restores the default language.
class L10nTest : public ::testing::Test {
protected:
    // Runs after a failed test as well, so a language left behind by one test does not decide the
    // result of the next on the same thread.
    void TearDown() override { L10n::setLang(QStringLiteral("pt")); }

    // Calls `get` in each of the three languages.
    template <typename Get>
    void expectIn3(Get get, const char *pt, const char *en, const char *es, const char *what)
    {
        // The codes are the exact lower-case ones that L10n matches; any other spelling would
        // quietly select Portuguese and compare the wrong column.
        const std::pair<const char *, const char *> langs[] = {{"pt", pt}, {"en", en}, {"es", es}};
        for (const auto &[code, expected] : langs) {
            L10n::setLang(QLatin1String(code));
            // The getter runs inside the loop, after setLang; a text fetched before the loop would
            // stay in one language. The label's name and the code go into the failure message, as
            // the texts alone may not tell which row failed.
            EXPECT_EQ(get(), QString::fromUtf8(expected)) << what << " in " << code;
        }
    }
};

} // namespace

// Sets no language first, so it sees either the thread's starting value or what TearDown put back.
TEST_F(L10nTest, LanguageStartsAsPortuguese)
{
    EXPECT_EQ(L10n::lang(), QStringLiteral("pt"));
}

// Codes are compared whole and with case: "pt-BR", "EN", "es-ES", "fr" and the empty code all end
// in Portuguese. English is the fallback only for "es" when the Spanish text is missing, so "es"
// without "hola" gives "hello".
TEST_F(L10nTest, TrPicksByExactCodeAndSpanishFallsBackToEnglish)
{
    struct Case {
        const char *lang;
        bool withSpanish;
        const char *expected;
    } cases[] = {
        {"es", true, "hola"},   {"es", false, "hello"}, {"en", true, "hello"}, {"en", false, "hello"},
        {"pt", true, "olá"},    {"pt-BR", true, "olá"}, {"", true, "olá"},     {"EN", true, "olá"},
        {"es-ES", true, "olá"}, {"fr", false, "olá"},
    };
    for (const auto &c : cases) {
        L10n::setLang(QLatin1String(c.lang));
        // The two overloads mark a missing Spanish text differently: a null pointer here, a
        // default-constructed QString below. Both must fall back the same way.
        const char *es = c.withSpanish ? "hola" : nullptr;
        EXPECT_EQ(L10n::tr("olá", "hello", es), QString::fromUtf8(c.expected)) << c.lang;
        const QString esText = c.withSpanish ? QStringLiteral("hola") : QString();
        EXPECT_EQ(L10n::tr(QStringLiteral("olá"), QStringLiteral("hello"), esText),
                  QString::fromUtf8(c.expected))
            << c.lang;
    }
}

// Reads the language on a second thread before and after changing it there, then checks that the
// first thread kept its own.
TEST_F(L10nTest, EachThreadKeepsItsOwnLanguage)
{
    // Set to something other than the default, so that a new thread inheriting its creator's
    // language would be noticed.
    L10n::setLang(QStringLiteral("en"));
    QString seenBefore;
    QString builtThere;
    // The lambda writes to locals by reference, which works because this function waits for the
    // thread before it reads them or returns.
    QThread *thread = QThread::create([&] {
        seenBefore = L10n::lang();
        L10n::setLang(QStringLiteral("es"));
        builtThere = L10n::retryButton();
    });
    thread->start();
    // Makes the results ready to read and the delete below allowed; Qt aborts the program when a
    // QThread is destroyed while running.
    thread->wait();
    delete thread;
    // The new thread began with the default, not with the "en" of the thread that created it.
    EXPECT_EQ(seenBefore, QStringLiteral("pt"));
    EXPECT_EQ(builtThere, QStringLiteral("Reintentar"));
    // The "es" set on the other thread did not reach this one, neither in the code nor in a label
    // built from it.
    EXPECT_EQ(L10n::lang(), QStringLiteral("en"));
    EXPECT_EQ(L10n::retryButton(), QStringLiteral("Try again"));
}

TEST_F(L10nTest, SharedLabelsFollowTheCurrentLanguage)
{
    // One row per label. A change to a label's wording in any language has to be made here too,
    // since the whole text is compared.
    struct Case {
        const char *name;
        // A plain function pointer, so L10n and MetricLabels functions without arguments fit the
        // same table and are called only once the language is set.
        QString (*get)();
        const char *pt;
        const char *en;
        const char *es;
    } cases[] = {
        {"tabClan", &L10n::tabClan, "Clã", "Clan", "Clan"},
        {"tabPlayer", &L10n::tabPlayer, "Jogador", "Player", "Jugador"},
        {"filtersTitle", &L10n::filtersTitle, "Filtros Globais", "Global Filters", "Filtros Globales"},
        {"filterAll", &L10n::filterAll, "Todos", "All", "Todos"},
        {"filterApply", &L10n::filterApply, "Aplicar filtros em cascata", "Apply cascading filters",
         "Aplicar filtros en cascada"},
        {"filterPeriod", &L10n::filterPeriod, "Período de Análise", "Analysis Period", "Período de Análisis"},
        {"filterDifficulty", &L10n::filterDifficulty, "Tipo de Dificuldade / Modo", "Difficulty / Mode",
         "Dificultad / Modo"},
        {"filterWarFormat", &L10n::filterWarFormat, "Formato de Guerra (Team Size)", "War Format (Team Size)",
         "Formato de Guerra (Tamaño)"},
        {"filterWarType", &L10n::filterWarType, "Tipo de Guerra / Categoria", "War Type / Category",
         "Tipo de Guerra / Categoría"},
        {"filterSavedHint", &L10n::filterSavedHint,
         "Seus filtros ficam salvos no dispositivo e atualizam Clã e Jogador automaticamente.",
         "Your filters are saved locally and automatically update both Clan and Player views.",
         "Tus filtros se guardan en el dispositivo y actualizan Clan y Jugador automáticamente."},
        {"filterReset", &L10n::filterReset, "Restaurar padrão (Todos)", "Reset to default (All)",
         "Restablecer (Todos)"},
        {"clearFiltersButton", &L10n::clearFiltersButton, "Limpar filtros ativos", "Clear active filters",
         "Borrar filtros activos"},
        {"retryButton", &L10n::retryButton, "Tentar novamente", "Try again", "Reintentar"},
        {"switchPlayer", &L10n::switchPlayer, "Trocar Jogador", "Switch Player", "Cambiar Jugador"},
        {"switchClan", &L10n::switchClan, "Trocar Clã", "Switch Clan", "Cambiar Clan"},
        {"errorConnectionTitle", &L10n::errorConnectionTitle, "Sem conexão com o servidor",
         "Could not connect to server", "Sin conexión con el servidor"},
        {"errorConnectionBody", &L10n::errorConnectionBody,
         "Não foi possível comunicar com a API. Verifique sua conexão ou se o serviço está online e tente "
         "novamente.",
         "Could not reach the API server. Please check your connection or server status and try again.",
         "No se pudo comunicar con la API. Comprueba tu conexión o si el servicio está online e inténtalo de "
         "nuevo."},
        {"errorGenericTitle", &L10n::errorGenericTitle, "Ocorreu um erro ao carregar os dados",
         "An error occurred while loading data", "Ocurrió un error al cargar los datos"},
        {"errorNotFoundTitle", &L10n::errorNotFoundTitle, "Nenhum dado de guerra encontrado",
         "No war data found", "No se encontraron datos de guerra"},
        {"settingsTitle", &L10n::settingsTitle, "Configurações", "Settings", "Ajustes"},
        {"themeSection", &L10n::themeSection, "Aparência / Tema", "Appearance / Theme", "Apariencia / Tema"},
        {"lightTheme", &L10n::lightTheme, "Claro", "Light", "Claro"},
        {"darkTheme", &L10n::darkTheme, "Escuro", "Dark", "Oscuro"},
        {"systemTheme", &L10n::systemTheme, "Sistema", "System", "Sistema"},
        {"languageSection", &L10n::languageSection, "Idioma / Language", "Language / Idioma",
         "Idioma / Language"},
        {"fontSizeSection", &L10n::fontSizeSection, "Tamanho do Texto / Fonte", "Text Size / Font Size",
         "Tamaño del Texto / Fuente"},
        {"fontSizeSmall", &L10n::fontSizeSmall, "Pequena", "Small", "Pequeña"},
        {"fontSizeMedium", &L10n::fontSizeMedium, "Média", "Medium", "Mediana"},
        {"fontSizeLarge", &L10n::fontSizeLarge, "Grande", "Large", "Grande"},
        {"clearDataTitle", &L10n::clearDataTitle, "Limpar Dados e Cache", "Clear Data & Cache",
         "Borrar Datos y Caché"},
        {"clearDataSub", &L10n::clearDataSub,
         "Apaga jogadores e clãs salvos, filtros, preferências e cache, e reabre o app como na primeira vez",
         "Erases saved players and clans, filters, preferences and cache, and reopens the app as the first "
         "time",
         "Borra jugadores y clanes guardados, filtros, preferencias y caché, y reabre la app como la primera "
         "vez"},
        {"clearDataConfirmTitle", &L10n::clearDataConfirmTitle, "Limpar Dados e Cache?",
         "Clear Data & Cache?", "¿Borrar Datos y Caché?"},
        {"clearDataConfirmBody", &L10n::clearDataConfirmBody,
         "Tudo o que o app guardou neste aparelho será apagado: jogadores e clãs salvos, filtros, tema, "
         "idioma, contas validadas, lembretes de partidas e o histórico em cache. O app reabre como na "
         "primeira vez.",
         "Everything the app saved on this device will be erased: saved players and clans, filters, theme, "
         "language, validated accounts, match reminders and the cached history. The app reopens as the "
         "first time.",
         "Se borrará todo lo que la app guardó en este dispositivo: jugadores y clanes guardados, filtros, "
         "tema, idioma, cuentas validadas, recordatorios de partidas y el historial en caché. La app se "
         "reabre como la primera vez."},
        {"clearDataConfirmBtn", &L10n::clearDataConfirmBtn, "Limpar e reiniciar", "Clear & restart",
         "Borrar y reiniciar"},
        {"cancelBtn", &L10n::cancelBtn, "Cancelar", "Cancel", "Cancelar"},
        {"starEfficiency", &MetricLabels::starEfficiency, "Aproveitamento de estrelas", "Star efficiency",
         "Aprovechamiento de estrellas"},
        {"starEfficiencyAbbr", &MetricLabels::starEfficiencyAbbr, "Aprov.", "Star eff.", "Aprov."},
        {"tripleRate", &MetricLabels::tripleRate, "Taxa de 3\u2605", "3\u2605 rate", "Tasa de 3\u2605"},
        {"tripleRateShort", &MetricLabels::tripleRateShort, "Taxa 3\u2605", "3\u2605 rate", "Tasa 3\u2605"},
    };
    // The name is passed last and appears only in failure messages.
    for (const auto &c : cases)
        expectIn3(c.get, c.pt, c.en, c.es, c.name);
}

// An unknown code gives whole labels in Portuguese, not just the result of tr().
TEST_F(L10nTest, LabelsOfAnUnknownCodeArePortuguese)
{
    L10n::setLang(QStringLiteral("pt-BR"));
    // This text is the same in Portuguese and Spanish, so it rules out English alone; "Clã" below
    // differs from "Clan" and rules out both others.
    EXPECT_EQ(L10n::languageSection(), QStringLiteral("Idioma / Language"));
    EXPECT_EQ(L10n::tabClan(), QStringLiteral("Clã"));
}

TEST_F(L10nTest, ModalityLabels)
{
    struct Case {
        // No value stands for no restriction and is labelled with the same three words as
        // filterAll.
        std::optional<Modality> value;
        const char *pt;
        const char *en;
        const char *es;
    } cases[] = {
        {std::nullopt, "Todos", "All", "Todos"},
        {Modality::normal, "Normal", "Normal", "Normal"},
        {Modality::esport, "Esport", "Esport", "Esport"},
        {Modality::legend1, "Lenda 1", "Legend 1", "Leyenda 1"},
        {Modality::legend2, "Lenda 2", "Legend 2", "Leyenda 2"},
        {Modality::legend3, "Lenda 3", "Legend 3", "Leyenda 3"},
    };
    for (const auto &c : cases) {
        // name() takes a plain Modality, so the empty case needs its own word for the failure
        // message.
        const QString what = c.value ? modality::name(*c.value) : QStringLiteral("none");
        // The lambda holds c by reference and is called before expectIn3 returns. The buffer
        // behind qPrintable lives until the end of this statement, which covers the call.
        expectIn3([&] { return modality::label(c.value); }, c.pt, c.en, c.es, qPrintable(what));
    }
}

TEST_F(L10nTest, WarTypeLabels)
{
    struct Case {
        // Here "all" is a value of the enum itself, where Modality uses an empty optional for the
        // same choice.
        WarTypeFilter value;
        const char *pt;
        const char *en;
        const char *es;
    } cases[] = {
        {WarTypeFilter::all, "Todos", "All", "Todos"},
        {WarTypeFilter::random, "Random (Regular)", "Random (Regular)", "Aleatoria (Regular)"},
        {WarTypeFilter::competitive, "Competitiva", "Competitive", "Competitiva"},
        {WarTypeFilter::league, "Liga de Guerras (CWL)", "Clan War League (CWL)", "Liga de Guerras (CWL)"},
    };
    // The Portuguese label of random keeps the English word while Spanish translates it, so two
    // equal columns in a row are not a copying slip.
    for (const auto &c : cases) {
        expectIn3([&] { return war_type_filter::label(c.value); }, c.pt, c.en, c.es,
                  qPrintable(war_type_filter::name(c.value)));
    }
}

// A size is written twice around a "v" and is the same in the three languages; no size gives the
// words for all.
TEST_F(L10nTest, TeamSizeLabels)
{
    expectIn3([] { return L10n::teamSizeLabel(5); }, "5v5", "5v5", "5v5", "5");
    expectIn3([] { return L10n::teamSizeLabel(15); }, "15v15", "15v15", "15v15", "15");
    expectIn3([] { return L10n::teamSizeLabel(std::nullopt); }, "Todos", "All", "Todos", "none");
}

// Only four codes are presets: "month", "last", "7" and "30". Everything else is labelled as
// custom, including a number that is no preset ("14"), the empty code and "MONTH" in capitals, as
// case counts.
TEST_F(L10nTest, PeriodPresetLabels)
{
    struct Case {
        const char *code;
        const char *pt;
        const char *en;
        const char *es;
    } cases[] = {
        {"month", "Mês atual vs anterior", "Current vs previous month", "Mes actual vs anterior"},
        {"last", "Mês anterior", "Previous month", "Mes anterior"},
        {"7", "Últimos 7 dias", "Last 7 days", "Últimos 7 días"},
        {"30", "Últimos 30 dias", "Last 30 days", "Últimos 30 días"},
        {"14", "Personalizado", "Custom", "Personalizado"},
        {"custom", "Personalizado", "Custom", "Personalizado"},
        {"", "Personalizado", "Custom", "Personalizado"},
        {"MONTH", "Personalizado", "Custom", "Personalizado"},
    };
    // The code doubles as the row's name in failure messages.
    for (const auto &c : cases)
        expectIn3([&] { return L10n::periodPresetLabel(QLatin1String(c.code)); }, c.pt, c.en, c.es, c.code);
}

} // namespace l10n_test
