/*
 * Builds the paged list of past seasons from the entries and battles the card is given. Free
 * functions turn an entry or a battle list into text, a time window or an army tally, and the
 * widgets draw on them. HistoryCard::rebuild() makes the blocks of the current page, each a
 * painted header over a detail that is built at once, even while closed. A tap goes from the
 * header to HistoryCard::toggle(), which records the season id and animates the block without a
 * rebuild. The page and the open ids live in the card, so they outlast the blocks.
 */
#include "ui/ranked/history_card.h"

#include "core/l10n.h"
#include "data/ranked/ranked_screen_logic.h"
#include "ui/design/animation.h"
#include "ui/design/focus_ring.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/ui_events.h"
#include "services/ranked/ranked_formats.h"
#include "ui/ranked/ranked_shared.h"
#include "ui/widgets/keyboard_focus.h"
#include "ui/widgets/text_label.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMap>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ranked_league_screen {

namespace history_card {

// Every kind other than this exact string follows the weekly rules for dates, window and bar
// scale.
bool isTournament(const RankedHistoryEntry &e)
{
    return e.kind == QStringLiteral("LEGEND_TOURNAMENT");
}

// Tournaments and weeks get separate maxima, so a bar compares an entry only with its own kind.
qint64 bestOf(const QList<RankedHistoryEntry> &entries, bool tournament)
{
    // Starting at 1 keeps the result usable as a divisor when no entry of that kind exists or all
    // have 0 trophies.
    qint64 best = 1;
    for (const RankedHistoryEntry &e : entries) {
        if (isTournament(e) == tournament)
            best = std::max(best, e.trophies);
    }
    return best;
}

// The V and D letters stay the same in every language; only the words around them are translated.
QString resultsLine(const RankedHistoryEntry &e)
{
    const QString gap = QStringLiteral("   ");
    QString line = L10n::tr("Ataques", "Attacks", "Ataques") + QLatin1Char(' ') + QString::number(e.attackWins) +
                   QStringLiteral("V/") + QString::number(e.attackLosses) + QLatin1Char('D');
    // Attack stars drop out at 0, while defence stars are written even then: "Attacks 0V/4D
    // Defenses 8V/7D · 0★".
    if (e.attackStars > 0)
        line += QStringLiteral(" · ") + QString::number(e.attackStars) + QStringLiteral("★");
    line += gap + L10n::tr("Defesas", "Defenses", "Defensas") + QLatin1Char(' ') + QString::number(e.defenseWins) +
            QStringLiteral("V/") + QString::number(e.defenseLosses) + QStringLiteral("D · ") +
            QString::number(e.defenseStars) + QStringLiteral("★");
    // Without a known limit (0 or less) the line ends after the defence stars.
    if (e.maxBattles > 0)
        line += gap + QStringLiteral("· ") + L10n::tr("máx.", "max", "máx.") + QLatin1Char(' ') +
                QString::number(e.maxBattles);
    return line;
}

// Chooses the text by which windows the entry has, from the special case to the general one; the
// order matters because each later branch relies on what the earlier ones ruled out.
QString historyDates(const RankedHistoryEntry &e)
{
    const QString arrow = QStringLiteral(" → ");
    const QString tournament = L10n::tr("Torneio", "Tournament", "Torneo");
    // An entry for the whole tournament has a cycle but no week, so it shows the cycle's range
    // with no week number.
    if (e.cycle && !e.week && isTournament(e))
        return tournament + QLatin1Char(' ') + dm(e.cycle->start) + arrow + dm(e.cycle->end);
    // Past this point both windows exist. An entry that lacks either one is named by its season
    // id, even if the other window has dates.
    if (!e.cycle || !e.week)
        return L10n::tr("Temporada", "Season", "Temporada") + QLatin1Char(' ') + QString::number(e.leagueSeasonId);
    if (!isTournament(e))
        return dm(e.week->start) + arrow + dm(e.week->end);
    // Window times are in microseconds, so a day is 86,400 s × 1,000,000.
    constexpr qint64 kDayUs = 86'400'000'000LL;
    // Whole days since the cycle began, divided by 7 and counted from 1: a week that starts 14
    // days in gives 1 + 14 / 7 = 3. Both divisions drop the remainder, so a start 15 days in is
    // still week 3.
    const qint64 k = 1 + ((e.week->start - e.cycle->start) / kDayUs) / 7;
    return tournament + QLatin1Char(' ') + dm(e.cycle->start) + arrow + dm(e.cycle->end) + QStringLiteral(" · ") +
           L10n::tr("semana", "week", "semana") + QLatin1Char(' ') + QString::number(k) + QStringLiteral(" (") +
           dm(e.week->start) + arrow + dm(e.week->end) + QLatin1Char(')');
}

// A tournament entry spans its whole cycle even when it also carries a week. With both windows
// missing the result is empty, which battlesOf() turns into no battles.
std::optional<RankedWindow> windowOf(const RankedHistoryEntry &e)
{
    if (isTournament(e))
        return e.cycle ? e.cycle : e.week;
    return e.week ? e.week : e.cycle;
}

QList<RankedBattle> battlesOf(const RankedHistoryEntry &e, const QList<RankedBattle> &battles)
{
    QList<RankedBattle> out;
    const std::optional<RankedWindow> w = windowOf(e);
    if (!w)
        return out;
    for (const RankedBattle &b : battles) {
        // A battle without a timestamp can't be placed and is left out. With the end exclusive, a
        // battle at the very moment one week ends and the next starts counts only in the later
        // one.
        if (b.timestamp && *b.timestamp >= w->start && *b.timestamp < w->end)
            out.append(b);
    }
    return out;
}

// Groups by label, then orders by count: A with 3 battles, B with 5 and C with 3 come out as B, A,
// C.
QList<ArmyTally> topOf(const QList<RankedBattle> &battles)
{
    QMap<QString, ArmyTally> groups;
    for (const RankedBattle &b : battles) {
        // Battles without an army label are skipped here but still count in the stat tiles, so the
        // tallies can add up to less than the tile's number.
        if (!b.armyLabel || b.armyLabel->isEmpty())
            continue;
        // operator[] inserts a zeroed tally the first time a label turns up, so the sums below
        // need no separate first case.
        ArmyTally &t = groups[*b.armyLabel];
        t.label = *b.armyLabel;
        ++t.count;
        t.trophies += b.trophies;
    }
    // The map is in label order: a stable sort by count keeps it for equal counts.
    QList<ArmyTally> out = groups.values();
    std::stable_sort(out.begin(), out.end(), [](const ArmyTally &a, const ArmyTally &b) { return a.count > b.count; });
    // The cut comes after the sort; before it, the five first labels by alphabet would survive
    // instead of the five most used.
    if (out.size() > 5)
        out.resize(5);
    return out;
}

QString signedText(qint64 value)
{
    return value >= 1 ? QLatin1Char('+') + num(double(value)) : num(double(value));
}

QString title()
{
    return L10n::tr("Outras temporadas", "Other seasons", "Otras temporadas");
}

QString subtitle()
{
    return L10n::tr("Resultado de cada semana encerrada; na Lenda I, de cada torneio de 4 semanas.",
                    "Result of each finished week; in Legend I, of each 4-week tournament.",
                    "Resultado de cada semana terminada; en Leyenda I, de cada torneo de 4 semanas.");
}

} // namespace history_card

