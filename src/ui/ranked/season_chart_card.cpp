/*
 * Turns a player's ranked season, an optional previous season and a load of compared players into
 * chart series and text, and shows them in a card. The functions in season_chart create no
 * widgets: they pick colours, match tags to loaded players, choose series and cuts, and word the
 * sentences. SeasonChartCard keeps the inputs, the last finished load and the highlighted colour,
 * and each change to them ends in rebuild(), which feeds the chart and makes the details below it
 * anew. Colour is the shared key: it ties a player's curve, projection, legend items, pill and row
 * together, and the highlight is stored as a colour. Taps on the legend come back through
 * toggleHighlight(), while add, remove and fullscreen go out through callbacks in the inputs.
 */
#include "ui/ranked/season_chart_card.h"

#include "core/l10n.h"
#include "core/tag_form.h"
#include "core/time/clock.h"
#include "data/ranked/ranked_screen_logic.h"
#include "ui/capture/card_maximize_button.h"
#include "ui/capture/chart_capture_scope.h"
#include "ui/design/animation.h"
#include "ui/components/painted_box.h"
#include "ui/design/app_theme.h"
#include "ui/design/focus_ring.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/ui_events.h"
#include "ui/ranked/ranked_chart_logic.h"
#include "services/ranked/ranked_formats.h"
#include "ui/ranked/ranked_shared.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/keyboard_focus.h"
#include "ui/widgets/text_label.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace ranked_league_screen {

