/*
 * Builds the widgets of the hub's home for one HomeData: the identity band with its cards, the
 * recent-wars card, the row of action buttons, and the two pages pushed for all metrics and for
 * the war history. homeBand puts the result of bandCard under the identity row; with more than one
 * column that is a row of cards inside WidthSwitch wrappers, which build their card again when the
 * width crosses the narrow limit. Builders that run later, on a resize, a tap or a page push, hold
 * their own copies of the data and the env. Hooks in the env may be unset, and their presence
 * decides which taps and buttons exist. The folding cards made here share the fold controller of
 * the env, and the cards that show live scores carry a mark by which liveCards finds them.
 */
#include "ui/hub/profile_home.h"

#include "core/bool_notifier.h"
#include "core/l10n.h"
#include "services/hub/profile_home_model.h"
#include "state/filter_state.h"
#include "ui/accounts/tag_copy_chip.h"
#include "ui/band/band_card_row.h"
#include "ui/band/band_compact_row.h"
#include "ui/band/band_fold.h"
#include "ui/band/folding_band_card.h"
#include "ui/components/cards.h"
#include "ui/components/clear_scroll.h"
#include "ui/components/hub_widgets.h"
#include "ui/components/result_marks.h"
#include "ui/components/rows.h"
#include "ui/design/app_layout.h"
#include "ui/design/app_text.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/ui_events.h"
#include "ui/hub/metric_sheets.h"
#include "ui/hub/upcoming_matches_section.h"
#include "ui/live/war_countdown.h"
#include "ui/nav/hub_page.h"
#include "ui/widgets/fit_column.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/network_image.h"
#include "ui/widgets/painted_widget.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/usage_seen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int kLeagueImageSize = 22;
constexpr int kIdentityGap = 10;
constexpr int kBandCardsTop = 14;
constexpr int kLargeNumber = 40;
constexpr int kPageGap = 12;
// The number of slots ActionSlots divides its width by, whatever the number of buttons, so a
// button keeps its size when others are absent. homeActions adds at most four. With a fifth, this
// must grow too: at 360 wide, five slots of 90 would start at x = -45.
constexpr int kHomeActionsCount = 4;

// Name of the dynamic property that liveCard sets and liveCards reads. It sits on the WidthSwitch
// and not on the card inside, so the mark outlives each rebuild of that card.
const char *const kLiveCardProperty = "profileLiveCard";

const QString kInsightsIcon = QStringLiteral("insights_rounded");
const QString kShieldIcon = QStringLiteral("shield_rounded");
const QString kFireIcon = QStringLiteral("local_fire_department_rounded");
const QString kHourglassIcon = QStringLiteral("hourglass_empty_rounded");
const QString kTimerIcon = QStringLiteral("timer_rounded");
constexpr qreal kCountdownSize = 12;
const QString kHistoryIcon = QStringLiteral("history_rounded");

using TextStyleFn = std::function<const TextStyle &()>;

// The wording is fixed when the label is built, as the text function is left empty and a plain
// string is set. The style stays a function, so its colours are not frozen with the text. Callers
// whose text changes must build the label again.
TextLabel *fixedText(const QString &text, TextStyleFn style, int maxLines = 1, QWidget *parent = nullptr)
{
    auto *label = new TextLabel(TextLabel::TextFn(), std::move(style), parent);
    label->setText(text);
    label->setMaxLines(maxLines);
    return label;
}

// Null when the env has no fold. The band cards below all take their controller from here, so
// cards built with the same env follow the same fold.
AnimationController *foldController(const ProfileEnv &env)
{
    return env.fold ? env.fold->controller() : nullptr;
}

QString scoreText(qint64 n)
{
    return QString::number(n);
}

// A war score, read out as "own x opponent".
ScoreText *scoreView(std::pair<qint64, qint64> score, bool colored, qreal size)
{
    auto *view = new ScoreText(scoreText(score.first), scoreText(score.second), colored, size);
    view->setAccessibleName(scoreText(score.first) + QStringLiteral(" x ") + scoreText(score.second));
    return view;
}

// The live card marks let the content find the cards to rebuild on a score change.
WidthSwitch *liveCard(WidthSwitch *card)
{
    card->setProperty(kLiveCardProperty, true);
    return card;
}

// A box with a 1-px Hub::outline line along its top edge.
class HairlineTop : public PaintedWidget {
public:
    HairlineTop() = default;

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(QRectF(0, 0, width(), 1), Hub::outline()); }
};

