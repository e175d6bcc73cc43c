/*
 * Builds the rounds section: a timeline of numbered circles, a header strip with the chosen round
 * and its countdown, and below it a grid of match cards or a note while the matchups are
 * undecided. League data is first reduced to small value types (node states, faces, card looks),
 * and the widgets paint from those. The constructor creates the views; updateFrom later pushes new
 * values into the same views and returns false when their structure no longer fits. Paint and tap
 * lambdas share state with the panel through shared pointers, so that state is changed in place. A
 * tap on a circle only reports the round number, while a tap on a card opens the war sheet.
 */
#include "ui/league/league_rounds.h"

#include "core/l10n.h"
#include "ui/components/painted_box.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/text_style.h"
#include "ui/design/ui_events.h"
#include "ui/league/league_parts.h"
#include "ui/league/league_texts.h"
#include "ui/league/league_views.h"
#include "ui/design/animation.h"
#include "ui/widgets/color_mix.h"
#include "ui/widgets/text_label.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace clan_war_league_screen {

// What a match card shows, worked out once.
struct MatchLook {
    // The own clan is on the left when it takes part in the war, whichever side the data lists it
    // on.
    CwlWarSide left, right;
    bool ownWar = false;
    bool preparation = false;
    // Holds the stars of both sides, or during preparation the time left until the start, which is
    // why the painting picks its style by the preparation flag.
    QString score;
    QString status;
    QColor statusColor;
    // Stays empty unless the own clan plays in this war and the result is decided; height and
    // painting both leave out the line when it is empty.
    QString result;
    QColor resultColor;
    QString leftDetail, rightDetail;
};

namespace {

// A missing result and a pending one both count as undecided.
bool decided(std::optional<CwlResult> r)
{
    return r && (*r == CwlResult::win || *r == CwlResult::loss || *r == CwlResult::draw);
}

// One round of the timeline: the line behind, the circle with the number, the icon under it. When
// its look changes (chosen, no longer chosen, a new state or result) the circle moves from the old
// look to the new one over kNodeMs.
class TimelineNode : public TapSurface {
public:
    // A rebuilt panel can pass the state the circle had before as `was`, so the change still
    // animates although the widget is new. Without it, or with an equal state, the circle starts
    // at rest.
    TimelineNode(int number, bool first, bool last, TimelineNodeState node, std::optional<TimelineNodeState> was,
                 std::function<void()> onTap)
        : TapSurface(std::move(onTap), 20, Feedback::none, nullptr), m_number(number), m_first(first), m_last(last),
          m_node(node), m_anim(new AnimationController(RoundsPanel::kNodeMs, this))
    {
        setSelectionClick(true);
        setMinimumSize(40, 66);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(m_anim, &AnimationController::valueChanged, this, [this] { update(); });
        connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] { update(); });
        m_anim->setValue(1);
        if (was && *was != node)
            moveFrom(nodeFace(*was), was->selected ? 1 : 0);
    }
    QSize sizeHint() const override { return {44, 66}; }
    const TimelineNodeState &state() const { return m_node; }
    // A new look: the circle moves to it from where it is now.
    void setState(const TimelineNodeState &node)
    {
        // An equal state must not restart a running move, because updateFrom calls this for all
        // the nodes on each refresh.
        if (node == m_node)
            return;
        // Both values are read before m_node is replaced, since they are computed towards m_node.
        // A move that is interrupted halfway so continues from the mixed look instead of jumping.
        const NodeFace now = face();
        const qreal selected = selection();
        m_node = node;
        moveFrom(now, selected);
    }
    // Runs from 0 (not chosen) to 1 (chosen): a newly chosen circle that started at 0 gives 0.25
    // when the animation value is 0.25.
    qreal selection() const
    {
        const qreal to = m_node.selected ? 1 : 0;
        return m_from ? anim::lerp(m_fromSelection, to, m_anim->value()) : to;
    }
    // The target face is worked out anew at each call, so it takes the current palette; the face
    // in m_from keeps the colours it was captured with.
    NodeFace face() const
    {
        const NodeFace to = nodeFace(m_node);
        return m_from ? mixFaces(*m_from, to, m_anim->value()) : to;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The icon is taken straight from the new state, so it switches at once while the circle
        // is still moving.
        const NodeLook look = nodeLook(m_node.result, m_node.state);
        const NodeFace f = face();
        const qreal cy = 22;
        const qreal cx = width() / 2.0;
        p.setPen(Qt::NoPen);
        p.setBrush(Hub::outline());
        // Each node paints its own stretch of the line, edge to edge in the middle of the
        // timeline; with several rounds the first stretch starts at the circle's centre and the
        // last one ends there.
        const qreal x0 = m_first ? cx : 0;
        const qreal x1 = m_last && !m_first ? cx : width();
        p.drawRect(QRectF(x0, cy - 1, x1 - x0, 2));
        const QRectF circle(cx - f.diameter / 2, cy - f.diameter / 2, f.diameter, f.diameter);
        const qreal bw = f.borderWidth;
        // Opaque under the tint, so the line does not show through.
        p.setBrush(f.fill);
        p.setPen(QPen(f.border, bw));
        // A pen is centred on its path, so the circle shrinks by half the border to keep the outer
        // edge on the diameter: a border of 1.5 moves it in by 0.75 on each side.
        p.drawEllipse(circle.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2));
        if (f.tint > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(tinted(f.tone, 0.16 * f.tint));
            p.drawEllipse(circle.adjusted(bw, bw, -bw, -bw));
        }
        // The circle grows smoothly but the digits have two sizes only: a mixed font size of 14.9
        // still draws at 14, and from 15 on it draws at 16.
        const TextStyle &st = Hub::title(f.fontSize >= 15 ? 16 : 14, f.ink);
        p.setFont(st.font);
        p.setPen(f.ink);
        p.drawText(circle, Qt::AlignCenter, QString::number(m_number));
        if (!look.icon.isEmpty())
            icons::paint(p, QRectF(cx - 7.5, 47, 15, 15), look.icon, look.tone, 15);
    }

