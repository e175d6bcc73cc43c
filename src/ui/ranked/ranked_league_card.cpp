/*
 * Shows a player's ranked league as a card that swaps its content as the state behind it changes.
 * RankedLeagueCard loads a RankedCardState, asks it for the current face and builds the matching
 * child: a loader, a "not in a league" notice, the detailed card or nothing. Every state change
 * runs through rebuild(), which also tells the surroundings whether there is a card to show. The
 * detailed card turns one RankedOverview into a tier header, a trophy projection and a rank row,
 * placed either in a plain card or in one that folds to a compact row.
 */
#include "ui/ranked/ranked_league_card.h"

#include "core/bool_notifier.h"
#include "core/l10n.h"
#include "data/ranked/ranked_screen_logic.h"
#include "data/ranked/ranked_zones.h"
#include "data/repositories/stats_repository.h"
#include "ui/band/band_compact_row.h"
#include "ui/band/folding_band_card.h"
#include "ui/components/cards.h"
#include "ui/components/hub_widgets.h"
#include "ui/components/rows.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/ranked/header_card.h"
#include "services/ranked/ranked_formats.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/network_image.h"
#include "ui/widgets/show_in_parent.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/velloran_loader.h"

#include <QBoxLayout>
#include <QPainter>

namespace ranked_league_screen {

namespace {

const QMargins kRankedCardPadding(20, 18, 20, 16);

QVBoxLayout *cardColumn(QWidget *w, int spacing = 0)
{
    auto *box = new QVBoxLayout(w);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(spacing);
    return box;
}

// The current season's tier wins; the overview's own tier is the fallback, and the result is empty
// when neither is set.
std::optional<RankedTier> cardTierOf(const RankedOverview &o)
{
    return o.current.leagueTier ? o.current.leagueTier : o.leagueTier;
}

// The painter passed to NetworkImage draws a dim trophy glyph fitted to the shorter side. With no
// tier, or a tier without an icon URL, setUrl is skipped and that glyph is all the image has been
// given to draw.
QWidget *cardLeagueIcon(const std::optional<RankedTier> &tier, int size)
{
    auto *image = new NetworkImage(QSize(size, size), [](QPainter &p, const QRectF &r) {
        icons::paint(p, r, QStringLiteral("emoji_events_outlined"), Hub::textDim(), std::min(r.width(), r.height()));
    });
    const QString url = tier ? tier->iconUrl.value_or(QString()) : QString();
    if (!url.isEmpty())
        image->setUrl(url);
    return image;
}

// Returned without a parent; the layout it is added to must take ownership.
TextLabel *cardLabel(QString text, TextLabel::StyleFn style, int lines = 1)
{
    auto *l = new TextLabel(nullptr, std::move(style));
    l->setText(text);
    l->setMaxLines(lines);
    return l;
}

// The hub card surface around a view.
class RankedCardBox : public QWidget {
public:
    explicit RankedCardBox(QWidget *child, QMargins padding)
    {
        auto *box = cardColumn(this);
        box->setContentsMargins(padding);
        box->addWidget(child);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        Hub::card().paint(p, QRectF(rect()));
    }
};

} // namespace

// A groupSize of 0 marks a season ranked globally rather than inside a group. rankText and the
// constructor use the same test, so the label and the number beside it stay in agreement.
QString DetailedRankedCard::rankLabel(const RankedSeason &s)
{
    return s.groupSize == 0 ? L10n::tr("Posição global", "Global rank", "Posición global")
                            : L10n::tr("Posição no grupo", "Group rank", "Posición en el grupo");
}

// In a group, rank 7 gives "7º". A global season takes its text from globalRankText instead, and a
// missing rank gives a dash in both cases.
QString DetailedRankedCard::rankText(const RankedSeason &s)
{
    if (s.groupSize == 0)
        return globalRankText(s).value_or(QStringLiteral("—"));
    return s.rank ? QString::number(*s.rank) + QStringLiteral("º") : QStringLiteral("—");
}

QString DetailedRankedCard::title(const RankedOverview &o)
{
    return L10n::tr("Liga ranqueada", "Ranked league", "Liga clasificatoria") + QStringLiteral(" · ") +
           ranked_screen_logic::rankedTierName(cardTierOf(o));
}

DetailedRankedCard::DetailedRankedCard(const RankedOverview &o, std::function<void()> onOpen, AnimationController *fold,
                                       QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ranked-league-card"));
    const RankedSeason &s = o.current;
    const std::optional<RankedTier> tier = cardTierOf(o);
    const bool global = s.groupSize == 0;
    // Stays empty without a rank or when the rank lies in no zone, and then the row gets no arrow.
    // The bool picks the arrow: true is up in the good colour, false is down in the bad one.
    std::optional<std::pair<bool, QString>> zone;
    if (s.rank)
        zone = ranked_zones::rankedZoneOf(tier ? std::optional<QString>(tier->name) : std::nullopt, *s.rank);
    // A projected rank is used for group seasons only, so a global season shows no trailing arrow
    // and number.
    const std::optional<qint64> projected = global ? std::nullopt : s.projectedRank();
    const QString rank = rankText(s);

    auto *body = new QWidget;
    auto *col = cardColumn(body);
    CardHeader::Fields header;
    header.leading = cardLeagueIcon(tier, 24);
    // The title lambda outlives this constructor, so it captures its own copy; capturing the
    // reference o could leave it dangling.
    const RankedOverview copy = o;
    header.title = [copy] { return title(copy); };
    header.chevron = true;
    col->addWidget(new CardHeader(header));
    col->addSpacing(12);
    col->addWidget(new TrophiesProjection(s));
    ValueRow::Fields row;
    row.label = [s] { return rankLabel(s); };
    row.value = [rank] { return rank; };
    row.divider = true;
    if (zone) {
        const bool up = zone->first;
        row.leading = nullptr;
        row.middle = new GlyphIcon(up ? QStringLiteral("arrow_upward") : QStringLiteral("arrow_downward"), 16,
                                   [up] { return up ? Hub::good() : Hub::bad(); });
    }
    if (projected) {
        auto *trail = new QWidget;
        auto *trow = new QHBoxLayout(trail);
        trow->setContentsMargins(0, 0, 0, 0);
        trow->setSpacing(4);
        trow->addWidget(new GlyphIcon(QStringLiteral("arrow_forward"), 14, [] { return Hub::textDim(); }), 0, Qt::AlignVCenter);
        trow->addWidget(cardLabel(QString::number(*projected) + QStringLiteral("º"),
                              []() -> const TextStyle & { return Hub::caption(Hub::accent()); }),
                        0, Qt::AlignVCenter);
        row.trailing = trail;
    }
    col->addWidget(new ValueRow(row));

    auto *box = cardColumn(this);
    // Without a fold controller the full body is the whole card, and the early return skips
    // building the compact row. It also keeps the two moves of onOpen on separate paths, so
    // neither receives an emptied callback.
    if (!fold) {
        box->addWidget(new AppCard(body, kRankedCardPadding, std::move(onOpen)));
        return;
    }
    auto *trophies = new QWidget;
    auto *trophyRow = new QHBoxLayout(trophies);
    trophyRow->setContentsMargins(0, 0, 0, 0);
    trophyRow->setSpacing(4);
    trophyRow->addWidget(new GlyphIcon(QStringLiteral("emoji_events_outlined"), 16, [] { return Hub::textDim(); }));
    trophyRow->addWidget(cardLabel(num(double(s.trophies)), []() -> const TextStyle & { return Hub::body(14, Hub::textDim(), 800); }));
    // Reuses the text computed for the full body, so the folded and unfolded states show the same
    // rank.
    auto *rankWidget = cardLabel(rank, []() -> const TextStyle & { return Hub::number(20, Hub::accent()); });
    auto *compact = new BandCompactRow(cardLeagueIcon(tier, 20), ranked_screen_logic::rankedTierName(tier), rankWidget, trophies);
    box->addWidget(new FoldingBandCard(fold, body, compact, std::move(onOpen)));
}

RankedLoadingCard::RankedLoadingCard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ranked-loading-card"));
    // A fixed height keeps the card's size independent of the loader and its text.
    setFixedHeight(kHeight);
    auto *inner = new QWidget;
    cardColumn(inner)->addWidget(new VelloranLoader(64, 2800, std::nullopt,
                                                L10n::tr("Buscando sua liga…", "Finding your league…", "Buscando tu liga…")),
                             1, Qt::AlignCenter);
    cardColumn(this)->addWidget(new RankedCardBox(inner, QMargins(16, 16, 16, 16)));
}