// Slots a quarter of the width wide, centred in the row, the buttons centred in them with their
// tiles aligned at the top. A button whose tile starts lower (the Schedule tile keeps room above
// it for its badge) is placed higher by as much; the row keeps that room above every tile.
class ActionSlots : public QWidget {
public:
    // Takes the buttons over as children and finds the largest tile offset among them. With
    // offsets 0, 0 and 8, m_top becomes 8: the first two buttons are placed at y = 8 and the third
    // at y = 0, which brings all three tiles to the same line. An empty list leaves m_top at 0.
    explicit ActionSlots(QList<QWidget *> buttons)
        : m_buttons(std::move(buttons))
    {
        for (QWidget *b : m_buttons) {
            b->setParent(this);
            m_top = std::max(m_top, tileTop(b));
        }
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    // Answers for the layout directly, since the size policy set in the constructor does not carry
    // the height-for-width flag.
    bool hasHeightForWidth() const override { return true; }
    // The row is as tall as its lowest-reaching button, counting the shift that aligns its tile. A
    // label that wraps to a second line in a narrow slot therefore makes the whole row taller.
    // Without buttons the height is 0.
    int heightForWidth(int width) const override
    {
        int h = 0;
        for (QWidget *b : m_buttons)
            h = std::max(h, m_top - tileTop(b) + b->heightForWidth(slotWidth(width)));
        return h;
    }
    QSize sizeHint() const override { return {kHomeActionsCount * 90, heightForWidth(kHomeActionsCount * 90)}; }
    // Zero lets the parent shrink the row freely; the slots then get narrower with it.
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // Fewer than four buttons stay together in the middle. At 362 wide with three buttons, a
        // slot is 90 and left is (362 - 270) / 2 = 46, so the slots start at 46, 136 and 226.
        const int slot = slotWidth(width());
        const int left = (width() - slot * int(m_buttons.size())) / 2;
        for (int i = 0; i < m_buttons.size(); ++i) {
            QWidget *b = m_buttons[i];
            // A button is at least as wide as its tile and never wider than its slot, so
            // neighbours cannot overlap. The rest of the slot is split on both sides: a button 70
            // wide in a slot of 90 starts 10 px in.
            const int w = std::min(slot, std::max(LabeledAction::kTile, b->sizeHint().width()));
            const int x = left + i * slot + (slot - w) / 2;
            b->setGeometry(x, m_top - tileTop(b), w, b->heightForWidth(w));
        }
    }

private:
    // Integer division drops up to 3 px, which the centring in resizeEvent shares between the two
    // sides.
    static int slotWidth(int width) { return width / kHomeActionsCount; }
    // How far below the button's top its tile starts.
    static int tileTop(const QWidget *b)
    {
        return qobject_cast<const UpcomingMatchesSection *>(b) ? UpcomingMatchesSection::kTileTop : 0;
    }
    QList<QWidget *> m_buttons;
    int m_top = 0;
};

// A scrolling page body: its children in a column that stretches them.
QScrollArea *scrollingBody(QWidget *content)
{
    QScrollArea *scroll = clear_scroll::area();
    clear_scroll::setContent(scroll, content);
    return scroll;
}

// Without filters the label falls back to the month preset, so the captions of both pages have a
// period to name.
QString periodLabel(const ProfileEnv &env)
{
    return L10n::periodPresetLabel(env.filters ? env.filters->preset : QString(FilterState::kPresetMonth));
}

// A card with the first war lines, count at most, and an optional link under them. An empty link
// function leaves the link row out; the history page uses that, as it already lists everything.
// Callers handle an empty list before they come here.
QWidget *warRowsCard(const HomeData &data, const ProfileEnv &env, qsizetype count, bool actions,
                     std::function<void()> link)
{
    auto *rows = new QWidget;
    auto *box = new QVBoxLayout(rows);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    // The cap keeps the index inside the list: count 5 with three lines gives three rows. The
    // first row gets no divider, as nothing stands above it.
    for (qsizetype i = 0; i < std::min(count, data.warLines.size()); ++i) {
        WarRowOptions o;
        o.clanHub = env.isClan;
        o.actions = actions;
        o.divider = i > 0;
        box->addWidget(war_row::build(data, data.warLines[i], o, env.wars));
    }
    if (link) {
        // The label is given the number of all lines and not of the rows shown above it, because
        // the link leads to the full history.
        const QString label = profile_home::seeHistoryLabel(data.warLines.size());
        box->addWidget(new CardLink([label] { return label; }, std::move(link)));
    }
    return new AppCard(rows, components::listCardPadding());
}

} // namespace

// Builds its first card at once, with m_narrow as it starts, since no width is known yet. The
// first resize corrects the choice if the real width asks for the other form. The build function
// is therefore called inside this constructor, and whatever it captures must be ready before.
WidthSwitch::WidthSwitch(BuildFn build, QWidget *parent) : QWidget(parent), m_build(std::move(build))
{
    m_box = new QVBoxLayout(this);
    m_box->setContentsMargins(0, 0, 0, 0);
    m_box->setSpacing(0);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    rebuild();
}

