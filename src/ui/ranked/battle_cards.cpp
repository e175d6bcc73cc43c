/*
 * Builds the attack and defence cards of the ranked screen: plain functions turn battles and
 * summaries into texts and figures, and widgets lay them out. A subclass constructor fills its
 * data and then calls build(), which asks the subclass's virtuals whether there is anything to
 * show and which widget belongs to the current view. A tap on a chip goes through chooseView(),
 * which records the view and queues showView() to replace the widget below the chips. Enlarging
 * the card constructs a second, independent one from copies of the same data, opened on the same
 * view.
 */
#include "ui/ranked/battle_cards.h"

#include "core/l10n.h"
#include "state/ranked_prefs.h"
#include "ui/design/hub.h"
#include "ui/hub/hub_chip.h"
#include "ui/ranked/army_usage_list.h"
#include "services/ranked/ranked_formats.h"
#include "ui/ranked/ranked_shared.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/usage_screen.h"

#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace ranked_league_screen {

// These names are stored in the preferences, reported to the usage screen and used in the chips'
// object names, so they are not translated. Renaming one makes a choice already stored under the
// old name fall back to summary.
QString viewName(BattleView view)
{
    // Summary leaves the switch and shares the final return, so a value outside the enum also
    // yields a name.
    switch (view) {
    case BattleView::stars:
        return QStringLiteral("stars");
    case BattleView::destruction:
        return QStringLiteral("destruction");
    case BattleView::daily:
        return QStringLiteral("daily");
    case BattleView::armies:
        return QStringLiteral("armies");
    case BattleView::summary:
        break;
    }
    return QStringLiteral("summary");
}

// The visible counterpart of viewName(). The text depends on the language, so it must not be
// stored or compared.
QString viewLabel(BattleView view)
{
    switch (view) {
    case BattleView::stars:
        return L10n::tr("Estrelas", "Stars", "Estrellas");
    case BattleView::destruction:
        return L10n::tr("Destruição", "Destruction", "Destrucción");
    case BattleView::daily:
        return L10n::tr("Por dia", "By day", "Por día");
    case BattleView::armies:
        return L10n::tr("Exércitos", "Armies", "Ejércitos");
    case BattleView::summary:
        break;
    }
    return L10n::tr("Resumo", "Summary", "Resumen");
}

// Searches by casting 0 to 4 to BattleView, so the enum values must stay contiguous from zero and
// kBattleViewCount must match them. For example "daily" matches at k = 3, while a view added
// without raising the count could be stored but not found again.
BattleView viewFromName(const std::optional<QString> &name)
{
    if (name) {
        for (int k = 0; k < kBattleViewCount; ++k) {
            if (viewName(BattleView(k)) == *name)
                return BattleView(k);
        }
    }
    return BattleView::summary;
}

