/*
 * Counts how often each army and layout occurs in the attack records, shows them as chips, and
 * opens a sheet with the figures of the one tapped. countNames feeds the chips; a chip passes its
 * slug and the full record list to showTacticalProfileSheet; the sheet narrows the list with
 * selection() and splits the result again with otherGroups() and playerGroups(). Card and sheets
 * share no live state: each holds its own copy of the list, so an open sheet keeps the figures it
 * was opened with.
 */
#include "ui/tactical/tactical_profiles_card.h"

#include "core/l10n.h"
#include "data/engines/ordered_map.h"
#include "data/engines/tactical_text.h"
#include "data/models/tactical_slug.h"
#include "ui/components/painted_box.h"
#include "ui/design/hub.h"
#include "ui/nav/hub_sheet.h"
#include "ui/tactical/tactical_card_frame.h"
#include "ui/tactical/tactical_sheet_chrome.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/text_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace tactical_insights;

namespace tactical_profiles {

namespace {

// Raw triples per attack, 0 when there are no attacks. It is the plain rate shown to the reader,
// not the one adjusted for sample size.
double rateOf(const TacticStat &s)
{
    return s.attacks > 0 ? double(s.triples) / double(s.attacks) : 0.0;
}

// Groups records by the key that keyOf returns as the first of a pair; the second is the name to
// show. An empty key drops the record. Key and name are separate so that two players with the same
// name stay apart.
template <typename KeyOf>
QList<GroupRow> grouped(const QList<TacticalAttackRecord> &records, KeyOf keyOf)
{
    // Each group holds its display name and a running sum, so one pass over the records is enough.
    OrderedMap<QString, std::pair<QString, TacticStat::Sum>> groups;
    for (const TacticalAttackRecord &r : records) {
        const std::pair<QString, QString> keyed = keyOf(r);
        if (keyed.first.isEmpty())
            continue;
        // Has to be asked before operator[] below, which creates the entry and would make every
        // key look known.
        const bool first = !groups.contains(keyed.first);
        auto &g = groups[keyed.first];
        // The first record of a group sets its name. If a player appears under two names with one
        // tag, the one met first is shown.
        if (first)
            g.first = keyed.second;
        g.second.add(r);
    }
    QList<GroupRow> out;
    out.reserve(groups.size());
    // The key is dropped here: callers receive only the name and the finished figures, in the
    // order of the map.
    for (const auto &[key, g] : groups)
        out << GroupRow{g.first, g.second.result()};
    return out;
}

} // namespace

// Counts armies or layouts, depending on the flag, and returns the most frequent first. For slugs
// a, b, a the result is a with 2, then b with 1.
QList<NameCount> countNames(const QList<TacticalAttackRecord> &records, bool armies)
{
    OrderedMap<QString, qsizetype> counts;
    for (const TacticalAttackRecord &r : records) {
        const QString &slug = armies ? r.army : r.baseStyle;
        // An unclassified value is no army or layout that could have a profile, so it gets no
        // chip. The same record still counts for its other side if that one is classified.
        if (slug == TacticalAttackRecord::kUnclassified)
            continue;
        ++counts[slug];
    }
    QList<NameCount> out;
    out.reserve(counts.size());
    for (const auto &[name, n] : counts)
        out << NameCount{n, name};
    // Stable, so names with equal counts keep the order of the map and the chips do not change
    // places between two runs over the same records.
    std::stable_sort(out.begin(), out.end(), [](const NameCount &a, const NameCount &b) { return a.n > b.n; });
    return out;
}

// Compares the exact slug, not the label, and keeps the order of the records. If none matches, the
// result is empty and the sheet shows zeros.
QList<TacticalAttackRecord> selection(const QList<TacticalAttackRecord> &records, const QString &slug, bool isArmy)
{
    QList<TacticalAttackRecord> out;
    for (const TacticalAttackRecord &r : records)
        if ((isArmy ? r.army : r.baseStyle) == slug)
            out << r;
    return out;
}

// For an army these are the layouts it met, for a layout the armies used on it. Of 9 attacks, 4 on
// one layout, 3 on another and 2 unclassified give rows of 4 and 3, so the rows can add up to less
// than the sheet's total.
QList<GroupRow> otherGroups(const QList<TacticalAttackRecord> &selected, bool isArmy)
{
    QList<GroupRow> out = grouped(selected, [isArmy](const TacticalAttackRecord &r) {
        const QString &other = isArmy ? r.baseStyle : r.army;
        // The empty pair is the signal for grouped() to skip the record. Otherwise the slug serves
        // as both key and name, and the sheet turns it into a label later.
        return other == TacticalAttackRecord::kUnclassified ? std::pair<QString, QString>()
                                                            : std::pair<QString, QString>(other, other);
    });
    // The group with the most attacks comes first. Only between equal counts does the lower bound
    // of the hit rate decide.
    std::stable_sort(out.begin(), out.end(), [](const GroupRow &a, const GroupRow &b) {
        if (a.stat.attacks != b.stat.attacks)
            return a.stat.attacks > b.stat.attacks;
        return a.stat.hitRateLow() > b.stat.hitRateLow();
    });
    return out;
}

// Ranks by the lower bound of the hit rate first and by attacks second, the reverse of
// otherGroups(), because the list answers who does best rather than what occurs most. No record is
// dropped, since the prefix keeps the key from being empty.
QList<GroupRow> playerGroups(const QList<TacticalAttackRecord> &selected)
{
    QList<GroupRow> out = grouped(selected, [](const TacticalAttackRecord &r) {
        // A blank tag still groups: one key that no tag can take.
        return std::pair<QString, QString>(QStringLiteral("tag:") + r.playerTag, r.playerName);
    });
    std::stable_sort(out.begin(), out.end(), [](const GroupRow &a, const GroupRow &b) {
        const double la = a.stat.hitRateLow();
        const double lb = b.stat.hitRateLow();
        if (la != lb)
            return la > lb;
        return a.stat.attacks > b.stat.attacks;
    });
    return out;
}

// Names the confidence class, which depends on the number of attacks alone, and adds the lower
// Wilson bound of the triple rate. That bound lies further below the raw rate the fewer attacks
// there are, so it can differ clearly from the percentage in the 3★ tile.
QString confidenceLine(const TacticStat &stat)
{
    return tactical_text::tacticalConfidenceLabel(tactical_text::confidenceOf(stat.attacks)) + QStringLiteral(" · ") +
           L10n::tr("3★ ajustado pela amostra", "3★ adjusted for sample size", "3★ ajustado por la muestra") +
           QStringLiteral(": ") + tactical_text::pct(wilsonLower(stat.triples, stat.attacks));
}

// Sets the raw rates of two samples side by side, each with its size in brackets. With 6 of 10
// recent and 3 of 12 older triples it reads "Recent wars: 60% 3★ (10 attacks) · earlier: 25%
// (12)."
QString trendSentence(const TrendPair &trend)
{
    const QString p = tactical_text::pct(rateOf(trend.recent));
    const QString n = QString::number(trend.recent.attacks);
    const QString q = tactical_text::pct(rateOf(trend.older));
    const QString m = QString::number(trend.older.attacks);
    return L10n::tr(QStringLiteral("Guerras recentes: ") + p + QStringLiteral(" de 3★ (") + n +
                        QStringLiteral(" ataques) · anteriores: ") + q + QStringLiteral(" (") + m + QStringLiteral(")."),
                    QStringLiteral("Recent wars: ") + p + QStringLiteral(" 3★ (") + n +
                        QStringLiteral(" attacks) · earlier: ") + q + QStringLiteral(" (") + m + QStringLiteral(")."),
                    QStringLiteral("Guerras recientes: ") + p + QStringLiteral(" de 3★ (") + n +
                        QStringLiteral(" ataques) · anteriores: ") + q + QStringLiteral(" (") + m + QStringLiteral(")."));
}

// For 4 triples in 9 attacks the text is "4/9 3★ · 44%". The fraction stands beside the rate so
// that a high percentage from few attacks can be recognised.
QString rowResult(const TacticStat &stat)
{
    return QString::number(stat.triples) + QLatin1Char('/') + QString::number(stat.attacks) + QStringLiteral(" 3★ · ") +
           tactical_text::pct(rateOf(stat));
}

} // namespace tactical_profiles

