/*
 * Draws the scouting card of one clan member and arranges many such cards in a grid that builds
 * its rows as they are needed. A card's content is disposable: a change of config, expansion or
 * team data goes through rebuild(), which swaps the full or the locked version into a lasting
 * frame. The pattern summary is cached by the addresses of the attacks and the team it came from,
 * so a rebuild alone does not recompute it. The grid makes one Team from the recent wars, shares
 * it among its cards and keeps the cards when the number of columns changes. Its rows go from
 * relayout() to fill(), which builds at once what must be seen and leaves the rest to a zero
 * timer.
 */
#include "ui/analytics/player_scouting_card.h"

#include "core/l10n.h"
#include "ui/analytics/ovr_sheet.h"
#include "ui/capture/card_maximize_button.h"
#include "ui/components/cards.h"
#include "ui/components/clear_scroll.h"
#include "ui/components/painted_box.h"
#include "ui/components/result_marks.h"
#include "ui/design/app_text.h"
#include "ui/design/hub.h"
#include "ui/design/scroll_bar_style.h"
#include "ui/hub/hub_flex_weight_row.h"
#include "ui/hub/hub_message.h"
#include "ui/widgets/color_mix.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/text_label.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using scouting_rules::PatternSummary;

namespace {

// The text is captured by value, so a label shows the string it was built with until rebuild()
// replaces it. A maxLines of 0 leaves TextLabel's own line setting untouched.
TextLabel *label(QString text, std::function<const TextStyle &()> style, int maxLines = 0)
{
    auto *l = new TextLabel([text] { return text; }, std::move(style));
    if (maxLines > 0)
        l->setMaxLines(maxLines);
    return l;
}

// A 1 px hairline.
class Hairline : public QWidget {
public:
    Hairline() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Hub::outline()); }
};

// The locked card's progress bar: a 6 px track with the filled share in the accent.
class ProgressBar : public QWidget {
public:
    // The fraction is a share from 0 to 1 and is fixed for the life of the bar; progress changes
    // by building a new card.
    explicit ProgressBar(double fraction) : m_fraction(fraction) { setFixedHeight(6); }
    double fraction() const { return m_fraction; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(Hub::surfaceHi());
        const QRectF r(rect());
        p.drawRoundedRect(r, 3, 3);
        // At zero nothing is drawn over the track. Otherwise the fill has the track's height and
        // radius, so its ends match: a share of 0.6 on a bar 200 wide fills 120.
        if (m_fraction > 0) {
            p.setBrush(Hub::accent());
            p.drawRoundedRect(QRectF(r.left(), r.top(), r.width() * m_fraction, r.height()), 3, 3);
        }
    }

private:
    double m_fraction;
};

// A panel with a left border in a colour.
class TileFrame : public QWidget {
public:
    explicit TileFrame(std::function<QColor()> color) : m_color(std::move(color)) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        // One colour serves both parts: first the whole tile in an 8% tint, then the 3 px bar at
        // full strength on top. In the other order the tint would lie over the bar.
        p.setBrush(faded(m_color(), 0.08));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
        p.setBrush(m_color());
        p.drawRoundedRect(QRectF(0, 0, 3, height()), 1.5, 1.5);
    }

private:
    std::function<QColor()> m_color;
};

// The key figures in one painted piece: each line's label at the left, its value at the right.
class StatTable : public QWidget {
public:
    explicit StatTable(QList<scouting_rules::StatLine> lines) : m_lines(std::move(lines))
    {
        setObjectName(QStringLiteral("scouting_stats"));
        // The class is private to this file and has no Q_OBJECT, so the number of lines is
        // published as a dynamic property that can be read through a plain QWidget.
        setProperty("lines", int(m_lines.size()));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF label(Hub::body(13).font), value(Hub::title(13).font);
        qreal w = 0;
        // The width is that of the widest line, with 16 px between label and value. A label of 120
        // and a value of 40 ask for 176; painting keeps the same gap, so at that width the label
        // still fits uncut.
        for (const scouting_rules::StatLine &l : m_lines)
            w = std::max(w, label.horizontalAdvance(l.label) + 16 + value.horizontalAdvance(l.value));
        return {int(std::ceil(w)), int(std::ceil(rowHeight() * qreal(m_lines.size())))};
    }
    // The minimum width is 0, so a long label cannot force the card wider; it is shortened in
    // paintEvent() instead. The height stays at the full hint because rows are never dropped.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const TextStyle &label = Hub::body(13, Hub::textDim());
        const TextStyle &value = Hub::title(13);
        const qreal h = rowHeight();
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            const QRectF row(0, qreal(i) * h, width(), h);
            p.setFont(value.font);
            p.setPen(value.color);
            // The value is measured first because it is drawn in full; the label gets what is
            // left. In a width of 300 a value of 60 leaves 300 - 60 - 16 = 224 for the label.
            const qreal vw = QFontMetricsF(value.font).horizontalAdvance(m_lines[i].value);
            p.drawText(row, Qt::AlignRight | Qt::AlignVCenter, m_lines[i].value);
            p.setFont(label.font);
            p.setPen(label.color);
            // In a very narrow table the remainder would be negative, so it is held at 0.
            const QString text = QFontMetricsF(label.font).elidedText(m_lines[i].label, Qt::ElideRight,
                                                                       std::max<qreal>(0, width() - vw - 16));
            p.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, text);
        }
    }

