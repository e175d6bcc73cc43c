/*
 * Builds the widgets of a ranking page from data that community_rules has already computed, and
 * keeps no state of its own. ranking puts the pieces together: the heading, then either the empty
 * note or a podium of the first three entries and a card with the rest. podiumCard and rankRow
 * turn one RankEntry into a pressable widget and pass taps and long presses to the caller's Hooks,
 * so navigation stays outside. The widgets are returned without a parent and the caller has to
 * take them over. Scale and strings are captured at build time, so a new scale or language needs
 * new widgets.
 */
#include "ui/community/community_pages.h"

#include "core/l10n.h"
#include "ui/community/community_chrome.h"
#include "ui/components/cards.h"
#include "ui/components/entrance.h"
#include "ui/components/fit_text.h"
#include "ui/design/app_text.h"
#include "ui/design/hub.h"
#include "ui/nav/overlay_host.h"
#include "ui/nav/snack_bar.h"
#include "ui/ranked/rank_widgets.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/text_label.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace community_pages {

using community_rules::RankEntry;

namespace {

constexpr int kPodiumGap = 8;

// The string is captured by value, so the label keeps the text it was built with. A maxLines of 0
// leaves the label's own line limit untouched.
TextLabel *text(const QString &value, TextLabel::StyleFn style, int maxLines = 0,
                Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop)
{
    auto *label = new TextLabel([value] { return value; }, std::move(style));
    if (maxLines > 0)
        label->setMaxLines(maxLines);
    label->setAlignment(align);
    return label;
}

// A new layout takes its margins from the style; zeroing them leaves the insets to what the
// callers set themselves.
QVBoxLayout *column(QWidget *owner, int spacing = 0)
{
    auto *col = new QVBoxLayout(owner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(spacing);
    return col;
}

// A 1-px rule in the outline colour.
class RowDivider : public QWidget {
public:
    // A bare QWidget has no size hint, so the fixed height is what gives the rule its one pixel in
    // the layout.
    RowDivider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Hub::outline());
    }
};

// The first place gets a rosette, the others a medal.
QString medalIcon(int place)
{
    return place == 0 ? QStringLiteral("workspace_premium") : QStringLiteral("military_tech");
}

} // namespace

// The step is sharp: 799 gives 1.0 and 800 gives 1.25.
qreal scaleFor(int windowWidth)
{
    return windowWidth >= 800 ? 1.25 : 1.0;
}

// The tag goes in as it stands, so a leading # appears only if the tag carries it.
QString copiedText(const QString &tag)
{
    return L10n::tr("Tag ", "Tag ", "Tag ") + tag + L10n::tr(" copiada.", " copied.", " copiada.");
}

void copyTag(QWidget *context, const QString &tag)
{
    // The clipboard is filled first, so the tag is copied even where no overlay host is found and
    // the confirmation is skipped.
    QGuiApplication::clipboard()->setText(tag);
    if (OverlayHost *host = OverlayHost::of(context))
        host->showSnack(new SnackBar(copiedText(tag), SnackBar::kDefaultDurationMs));
}

QWidget *emptyNote(const QString &message)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("community_empty"));
    auto *col = column(box);
    col->setContentsMargins(0, 18, 0, 18);
    col->addWidget(text(message, [] { return std::cref(Hub::body(12)); }, 0, Qt::AlignHCenter | Qt::AlignTop));
    return box;
}

QWidget *heading(const QString &title, const QString &subtitle)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("community_heading"));
    auto *col = column(box);
    col->setContentsMargins(0, 0, 0, 16);
    col->addWidget(text(title, [] { return std::cref(AppText::title(Hub::text())); }));
    col->addSpacing(4);
    col->addWidget(text(subtitle, [] { return std::cref(AppText::body(Hub::textDim())); }));
    return box;
}

QWidget *periodLine(const QString &scopeKey, const CommunityScope &scope, bool previous)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("community_period"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto caption = [] { return std::cref(AppText::caption(Hub::textDim())); };
    // The stretch of 1 gives the period text all the spare width and pushes the closed label to
    // the right edge.
    row->addWidget(text(community_rules::periodText(scopeKey, scope, previous), caption), 1);
    if (scope.closed)
        row->addWidget(text(community_rules::seasonClosedText(), caption), 0, Qt::AlignTop);
    return box;
}