using namespace tactical_profiles;

namespace {

// Used both by the constructor and by sizeHint(), which have to agree on the share.
constexpr qreal kProfileSheetShare = 0.88;

TextLabel *profileCaption(std::function<QString()> text)
{
    return new TextLabel(std::move(text), [] () -> const TextStyle & { return Hub::caption(Hub::textDim()); });
}

// Makes one chip for each name. Every chip carries the full record list, not only its own attacks,
// since the sheet does the filtering; QList shares its data between copies, so this costs little
// memory.
QWidget *nameChips(QWidget *context, const QList<NameCount> &names, bool isArmy, bool isClan,
                   const QList<TacticalAttackRecord> &records)
{
    auto *chips = new QWidget;
    chips->setObjectName(isArmy ? QStringLiteral("profiles_armies") : QStringLiteral("profiles_layouts"));
    auto *flow = new FlowLayout(8, 8, chips);
    flow->setContentsMargins(0, 0, 0, 0);
    // The tap callback can check through this pointer that the context widget still exists before
    // it opens a sheet on it.
    QPointer<QWidget> ctx(context);
    for (const NameCount &nc : names) {
        // The callback does not wait for the task: it returns while the sheet is still open. The
        // slug is copied, because nc refers to a list element only during the loop.
        auto *chip = new PaintedBox([] { return Hub::surfaceHi(); }, 10, {}, 1, [ctx, isArmy, isClan, slug = nc.name, records] {
            if (ctx)
                auto task = showTacticalProfileSheet(ctx, isArmy, isClan, slug, records);
        });
        chip->setObjectName(QStringLiteral("profile_chip"));
        chip->setProperty("slug", nc.name);
        // Label and count sit in separate child labels, so the chip itself needs one name that
        // joins them, such as the label followed by 5.
        chip->setAccessibleName(tactical_slug::label(nc.name) + QLatin1Char(' ') + QString::number(nc.n));
        auto *row = new QHBoxLayout(chip);
        row->setContentsMargins(12, 7, 12, 7);
        row->setSpacing(6);
        auto *label = new TextLabel([slug = nc.name] { return tactical_slug::label(slug); },
                                    [] () -> const TextStyle & { return Hub::title(12, Hub::text()); });
        label->setMaxLines(1);
        row->addWidget(label);
        row->addWidget(new TextLabel([n = nc.n] { return QString::number(n); },
                                     [] () -> const TextStyle & { return Hub::body(12, Hub::textDim(), 500); }));
        flow->addWidget(chip);
    }
    return chips;
}

// The sheet's section title: Hub::title 13 in the accent colour, 6 px below.
QWidget *sectionTitle(std::function<QString()> text)
{
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    // The 14 px above separates the section from the one before. The body layout has a spacing of
    // 0, so such gaps come from the widgets themselves.
    l->setContentsMargins(0, 14, 0, 6);
    auto *t = new TextLabel(std::move(text), [] () -> const TextStyle & { return Hub::title(13, Hub::accent()); });
    t->setObjectName(QStringLiteral("profile_section_title"));
    l->addWidget(t);
    return box;
}

// A label and its "t/n 3★ · p%" in the colour of its sample size, 4 px above and below.
QWidget *groupRow(QString label, const TacticStat &stat)
{
    // The callbacks hold copies of the label and the figures, because stat usually refers to an
    // element of a list that ends with the sheet's constructor.
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("profile_row"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(8);
    auto *name = new TextLabel([label] { return label; }, [] () -> const TextStyle & { return Hub::body(12.5, Hub::text()); });
    name->setMaxLines(1);
    line->addWidget(name, 1);
    // The colour reflects only how many attacks there are: 0 of 10 and 10 of 10 look the same
    // here.
    const SampleConfidence confidence = tactical_text::confidenceOf(stat.attacks);
    auto *result = new TextLabel([stat] { return rowResult(stat); }, [confidence] () -> const TextStyle & {
        return Hub::body(12, tactical_frame::confidenceColor(confidence));
    });
    result->setObjectName(QStringLiteral("profile_row_result"));
    // The result keeps its full width while the name, with stretch 1 and a single line, takes what
    // is left and gives way when space is short.
    result->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    line->addWidget(result);
    return row;
}

} // namespace

// The parameter is moved into m_records, so the counts are taken from the member. Members are
// initialised in the order of their declaration, which means that m_records has to be declared
// before m_armies and m_layouts.
TacticalProfilesCard::TacticalProfilesCard(QList<TacticalAttackRecord> records, bool isClan, QWidget *parent)
    : QWidget(parent), m_records(std::move(records)), m_armies(countNames(m_records, true)),
      m_layouts(countNames(m_records, false))
{
    setObjectName(QStringLiteral("tactical_profiles_card"));
    if (!hasContent()) {
        // Takes no space at all.
        hide();
        return;
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new GlyphIcon(QStringLiteral("badge"), 20, [] { return Hub::textDim(); }), 0, Qt::AlignVCenter);
    head->addWidget(new TextLabel([] { return L10n::tr("Fichas", "Profiles", "Fichas"); },
                                  [] () -> const TextStyle & { return Hub::title(15); }),
                    1, Qt::AlignVCenter);
    column->addLayout(head);
    column->addSpacing(4);
    column->addWidget(new TextLabel(
        [] {
            return L10n::tr("Toque em um exército ou layout para ver o detalhe.", "Tap an army or layout to see the details.",
                            "Toca un ejército o diseño para ver el detalle.");
        },
        [] () -> const TextStyle & { return Hub::body(11, Hub::textDim()); }));
    // Each block is tested on its own: records may have classified armies but no classified
    // layouts, and then neither caption nor gap of the missing block appears.
    if (!m_armies.isEmpty()) {
        column->addSpacing(12);
        column->addWidget(profileCaption([] { return L10n::tr("Exércitos", "Armies", "Ejércitos"); }));
        column->addSpacing(8);
        column->addWidget(nameChips(this, m_armies, true, isClan, m_records));
    }
    if (!m_layouts.isEmpty()) {
        column->addSpacing(12);
        column->addWidget(profileCaption([] { return L10n::tr("Layouts atacados", "Layouts attacked", "Diseños atacados"); }));
        column->addSpacing(8);
        column->addWidget(nameChips(this, m_layouts, false, isClan, m_records));
    }
}

// Paints only the card's background over the whole widget; the texts and chips are child widgets
// that draw themselves on top.
void TacticalProfilesCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Hub::card().paint(p, QRectF(rect()));
}