namespace {

// Vertical padding, bar height and arrow size of an entry header, in pixels. naturalHeight() and
// paintEvent() both build on them, so a change here moves the height and the drawing together.
constexpr qreal kPad = 10;
constexpr qreal kBar = 6;
constexpr qreal kArrow = 20;

// The text is set once and not asked for again on a language change. Short figures and titles pass
// a line limit; the longer notes leave it at 0.
TextLabel *label(const QString &text, TextLabel::StyleFn style, QWidget *parent, int maxLines = 0)
{
    auto *l = new TextLabel({}, std::move(style), parent);
    l->setText(text);
    l->setMaxLines(maxLines);
    return l;
}

// A figure tile: label, signed sum, "<n> battles".
QWidget *statTile(const QString &title, qint64 sum, qsizetype count, QWidget *parent)
{
    // Paints only the rounded background. Child widgets are drawn after their parent, so the
    // labels end up on top of it.
    class Tile : public QWidget {
    public:
        using QWidget::QWidget;

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(Hub::surfaceHi());
            p.drawRoundedRect(QRectF(rect()), 12, 12);
        }
    };
    auto *tile = new Tile(parent);
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(2);
    // std::cref makes the lambda return a reference to the style; a plain return would deduce a
    // copy, and the reference taken from it would dangle.
    column->addWidget(label(title, [] { return std::cref(Hub::body(12, Hub::textDim(), 500)); }, tile, 2));
    // Captured by value because the style function runs after this function has returned. A sum of
    // 0 keeps the normal text colour.
    const bool negative = sum < 0;
    column->addWidget(label(history_card::signedText(sum),
                            [negative] { return std::cref(Hub::number(18, negative ? Hub::bad() : Hub::text())); }, tile, 1));
    column->addWidget(label(L10n::tr("%1 batalhas", "%1 battles", "%1 batallas").arg(count),
                            [] { return std::cref(Hub::caption()); }, tile, 1));
    return tile;
}