// Replaces the card with a new one from the build function. It also serves callers that want fresh
// content at an unchanged width, which is why m_narrow is not touched here. A build function that
// returns null leaves the switch empty with height 0.
void WidthSwitch::rebuild()
{
    QWidget *next = m_build(m_narrow);
    if (m_current) {
        // The old card leaves the layout and the widget tree at once, so that measuring and child
        // searches no longer meet it. Its deletion waits for the event loop, because this can run
        // while one of the card's own events is still being handled.
        m_box->removeWidget(m_current);
        m_current->hide();
        m_current->setParent(nullptr);
        m_current->deleteLater();
    }
    m_current = next;
    if (m_current)
        m_box->addWidget(m_current);
    // The new card may want another height, so the parent layout has to ask again.
    updateGeometry();
}

int WidthSwitch::heightForWidth(int width) const
{
    // Index 0 is the card itself: the column holds nothing but m_current, and rebuild takes the
    // old card out before it adds the next.
    return m_current ? AppLayout::itemHeightForWidth(m_box->itemAt(0), width) : 0;
}

QSize WidthSwitch::sizeHint() const
{
    return m_current ? m_current->sizeHint() : QSize(0, 0);
}

// Zero, so that the minimum width of the wide form does not keep the parent from shrinking the
// switch to a width at which the narrow form is chosen.
QSize WidthSwitch::minimumSizeHint() const
{
    return {0, 0};
}

void WidthSwitch::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool narrow = profile_home::narrowAt(width());
    // Rebuilding waits for a change of form. Resizes that stay on one side of the limit keep the
    // existing card, with its state, and cost no new widgets.
    if (narrow != m_narrow) {
        m_narrow = narrow;
        rebuild();
    }
}

// The label is the one child widget; the tile is painted. The top margin of kTile + kLabelGap
// keeps the label clear of the painted tile, so that margin and the rectangle in paintEvent have
// to change together.
LabeledAction::LabeledAction(const QString &icon, std::function<QString()> label, TapFn onTap,
                             const QString &tooltip, QWidget *parent)
    : TapSurface(std::move(onTap), kTileRadius, parent), m_icon(icon)
{
    setToolTip(tooltip);
    setCursor(Qt::PointingHandCursor);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, kTile + kLabelGap, 0, 0);
    box->setSpacing(0);
    m_label = new TextLabel(std::move(label), []() -> const TextStyle & { return Hub::body(13, Hub::text(), 600); },
                            this);
    m_label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_label->setMaxLines(2);
    box->addWidget(m_label);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The label may take one or two lines depending on the width, so the height has to be asked
    // for per width. ActionSlots does so for each slot.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The colours are read while painting, so a repaint is enough to show a new palette.
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] { update(); });
}

void LabeledAction::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Centred across the width and flush with the top edge. ActionSlots counts on that edge when
    // it gives these buttons a tile offset of 0.
    const QRectF tile((width() - kTile) / 2.0, 0, kTile, kTile);
    QPainterPath shape;
    shape.addRoundedRect(tile, kTileRadius, kTileRadius);
    p.fillPath(shape, Hub::surface());
    icons::paint(p, tile, m_icon, Hub::text(), kIconSize);
}

namespace profile_home {

QWidget *homeBand(const HomeData &data, const ProfileEnv &env, int columns)
{
    // This line decides the form of the identity row. With text, the subtitle takes the free width
    // and the tag chip comes last; when it is empty, the chip moves to the front and a stretch
    // fills the rest. The medal stands near the right end in both forms.
    const QString line = subtitleLine(data, env.isClan);
    auto *band = new QWidget;
    auto *box = new QVBoxLayout(band);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);