private:
    static qreal rowHeight()
    {
        // The taller of the two fonts sets the row height, plus 6 px of air. sizeHint() and
        // paintEvent() both use this value, so the painted rows fill the height that was asked
        // for.
        return std::max(QFontMetricsF(Hub::body(13).font).height(), QFontMetricsF(Hub::title(13).font).height()) + 6;
    }

    QList<scouting_rules::StatLine> m_lines;
};

QWidget *insightBlock(const QString &icon, const QString &title, const QString &text, std::function<QColor()> color)
{
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("scouting_insight"));
    auto *row = new QHBoxLayout(block);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(10);
    row->addWidget(new GlyphIcon(icon, 20, color), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(label(title, [] () -> const TextStyle & { return AppText::body(Hub::text(), true); }));
    auto *body = label(text, [] () -> const TextStyle & { return Hub::body(12, Hub::textDim()); });
    body->setObjectName(QStringLiteral("scouting_insight_text"));
    column->addWidget(body);
    row->addLayout(column, 1);
    return block;
}

// Returns a function instead of a colour, so that tile, icon, title and badge can ask Hub again
// when they paint. Kinds other than problem and strength fall to the info colour; kindIcon()
// divides them the same way and has to stay in step.
std::function<QColor()> kindColor(player_patterns::PatternKind kind)
{
    using player_patterns::PatternKind;
    switch (kind) {
    case PatternKind::problem:
        return [] { return Hub::warn(); };
    case PatternKind::strength:
        return [] { return Hub::good(); };
    default:
        return [] { return Hub::info(); };
    }
}

QString kindIcon(player_patterns::PatternKind kind)
{
    using player_patterns::PatternKind;
    switch (kind) {
    case PatternKind::problem:
        return QStringLiteral("warning_amber_rounded");
    case PatternKind::strength:
        return QStringLiteral("bolt");
    default:
        return QStringLiteral("info_outline");
    }
}

QWidget *patternTile(const player_patterns::PlayerPattern &pattern)
{
    const auto color = kindColor(pattern.kind);
    auto *tile = new TileFrame(color);
    tile->setObjectName(QStringLiteral("scouting_pattern"));
    auto *column = new QVBoxLayout(tile);
    // The left margin is 2 px wider than the right one, because the 3 px bar is painted inside the
    // tile and takes part of it.
    column->setContentsMargins(14, 10, 12, 10);
    column->setSpacing(6);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new GlyphIcon(kindIcon(pattern.kind), 18, color), 0, Qt::AlignVCenter);
    head->addWidget(label(pattern.title, [color]() -> const TextStyle & { return Hub::title(13, color()); }, 2), 1);
    // Badge and tip are both optional: an empty badge leaves out the pill, and an unset tip leaves
    // out the last line, so neither leaves an empty gap.
    if (!pattern.badge.isEmpty()) {
        auto *pill = new PaintedBox([color] { return faded(color(), 0.16); }, 10);
        auto *pillBox = new QHBoxLayout(pill);
        pillBox->setContentsMargins(8, 2, 8, 2);
        pillBox->addWidget(label(pattern.badge, [color]() -> const TextStyle & { return Hub::title(11, color()); }));
        head->addWidget(pill, 0, Qt::AlignVCenter);
    }
    column->addLayout(head);
    column->addWidget(label(pattern.text, [] () -> const TextStyle & { return Hub::body(12, Hub::textDim()); }));
    if (pattern.tip) {
        auto *tip = new QHBoxLayout;
        tip->setSpacing(6);
        tip->addWidget(new GlyphIcon(QStringLiteral("track_changes"), 16, [] { return Hub::info(); }), 0, Qt::AlignTop);
        tip->addWidget(label(*pattern.tip, [] () -> const TextStyle & { return Hub::body(12, Hub::text()); }), 1);
        column->addLayout(tip);
    }
    return tile;
}