namespace battle_cards {

// The index is the star count, so out[3] holds the three-star battles. Battles with 3, 3, 1 and 5
// stars give {0, 1, 0, 3}: the 5 is counted as a 3 instead of writing past the end.
StarCounts starCounts(const QList<RankedBattle> &battles)
{
    StarCounts out{0, 0, 0, 0};
    for (const RankedBattle &b : battles)
        ++out[size_t(std::clamp<qint64>(b.stars, 0, 3))];
    return out;
}

// The dates come from the attacks that carry a timestamp, but the number counts all of them: 24
// attacks of which 20 are dated still read as 24. With no dated attack the text has neither number
// nor dates.
QString attackSubtitle(const QList<RankedBattle> &attacks)
{
    QList<RankedInstant> times;
    for (const RankedBattle &b : attacks) {
        if (b.timestamp)
            times.append(*b.timestamp);
    }
    if (times.isEmpty()) {
        return L10n::tr("Ataques ranqueados recentes", "Recent ranked attacks",
                        "Ataques recientes en batallas competitivas");
    }
    // The battles may come in any order; sorting makes first() the oldest and last() the newest.
    std::sort(times.begin(), times.end());
    return L10n::tr("Últimos", "Last", "Últimos") + QLatin1Char(' ') + QString::number(attacks.size()) +
           QLatin1Char(' ') + battleWord(false) + QStringLiteral(" · ") + dm(times.first()) + QStringLiteral(" → ") +
           dm(times.last());
}

// Unlike the attack subtitle, nothing is computed from battles here: count and both ends come from
// the summary. If either end is missing the general text is used, since both are dereferenced
// below.
QString defenseSubtitle(const RankedDefenseSummary &summary)
{
    if (!summary.from || !summary.to) {
        return L10n::tr("Defesas ranqueadas recentes", "Recent ranked defenses",
                        "Defensas recientes en batallas competitivas");
    }
    return L10n::tr("Últimas", "Last", "Últimas") + QLatin1Char(' ') + QString::number(summary.count) +
           QLatin1Char(' ') + L10n::tr("defesas", "defenses", "defensas") + QStringLiteral(" · ") + dm(*summary.from) +
           QStringLiteral(" → ") + dm(*summary.to);
}

std::optional<QString> mostDangerous(const QList<RankedArmyUsage> &armies)
{
    // Points into the caller's list, which stays alive and unchanged during the call, so no army
    // is copied.
    const RankedArmyUsage *held = nullptr;
    double heldRate = 0;
    for (const RankedArmyUsage &a : armies) {
        // One meeting says little, as a single three-star attack would already rate 100%. The
        // check also keeps a zero count out of the division below.
        if (a.count < 2)
            continue;
        const double rate = double(a.threeStars) * 100.0 / double(a.count);
        // The strict comparison lets the earlier army win a tie: 2 of 4 and then 3 of 6 are both
        // 50%, and the first stays. The test for no held army accepts the first candidate whatever
        // its rate.
        if (!held || rate > heldRate) {
            held = &a;
            heldRate = rate;
        }
    }
    if (!held)
        return std::nullopt;
    return L10n::tr("Mais perigoso contra a sua base", "Most dangerous against your base", "Más peligroso contra tu base") +
           QStringLiteral(": ") + held->label + QStringLiteral(" (3★ ") + L10n::tr("em", "in", "en") + QLatin1Char(' ') +
           pct(heldRate) + QLatin1Char(' ') + L10n::tr("de", "of", "de") + QLatin1Char(' ') +
           QString::number(held->count) + QLatin1Char(' ') + L10n::tr("ataques", "attacks", "ataques") +
           QLatin1Char(')');
}

// The first three figures are averaged over the attacks, the trophies are a plain sum. Two attacks
// with 3★, 100%, +30 and 2★, 80%, +20 give 50% with three stars, 2.5 stars, 90% destruction and 50
// trophies.
QList<std::pair<QString, QString>> attackFigures(const QList<RankedBattle> &attacks)
{
    // At least 1, so an empty list gives zeros instead of a division by zero.
    const double n = double(std::max<qsizetype>(attacks.size(), 1));
    const StarCounts counts = starCounts(attacks);
    qint64 stars = 0;
    qint64 destruction = 0;
    qint64 trophies = 0;
    for (const RankedBattle &b : attacks) {
        stars += b.stars;
        destruction += b.destruction;
        trophies += b.trophies;
    }
    return {{pct(double(counts[3]) * 100.0 / n), L10n::tr("ataques com 3★", "attacks with 3★", "ataques con 3★")},
            {dec(double(stars) / n), L10n::tr("★ por ataque", "★ per attack", "★ por ataque")},
            {pct(double(destruction) / n), L10n::tr("destruição média", "average destruction", "destrucción media")},
            {signedNum(trophies), L10n::tr("troféus nos ataques", "trophies from attacks", "trofeos en ataques")}};
}

// The averages arrive ready in the summary. Only the trophies are reworked: the sign moves into
// the label, so -120 is shown as 120 with "trophies lost", and zero counts as kept.
QList<std::pair<QString, QString>> defenseFigures(const RankedDefenseSummary &s)
{
    const bool lost = s.trophiesKept < 0;
    return {{pct(s.holdRate), L10n::tr("defesas sem 3★", "defenses without 3★", "defensas sin 3★")},
            {dec(s.avgStarsConceded),
             L10n::tr("★ cedidas por defesa", "★ conceded per defense", "★ cedidas por defensa")},
            {pct(s.avgDestructionConceded), L10n::tr("destruição média", "average destruction", "destrucción media")},
            {num(double(lost ? -s.trophiesKept : s.trophiesKept)),
             lost ? L10n::tr("troféus perdidos", "trophies lost", "trofeos perdidos")
                  : L10n::tr("troféus mantidos", "trophies kept", "trofeos mantenidos")}};
}

} // namespace battle_cards

namespace {

// TextLabel takes a function for its text. This one returns the string captured at creation, so a
// change of language does not reach it until the view is built again.
TextLabel *fixedText(const QString &text, TextLabel::StyleFn style, QWidget *parent)
{
    auto *l = new TextLabel([text] { return text; }, std::move(style), parent);
    return l;
}

QWidget *figures(const QList<std::pair<QString, QString>> &list, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *flow = new FlowLayout(28, 12, row);
    for (const auto &[value, label] : list)
        flow->addWidget(new Figure(value, label, row));
    return row;
}

// Adds only the gap above the heading; the callers choose the space below it.
void caption(QVBoxLayout *column, const QString &text, QWidget *parent)
{
    column->addSpacing(16);
    column->addWidget(fixedText(text, [] { return std::cref(Hub::title(13)); }, parent));
}

} // namespace