private:
    // m_node must already hold the new look, because the move runs from the given face to that of
    // m_node. The value is set back to 0 first so that a move begun during another one runs its
    // full course.
    void moveFrom(const NodeFace &from, qreal selection)
    {
        m_from = from;
        m_fromSelection = selection;
        m_anim->setValue(0);
        m_anim->animateTo(1, RoundsPanel::kNodeMs, anim::Curve::easeOut);
        update();
    }

    int m_number;
    bool m_first, m_last;
    TimelineNodeState m_node;
    // The look the circle moves from; none when it has not moved.
    std::optional<NodeFace> m_from;
    // Read only when m_from is set.
    qreal m_fromSelection = 0;
    AnimationController *m_anim;
};

// Covers what the card takes from a side to draw. A further field painted from a side has to be
// compared here too, or setCard will skip the repaint when it alone changes.
bool sameSide(const CwlWarSide &a, const CwlWarSide &b)
{
    return a.tag == b.tag && a.name == b.name && a.clanLevel == b.clanLevel && a.badge == b.badge && a.stars == b.stars;
}

// The colours are stored in the look, so a changed colour alone also counts as a difference.
bool sameLook(const MatchLook &a, const MatchLook &b)
{
    return sameSide(a.left, b.left) && sameSide(a.right, b.right) && a.ownWar == b.ownWar &&
           a.preparation == b.preparation && a.score == b.score && a.status == b.status &&
           a.statusColor == b.statusColor && a.result == b.result && a.resultColor == b.resultColor &&
           a.leftDetail == b.leftDetail && a.rightDetail == b.rightDetail;
}

// Turns a war into display values, seen from the own clan. `own` must be in the normalized form,
// as the callers pass it.
MatchLook matchLook(const CwlWar &war, const QString &own, const QDateTime &now)
{
    MatchLook m;
    // Null when the own clan is not in this war; the sides then keep the order of the data. When
    // the own clan is listed as the opponent, it becomes the left side and otherSide gives the
    // other clan for the right.
    const CwlWarSide *mine = war.side(own);
    m.left = mine ? *mine : war.clan;
    const CwlWarSide *other = war.otherSide(m.left.tag);
    m.right = other ? *other : war.opponent;
    m.ownWar = mine != nullptr;
    m.preparation = war.isPreparation();
    // Without the own clan there is no point of view for a win or a loss, so the card shows no
    // result.
    const std::optional<CwlResult> result = m.ownWar ? war.resultFor(own) : std::nullopt;
    if (!m.preparation)
        m.score = QString::number(m.left.stars) + QStringLiteral(" – ") + QString::number(m.right.stars);
    else
        m.score = war.startTime ? remaining(now.msecsTo(*war.startTime)) : QStringLiteral("—");
    m.statusColor = Hub::textDim();
    if (war.isInWar()) {
        m.status = L10n::tr("Em andamento", "In progress", "En curso");
        m.statusColor = Hub::info();
    } else if (m.preparation) {
        m.status = L10n::tr("Preparação", "Preparation", "Preparación");
    } else {
        // Whatever is neither in war nor in preparation is shown as ended.
        m.status = L10n::tr("Encerrada", "Ended", "Terminada");
    }
    if (decided(result)) {
        m.result = resultLabel(result);
        m.resultColor = resultColor(result);
    }
    m.leftDetail = sideDetail(war, m.left);
    m.rightDetail = sideDetail(war, m.right);
    return m;
}

