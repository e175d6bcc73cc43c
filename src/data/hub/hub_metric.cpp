/*
 * Answers every question about a metric from two constant tables, one of texts and one of facts,
 * both read by the metric's index. A HubMetric holds nothing but its enum value, so it is cheap to
 * copy and the row position alone ties it to its data. Values from a performance series pass
 * through fromPoint, which picks the field and normalises it; format and formatDelta then write a
 * value or a change according to the metric's kind. A new metric has to be entered at the same
 * position in the enum and both tables, and also in kCount, all() and the switch of fromPoint.
 */
#include "data/hub/hub_metric.h"

#include "core/format.h"
#include "core/l10n.h"
#include "data/models/performance.h"

#include <array>
#include <cmath>

namespace {

// The rows below are filled by position, Portuguese, English, Spanish; two swapped strings still
// compile and show the wrong language.
struct MetricTriple {
    const char *pt;
    const char *en;
    const char *es;

    // The table holds only plain pointers, and the text is chosen by L10n::tr at the call, so no
    // translated string is kept here.
    QString text() const { return L10n::tr(pt, en, es); }
};

// These are display texts only. Nothing is computed from calculation, so a change to a formula
// elsewhere has to be written into it by hand.
struct MetricTexts {
    MetricTriple label;
    MetricTriple subtitle;
    MetricTriple description;
    MetricTriple calculation;
};

// In index order.
const std::array<MetricTexts, HubMetric::kCount> kMetricTexts{{
    // hitRate
    {
        {"Aproveitamento",
         "Star efficiency",
         "Aprovechamiento"},
        {"Estrelas conquistadas",
         "Stars earned",
         "Estrellas conseguidas"},
        {"Aproveitamento de estrelas: quanto das 3★ possíveis em cada ataque foi conquistado, no período e filtros selecionados. Um 3★ vale 100%, um 2★ vale 67% e um 1★ vale 33%.",
         "Star efficiency: how much of the possible 3★ in each attack was earned, in the selected period and filters. A 3★ counts 100%, a 2★ counts 67% and a 1★ counts 33%.",
         "Aprovechamiento de estrellas: cuánto de las 3★ posibles en cada ataque se consiguió, en el período y filtros seleccionados. Un 3★ vale 100%, un 2★ vale 67% y un 1★ vale 33%."},
        {"Estrelas conquistadas ÷ (Ataques realizados × 3) × 100",
         "Stars earned ÷ (Attacks performed × 3) × 100",
         "Estrellas conseguidas ÷ (Ataques realizados × 3) × 100"},
    },
    // tripleRate
    {
        {"Taxa de 3★",
         "3★ rate",
         "Tasa de 3★"},
        {"Ataques perfeitos",
         "Perfect attacks",
         "Ataques perfectos"},
        {"Porcentagem dos ataques que terminaram com 3 estrelas. Só entram os ataques com detalhe individual, gravados quando a guerra termina; guerras antigas ficam de fora.",
         "Share of attacks that ended with 3 stars. Only attacks with individual detail count, recorded when the war ends; older wars are left out.",
         "Porcentaje de ataques que terminaron con 3 estrellas. Solo cuentan los ataques con detalle individual, guardados al terminar la guerra; las guerras antiguas quedan fuera."},
        {"Ataques com 3★ ÷ Ataques com detalhe × 100",
         "3★ attacks ÷ Attacks with detail × 100",
         "Ataques con 3★ ÷ Ataques con detalle × 100"},
    },
    // destruction
    {
        {"Destruição média",
         "Avg. Destruction",
         "Destrucción media"},
        {"Dano às vilas inimigas",
         "Damage to enemy bases",
         "Daño a las aldeas enemigas"},
        {"Média percentual de dano total causado nas bases inimigas ao longo de todas as guerras do período.",
         "Average percentage of total damage dealt to enemy bases across all wars in the selected period.",
         "Promedio porcentual del daño total causado a las bases enemigas en todas las guerras del período seleccionado."},
        {"Soma da % de destruição de todos os ataques ÷ Total de ataques realizados",
         "Sum of destruction % across all attacks ÷ Total attacks performed",
         "Suma del % de destrucción de todos los ataques ÷ Total de ataques realizados"},
    },
    // stars
    {
        {"Estrelas por ataque",
         "Stars per Attack",
         "Estrellas por ataque"},
        {"Média por batalha",
         "Average per battle",
         "Promedio por batalla"},
        {"Pontuação média de estrelas conquistadas em cada ataque individual nas guerras.",
         "Average number of stars earned per individual attack in clan wars.",
         "Promedio de estrellas obtenidas en cada ataque individual en las guerras de clanes."},
        {"Total de estrelas conquistadas ÷ Total de ataques realizados",
         "Total stars earned ÷ Total attacks performed",
         "Total de estrellas obtenidas ÷ Total de ataques realizados"},
    },
    // wars
    {
        {"Guerras jogadas",
         "Wars Played",
         "Guerras jugadas"},
        {"Participação em guerras",
         "War participation",
         "Participación en guerras"},
        {"Total de guerras em que o jogador ou clã participou ativamente no período selecionado.",
         "Total number of wars in which the player or clan actively participated during the selected period.",
         "Total de guerras en las que el jugador o clan participó activamente durante el período seleccionado."},
        {"Contagem total de guerras registradas no período",
         "Total count of wars recorded in the period",
         "Recuento total de guerras registradas en el período"},
    },
    // missed
    {
        {"Ataques perdidos",
         "Missed Attacks",
         "Ataques perdidos"},
        {"Ataques não utilizados",
         "Unused war attacks",
         "Ataques de guerra sin usar"},
        {"Número de ataques disponíveis que o jogador deixou de realizar antes do encerramento da guerra.",
         "Number of available war attacks left unused before the war ended.",
         "Número de ataques de guerra disponibles que no se utilizaron antes de finalizar la guerra."},
        {"Ataques possíveis atribuídos − Ataques efetivamente realizados",
         "Assigned possible attacks − Attacks actually performed",
         "Ataques posibles asignados − Ataques efectivamente realizados"},
    },
    // duration
    {
        {"Duração média",
         "Avg. Duration",
         "Duración media"},
        {"Tempo de execução",
         "Execution time",
         "Tiempo de ejecución"},
        {"Tempo médio em combate desde a soltura da primeira tropa até a finalização do ataque.",
         "Average combat time from first troop deployment until attack completion.",
         "Tiempo promedio de combate desde el despliegue de la primera tropa hasta finalizar el ataque."},
        {"Soma dos segundos de todos os ataques ÷ Total de ataques realizados",
         "Sum of attack seconds ÷ Total attacks performed",
         "Suma de los segundos de todos los ataques ÷ Total de ataques realizados"},
    },
    // defense
    {
        {"Defesas",
         "Defense",
         "Defensas"},
        {"Destruição sofrida na vila",
         "Damage taken on base",
         "Daño recibido en la aldea"},
        {"Média percentual de destruição sofrida pela vila nos melhores ataques adversários em cada guerra.",
         "Average destruction percentage suffered by the base against the best enemy attacks in each war.",
         "Porcentaje promedio de destrucción sufrido por la aldea ante los mejores ataques rivales en cada guerra."},
        {"Soma da % do melhor ataque inimigo em cada guerra ÷ Total de guerras defendidas",
         "Sum of best enemy attack % per war ÷ Total defended wars",
         "Suma del % del mejor ataque enemigo por guerra ÷ Total de guerras defendidas"},
    },
    // winRate
    {
        {"Vitórias",
         "Win Rate",
         "Victorias"},
        {"Taxa de vitórias do clã",
         "Clan victory rate",
         "Tasa de victorias del clan"},
        {"Aproveitamento do clã em guerras: porcentagem de vitórias em relação ao total de confrontos concluídos.",
         "Clan war win percentage out of all completed war matchups.",
         "Porcentaje de victorias del clan en guerras sobre el total de enfrentamientos finalizados."},
        {"Vitórias ÷ (Vitórias + Derrotas + Empates) × 100",
         "Wins ÷ (Wins + Losses + Draws) × 100",
         "Victorias ÷ (Victorias + Derrotas + Empates) × 100"},
    },
    // failRate
    {
        {"Taxa de falha",
         "Fail Rate",
         "Tasa de fallo"},
        {"Ataques com 0★ ou 1★",
         "0★ or 1★ attacks",
         "Ataques con 0★ o 1★"},
        {"Percentual de ataques de alto risco que resultaram em apenas 0 ou 1 estrela na guerra.",
         "Percentage of attacks that resulted in only 0 or 1 star (time-fail or one-star).",
         "Porcentaje de ataques que terminaron con solo 0 o 1 estrella en la guerra."},
        {"Ataques com 0★ ou 1★ ÷ Total de ataques realizados × 100",
         "0★ or 1★ attacks ÷ Total attacks performed × 100",
         "Ataques con 0★ o 1★ ÷ Total de ataques realizados × 100"},
    },
    // safetyFloor
    {
        {"Piso de segurança",
         "Safety Floor",
         "Piso de seguridad"},
        {"Ataques com 2★ ou mais",
         "2★ or better attacks",
         "Ataques con 2★ o más"},
        {"Consistência do clã: proporção de ataques que garantiram pelo menos 2 estrelas (evitando o fracasso de 1★ ou 0★).",
         "Clan consistency: proportion of attacks securing at least 2 stars (avoiding 0★/1★ fails).",
         "Consistencia del clan: proporción de ataques que aseguraron al menos 2 estrellas (evitando fallos de 0★ o 1★)."},
        {"Ataques com 2★ ou 3★ ÷ Total de ataques realizados × 100",
         "2★ or 3★ attacks ÷ Total attacks performed × 100",
         "Ataques con 2★ o 3★ ÷ Total de ataques realizados × 100"},
    },
}};

// One row of the facts table. A table with fewer rows than kCount still compiles, and the missing
// rows at its end are zero-filled: kind pct, all flags false, no icon.
struct MetricFacts {
    // Selects how format and formatDelta write a number; normalize scales values of kind pct only.
    MetricKind kind;
    // False for missed, duration, defense and failRate, where a fall is the improvement; defense
    // holds the destruction suffered, not the destruction prevented.
    bool higherIsBetter;
    // Makes fromPoint skip points without attacks. It is false for wars, missed, defense and
    // winRate, which are still read at such points.
    bool needsAttacks;
    // Settles what a small percentage means: 0.8 is 0.8 points for destruction, where this is
    // true, but 80 points for winRate, where it is false.
    bool onPercentScale;
    const char *icon;
    // True only for failRate, whose icon shows a direction.
    bool mirrored;
};

// In index order. The icons are glyphs of the shipped icon font, one distinct glyph a metric.
constexpr std::array<MetricFacts, HubMetric::kCount> kMetricFacts{{
    {MetricKind::pct, true, true, false, "star_half", false},                 // hitRate
    {MetricKind::pct, true, true, false, "auto_awesome", false},              // tripleRate
    {MetricKind::pct, true, true, true, "local_fire_department", false},      // destruction
    {MetricKind::dec, true, true, false, "star", false},                      // stars
    {MetricKind::count, true, false, false, "military_tech", false},          // wars
    {MetricKind::count, false, false, false, "event_busy", false},            // missed
    {MetricKind::duration, false, true, false, "timer", false},               // duration
    {MetricKind::pct, false, false, true, "shield", false},                   // defense
    {MetricKind::pct, true, false, false, "emoji_events", false},             // winRate
    {MetricKind::pct, false, true, false, "trending_down", true},             // failRate
    {MetricKind::pct, true, true, false, "verified_user", false},             // safetyFloor
}};

const MetricFacts &metricFacts(HubMetric m)
{
    // The array access has no range check, so the index must lie in 0 to 10, as it does for every
    // declared enum value.
    return kMetricFacts[std::size_t(m.index())];
}

const MetricTexts &metricTexts(HubMetric m)
{
    return kMetricTexts[std::size_t(m.index())];
}

} // namespace