// The fixed size policy and the single-line labels keep each figure whole, so a narrow card wraps
// entire figures to the next row and not the words inside them.
Figure::Figure(const QString &value, const QString &label, QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // A lambda without a declared return type would return a copy of the style; std::cref makes it
    // return a reference to the one Hub holds.
    TextLabel *v = fixedText(value, [] { return std::cref(Hub::number(26)); }, this);
    v->setMaxLines(1);
    column->addWidget(v);
    TextLabel *l = fixedText(label, [] { return std::cref(Hub::body(11)); }, this);
    l->setMaxLines(1);
    column->addWidget(l);
}

// Nothing is built here, because a virtual call from a base constructor does not reach the
// subclass and the subclass's data is not set yet.
BattleCardBase::BattleCardBase(bool defense, std::optional<QString> suffix, std::optional<BattleView> initial,
                               bool fullscreen, QWidget *parent)
    : QWidget(parent), m_defense(defense), m_suffix(std::move(suffix)), m_fullscreen(fullscreen)
{
    // An explicit view wins over the stored one; attack and defence have separate preference keys.
    m_view = initial ? *initial
                     : viewFromName(RankedPrefs::get(defense ? RankedPrefs::kDefenseView : RankedPrefs::kAttackView));
}

QString BattleCardBase::titleText() const
{
    QString title = m_defense ? L10n::tr("Defesa", "Defense", "Defensa") : L10n::tr("Ataque", "Attack", "Ataque");
    if (m_suffix)
        title += QStringLiteral(" · ") + *m_suffix;
    return title;
}

QString BattleCardBase::subtitleText() const
{
    return subtitle();
}

// Must run once, from the subclass constructor, after the members that dataPresent(), subtitle()
// and makeView() read have been filled. Without data the body is just the empty text: there are no
// chips and m_viewBox stays null, which showView() checks for.
void BattleCardBase::build()
{
    m_hasData = dataPresent();
    m_body = new QWidget;
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!m_hasData) {
        const QString text = emptyText();
        column->addWidget(new Empty([text] { return text; }, m_body));
    } else {
        auto *chipRow = new QWidget(m_body);
        auto *flow = new FlowLayout(0, 8, chipRow);
        for (int k = 0; k < kBattleViewCount; ++k) {
            const BattleView v = BattleView(k);
            auto *chip = new HubChip([v] { return viewLabel(v); }, v == m_view, [this, v] { chooseView(v); }, chipRow);
            chip->setObjectName(QStringLiteral("view-") + viewName(v));
            // Appended in enum order, because chooseView() takes a chip's index as its view.
            m_chips.append(chip);
            flow->addWidget(chip);
        }
        column->addWidget(chipRow);
        column->addSpacing(12);
        // The view gets a layout of its own, so replacing it leaves the chip row and the spacing
        // above untouched. It must exist before showView() is called.
        m_viewBox = new QVBoxLayout;
        m_viewBox->setContentsMargins(0, 0, 0, 0);
        column->addLayout(m_viewBox);
        showView();
    }
    Card::Fields fields;
    // The closures are handed to the Card, so they hold a guarded pointer that turns null once
    // this widget is destroyed, and then return an empty text or do nothing.
    QPointer<BattleCardBase> self(this);
    fields.title = [self] { return self ? self->titleText() : QString(); };
    fields.subtitle = [self] { return self ? self->subtitleText() : QString(); };
    fields.body = m_body;
    // A fullscreen copy gets no maximize action, so it cannot open a further copy of itself, and
    // neither does a card without data.
    if (!m_fullscreen && m_hasData)
        fields.maximize = [self] {
            if (self)
                self->openCopy();
        };
    fields.fullscreen = m_fullscreen;
    fields.captureName = m_defense ? QStringLiteral("liga-defesa") : QStringLiteral("liga-ataque");
    m_card = new Card(std::move(fields));
    m_usage = new UsageScreen(m_defense ? QStringLiteral("ranked_defenses") : QStringLiteral("ranked_attacks"), m_card,
                              this);
    // Reports the starting view, since chooseView() runs only on a later choice.
    m_usage->setSub(viewName(m_view));
    m_usage->setLoading(false);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_usage);
}

