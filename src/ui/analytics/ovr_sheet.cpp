/*
 * Builds the sheet that explains a player's OVR in weighted parts, and opens it. The functions in
 * ovr_sheet turn an optional member into finished strings; the OvrExplanationSheet constructor
 * asks for them once and lays them out as header, panels, note and close button. The rating texts
 * are fixed from then on, so another member or language needs a new sheet.
 * showOvrExplanationModal() works out the height limit first, then hands showHubSheet() a builder
 * that puts the sheet in a scroll area, and resumes when that call completes. A missing member and
 * a member without attacks are both valid input and get different badges or notes.
 */
#include "ui/analytics/ovr_sheet.h"

#include "core/l10n.h"
#include "core/metric_labels.h"
#include "ui/components/clear_scroll.h"
#include "ui/design/hub.h"
#include "ui/nav/hub_sheet.h"
#include "ui/widgets/color_mix.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/hub_filled_button.h"
#include "ui/widgets/text_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// QString::number() ignores the user's locale, which is what keeps the point. One decimal is
// written even for whole values: 31.5 gives "+31.5 pts" and 28 gives "+28.0 pts". The plus is a
// fixed prefix, so the value must not be negative.
QString points(double value)
{
    // A point as separator whatever the language.
    return QStringLiteral("+") + QString::number(value, 'f', 1) + QStringLiteral(" pts");
}

// The text is captured by value and returned as it was at construction. The style is a function
// that returns a reference, so the TextStyle it names must outlive the call; a style built as a
// local in the lambda would dangle.
TextLabel *ovrText(QString text, std::function<const TextStyle &()> style)
{
    return new TextLabel([text] { return text; }, std::move(style));
}

// A rounded panel in a colour.
class OvrPanel : public QWidget {
public:
    // The colour is a function rather than a QColor, so it is asked for at paint time and a
    // changed Hub colour shows at the next repaint.
    explicit OvrPanel(std::function<QColor()> color) : m_color(std::move(color)) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color());
        // The same radius serves all sizes of panel, since Qt limits a corner radius to half the
        // side: on the 4 px high grip the vertical radius becomes 2.
        p.drawRoundedRect(QRectF(rect()), 14, 14);
    }

private:
    std::function<QColor()> m_color;
};

// The weight in a pill, the title with the points at its end, the description and the formula.
QWidget *pillarRow(const QString &weight, const QString &title, const QString &description, const QString &formula,
                   QColor color, const std::optional<QString> &pts)
{
    // The panel's own background is asked from Hub at paint time, but color is a QColor copied
    // into the lambdas below, so pill, points and formula keep the accent they were built with.
    auto *panel = new OvrPanel([] { return faded(Hub::surfaceHi(), 0.6); });
    panel->setObjectName(QStringLiteral("ovr_pillar"));
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    auto *pill = new OvrPanel([color] { return faded(color, 0.16); });
    auto *pillBox = new QHBoxLayout(pill);
    pillBox->setContentsMargins(8, 4, 8, 4);
    pillBox->addWidget(ovrText(weight, [color]() -> const TextStyle & { return Hub::title(12, color); }));
    row->addWidget(pill, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    auto *head = new QHBoxLayout;
    // The stretch of 1 gives the title the spare width and pushes the points to the end of the
    // line.
    head->addWidget(ovrText(title, []() -> const TextStyle & { return Hub::title(13); }), 1);
    // Without points no label is created at all, so the title has the whole line and a search for
    // "ovr_points" finds nothing in this row.
    if (pts) {
        auto *p = ovrText(*pts, [color]() -> const TextStyle & { return Hub::title(12, color); });
        p->setObjectName(QStringLiteral("ovr_points"));
        head->addWidget(p, 0, Qt::AlignTop);
    }
    column->addLayout(head);
    column->addWidget(ovrText(description, []() -> const TextStyle & { return Hub::body(11); }));
    column->addWidget(ovrText(formula, [color]() -> const TextStyle & { return Hub::caption(color); }));
    row->addLayout(column, 1);
    return panel;
}

} // namespace