    auto *row = new QHBoxLayout;
    row->setSpacing(kIdentityGap);
    // The league image needs a clan, an icon address and a subtitle. An address that resolves to
    // an empty string adds no widget, so no gap is left before the text.
    if (env.isClan && data.leagueIconUrl && !data.subtitle.isEmpty()) {
        const QString url = hub_widgets::resolveTarvokImageUrl(*data.leagueIconUrl);
        if (!url.isEmpty()) {
            // Nothing shows while it loads or when it fails.
            auto *image = new NetworkImage(QSize(kLeagueImageSize, kLeagueImageSize), {}, band);
            image->setObjectName(QStringLiteral("profile_league_image"));
            image->setUrl(url);
            row->addWidget(image, 0, Qt::AlignVCenter);
        }
    }
    if (!line.isEmpty()) {
        auto *subtitle = fixedText(line, []() -> const TextStyle & { return Hub::body(14, Hub::onBand(), 700); }, 2,
                                   band);
        subtitle->setObjectName(QStringLiteral("profile_subtitle_line"));
        row->addWidget(subtitle, 1, Qt::AlignVCenter);
    } else {
        auto *chip = new TagCopyChip(data.tag, Hub::onBand(), false, band);
        row->addWidget(chip, 0, Qt::AlignVCenter);
        row->addStretch(1);
    }
    // Both the hook and its result are optional: a null medal means that this tag has none to
    // show, and the row closes up.
    if (env.communityMedal) {
        if (QWidget *medal = env.communityMedal(data.tag))
            row->addWidget(medal, 0, Qt::AlignVCenter);
    }
    if (!line.isEmpty())
        row->addWidget(new TagCopyChip(data.tag, Hub::onBand(), true, band), 0, Qt::AlignVCenter);
    box->addLayout(row);
    box->addSpacing(kBandCardsTop);
    box->addWidget(bandCard(data, env, columns > 1));
    return AppLayout::limit(columns, band);
}

// In the one-column layout the band holds the performance card alone, built once with narrow off
// and without a WidthSwitch. The war cards belong to the wide clan layout, so in one column
// liveCards finds nothing in the band.
QWidget *bandCard(const HomeData &data, const ProfileEnv &env, bool wide)
{
    const QString metricsProbe = env.isClan ? QStringLiteral("clan.metrics") : QStringLiteral("player.metrics");
    if (!wide)
        return new UsageSeen(metricsProbe, performanceBandCard(data, env, false));

    // The switches call their build functions again on later resizes, when the references passed
    // in may be gone. The lambdas below therefore capture these copies.
    const HomeData copy = data;
    const ProfileEnv e = env;
    QList<BandCardRow::Entry> entries;
    entries.append({new UsageSeen(metricsProbe, new WidthSwitch([copy, e](bool narrow) {
                        return performanceBandCard(copy, e, narrow);
                    })),
                    nullptr});
    if (env.isClan) {
        // A negative index means that no line counts as the current war, and the card is left out.
        // The index is captured together with the copied data it was found in, so it stays valid
        // for later rebuilds.
        const int current = currentLineIndex(data);
        if (current >= 0) {
            entries.append({liveCard(new WidthSwitch([copy, e, current](bool narrow) {
                                return currentWarBandCard(copy, copy.warLines[current], e, narrow);
                            })),
                            nullptr});
        }
        entries.append({new UsageSeen(QStringLiteral("clan.war_list"),
                                      liveCard(new WidthSwitch([copy, e](bool narrow) {
                                          return recentWarsBandCard(copy, e, narrow);
                                      }))),
                        nullptr});
        return new BandCardRow(entries, true);
    }
    if (data.playerSummary && env.mainArmyCard) {
        // Shared by the army card and its entry in the row, and false to begin with. It has to
        // exist before the switch, whose constructor already runs the build function; it becomes a
        // child of the switch afterwards, so it lasts across rebuilds and is freed with it.
        auto *shown = new BoolNotifier(false);
        const PlayerSummary summary = *data.playerSummary;
        auto *army = new WidthSwitch([summary, e, shown](bool narrow) {
            // A hook that returns null is answered with an empty widget, so the switch still has
            // something to lay out.
            QWidget *card = e.mainArmyCard(summary, e.fold, shown, narrow);
            return card ? card : new QWidget;
        });
        shown->setParent(army);
        entries.append({army, shown});
    }
    return new BandCardRow(entries, false);
}