QString NotRankedCard::title()
{
    return L10n::tr("Fora da liga ranqueada", "Not in a ranked league", "Fuera de la batalla competitiva");
}

QString NotRankedCard::text()
{
    return L10n::tr("O app acompanha a Lenda I, II e III. Quando você chegar lá, a sua posição aparece aqui.",
                    "The app tracks Legend I, II and III. When you get there, your position shows up here.",
                    "La app sigue la Leyenda I, II y III. Cuando llegues, tu posición aparecerá aquí.");
}

NotRankedCard::NotRankedCard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ranked-not-ranked-card"));
    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    row->addWidget(new GlyphIcon(QStringLiteral("shield_outlined"), 28, [] { return Hub::textDim(); }), 0, Qt::AlignTop);
    auto *texts = new QWidget;
    auto *tcol = cardColumn(texts, 4);
    tcol->addWidget(new TextLabel([] { return title(); }, []() -> const TextStyle & { return Hub::title(15); }));
    tcol->addWidget(new TextLabel([] { return text(); }, []() -> const TextStyle & { return Hub::body(12, Hub::textDim()); }));
    // The stretch gives the texts all the width the icon leaves, so long lines have room to wrap.
    row->addWidget(texts, 1);
    cardColumn(this)->addWidget(new RankedCardBox(inner, kRankedCardPadding));
}