// matchCardHeight reserves space with these sizes and the paint functions use it up, so both must
// change together.
constexpr int kCardPad = 12;
constexpr int kCentreW = 88;
constexpr int kBadge = 38;

// Both variants ask for the same size and differ in colour, so matchCardHeight can measure with
// the plain one for either side.
const TextStyle &nameStyle(bool highlight)
{
    return Hub::title(13, highlight ? Hub::accent() : Hub::text());
}
const TextStyle &detailStyle()
{
    return Hub::body(11, Hub::textDim());
}
// A countdown is words ("under 1 min"), in a smaller style on up to two lines.
const TextStyle &scoreStyle(bool words)
{
    return words ? Hub::title(13, Hub::text()) : Hub::number(20, Hub::text());
}

// The height must leave room for all that paintMatch draws. It reserves two lines for the names,
// and for a countdown, even when one would do, so it does not depend on the card's width and needs
// no new layout when a text wraps.
int matchCardHeight(const MatchLook &m)
{
    const qreal team = std::max<qreal>(kBadge, 2 * QFontMetricsF(nameStyle(false).font).height() + 2 +
                                                   QFontMetricsF(detailStyle().font).height());
    qreal centre = QFontMetricsF(scoreStyle(m.preparation).font).height() * (m.preparation ? 2 : 1) + 2 +
                   QFontMetricsF(Hub::body(11, Hub::textDim(), 700).font).height();
    if (!m.result.isEmpty())
        centre += 2 + QFontMetricsF(Hub::body(12, Hub::textDim(), 800).font).height();
    const qreal top = std::max(team, centre);
    // The balance bar and the 10 px above it are left out during preparation. Rounding up avoids
    // cutting the last line: 12 + 50.3 + 12 = 74.3 becomes 75.
    return int(std::ceil(kCardPad + top + (m.preparation ? 0 : 10 + BalanceBar::kThickness) + kCardPad));
}

// One side: the badge and the name (two lines) over the detail, mirrored on the right.
void paintTeam(QPainter &p, const QRectF &box, const CwlWarSide &side, const QString &detail, bool highlight,
               bool mirrored, const PictureSlot &badge)
{
    const QRectF badgeBox(mirrored ? box.right() - kBadge : box.left(), box.center().y() - kBadge / 2.0, kBadge, kBadge);
    paintBadge(p, badgeBox, badge, side.clanLevel);
    const QRectF text = mirrored ? QRectF(box.left(), box.top(), box.width() - kBadge - 8, box.height())
                                 : QRectF(box.left() + kBadge + 8, box.top(), box.width() - kBadge - 8, box.height());
    const TextStyle &ns = nameStyle(highlight);
    const TextStyle &ds = detailStyle();
    const qreal nh = QFontMetricsF(ns.font).height();
    const qreal dh = QFontMetricsF(ds.font).height();
    const Qt::Alignment align = mirrored ? Qt::AlignRight : Qt::AlignLeft;
    // Counting the lines the name needs keeps the block centred on the badge: a short name takes
    // one line and the detail moves up under it.
    const int lines = QFontMetricsF(ns.font).horizontalAdvance(side.name) > text.width() ? 2 : 1;
    const qreal blockH = lines * nh + 2 + (detail.isEmpty() ? 0 : dh);
    const qreal top = box.center().y() - blockH / 2;
    drawWrapped(p, QRectF(text.left(), top, text.width(), lines * nh), side.name, ns, 2, align);
    if (!detail.isEmpty())
        drawText(p, QRectF(text.left(), top + lines * nh + 2, text.width(), dh), detail, ds, align | Qt::AlignVCenter);
}

