/*
 * Builds the foldable block for the season before the current one, the card with its trophy curve,
 * and the texts both show. PreviousSeasonGroup restores the remembered state, puts a header on top
 * and makes the content when it is first open. From then on the value of m_fold drives the layout:
 * each change runs place(), which sets the content's visibility and the group's fixed height.
 * heightForWidth() uses the same sum, so what a layout is told and what is drawn agree. Without a
 * previous season m_header stays null, and the methods that measure, place or toggle test for it.
 */
#include "ui/ranked/previous_season.h"

#include "core/l10n.h"
#include "state/ranked_prefs.h"
#include "ui/design/animation.h"
#include "ui/design/focus_ring.h"
#include "ui/design/hub.h"
#include "ui/design/ui_events.h"
#include "ui/ranked/battle_cards.h"
#include "ui/ranked/ranked_chart_logic.h"
#include "services/ranked/ranked_formats.h"
#include "ui/ranked/ranked_shared.h"
#include "ui/ranked/trophy_line_chart.h"
#include "ui/widgets/glyph_icon.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace ranked_league_screen {

namespace previous_season {

namespace {
// Compares the start alone: two weeks inside one cycle share it. label() and dates() both ask
// here, so the name and the dates describe the same span.
bool sameCycle(const RankedSeason &previous, const RankedSeason &current)
{
    return previous.cycle.start == current.cycle.start;
}
} // namespace

QString label(const RankedSeason &previous, const RankedSeason &current)
{
    // Has to come first: an earlier week of the same tournament would otherwise pass the next test
    // and be called the previous tournament.
    if (sameCycle(previous, current))
        return L10n::tr("Semana anterior", "Previous week", "Semana anterior");
    if (previous.cycle.isLegendTournament())
        return L10n::tr("Torneio anterior", "Previous tournament", "Torneo anterior");
    return L10n::tr("Temporada anterior", "Previous season", "Temporada anterior");
}

QString dates(const RankedSeason &previous, const RankedSeason &current)
{
    const RankedCycle &c = previous.cycle;
    if (sameCycle(previous, current))
        return dm(c.weekStart) + QStringLiteral(" → ") + dm(c.weekEnd);
    return dm(c.start) + QStringLiteral(" → ") + dm(c.end);
}

QString trophiesLine(const RankedSeason &previous)
{
    QString line = L10n::tr("%1 troféus", "%1 trophies", "%1 trofeos").arg(num(double(previous.trophies)));
    // A season without a rank ends after the trophies, with no separator left hanging.
    if (previous.rank)
        line += QStringLiteral(" · #") + QString::number(*previous.rank);
    return line;
}

// One day without a cumulative value is enough. An empty list of days gives false, as std::any_of
// does without elements, so a tournament with no days gets no note.
bool showsLegendNote(const RankedSeason &previous)
{
    return previous.cycle.isLegendTournament() &&
           std::any_of(previous.days.cbegin(), previous.days.cend(), [](const RankedDay &d) { return !d.cumulative; });
}

QString legendNote()
{
    return L10n::tr("Na Lenda I a Tarvok não tem grupo: só o total do torneio é exato; os dias saem do battlelog quando "
                    "ainda estão nele.",
                    "Legend I has no league group: only the tournament total is exact; days come from the battle log "
                    "while still in it.",
                    "En Leyenda I no hay grupo: solo el total del torneo es exacto; los días salen del registro de "
                    "batallas mientras estén.");
}

QString cardTitle()
{
    return L10n::tr("Desempenho · anterior", "Performance · previous", "Rendimiento · anterior");
}

} // namespace previous_season