// The enclosing tab is looked up here and not in the constructor, because the card may not yet sit
// in its final parent chain when it is built.
void BattleCardBase::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events repeat, for instance on each return to a page. The flag keeps the signal from
    // being connected a second time.
    if (m_followsTab || !m_usage)
        return;
    m_followsTab = true;
    // Walks outwards and stops at the nearest TabActive, so with nested tabs the innermost one
    // counts.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *tab = qobject_cast<TabActive *>(w)) {
            connect(tab, &TabActive::activeChanged, m_usage, &UsageScreen::setActive);
            break;
        }
    }
    // The signal reports only later changes, so the present state has to be read once as well.
    m_usage->setActive(TabActive::of(this));
}

// m_view is set at once but drawn later. If two views are chosen before the event loop runs, both
// queued calls read the last one. The queued call has this card as its context, so Qt drops it if
// the card is destroyed first.
void BattleCardBase::chooseView(BattleView view)
{
    // Without data the stored preference is left as it is too.
    if (!m_hasData)
        return;
    m_view = view;
    for (int k = 0; k < m_chips.size(); ++k)
        m_chips[k]->setSelected(BattleView(k) == view);
    if (m_usage)
        m_usage->setSub(viewName(view));
    // A fullscreen copy writes the same key, so a choice made there is what the next card without
    // an explicit view starts with. The card it was opened from keeps its own view.
    RankedPrefs::set(m_defense ? RankedPrefs::kDefenseView : RankedPrefs::kAttackView, viewName(view));
    // The chip is still handling its tap: the view changes after it returns.
    QMetaObject::invokeMethod(this, [this] { showView(); }, Qt::QueuedConnection);
}

void BattleCardBase::showView()
{
    if (!m_viewBox)
        return;
    // Null on the first call, which delete accepts. Destroying a widget also takes it out of its
    // layout, so the old and new views are never in the box together. The deletion is immediate,
    // which is why a chip's tap must not call this directly.
    delete m_viewWidget;
    m_viewWidget = makeView(m_view);
    // makeView() returns a widget without a parent; from here the body owns it.
    m_viewWidget->setParent(m_body);
    m_viewBox->addWidget(m_viewWidget);
}

AttackCard::AttackCard(std::optional<QString> suffix, QList<RankedBattle> battles, QList<RankedArmyUsage> armies,
                       std::optional<BattleView> initial, bool fullscreen, QWidget *parent)
    : BattleCardBase(false, std::move(suffix), initial, fullscreen, parent), m_battles(std::move(battles)),
      m_armies(std::move(armies))
{
    // The full list is kept beside the filtered one, because openCopy() passes it to a new card
    // that filters it again.
    for (const RankedBattle &b : m_battles) {
        if (b.attack)
            m_attacks.append(b);
    }
    // Last, since dataPresent() looks at m_attacks: built any earlier, the card would show its
    // empty text.
    build();
}

QString AttackCard::subtitle() const
{
    return battle_cards::attackSubtitle(m_attacks);
}

QString AttackCard::emptyText() const
{
    return L10n::tr("Nenhum ataque ranqueado no battlelog recente.", "No ranked attacks in the recent battle log.",
                    "No hay ataques en batallas competitivas en el registro reciente.");
}

// Makes a new widget on every call, so state inside a view, such as the metric picked in the army
// list, is lost when the view changes.
QWidget *AttackCard::makeView(BattleView view)
{
    switch (view) {
    case BattleView::stars:
        return new StarsDonut(battle_cards::starCounts(m_attacks), false);
    case BattleView::destruction:
        return new DestructionHistogram(m_attacks, false);
    case BattleView::daily:
        return new DailyBattleChart(m_attacks, false);
    case BattleView::armies:
        // The army view has the metric selector; the list at the end of the summary is made
        // without it and so stays on usage.
        return new ArmyUsageList(m_armies, false, true);
    case BattleView::summary:
        break;
    }
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("attack-summary"));
    auto *column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(figures(battle_cards::attackFigures(m_attacks), w));
    caption(column, L10n::tr("Estrelas feitas", "Stars earned", "Estrellas logradas"), w);
    column->addSpacing(6);
    // The flag runs opposite to the donut's: for attacks StarsBar gets true and StarsDonut false,
    // for defences the reverse.
    column->addWidget(new StarsBar(battle_cards::starCounts(m_attacks), true, w));
    caption(column, L10n::tr("Exércitos de ataque", "Attack armies", "Ejércitos de ataque"), w);
    column->addWidget(fixedText(L10n::tr("Composições usadas nos ataques ranqueados recentes (sem o CV). Toque para ver e "
                                         "copiar.",
                                         "Compositions used in recent ranked attacks (without CC). Tap to view and copy.",
                                         "Composiciones usadas en ataques recientes de batallas competitivas (sin CC). "
                                         "Toca para ver y copiar."),
                                [] { return std::cref(Hub::body(11)); }, w));
    column->addSpacing(6);
    column->addWidget(new ArmyUsageList(m_armies, false, false, w));
    return w;
}