void paintMatch(QPainter &p, const QRectF &r, const MatchLook &m, const PictureSlot &leftBadge,
                const PictureSlot &rightBadge)
{
    // The half pixel puts the 1 px outline on whole pixels and keeps it inside the widget.
    const QRectF frame = r.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(Hub::outline(), 1));
    p.setBrush(m.ownWar ? Hub::accentLight() : Hub::surface());
    p.drawRoundedRect(frame, 18, 18);
    // The right side has 8 px instead of kCardPad, beside the arrow.
    const QRectF inner = r.adjusted(kCardPad, kCardPad, -8, -kCardPad);
    // Takes off the same 10 px and bar thickness that matchCardHeight added; the two expressions
    // have to stay equal.
    const qreal topH = inner.height() - (m.preparation ? 0 : 10 + BalanceBar::kThickness);
    const QRectF top(inner.left(), inner.top(), inner.width(), topH);
    const QRectF arrow(top.right() - OpenArrow::kSize, top.center().y() - OpenArrow::kSize / 2.0, OpenArrow::kSize,
                       OpenArrow::kSize);
    icons::paint(p, arrow, QStringLiteral("chevron_right_rounded"), Hub::textDim(), OpenArrow::kSize);
    const qreal teamsW = arrow.left() - top.left();
    // The sides share what the centre and its 6 px margins leave: with 300 px for the teams each
    // side gets (300 - 88 - 12) / 2 = 100, the centre starts at 106 and the right side at 200. The
    // lower bound of 0 avoids negative widths on a very narrow card.
    const qreal sideW = std::max<qreal>(0, (teamsW - kCentreW - 12) / 2);
    paintTeam(p, QRectF(top.left(), top.top(), sideW, topH), m.left, m.leftDetail, m.ownWar, false, leftBadge);
    paintTeam(p, QRectF(top.left() + sideW + kCentreW + 12, top.top(), sideW, topH), m.right, m.rightDetail, false, true,
              rightBadge);
    // The centre: the score or countdown, the state, the result.
    const QRectF centre(top.left() + sideW + 6, top.top(), kCentreW, topH);
    const TextStyle &sc = scoreStyle(m.preparation);
    const TextStyle &st = Hub::body(11, m.statusColor, 700);
    const TextStyle &rs = Hub::body(12, m.resultColor, 800);
    const qreal sh = QFontMetricsF(sc.font).height();
    // A countdown wider than the centre column takes a second line, which the vertical centring
    // below has to count.
    const int scoreLines = m.preparation && QFontMetricsF(sc.font).horizontalAdvance(m.score) > kCentreW ? 2 : 1;
    const qreal th = QFontMetricsF(st.font).height();
    // Includes the 2 px above the result, hence y + 2 and rh - 2 where it is drawn.
    const qreal rh = m.result.isEmpty() ? 0 : 2 + QFontMetricsF(rs.font).height();
    qreal y = centre.center().y() - (scoreLines * sh + 2 + th + rh) / 2;
    y += drawWrapped(p, QRectF(centre.left(), y, kCentreW, scoreLines * sh), m.score, sc, 2, Qt::AlignHCenter) + 2;
    drawText(p, QRectF(centre.left(), y, kCentreW, th), m.status, st, Qt::AlignCenter);
    y += th;
    if (!m.result.isEmpty())
        drawText(p, QRectF(centre.left(), y + 2, kCentreW, rh - 2), m.result, rs, Qt::AlignCenter);
    if (!m.preparation) {
        // The two shares are parts of their sum, which must not be zero for the division below.
        // With shares 3 and 1 and a room of 200, the left piece is 150 wide and the right one 50.
        const BalanceFlex flex = balanceFlex(m.left.stars, m.right.stars);
        const QRectF bar(inner.left(), inner.bottom() - BalanceBar::kThickness, inner.width(), BalanceBar::kThickness);
        // The gap is taken off before the split, so both pieces and the gap together fill the bar
        // exactly.
        const qreal room = std::max<qreal>(0, bar.width() - BalanceBar::kGap);
        const qreal left = room * qreal(flex.left) / qreal(flex.left + flex.right);
        const qreal rad = BalanceBar::kThickness / 2.0;
        p.setPen(Qt::NoPen);
        p.setBrush(m.ownWar ? Hub::accent() : Hub::info());
        p.drawRoundedRect(QRectF(bar.left(), bar.top(), left, bar.height()), rad, rad);
        p.setBrush(tinted(Hub::textDim(), 0.55));
        p.drawRoundedRect(QRectF(bar.left() + left + BalanceBar::kGap, bar.top(), room - left, bar.height()), rad, rad);
    }
}

// Places the cards in one column, or two from kTwoColumnsFrom, 10 px apart.
class MatchGrid : public QWidget {
public:
    // The order of the calls is the order on screen, from left to right and then down.
    void add(QWidget *card)
    {
        card->setParent(this);
        m_cards.append(card);
    }
    int columnsAt(int w) const { return w >= RoundsPanel::kTwoColumnsFrom ? 2 : 1; }
    bool hasHeightForWidth() const override { return true; }
    // Runs the same arithmetic as the real placement without moving anything, so the height the
    // parent layout reserves matches what the cards take up.
    int heightForWidth(int w) const override { return arrange(w, false); }
    QSize sizeHint() const override { return {360, arrange(360, false)}; }