namespace season_chart {

// The theme is a parameter here, so the result depends on the arguments alone; the overload below
// passes the current theme.
QColor compareColor(int slot, bool dark)
{
    // Both tables are indexed by the same k, so they must keep eight entries in matching order for
    // a slot to stay recognisable when the theme changes.
    static constexpr QRgb light[8] = {0xFF2A78D6, 0xFFEB6834, 0xFF1BAF7A, 0xFFEDA100,
                                      0xFFE87BA4, 0xFF008300, 0xFF6250D6, 0xFFE34948};
    static constexpr QRgb night[8] = {0xFF3987E5, 0xFFD95926, 0xFF199E70, 0xFFC98500,
                                      0xFFD55181, 0xFF008300, 0xFF9085E9, 0xFFE66767};
    // The remainder of a negative number is negative in C++, hence the second step: slot -1 gives
    // -1, then 7, then 7, while slot 9 gives 1, then 9, then 1. The index thus stays within 0 to
    // 7.
    const int k = ((slot % 8) + 8) % 8;
    return QColor::fromRgba(dark ? night[k] : light[k]);
}

QColor compareColor(int slot)
{
    return compareColor(slot, AppTheme::current().dark);
}

// Scans the days in order and stops at the first match. The result is empty both when the day has
// no entry and when its entry carries no cumulative, so callers cannot tell the two cases apart.
std::optional<qint64> cumulativeAt(const RankedSeason &season, qint64 day)
{
    for (const RankedDay &d : season.days) {
        if (d.day == day)
            return d.cumulative;
    }
    return std::nullopt;
}

// Indexes the players by the request form of their tag, then walks the tags, so the result follows
// the order of the tags and not of the answer. Tags without a player are left out, and if two
// players share a tag the later one wins.
QList<Loaded> loadedEntries(const QStringList &tags, const QList<RankedCompareEntry> &players)
{
    // The values point into the players list, which is only read here and outlives the map; the
    // entries are copied when they go into the result.
    QHash<QString, const RankedCompareEntry *> byTag;
    for (const RankedCompareEntry &p : players)
        byTag.insert(tag_form::request(p.tag), &p);
    QList<Loaded> out;
    for (const QString &tag : tags) {
        // The tag is kept as spelled in the compare list, because colorSlots and the pill names
        // are looked up by that spelling and not by the request form.
        if (const RankedCompareEntry *p = byTag.value(tag_form::request(tag)))
            out.append(Loaded{*p, tag});
    }
    return out;
}

// The player's own curve comes first, then his projection, then each compared player in the same
// pairing. A projection has the colour of its curve and differs by the dashed flag, which lets one
// highlight colour cover both lines.
QList<ChartSeries> seriesOf(const SeasonChartInputs &in, const QList<Loaded> &loaded, RankedInstant now)
{
    QList<ChartSeries> out;
    // The player's own lines are computed against the fetch time, whereas those of the compared
    // players below use the now passed in.
    out.append(ChartSeries{L10n::tr("Troféus acumulados", "Accumulated trophies", "Trofeos acumulados"), Hub::accent(),
                           curvePoints(in.current, in.fetchedAt), false});
    if (in.current.projection)
        out.append(ChartSeries{L10n::tr("Projeção", "Projection", "Proyección"), Hub::accent(),
                               projectionPoints(in.current, in.fetchedAt), true});
    for (const Loaded &l : loaded) {
        // A tag without a slot falls back to slot 0, so it still gets a valid colour.
        const QColor color = compareColor(in.colorSlots.value(l.tag, 0));
        out.append(ChartSeries{l.entry.name, color, curvePoints(l.entry.current, now), false});
        if (l.entry.current.projection) {
            out.append(ChartSeries{l.entry.name + QStringLiteral(" (") +
                                       L10n::tr("projeção", "projection", "proyección") + QLatin1Char(')'),
                                   color, projectionPoints(l.entry.current, now), true});
        }
    }
    return out;
}

// Gathers what the chart draws, apart from its height, which rebuild() sets for the card that is
// not expanded.
TrophyChartData chartOf(const SeasonChartInputs &in, const QList<Loaded> &loaded, RankedInstant now,
                        std::optional<QColor> highlight)
{
    TrophyChartData d;
    d.series = seriesOf(in, loaded, now);
    d.days = in.current.cycle.days;
    // The axis has to fit the longest cycle: with 7 days for the player and 28 for a compared one,
    // days becomes 28 and the shorter curve ends early.
    for (const Loaded &l : loaded)
        d.days = std::max(d.days, l.entry.current.cycle.days);
    // The cuts are taken from the player's own season, so they are drawn only while he is alone on
    // the chart. Tags that are still loading do not count as company: the cuts stay until an entry
    // is really loaded.
    if (loaded.isEmpty()) {
        if (in.current.promotion)
            d.cuts.append(ChartCut{in.current.promotion->cutTrophies, L10n::tr("sobe", "promoted", "asciende"), Hub::good()});
        if (in.current.demotion)
            d.cuts.append(ChartCut{in.current.demotion->cutTrophies, L10n::tr("cai", "demoted", "desciende"), Hub::bad()});
    }
    d.highlight = highlight;
    d.interactive = in.expanded;
    return d;
}

// Compares both seasons at the end of the last completed day, since the current day is still
// running. On day 3 it reads day 2 of each: 1204 against 1150 gives a difference of +54 and true.
// The result is empty when the previous season starts at the same instant as the current one, when
// the cycle has no current day, or when either total is unknown.
std::optional<std::pair<QString, bool>> previousComparison(const RankedSeason &current,
                                                          const std::optional<RankedSeason> &previous)
{
    if (!previous || previous->cycle.start == current.cycle.start || !current.cycle.currentDay)
        return std::nullopt;
    const qint64 d = *current.cycle.currentDay - 1;
    // On day 1 no day has been completed yet, so d is 0 and there is nothing to compare.
    if (d < 1)
        return std::nullopt;
    const auto now = cumulativeAt(current, d);
    const auto then = cumulativeAt(*previous, d);
    if (!now || !then)
        return std::nullopt;
    // A tie is not down: it is written with a plus sign and reported as true, which selects the
    // rising icon.
    const bool down = *now < *then;
    // A plus sign is added by hand; for a drop the negative difference itself is handed to num().
    const QString text = L10n::tr("Até o fim do dia", "By the end of day", "Hasta el final del día") + QLatin1Char(' ') +
                         QString::number(d) + QStringLiteral(": ") + num(double(*now)) + QStringLiteral(" × ") +
                         num(double(*then)) + QLatin1Char(' ') +
                         L10n::tr("da temporada anterior", "in the previous season", "de la temporada anterior") +
                         QStringLiteral(" (") + (down ? QString() : QStringLiteral("+")) + num(double(*now - *then)) +
                         QLatin1Char(')');
    return std::pair{text, !down};
}

// Other methods than BATTLE_CAP get a general sentence about the daily pace, because the counts
// and averages below are used for that method alone.
std::optional<QString> projectionSentence(const RankedSeason &season)
{
    if (!season.projection)
        return std::nullopt;
    const RankedProjection &p = *season.projection;
    if (p.method != QLatin1String("BATTLE_CAP")) {
        return L10n::tr("Projeção pelo ritmo diário até agora.", "Projection from the daily pace so far.",
                        "Proyección según el ritmo diario hasta ahora.");
    }
    // Missing remaining counts are shown as 0, so the sentence stays complete.
    QString out = L10n::tr("Faltam", "Left:", "Faltan") + QLatin1Char(' ') + QString::number(p.remainingAttacks.value_or(0)) +
                  QLatin1Char(' ') + L10n::tr("ataques e", "attacks and", "ataques y") + QLatin1Char(' ') +
                  QString::number(p.remainingDefenses.value_or(0)) + QLatin1Char(' ') +
                  L10n::tr("defesas", "defenses", "defensas") + QStringLiteral(" · ") + dec(p.avgAttackTrophies) +
                  QStringLiteral(" / ") + dec(p.avgDefenseTrophies) + QLatin1Char(' ') +
                  L10n::tr("troféus por ataque / defesa", "trophies per attack / defense", "trofeos por ataque / defensa");
    // The basis is appended only if it is present and rankedProjectionBasis() has a text for it;
    // otherwise the sentence ends after the averages.
    if (p.basis) {
        if (const auto basis = ranked_screen_logic::rankedProjectionBasis(*p.basis))
            out += QStringLiteral(" · ") + *basis;
    }
    return out;
}

// One day without a cumulative is enough to show the note. A season with an empty day list does
// not show it, as any_of is false on an empty range.
bool showsLegendNote(const RankedSeason &season)
{
    return season.cycle.isLegendTournament() &&
           std::any_of(season.days.cbegin(), season.days.cend(), [](const RankedDay &d) { return !d.cumulative; });
}

QString legendNote()
{
    return L10n::tr("Na Lenda I a Tarvok não tem grupo: a curva sai do battlelog, que guarda só as últimas 32 batalhas. "
                    "Os dias mais antigos entram quando o monitoramento for ligado.",
                    "Legend I has no league group in Tarvok: the curve comes from the battle log, which keeps only the "
                    "last 32 battles. Older days will show once monitoring is on.",
                    "En Leyenda I Tarvok no tiene grupo: la curva sale del registro de batallas, que guarda solo las "
                    "últimas 32. Los días más antiguos aparecerán con el monitoreo.");
}

QString explanation()
{
    return L10n::tr("Troféus acumulados por dia do ciclo. A projeção usa a sua média por batalha nas batalhas que ainda "
                    "cabem.",
                    "Trophies accumulated per cycle day. The projection uses your average per battle over the battles "
                    "left.",
                    "Trofeos acumulados por día del ciclo. La proyección usa tu promedio por batalla en las batallas "
                    "restantes.");
}

// An empty list would leave a bare prefix and colon, so rebuild() calls this only when at least
// one tag failed.
QString failedLine(const QStringList &failed)
{
    return L10n::tr("Não deu para carregar", "Could not load", "No se pudo cargar") + QStringLiteral(": ") +
           failed.join(QStringLiteral(", "));
}

QString title()
{
    return L10n::tr("Desempenho", "Performance", "Rendimiento");
}

} // namespace season_chart