const QList<HubMetric> &HubMetric::all()
{
    // Built once, on the first call, and kept until the program ends, so callers may hold on to
    // the reference. The same goes for the two sets below.
    static const QList<HubMetric> s_all{hitRate, tripleRate, destruction, stars,   wars,       missed,
                                        duration, defense,   winRate,     failRate, safetyFloor};
    return s_all;
}

const QList<HubMetric> &HubMetric::clanSet()
{
    // Leaves out tripleRate and duration. The loader may still add tripleRate to a clan's metric
    // map, so a map can hold a key that is not in this set.
    static const QList<HubMetric> s_set{hitRate, destruction, stars,       wars,   winRate,
                                        missed,  failRate,    safetyFloor, defense};
    return s_set;
}

const QList<HubMetric> &HubMetric::playerSet()
{
    // Leaves out tripleRate, winRate, failRate and safetyFloor; winRate, failRate and safetyFloor
    // are filled for clans only.
    static const QList<HubMetric> s_set{hitRate, destruction, stars, wars, missed, duration, defense};
    return s_set;
}

QString HubMetric::label() const
{
    // Two steps, as in the three methods below: the index finds the row, then text() picks the
    // language.
    return metricTexts(*this).label.text();
}

QString HubMetric::subtitle() const
{
    return metricTexts(*this).subtitle.text();
}