QWidget *performanceBandCard(const HomeData &data, const ProfileEnv &env, bool narrow)
{
    const triple_rate::TripleRate rate = data.tripleRate();
    const QString rateText = tripleRateText(rate);
    // Left empty without openDetail. The header is told through bool(openTriple) whether the card
    // can be tapped, which has to happen before the function is moved into the card at the end.
    std::function<void()> openTriple;
    if (env.openDetail)
        openTriple = [open = env.openDetail] { open(HubMetric::tripleRate); };

    auto *body = new QWidget;
    auto *box = new QVBoxLayout(body);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(new CardHeader({kInsightsIcon, [] { return Hub::accent(); }, nullptr,
                                   [] { return L10n::tr("Taxa de 3★", "3★ rate", "Tasa de 3★"); }, nullptr,
                                   bool(openTriple)}));
    box->addSpacing(10);
    // The bar needs at least one detailed attack as its total. At zero it stays null and the
    // headline shows its text and note alone.
    QWidget *bar = nullptr;
    if (rate.detailed >= 1)
        bar = new ResultBar(int(rate.triples), 0, 0, int(rate.detailed));
    const QString note = tripleNote(rate);
    auto *kv = new KeyValue({{}, [rateText] { return rateText; }, [note] { return note; }, bar, {}, nullptr,
                             KeyValue::kHeadline});
    kv->setObjectName(QStringLiteral("profile_triple_rate"));
    box->addWidget(kv);
    for (const HubMetric metric : performanceRows(data)) {
        QWidget *middle = nullptr;
        // The star meter is dropped in the narrow form, where the row has no room for it beside
        // its value. A hit rate missing from the data draws as 0.
        if (metric.value() == HubMetric::hitRate && !narrow) {
            const double *v = data.metrics.find(metric);
            middle = new StarMeter(hitRateFraction(v ? *v : 0.0));
        }
        QWidget *trailing = nullptr;
        // A metric without a delta gets no trailing widget, so an absent comparison is not shown
        // as a change of zero.
        if (const auto delta = deltaOf(data, metric))
            trailing = new DeltaText(delta->text, delta->good);
        std::function<void()> tap;
        if (env.openDetail)
            tap = [open = env.openDetail, metric] { open(metric); };
        const QString value = metricValue(data, metric);
        auto *row = new ValueRow({[metric] { return metric.label(); }, nullptr, [value] { return value; }, middle,
                                  trailing, std::move(tap), true, {}, narrow});
        row->setObjectName(QStringLiteral("profile_metric_row"));
        box->addWidget(row);
    }
    const HomeData copy = data;
    const ProfileEnv e = env;
    // The link needs a widget from which to push the page, and the switch may replace this card at
    // any resize. The guarded pointer turns null when the body is deleted, and the link then does
    // nothing.
    QPointer<QWidget> context(body);
    box->addWidget(new CardLink([] { return L10n::tr("Ver todas as métricas", "See all metrics", "Ver todas las métricas"); },
                                [context, copy, e] {
                                    if (context)
                                        openAllMetrics(context, copy, e);
                                }));

    // The folded form needs a label of its own, because a widget can have one parent and the
    // headline above stays in the body.
    auto *valueText = fixedText(rateText, []() -> const TextStyle & { return Hub::body(14, Hub::accent(), 800); });
    auto *compact = new BandCompactRow(new GlyphIcon(kInsightsIcon, 20, [] { return Hub::accent(); }),
                                       HubMetric(HubMetric::tripleRate).label(), valueText);
    return new FoldingBandCard(foldController(env), body, compact, std::move(openTriple));
}