// Shows the empty text in place of the rows when no battle on this side had a labelled army.
QWidget *armySection(const QString &title, const QString &empty, const QList<history_card::ArmyTally> &top,
                     QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(label(title, [] { return std::cref(Hub::title(13)); }, box, 1));
    if (top.isEmpty())
        column->addWidget(label(empty, [] { return std::cref(Hub::body(12, Hub::textDim())); }, box));
    for (int i = 0; i < top.size(); ++i) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(label(QString::number(i + 1) + QStringLiteral("º"), [] { return std::cref(Hub::number(13)); }, box, 1));
        // The stretch of 1 gives the name all the spare width, which keeps the figures at the
        // right edge.
        row->addWidget(label(top[i].label, [] { return std::cref(Hub::body(12, Hub::text(), 500)); }, box, 1), 1);
        // Battle count and trophy sum, such as "12× · +310".
        row->addWidget(label(QString::number(top[i].count) + QStringLiteral("× · ") +
                                 history_card::signedText(top[i].trophies),
                             [] { return std::cref(Hub::body(12, Hub::textDim())); }, box, 1));
        column->addLayout(row);
    }
    return box;
}

// The tappable part of an entry: names, figures, the bar and the results line.
class EntryHeader : public QWidget {
public:
    EntryHeader(const RankedHistoryEntry &e, qint64 best, bool expanded, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent), m_entry(e), m_best(best), m_onTap(std::move(onTap)),
          m_turn(new AnimationController(history_card::kTurnMs, this))
    {
        setObjectName(QStringLiteral("ranked-history-entry"));
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        // setValue() puts the arrow in its final position without a turn, so an entry that was
        // open before a rebuild comes back open at once.
        m_turn->setValue(expanded ? 1 : 0);
        connect(m_turn, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
        // Colours are read anew in paintEvent(), so a repaint is enough to follow a palette
        // change.
        connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, qOverload<>(&QWidget::update));
        // Each text is elided to a single line, so the height depends on the fonts and not on the
        // width.
        setFixedHeight(int(std::ceil(naturalHeight())));
    }
    void setExpanded(bool expanded) { m_turn->animateTo(expanded ? 1 : 0, history_card::kTurnMs); }
    qreal turn() const { return m_turn->value(); }

protected:
    // Adds up the same steps that paintEvent() takes down the page: padding, the taller of the
    // two-line columns, 8, the bar, 8, the results line, padding. Change both together or the last
    // line gets cut off.
    qreal naturalHeight() const
    {
        const qreal top = std::max(Hub::title(14).lineSpacing() + Hub::body(12).lineSpacing(),
                                   Hub::number(16).lineSpacing() + Hub::body(12).lineSpacing());
        return kPad + top + 8 + kBar + 8 + Hub::body(12).lineSpacing() + kPad;
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal w = width();
        const TextStyle &name = Hub::title(14);
        const TextStyle &dim = Hub::body(12, Hub::textDim());
        const TextStyle &number = Hub::number(16);
        const QString trophies = num(double(m_entry.trophies));
        const qreal numberW = QFontMetricsF(number.font).horizontalAdvance(trophies);
        // The "#0000" minimum leaves room for the placement under a short trophy number.
        const qreal rightW = std::max(numberW, QFontMetricsF(dim.font).horizontalAdvance(QStringLiteral("#0000")));
        // Leaves 10 px between the columns: at width 360 with rightW 50 the left one ends at 360 -
        // 50 - 20 - 16 = 274 and the right one starts at 360 - 20 - 6 - 50 = 284. The floor of 0
        // covers a very narrow card.
        const qreal leftW = std::max(0.0, w - rightW - kArrow - 16);
        qreal y = kPad;
        drawText(p, QRectF(0, y, leftW, name.lineSpacing()), name,
                 QFontMetricsF(name.font).elidedText(ranked_screen_logic::rankedTierName(m_entry.leagueTier), Qt::ElideRight, leftW),
                 Qt::AlignLeft | Qt::AlignVCenter);
        drawText(p, QRectF(0, y + name.lineSpacing(), leftW, dim.lineSpacing()), dim,
                 QFontMetricsF(dim.font).elidedText(history_card::historyDates(m_entry), Qt::ElideRight, leftW),
                 Qt::AlignLeft | Qt::AlignVCenter);
        const qreal rightX = w - kArrow - 6 - rightW;
        drawText(p, QRectF(rightX, y, rightW, number.lineSpacing()), number, trophies, Qt::AlignRight | Qt::AlignVCenter);
        // A placement of 0 or less draws nothing; the line's space stays reserved, so headers keep
        // equal heights.
        if (m_entry.placement > 0)
            drawText(p, QRectF(rightX, y + number.lineSpacing(), rightW, dim.lineSpacing()), dim,
                     QLatin1Char('#') + num(double(m_entry.placement)), Qt::AlignRight | Qt::AlignVCenter);
        // The arrow turns half a turn while open.
        p.save();
        const QPointF c(w - kArrow / 2, y + number.lineSpacing() / 2 + 4);
        // Moving the origin to the arrow's centre first makes it spin in place; restore() then
        // undoes both changes before the bar is drawn.
        p.translate(c);
        p.rotate(180 * m_turn->value());
        icons::paint(p, QRectF(-kArrow / 2, -kArrow / 2, kArrow, kArrow), QStringLiteral("keyboard_arrow_down"),
                     Hub::textDim(), kArrow);
        p.restore();
        y += std::max(name.lineSpacing() + dim.lineSpacing(), number.lineSpacing() + dim.lineSpacing()) + 8;
        const QRectF track(0, y, w, kBar);
        p.setPen(Qt::NoPen);
        p.setBrush(Hub::surfaceHi());
        p.drawRoundedRect(track, kBar / 2, kBar / 2);
        // Share of the best entry of the same kind, held within 0 to 1: 2,560 of 5,120 fills half
        // the track.
        const qreal share = std::clamp(double(m_entry.trophies) / double(std::max<qint64>(m_best, 1)), 0.0, 1.0);
        if (share > 0) {
            p.setBrush(Hub::accent());
            // A tiny share still gets a 6 px dot, because a narrower rectangle could not hold the
            // rounded ends. At 0 or below nothing is drawn.
            p.drawRoundedRect(QRectF(0, y, std::max(kBar, w * share), kBar), kBar / 2, kBar / 2);
        }
        y += kBar + 8;
        drawText(p, QRectF(0, y, w, dim.lineSpacing()), dim,
                 QFontMetricsF(dim.font).elidedText(history_card::resultsLine(m_entry), Qt::ElideRight, w),
                 Qt::AlignLeft | Qt::AlignVCenter);
        if (m_focus->ringShown())
            focus_ring::paint(p, QRectF(rect()), 8);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // Acts on release, so dragging off the header before letting go cancels the tap.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap)
            m_onTap();
    }
    // QWidget ignores a press by default; accepting it makes this widget the one that receives the
    // matching release.
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }
    void keyPressEvent(QKeyEvent *e) override
    {
        // Handled keys stop here; all others go to the base class, which passes them on to the
        // parent.
        if ((e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && m_onTap) {
            m_onTap();
            return;
        }
        QWidget::keyPressEvent(e);
    }
    void changeEvent(QEvent *e) override
    {
        // The texts are made while painting, so a repaint puts them in the new language.
        if (e->type() == QEvent::LanguageChange)
            update();
        QWidget::changeEvent(e);
    }

private:
    RankedHistoryEntry m_entry;
    qint64 m_best;
    std::function<void()> m_onTap;
    AnimationController *m_turn;
    KeyboardFocus *m_focus = new KeyboardFocus(this);
};