QString HubMetric::description() const
{
    return metricTexts(*this).description.text();
}

QString HubMetric::calculation() const
{
    return metricTexts(*this).calculation.text();
}

QString HubMetric::icon() const
{
    return QString::fromLatin1(metricFacts(*this).icon);
}

bool HubMetric::iconMirrored() const
{
    return metricFacts(*this).mirrored;
}

MetricKind HubMetric::kind() const
{
    return metricFacts(*this).kind;
}

bool HubMetric::higherIsBetter() const
{
    // Needed to judge a change: a delta of −5 on failRate is an improvement, the same delta on
    // hitRate is a decline.
    return metricFacts(*this).higherIsBetter;
}

bool HubMetric::needsAttacks() const
{
    return metricFacts(*this).needsAttacks;
}

bool HubMetric::onPercentScale() const
{
    return metricFacts(*this).onPercentScale;
}

double HubMetric::normalize(double x) const
{
    // Only the pct metrics that may come as fractions go on from here. Destruction and defense
    // return at once, so a real 0.8 % is not blown up to 80.
    if (kind() != MetricKind::pct || onPercentScale())
        return x;
    // NaN fails both comparisons and comes back unchanged.
    return x > 0 && x <= 1 ? x * 100 : x;
}

QString HubMetric::format(double x) const
{
    // There is no default case, so a compiler can warn when a new kind is left out of the switch.
    switch (kind()) {
    case MetricKind::pct:
        // The two writers follow the scale: percent gets values that are always points, pct gets
        // those that may be fractions or points.
        return onPercentScale() ? Format::percent(x) : Format::pct(x);
    case MetricKind::dec:
        return Format::dec2(x);
    case MetricKind::count:
        return Format::intf(x);
    case MetricKind::duration:
        return Format::duration(x);
    }
    // Reached only if the kind is none of the four enumerators; it gives the function a result on
    // every path.
    return Format::intf(x);
}