QWidget *sampleNote(const QString &scopeKey, const CommunityScope &scope)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("community_sample"));
    auto *col = column(box);
    auto caption = [] { return std::cref(AppText::caption(Hub::textDim())); };
    col->addWidget(text(community_rules::sampleText(scopeKey, scope), caption));
    // An empty text means there is no computation time to show; the 4 px gap is then left out with
    // it.
    const QString computed = community_rules::computedText(scope);
    if (!computed.isEmpty()) {
        col->addSpacing(4);
        col->addWidget(text(computed, caption));
    }
    return box;
}

QWidget *footerNote(const QString &value)
{
    auto *label = text(value, [] { return std::cref(AppText::caption(Hub::textDim())); });
    label->setObjectName(QStringLiteral("community_footer"));
    return label;
}

// One line of the card below the podium. The texts take the spare width, while the value and unit
// keep their own width at the right. The vertical padding of 8 becomes 10 at scale 1.25.
QWidget *rankRow(const RankEntry &entry, qreal s, const Hooks &hooks)
{
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, qRound(8 * s), 0, qRound(8 * s));
    row->setSpacing(0);
    row->addWidget(new rank_widgets::RankMedal(entry.rank), 0, Qt::AlignVCenter);
    row->addSpacing(10);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(text(entry.name, [s] { return std::cref(Hub::title(13 * s)); }, 1));
    if (!entry.line.isEmpty())
        texts->addWidget(text(entry.line, [s] { return std::cref(Hub::body(11 * s)); }, 2));
    row->addLayout(texts, 1);
    row->addSpacing(8);
    auto *values = new QVBoxLayout;
    values->setSpacing(0);
    values->addWidget(text(entry.value, [s] { return std::cref(Hub::title(15 * s, Hub::accent())); }, 1, Qt::AlignRight),
                      0, Qt::AlignRight);
    values->addWidget(text(entry.unit, [] { return std::cref(Hub::caption()); }, 1, Qt::AlignRight), 0, Qt::AlignRight);
    row->addLayout(values);

    // The callbacks run long after this function has returned, so they hold copies and not the
    // caller's references. Either hook may be empty; calling an empty std::function throws, hence
    // the checks.
    const RankEntry copy = entry;
    const Hooks h = hooks;
    auto *surface = new CommunityPressable(content, [copy, h] { if (h.open) h.open(copy); }, {},
                                           CommunityPressable::Look::ink);
    // The long press needs the widget itself as context for the copy hook, so it is set after
    // construction. The QPointer turns null if the widget is destroyed.
    QPointer<CommunityPressable> self(surface);
    surface->setOnLongPress([self, copy, h] {
        if (self && h.copy)
            h.copy(self, copy.tag);
    });
    surface->setObjectName(QStringLiteral("community_row"));
    surface->setAccessibleName(entry.name);
    return surface;
}