    // After a card's height changed.
    void relayout()
    {
        // Tells the parent layout to ask for the height again. The cards are also placed right
        // here, because no resize event comes when the grid's own size stays the same.
        updateGeometry();
        arrange(width(), true);
    }

protected:
    void resizeEvent(QResizeEvent *) override { arrange(width(), true); }

private:
    // Returns the total height and moves the cards only with `apply`. The cards of a row share the
    // tallest one's height: in two columns, heights 90, 100 and 90 give a first row of 100, a
    // second one at y = 110 and a total of 200.
    int arrange(int w, bool apply) const
    {
        const int cols = columnsAt(w);
        const int cw = (w - (cols - 1) * 10) / cols;
        int y = 0;
        for (int i = 0; i < m_cards.size(); i += cols) {
            int h = 0;
            // QWidget answers -1 when it has no height for a width; the size hint is used then.
            for (int k = 0; k < cols && i + k < m_cards.size(); ++k)
                h = std::max(h, m_cards[i + k]->heightForWidth(cw) > 0 ? m_cards[i + k]->heightForWidth(cw)
                                                                        : m_cards[i + k]->sizeHint().height());
            if (apply) {
                for (int k = 0; k < cols && i + k < m_cards.size(); ++k)
                    m_cards[i + k]->setGeometry((cw + 10) * k, y, cw, h);
            }
            y += h + 10;
        }
        // Takes off the gap added after the last row; an empty grid gives 0 rather than -10.
        return std::max(0, y - 10);
    }

    QList<QWidget *> m_cards;
};

// Empty for ended and undefined rounds and when the needed time is missing; the header strip then
// gives its full width to the title.
QString countdownOf(const CwlRound &round, const QDateTime &now)
{
    if (round.state == CwlRoundState::inWar && round.endTime)
        return L10n::tr("Termina em", "Ends in", "Termina en") + QLatin1Char(' ') + remaining(now.msecsTo(*round.endTime));
    if (round.state == CwlRoundState::preparation && round.startTime)
        return L10n::tr("Começa em", "Starts in", "Empieza en") + QLatin1Char(' ') +
               remaining(now.msecsTo(*round.startTime));
    return QString();
}

// "Round 3 · Wednesday".
QString headOf(const CwlRound &round)
{
    QString head = roundWord() + QLatin1Char(' ') + QString::number(round.index);
    if (round.startTime)
        head += QStringLiteral(" · ") + weekday(*round.startTime);
    return head;
}

// Entry n - 1 belongs to round n. The tags are compared exactly, so `own` must be normalized.
QList<TimelineNodeState> nodeStatesOf(const CwlData &data, const QString &own, const QList<CwlStanding> &standings,
                                      int selectedRound)
{
    // Stays null when the own clan is not in the standings; the nodes then show the state of the
    // round alone.
    const QList<std::optional<CwlResult>> *ownResults = nullptr;
    for (const CwlStanding &s : standings) {
        if (s.clan.tag == own) {
            ownResults = &s.results;
            break;
        }
    }
    QList<TimelineNodeState> out;
    const int total = data.totalRounds();
    const int current = data.currentRound();
    for (int n = 1; n <= total; ++n) {
        std::optional<CwlResult> result;
        // The result list can be shorter than the league: with 3 results and 7 rounds, rounds 4 to
        // 7 get no result.
        if (ownResults && ownResults->size() >= n)
            result = (*ownResults)[n - 1];
        out.append(TimelineNodeState{result, data.roundState(n), n == selectedRound, n == current});
    }
    return out;
}

} // namespace

// What a match card shows and opens.
struct RoundsPanel::CardState {
    MatchLook look;
    // The whole war is kept, not just its look, because the tap hands it to the war sheet.
    CwlWar war;
    PictureSlot left, right;
};

QString weekday(const QDateTime &time)
{
    // The day is that of the viewer's time zone: a start at 23:00 UTC on Monday reads as Tuesday
    // at UTC+2. Qt counts Monday as 1 and Sunday as 7, so Sunday reaches the default branch.
    switch (time.toLocalTime().date().dayOfWeek()) {
    case 1:
        return L10n::tr("segunda-feira", "Monday", "lunes");
    case 2:
        return L10n::tr("terça-feira", "Tuesday", "martes");
    case 3:
        return L10n::tr("quarta-feira", "Wednesday", "miércoles");
    case 4:
        return L10n::tr("quinta-feira", "Thursday", "jueves");
    case 5:
        return L10n::tr("sexta-feira", "Friday", "viernes");
    case 6:
        return L10n::tr("sábado", "Saturday", "sábado");
    default:
        break;
    }
    return L10n::tr("domingo", "Sunday", "domingo");
}