QWidget *patternList(const PatternSummary &s)
{
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("scouting_patterns"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *head = label(scouting_rules::patternHead(s), [] () -> const TextStyle & { return Hub::caption(Hub::textDim()); });
    head->setObjectName(QStringLiteral("scouting_pattern_head"));
    column->addWidget(head);
    for (const player_patterns::PlayerPattern &p : s.patterns)
        column->addWidget(patternTile(p));
    return list;
}

// The gold OVR pill with its info icon.
QWidget *ovrPill(const ClanMemberScouting &m, QWidget *context)
{
    // The click handler lives in the pill and may run long after this call, so it watches the
    // context through a QPointer and owns a copy of the member. A QCoro task starts at the call
    // and runs on when its Task object is destroyed, so dropping it at once does not close the
    // sheet.
    QPointer<QWidget> ctx(context);
    auto *pill = new PaintedBox([] { return Hub::gold(); }, 14, {}, 1, [ctx, m] {
        if (ctx)
            auto task = visual_analytics_widgets::showOvrExplanationModal(ctx, m);
    });
    pill->setObjectName(QStringLiteral("scouting_ovr"));
    pill->setToolTip(scouting_rules::ovrTooltip(m));
    pill->setAccessibleName(scouting_rules::ovrBadge(m));
    auto *row = new QHBoxLayout(pill);
    row->setContentsMargins(10, 4, 8, 4);
    row->setSpacing(4);
    row->addWidget(label(scouting_rules::ovrBadge(m), [] () -> const TextStyle & { return Hub::number(16, Hub::onGold()); }));
    row->addWidget(new GlyphIcon(QStringLiteral("info_outline"), 14, [] { return Hub::onGold(); }), 0, Qt::AlignVCenter);
    return pill;
}

} // namespace

