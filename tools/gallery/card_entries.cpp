// Gallery entries of the shared cards and rows, the result and identity marks, the compare
// selector sheet and the two metric sheets.
#include "gallery.h"
#include "paint_box.h"

#include "core/l10n.h"
#include "platform/memory_preferences_store.h"
#include "state/saved_tags_state.h"
#include "ui/components/cards.h"
#include "ui/components/identity_marks.h"
#include "ui/components/result_marks.h"
#include "ui/components/rows.h"
#include "ui/design/hub.h"
#include "ui/hub/compare_selector_sheet.h"
#include "ui/hub/metric_sheets.h"
#include "ui/nav/hub_sheet.h"
#include "ui/nav/overlay_host.h"
#include "ui/widgets/glyph_icon.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace gallery {
namespace {

constexpr int kPad = 16;

// The text is copied into the paint callback, so the caller's string may go away; the box is 18
// high at any width.
QWidget *caption(const QString &text)
{
    return new PaintBox([text](QPainter &p, const QRectF &r) { drawText(p, r, Hub::caption(), text); },
                        [](int) { return 18; });
}

// Gives the page its only layout, so call it once per page; the caller adds the widgets and the
// closing stretch.
QVBoxLayout *column(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(kPad, kPad, kPad, kPad);
    layout->setSpacing(10);
    return layout;
}

// Wraps the three texts in a function that picks the language each time it is called, not when the
// widget is built. It keeps the bare pointers and copies no characters, so pass string literals or
// text that outlives the widget.
components::TextFn tr(const char *pt, const char *en, const char *es)
{
    return [pt, en, es] { return L10n::tr(pt, en, es); };
}

// Makes a new glyph at each call, because a widget can sit in only one place. The colour is a
// function too, so it is asked for when needed instead of being fixed here.
QWidget *chevron()
{
    return new GlyphIcon(QStringLiteral("chevron_right_rounded"), 20, [] { return Hub::textDim(); });
}

const bool cards = add(QStringLiteral("cards_and_rows"), [](const Context &, QWidget *page) {
    QVBoxLayout *layout = column(page);
    layout->addWidget(new SectionHeader(tr("Desempenho", "Performance", "Rendimiento"), nullptr, true));

    // A content card: header, two numbers, a result bar.
    auto *content = new QWidget;
    auto *cc = new QVBoxLayout(content);
    cc->setContentsMargins(0, 0, 0, 0);
    cc->setSpacing(12);
    // The designated initialisers have to follow the order in which the fields are declared, and a
    // field left out keeps its default. A new field therefore goes in at its declared place, not
    // at the end.
    cc->addWidget(new CardHeader({.icon = QStringLiteral("bolt_rounded"),
                                  .title = tr("Aproveitamento do período", "Star efficiency of the period",
                                              "Aprovechamiento del período"),
                                  .chevron = true}));
    auto *numbers = new QHBoxLayout;
    // The three counts add up to the total, 41 + 12 + 7 = 60, and the caption repeats 41 of 60, so
    // change the numbers together.
    numbers->addWidget(new KeyValue({.label = tr("Aproveitamento", "Star efficiency", "Aprovechamiento"),
                                     .value = [] { return QStringLiteral("87%"); },
                                     .caption = tr("3★ em 41 de 60 ataques", "3★ in 41 of 60 attacks",
                                                   "3★ en 41 de 60 ataques"),
                                     .bar = new ResultBar(41, 12, 7, 60)}),
                     1);
    numbers->addSpacing(16);
    // Both values are added with stretch 1 and share the width evenly. The ten-digit number thus
    // puts a long value into about half a card, in the secondary size.
    numbers->addWidget(new KeyValue({.label = tr("Guerras", "Wars", "Guerras"),
                                     .value = [] { return QStringLiteral("1234567890"); },
                                     .valueColor = [] { return Hub::accent(); },
                                     .size = KeyValue::kSecondary}),
                       1);
    cc->addLayout(numbers);
    layout->addWidget(new AppCard(content, components::contentCardPadding()));

    // A list card: value rows, list rows and the link.
    auto *list = new QWidget;
    // With no spacing the rows touch, and the ones that ask for a divider are set apart by it
    // alone.
    auto *lc = new QVBoxLayout(list);
    lc->setContentsMargins(0, 0, 0, 0);
    lc->setSpacing(0);
    lc->addWidget(new ValueRow({.label = tr("Estrelas por ataque", "Stars per attack", "Estrellas por ataque"),
                                .value = [] { return QStringLiteral("2,41"); },
                                .trailing = new DeltaText(QStringLiteral("+0,12"), true)}));
    // The label is far longer than a usual one, to show the row with more text than fits beside
    // its value. The empty lambda is still a handler that can be called, while the row above sets
    // none.
    lc->addWidget(new ValueRow({.label = tr("Ataques com destruição acima de noventa por cento contra bases maiores",
                                            "Attacks with destruction above ninety percent against larger bases",
                                            "Ataques con destrucción superior al noventa por ciento contra bases mayores"),
                                .value = [] { return QStringLiteral("18"); },
                                .onTap = [] {},
                                .divider = true}));
    // Nearly the same long label with narrow set and no tap handler, so the two layouts can be
    // compared one above the other.
    lc->addWidget(new ValueRow({.label = tr("Ataques com destruição acima de noventa por cento (estreito)",
                                            "Attacks with destruction above ninety percent (narrow)",
                                            "Ataques con destrucción superior al noventa por ciento (estrecho)"),
                                .value = [] { return QStringLiteral("18"); },
                                .divider = true,
                                .valueColor = [] { return Hub::bad(); },
                                .narrow = true}));
    lc->addWidget(new ListRow({.leading = new HubAvatar(QStringLiteral("#2PQ8")),
                               .title = [] { return QStringLiteral("Lobos do Norte"); },
                               .subtitle = tr("Liga Cristal I · 15 contra 15", "Crystal League I · 15 vs 15",
                                              "Liga Cristal I · 15 contra 15"),
                               .trailing = chevron(),
                               .onTap = [] {},
                               .divider = true}));
    lc->addWidget(new CardLink(tr("Ver todas as guerras", "See all wars", "Ver todas las guerras"), [] {}));
    layout->addWidget(new AppCard(list, components::listCardPadding(), [] {}));

    // Each tile is added with stretch 1, so the three share the row's width in equal parts. The
    // first leaves the last argument at its default and the other two pass true, which puts both
    // forms side by side.
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    tiles->addWidget(new ExploreTile(QStringLiteral("insights_rounded"), tr("Análise visual", "Visual analytics",
                                                                            "Análisis visual"), [] {}),
                     1);
    tiles->addWidget(new ExploreTile(QStringLiteral("shield_rounded"), tr("Táticas", "Tactics", "Tácticas"), [] {},
                                     true),
                     1);
    tiles->addWidget(new ExploreTile(QStringLiteral("lock_outline_rounded"),
                                     tr("Bloqueado", "Locked", "Bloqueado"), [] {}, true),
                     1);
    layout->addLayout(tiles);
    layout->addWidget(new SectionHeader(tr("Detalhe", "Detail", "Detalle")));
    layout->addWidget(new AppCard(new EmptyNote(QStringLiteral("hourglass_empty_rounded"),
                                                tr("Esta guerra ainda não tem ataques.", "This war has no attacks yet.",
                                                   "Esta guerra aún no tiene ataques.")),
                                  components::contentCardPadding()));
    // Takes the spare height at the bottom, so the cards keep to the top and are not pulled apart
    // on a tall page.
    layout->addStretch();
    return 0;
});

const bool marks = add(QStringLiteral("result_marks"), [](const Context &, QWidget *page) {
    QVBoxLayout *layout = column(page);
    // The bars cover the edges of the input: a total of zero, a single count of 5 in 10, counts
    // that stop short of the total (4 + 2 + 2 = 8 of 10) and counts that go past it (8 + 4 + 2 =
    // 14 of 10). The caption names them in the same order as the lines below.
    layout->addWidget(caption(QStringLiteral("ResultBar: 0/0 · 5/10 · 4-2-2/10 · 8-4-2/10")));
    layout->addWidget(new ResultBar(0, 0, 0, 0));
    layout->addWidget(new ResultBar(5, 0, 0, 10));
    layout->addWidget(new ResultBar(4, 2, 2, 10));
    layout->addWidget(new ResultBar(8, 4, 2, 10));
    layout->addWidget(caption(QStringLiteral("StarMeter: 0 · 0.5 · 0.83 · 1")));
    auto *stars = new QHBoxLayout;
    // Takes in both ends of the range, 0 and 1, and two fractions between them, in the order of
    // the caption above.
    for (qreal f : {0.0, 0.5, 0.83, 1.0})
        stars->addWidget(new StarMeter(f));
    stars->addStretch();
    layout->addLayout(stars);
    layout->addWidget(caption(QStringLiteral("ResultBadge")));
    auto *badges = new QHBoxLayout;
    // One badge per listed outcome; a value added to WarOutcome does not show up here until it is
    // put in the list. The badge after the loop repeats the win with an icon name of its own.
    for (WarOutcome o : {WarOutcome::win, WarOutcome::loss, WarOutcome::draw, WarOutcome::pending})
        badges->addWidget(new ResultBadge(o));
    badges->addWidget(new ResultBadge(WarOutcome::win, QStringLiteral("star_rounded")));
    badges->addStretch();
    layout->addLayout(badges);
    layout->addWidget(caption(QStringLiteral("DeltaText · ScoreText · StatusPill")));
    auto *texts = new QHBoxLayout;
    // The second argument has three states: true, false and, for "same", no value at all. nullopt
    // is not the same as false, so a change without direction must not be passed as false. These
    // texts are plain strings, translated once while the page is built.
    texts->addWidget(new DeltaText(QStringLiteral("+3 pp"), true));
    texts->addWidget(new DeltaText(QStringLiteral("−2"), false));
    texts->addWidget(new DeltaText(L10n::tr("igual", "same", "igual"), std::nullopt));
    texts->addSpacing(12);
    texts->addWidget(new ScoreText(QStringLiteral("30"), QStringLiteral("27"), false, 20));
    texts->addStretch();
    layout->addLayout(texts);
    auto *score = new QHBoxLayout;
    score->addWidget(new ScoreText(QStringLiteral("45"), QStringLiteral("44"), true, 40));
    score->addSpacing(12);
    // Centred vertically so that the pill keeps its own height; without the alignment the layout
    // could stretch it to the height of the size-40 score beside it.
    score->addWidget(new StatusPill(L10n::tr("Em batalha", "In battle", "En batalla"), PillTone::live), 0,
                     Qt::AlignVCenter);
    score->addWidget(new StatusPill(L10n::tr("Preparação", "Preparation", "Preparación"), PillTone::info), 0,
                     Qt::AlignVCenter);
    score->addStretch();
    layout->addLayout(score);
    layout->addWidget(caption(QStringLiteral("HubAvatar · CrossedSwordsIcon")));
    auto *ids = new QHBoxLayout;
    // The avatars run through different tags: an ordinary one, a bare "#" with nothing after it
    // and one in lower-case letters. The last two use the ordinary tag again, so the difference
    // comes from the icon or picture argument.
    ids->addWidget(new HubAvatar(QStringLiteral("#2PQ8")));
    ids->addWidget(new HubAvatar(QStringLiteral("#")));
    ids->addWidget(new HubAvatar(QStringLiteral("#lobos")));
    ids->addWidget(new HubAvatar(QStringLiteral("#2PQ8"), QStringLiteral("shield_rounded")));
    // The picture address points to the local machine, where normally nothing answers, so this
    // shows the avatar whose picture does not arrive and needs no network. The empty braces skip
    // the icon argument.
    ids->addWidget(new HubAvatar(QStringLiteral("#2PQ8"), {}, QStringLiteral("http://127.0.0.1:9/none.png")));
    ids->addSpacing(12);
    ids->addWidget(new CrossedSwordsIcon(16, [] { return Hub::text(); }), 0, Qt::AlignVCenter);
    ids->addWidget(new CrossedSwordsIcon(22, [] { return Hub::accent(); }), 0, Qt::AlignVCenter);
    ids->addStretch();
    layout->addLayout(ids);
    layout->addStretch();
    return 0;
});

// A screen behind the sheets, with an overlay host.
int withHost(const Context &, QWidget *page)
{
    // The name is how contextOf finds this widget again, so the two strings have to stay equal.
    auto *screen = new QWidget;
    screen->setObjectName(QStringLiteral("sheet_context"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen);
    // Set up here, with the page, because the sheets are opened in a later step and need the host
    // to be there by then.
    new OverlayHost(page);
    return 720;
}

// Gives null if withHost has not built the page, so each entry that uses it passes withHost as its
// first function.
QWidget *contextOf(QWidget *page)
{
    return page->findChild<QWidget *>(QStringLiteral("sheet_context"));
}

// openCompare is no coroutine and cannot await the sheet's result, so the tasks are kept here
// instead of being dropped at the end of the call. The list is made on first use and nothing is
// taken out of it, so it grows by one for each sheet opened.
std::vector<QCoro::Task<std::optional<QString>>> &openSheets()
{
    static std::vector<QCoro::Task<std::optional<QString>>> s_open;
    return s_open;
}

// Opens the sheet and, if query is not empty, goes on to hand it that text. An empty query leaves
// the sheet as it opened.
void openCompare(QWidget *page, const QString &query)
{
    // Static, because the saved tags are built on this store and both outlive the call. It is
    // declared first so that it exists when the lambda below runs.
    static MemoryPreferencesStore store;
    // The lambda runs once, on the first call, so the two compare entries share one list and its
    // three tags are not added again. A change made through one sheet is therefore there for the
    // next.
    static SavedTagsState *clans = [] {
        auto *s = new SavedTagsState(store, QStringLiteral("saved_clan_tags"));
        s->add(QStringLiteral("#2PQ8"), QStringLiteral("Lobos do Norte"));
        s->add(QStringLiteral("#9CJ2UGQ0"), QStringLiteral("Tarvok Elite"));
        s->add(QStringLiteral("#LQC2"), QStringLiteral("Guardiões do Sul"));
        return s;
    }();
    // The active and the compared tag are the first and third saved ones, which leaves only the
    // second in neither role.
    CompareSelectorSheetState::Fields f;
    f.savedTags = clans;
    f.isClan = true;
    f.activeTag = QStringLiteral("#2PQ8");
    f.compareTag = QStringLiteral("#LQC2");
    // Search answers with an empty list and registering does nothing, both at once, so the sheet
    // runs without a server. The lambdas capture nothing, which matters for coroutines: captures
    // live in the lambda object, not in the coroutine, and are lost if that object goes first.
    f.onSearch = [](QString) -> QCoro::Task<QList<SearchHit>> { co_return QList<SearchHit>{}; };
    f.onRegister = [](QString) -> QCoro::Task<void> { co_return; };
    openSheets().push_back(CompareSelectorSheet::open(contextOf(page), f));
    if (!query.isEmpty()) {
        // Gives the sheet time to open before it is looked up on the page.
        advance(400);
        // The text goes straight to the sheet's state, with no typing in the field. If no sheet is
        // found, the step is skipped without a message.
        if (auto *sheet = page->findChild<CompareSelectorSheet *>())
            sheet->state()->onQueryChanged(query);
    }
}

const bool compare = add(QStringLiteral("compare_selector"), withHost, [](QWidget *page) { openCompare(page, {}); });
// The tag is none of the three saved in openCompare, so the sheet is shown with one it does not
// know; adding it there would defeat this entry.
const bool compareTag = add(QStringLiteral("compare_selector_new_tag"), withHost,
                            [](QWidget *page) { openCompare(page, QStringLiteral("#PY2Q")); });

// The work is split in two: withHost fills the page, and only then can the dialog be opened on the
// widget that contextOf finds.
const bool info = add(QStringLiteral("metric_info_sheet"), withHost, [](QWidget *page) {
    hub_widgets::showMetricExplanationDialog(contextOf(page), HubMetric::missed);
});
const bool infoWin = add(QStringLiteral("metric_info_sheet_win_rate"), withHost, [](QWidget *page) {
    hub_widgets::showMetricExplanationDialog(contextOf(page), HubMetric::winRate);
});
const bool guide = add(QStringLiteral("metrics_guide"), withHost,
                       [](QWidget *page) { hub_widgets::showAllMetricsGuide(contextOf(page), true); });

} // namespace
} // namespace gallery