// An entry: the header and, while open, the detail, which slides out from under the header over
// 200 ms; the detail keeps its full height and what is below the shown part is clipped.
class EntryBlock : public QWidget {
public:
    // onTap is moved into the header, the only part that reacts to taps. The header and the detail
    // are children of this block and are placed by hand in place(), with no layout.
    EntryBlock(const RankedHistoryEntry &e, const QList<RankedBattle> &battles, qint64 best, bool expanded,
               std::function<void()> onTap, QWidget *parent)
        : QWidget(parent), m_open(new AnimationController(history_card::kTurnMs, this))
    {
        m_header = new EntryHeader(e, best, expanded, std::move(onTap), this);
        m_detail = new HistoryDetail(e, battles, this);
        // The value is set before connecting, so the first layout comes from the explicit place()
        // call, when both children exist.
        m_open->setValue(expanded ? 1 : 0);
        connect(m_open, &AnimationController::valueChanged, this, &EntryBlock::place);
        place();
    }
    void setExpanded(bool expanded)
    {
        // The arrow and the slide have separate controllers, started together with the same
        // duration so that they stay in step.
        m_header->setExpanded(expanded);
        m_open->animateTo(expanded ? 1 : 0, history_card::kTurnMs);
        place();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Same formula as in place(): a header of 80 with a detail of 200 at a quarter open gives
        // 80 + 50 = 130. The two must agree, or the parent layout reserves a different height from
        // the one fixed there.
        return m_header->height() + int(std::round(detailHeight(width) * m_open->value()));
    }
    QSize sizeHint() const override
    {
        // Before the first layout the width is 0, so 360 stands in to give a plausible height.
        const int w = width() > 0 ? width() : 360;
        return {w, heightForWidth(w)};
    }
    QSize minimumSizeHint() const override { return {0, heightForWidth(width() > 0 ? width() : 360)}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        place();
    }

private:
    int detailHeight(int width) const
    {
        // heightForWidth() answers -1 when nothing in the detail depends on the width; the size
        // hint is used then.
        const int h = m_detail->heightForWidth(std::max(1, width));
        return h > 0 ? h : m_detail->sizeHint().height();
    }
    // Runs on every animation step and every resize, since wrapped text can change the detail's
    // height with the width.
    void place()
    {
        const int w = width();
        const int header = m_header->height();
        m_header->setGeometry(0, 0, w, header);
        const int full = detailHeight(w);
        const qreal t = m_open->value();
        // A closed detail is hidden altogether rather than just clipped.
        m_detail->setVisible(t > 0);
        m_detail->setGeometry(0, header, w, full);
        // Fixing the height at the open part is what clips the detail and pushes the entries below
        // it up or down.
        setFixedHeight(header + int(std::round(full * t)));
    }
    AnimationController *m_open;
    EntryHeader *m_header;
    HistoryDetail *m_detail;
};

} // namespace