QWidget *currentWarBandCard(const HomeData &data, const WarLine &line, const ProfileEnv &env, bool narrow)
{
    // The live view is read once per build, so new scores appear when the card is built again. The
    // two flags say which hooks are set; the tap closures below call the chosen hook without
    // another check, so the returned tap kind must match a hook that exists.
    const CurrentWar c = currentWar(data, line, env.wars.live ? env.wars.live() : WarLiveView{},
                                    bool(env.wars.openLiveWarOf), bool(env.wars.openWarDetail));
    std::function<void()> tap;
    if (c.tap == CurrentWarTap::liveBoard)
        tap = [open = env.wars.openLiveWarOf, tag = data.tag] { open(tag); };
    else if (c.tap == CurrentWarTap::detail)
        tap = [open = env.wars.openWarDetail, line] { open(line); };

    auto *body = new QWidget;
    auto *box = new QVBoxLayout(body);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(new CardHeader({kShieldIcon, [] { return Hub::accent(); }, nullptr,
                                   [] { return L10n::tr("Guerra atual", "Current war", "Guerra actual"); },
                                   new StatusPill(c.status, c.inWar ? PillTone::live : PillTone::info), false}));
    box->addSpacing(10);
    auto *matchup = fixedText(c.matchup, []() -> const TextStyle & { return AppText::body(Hub::text(), true); });
    matchup->setObjectName(QStringLiteral("profile_current_matchup"));
    box->addWidget(matchup);
    box->addSpacing(6);
    // In war the large figure is the score. Before that there is no score worth showing, and the
    // status text takes its place.
    if (c.inWar) {
        auto *score = scoreView(c.score, true, kLargeNumber);
        score->setObjectName(QStringLiteral("profile_current_score"));
        box->addWidget(score, 0, Qt::AlignLeft);
    } else {
        box->addWidget(fixedText(c.status, []() -> const TextStyle & { return AppText::lilita(Hub::info(), 32); }));
    }
    // The footer: in war the countdown to the war's end, otherwise "In preparation"; the link
    // unless narrow.
    const bool footerLink = !narrow && !c.link.isEmpty();
    {
        box->addSpacing(12);
        auto *footer = new HairlineTop;
        footer->setObjectName(QStringLiteral("profile_current_footer"));
        auto *frow = new QHBoxLayout(footer);
        frow->setContentsMargins(0, 10, 0, 0);
        frow->setSpacing(6);
        // The countdown has its own widget and gets the date of the line, so it does not depend on
        // rebuilds of this card. The stretch behind it pushes the link to the right edge.
        if (c.inWar) {
            frow->addWidget(new GlyphIcon(kTimerIcon, 16, [] { return Hub::accent(); }), 0, Qt::AlignVCenter);
            auto *countdown = new WarCountdown(line.date, kCountdownSize);
            countdown->setObjectName(QStringLiteral("profile_current_countdown"));
            frow->addWidget(countdown, 0, Qt::AlignVCenter);
            frow->addStretch(1);
        } else {
            frow->addWidget(new GlyphIcon(kHourglassIcon, 16, [] { return Hub::info(); }), 0, Qt::AlignVCenter);
            frow->addWidget(fixedText(L10n::tr("Em preparação", "In preparation", "En preparación"),
                                      []() -> const TextStyle & { return AppText::caption(Hub::textDim()); }),
                            1, Qt::AlignVCenter);
        }
        if (footerLink) {
            auto *link = fixedText(c.link, []() -> const TextStyle & { return AppText::caption(Hub::accent(), true); });
            link->setObjectName(QStringLiteral("profile_current_link"));
            frow->addWidget(link, 0, Qt::AlignVCenter);
            frow->addWidget(new GlyphIcon(QStringLiteral("chevron_right_rounded"), 18, [] { return Hub::accent(); }),
                            0, Qt::AlignVCenter);
        }
        box->addWidget(footer);
    }
    // Takes up the spare height when the card is made taller than its content, so the parts above
    // stay together at the top.
    box->addStretch(1);

    // The folded form repeats the state in small: score and fire icon in war, status and hourglass
    // before it. These are new widgets, as those of the body cannot be shown in two places.
    QWidget *leading = c.inWar ? new GlyphIcon(kFireIcon, 20, [] { return Hub::bad(); })
                               : new GlyphIcon(kHourglassIcon, 20, [] { return Hub::info(); });
    QWidget *trailing = nullptr;
    if (c.inWar)
        trailing = scoreView(c.score, true, 18);
    else
        trailing = fixedText(c.status, []() -> const TextStyle & { return Hub::body(14, Hub::info(), 800); });
    auto *compact = new BandCompactRow(leading, c.matchup, trailing);
    return new FoldingBandCard(foldController(env), body, compact, std::move(tap));
}

// The short war list of the band. With lines, the card and its link both open the history; without
// lines, open stays empty, so the card has no tap, and the empty-list widget takes the place of
// the rows.
QWidget *recentWarsBandCard(const HomeData &data, const ProfileEnv &env, bool narrow)
{
    const bool hasLines = !data.warLines.isEmpty();
    std::function<void()> open;
    auto *body = new QWidget;
    auto *fit = new FitColumn(body);
    QPointer<QWidget> context(body);
    if (hasLines) {
        // Captures copies of the data and the env, since the tap comes long after this call has
        // returned. The body serves as the page's context and is checked first, because a score
        // change or a resize may have replaced it.
        open = [context, data, env] {
            if (context)
                openWarHistory(context, data, env);
        };
    }
    fit->addWidget(new CardHeader({kHistoryIcon, [] { return Hub::accent(); }, nullptr,
                                   [] { return L10n::tr("Guerras recentes", "Recent wars", "Guerras recientes"); },
                                   nullptr, hasLines}));
    if (hasLines) {
        for (qsizetype i = 0; i < std::min<qsizetype>(kRecentWarRows, data.warLines.size()); ++i) {
            WarRowOptions o;
            o.clanHub = env.isClan;
            o.narrow = narrow;
            o.divider = i > 0;
            fit->addWidget(war_row::build(data, data.warLines[i], o, env.wars));
        }
        const QString label = seeHistoryLabel(data.warLines.size());
        // The link gets a copy of open; the original is still needed for the card itself and is
        // moved there at the end.
        fit->addWidget(new CardLink([label] { return label; }, open));
    } else {
        fit->addWidget(war_row::buildEmptyList(env.filters));
    }

    QWidget *trailing = nullptr;
    // The folded row shows the score of the first line, if that line carries a clan war; otherwise
    // it has no trailing text. The live view takes part in the score, which is one reason why this
    // card is marked as live.
    if (hasLines && data.warLines.first().clanWar) {
        const auto score = war_rows::scoreOfWar(data.tag, *data.warLines.first().clanWar,
                                                env.wars.live ? env.wars.live() : WarLiveView{});
        trailing = scoreView(score, false, 18);
    }
    auto *compact = new BandCompactRow(new GlyphIcon(kHistoryIcon, 20, [] { return Hub::accent(); }),
                                       L10n::tr("Guerras recentes", "Recent wars", "Guerras recientes"), trailing);
    return new FoldingBandCard(foldController(env), body, compact, std::move(open), true);
}

