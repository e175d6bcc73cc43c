/*
 * Shows a player's most used army, drawn from two sources: the war attacks in the player summary
 * and the ranked overview from the repository. loadWar() and loadRanked() are coroutines that run
 * independently; each stores its result in its own optional and calls rebuild(). rebuild() throws
 * the old content away, picks the source to show and builds the card anew, or hides the widget
 * while neither source has data. A change of the repository's ranked revision reloads the ranked
 * half only.
 */
#include "ui/ranked/main_army_card.h"

#include "core/bool_notifier.h"
#include "core/int_notifier.h"
#include "core/l10n.h"
#include "data/ranked/ranked_army.h"
#include "data/repositories/stats_repository.h"
#include "data/repositories/tactical_access.h"
#include "platform/url_launcher.h"
#include "ui/band/band_compact_row.h"
#include "ui/band/folding_band_card.h"
#include "ui/components/cards.h"
#include "ui/components/hub_widgets.h"
#include "ui/components/rows.h"
#include "ui/components/sword_icons.h"
#include "ui/design/hub.h"
#include "ui/widgets/show_in_parent.h"
#include "ui/widgets/tap_surface.h"
#include "ui/widgets/text_button.h"
#include "ui/widgets/text_label.h"

#include <QBoxLayout>
#include <QPainter>