// Expects the full record list and computes all figures here, once. Sections without data are left
// out, so the height of the body varies with the selection.
TacticalProfileSheet::TacticalProfileSheet(QString slug, bool isArmy, QList<TacticalAttackRecord> records, bool isClan,
                                           QWidget *parent)
    : SheetFrame(kProfileSheetShare, parent)
{
    setObjectName(QStringLiteral("tactical_profile_sheet"));
    const QList<TacticalAttackRecord> chosen = selection(records, slug, isArmy);
    // Everything in the tiles and in the confidence line comes from this one result, so those
    // numbers agree with each other.
    const TacticStat stat = TacticStat::of(chosen);

    auto *titles = new QWidget;
    auto *texts = new QVBoxLayout(titles);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    auto *name = new TextLabel([slug] { return tactical_slug::label(slug); }, [] () -> const TextStyle & { return Hub::title(18); });
    name->setObjectName(QStringLiteral("profile_sheet_title"));
    texts->addWidget(name);
    texts->addWidget(new TextLabel(
        [isArmy] {
            return isArmy ? L10n::tr("Ficha do exército", "Army profile", "Ficha del ejército")
                          : L10n::tr("Ficha do layout atacado", "Attacked layout profile", "Ficha del diseño atacado");
        },
        [] () -> const TextStyle & { return Hub::body(12, Hub::textDim()); }));
    // The icon and the title widget go into the top part, which is kept in m_top because
    // sizeHint() measures it later.
    m_top = tactical_sheet::sheetTop(this, isArmy ? QStringLiteral("bolt") : QStringLiteral("shield_outlined"), 24, titles,
                                     nullptr, QStringLiteral("profile_close"));

    m_body = new QWidget;
    auto *b = new QVBoxLayout(m_body);
    b->setContentsMargins(20, 16, 20, 20);
    b->setSpacing(0);
    auto *tiles = new QWidget;
    tiles->setObjectName(QStringLiteral("profile_tiles"));
    auto *flow = new FlowLayout(8, 8, tiles);
    flow->setContentsMargins(0, 0, 0, 0);
    // Guards against an empty selection, for which the 3★ tile then shows a rate of 0.
    const double rate = stat.attacks > 0 ? double(stat.triples) / double(stat.attacks) : 0.0;
    flow->addWidget(new TacticalTile([] { return L10n::tr("Ataques", "Attacks", "Ataques"); }, QString::number(stat.attacks)));
    flow->addWidget(new TacticalTile([] { return QStringLiteral("3★"); },
                                     QString::number(stat.triples) + QStringLiteral(" · ") + tactical_text::pct(rate),
                                     [] { return Hub::good(); }));
    flow->addWidget(new TacticalTile([] { return QStringLiteral("2★"); }, QString::number(stat.twoStars), [] { return Hub::warn(); }));
    flow->addWidget(new TacticalTile([] { return QStringLiteral("≤1★"); }, QString::number(stat.underTwo), [] { return Hub::bad(); }));
    // std::round takes halves away from zero, so an average of 87.5 is shown as 88%. The
    // conversion to an integer type avoids a decimal part in the text.
    flow->addWidget(new TacticalTile([] { return L10n::tr("Destruição", "Destruction", "Destrucción"); },
                                     QString::number(qint64(std::round(stat.avgDestruction))) + QLatin1Char('%')));
    // An average of 0 means there is no duration to show, so the tile is left out rather than
    // reading 0:00.
    if (stat.avgDuration > 0)
        flow->addWidget(new TacticalTile([] { return L10n::tr("Tempo médio", "Avg time", "Tiempo medio"); },
                                         tactical_text::clock(stat.avgDuration)));
    if (stat.nearTriples > 0)
        flow->addWidget(new TacticalTile([] { return L10n::tr("Quase 3★", "Near 3★", "Casi 3★"); },
                                         QString::number(stat.nearTriples), [] { return Hub::info(); }));
    b->addWidget(tiles);
    b->addSpacing(10);
    const SampleConfidence confidence = tactical_text::confidenceOf(stat.attacks);
    auto *line = new TextLabel([stat] { return confidenceLine(stat); }, [confidence] () -> const TextStyle & {
        return Hub::body(10.5, tactical_frame::confidenceColor(confidence));
    });
    line->setObjectName(QStringLiteral("profile_confidence"));
    b->addWidget(line);

    // Without a trend the title is left out as well. The pair is copied into the callback, since
    // trend exists only inside this if.
    if (const std::optional<TrendPair> trend = TacticalInsights::trend(chosen)) {
        b->addWidget(sectionTitle([] { return L10n::tr("Tendência", "Trend", "Tendencia"); }));
        auto *sentence = new TextLabel([t = *trend] { return trendSentence(t); },
                                       [] () -> const TextStyle & { return Hub::body(12, Hub::text()); });
        sentence->setObjectName(QStringLiteral("profile_trend"));
        b->addWidget(sentence);
    }
    const QList<GroupRow> others = otherGroups(chosen, isArmy);
    if (!others.isEmpty()) {
        b->addWidget(sectionTitle([isArmy] {
            return isArmy ? L10n::tr("Contra cada layout", "Against each layout", "Contra cada diseño")
                          : L10n::tr("Com cada exército", "With each army", "Con cada ejército");
        }));
        // The names are still slugs at this point. Player names below are passed on unchanged,
        // which is why the lookup is done here and not in groupRow().
        for (const GroupRow &g : others)
            b->addWidget(groupRow(tactical_slug::label(g.name), g.stat));
    }
    const QList<GroupRow> players = playerGroups(chosen);
    // Needs a clan and at least two players; a ranking of one would say nothing.
    if (isClan && players.size() >= 2) {
        auto *title = sectionTitle([] { return L10n::tr("Quem melhor usa", "Who uses it best", "Quién lo usa mejor"); });
        title->setObjectName(QStringLiteral("profile_players"));
        b->addWidget(title);
        // The list is already sorted by playerGroups(), so the first five are the best ones.
        // Further players are left out without a note.
        for (qsizetype i = 0; i < players.size() && i < 5; ++i) {
            QWidget *row = groupRow(players[i].name, players[i].stat);
            // groupRow() gives all rows the same object name; this property tells the player rows
            // from the layout and army rows.
            row->setProperty("player", true);
            b->addWidget(row);
        }
    }
    // Takes up any spare height, so the sections stay together at the top when the content is
    // short.
    b->addStretch(1);
    tactical_sheet::assemble(this, m_top, m_body, nullptr);
    setParts(m_top, m_body);
}

// The wanted size depends on the content, measured from the top part and the body, with the same
// share of the height that the frame was given.
QSize TacticalProfileSheet::sizeHint() const
{
    // Covers a call that arrives before the constructor has created the body; the frame's own hint
    // is used for that moment.
    if (!m_body)
        return SheetFrame::sizeHint();
    return tactical_sheet::sheetHint(this, {m_top}, m_body, kProfileSheetShare);
}

// A coroutine, so slug and records are taken by value: references to the caller's variables could
// dangle once it is suspended. It finishes when the awaited sheet call does.
QCoro::Task<void> showTacticalProfileSheet(QWidget *context, bool isArmy, bool isClan, QString slug,
                                          QList<TacticalAttackRecord> records)
{
    SheetOptions options;
    options.backgroundColor = Qt::transparent;
    QPointer<QWidget> ctx(context);
    // The builder may run later than this line, so it holds copies and a guarded context. If the
    // context is gone by then, the sheet is created with a null parent.
    options.builder = [ctx, isArmy, isClan, slug, records]() -> QWidget * {
        return new TacticalProfileSheet(slug, isArmy, records, isClan, ctx);
    };
    co_await showHubSheet(context, std::move(options));
}