// Unlike rankRow, the card takes its number from place and not from entry.rank: place 0 is marked
// 1º. The first place also gets a larger icon, name, value and top padding, which makes its card
// stand higher in the bottom-aligned row.
QWidget *podiumCard(const RankEntry &entry, int place, qreal s, const Hooks &hooks)
{
    const bool first = place == 0;
    const qint64 rank = place + 1;
    auto inkOf = [rank] { return rank_widgets::communityMedalInk(rank); };

    auto *content = new QWidget;
    auto *col = column(content);
    col->addWidget(new GlyphIcon(medalIcon(place), (first ? 30 : 24) * s, inkOf), 0, Qt::AlignHCenter);
    const QString mark = QString::number(rank) + QStringLiteral("º");
    col->addWidget(text(mark, [s, inkOf] { return std::cref(Hub::number(13 * s, inkOf())); }, 1, Qt::AlignHCenter),
                   0, Qt::AlignHCenter);
    col->addSpacing(4);
    auto *name = text(entry.name, [s, first] { return std::cref(Hub::title((first ? 13 : 12) * s)); }, 2,
                      Qt::AlignHCenter | Qt::AlignTop);
    // The height is reserved even when the name takes a single line, so the lines below start at
    // the same offset for short names. At scale 1.25 the minimum is 45 for the first place and 41
    // for the others.
    name->setMinimumHeight(qRound((first ? 36 : 33) * s));
    col->addWidget(name);
    auto *line = new FitText([v = entry.podiumLine] { return v; }, [s] { return std::cref(Hub::body(10 * s)); });
    line->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    line->setMinimumHeight(qRound(14 * s));
    col->addWidget(line);
    col->addSpacing(6);
    auto *value = new FitText([v = entry.value] { return v; },
                              [s, first, inkOf] { return std::cref(Hub::number((first ? 24 : 20) * s, inkOf())); });
    value->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    col->addWidget(value);
    col->addWidget(text(entry.unit, [] { return std::cref(Hub::caption()); }, 1, Qt::AlignHCenter));
    if (!entry.podiumDetail.isEmpty())
        col->addWidget(text(entry.podiumDetail, [] { return std::cref(Hub::body(10)); }, 1, Qt::AlignHCenter));

    // Only the vertical padding is scaled. At 1.25 the first card gets 23 above and 13 below, the
    // others 15 and 13.
    const QMargins padding(8, qRound((first ? 18 : 12) * s), 8, qRound(10 * s));
    // The last argument grows with the place: 500, 850 and 1200 for the three cards.
    auto *surface = new CommunityChromeSurface(rank, padding, content, 500 + 350 * place);
    const RankEntry copy = entry;
    const Hooks h = hooks;
    auto *pressable = new CommunityPressable(surface, [copy, h] { if (h.open) h.open(copy); }, {});
    QPointer<CommunityPressable> self(pressable);
    pressable->setOnLongPress([self, copy, h] {
        if (self && h.copy)
            h.copy(self, copy.tag);
    });
    pressable->setObjectName(QStringLiteral("community_podium_") + QString::number(rank));
    pressable->setAccessibleName(mark + QLatin1Char(' ') + entry.name);
    return new Entrance(place, pressable, QStringLiteral("community_podium_entrance_") + QString::number(rank));
}

// The columns share one stretch factor. In 316 px the two gaps take 16 and each column gets 100,
// as long as no card needs a larger minimum.
QWidget *podium(const QList<RankEntry> &entries, qreal s, const Hooks &hooks)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("community_podium"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kPodiumGap);
    // Second, first, third; a missing place leaves its third empty.
    for (const int place : {1, 0, 2}) {
        if (place < entries.size()) {
            row->addWidget(podiumCard(entries[place], place, s, hooks), 1, Qt::AlignBottom);
        } else {
            // The filler keeps the first card in the middle: with a single entry the columns are
            // filler, card, filler.
            auto *gap = new QWidget;
            gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
            row->addWidget(gap, 1);
        }
    }
    return box;
}

QWidget *ranking(const community_rules::Ranking &r, qreal s, const Hooks &hooks)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("community_ranking"));
    auto *col = column(box);
    col->addWidget(heading(r.title, r.subtitle));
    if (r.entries.isEmpty()) {
        col->addWidget(emptyNote(r.emptyNote));
        return box;
    }
    // mid returns what there is when the list is shorter than three, and podium fills the
    // remaining columns.
    col->addWidget(podium(r.entries.mid(0, 3), s, hooks));
    if (r.entries.size() >= 4) {
        col->addSpacing(12);
        auto *rows = new QWidget;
        auto *list = column(rows);
        // The index runs on from the podium, so Entrance gets 3, 4 and so on after the podium's 0
        // to 2. Dividers go between rows: five entries give two rows and one divider, and three
        // entries give no card at all.
        for (int i = 3; i < r.entries.size(); ++i) {
            if (i > 3)
                list->addWidget(new RowDivider);
            list->addWidget(new Entrance(i, rankRow(r.entries[i], s, hooks)));
        }
        auto *card = new AppCard(rows, components::listCardPadding());
        card->setObjectName(QStringLiteral("community_rows"));
        col->addWidget(card);
    }
    return box;
}

} // namespace community_pages