namespace main_army_card {

namespace {

// Padding inside the standalone card and the gap above it; the folding version uses neither.
const QMargins kArmyPadding(20, 18, 20, 16);
constexpr int kArmyAbove = 12;

QVBoxLayout *armyColumn(QWidget *w, int spacing = 0)
{
    auto *box = new QVBoxLayout(w);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(spacing);
    return box;
}

class ArmySword : public QWidget {
public:
    explicit ArmySword(int size) : m_size(size) { setFixedSize(size, size); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        sword_icons::paintGrid(p, QRectF(0, 0, m_size, m_size), Hub::warn());
    }

private:
    int m_size;
};

QString armyWarsWord()
{
    return L10n::tr("Guerras", "Wars", "Guerras");
}

QString armyRankedWord()
{
    return L10n::tr("Ranqueada", "Ranked", "Competitiva");
}

// For texts fixed when the card is built, held to one line; texts that must follow the language
// use a function instead.
TextLabel *armyLabel(QString text, TextLabel::StyleFn style)
{
    auto *l = new TextLabel(nullptr, std::move(style));
    l->setText(text);
    l->setMaxLines(1);
    return l;
}

} // namespace

// Index 0 is wars and 1 is ranked, the same numbering as m_source. The selection is fixed for the
// life of the switch: a tap only reports the index, and the rebuild it causes creates a new
// switch.
SourceSwitch::SourceSwitch(int selected, std::function<void(int)> onChange, QWidget *parent)
    : QWidget(parent), m_selected(selected)
{
    setObjectName(QStringLiteral("main-army-switch"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(0);
    for (int i = 0; i < 2; ++i) {
        const bool on = i == selected;
        auto *segment = new TapSurface([onChange, i] { onChange(i); }, 10);
        segment->setObjectName(i == 0 ? QStringLiteral("main-army-wars") : QStringLiteral("main-army-ranked"));
        auto *box = armyColumn(segment);
        box->setContentsMargins(10, 5, 10, 5);
        box->addWidget(new TextLabel([i] { return i == 0 ? armyWarsWord() : armyRankedWord(); },
                                     [on]() -> const TextStyle & { return Hub::title(11, on ? Hub::onAccent() : Hub::textDim()); }));
        m_segments << segment;
        row->addWidget(segment);
    }
}

QWidget *SourceSwitch::segment(int index) const
{
    // value() answers null for an index out of range, where operator[] would fail.
    return m_segments.value(index);
}

void SourceSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Hub::surfaceHi());
    p.drawRoundedRect(QRectF(rect()), 12, 12);
    // The highlight follows the segment's laid-out geometry. It is painted by the parent, so the
    // segment's text is drawn over it.
    if (QWidget *on = m_segments.value(m_selected)) {
        p.setBrush(Hub::accent());
        p.drawRoundedRect(QRectF(on->geometry()), 10, 10);
    }
}

// Returns a reference to one shared function, so assigning to it changes what the copy button does
// on every card. An empty function turns the button's action off.
std::function<void(const QUrl &)> &MainArmyCard::openLink()
{
    static std::function<void(const QUrl &)> open = [](const QUrl &url) { UrlLauncher::current().open(url); };
    return open;
}

MainArmyCard::MainArmyCard(PlayerSummary summary, StatsRepository &repo, AnimationController *fold, BoolNotifier *shown,
                           bool compact, QWidget *parent)
    : QWidget(parent), m_summary(std::move(summary)), m_repo(&repo), m_fold(fold), m_shown(shown), m_compact(compact)
{
    setObjectName(QStringLiteral("main-army-card"));
    // rebuild() adds its frame through layout(), so the column has to exist before it runs.
    armyColumn(this);
    listen();
    // Nothing is loaded yet, so this first pass reports the card as not shown and hides it until a
    // source has data.
    rebuild();
    load();
}

MainArmyCard::~MainArmyCard()
{
    // Cuts the connection before the members are destroyed; QObject's own destructor would do so
    // only after that.
    disconnect(m_revision);
}

void MainArmyCard::listen()
{
    // Drops the link to the previous repository first, or its revisions would go on triggering
    // loads here. On the first call the handle is empty and this does nothing.
    disconnect(m_revision);
    m_revision = connect(&m_repo->rankedRevision(), &IntNotifier::changed, this, [this] { loadRanked(); });
}

// Starts no load itself: the figures on show stay until setSummary() or the new repository's next
// revision.
void MainArmyCard::setRepository(StatsRepository &repo)
{
    if (&repo == m_repo)
        return;
    m_repo = &repo;
    listen();
}

void MainArmyCard::setSummary(PlayerSummary summary)
{
    // For the same player the old figures stay on show while the new ones load. For another player
    // both are cleared at once, so one player's army never appears under the other's tag.
    const bool other = summary.tag != m_summary.tag;
    m_summary = std::move(summary);
    if (other) {
        m_war.reset();
        m_ranked.reset();
        rebuild();
    }
    load();
}

void MainArmyCard::load()
{
    loadWar();
    loadRanked();
}

QCoro::Task<void> MainArmyCard::loadWar()
{
    // The card can be destroyed while the coroutine is suspended; after each co_await, self is
    // checked before any member is touched.
    QPointer<MainArmyCard> self(this);
    // A copy, because setSummary() may replace m_summary during the wait; it is compared with the
    // current tag afterwards.
    const QString tag = m_summary.tag;
    const std::optional<ArmySummary> summary =
        ArmySummary::fromWar(TacticalAttackRecord::fromPlayer(m_summary, true));
    if (!summary) {
        // Without war data an earlier result is removed, and the rebuild is skipped if there was
        // none.
        if (m_war) {
            m_war.reset();
            rebuild();
        }
        co_return;
    }
    QStringList keys;
    for (const RecentPlayerWar &war : m_summary.recentWars)
        keys << war.warKey;
    bool allowed = false;
    try {
        allowed = co_await TacticalAccess::canViewPlayer(*m_repo, tag, keys);
    } catch (...) {
        // A failed check counts as no access, so the war army stays hidden.
        allowed = false;
    }
    // Drops the answer if the card is gone or has moved on to another player.
    if (!self || self->m_summary.tag != tag)
        co_return;
    self->m_war = allowed ? summary : std::nullopt;
    self->rebuild();
}

QCoro::Task<void> MainArmyCard::loadRanked()
{
    QPointer<MainArmyCard> self(this);
    const QString tag = m_summary.tag;
    // Kept locally so that both calls use the same repository even if setRepository() runs in
    // between.
    StatsRepository *repo = m_repo;
    std::optional<RankedOverview> overview = co_await repo->cachedRankedOverview(tag);
    if (!self)
        co_return;
    // The repository is asked for a fresh overview only when the cache has none; if that fails,
    // the overview is treated as missing.
    if (!overview) {
        try {
            overview = co_await repo->getRankedOverview(tag);
        } catch (...) {
            overview.reset();
        }
    }
    if (!self || self->m_summary.tag != tag)
        co_return;
    const std::optional<ArmySummary> s = ArmySummary::fromRanked(overview);
    // Rebuilds when there is something to show or something to take away; empty before and after
    // needs no work.
    if (s || self->m_ranked) {
        self->m_ranked = s;
        self->rebuild();
    }
}

void MainArmyCard::setSource(int index)
{
    m_source = index;
    rebuild();
}

// The chosen source counts only when both have data; otherwise the one that has data wins. It must
// return the member itself and not a copy, because rebuild() compares addresses to tell which
// source it got.
const std::optional<ArmySummary> &MainArmyCard::shownSummary() const
{
    if (!m_war)
        return m_ranked;
    if (!m_ranked)
        return m_war;
    return m_source == 1 ? m_ranked : m_war;
}

QWidget *MainArmyCard::body(const ArmySummary &summary, bool ranked, bool both)
{
    auto *content = new QWidget;
    auto *col = armyColumn(content);
    CardHeader::Fields header;
    header.leading = new ArmySword(20);
    header.title = [] { return L10n::tr("Exército principal", "Main army", "Ejército principal"); };
    // With both sources the header carries the switch; with one, a caption names the source, and
    // the compact card leaves that out.
    if (both) {
        QPointer<MainArmyCard> self(this);
        auto *sw = new SourceSwitch(m_source, [self](int index) {
            if (self)
                self->setSource(index);
        });
        m_switch = sw;
        header.trailing = sw;
    } else if (!m_compact) {
        header.trailing = armyLabel(ranked ? armyRankedWord() : armyWarsWord(), []() -> const TextStyle & { return Hub::caption(Hub::textDim()); });
    }
    col->addWidget(new CardHeader(header));
    col->addSpacing(24);
    const ArmyStat main = summary.main;
    KeyValue::Fields kv;
    kv.label = [] { return L10n::tr("Mais usado", "Most used", "Más usado"); };
    kv.value = [main] { return main.label; };
    kv.size = 28;
    col->addWidget(new KeyValue(kv));
    col->addSpacing(24);
    auto addRow = [col](ValueRow::TextFn label, QString value) {
        ValueRow::Fields f;
        f.label = std::move(label);
        f.value = [value] { return value; };
        f.divider = true;
        col->addWidget(new ValueRow(f));
    };
    addRow([] { return QStringLiteral("Hit rate"); }, ArmySummary::pct(main.hitRate()));
    addRow([] { return L10n::tr("Ataques", "Attacks", "Ataques"); }, QString::number(main.attacks));
    if (main.trophiesPerAttack)
        addRow([] { return L10n::tr("Troféus por ataque", "Trophies per attack", "Trofeos por ataque"); },
               QString::number(*main.trophiesPerAttack, 'f', 1));
    // One row per army in the breakdown, its attack count in the label and its hit rate as the
    // value, such as "<label> · 12×".
    for (const ArmyStat &stat : summary.breakdown) {
        const QString text = stat.label + QStringLiteral(" · ") + QString::number(stat.attacks) + QStringLiteral("×");
        addRow([text] { return text; }, ArmySummary::pct(stat.hitRate()));
    }
    m_copy = nullptr;
    // Only an army with a share code can be copied, so m_copy stays null without one.
    if (main.shareCode) {
        col->addSpacing(8);
        auto *copy = new TextButton([] { return L10n::tr("Copiar exército no jogo", "Copy army in game", "Copiar ejército en el juego"); },
                                    []() -> const TextStyle & { return Hub::title(13, Hub::accent()); });
        copy->setObjectName(QStringLiteral("main_army_copy"));
        copy->setIcon(QStringLiteral("content_copy"), 16);
        copy->setColorSource([] { return Hub::accent(); });
        const QString code = *main.shareCode;
        // The code is captured by value, since the summary is gone by the time of a click.
        // openLink() is read then too, so a later replacement takes effect.
        connect(copy, &TextButton::clicked, copy, [code] {
            if (openLink())
                openLink()(QUrl(armyLink(code)));
        });
        m_copy = copy;
        col->addWidget(copy, 0, Qt::AlignLeft);
    }
    return content;
}

void MainArmyCard::rebuild()
{
    const bool has = m_war || m_ranked;
    hub_widgets::reportCardShown(this, m_shown, has);
    // Deletes the frame with everything in it, including the switch and the copy button, so those
    // two pointers are cleared next.
    delete m_content.data();
    m_switch = nullptr;
    m_copy = nullptr;
    if (!has) {
        showInParent(this, false);
        updateGeometry();
        return;
    }
    const std::optional<ArmySummary> &shown = shownSummary();
    const bool ranked = &shown == &m_ranked;
    QWidget *content = body(*shown, ranked, m_war && m_ranked);
    QWidget *frame = nullptr;
    // Without a fold controller the content sits in a plain card; with one it gets a compact row
    // of army name and hit rate to fold into.
    if (!m_fold) {
        auto *holder = new QWidget;
        auto *hbox = armyColumn(holder);
        hbox->setContentsMargins(0, kArmyAbove, 0, 0);
        hbox->addWidget(new AppCard(content, kArmyPadding));
        frame = holder;
    } else {
        auto *rate = armyLabel(ArmySummary::pct(shown->main.hitRate()), []() -> const TextStyle & { return Hub::number(20, Hub::accent()); });
        auto *compact = new BandCompactRow(new ArmySword(20), shown->main.label, rate);
        frame = new FoldingBandCard(m_fold, content, compact);
    }
    m_content = frame;
    layout()->addWidget(frame);
    showInParent(this, true);
    updateGeometry();
}

bool MainArmyCard::hasHeightForWidth() const
{
    return m_content != nullptr;
}

int MainArmyCard::heightForWidth(int width) const
{
    // Follows m_content, so the card takes no height while there is nothing to show. Content whose
    // height doesn't depend on the width answers with its size hint.
    if (!m_content)
        return 0;
    return m_content->hasHeightForWidth() ? m_content->heightForWidth(width) : m_content->sizeHint().height();
}

QSize MainArmyCard::sizeHint() const
{
    return m_content ? m_content->sizeHint() : QSize(0, 0);
}

QSize MainArmyCard::minimumSizeHint() const
{
    return m_content ? m_content->minimumSizeHint() : QSize(0, 0);
}

} // namespace main_army_card