HistoryDetail::HistoryDetail(const RankedHistoryEntry &entry, const QList<RankedBattle> &battles, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ranked-history-detail"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(10);
    const QList<RankedBattle> inside = history_card::battlesOf(entry, battles);
    // No tiles or lists of zeros: an entry without battles in its window, or without any window,
    // shows only this note.
    if (inside.isEmpty()) {
        column->addWidget(label(L10n::tr("Sem batalhas guardadas desta temporada. O detalhe só existe para o que o app e a "
                                         "API acompanharam.",
                                         "No saved battles from this season. The detail only exists for what the app "
                                         "and the API tracked.",
                                         "Sin batallas guardadas de esta temporada. El detalle solo existe para lo que la "
                                         "app y la API siguieron."),
                                [] { return std::cref(Hub::body(12, Hub::textDim())); }, this));
        return;
    }
    QList<RankedBattle> attacks, defenses;
    // Each battle goes to exactly one side, so the two tile counts add up to the size of inside.
    for (const RankedBattle &b : inside)
        (b.attack ? attacks : defenses).append(b);
    auto sum = [](const QList<RankedBattle> &list) {
        qint64 s = 0;
        for (const RankedBattle &b : list)
            s += b.trophies;
        return s;
    };
    // Equal stretch factors of 1 share the width evenly between the two tiles.
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(8);
    tiles->addWidget(statTile(L10n::tr("Troféus no ataque", "Trophies from attacks", "Trofeos en ataque"), sum(attacks),
                              attacks.size(), this), 1);
    tiles->addWidget(statTile(L10n::tr("Troféus na defesa", "Trophies from defenses", "Trofeos en defensa"),
                              sum(defenses), defenses.size(), this), 1);
    column->addLayout(tiles);
    column->addWidget(armySection(L10n::tr("Top 5 exércitos nos ataques", "Top 5 attack armies", "Top 5 ejércitos en ataque"),
                                  L10n::tr("Nenhum ataque com exército identificado.", "No attack with an identified army.",
                                           "Ningún ataque con ejército identificado."),
                                  history_card::topOf(attacks), this));
    column->addWidget(armySection(L10n::tr("Top 5 exércitos nas defesas", "Top 5 defense armies", "Top 5 ejércitos en defensa"),
                                  L10n::tr("Nenhuma defesa com exército identificado.", "No defense with an identified army.",
                                           "Ninguna defensa con ejército identificado."),
                                  history_card::topOf(defenses), this));
}