// The frame and m_box are made once and stay for the card's life; what rebuild() replaces is the
// single content widget inside m_box.
PlayerScoutingCard::PlayerScoutingCard(Config config, QWidget *parent) : QWidget(parent), m_config(std::move(config))
{
    setObjectName(QStringLiteral("player_scouting_card"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *host = new QWidget;
    m_box = new QVBoxLayout(host);
    m_box->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AppCard(host, QMargins(18, 16, 18, 16)));
    // m_box must exist before this call, since a wait that has already finished may reach
    // rebuild() before listenTeam() returns.
    listenTeam();
    rebuild();
}

void PlayerScoutingCard::setConfig(Config config)
{
    // Compared before m_config is overwritten, because it needs both the old and the new wait. The
    // same wait passed again does not start another listener; a config without a wait starts none
    // either.
    const bool newWait = config.teamWars && !(m_config.teamWars && m_config.teamWars->isSameAs(*config.teamWars));
    m_config = std::move(config);
    if (newWait)
        listenTeam();
    rebuild();
}

// Until the first toggle the config decides. After it m_expanded holds the user's choice, which
// setConfig() leaves alone, so new data does not fold or unfold the card.
bool PlayerScoutingCard::isExpanded() const
{
    return m_expanded.value_or(m_config.initiallyExpanded);
}

void PlayerScoutingCard::toggle()
{
    m_expanded = !isExpanded();
    rebuild();
}

// A team given in the config wins over the one the card worked out from its own wait. The result
// is null as long as there is neither, and callers must pass that on as a valid case.
const scouting_rules::Team *PlayerScoutingCard::teamInUse() const
{
    return m_config.team ? m_config.team.get() : m_ownTeam.get();
}

void PlayerScoutingCard::listenTeam()
{
    if (!m_config.teamWars)
        return;
    // Numbers the listeners so that a late one can tell it has been replaced: if wait 1 is pending
    // and setConfig() starts wait 2, the counter is 2 when wait 1 ends and its result is dropped.
    const int ticket = ++m_listen;
    QPointer<PlayerScoutingCard> self(this);
    // The lambda captures nothing on purpose. The closure is a temporary that is gone after this
    // statement, while the coroutine may still be suspended; parameters are copied into the
    // coroutine's frame and live as long as it does, captures would not.
    [](QPointer<PlayerScoutingCard> self, WarsTask task, int ticket) -> QCoro::Task<void> {
        QList<RecentClanWar> wars;
        try {
            wars = co_await task;
        } catch (...) {
            // A failed wait ends quietly: the card keeps the team and the content it has.
            co_return;
        }
        // The card may have been deleted or given another config during the wait. The QPointer is
        // tested first, as the other conditions read members of the card.
        if (!self || self->m_listen != ticket || !self->m_config.teamWars || !self->m_config.teamWars->isSameAs(task))
            co_return;
        // The new Team is built while the old one still exists, so its address differs from the
        // one it replaces and patternInfo() sees the change in the rebuild that follows.
        self->m_ownTeam = std::make_shared<const scouting_rules::Team>(
            player_patterns::PlayerPatterns::teamFrom(wars, self->m_config.member.tag));
        self->rebuild();
    }(self, *m_config.teamWars, ticket);
}

// Needs m_config.attacks to be set, since it dereferences it; fullCard() tests this first. The
// reference points into the cache and holds until the next recomputation or reset.
const PatternSummary &PlayerScoutingCard::patternInfo()
{
    const scouting_rules::Team *team = teamInUse();
    const void *attacksKey = m_config.attacks.get();
    // The keys are addresses, not contents, so new data must come as a new object; changing a list
    // in place would go unnoticed. A toggle leaves both addresses as they are and gets the stored
    // summary back.
    if (!m_summary || m_summaryAttacks != attacksKey || m_summaryTeam != team) {
        m_summary = scouting_rules::patternInfo(m_config.member.tag, *m_config.attacks, team);
        m_summaryAttacks = attacksKey;
        m_summaryTeam = team;
        ++m_summaryRuns;
    }
    return *m_summary;
}

void PlayerScoutingCard::rebuild()
{
    // The old content is hidden at once but deleted later, because a rebuild may be started by a
    // signal from a widget inside it. Taking it out of the layout first keeps old and new from
    // sharing the space.
    if (m_content) {
        m_box->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
    }
    // These point into the content that is going away. They are cleared before the new card is
    // built because the builders set only what they create: a locked card has no badge or toggle,
    // and a card without onOpen has no open button.
    m_badge = m_toggle = m_open = nullptr;
    m_content = scouting_rules::locked(m_config.member) ? lockedCard() : fullCard();
    m_box->addWidget(m_content);
    // At once, not after the layout's queued show: what a rebuild shows is there when it returns.
    if (isVisible())
        m_content->show();
}

QWidget *PlayerScoutingCard::fullCard()
{
    const ClanMemberScouting &m = m_config.member;
    auto *card = new QWidget;
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *heading = label(scouting_rules::heading(m, m_config.showTag, m_config.title),
                          [] () -> const TextStyle & { return Hub::title(16); }, 1);
    heading->setObjectName(QStringLiteral("scouting_heading"));
    titles->addWidget(heading);
    if (m_config.showTag)
        titles->addWidget(label(scouting_rules::tagLine(m), [] () -> const TextStyle & { return Hub::caption(Hub::textDim()); }, 1));
    head->addLayout(titles, 1);
    m_badge = ovrPill(m, this);
    head->addWidget(m_badge, 0, Qt::AlignTop);
    column->addLayout(head);
    column->addWidget(new Hairline);

    column->addWidget(new StatTable(scouting_rules::stats(m)));

    if (isExpanded()) {
        // The bar takes three groups, so high and low two-star attacks are added together: 3 high
        // and 2 low count as 5.
        column->addWidget(new ResultBar(int(m.triples), int(m.highTwos + m.lowTwos), int(m.fails), int(m.attacks)));
        auto *legend = label(scouting_rules::legend(m), [] () -> const TextStyle & { return Hub::caption(Hub::textDim()); });
        legend->setObjectName(QStringLiteral("scouting_legend"));
        column->addWidget(legend);
        // The summary is asked for only in an expanded card, so a folded one does no pattern work.
        // There are three outcomes below: patterns found, no attack list at all, and a list in
        // which no pattern was found.
        const PatternSummary *summary = m_config.attacks ? &patternInfo() : nullptr;
        if (summary && !summary->patterns.isEmpty()) {
            column->addWidget(patternList(*summary));
        } else if (!m_config.attacks) {
            // Drops the summary of an earlier attack list, so that attacks arriving later are
            // evaluated afresh.
            m_summary.reset();
            const scouting_rules::Insights in = scouting_rules::generateTacticalInsights(m);
            column->addWidget(insightBlock(QStringLiteral("bolt"), L10n::tr("Ponto forte real", "Key strength", "Punto fuerte clave"),
                                           in.strength, [] { return Hub::good(); }));
            column->addWidget(insightBlock(QStringLiteral("warning_amber_rounded"),
                                           L10n::tr("Diagnóstico tático & erros", "Tactical diagnosis & risks",
                                                    "Diagnóstico táctico y riesgos"),
                                           in.risk, [] { return Hub::warn(); }));
            column->addWidget(insightBlock(QStringLiteral("track_changes"),
                                           L10n::tr("Plano de ação construtivo", "Constructive action plan",
                                                    "Plan de acción constructivo"),
                                           in.action, [] { return Hub::info(); }));
        } else {
            // This branch is reached only with an attack list present, so summary is not null
            // here.
            column->addWidget(insightBlock(QStringLiteral("info_outline"), QStringLiteral("Feedback"),
                                           scouting_rules::feedbackText(summary->hard), [] { return Hub::info(); }));
        }
    }

    // A card stretched to its row's height keeps its content at the top and its buttons at the foot.
    column->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // Icon and text are chosen once for this button. They need no update on a click, because
    // toggle() rebuilds the card and with it the button.
    const bool expanded = isExpanded();
    auto *toggle = new MessageButton(MessageButton::Look::outlined,
                                     expanded ? QStringLiteral("visibility_off") : QStringLiteral("analytics"),
                                     expanded ? L10n::tr("Ocultar Scouting", "Hide Scouting", "Ocultar Scouting")
                                              : L10n::tr("Ver Scouting Analítico", "View Analytical Scouting",
                                                         "Ver Scouting Analítico"));
    toggle->setObjectName(QStringLiteral("scouting_toggle"));
    toggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QPointer<PlayerScoutingCard> self(this);
    // The timer has the card as its context, so the call is cancelled if the card is destroyed
    // before the event loop gets to it.
    connect(toggle, &QAbstractButton::clicked, this, [self] {
        // Later: the button goes with the content it stands in.
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->toggle();
        });
    });
    m_toggle = toggle;
    buttons->addWidget(toggle, 1);
    if (m_config.onOpen) {
        auto *open = new CardIconButton(QStringLiteral("open_in_new"),
                                        [] { return L10n::tr("Abrir na aba Jogador", "Open in Player tab", "Abrir en pestaña Jugador"); },
                                        m_config.onOpen);
        open->setObjectName(QStringLiteral("scouting_open"));
        m_open = open;
        buttons->addWidget(open, 0, Qt::AlignVCenter);
    }
    column->addLayout(buttons);
    return card;
}