// The list for the sheet, without the fold and without the live mark, so liveCards does not return
// it. With no lines the empty-list widget is returned as it is, not wrapped in an AppCard here.
QWidget *recentWarsCard(const HomeData &data, const ProfileEnv &env)
{
    if (data.warLines.isEmpty())
        return war_row::buildEmptyList(env.filters);
    // The link closure is made before the card it needs as context. Both share this holder, which
    // is filled once the card exists and turns null when the card is deleted.
    auto holder = std::make_shared<QPointer<QWidget>>();
    QWidget *card = warRowsCard(data, env, kRecentWarRows, false, [holder, data, env] {
        if (*holder)
            openWarHistory(*holder, data, env);
    });
    *holder = card;
    return card;
}

// Each button depends on its hook, and the order here is the order on screen. The report and
// schedule hooks return finished widgets and may return null, which drops the button. Report also
// needs a summary of a clan or a player, and schedule appears for clans. The row is returned even
// with no buttons, at height 0.
QWidget *homeActions(const HomeData &data, const ProfileEnv &env)
{
    QList<QWidget *> buttons;
    if (env.openCompare) {
        buttons << new LabeledAction(QStringLiteral("compare_arrows_rounded"),
                                     [] { return L10n::tr("Comparar", "Compare", "Comparar"); }, env.openCompare,
                                     env.isClan ? L10n::tr("Comparar com outro clã", "Compare with another clan",
                                                           "Comparar con otro clan")
                                                : L10n::tr("Comparar com outro jogador", "Compare with another player",
                                                           "Comparar con otro jugador"));
    }
    if (env.share) {
        buttons << new LabeledAction(QStringLiteral("share_rounded"),
                                     [] { return L10n::tr("Compartilhar", "Share", "Compartir"); }, env.share,
                                     env.isClan ? L10n::tr("Compartilhar Clã", "Share Clan", "Compartir Clan")
                                                : L10n::tr("Compartilhar Jogador", "Share Player", "Compartir Jugador"));
    }
    if (env.reportAction && (data.clanSummary || data.playerSummary)) {
        if (QWidget *report = env.reportAction())
            buttons << report;
    }
    if (env.isClan && env.schedule) {
        if (QWidget *schedule = env.schedule(data))
            buttons << schedule;
    }
    auto *row = new ActionSlots(buttons);
    row->setObjectName(QStringLiteral("profile_home_actions"));
    return row;
}

HubPage *allMetricsPage(const HomeData &data, const ProfileEnv &env)
{
    auto *content = new QWidget;
    auto *box = new QVBoxLayout(content);
    box->setContentsMargins(AppLayout::kLimitPadding, 16, AppLayout::kLimitPadding, 24);
    box->setSpacing(0);
    box->addWidget(fixedText(periodLabel(env), []() -> const TextStyle & { return AppText::caption(Hub::textDim()); }));
    box->addSpacing(kPageGap);

    // The triple rate is worked out from this value and not looked up among the metrics, so its
    // row below takes another text and has no delta.
    const triple_rate::TripleRate rate = data.tripleRate();
    auto *rows = new QWidget;
    auto *rowsBox = new QVBoxLayout(rows);
    rowsBox->setContentsMargins(0, 0, 0, 0);
    rowsBox->setSpacing(0);
    const QList<HubMetric> metrics = allMetrics(env.isClan);
    for (int i = 0; i < metrics.size(); ++i) {
        const HubMetric metric = metrics[i];
        const QString value = metric.value() == HubMetric::tripleRate ? tripleRateText(rate) : metricValue(data, metric);
        QWidget *trailing = nullptr;
        if (metric.value() != HubMetric::tripleRate) {
            if (const auto delta = deltaOf(data, metric))
                trailing = new DeltaText(delta->text, delta->good);
        }
        std::function<void()> tap;
        if (env.openDetail)
            tap = [open = env.openDetail, metric] { open(metric); };
        auto *row = new ValueRow({[metric] { return metric.label(); }, nullptr, [value] { return value; }, nullptr,
                                  trailing, std::move(tap), i > 0, {}, false});
        row->setObjectName(QStringLiteral("all_metrics_row"));
        rowsBox->addWidget(row);
    }
    box->addWidget(new AppCard(rows, components::listCardPadding()));
    box->addStretch(1);

    QList<QWidget *> actions;
    auto *help = new QWidget;
    help->setFixedSize(40, 40);
    help->setToolTip(L10n::tr("O que cada métrica mede", "What each metric measures", "Qué mide cada métrica"));
    auto *helpBox = new QHBoxLayout(help);
    helpBox->setContentsMargins(0, 0, 0, 0);
    helpBox->addWidget(new GlyphIcon(QStringLiteral("help_outline_rounded"), 24, [] { return Hub::onBand(); }), 0,
                       Qt::AlignCenter);
    // The tap closure keeps this copy, as env is a reference that may not outlive the call.
    const bool isClan = env.isClan;
    QPointer<QWidget> helpGuard(help);
    // The tap surface encloses the icon widget, whose fixed 40 by 40 px give it its size. The icon
    // widget is also the context of the guide, hence the guard.
    actions << new TapSurface([helpGuard, isClan] {
        if (helpGuard)
            hub_widgets::showAllMetricsGuide(helpGuard, isClan);
    }, 20);
    {
        auto *tapBox = new QHBoxLayout(actions.first());
        tapBox->setContentsMargins(0, 0, 0, 0);
        tapBox->addWidget(help);
        actions.first()->setObjectName(QStringLiteral("all_metrics_help"));
        actions.first()->setToolTip(help->toolTip());
    }
    auto *page = new HubPage(L10n::tr("Todas as métricas", "All metrics", "Todas las métricas"), scrollingBody(content),
                             actions, HubPage::kDefaultMaxWidth);
    return page;
}