namespace {

using season_chart::Loaded;

// A legend entry: swatch (solid bar or three dashes), label; a tap toggles the highlight.
class LegendItem : public QWidget {
public:
    static constexpr int kFadeMs = 150;
    // from: the opacity the item of this colour had before the rebuild; it fades from there.
    LegendItem(ChartSeries series, bool selected, bool dimmed, std::optional<qreal> from, std::function<void()> onTap,
               QWidget *parent)
        : QWidget(parent), m_series(std::move(series)), m_selected(selected), m_onTap(std::move(onTap)),
          m_fade(new AnimationController(kFadeMs, this)), m_focus(new KeyboardFocus(this))
    {
        setObjectName(QStringLiteral("legend-item"));
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setAccessibleName(m_series.label);
        setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
        // A dimmed item is drawn at 0.4. If the item before the rebuild stood at 1.0, this one
        // starts at 1.0 and moves down to 0.4.
        const qreal target = dimmed ? 0.4 : 1.0;
        // The starting value is set before the signal is connected. Without a previous opacity the
        // item starts at its target and the animation below is skipped.
        m_fade->setValue(from.value_or(target));
        connect(m_fade, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
        if (from && *from != target)
            m_fade->animateTo(target);
        connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, qOverload<>(&QWidget::update));
    }
    bool selected() const { return m_selected; }
    qreal opacity() const { return m_fade->value(); }
    QColor color() const { return m_series.color; }
    // The fixed parts are 8 of margin, 18 of swatch, 6 of gap and 8 of margin, 40 in total, the
    // same 40 that paintEvent takes off the text width. Rounding up keeps the text from being cut:
    // a label 50.2 wide gives 90.2, so 91.
    QSize sizeHint() const override
    {
        const QSizeF s = measureText(Hub::body(11, Hub::text()), m_series.label);
        return {int(std::ceil(8 + 18 + 6 + s.width() + 8)), int(std::ceil(6 + s.height() + 6))};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(m_fade->value());
        // Half a pixel of inset puts the one pixel border on pixel centres, so it stays sharp and
        // inside the widget.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (m_selected) {
            QColor fill = m_series.color;
            fill.setAlphaF(0.12);
            p.setBrush(fill);
            p.setPen(QPen(m_series.color, 1));
            p.drawRoundedRect(r, 8, 8);
        }
        const qreal mid = height() / 2.0;
        // The dashes start at 8, 15 and 22 and are 4 wide, so they end at 26, exactly where the
        // solid bar of 18 ends. Labels therefore line up for both kinds.
        if (m_series.dashed) {
            for (int k = 0; k < 3; ++k)
                p.fillRect(QRectF(8 + k * 7, mid - 1, 4, 2), m_series.color);
        } else {
            p.fillRect(QRectF(8, mid - 1, 18, 2), m_series.color);
        }
        drawText(p, QRectF(8 + 18 + 6, 0, width() - 40, height()), Hub::body(11, Hub::text()), m_series.label,
                 Qt::AlignLeft | Qt::AlignVCenter);
        // The fade must not reach the focus ring, which has to stay clear on a dimmed item too.
        p.setOpacity(1);
        if (m_focus->ringShown())
            focus_ring::paint(p, QRectF(rect()), 8);
    }
    // QWidget ignores a press by default, which would pass it on to the parent; accepting it makes
    // the matching release arrive here.
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }
    // The tap counts on release and only inside the item, so dragging off before letting go
    // cancels it.
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap)
            m_onTap();
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        if (keyboard_focus::activates(e) && m_onTap) {
            m_onTap();
            return;
        }
        // Keys that do not activate go to the base class, so they can still travel on to the
        // parent.
        QWidget::keyPressEvent(e);
    }