namespace ovr_sheet {

// The test for a member comes first, so an empty optional gives false instead of being read. A
// true result therefore also tells the caller that the member may be dereferenced.
bool rated(const std::optional<ClanMemberScouting> &member)
{
    return member && member->attacks >= 1;
}

QList<QString> pillarPoints(const ClanMemberScouting &member)
{
    const ClanMemberScouting::Pillars p = member.pillars();
    return {points(p.starEfficiency * 0.35), points(p.destruction * 0.35), points(p.winContribution * 0.30)};
}

QString frequencyPoints(const ClanMemberScouting &member)
{
    return QString::number(member.attacks) + QStringLiteral(" atq(s) · ") + QString::number(member.wars) +
           QStringLiteral(" guerra(s)");
}

QString badgeText(const std::optional<ClanMemberScouting> &member)
{
    return member ? QStringLiteral("OVR ") + QString::number(member->ovrScore()) : QStringLiteral("OVR 0–99");
}

QString noteText(const std::optional<ClanMemberScouting> &member)
{
    // No member and a rated member share the general note; what is left below is a member with
    // zero attacks. That is also why member->name can be read there without another check.
    if (!member || rated(member))
        return L10n::tr("A frequência de presença em guerras conta diretamente na nota final através da amortização bayesiana.",
                        "War participation frequency directly factors into the final score through Bayesian dampening.",
                        "La frecuencia de participación en guerras influye directamente en la puntuación final mediante "
                        "amortiguación bayesiana.");
    return member->name +
           L10n::tr(" ainda não possui ataques registrados no filtro atual, recebendo a nota base neutra (OVR 45).",
                    " has no recorded attacks in the current filter, receiving the neutral baseline rating (OVR 45).",
                    " aún no tiene ataques registrados en el filtro actual, por lo que recibe la nota base neutral (OVR 45).");
}

} // namespace ovr_sheet