// One class serves both sizes. Inline, the chart and its lines stand in a column and the action
// opens a second card with fullscreen true; that one gets an ExpandedChartBody, an interactive
// chart and no further action.
PreviousSeasonCard::PreviousSeasonCard(RankedSeason previous, RankedSeason current,
                                       std::optional<RankedInstant> fetchedAt, bool fullscreen, QWidget *parent)
    : QWidget(parent)
{
    TrophyChartData data;
    data.series.append(ChartSeries{previous_season::label(previous, current), Hub::info(),
                                   curvePoints(previous, fetchedAt), false});
    data.days = previous.cycle.days;
    data.interactive = fullscreen;
    m_chart = new TrophyLineChart(data);
    QList<QWidget *> lines;
    const QString trophies = previous_season::trophiesLine(previous);
    lines.append(new InfoLine(QStringLiteral("history"), [trophies] { return trophies; }));
    if (previous_season::showsLegendNote(previous))
        lines.append(new InfoLine(QStringLiteral("info_outline"), [] { return previous_season::legendNote(); }));
    const QString heading = previous_season::label(previous, current) + QStringLiteral(" · ") +
                            previous_season::dates(previous, current);

    QWidget *body = nullptr;
    Action maximize;
    TextFn subtitle;
    if (fullscreen) {
        auto *headingLabel = new InfoLine(QStringLiteral("date_range"), [heading] { return heading; });
        // Full screen leaves the subtitle empty, so the heading goes in as the first line instead.
        lines.prepend(headingLabel);
        body = new ExpandedChartBody(m_chart, lines);
    } else {
        body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        // The chart and the lines were made without a parent; adding them to this layout makes
        // them children of body.
        column->addWidget(m_chart);
        for (QWidget *line : lines)
            column->addWidget(line);
        subtitle = [heading] { return heading; };
        // Both seasons and the fetch time are captured by value, here and in the inner lambda,
        // because the constructor's parameters are gone by the time the action runs.
        maximize = [this, previous, current, fetchedAt] {
            openChartFullscreen(
                this, [previous, current, fetchedAt] { return new PreviousSeasonCard(previous, current, fetchedAt, true); },
                [] { return previous_season::cardTitle(); });
        };
    }
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new Card({[] { return previous_season::cardTitle(); }, subtitle, body, maximize, {}, fullscreen,
                               fullscreen, QStringLiteral("liga-anterior")}));
}

namespace {

// The group's header: the section title with its dates and an arrow, tappable over its width.
class GroupHeader : public QWidget {
public:
    // The season is read only during construction: the dates are copied into the title's callback,
    // so no reference to previous is kept.
    GroupHeader(const RankedSeason &previous, bool open, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent), m_onTap(std::move(onTap)), m_focus(new KeyboardFocus(this))
    {
        setObjectName(QStringLiteral("previous-season-header"));
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        auto *box = new QVBoxLayout(this);
        box->setContentsMargins(0, 6, 0, 6);
        const QString range = dm(previous.cycle.start) + QStringLiteral(" → ") + dm(previous.cycle.end);
        auto *title = new SectionTitle([] { return L10n::tr("Temporada anterior", "Previous season", "Temporada anterior"); },
                                       [range] { return range; }, QStringLiteral("expand_more"), this);
        // Lets clicks fall through to the header; otherwise the title would be the widget under
        // the cursor.
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->addWidget(title);
        // The title makes its own icon, so the arrow is looked up among its children. setOpen()
        // copes with finding none.
        m_arrow = title->findChild<GlyphIcon *>();
        setOpen(open);
    }
    void setOpen(bool open)
    {
        if (m_arrow)
            m_arrow->setName(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_focus->ringShown())
            return;
        QPainter p(this);
        focus_ring::paint(p, QRectF(rect()), 8);
    }
    // Accepting the press makes this widget the receiver of the matching release; QWidget would
    // ignore it and let it travel to the parent.
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // A press that is dragged off the header and let go outside is not a tap.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap)
            m_onTap();
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        if (keyboard_focus::activates(e) && m_onTap) {
            m_onTap();
            return;
        }
        QWidget::keyPressEvent(e);
    }

private:
    std::function<void()> m_onTap;
    KeyboardFocus *m_focus;
    GlyphIcon *m_arrow = nullptr;
};

// The open group's content behind a 2-px accent rule at 35 %.
class RuledColumn : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The column keeps its full height during a fold, so the rule is cut at the group's edge and
    // not redrawn shorter.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QColor rule = Hub::accent();
        rule.setAlphaF(0.35);
        p.fillRect(QRectF(0, 0, 2, height()), rule);
    }
};

} // namespace