private:
    ChartSeries m_series;
    bool m_selected;
    std::function<void()> m_onTap;
    AnimationController *m_fade;
    KeyboardFocus *m_focus;
};

// The label asks a function for its text, so the string is captured by value and does not depend
// on the caller's variable. Vertical centring is added to whatever horizontal alignment is passed.
TextLabel *oneLine(const QString &text, TextLabel::StyleFn style, QWidget *parent, Qt::Alignment align = Qt::AlignLeft)
{
    auto *l = new TextLabel([text] { return text; }, std::move(style), parent);
    l->setMaxLines(1);
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

class Dot : public QWidget {
public:
    Dot(QColor color, QWidget *parent) : QWidget(parent), m_color(color) { setFixedSize(10, 10); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawEllipse(QRectF(rect()));
    }

private:
    QColor m_color;
};

// A compared player: dot, name (cut beyond 160 px) and a close control that removes him at once.
class PlayerPill : public QWidget {
public:
    // The removal callback is moved into the close button, so the pill keeps no state of its own
    // beyond its child widgets.
    PlayerPill(QColor color, const QString &name, std::function<void()> remove, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("player-pill"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(10, 6, 4, 6);
        row->setSpacing(6);
        row->addWidget(new Dot(color, this));
        TextLabel *label = oneLine(name, [] { return std::cref(Hub::title(12)); }, this);
        label->setMaximumWidth(160);
        row->addWidget(label);
        auto *close = new CardIconButton(QStringLiteral("close"), [] { return L10n::tr("Remover", "Remove", "Quitar"); },
                                         std::move(remove), this);
        close->setObjectName(QStringLiteral("pill-remove"));
        close->setCompact(16, 24);
        row->addWidget(close);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Hub::surfaceHi());
        p.drawRoundedRect(QRectF(rect()), 16, 16);
    }
};

// Builds the row from a snapshot of the entry: the texts are copied into the labels, so a changed
// entry needs a new row. The second line reads for example "Legend II · day 3/7 · #12".
QWidget *compareRow(QColor color, const RankedCompareEntry &e, QWidget *parent)
{
    const RankedSeason &s = e.current;
    const RankedCycle &c = s.cycle;
    auto *w = new QWidget(parent);
    w->setObjectName(QStringLiteral("compare-row"));
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(10);
    row->addWidget(new Dot(color, w), 0, Qt::AlignVCenter);
    auto *middle = new QVBoxLayout;
    middle->setSpacing(2);
    middle->addWidget(oneLine(e.name, [] { return std::cref(Hub::title(13)); }, w));
    // The tier on the entry takes precedence, and the season's tier is used only when the entry
    // has none.
    QString line = ranked_screen_logic::rankedTierName(e.leagueTier ? e.leagueTier : s.leagueTier) + QStringLiteral(" · ");
    // A cycle without a current day is shown as ended.
    if (c.currentDay) {
        line += L10n::tr("dia", "day", "día") + QLatin1Char(' ') + QString::number(*c.currentDay) + QLatin1Char('/') +
                QString::number(c.days);
    } else {
        line += L10n::tr("encerrado", "ended", "terminado");
    }
    if (s.rank)
        line += QStringLiteral(" · #") + QString::number(*s.rank);
    middle->addWidget(oneLine(line, [] { return std::cref(Hub::body(11)); }, w));
    // The stretch gives the spare width to the names and pushes the trophies to the right edge.
    row->addLayout(middle, 1);
    auto *right = new QVBoxLayout;
    right->setSpacing(0);
    right->addWidget(oneLine(num(double(s.trophies)), [] { return std::cref(Hub::number(18)); }, w, Qt::AlignRight));
    if (s.projection) {
        right->addWidget(oneLine(QStringLiteral("→ ") + num(double(s.projection->finalTrophies)),
                                 [] { return std::cref(Hub::body(11, Hub::text())); }, w, Qt::AlignRight));
    }
    row->addLayout(right);
    return w;
}

// The add-player control: hidden while the card is captured, keeping its place.
class AddPlayerButton : public CardIconButton {
public:
    AddPlayerButton(std::function<void()> add, QWidget *parent)
        : CardIconButton(QStringLiteral("person_add"),
                         [] { return L10n::tr("Comparar com outro jogador", "Compare with another player",
                                              "Comparar con otro jugador"); },
                         std::move(add), parent)
    {
        setObjectName(QStringLiteral("add-player"));
        QSizePolicy policy = sizePolicy();
        // A hidden widget normally gives up its place in the layout; retaining the size keeps the
        // neighbouring actions still while the card is captured.
        policy.setRetainSizeWhenHidden(true);
        setSizePolicy(policy);
    }

protected:
    // The scope is looked up when shown and not in the constructor, because the button is made
    // without a parent and has no ancestors at that point. Showing it again after a capture comes
    // back here, and the check on m_scope prevents a second connection. Being a QPointer, m_scope
    // turns null if the scope is destroyed, and the next show then searches again.
    void showEvent(QShowEvent *event) override
    {
        CardIconButton::showEvent(event);
        if (m_scope)
            return;
        m_scope = ChartCaptureScope::maybeOf(this);
        if (m_scope)
            connect(m_scope, &ChartCaptureScope::capturingChanged, this, [this](bool capturing) { setVisible(!capturing); });
    }

private:
    QPointer<ChartCaptureScope> m_scope;
};

} // namespace

