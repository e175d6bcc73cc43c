/*
 * Chooses among Portuguese, English and Spanish texts by a language code held per thread. The
 * label getters hand their literals to tr(), which reads the code at that moment and builds a new
 * string. A thread has to call setLang() before it builds texts in a language other than
 * Portuguese, because a code set on one thread does not reach another. Texts already built stay in
 * their old language until the caller asks for them again.
 */
#include "core/l10n.h"


namespace {

// Each new thread starts at "pt", whatever the thread that started it uses. A thread that runs
// several jobs keeps the code of the last one, so a job that skips setLang() builds its texts in
// that language.
thread_local QString t_lang = QStringLiteral("pt");

} // namespace

QString L10n::tr(const char *pt, const char *en, const char *es)
{
    // Only a null es falls back to English; an empty literal "" is a valid pointer and gives an
    // empty text.
    if (t_lang == QLatin1String("es"))
        return QString::fromUtf8(es ? es : en);
    if (t_lang == QLatin1String("en"))
        return QString::fromUtf8(en);
    // The literals hold accented letters as UTF-8 bytes, so they must be decoded as such. An empty
    // code ends here too.
    return QString::fromUtf8(pt);
}

QString L10n::tr(const QString &pt, const QString &en, const QString &es)
{
    // The test is isNull(), not isEmpty(): the default QString() falls back to English, while a
    // text built from "" is returned as it is.
    if (t_lang == QLatin1String("es"))
        return es.isNull() ? en : es;
    if (t_lang == QLatin1String("en"))
        return en;
    return pt;
}

QString L10n::lang()
{
    // The code comes back as stored, even an unknown one for which tr() gives Portuguese.
    return t_lang;
}

void L10n::setLang(const QString &code)
{
    // No signal goes out and only the calling thread is affected, so whoever shows labels has to
    // ask for them again.
    t_lang = code;
}

QString L10n::tabClan()
{
    return tr("Clã", "Clan", "Clan");
}

QString L10n::tabPlayer()
{
    return tr("Jogador", "Player", "Jugador");
}

QString L10n::switchPlayer()
{
    return tr("Trocar Jogador", "Switch Player", "Cambiar Jugador");
}

QString L10n::switchClan()
{
    return tr("Trocar Clã", "Switch Clan", "Cambiar Clan");
}

QString L10n::filtersTitle()
{
    return tr("Filtros Globais", "Global Filters", "Filtros Globales");
}

QString L10n::filterAll()
{
    // teamSizeLabel() repeats these words for an absent size and filterReset() quotes them in
    // brackets, so a new wording has to change in all three places.
    return tr("Todos", "All", "Todos");
}

QString L10n::filterApply()
{
    return tr("Aplicar filtros em cascata", "Apply cascading filters", "Aplicar filtros en cascada");
}

QString L10n::filterPeriod()
{
    return tr("Período de Análise", "Analysis Period", "Período de Análisis");
}

QString L10n::filterDifficulty()
{
    return tr("Tipo de Dificuldade / Modo", "Difficulty / Mode", "Dificultad / Modo");
}

QString L10n::filterWarFormat()
{
    return tr("Formato de Guerra (Team Size)", "War Format (Team Size)", "Formato de Guerra (Tamaño)");
}

QString L10n::filterWarType()
{
    return tr("Tipo de Guerra / Categoria", "War Type / Category", "Tipo de Guerra / Categoría");
}

QString L10n::filterSavedHint()
{
    return tr("Seus filtros ficam salvos no dispositivo e atualizam Clã e Jogador automaticamente.",
              "Your filters are saved locally and automatically update both Clan and Player views.",
              "Tus filtros se guardan en el dispositivo y actualizan Clan y Jugador automáticamente.");
}

QString L10n::filterReset()
{
    return tr("Restaurar padrão (Todos)", "Reset to default (All)", "Restablecer (Todos)");
}

QString L10n::clearFiltersButton()
{
    return tr("Limpar filtros ativos", "Clear active filters", "Borrar filtros activos");
}

QString L10n::retryButton()
{
    return tr("Tentar novamente", "Try again", "Reintentar");
}

QString L10n::errorConnectionTitle()
{
    return tr("Sem conexão com o servidor", "Could not connect to server", "Sin conexión con el servidor");
}

QString L10n::errorConnectionBody()
{
    // Adjacent literals join into one argument, and only the commas separate the languages.
    // Because es has a default, a lost comma still compiles: it would merge two languages into one
    // text and leave es null.
    return tr("Não foi possível comunicar com a API. Verifique sua conexão ou se o serviço está online e "
              "tente novamente.",
              "Could not reach the API server. Please check your connection or server status and try again.",
              "No se pudo comunicar con la API. Comprueba tu conexión o si el servicio está online e "
              "inténtalo de nuevo.");
}