HubPage *warHistoryPage(const HomeData &data, const ProfileEnv &env)
{
    auto *content = new QWidget;
    auto *box = new QVBoxLayout(content);
    box->setContentsMargins(AppLayout::kLimitPadding, 16, AppLayout::kLimitPadding, 24);
    box->setSpacing(0);
    auto *caption = fixedText(warHistoryCaption(periodLabel(env), data.warLines.size()),
                              []() -> const TextStyle & { return AppText::caption(Hub::textDim()); });
    caption->setObjectName(QStringLiteral("war_history_caption"));
    box->addWidget(caption);
    box->addSpacing(kPageGap);
    // Compare mode shows on the hub under this page: starting it closes the page, so that it is seen.
    ProfileEnv pageEnv = env;
    // The rows of the page get a wrapped hook, in a copy of the env, so the hub's own hook stays
    // as it was. The wrapper captures the hook from env and not from pageEnv, where it would end
    // up calling itself. An unset hook is left unset, so the rows can still tell that comparing is
    // not available.
    if (env.wars.compareWithOpponent) {
        pageEnv.wars.compareWithOpponent = [compare = env.wars.compareWithOpponent,
                                            page = QPointer<QWidget>(content)](const QString &tag, const QString &name,
                                                                               const QString &clanTag,
                                                                               const QString &modality, qint64 teamSize) {
            // Compare runs first, while the page and the row that was tapped still exist. It may
            // itself lead to the page being removed, so the pointer is checked before the pop.
            compare(tag, name, clanTag, modality, teamSize);
            if (page)
                HubPage::pop(page);
        };
    }
    // The full list turns the row actions on, unlike the short lists of the home, and passes an
    // empty link because there is no longer history to open.
    if (data.warLines.isEmpty())
        box->addWidget(war_row::buildEmptyList(env.filters));
    else
        box->addWidget(warRowsCard(data, pageEnv, data.warLines.size(), true, {}));
    box->addStretch(1);
    return new HubPage(L10n::tr("Histórico de guerras", "War history", "Historial de guerras"), scrollingBody(content),
                       {}, HubPage::kDefaultMaxWidth);
}

// The page is built by the closure when HubPage calls it, from copies of the data and the env. It
// shows the data as they were at the tap, even if the hub has moved on to newer ones.
void openAllMetrics(QWidget *context, const HomeData &data, const ProfileEnv &env)
{
    HubPage::push(context, [data, env]() -> QWidget * { return allMetricsPage(data, env); });
}

void openWarHistory(QWidget *context, const HomeData &data, const ProfileEnv &env)
{
    HubPage::push(context, [data, env]() -> QWidget * { return warHistoryPage(data, env); });
}

// Gathers the marked switches at any depth below w, since some sit inside other wrappers; w itself
// is not tested. A null w gives an empty list. Calling rebuild on the results replaces the cards
// inside them and not the switches, so the list stays valid during the loop.
QList<WidthSwitch *> liveCards(QWidget *w)
{
    QList<WidthSwitch *> out;
    if (!w)
        return out;
    for (WidthSwitch *s : w->findChildren<WidthSwitch *>()) {
        // A switch that was never marked has no such property, which reads as false, so the
        // performance and army cards are passed over.
        if (s->property(kLiveCardProperty).toBool())
            out << s;
    }
    return out;
}

} // namespace profile_home