// Builds the parts that last for the card's whole life: chart, details column, add button and
// surrounding card. What depends on the data is left to rebuild().
SeasonChartCard::SeasonChartCard(SeasonChartInputs inputs, QWidget *parent) : QWidget(parent), m_in(std::move(inputs))
{
    // A load that has already finished counts as the outcome at once; a pending one leaves
    // m_outcome empty.
    if (m_in.load && m_in.load->state != CompareLoad::State::pending)
        m_outcome = m_in.load;
    // The chart starts without series and gets its real data from rebuild() at the end of the
    // constructor.
    TrophyChartData initial;
    initial.interactive = m_in.expanded;
    m_chart = new TrophyLineChart(initial);
    m_details = new QWidget;
    m_detailColumn = new QVBoxLayout(m_details);
    m_detailColumn->setContentsMargins(0, 0, 0, 0);
    m_detailColumn->setSpacing(0);

    QWidget *body = nullptr;
    // The body differs between the two forms, and this choice is made once, which is why
    // setInputs() leaves expanded alone.
    if (m_in.expanded) {
        body = new ExpandedChartBody(m_chart, {m_details});
    } else {
        body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        column->addWidget(m_chart);
        column->addWidget(m_details);
    }
    QPointer<SeasonChartCard> self(this);
    // The callback is read from m_in at the click, so one replaced by setInputs() takes effect
    // although the button is never rebuilt. The same holds for fullscreen below.
    m_add = new AddPlayerButton([self] {
        if (self && self->m_in.add)
            self->m_in.add();
    }, nullptr);
    Card::Fields fields;
    fields.title = [] { return season_chart::title(); };
    // The expanded card has no subtitle; rebuild() puts the explanation at the top of the details
    // instead.
    if (!m_in.expanded)
        fields.subtitle = [] { return season_chart::explanation(); };
    fields.body = body;
    fields.actions = {m_add};
    fields.fullscreen = m_in.expanded;
    fields.fill = m_in.expanded;
    fields.captureName = QStringLiteral("liga-desempenho");
    // An expanded card is already the fullscreen form, so it gets no maximize action.
    if (!m_in.expanded) {
        fields.maximize = [self] {
            if (!self || !self->m_in.fullscreen)
                return;
            openChartFullscreen(self, self->m_in.fullscreen, [] { return season_chart::title(); });
        };
    }
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new Card(std::move(fields)));
    // This has to come last, because rebuild() uses m_chart and m_detailColumn without checking
    // them.
    rebuild();
}