// A result other than pending wins over the state of the round. An ended round that was won gets
// the check mark in the result's colour; without a result it gets the same mark in the dim text
// colour.
NodeLook nodeLook(std::optional<CwlResult> result, CwlRoundState state)
{
    if (result && *result != CwlResult::pending) {
        switch (*result) {
        case CwlResult::win:
            return {resultColor(result), QStringLiteral("check_rounded")};
        case CwlResult::loss:
            return {resultColor(result), QStringLiteral("close_rounded")};
        case CwlResult::draw:
            return {resultColor(result), QStringLiteral("remove_rounded")};
        default:
            return {resultColor(result), QStringLiteral("flash_on_rounded")};
        }
    }
    const QColor tone = state == CwlRoundState::inWar ? Hub::info() : Hub::textDim();
    switch (state) {
    case CwlRoundState::ended:
        return {tone, QStringLiteral("check_rounded")};
    case CwlRoundState::inWar:
        return {tone, QStringLiteral("flash_on_rounded")};
    case CwlRoundState::preparation:
        return {tone, QStringLiteral("schedule_rounded")};
    case CwlRoundState::undefined:
        break;
    }
    // paintEvent draws no icon for an empty name.
    return {tone, QString()};
}

// Being chosen comes first, so a chosen round looks the same whether it is undefined or not.
// Diameter and font size keep the defaults of NodeFace for the other rounds.
NodeFace nodeFace(const TimelineNodeState &node)
{
    NodeFace f;
    const NodeLook look = nodeLook(node.result, node.state);
    f.tone = look.tone;
    // The thicker border marks the current round only while another one is chosen; the filled
    // circle needs no such mark.
    f.borderWidth = node.current && !node.selected ? 2.2 : 1.5;
    if (node.selected) {
        f.diameter = 40;
        f.fontSize = 16;
        f.fill = Hub::accent();
        f.border = Hub::accent();
        f.ink = Hub::onAccent();
    } else if (node.state == CwlRoundState::undefined) {
        f.fill = Hub::surface();
        f.border = Hub::outline();
        f.ink = Hub::textDim();
    } else {
        f.fill = Hub::surface();
        f.border = look.tone;
        f.ink = Hub::text();
        f.tint = 1;
    }
    return f;
}

NodeFace mixFaces(const NodeFace &from, const NodeFace &to, qreal t)
{
    NodeFace f;
    f.diameter = anim::lerp(from.diameter, to.diameter, t);
    f.fill = mixColors(from.fill, to.fill, t);
    f.border = mixColors(from.border, to.border, t);
    f.ink = mixColors(from.ink, to.ink, t);
    f.borderWidth = anim::lerp(from.borderWidth, to.borderWidth, t);
    f.fontSize = anim::lerp(from.fontSize, to.fontSize, t);
    // The tint fades with its own tone, then the new one comes in.
    if (from.tint > 0 && to.tint > 0 && from.tone != to.tone) {
        // Both faces are tinted, so the strength stays full and only the tone moves; fading one
        // out and the other in would make the circle pale halfway.
        f.tone = mixColors(from.tone, to.tone, t);
        f.tint = 1;
    } else {
        // With one tinted face its tone is used all the way and just the strength changes: from
        // tint 0 to 1, t = 0.5 gives half the new tone.
        f.tone = to.tint > 0 ? to.tone : from.tone;
        f.tint = anim::lerp(from.tint, to.tint, t);
    }
    return f;
}