// The state is built from m_in because inputs has already been moved from. This needs m_in to be
// declared before m_state, since members initialise in declaration order.
RankedLeagueCard::RankedLeagueCard(Inputs inputs, QWidget *parent)
    : QWidget(parent), m_in(std::move(inputs)), m_state(new RankedCardState(m_in.tag, *m_in.repository, this))
{
    setObjectName(QStringLiteral("ranked-card-host"));
    // Installs the layout that rebuild() later reaches through layout(); it must exist before the
    // first rebuild.
    cardColumn(this);
    connect(m_state, &RankedCardState::changed, this, &RankedLeagueCard::rebuild);
    // An overview the repository holds arrives before the first report, so the host never sees
    // the card vanish and come back when it builds it again.
    m_state->load();
    // Guarantees a first build and report even if load() signalled nothing. If load() already
    // triggered a rebuild, the check there normally makes this call return early.
    rebuild();
}

void RankedLeagueCard::rebuild()
{
    const RankedCardState::Face face = m_state->face(m_in.placeholders);
    // Reported before the early return below, so the host hears the current visibility even when
    // the view is kept.
    hub_widgets::reportCardShown(this, m_in.shown, face != RankedCardState::Face::nothing);
    // Keeps the present view when nothing it shows has changed. The detailed card copies its data
    // when built, so it also needs an unchanged count: built at 3, it is replaced at 4, while a
    // loading card stays through the same step. A negative count forces a build whatever the face.
    if (face == m_face && m_builtChanges >= 0 &&
        (face != RankedCardState::Face::detailed || m_builtChanges == m_state->shownChanges()))
        return;
    m_face = face;
    m_builtChanges = m_state->shownChanges();
    // Deleted at once rather than later, so the old card has left the layout before its successor
    // is added. Deleting null on the first build is harmless.
    delete m_current.data();
    QWidget *view = nullptr;
    switch (face) {
    case RankedCardState::Face::nothing:
        break;
    case RankedCardState::Face::loading:
        view = new RankedLoadingCard;
        break;
    case RankedCardState::Face::notRanked:
        view = new NotRankedCard;
        break;
    case RankedCardState::Face::detailed:
        // The overview is dereferenced unchecked, so the detailed face must imply that one exists.
        // onOpen is passed as a copy because later rebuilds need it again.
        view = new DetailedRankedCard(*m_state->overview(), m_in.onOpen, m_in.fold);
        break;
    }
    m_current = view;
    if (view)
        layout()->addWidget(view);
    showInParent(this, view != nullptr);
    updateGeometry();
}

bool RankedLeagueCard::hasHeightForWidth() const
{
    return m_current != nullptr;
}

// Asks the child directly: its height for this width if it supports that, otherwise its size
// hint's height. With no child the host takes no height.
int RankedLeagueCard::heightForWidth(int width) const
{
    if (!m_current)
        return 0;
    return m_current->hasHeightForWidth() ? m_current->heightForWidth(width) : m_current->sizeHint().height();
}

// An empty host reports 0 by 0 here and in minimumSizeHint(), so it claims no space of its own in
// the parent's layout.
QSize RankedLeagueCard::sizeHint() const
{
    return m_current ? m_current->sizeHint() : QSize(0, 0);
}

QSize RankedLeagueCard::minimumSizeHint() const
{
    return m_current ? m_current->minimumSizeHint() : QSize(0, 0);
}

} // namespace ranked_league_screen