// The pointer is first looked up by address and only then cast, so a widget that is not in the
// current legend gives 1.0 without being dereferenced. The static_cast holds because rebuild()
// puts nothing but LegendItem objects into m_legend.
qreal SeasonChartCard::legendOpacity(const QWidget *item) const
{
    return m_legend.contains(const_cast<QWidget *>(item)) ? static_cast<const LegendItem *>(item)->opacity() : 1.0;
}

void SeasonChartCard::setInputs(SeasonChartInputs inputs)
{
    m_in.current = std::move(inputs.current);
    m_in.previous = std::move(inputs.previous);
    m_in.fetchedAt = inputs.fetchedAt;
    m_in.compareTags = std::move(inputs.compareTags);
    m_in.colorSlots = std::move(inputs.colorSlots);
    m_in.load = std::move(inputs.load);
    m_in.nameOf = std::move(inputs.nameOf);
    m_in.add = std::move(inputs.add);
    m_in.remove = std::move(inputs.remove);
    m_in.fullscreen = std::move(inputs.fullscreen);
    // A pending load does not touch m_outcome, so the players of the last finished load stay drawn
    // while the new one runs. A failed load does replace it, and its error then takes the place of
    // the players.
    if (m_in.load && m_in.load->state != CompareLoad::State::pending)
        m_outcome = m_in.load;
    // No load at all means that nothing is being compared, so an old outcome must not reappear
    // with a later pending load.
    if (!m_in.load)
        m_outcome.reset();
    rebuild();
}