// The tag is normalized once into m_own, which updateFrom later compares with. `previous` holds
// the node states of an earlier panel, from which the circles animate.
RoundsPanel::RoundsPanel(const CwlData &data, const QString &tag, const QList<CwlStanding> &standings,
                         int selectedRound, std::function<void(int)> onRound, PlayerFn onPlayer, QWidget *parent,
                         const QList<TimelineNodeState> &previous)
    : QWidget(parent), m_own(cwl_analyzer::normalizeTag(tag)), m_onPlayer(std::move(onPlayer)),
      m_texts(std::make_shared<std::pair<QString, QString>>())
{
    const QString own = m_own;
    const CwlRound round = CwlAnalyzer::round(data, selectedRound, own);
    const QDateTime now = QDateTime::currentDateTime();

    QVBoxLayout *l = column(this, 12);
    l->addWidget(new Section(L10n::tr("Rodadas", "Rounds", "Rondas")));

    auto *timeline = new QWidget;
    QBoxLayout *t = row(timeline, 0);
    m_states = nodeStatesOf(data, own, standings, selectedRound);
    const int total = int(m_states.size());
    for (int n = 1; n <= total; ++n) {
        const TimelineNodeState &node = m_states[n - 1];
        // Old and new states are matched by position, which makes sense only with the same number
        // of rounds; otherwise the circles start at rest.
        const std::optional<TimelineNodeState> was =
            previous.size() == total ? std::optional(previous[n - 1]) : std::nullopt;
        // Each node keeps its own copy of the callback and of its number, so neither depends on
        // the constructor's variables afterwards. An empty callback is allowed.
        auto *press = new TimelineNode(n, n == 1, n == total, node, was, [onRound, n] {
            if (onRound)
                onRound(n);
        });
        press->setObjectName(QStringLiteral("round-%1").arg(n));
        press->setAccessibleName(roundWord() + QLatin1Char(' ') + QString::number(n));
        press->setAccessibleDescription(node.selected ? QStringLiteral("selected") : QString());
        m_nodes.append(press);
        t->addWidget(press, 1);
    }
    l->addWidget(card(timeline, QMargins(8, 12, 8, 8), 18));

    const int headH = int(std::ceil(QFontMetricsF(Hub::title(14).font).height()));
    // The strip's lambda keeps this very pair alive and reads it at each paint. setHeader must
    // therefore write into the pair; pointing m_texts at a new one would leave the strip with the
    // old texts.
    const std::shared_ptr<std::pair<QString, QString>> texts = m_texts;
    m_headerStrip = paintedStrip(headH, [texts](QPainter &p, const QRectF &r) {
        const QString &head = texts->first;
        const QString &countdown = texts->second;
        const TextStyle &cs = Hub::title(13, Hub::accent());
        // The countdown gets at most half the strip. With 300 px and a text of 90 it takes 91, and
        // the title gets 300 - 91 - 8 = 201.
        const qreal cw = countdown.isEmpty() ? 0 : std::min(r.width() / 2, QFontMetricsF(cs.font).horizontalAdvance(countdown) + 1);
        drawText(p, QRectF(r.left(), r.top(), r.width() - cw - (cw > 0 ? 8 : 0), r.height()), head,
                 Hub::title(14, Hub::text()));
        if (cw > 0)
            drawText(p, QRectF(r.right() - cw, r.top(), cw, r.height()), countdown, cs, Qt::AlignRight | Qt::AlignVCenter);
    });
    m_headerStrip->setObjectName(QStringLiteral("round-header"));
    // Has to follow the creation of the strip, which setHeader updates.
    setHeader(headOf(round), countdownOf(round, now));
    l->addWidget(m_headerStrip);

    // In this branch m_grid stays null, which is how updateFrom knows that the note is on screen.
    if (round.isUndefined()) {
        auto *note = new QWidget;
        QBoxLayout *nl = row(note, 12);
        nl->addWidget(painted(QSize(22, 22), [](QPainter &p, const QRectF &r) {
            icons::paint(p, r, QStringLiteral("hourglass_empty_rounded"), Hub::textDim(), 22);
        }), 0, Qt::AlignTop);
        nl->addWidget(label(L10n::tr("Confrontos a definir: a Tarvok libera a rodada quando a anterior começa.",
                                     "Matchups to be decided: Tarvok opens the round when the previous one starts.",
                                     "Enfrentamientos por definir: Tarvok abre la ronda cuando empieza la anterior."),
                            [] { return std::cref(Hub::body(12, Hub::textDim())); }, 0),
                      1);
        QWidget *c = card(note, QMargins(16, 14, 16, 14), 18);
        c->setObjectName(QStringLiteral("round-undefined"));
        l->addWidget(c);
    } else {
        auto *grid = new MatchGrid;
        m_grid = grid;
        for (int i = 0; i < round.wars.size(); ++i) {
            // The paint lambda, the tap lambda and m_cardStates share this object, so what setCard
            // changes is seen by the next paint and the next tap.
            auto state = std::make_shared<CardState>();
            // Turns null when the panel is destroyed. The check also covers the raw grid pointer,
            // since the grid is a child of the panel.
            const QPointer<RoundsPanel> self(this);
            auto *press = new PaintedTap(
                QSize(360, 0),
                [state](QPainter &p, const QRectF &r) { paintMatch(p, r, state->look, state->left, state->right); },
                [state, self, grid] {
                    if (self)
                        showWar(grid, state->war, self->m_own, self->m_onPlayer);
                },
                QStringLiteral("match-%1").arg(i), 18);
            m_cards.append(press);
            m_cardStates.append(state);
            // The card and its state must be in their lists by now, as setCard finds them by
            // index. `fresh` makes it create the badges and set the real height in place of the
            // initial 0.
            setCard(i, round.wars[i], matchLook(round.wars[i], own, now), true);
            grid->add(press);
        }
        l->addWidget(grid);
    }
}