// The version for members that scouting_rules::locked() holds back. It has no toggle and ignores
// the expanded state, which is kept and applies again once the member is unlocked and fullCard()
// is used.
QWidget *PlayerScoutingCard::lockedCard()
{
    const ClanMemberScouting &m = m_config.member;
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("scouting_locked"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *heading = label(scouting_rules::heading(m, m_config.showTag, m_config.title),
                          [] () -> const TextStyle & { return Hub::title(16); }, 1);
    heading->setObjectName(QStringLiteral("scouting_heading"));
    titles->addWidget(heading);
    if (m_config.showTag)
        titles->addWidget(label(scouting_rules::tagLine(m), [] () -> const TextStyle & { return Hub::caption(Hub::textDim()); }, 1));
    head->addLayout(titles, 1);
    auto *chip = new PaintedBox([] { return Hub::surfaceHi(); }, 12);
    chip->setObjectName(QStringLiteral("scouting_locked_chip"));
    auto *chipRow = new QHBoxLayout(chip);
    chipRow->setContentsMargins(8, 4, 10, 4);
    chipRow->setSpacing(4);
    chipRow->addWidget(new GlyphIcon(QStringLiteral("hourglass_empty"), 14, [] { return Hub::textDim(); }), 0, Qt::AlignVCenter);
    chipRow->addWidget(label(scouting_rules::lockedChip(m.wars), [] () -> const TextStyle & { return Hub::title(12, Hub::textDim()); }));
    head->addWidget(chip, 0, Qt::AlignTop);
    column->addLayout(head);
    column->addWidget(new Hairline);

    auto *box = new PaintedBox([] { return faded(Hub::surfaceHi(), 0.6); }, 14);
    auto *inner = new QVBoxLayout(box);
    inner->setContentsMargins(14, 12, 14, 12);
    inner->setSpacing(8);
    auto *title = new QHBoxLayout;
    title->setSpacing(8);
    title->addWidget(new GlyphIcon(QStringLiteral("insights"), 18, [] { return Hub::accent(); }), 0, Qt::AlignVCenter);
    title->addWidget(label(L10n::tr("Scouting disponível a partir de 5 guerras", "Scouting available with 5+ wars",
                                    "Scouting disponible a partir de 5 guerras"),
                           [] () -> const TextStyle & { return Hub::title(13, Hub::accent()); }), 1);
    inner->addLayout(title);
    auto *text = label(scouting_rules::lockedText(m.wars, m.attacks), [] () -> const TextStyle & { return Hub::body(12, Hub::textDim()); });
    text->setObjectName(QStringLiteral("scouting_locked_text"));
    inner->addWidget(text);
    auto *bar = new ProgressBar(scouting_rules::lockedFraction(m.wars));
    bar->setObjectName(QStringLiteral("scouting_progress"));
    // ProgressBar is private to this file, so its share is also published as a dynamic property
    // under the object name.
    bar->setProperty("fraction", scouting_rules::lockedFraction(m.wars));
    inner->addWidget(bar);
    auto *ends = new QHBoxLayout;
    ends->addWidget(label(scouting_rules::lockedProgress(m.wars), [] () -> const TextStyle & { return Hub::caption(Hub::textDim()); }), 1);
    auto *remaining = label(scouting_rules::lockedRemaining(m.wars), [] () -> const TextStyle & { return Hub::caption(Hub::accent()); });
    remaining->setObjectName(QStringLiteral("scouting_remaining"));
    ends->addWidget(remaining);
    inner->addLayout(ends);
    column->addWidget(box);
    column->addStretch(1);

    if (m_config.onOpen) {
        auto *open = new MessageButton(MessageButton::Look::outlined, QStringLiteral("open_in_new"),
                                       L10n::tr("Abrir Perfil do Jogador", "Open Player Profile", "Abrir Perfil del Jugador"));
        open->setObjectName(QStringLiteral("scouting_open"));
        // The handler holds its own copy of the callback, so it does not read m_config at the time
        // of the click.
        connect(open, &QAbstractButton::clicked, this, [fn = m_config.onOpen] { fn(); });
        m_open = open;
        column->addWidget(open);
    }
    return card;
}

EsportsPlayerCardsGrid::EsportsPlayerCardsGrid(QList<ClanMemberScouting> members,
                                               std::function<void(const QString &)> onOpenPlayer,
                                               std::shared_ptr<const QList<RecentClanWar>> recentWars, QWidget *parent)
    : QWidget(parent), m_members(std::move(members)), m_onOpenPlayer(std::move(onOpenPlayer)),
      m_recentWars(std::move(recentWars))
{
    setObjectName(QStringLiteral("esports_cards_grid"));
    // One empty slot per member, in the same order: index i means the same player in m_cards and
    // m_members throughout. The slots are filled by card() when a row first needs them.
    m_cards.resize(m_members.size());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Without members there is no scroll area, column or timer. relayout(), fill() and fillTo()
    // test m_scroll for this reason.
    if (m_members.isEmpty())
        return;
    m_scroll = clear_scroll::area();
    AppScrollBarStyle::applyTo(*m_scroll);
    m_column = new QWidget;
    m_list = new QVBoxLayout(m_column);
    m_list->setContentsMargins(0, 8, 0, 24);
    m_list->setSpacing(kGap);
    // The stretch stays the last item and takes the spare height, so a few rows stand at the top.
    // fillTo() inserts its rows in front of it.
    m_list->addStretch(1);
    clear_scroll::setContent(m_scroll, m_column);
    layout->addWidget(m_scroll);
    // A zero timer, not a queued call: it runs after the frame that asked for the rows in view.
    m_more = new QTimer(this);
    m_more->setSingleShot(true);
    m_more->setInterval(0);
    // Builds at most one row per turn and starts again only if it built one, so the chain ends by
    // itself. The goal is two viewport heights below the scroll position: at 300 with a viewport
    // of 600 it is 1500.
    connect(m_more, &QTimer::timeout, this, [this] {
        if (fillRow(m_scroll->verticalScrollBar()->value() + 2 * std::max(1, m_scroll->viewport()->height())))
            m_more->start();
    });
    // Scrolling may uncover empty space, so it asks for rows at once; a changed range only wakes
    // the timer.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fill(true); });
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { fill(false); });
}