QString L10n::errorGenericTitle()
{
    return tr("Ocorreu um erro ao carregar os dados", "An error occurred while loading data",
              "Ocurrió un error al cargar los datos");
}

QString L10n::errorNotFoundTitle()
{
    return tr("Nenhum dado de guerra encontrado", "No war data found", "No se encontraron datos de guerra");
}

QString L10n::settingsTitle()
{
    return tr("Configurações", "Settings", "Ajustes");
}

QString L10n::themeSection()
{
    return tr("Aparência / Tema", "Appearance / Theme", "Apariencia / Tema");
}

QString L10n::lightTheme()
{
    return tr("Claro", "Light", "Claro");
}

QString L10n::darkTheme()
{
    return tr("Escuro", "Dark", "Oscuro");
}

QString L10n::systemTheme()
{
    return tr("Sistema", "System", "Sistema");
}

QString L10n::languageSection()
{
    return tr("Idioma / Language", "Language / Idioma", "Idioma / Language");
}

QString L10n::fontSizeSection()
{
    return tr("Tamanho do Texto / Fonte", "Text Size / Font Size", "Tamaño del Texto / Fuente");
}

QString L10n::fontSizeSmall()
{
    return tr("Pequena", "Small", "Pequeña");
}

QString L10n::fontSizeMedium()
{
    return tr("Média", "Medium", "Mediana");
}

QString L10n::fontSizeLarge()
{
    return tr("Grande", "Large", "Grande");
}

QString L10n::clearDataTitle()
{
    return tr("Limpar Dados e Cache", "Clear Data & Cache", "Borrar Datos y Caché");
}

QString L10n::clearDataSub()
{
    return tr("Apaga jogadores e clãs salvos, filtros, preferências e cache, e reabre o app como na primeira "
              "vez",
              "Erases saved players and clans, filters, preferences and cache, and reopens the app as the "
              "first time",
              "Borra jugadores y clanes guardados, filtros, preferencias y caché, y reabre la app como la "
              "primera vez");
}

QString L10n::clearDataConfirmTitle()
{
    return tr("Limpar Dados e Cache?", "Clear Data & Cache?", "¿Borrar Datos y Caché?");
}

QString L10n::clearDataConfirmBody()
{
    // This list tells the user what will be lost before they confirm, so it must stay in step with
    // what clearing erases, in all three languages.
    return tr("Tudo o que o app guardou neste aparelho será apagado: jogadores e clãs salvos, filtros, tema, "
              "idioma, contas validadas, lembretes de partidas e o histórico em cache. O app reabre como na "
              "primeira vez.",
              "Everything the app saved on this device will be erased: saved players and clans, filters, "
              "theme, language, validated accounts, match reminders and the cached history. The app reopens "
              "as the first time.",
              "Se borrará todo lo que la app guardó en este dispositivo: jugadores y clanes guardados, "
              "filtros, tema, idioma, cuentas validadas, recordatorios de partidas y el historial en caché. "
              "La app se reabre como la primera vez.");
}

QString L10n::clearDataConfirmBtn()
{
    return tr("Limpar e reiniciar", "Clear & restart", "Borrar y reiniciar");
}

QString L10n::cancelBtn()
{
    return tr("Cancelar", "Cancel", "Cancelar");
}

QString L10n::teamSizeLabel(std::optional<int> size)
{
    // Only an absent size means "all"; a size of 0 is a value and gives "0v0".
    if (!size)
        return tr("Todos", "All", "Todos");
    // arg() replaces both %1 markers with the same number, so 15 gives "15v15".
    return QStringLiteral("%1v%1").arg(*size);
}

QString L10n::periodPresetLabel(const QString &code)
{
    // Codes are compared exactly, with case and blanks: "Month" or "7 " falls through to the
    // custom label.
    if (code == QLatin1String("month"))
        return tr("Mês atual vs anterior", "Current vs previous month", "Mes actual vs anterior");
    if (code == QLatin1String("last"))
        return tr("Mês anterior", "Previous month", "Mes anterior");
    if (code == QLatin1String("7"))
        return tr("Últimos 7 dias", "Last 7 days", "Últimos 7 días");
    if (code == QLatin1String("30"))
        return tr("Últimos 30 dias", "Last 30 days", "Últimos 30 días");
    return tr("Personalizado", "Custom", "Personalizado");
}