HistoryCard::HistoryCard(QList<RankedHistoryEntry> entries, QList<RankedBattle> battles, bool fullscreen, QWidget *parent)
    : QWidget(parent), m_entries(std::move(entries)), m_battles(std::move(battles)), m_fullscreen(fullscreen),
      m_body(new QWidget)
{
    m_column = new QVBoxLayout(m_body);
    m_column->setContentsMargins(0, 0, 0, 0);
    Action maximize;
    // The fullscreen card gets no maximize action of its own, and neither does a card created
    // without entries.
    if (!m_fullscreen && !m_entries.isEmpty()) {
        maximize = [this] {
            // Copies the lists at the moment of the tap. The new card owns its copies, so it
            // doesn't depend on this one, and it starts on the first page with all entries closed.
            const QList<RankedHistoryEntry> entries = m_entries;
            const QList<RankedBattle> battles = m_battles;
            openFullscreen(this, [entries, battles] { return new HistoryCard(entries, battles, true); },
                           [] { return history_card::title(); });
        };
    }
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_card = new Card({[] { return history_card::title(); }, [] { return history_card::subtitle(); }, m_body, maximize,
                       {}, m_fullscreen, false, QStringLiteral("liga-temporadas")});
    outer->addWidget(m_card);
    // Comes last because rebuild() adds to m_column and parents its widgets to m_body.
    rebuild();
}