QString HubMetric::formatDelta(double x) const
{
    // The sign is dropped here, so the caller has to show the direction itself, from the sign of
    // x.
    const double size = std::abs(x);
    switch (kind()) {
    case MetricKind::pct:
        // Expects a difference of normalised values, such as HubSnapshot::delta returns. A raw
        // difference of 0.05 would be written as a fraction of a point, not as 5 points.
        return Format::intf(size) + QStringLiteral(" pp");
    case MetricKind::dec:
        return Format::dec2(size);
    case MetricKind::count:
        return Format::intf(size);
    case MetricKind::duration:
        // A change in duration is written as plain seconds, so −12 becomes "12s", whereas format
        // hands a whole duration to Format::duration.
        return Format::intf(size) + QLatin1Char('s');
    }
    return Format::intf(size);
}

std::optional<double> HubMetric::fromPoint(const PerformanceSeriesPoint &point) const
{
    // Checked before any field is read, so a period without attacks leaves a gap in the series
    // instead of a 0 that looks like a bad result.
    if (needsAttacks() && point.attacks < 1)
        return std::nullopt;
    // An optional lets the triple rate, which a point may lack, share one path with the plain
    // numbers.
    std::optional<double> v;
    // Every metric has its own case; v stays empty only if the triple rate is missing or the value
    // matches no case.
    switch (m_value) {
    case hitRate:
        v = point.hitRate;
        break;
    case tripleRate:
        v = point.tripleRate;
        break;
    case destruction:
        v = point.destruction;
        break;
    case stars:
        v = point.stars;
        break;
    case wars:
        v = double(point.wars);
        break;
    case missed:
        v = double(point.missed);
        break;
    case duration:
        v = point.duration;
        break;
    case defense:
        v = point.defense;
        break;
    case winRate:
        v = point.winRate;
        break;
    case failRate:
        v = point.failRate;
        break;
    case safetyFloor:
        v = point.safetyFloor;
        break;
    }
    if (!v)
        return std::nullopt;
    // Scaling depends on the metric, not on the number alone: a hitRate of 1 becomes 100, while a
    // wars count of 1 stays 1. The result is already in points and must not be normalised again,
    // since 0.005 becomes 0.5 and a second pass would make that 50.
    return normalize(*v);
}

std::function<std::optional<double>(const PerformanceSeriesPoint &)> HubMetric::pointReader() const
{
    // The function captures a copy of the metric instead of this, so it stays valid after the
    // HubMetric it came from is gone.
    const HubMetric metric = *this;
    return [metric](const PerformanceSeriesPoint &point) { return metric.fromPoint(point); };
}