// The members are first copied into locals so that the closures capture values and not this card,
// which may be gone when they run. Passing the current view makes the copy open on it and not on
// the stored preference. Title and subtitle are fixed as they read now.
void AttackCard::openCopy()
{
    const auto suffix = m_suffix;
    const auto battles = m_battles;
    const auto armies = m_armies;
    const BattleView current = view();
    const QString title = titleText();
    const QString sub = subtitleText();
    openFullscreen(
        this, [=] { return new AttackCard(suffix, battles, armies, current, true); }, [title] { return title; },
        [sub] { return sub; });
}

// Two sources are kept: the summary supplies the figures, the star counts and the decision whether
// there is data, while the filtered battles feed the histogram and the daily chart.
DefenseCard::DefenseCard(std::optional<QString> suffix, RankedDefenseSummary summary, QList<RankedArmyUsage> armies,
                         QList<RankedBattle> battles, std::optional<BattleView> initial, bool fullscreen,
                         QWidget *parent)
    : BattleCardBase(true, std::move(suffix), initial, fullscreen, parent), m_summary(summary),
      m_armies(std::move(armies)), m_battles(std::move(battles))
{
    for (const RankedBattle &b : m_battles) {
        if (!b.attack)
            m_defenses.append(b);
    }
    build();
}

QString DefenseCard::subtitle() const
{
    return battle_cards::defenseSubtitle(m_summary);
}

QString DefenseCard::emptyText() const
{
    return L10n::tr("Nenhuma defesa ranqueada no battlelog recente.", "No ranked defenses in the recent battle log.",
                    "No hay defensas en batallas competitivas en el registro reciente.");
}

QWidget *DefenseCard::makeView(BattleView view)
{
    // Ordered from zero to three stars, the same indexing as starCounts(), so the donut and the
    // bar can serve both cards.
    const StarCounts conceded{m_summary.zeroStarsConceded, m_summary.oneStarConceded, m_summary.twoStarsConceded,
                              m_summary.threeStarsConceded};
    switch (view) {
    case BattleView::stars:
        return new StarsDonut(conceded, true);
    case BattleView::destruction:
        return new DestructionHistogram(m_defenses, true);
    case BattleView::daily:
        return new DailyBattleChart(m_defenses, true);
    case BattleView::armies:
        return new ArmyUsageList(m_armies, true, true);
    case BattleView::summary:
        break;
    }
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("defense-summary"));
    auto *column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(figures(battle_cards::defenseFigures(m_summary), w));
    caption(column, L10n::tr("Estrelas cedidas", "Stars conceded", "Estrellas cedidas"), w);
    column->addSpacing(6);
    column->addWidget(new StarsBar(conceded, false, w));
    // The line and its spacing are added only if some army was met at least twice; otherwise the
    // next caption follows the bar directly.
    if (const auto danger = battle_cards::mostDangerous(m_armies)) {
        column->addSpacing(10);
        const QString text = *danger;
        auto *line = new InfoLine(QStringLiteral("warning_amber_rounded"), [text] { return text; }, w);
        line->setObjectName(QStringLiteral("most-dangerous"));
        column->addWidget(line);
    }
    caption(column, L10n::tr("Exércitos que te atacaram", "Armies that attacked you", "Ejércitos que te atacaron"), w);
    column->addWidget(fixedText(L10n::tr("Agrupados pelas duas tropas principais do atacante.",
                                         "Grouped by the attacker's two main troops.",
                                         "Agrupados por las dos tropas principales del atacante."),
                                [] { return std::cref(Hub::body(11)); }, w));
    column->addSpacing(6);
    column->addWidget(new ArmyUsageList(m_armies, true, false, w));
    return w;
}

// As for attacks, only copied values go into the closures. The summary has to be passed along with
// the battles, because the new card does not derive it from them.
void DefenseCard::openCopy()
{
    const auto suffix = m_suffix;
    const auto summary = m_summary;
    const auto armies = m_armies;
    const auto battles = m_battles;
    const BattleView current = view();
    const QString title = titleText();
    const QString sub = subtitleText();
    openFullscreen(
        this, [=] { return new DefenseCard(suffix, summary, armies, battles, current, true); },
        [title] { return title; }, [sub] { return sub; });
}

} // namespace ranked_league_screen