// Cards that stand in a row are left to Qt, which deletes them with their parents. The QPointers
// turn null for cards already gone, so none is deleted twice.
EsportsPlayerCardsGrid::~EsportsPlayerCardsGrid()
{
    // Cards that left their rows at a change of columns and were not placed again have no parent.
    for (const QPointer<PlayerScoutingCard> &c : std::as_const(m_cards))
        if (c && !c->parent())
            delete c.data();
}

// The limits belong to the wider layout: 559 gives one column, 560 two, 899 still two and 900
// three.
int EsportsPlayerCardsGrid::columnsFor(int width)
{
    return width >= 900 ? 3 : width >= 560 ? 2 : 1;
}

// Rounds up so that a last, partly filled row counts: 7 members in 3 columns give (7 + 2) / 3 = 3
// rows. Before the first layout the column count may be 0, so it is raised to 1 to keep the
// division valid.
int EsportsPlayerCardsGrid::rowCount() const
{
    const int c = std::max(1, m_columns);
    return int((m_members.size() + c - 1) / c);
}

// Null has two meanings here: the index is out of range, or the card has not been built yet.
PlayerScoutingCard *EsportsPlayerCardsGrid::cardAt(int index) const
{
    return index >= 0 && index < m_cards.size() ? m_cards[index].data() : nullptr;
}