// The member is read during construction and not stored, so the sheet does not depend on the
// caller's data afterwards.
OvrExplanationSheet::OvrExplanationSheet(std::optional<ClanMemberScouting> member, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ovr_sheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 10, 20, 20);
    column->setSpacing(12);
    auto *grip = new OvrPanel([] { return Hub::outline(); });
    grip->setFixedSize(42, 4);
    column->addWidget(grip, 0, Qt::AlignHCenter);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    auto *badge = new OvrPanel([] { return Hub::gold(); });
    auto *badgeBox = new QHBoxLayout(badge);
    badgeBox->setContentsMargins(12, 8, 12, 8);
    // The function needs its namespace here: inside this initializer a plain badgeText already
    // means the label being declared.
    auto *badgeText = ovrText(ovr_sheet::badgeText(member), []() -> const TextStyle & { return Hub::number(18, Hub::onGold()); });
    badgeText->setObjectName(QStringLiteral("ovr_badge"));
    badgeBox->addWidget(badgeText);
    header->addWidget(badge, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(ovrText(L10n::tr("Como funciona a Nota por Jogador (OVR)?", "How does the Player Rating (OVR) work?",
                                       "¿Cómo funciona la Nota por Jugador (OVR)?"),
                              []() -> const TextStyle & { return Hub::title(16); }));
    titles->addWidget(ovrText(L10n::tr("Fórmula do Script de eSports (com peso de frequência em guerra)",
                                       "eSports Analytics Formula (with war participation weight)",
                                       "Fórmula de Analítica eSports (con peso de participación en guerra)"),
                              []() -> const TextStyle & { return Hub::caption(); }));
    header->addLayout(titles, 1);
    column->addLayout(header);

    const bool isRated = ovr_sheet::rated(member);
    // The member is dereferenced behind isRated, which is false for an empty optional. An unrated
    // member gets an empty list rather than three entries of zero points.
    const QList<QString> pts = isRated ? ovr_sheet::pillarPoints(*member) : QList<QString>{};
    // Turns a position into optional points: with the empty list of an unrated member each call
    // gives nullopt and the panel omits its points. It captures by reference, so it must not
    // outlive this constructor.
    auto at = [&](int i) { return i < pts.size() ? std::optional<QString>(pts[i]) : std::nullopt; };
    // The weight and formula texts on these panels are plain strings, separate from the factors in
    // pillarPoints(); a change of weight has to be made in both places.
    column->addWidget(pillarRow(QStringLiteral("35%"), MetricLabels::starEfficiency(),
                                L10n::tr("Eficiência de estrelas obtidas em relação ao total possível (Estrelas ÷ (Ataques × 3)).",
                                         "Star efficiency achieved relative to maximum possible (Stars ÷ (Attacks × 3)).",
                                         "Eficiencia de estrellas obtenidas en relación con el máximo posible (Estrellas ÷ (Ataques × 3))."),
                                QStringLiteral("HitRate% × 0.35"), Hub::good(), at(0)));
    column->addWidget(pillarRow(QStringLiteral("35%"),
                                L10n::tr("Destruição Média (%)", "Average Destruction (%)", "Destrucción Promedio (%)"),
                                L10n::tr("Volume consistente de dano causado nas bases inimigas ao longo das guerras disputadas.",
                                         "Consistent destruction damage dealt across opponent bases in wars fought.",
                                         "Daño de destrucción constante causado a las bases rivales en las guerras disputadas."),
                                QStringLiteral("AvgDestruction% × 0.35"), Hub::info(), at(1)));
    column->addWidget(pillarRow(QStringLiteral("30%"),
                                L10n::tr("Contribuição de Vitória (3★ + 2★ ≥ 90%)", "Win Contribution (3★ + 2★ ≥ 90%)",
                                         "Contribución de Victoria (3★ + 2★ ≥ 90%)"),
                                L10n::tr("O que decide a guerra: ataques que fecham 3★ (PT) ou deixam 2★ acima de 90% (quase PT).",
                                         "What decides clan wars: attacks achieving 3★ (triples) or high 2★ hits (90%+).",
                                         "Lo que decide las guerras de clanes: ataques que logran 3★ (plenos) o 2★ altos (90%+)."),
                                QStringLiteral("WinContribRate% × 0.30"), Hub::accent(), at(2)));
    // By the formula shown, a raw score of 80 over 12 attacks gives (960 + 150) ÷ 15 = 74, while
    // the same score from one attack gives (80 + 150) ÷ 4 = 57.5. The panel explains this in words
    // and does not calculate it; the badge's number comes from ovrScore().
    column->addWidget(pillarRow(QStringLiteral("C = 3"),
                                L10n::tr("Frequência & Amostragem (Bayesiano)", "War Frequency & Sample (Bayesian)",
                                         "Frecuencia y Muestra de Guerra (Bayesiano)"),
                                L10n::tr("A frequência e volume de ataques consolidam a nota real. Quem tem poucos ataques é "
                                         "amortizado pela média basal.",
                                         "Attack frequency and war sample consolidate the rating. Few attacks are dampened by baseline.",
                                         "La frecuencia de ataque y la muestra de guerras consolidan la nota. Pocos ataques se "
                                         "amortiguan hacia la media base."),
                                QStringLiteral("((Ataques × NotaBruta) + (3 × 50)) ÷ (Ataques + 3)"), Hub::warn(),
                                isRated ? std::optional<QString>(ovr_sheet::frequencyPoints(*member)) : std::nullopt));

    auto *info = new OvrPanel([] { return Hub::surfaceHi(); });
    auto *infoRow = new QHBoxLayout(info);
    infoRow->setContentsMargins(12, 12, 12, 12);
    infoRow->setSpacing(10);
    infoRow->addWidget(new GlyphIcon(QStringLiteral("info_outline"), 18, [] { return Hub::accent(); }), 0, Qt::AlignTop);
    auto *note = ovrText(ovr_sheet::noteText(member), []() -> const TextStyle & { return Hub::body(11, Hub::text()); });
    note->setObjectName(QStringLiteral("ovr_note"));
    infoRow->addWidget(note, 1);
    column->addWidget(info);

    // Unlike the labels above, the button gets its text as a function that calls L10n::tr()
    // whenever it is asked.
    auto *button = new HubFilledButton([] { return L10n::tr("Entendi", "Got it", "Entendido"); }, [] { return Hub::gold(); },
                                       [] { return Hub::onGold(); });
    button->setObjectName(QStringLiteral("ovr_close"));
    connect(button, &QAbstractButton::clicked, this, [this] { closeHubSheet(this); });
    m_close = button;
    column->addWidget(button);
}

namespace visual_analytics_widgets {

QCoro::Task<void> showOvrExplanationModal(QWidget *context, std::optional<ClanMemberScouting> member)
{
    SheetOptions options;
    options.backgroundColor = Hub::surface();
    options.shape = SheetShape{CornerRadii::top(24), std::nullopt};
    // The limit is 92% of the height of the window the context is in, so a window of 800 gives
    // 736. It is measured once, before the sheet opens; without a context there is no limit.
    const int maxHeight = context ? int(context->window()->height() * 0.92) : QWIDGETSIZE_MAX;
    // The builder holds copies of the member and the height, so it can run at whatever moment
    // showHubSheet() chooses.
    options.builder = [member, maxHeight]() -> QWidget * {
        QScrollArea *scroll = clear_scroll::fitted(maxHeight);
        clear_scroll::setContent(scroll, new OvrExplanationSheet(member));
        return scroll;
    };
    co_await showHubSheet(context, std::move(options));
}

} // namespace visual_analytics_widgets