// Keeps the widgets, so running animations go on. On false the caller has to build a new panel.
bool RoundsPanel::updateFrom(const CwlData &data, const QString &tag, const QList<CwlStanding> &standings,
                         int selectedRound)
{
    const QString own = cwl_analyzer::normalizeTag(tag);
    if (own != m_own)
        return false;
    const CwlRound round = CwlAnalyzer::round(data, selectedRound, own);
    const QList<TimelineNodeState> states = nodeStatesOf(data, own, standings, selectedRound);
    const bool undefined = round.isUndefined();
    // All the checks come before the first change, so a false result leaves the panel as it was.
    // The number of rounds, the choice between note and grid and the number of cards must all
    // match.
    if (states.size() != m_nodes.size() || undefined != (m_grid == nullptr) ||
        (!undefined && round.wars.size() != m_cards.size()))
        return false;
    for (int i = 0; i < states.size(); ++i) {
        // The cast holds because the constructor puts nothing but TimelineNode objects into
        // m_nodes.
        static_cast<TimelineNode *>(m_nodes[i])->setState(states[i]);
        m_nodes[i]->setAccessibleDescription(states[i].selected ? QStringLiteral("selected") : QString());
    }
    m_states = states;
    const QDateTime now = QDateTime::currentDateTime();
    setHeader(headOf(round), countdownOf(round, now));
    bool resized = false;
    // setCard stands on the left of the || so that it runs for each card; the other way round, the
    // first resized card would stop the updates of those after it.
    for (int i = 0; i < m_cards.size(); ++i)
        resized = setCard(i, round.wars[i], matchLook(round.wars[i], own, now), false) || resized;
    // One new layout after the loop serves all the cards whose height changed.
    if (resized)
        static_cast<MatchGrid *>(m_grid)->relayout();
    return true;
}

void RoundsPanel::setHeader(const QString &head, const QString &countdown)
{
    // A null m_header marks the first call, which must go through whatever the texts are.
    if (m_texts->first == head && m_texts->second == countdown && !m_header.isNull())
        return;
    *m_texts = {head, countdown};
    m_header = head;
    m_countdown = countdown;
    m_headerStrip->setAccessibleName(countdown.isEmpty() ? head : head + QStringLiteral(" · ") + countdown);
    m_headerStrip->update();
}

// Updates one card in place and returns whether its height changed, which tells updateFrom to lay
// out the grid again.
bool RoundsPanel::setCard(int index, const CwlWar &war, const MatchLook &look, bool fresh)
{
    CardState &state = *m_cardStates[index];
    auto *press = static_cast<PaintedTap *>(m_cards[index]);
    // Stored before the early return, so that the sheet opens with the newest war even when
    // nothing visible on the card has changed.
    state.war = war;
    if (!fresh && sameLook(state.look, look))
        return false;
    // A badge slot is replaced only for another badge. The comparison needs the old look, so
    // state.look must not be overwritten before both slots are done.
    if (fresh || state.look.left.badge != look.left.badge)
        state.left = PictureSlot(press, look.left.badge.value_or(QString()), QSizeF(kBadge, kBadge));
    if (fresh || state.look.right.badge != look.right.badge)
        state.right = PictureSlot(press, look.right.badge.value_or(QString()), QSizeF(kBadge, kBadge));
    state.look = look;
    press->setAccessibleName(war.clan.name + QStringLiteral(" – ") + war.opponent.name);
    const int h = matchCardHeight(look);
    // The old height has to be read before setHint replaces it.
    const bool resized = press->sizeHint().height() != h;
    press->setHint(QSize(360, h));
    press->update();
    return resized;
}

qreal RoundsPanel::nodeSelection(int index) const
{
    // QList::value returns a null pointer for an index out of range, and the cast passes it on, so
    // the answer is 0.
    const auto *node = dynamic_cast<const TimelineNode *>(m_nodes.value(index));
    return node ? node->selection() : 0;
}

NodeFace RoundsPanel::nodeFaceNow(int index) const
{
    // An index out of range gives a default face, in the same way as nodeSelection gives 0.
    const auto *node = dynamic_cast<const TimelineNode *>(m_nodes.value(index));
    return node ? node->face() : NodeFace{};
}

void RoundsPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // While the grid has no width yet, the panel's own width decides. Without a grid the last
    // column count stays.
    if (m_grid)
        m_columns = static_cast<MatchGrid *>(m_grid)->columnsAt(m_grid->width() > 0 ? m_grid->width() : width());
}

} // namespace clan_war_league_screen