// Tapping the highlighted colour clears the highlight; another colour replaces it, so at most one
// is active.
void SeasonChartCard::toggleHighlight(const QColor &color)
{
    if (m_highlight && *m_highlight == color)
        m_highlight.reset();
    else
        m_highlight = color;
    rebuild();
}

// Works in a fixed order: derive the comparison state from the inputs, feed the chart, save the
// legend opacities, delete the old details, then build the new ones from top to bottom. The
// deletion is immediate, so this must not run inside an event handler of a widget in the details.
void SeasonChartCard::rebuild()
{
    // Both a load and at least one tag are needed. Without tags, an outcome that is still stored
    // is ignored.
    const bool comparing = m_in.load && !m_in.compareTags.isEmpty();
    m_progress = comparing && m_in.load->state == CompareLoad::State::pending;
    m_loaded.clear();
    m_error.reset();
    m_failedLine.reset();
    // This tests the finished outcome and not the current load, so progress and the earlier
    // players can show together.
    if (comparing && m_outcome) {
        if (m_outcome->state == CompareLoad::State::failed) {
            m_error = m_outcome->error;
        } else {
            // Matching against the current tags removes a player as soon as his tag is gone, even
            // before a new load finishes; a newly added tag has no entry until then.
            m_loaded = season_chart::loadedEntries(m_in.compareTags, m_outcome->result.players);
            if (!m_outcome->result.failed.isEmpty())
                m_failedLine = season_chart::failedLine(m_outcome->result.failed);
        }
    }
    // The clock gives milliseconds and the factor of 1000 turns them into microseconds, the unit
    // the projection and curve functions are given here.
    const RankedInstant now = Clock::current().msecsSinceEpoch() * 1000;
    TrophyChartData data = season_chart::chartOf(m_in, m_loaded, now, m_highlight);
    if (!m_in.expanded)
        data.height = 240;
    m_chart->setData(data);

    // The details, built anew; the legend items fade from the opacity they had.
    QHash<QRgb, qreal> opacities;
    // The opacities have to be read before the items are deleted below. A curve and its projection
    // share one key, which does no harm because both are dimmed or lit together.
    for (QWidget *w : std::as_const(m_legend)) {
        if (auto *item = static_cast<LegendItem *>(w))
            opacities.insert(item->color().rgba(), item->opacity());
    }
    // takeAt() hands over the layout item but not its widget, so both are deleted. For spacing,
    // widget() is null and deleting it does nothing.
    while (QLayoutItem *item = m_detailColumn->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // These lists still point to the widgets just deleted, so they must be emptied before anyone
    // reads them.
    m_pills.clear();
    m_rows.clear();
    m_legend.clear();
    if (m_in.expanded) {
        auto *explain = new TextLabel([] { return season_chart::explanation(); },
                                      [] { return std::cref(Hub::body(11)); }, m_details);
        m_detailColumn->addWidget(explain);
        m_detailColumn->addSpacing(8);
    }
    auto *legend = new QWidget(m_details);
    auto *legendFlow = new FlowLayout(14, 6, legend);
    QPointer<SeasonChartCard> self(this);
    for (const ChartSeries &s : data.series) {
        // A series without points draws no line and therefore gets no legend item.
        if (s.points.isEmpty())
            continue;
        // Without a highlight both flags are false, and the item is neither framed nor dimmed.
        const bool selected = m_highlight && *m_highlight == s.color;
        const bool dimmed = m_highlight && *m_highlight != s.color;
        const QColor color = s.color;
        const auto before = opacities.constFind(s.color.rgba());
        const std::optional<qreal> from = before == opacities.constEnd() ? std::nullopt : std::optional<qreal>(*before);
        auto *item = new LegendItem(s, selected, dimmed, from, [self, color] {
            if (!self)
                return;
            // The item runs its tap: rebuild after it returns.
            QMetaObject::invokeMethod(self, [self, color] {
                if (self)
                    self->toggleHighlight(color);
            }, Qt::QueuedConnection);
        }, legend);
        m_legend.append(item);
        legendFlow->addWidget(item);
    }
    m_detailColumn->addWidget(legend);
    if (!m_in.compareTags.isEmpty()) {
        m_detailColumn->addSpacing(12);
        auto *pills = new QWidget(m_details);
        auto *pillFlow = new FlowLayout(8, 8, pills);
        QHash<QString, QString> loadedNames;
        for (const Loaded &l : m_loaded)
            loadedNames.insert(l.tag, l.entry.name);
        for (const QString &tag : m_in.compareTags) {
            // The loaded name comes first, then the one from nameOf, and the bare tag if there is
            // no such callback. Each tag gets a pill this way, even while it is loading or after
            // it failed, so it can still be removed.
            const QString name = loadedNames.contains(tag) ? loadedNames.value(tag) : (m_in.nameOf ? m_in.nameOf(tag) : tag);
            auto *pill = new PlayerPill(season_chart::compareColor(m_in.colorSlots.value(tag, 0)), name, [self, tag] {
                if (self && self->m_in.remove)
                    self->m_in.remove(tag);
            }, pills);
            m_pills.append(pill);
            pillFlow->addWidget(pill);
        }
        m_detailColumn->addWidget(pills);
        if (m_progress) {
            m_detailColumn->addSpacing(12);
            auto *spinner = new SmallSpinner(20, [] { return Hub::accent(); }, m_details);
            spinner->setObjectName(QStringLiteral("compare-progress"));
            m_detailColumn->addWidget(spinner, 0, Qt::AlignHCenter);
        }
        // The error and the rows below exclude each other: a failed outcome leaves m_loaded empty.
        if (m_error) {
            const QString error = *m_error;
            auto *line = new InfoLine(QStringLiteral("error_outline"), [error] { return error; }, m_details);
            line->setObjectName(QStringLiteral("compare-error"));
            m_detailColumn->addWidget(line);
        }
        for (const Loaded &l : m_loaded) {
            QWidget *row = compareRow(season_chart::compareColor(m_in.colorSlots.value(l.tag, 0)), l.entry, m_details);
            m_rows.append(row);
            m_detailColumn->addWidget(row);
        }
        // Some players may load while others fail, so this line can stand below the rows.
        if (m_failedLine) {
            const QString failed = *m_failedLine;
            auto *line = new InfoLine(QStringLiteral("error_outline"), [failed] { return failed; }, m_details);
            line->setObjectName(QStringLiteral("compare-failed"));
            m_detailColumn->addWidget(line);
        }
    }
    m_detailColumn->addSpacing(10);
    // From here on the lines concern the player's own season and appear whether or not others are
    // compared. Each is added only if its function yields something.
    if (const auto comparison = season_chart::previousComparison(m_in.current, m_in.previous)) {
        const QString text = comparison->first;
        m_detailColumn->addWidget(new InfoLine(comparison->second ? QStringLiteral("trending_up")
                                                                  : QStringLiteral("trending_down"),
                                               [text] { return text; }, m_details));
    }
    if (const auto sentence = season_chart::projectionSentence(m_in.current)) {
        const QString text = *sentence;
        m_detailColumn->addWidget(new InfoLine(QStringLiteral("insights"), [text] { return text; }, m_details));
    }
    if (season_chart::showsLegendNote(m_in.current))
        m_detailColumn->addWidget(new InfoLine(QStringLiteral("info_outline"), [] { return season_chart::legendNote(); },
                                               m_details));
}

} // namespace ranked_league_screen