void EsportsPlayerCardsGrid::setRecentWars(std::shared_ptr<const QList<RecentClanWar>> recentWars)
{
    // The list behind the pointer is const, so the same pointer means the same wars and nothing
    // needs rebuilding.
    if (recentWars == m_recentWars)
        return;
    m_recentWars = std::move(recentWars);
    // Must come before the loop, or all() would hand out the team of the old wars. Cards not yet
    // built are skipped and pick up the new team later in card(); if none exists, the team is not
    // even built here.
    m_all.reset();
    for (int i = 0; i < m_cards.size(); ++i) {
        if (!m_cards[i])
            continue;
        // Starts from the card's current config, so tag, title and callback survive and only team
        // and attacks change.
        PlayerScoutingCard::Config config = m_cards[i]->config();
        config.team = all();
        const auto *entries = config.team->team.find(m_members[i].tag.toUpper());
        // A player absent from the new wars gets a null list, not an empty one; that sends
        // fullCard() to its general insights instead of the feedback text.
        config.attacks = entries ? std::make_shared<const QList<scouting_rules::PatternAttack>>(*entries) : nullptr;
        m_cards[i]->setConfig(std::move(config));
    }
}

// Built on first demand and kept until setRecentWars() clears it. The cards share the one object,
// so the wars are evaluated once and not per card; missing wars count as an empty list.
const PlayerScoutingCard::TeamRecord &EsportsPlayerCardsGrid::all()
{
    if (!m_all) {
        m_all = std::make_shared<const scouting_rules::Team>(
            player_patterns::PlayerPatterns::teamFrom(m_recentWars ? *m_recentWars : QList<RecentClanWar>()));
        ++m_teamBuilds;
    }
    return m_all;
}

// The index must be valid. A new card has no parent yet, so the caller has to put it in a row;
// later calls return the same card with its expanded state.
PlayerScoutingCard *EsportsPlayerCardsGrid::card(int index)
{
    if (!m_cards[index]) {
        const ClanMemberScouting &m = m_members[index];
        PlayerScoutingCard::Config config;
        config.member = m;
        config.team = all();
        // Uses the same upper-case key as setRecentWars(). If the tag is not found, attacks stays
        // unset.
        if (const auto *entries = config.team->team.find(m.tag.toUpper()))
            config.attacks = std::make_shared<const QList<scouting_rules::PatternAttack>>(*entries);
        config.showTag = true;
        // The callback is set only when the grid has one, because an empty onOpen is how a card
        // knows to leave out its open button. The tag is copied, so the handler does not refer
        // back to the grid.
        if (m_onOpenPlayer)
            config.onOpen = [fn = m_onOpenPlayer, tag = m.tag] { fn(tag); };
        m_cards[index] = new PlayerScoutingCard(std::move(config));
    }
    return m_cards[index];
}

void EsportsPlayerCardsGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void EsportsPlayerCardsGrid::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    relayout();
}

void EsportsPlayerCardsGrid::relayout()
{
    if (!m_scroll)
        return;
    // The viewport is preferred as it is the width the rows really get; the grid's own width
    // stands in while the viewport has none.
    const int columns = columnsFor(m_scroll->viewport()->width() > 0 ? m_scroll->viewport()->width() : width());
    if (columns != m_columns) {
        // The cards keep their state: they leave their rows before the rows go.
        for (const QPointer<PlayerScoutingCard> &c : std::as_const(m_cards))
            if (c)
                c->setParent(nullptr);
        // The rows are deleted later, and by now the cards are no longer their children, so the
        // rows take only their fillers and layouts with them.
        for (QWidget *row : std::as_const(m_rows)) {
            m_list->removeWidget(row);
            row->deleteLater();
        }
        m_rows.clear();
        m_columns = columns;
    }
    // After a change of columns m_rows is empty, so this builds the first row at once and leaves
    // the others to the timer. With the same columns it merely checks whether more rows are due.
    fill(false);
}

void EsportsPlayerCardsGrid::fill(bool scrolled)
{
    if (!m_scroll || m_columns < 1)
        return;
    // The page's first frame waits for the first row only; rows scrolled into view are built at
    // once. The rest of this screen and the next come a row a turn, after the frame.
    if (m_rows.isEmpty())
        fillTo(0);
    else if (scrolled)
        fillTo(m_scroll->verticalScrollBar()->value() + std::max(1, m_scroll->viewport()->height()));
    // A timer already running is left alone, so repeated calls do not keep starting it over.
    if (!m_more->isActive())
        m_more->start();
}

// Adds one row if there are members left and the column is still shorter than reach; the result
// tells the timer whether to go on.
bool EsportsPlayerCardsGrid::fillRow(int reach)
{
    if (!m_scroll || m_columns < 1 || m_rows.size() >= rowCount() || m_column->sizeHint().height() >= reach)
        return false;
    // One pixel more than the present height lets the loop in fillTo() run exactly once: from 700
    // the goal is 701, and the new row passes it.
    fillTo(m_column->sizeHint().height() + 1);
    return true;
}

void EsportsPlayerCardsGrid::fillTo(int reach)
{
    if (!m_scroll || m_columns < 1)
        return;
    // The first row is built whatever the goal, so fillTo(0) gives one row. After that the height
    // decides, measured anew in each round since cards differ in height.
    while (m_rows.size() < rowCount() && (m_rows.isEmpty() || m_column->sizeHint().height() < reach)) {
        const int r = int(m_rows.size());
        QWidget *row;
        if (m_columns == 1) {
            row = new QWidget;
            auto *box = new QVBoxLayout(row);
            box->setContentsMargins(0, 0, 0, 0);
            box->addWidget(card(r));
        } else {
            row = new QWidget;
            auto *flex = new hub_widgets::FlexWeightRow(QList<int>(m_columns, 1), kGap, row);
            for (int c = 0; c < m_columns; ++c) {
                const int i = r * m_columns + c;
                // The last row is filled up with empty widgets, so its cards keep the width of
                // those above: with 7 members in 3 columns the third row holds card 6 and two
                // fillers.
                flex->addWidget(i < m_members.size() ? static_cast<QWidget *>(card(i)) : new QWidget);
            }
        }
        row->setObjectName(QStringLiteral("esports_row"));
        // The index equals the number of rows so far, which is the place just before the stretch.
        m_list->insertWidget(int(m_rows.size()), row);
        // The row is recorded before adjustSize(), which can change the scroll range and so call
        // fill() from inside this loop. With the list still empty, that call would build the first
        // row a second time.
        m_rows.append(row);
        row->show();
        // Brings the column to its new height now, so that the scroll range covers the added row.
        m_column->adjustSize();
    }
}