// The remembered state is set directly on the controller, so a group left open appears open
// without folding. The header reads the season from overview and must be made before the move;
// buildContent() reads m_overview and must come after it.
PreviousSeasonGroup::PreviousSeasonGroup(RankedOverview overview, QWidget *parent)
    : QWidget(parent), m_fold(new AnimationController(previous_season::kFoldMs, this))
{
    // The fold keeps its 180 ms whatever the motion setting.
    m_fold->setFollowsReducedMotion(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (!overview.previous) {
        hide();
        return;
    }
    m_open = RankedPrefs::get(RankedPrefs::kPreviousOpen) == QStringLiteral("1");
    m_fold->setValue(m_open ? 1 : 0);
    m_header = new GroupHeader(*overview.previous, m_open, [this] { toggle(); }, this);
    m_overview = std::move(overview);
    if (m_open)
        buildContent();
    // Each step of the fold moves the content and tells the parent layout about the new height.
    // The value set above came before this connection, so the first layout is the explicit call
    // below.
    connect(m_fold, &AnimationController::valueChanged, this, [this] {
        place();
        updateGeometry();
    });
    place();
}

// The season's chart and cards, made when the group first opens: a closed group costs only its header.
void PreviousSeasonGroup::buildContent()
{
    // Built once and kept when the group closes, so later openings only unfold it.
    if (m_content || !m_overview.previous)
        return;
    const RankedSeason &previous = *m_overview.previous;
    auto *content = new RuledColumn(this);
    content->setObjectName(QStringLiteral("previous-season-content"));
    auto *column = new QVBoxLayout(content);
    // The 14 px on the left keep the cards clear of the 2-px rule.
    column->setContentsMargins(14, 4, 0, 4);
    column->setSpacing(12);
    const QList<RankedBattle> battles = m_overview.battlesOf(previous);
    const QString suffix = L10n::tr("anterior", "previous", "anterior");
    column->addWidget(new PreviousSeasonCard(previous, m_overview.current, m_overview.fetchedAt, false, content));
    m_attack = new AttackCard(suffix, battles, m_overview.previousAttackArmies, std::nullopt, false, content);
    column->addWidget(m_attack);
    m_defense = new DefenseCard(suffix, m_overview.previousDefense, m_overview.previousDefenseArmies, battles,
                                std::nullopt, false, content);
    column->addWidget(m_defense);
    m_content = content;
}

// The content must exist before the fold starts, since its height is what the fold reveals. The
// arrow changes at once while the height follows over kFoldMs.
void PreviousSeasonGroup::toggle()
{
    if (!m_header)
        return;
    m_open = !m_open;
    if (m_open)
        buildContent();
    // The cast holds because the constructor assigns m_header nothing but a GroupHeader.
    static_cast<GroupHeader *>(m_header)->setOpen(m_open);
    m_fold->animateTo(m_open ? 1 : 0, previous_season::kFoldMs, anim::Curve::easeOutCubic);
    // Open is stored as "1" and closed as no value; the constructor takes whatever is not "1" as
    // closed.
    RankedPrefs::set(RankedPrefs::kPreviousOpen, m_open ? std::optional<QString>(QStringLiteral("1")) : std::nullopt);
    place();
    updateGeometry();
}

qreal PreviousSeasonGroup::openness() const
{
    return m_fold->value();
}

int PreviousSeasonGroup::contentHeight(int width) const
{
    if (!m_content)
        return 0;
    // QWidget::heightForWidth() gives -1 when the layout does not depend on the width; the size
    // hint then supplies the height.
    const int h = m_content->heightForWidth(width);
    return h > 0 ? h : m_content->sizeHint().height();
}

int PreviousSeasonGroup::heightForWidth(int width) const
{
    if (!m_header)
        return 0;
    const int header = m_header->heightForWidth(width) > 0 ? m_header->heightForWidth(width)
                                                           : m_header->sizeHint().height();
    // With a header of 40 and content of 600, a fold value of 0.5 gives 40 + 300 = 340.
    return header + int(std::round(contentHeight(width) * m_fold->value()));
}

QSize PreviousSeasonGroup::sizeHint() const
{
    // A width of 0 is replaced by 360, so that wrapped texts are not measured for no width at all.
    const int w = width() > 0 ? width() : 360;
    return {w, heightForWidth(w)};
}

QSize PreviousSeasonGroup::minimumSizeHint() const
{
    // The width may shrink to 0, but the height not below what the fold shows at present.
    return {0, heightForWidth(width() > 0 ? width() : 360)};
}

// place() may change the height and so cause another resize event. That ends by itself: the height
// depends on width and fold alone, so the second pass sets the same value.
void PreviousSeasonGroup::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void PreviousSeasonGroup::place()
{
    if (!m_header)
        return;
    const int w = width();
    const int header = m_header->heightForWidth(w) > 0 ? m_header->heightForWidth(w) : m_header->sizeHint().height();
    m_header->setGeometry(0, 0, w, header);
    const int full = contentHeight(w);
    const qreal t = m_fold->value();
    if (m_content) {
        // Hidden when fully closed, so keyboard focus cannot land in cards that are not seen.
        m_content->setVisible(t > 0);
        m_content->setGeometry(0, header, w, full);
    }
    // The content slides out from under the header; what is below the shown height is clipped.
    setFixedHeight(header + int(std::round(full * t)));
}

} // namespace ranked_league_screen