// Seasons are remembered by id, not by position, so an open entry stays open even if the new list
// shifts it.
void HistoryCard::setData(QList<RankedHistoryEntry> entries, QList<RankedBattle> battles)
{
    m_entries = std::move(entries);
    m_battles = std::move(battles);
    rebuild();
}

int HistoryCard::pages() const
{
    // Rounds up: 11 entries at five a page give (11 + 4) / 5 = 3 pages.
    return m_entries.isEmpty() ? 0 : int((m_entries.size() + history_card::kPerPage - 1) / history_card::kPerPage);
}

int HistoryCard::shownPage() const
{
    const int n = pages();
    // m_page itself is left alone when the list shrinks: with m_page at 2 and a single page left,
    // this answers 0.
    return n <= 0 ? 0 : std::clamp(m_page, 0, n - 1);
}

// Works for a season on another page too: only the set changes, and rebuild() reads it when that
// page is shown.
void HistoryCard::toggle(qint64 leagueSeasonId)
{
    const bool open = !m_expanded.contains(leagueSeasonId);
    if (open)
        m_expanded.insert(leagueSeasonId);
    else
        m_expanded.remove(leagueSeasonId);
    const int first = shownPage() * history_card::kPerPage;
    for (int i = 0; i < m_blocks.size(); ++i) {
        // Block i belongs to entry first + i, the order in which rebuild() appended them. The cast
        // holds because rebuild() puts nothing but EntryBlock objects in m_blocks.
        if (m_entries[first + i].leagueSeasonId == leagueSeasonId)
            static_cast<EntryBlock *>(m_blocks[i])->setExpanded(open);
    }
}

void HistoryCard::rebuild()
{
    // Deletes the blocks and the pager along with their parent, so the pointers to them must be
    // cleared right after. On the first call m_content is null and the delete does nothing.
    delete m_content;
    m_pager = nullptr;
    m_blocks.clear();
    m_content = new QWidget(m_body);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_column->addWidget(m_content);
    if (m_entries.isEmpty()) {
        column->addWidget(new Empty([] { return L10n::tr("Sem histórico de liga ainda.", "No league history yet.",
                                                         "Aún no hay historial de liga."); },
                                    m_content));
        return;
    }
    // Taken over all entries, not just the page, so the bars keep one scale from page to page.
    const qint64 bestTournament = history_card::bestOf(m_entries, true);
    const qint64 bestWeek = history_card::bestOf(m_entries, false);
    const int page = shownPage();
    const int first = page * history_card::kPerPage;
    // The last page may be short: with 11 entries, page index 2 runs from 10 to 11.
    const int last = std::min<int>(first + history_card::kPerPage, int(m_entries.size()));
    for (int i = first; i < last; ++i) {
        const RankedHistoryEntry &e = m_entries[i];
        const qint64 id = e.leagueSeasonId;
        // The lambda captures the id by value, because e refers into m_entries, which setData()
        // replaces.
        auto *block = new EntryBlock(e, m_battles, history_card::isTournament(e) ? bestTournament : bestWeek,
                                     m_expanded.contains(id), [this, id] { toggle(id); }, m_content);
        m_blocks.append(block);
        column->addWidget(block);
    }
    if (pages() > 1) {
        auto *pager = new Pager(page, pages(), [this](int next) {
            m_page = next;
            // rebuild() deletes the pager whose callback is still running, so it is queued until
            // that callback has returned. With this as the context object, the call is dropped if
            // the card is destroyed first.
            QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
        }, m_content);
        m_pager = pager;
        column->addWidget(pager);
    }
}

} // namespace ranked_league_screen
