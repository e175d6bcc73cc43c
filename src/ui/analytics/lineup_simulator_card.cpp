/*
 * Draws the lineup simulator and turns taps on its chips into new figures. Two Side objects, one
 * per clan, hold the picking state; chips carry just a member's data and callbacks. A callback
 * reaches the card through a guarded pointer, and the card changes the Side first, rebuilds the
 * figures when the selection may have changed, then refreshes that side's block. Compare mode can
 * update its figures in place. Chips are pooled by tag, so a member moving between lineup and
 * bench keeps its widget and can fade from its former colour.
 */
#include "ui/analytics/lineup_simulator_card.h"

#include "core/l10n.h"
#include "ui/analytics/kpi_grid.h"
#include "ui/analytics/ovr_sheet.h"
#include "ui/analytics/visual_analytics_widgets.h"
#include "ui/capture/card_maximize_button.h"
#include "ui/components/cards.h"
#include "ui/components/rows.h"
#include "ui/design/animation.h"
#include "ui/design/app_text.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/widgets/color_mix.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/text_label.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

using lineup_model::LineupStats;
using lineup_model::Side;

namespace {

// Shared by sizeHint, paintEvent and closeRect, which have to agree on the same geometry. kNameMax
// is the width in pixels beyond which a name is elided.
constexpr qreal kChipPadX = 10;
constexpr qreal kChipHeight = 32;
constexpr qreal kNameMax = 120;
constexpr qreal kIcon = 14;
const QString kMinus = QStringLiteral("\u2212");

// Makes a label from a finished string. The translation has already been chosen when the lambda
// captures it, so the text stays as it is until someone calls setText on the label, as
// updateCompareFigures and refreshBlock do.
TextLabel *text(QString t, std::function<const TextStyle &()> style)
{
    return new TextLabel([t] { return t; }, std::move(style));
}

// Replaces the single widget of a slot and stores the new one through the reference, so the
// caller's field never keeps the old pointer. The old widget is hidden at once because deleteLater
// leaves it alive until the event loop runs again; without hide() both could be on screen for a
// moment.
void clearInto(QVBoxLayout *slot, QWidget *&current, QWidget *next)
{
    if (current) {
        slot->removeWidget(current);
        current->hide();
        current->deleteLater();
    }
    current = next;
    slot->addWidget(next);
}

// Without b it gives the count of one side, "12 defenses"; with b it gives both, so 12 and 9 read
// "12 vs 9 defenses".
QString defencesCount(const LineupStats &a, const std::optional<LineupStats> &b)
{
    if (!b) {
        const QString d = QString::number(a.defense.defenses);
        return L10n::tr(d + " defesas", d + " defenses", d + " defensas");
    }
    const QString x = QString::number(a.defense.defenses), y = QString::number(b->defense.defenses);
    return L10n::tr(x + " x " + y + " defesas", x + " vs " + y + " defenses", x + " vs " + y + " defensas");
}

QString noDefences()
{
    return L10n::tr("Sem defesas registradas para os escalados.", "No defenses recorded for this lineup.",
                    "Sin defensas registradas para los alineados.");
}

QString effLabel()
{
    return L10n::tr("Aproveitamento estimado do time", "Estimated team star efficiency", "Aprovechamiento estimado del equipo");
}
QString destructionLabel()
{
    return L10n::tr("Poder destrutivo médio", "Avg destructive power", "Poder destructivo promedio");
}
QString durationLabel()
{
    return L10n::tr("Tempo médio de ataque", "Avg attack duration", "Duración promedio de ataque");
}
QString failLabel()
{
    return L10n::tr("Taxa de falhas esperada", "Expected fail rate", "Tasa de fallos esperada");
}
QString heldLabel()
{
    return L10n::tr("Defesas seguradas (sem 3★)", "Defenses held (no 3★)", "Defensas aguantadas (sin 3★)");
}
QString concededStarsLabel()
{
    return L10n::tr("Estrelas cedidas por defesa", "Stars conceded per defense", "Estrellas cedidas por defensa");
}
QString concededLabel()
{
    return L10n::tr("Destruição cedida", "Destruction conceded", "Destrucción cedida");
}

// Reads one plain figure of the earlier lineup by member pointer. No earlier lineup gives nullopt
// rather than 0, because a previous value of 0 is a real figure that a change can be measured
// from.
std::optional<double> prevOf(const std::optional<LineupStats> &p, double LineupStats::*field)
{
    return p ? std::optional<double>((*p).*field) : std::nullopt;
}

// Separate from prevOf because the held share is computed by a method and has no field to point
// at.
std::optional<double> prevHeld(const std::optional<LineupStats> &p)
{
    return p ? std::optional<double>(p->heldShare()) : std::nullopt;
}

// The conceded figures sit inside the nested defense struct, out of reach of prevOf's member
// pointer, so a flag picks one: true for stars, false for destruction.
std::optional<double> prevConceded(const std::optional<LineupStats> &p, bool stars)
{
    if (!p)
        return std::nullopt;
    return stars ? p->defense.starsConceded : p->defense.destructionConceded;
}

// The header shared by both modes: icon, title, help button; the subtitle under it.
QWidget *figuresHeader(QWidget *context)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // The help callback is stored in a button and may be called at a later time, so it watches the
    // context widget instead of holding a raw pointer and does nothing once that widget is gone.
    QPointer<QWidget> ctx(context);
    auto *help = new CardIconButton(QStringLiteral("help_outline_rounded"),
                                    [] { return L10n::tr("Como a nota OVR é calculada?", "How is OVR calculated?",
                                                         "¿Cómo se calcula la nota OVR?"); },
                                    [ctx] {
                                        if (ctx)
                                            auto task = visual_analytics_widgets::showOvrExplanationModal(ctx);
                                    });
    help->setObjectName(QStringLiteral("lineup_help"));
    column->addWidget(new CardHeader({QStringLiteral("psychology"), [] { return Hub::accent(); }, nullptr,
                                      [] { return L10n::tr("Simulador de escalação", "Lineup simulator", "Simulador de alineación"); },
                                      help, false}));
    column->addWidget(text(L10n::tr("Escolha os jogadores e veja como o time renderia na próxima guerra.",
                                    "Pick the players and see how the team would do in the next war.",
                                    "Elige los jugadores y mira cómo rendiría el equipo en la próxima guerra."),
                           [] () -> const TextStyle & { return AppText::caption(Hub::textDim()); }));
    return box;
}

// A bold heading line with an optional text at its right.
QWidget *headingRow(const QString &title, const QString &right)
{
    auto *row = new QWidget;
    auto *box = new QHBoxLayout(row);
    box->setContentsMargins(0, 8, 0, 4);
    box->addWidget(text(title, [] () -> const TextStyle & { return AppText::body(Hub::text(), true); }), 1);
    if (!right.isEmpty()) {
        auto *r = text(right, [] () -> const TextStyle & { return AppText::caption(Hub::textDim()); });
        r->setObjectName(QStringLiteral("lineup_defences"));
        box->addWidget(r);
    }
    return row;
}

// One figure with its change widget at the end of the row. An empty color function is passed on as
// it is and means that the caller asks for no special value colour.
QWidget *changeRow(const QString &label, const QString &value, QWidget *change, std::function<QColor()> color = {})
{
    ValueRow::Fields f;
    f.label = [label] { return label; };
    f.value = [value] { return value; };
    f.trailing = change;
    f.valueColor = std::move(color);
    return new ValueRow(std::move(f));
}

// The boxes keep the order of the list, and adding them to the layout gives them to the host, so
// deleting the host deletes them too.
QWidget *grid(const QList<QWidget *> &boxes)
{
    auto *host = new QWidget;
    auto *layout = new KpiGridLayout(LineupSimulatorCard::kGridBreakpoint, host);
    for (QWidget *b : boxes)
        layout->addWidget(b);
    return host;
}

} // namespace

// --- LineupChip

LineupChip::LineupChip(Fields fields, QWidget *parent) : TapSurface({}, kChipHeight / 2, parent)
{
    // A new chip and a reused one go through the same set-up, so a state that setFields handles
    // needs no second handling here.
    setFields(std::move(fields));
}

// Gives the chip a whole new state; nothing of the former fields is merged in. The order matters:
// m_fields and the elided m_name must be in place before sizeHint is asked, since the fixed width
// is summed from both.
void LineupChip::setFields(Fields fields)
{
    m_fields = std::move(fields);
    setOnTap(m_fields.onTap);
    // The object name follows the state, because the same widget serves first as a bench chip and
    // later as a lineup chip, or the other way round.
    setObjectName(m_fields.selected ? QStringLiteral("lineup_chip") : QStringLiteral("bench_chip"));
    const QFontMetricsF fm(Hub::body(12).font);
    // Just the drawn name is cut to kNameMax; the accessible name below keeps its full length.
    m_name = fm.elidedText(m_fields.member.name, Qt::ElideRight, kNameMax);
    setAccessibleName(m_fields.member.name);
    setFixedSize(sizeHint());
    if (m_fields.fromFill) {
        // The controller is made at the first fade, so a chip that has not changed state yet has
        // none, and fill() treats a missing controller as a finished fade.
        if (!m_fill) {
            m_fill = new AnimationController(kFillMs, this);
            connect(m_fill, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
        }
        // Back to 0 first, so that a second change during a running fade starts over from the new
        // fromFill instead of going on from the middle.
        m_fill->setValue(0);
        m_fill->animateTo(1, kFillMs, anim::Curve::linear);
    } else if (m_fill) {
        // Fields without a fromFill end a running fade at once: at 1 fill() returns the final
        // colour. Without this the controller would keep running and repainting for nothing.
        m_fill->stop();
        m_fill->setValue(1);
    }
    update();
}

// Swapping wins over selected, since a member being swapped is still in the lineup and has both
// flags set. refreshBlock uses this too, to find the colour a chip had in its former state.
QColor LineupChip::fillOf(bool selected, bool swapping)
{
    return swapping ? Hub::warnSoft() : selected ? Hub::accentLight() : Hub::surfaceHi();
}

// The colour for this frame. The target is worked out on each call, so just the start colour is
// frozen in the fields; with the controller at 0.5 the result is an even mix of the two.
QColor LineupChip::fill() const
{
    const QColor to = fillOf(m_fields.selected, m_fields.swapping);
    if (!m_fill || !m_fields.fromFill || m_fill->value() >= 1)
        return to;
    return mixColors(*m_fields.fromFill, to, m_fill->value());
}

// Changes that would round to 0.0 give an empty string, which makes sizeHint and paintEvent leave
// the piece out. The sign is put on by hand before the absolute value, so that a loss gets the
// typographic minus: 1.27 gives "+1.3", -1.27 gives "−1.3" and 0.04 gives nothing.
QString LineupChip::deltaText(const std::optional<double> &delta)
{
    if (!delta || *delta == 0 || std::abs(*delta) < 0.05)
        return {};
    return (*delta > 0 ? QStringLiteral("+") : kMinus) + QString::number(std::abs(*delta), 'f', 1);
}

// A member without attacks shows a dash, so that missing data is not read as an efficiency of 0%.
QString LineupChip::efficiencyText(const ClanMemberScouting &m)
{
    return m.attacks > 0 ? QString::number(std::llround(m.hitRatePercent())) + QLatin1Char('%') : QStringLiteral("—");
}

// The share of defences held, rounded to a whole percent: 7 of 9 is 77.8 and shows as "78%". The
// test for defences also keeps the division from having a zero divisor.
QString LineupChip::holdText(const ClanMemberScouting &m)
{
    return m.defenses > 0 ? QString::number(std::llround(double(m.defenseHolds) / double(m.defenses) * 100)) + QLatin1Char('%')
                          : QStringLiteral("—");
}

namespace {

// The texts that both measuring and drawing need, made in one place so that the width reserved by
// sizeHint fits what paintEvent draws.
struct ChipPieces {
    QString ovr, eff, hold, delta;
};

ChipPieces piecesOf(const LineupChip::Fields &f)
{
    return {QStringLiteral("OVR ") + QString::number(f.member.ovrScore()), LineupChip::efficiencyText(f.member),
            LineupChip::holdText(f.member), LineupChip::deltaText(f.delta)};
}

} // namespace

// Adds up the pieces in the order paintEvent draws them, with the same fonts and gaps; a change in
// one has to be made in the other. A chip without delta, cross or swap icon takes 74 pixels plus
// its texts: 10 + 8 + 8 + 16 + 6 + 16 + 10. The swap icon adds 18 and the cross 20, and the sum is
// rounded up so that the last piece is not cut.
QSize LineupChip::sizeHint() const
{
    const ChipPieces p = piecesOf(m_fields);
    const QFontMetricsF name(Hub::body(12).font);
    const QFontMetricsF strong(AppText::caption(Hub::accent(), true).font);
    const QFontMetricsF small(Hub::caption().font);
    qreal w = kChipPadX;
    if (m_fields.swapping)
        w += kIcon + 4;
    w += name.horizontalAdvance(m_name) + 8;
    w += strong.horizontalAdvance(p.ovr) + 8;
    w += kIcon + 2 + small.horizontalAdvance(p.eff) + 6;
    w += kIcon + 2 + small.horizontalAdvance(p.hold);
    if (!p.delta.isEmpty())
        w += 6 + strong.horizontalAdvance(p.delta);
    if (m_fields.onRemove)
        w += 6 + kIcon;
    w += kChipPadX;
    return {int(std::ceil(w)), int(kChipHeight)};
}

// The area that removes instead of tapping, over the full height for an easier hit. On a chip 200
// wide it runs from 173 to 200, while the cross itself is drawn from about 176 to 190. Without
// onRemove the rectangle is empty and contains no point, so the whole chip is a tap area.
QRectF LineupChip::closeRect() const
{
    if (!m_fields.onRemove)
        return {};
    return QRectF(width() - kChipPadX - kIcon - 3, 0, kIcon + kChipPadX + 3, height());
}

void LineupChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Half a pixel inwards on each side, so that the antialiased edge stays inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(fill());
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    const ChipPieces pieces = piecesOf(m_fields);
    const qreal cy = height() / 2.0;
    // The running left edge: both lambdas below capture it by reference and move it on, so the
    // order of their calls is the order on screen.
    qreal x = kChipPadX;
    const auto icon = [&](const QString &name, const QColor &c) {
        icons::paint(p, QRectF(x, cy - kIcon / 2, kIcon, kIcon), name, c, kIcon);
        x += kIcon + 2;
    };
    const auto draw = [&](const QString &t, const TextStyle &s, qreal gapAfter) {
        p.setFont(s.font);
        p.setPen(s.color);
        const qreal w = QFontMetricsF(s.font).horizontalAdvance(t);
        // The rectangle is one pixel wider than the measured text so that rounding does not clip
        // the last glyph; x moves on by the measured width alone, which keeps it in step with
        // sizeHint.
        p.drawText(QRectF(x, 0, w + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, t);
        x += w + gapAfter;
    };
    if (m_fields.swapping) {
        icon(QStringLiteral("swap_horiz"), Hub::warn());
        // Together with the 2 that the icon lambda adds, this makes the gap of 4 that sizeHint
        // counts after the swap icon.
        x += 2;
    }
    draw(m_name, Hub::body(12, m_fields.selected ? Hub::text() : Hub::textDim()), 8);
    draw(pieces.ovr, AppText::caption(Hub::accent(), true), 8);
    icon(QStringLiteral("bolt"), Hub::textDim());
    draw(pieces.eff, Hub::caption(Hub::textDim()), 6);
    icon(QStringLiteral("shield"), Hub::textDim());
    draw(pieces.hold, Hub::caption(Hub::textDim()), 0);
    if (!pieces.delta.isEmpty()) {
        x += 6;
        // Reading the delta is allowed here because deltaText gives a non-empty string just for a
        // delta that has a value.
        draw(pieces.delta, AppText::caption(*m_fields.delta > 0 ? Hub::good() : Hub::bad(), true), 0);
    }
    if (m_fields.onRemove) {
        x += 6;
        icon(QStringLiteral("close"), Hub::textDim());
    }
}

// A press on the cross is kept from TapSurface, which would otherwise take it as the start of a
// tap on the chip. The flag remembers where the press began, for the release to be judged by.
void LineupChip::mousePressEvent(QMouseEvent *event)
{
    m_pressOnClose = closeRect().contains(event->position());
    if (m_pressOnClose) {
        event->accept();
        return;
    }
    TapSurface::mousePressEvent(event);
}

// A press that began on the cross ends here wherever the pointer is let go. It removes the member
// only if the release is on the cross as well, so sliding off cancels the removal and does not
// turn into a tap.
void LineupChip::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressOnClose) {
        // Cleared before the callback, which makes the card refresh its chips, so the next press
        // starts from a clean state whatever the refresh does.
        m_pressOnClose = false;
        event->accept();
        if (closeRect().contains(event->position()) && m_fields.onRemove)
            m_fields.onRemove();
        return;
    }
    TapSurface::mouseReleaseEvent(event);
}

// Delete and Backspace are the keyboard's way to the cross. When there is no onRemove the keys go
// on to the base class like any others.
void LineupChip::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && m_fields.onRemove) {
        event->accept();
        m_fields.onRemove();
        return;
    }
    TapSurface::keyPressEvent(event);
}

// --- LineupSimulatorCard

LineupSimulatorCard::LineupSimulatorCard(Config config, QWidget *parent)
    : QWidget(parent), m_config(std::move(config)), m_a(m_config.members),
      m_b(m_config.rivalMembers.value_or(QList<ClanMemberScouting>()))
{
    // The initialisers read m_config and not the parameter, which has been moved from by then;
    // m_config therefore has to be declared ahead of m_a and m_b in the class.
    setObjectName(QStringLiteral("lineup_simulator"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // With nobody to pick from, no slots are made; rebuildFigures and rebuildBlock test for their
    // slot and return without one.
    if (m_config.members.isEmpty()) {
        hide();
        return;
    }
    auto *figuresHost = new QWidget;
    auto *figuresColumn = new QVBoxLayout(figuresHost);
    figuresColumn->setContentsMargins(0, 0, 0, 0);
    figuresColumn->setSpacing(0);
    // The header stays; the figures under it are built again at every change.
    figuresColumn->addWidget(figuresHeader(this));
    m_figuresSlot = new QVBoxLayout;
    m_figuresSlot->setContentsMargins(0, 0, 0, 0);
    figuresColumn->addLayout(m_figuresSlot);
    column->addWidget(new AppCard(figuresHost, components::contentCardPadding()));
    column->addWidget(new SectionHeader([] { return L10n::tr("Escalação", "Lineup", "Alineación"); }));
    auto *picking = new QWidget;
    auto *pick = new QVBoxLayout(picking);
    pick->setContentsMargins(0, 0, 0, 0);
    pick->setSpacing(0);
    auto *a = new QWidget;
    m_blockSlotA = new QVBoxLayout(a);
    m_blockSlotA->setContentsMargins(0, 0, 0, 0);
    pick->addWidget(a);
    // The gap is a widget of its own, and not layout spacing, so that rebuildBlock can hide it
    // together with the rival's block.
    m_rivalGap = new QWidget;
    m_rivalGap->setFixedHeight(24);
    pick->addWidget(m_rivalGap);
    auto *b = new QWidget;
    m_blockSlotB = new QVBoxLayout(b);
    m_blockSlotB->setContentsMargins(0, 0, 0, 0);
    pick->addWidget(b);
    column->addWidget(new AppCard(picking, components::contentCardPadding()));
    // The slots have to be in place before these calls. The call for side 1 is made outside
    // compare mode too, since it is what hides the gap.
    rebuildFigures();
    rebuildBlock(0);
    rebuildBlock(1);
}

void LineupSimulatorCard::setConfig(Config config)
{
    // Compared before the move below overwrites the old lists. With equal lists the sides are left
    // alone, so the selection, a pending swap and the previous figures survive a config that
    // changes something else.
    const bool again = config.members != m_config.members || config.rivalMembers != m_config.rivalMembers;
    m_config = std::move(config);
    if (again) {
        m_a.setMembers(m_config.members);
        m_b.setMembers(m_config.rivalMembers.value_or(QList<ClanMemberScouting>()));
        // Other members: the blocks are built again.
        m_blocks[0].membersFor = m_blocks[1].membersFor = -1;
    }
    setVisible(!m_config.members.isEmpty());
    if (!m_figuresSlot)
        return;
    rebuildFigures();
    rebuildBlock(0);
    rebuildBlock(1);
}

// The side changes first because both rebuilds read it. Just the block of side s is refreshed: its
// chips and deltas depend on that side alone, while the figures may show both.
void LineupSimulatorCard::selectTopN(int s, int n)
{
    side(s).selectTopN(n);
    rebuildFigures();
    rebuildBlock(s);
}

// Marks or unmarks the member to be swapped and leaves the selection as it is, so the figures are
// not rebuilt. The bench still needs a refresh, as its deltas are now measured with that member
// taken out.
void LineupSimulatorCard::tapLineup(int s, const QString &tag)
{
    side(s).tapLineup(tag);
    rebuildBlock(s);
}

void LineupSimulatorCard::tapBench(int s, const QString &tag)
{
    side(s).tapBench(tag);
    rebuildFigures();
    rebuildBlock(s);
}

void LineupSimulatorCard::remove(int s, const QString &tag)
{
    side(s).remove(tag);
    rebuildFigures();
    rebuildBlock(s);
}

// Changes how many bench chips are listed and nothing about the lineup, so the figures stay.
void LineupSimulatorCard::toggleBench(int s)
{
    side(s).toggleBench();
    rebuildBlock(s);
}

void LineupSimulatorCard::rebuildFigures()
{
    if (!m_figuresSlot)
        return;
    // Compare mode changes its figures in place while the defence part keeps its shape.
    if (compareMode() && m_compare.root && m_compare.root == m_figures &&
        m_compare.noDefences == (m_a.stats().defense.defenses < 1 && m_b.stats().defense.defenses < 1)) {
        // The in-place path needs both layouts to match: if neither side had defences and one now
        // gains a member with 3, noDefences is true against false, and the figures are built again
        // with their three defence boxes.
        updateCompareFigures();
        return;
    }
    // Reset before building, since compareFigures appends to boxes and the old pointers belong to
    // a widget about to be deleted. In single mode the view stays empty, so a return to compare
    // mode cannot take the in-place path.
    m_compare = CompareView();
    clearInto(m_figuresSlot, m_figures, compareMode() ? compareFigures() : singleFigures());
}

// Builds the frame of a block only when it has to and then lets refreshBlock fill it, so an
// ordinary tap keeps the widgets and their running fades.
void LineupSimulatorCard::rebuildBlock(int s)
{
    if (!m_blockSlotA)
        return;
    if (s == 1) {
        m_rivalGap->setVisible(compareMode());
        if (!compareMode()) {
            // Setting the pointer to null makes the next compare mode build the rival's block
            // anew. The return below skips refreshBlock, which would otherwise write to labels
            // that go away with this block.
            if (m_blockB) {
                m_blockB->deleteLater();
                m_blockB = nullptr;
            }
            return;
        }
    }
    // A reference to the field itself, so that clearInto stores the new block in the right member.
    QWidget *&current = s == 0 ? m_blockA : m_blockB;
    if (!current || m_blocks[s].membersFor != side(s).members().size() || m_blocks[s].builtForCompare != compareMode()) {
        // selectionBlock runs before the old block is taken out, and it resets m_blocks[s]; the
        // two values below must therefore be written after this call. The mode is part of the
        // check because the clan name line is built only in compare mode.
        clearInto(s == 0 ? m_blockSlotA : m_blockSlotB, current, selectionBlock(s));
        m_blocks[s].membersFor = side(s).members().size();
        m_blocks[s].builtForCompare = compareMode();
    }
    refreshBlock(s);
}

// Lays out one side's figures from scratch, each with its change against the lineup before the
// last change. The flag given to changeLabel is true for figures where more is better (efficiency,
// destruction, held defences) and false for duration, fails and what is conceded.
QWidget *LineupSimulatorCard::singleFigures()
{
    using namespace visual_analytics_widgets;
    const LineupStats l = m_a.stats();
    const std::optional<LineupStats> &p = m_a.previous();
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(12);

    // Three stars per member is the most a lineup can score: five members expecting 9.5 stars read
    // "5v5: 9.5★ of 15★".
    const QString n = QString::number(l.count), max = QString::number(3 * l.count),
                  score = QString::number(l.expectedStars, 'f', 1);
    KeyValue::Fields kv;
    kv.label = [] { return effLabel(); };
    kv.value = [v = lineup_model::percent(l.starEfficiency)] { return v; };
    kv.suffix = changeLabel(prevOf(p, &LineupStats::starEfficiency), &lineup_model::percent, true, l.starEfficiency);
    kv.caption = [n, max, score] {
        return L10n::tr("Placar esperado (" + n + "v" + n + "): " + score + "★ de " + max + "★",
                        "Expected score (" + n + "v" + n + "): " + score + "★ of " + max + "★",
                        "Marcador esperado (" + n + "v" + n + "): " + score + "★ de " + max + "★");
    };
    kv.size = KeyValue::kHeadline;
    auto *headline = new KeyValue(std::move(kv));
    headline->setObjectName(QStringLiteral("lineup_efficiency"));
    // The change stands beside the value: the figure takes only its own width.
    auto *headlineRow = new QHBoxLayout;
    headlineRow->setContentsMargins(0, 0, 0, 0);
    headlineRow->addWidget(headline, 0);
    headlineRow->addStretch(1);
    column->addLayout(headlineRow);
    column->addSpacing(4);
    column->addWidget(changeRow(destructionLabel(), lineup_model::percent(l.destruction),
                                changeLabel(prevOf(p, &LineupStats::destruction), &lineup_model::percent, true, l.destruction)));
    column->addWidget(changeRow(durationLabel(), lineup_model::seconds(l.duration),
                                changeLabel(prevOf(p, &LineupStats::duration), &lineup_model::seconds, false, l.duration)));
    // Strictly above the limit: 15.0 keeps the normal colour and 15.1 turns bad. The outcome is
    // also set as a property, so it can be read from the widget without looking at colours.
    const bool high = l.failRate > 15;
    auto *fail = changeRow(failLabel(), lineup_model::percent(l.failRate),
                           changeLabel(prevOf(p, &LineupStats::failRate), &lineup_model::percent, false, l.failRate),
                           high ? std::function<QColor()>([] { return Hub::bad(); }) : std::function<QColor()>());
    fail->setObjectName(QStringLiteral("lineup_fail"));
    fail->setProperty("bad", high);
    column->addWidget(fail);

    column->addWidget(headingRow(L10n::tr("Defesa", "Defense", "Defensa"),
                                 l.defense.defenses > 0 ? defencesCount(l, std::nullopt) : QString()));
    // Without defences the averages would all be zeros that look like perfect results, so one
    // sentence takes the place of the three rows.
    if (l.defense.defenses < 1) {
        column->addWidget(text(noDefences(), [] () -> const TextStyle & { return AppText::caption(Hub::textDim()); }));
    } else {
        column->addWidget(changeRow(heldLabel(), lineup_model::percent(l.heldShare()),
                                    changeLabel(prevHeld(p), &lineup_model::percent, true, l.heldShare())));
        column->addWidget(changeRow(concededStarsLabel(), lineup_model::stars(l.defense.starsConceded),
                                    changeLabel(prevConceded(p, true), &lineup_model::stars, false, l.defense.starsConceded)));
        column->addWidget(changeRow(concededLabel(), lineup_model::percent(l.defense.destructionConceded),
                                    changeLabel(prevConceded(p, false), &lineup_model::percent, false,
                                                l.defense.destructionConceded)));
    }
    return box;
}

namespace {

// Expected stars over the possible ones, so five members expecting 9.5 give "9.5★ / 15★".
QString lineupScoreText(const LineupStats &l)
{
    return QString::number(l.expectedStars, 'f', 1) + QStringLiteral("★ / ") + QString::number(3 * l.count) +
           QStringLiteral("★");
}

// The figures of compare mode: attack, then defence (three, or none without defences on both sides).
QList<CompareKpiBox::Fields> lineupCompareFields(const LineupStats &a, const LineupStats &b, const std::optional<LineupStats> &pa,
                                           const std::optional<LineupStats> &pb)
{
    // The order is a contract: compareFigures takes entries 0 to 3 for the attack grid and 4 to 6
    // for the defence grid, and updateCompareFigures matches boxes and entries by index. All seven
    // are returned even when the defence part is not shown.
    return {
        {effLabel(), a.starEfficiency, b.starEfficiency, &lineup_model::percent, true,
         prevOf(pa, &LineupStats::starEfficiency), prevOf(pb, &LineupStats::starEfficiency)},
        {destructionLabel(), a.destruction, b.destruction, &lineup_model::percent, true,
         prevOf(pa, &LineupStats::destruction), prevOf(pb, &LineupStats::destruction)},
        {durationLabel(), a.duration, b.duration, &lineup_model::seconds, false, prevOf(pa, &LineupStats::duration),
         prevOf(pb, &LineupStats::duration)},
        {failLabel(), a.failRate, b.failRate, &lineup_model::percent, false, prevOf(pa, &LineupStats::failRate),
         prevOf(pb, &LineupStats::failRate)},
        {heldLabel(), a.heldShare(), b.heldShare(), &lineup_model::percent, true, prevHeld(pa), prevHeld(pb)},
        {concededStarsLabel(), a.defense.starsConceded, b.defense.starsConceded, &lineup_model::stars, false,
         prevConceded(pa, true), prevConceded(pb, true)},
        {concededLabel(), a.defense.destructionConceded, b.defense.destructionConceded, &lineup_model::percent, false,
         prevConceded(pa, false), prevConceded(pb, false)},
    };
}

} // namespace

// Builds the two-sided figures and records in m_compare the widgets that updateCompareFigures will
// write to later. It appends to boxes, so m_compare has to be empty on entry, as rebuildFigures
// leaves it.
QWidget *LineupSimulatorCard::compareFigures()
{
    const LineupStats a = m_a.stats(), b = m_b.stats();
    const QList<CompareKpiBox::Fields> fields = lineupCompareFields(a, b, m_a.previous(), m_b.previous());
    CompareView &view = m_compare;
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(headingRow(L10n::tr("Ataque", "Attack", "Ataque"), QString()));
    QList<QWidget *> attackBoxes;
    for (int i = 0; i < 4; ++i) {
        // Appended in field order, attack before defence, which keeps index i of boxes equal to
        // index i of the fields.
        view.boxes.append(new CompareKpiBox(fields[i]));
        attackBoxes.append(view.boxes.last());
    }
    auto *attack = grid(attackBoxes);
    attack->setObjectName(QStringLiteral("lineup_attack_grid"));
    column->addWidget(attack);

    auto *score = new QWidget;
    auto *line = new QHBoxLayout(score);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    view.scoreA = text(lineupScoreText(a), [] () -> const TextStyle & { return AppText::body(Hub::accent(), true); });
    line->addWidget(view.scoreA);
    line->addWidget(text(QStringLiteral("  x  "), [] () -> const TextStyle & { return AppText::caption(Hub::textDim()); }));
    view.scoreB = text(lineupScoreText(b), [] () -> const TextStyle & { return AppText::body(Hub::info(), true); });
    line->addWidget(view.scoreB);
    score->setObjectName(QStringLiteral("lineup_score"));
    ValueRow::Fields f;
    f.label = [] { return L10n::tr("Placar esperado", "Expected score", "Marcador esperado"); };
    // The value is left empty because the score needs two colours, one per side; the row carries
    // it as its middle widget.
    f.value = [] { return QString(); };
    f.middle = score;
    column->addWidget(new ValueRow(std::move(f)));

    // True only if both sides lack defences; when just one does, the boxes are shown for both.
    const bool none = a.defense.defenses < 1 && b.defense.defenses < 1;
    view.noDefences = none;
    QWidget *heading = headingRow(L10n::tr("Defesa", "Defense", "Defensa"), none ? QString() : defencesCount(a, b));
    // Null when the heading has no count, which updateCompareFigures checks before setting the
    // text.
    view.defences = heading->findChild<TextLabel *>(QStringLiteral("lineup_defences"));
    column->addWidget(heading);
    if (none) {
        column->addWidget(text(noDefences(), [] () -> const TextStyle & { return AppText::caption(Hub::textDim()); }));
    } else {
        QList<QWidget *> defenceBoxes;
        for (int i = 4; i < 7; ++i) {
            view.boxes.append(new CompareKpiBox(fields[i]));
            defenceBoxes.append(view.boxes.last());
        }
        auto *defence = grid(defenceBoxes);
        defence->setObjectName(QStringLiteral("lineup_defence_grid"));
        column->addWidget(defence);
    }
    // rebuildFigures compares this with m_figures to make sure that the recorded pointers belong
    // to the widget on screen.
    view.root = box;
    return box;
}

// Writes new values into the existing widgets. The loop runs over the boxes and not the fields:
// without defences there are four boxes for seven fields, and the last three are left unused.
void LineupSimulatorCard::updateCompareFigures()
{
    const LineupStats a = m_a.stats(), b = m_b.stats();
    const QList<CompareKpiBox::Fields> fields = lineupCompareFields(a, b, m_a.previous(), m_b.previous());
    for (int i = 0; i < m_compare.boxes.size(); ++i)
        m_compare.boxes[i]->setFields(fields[i]);
    m_compare.scoreA->setText(lineupScoreText(a));
    m_compare.scoreB->setText(lineupScoreText(b));
    if (m_compare.defences)
        m_compare.defences->setText(defencesCount(a, b));
}

// Builds the empty frame of one side: name, presets, hints, two chip rows and the bench toggle.
// Texts and chips are missing until refreshBlock runs, so the two belong together, as in
// rebuildBlock.
QWidget *LineupSimulatorCard::selectionBlock(int s)
{
    Block &b = m_blocks[s];
    // Forgets the former labels and the chip pool, whose widgets go away with the old block.
    // m_lastState is kept outside Block, so the new chips can still fade from the state a member
    // had before.
    b = Block();
    auto *block = new QWidget;
    block->setObjectName(s == 0 ? QStringLiteral("lineup_block") : QStringLiteral("lineup_block_rival"));
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const std::optional<QString> &name = s == 0 ? m_config.clanName : m_config.rivalName;
    if (compareMode() && name) {
        const auto color = s == 0 ? std::function<QColor()>([] { return Hub::accent(); })
                                  : std::function<QColor()>([] { return Hub::info(); });
        auto *head = new QHBoxLayout;
        head->setSpacing(6);
        head->addWidget(visual_analytics_widgets::disc(color), 0, Qt::AlignVCenter);
        auto *l = text(*name, [color]() -> const TextStyle & { return Hub::title(13, color()); });
        l->setMaxLines(1);
        head->addWidget(l, 1);
        column->addLayout(head);
    }

    // The callbacks below live in child widgets, so they check that the card still exists before
    // they use it.
    QPointer<LineupSimulatorCard> self(this);
    const Side &sd = side(s);
    auto *presets = new QWidget;
    auto *presetFlow = new FlowLayout(8, 8, presets);
    for (int n : lineup_model::presets(sd.members().size())) {
        PillChip::Fields f;
        f.noMark = true;
        f.label = [n] { return QStringLiteral("Top %1 OVR").arg(n); };
        f.color = Hub::accent();
        f.onTap = [self, s, n] {
            if (self)
                self->selectTopN(s, n);
        };
        auto *chip = new PillChip(std::move(f));
        chip->setObjectName(QStringLiteral("lineup_preset_%1").arg(n));
        presetFlow->addWidget(chip);
    }
    // Starts empty, because refreshBlock sets the count at every change.
    b.count = text(QString(), [] () -> const TextStyle & { return AppText::caption(Hub::textDim(), true); });
    b.count->setObjectName(QStringLiteral("lineup_count"));
    // As tall as the preset pills, its text centred on theirs.
    b.count->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (QLayoutItem *first = presetFlow->itemAt(0))
        b.count->setMinimumHeight(first->sizeHint().height());
    presetFlow->addWidget(b.count);
    column->addWidget(presets);

    b.hint = text(QString(), [] () -> const TextStyle & { return AppText::caption(Hub::textDim()); });
    b.hint->setObjectName(QStringLiteral("lineup_hint"));
    column->addWidget(b.hint);
    auto *lineup = new QWidget;
    b.lineupFlow = new FlowLayout(8, 8, lineup);
    column->addWidget(lineup);
    b.benchHint = text(QString(), [] () -> const TextStyle & { return AppText::caption(Hub::textDim()); });
    b.benchHint->setObjectName(QStringLiteral("bench_hint"));
    column->addWidget(b.benchHint);
    b.benchHost = new QWidget;
    b.benchFlow = new FlowLayout(8, 8, b.benchHost);
    column->addWidget(b.benchHost);
    PillChip::Fields f;
    f.noMark = true;
    // Worked out whenever the label is asked for, so it follows the side without being set. A
    // bench of 17 with 12 listed gives "+5 on bench"; the floor of 0 covers a call made while the
    // bench is short.
    f.label = [self, s] {
        if (!self)
            return QString();
        const Side &sd = self->side(s);
        const QString more = QString::number(std::max<qsizetype>(0, sd.benchMembers().size() - lineup_model::kBenchShown));
        return sd.benchExpanded() ? L10n::tr("Mostrar menos", "Show less", "Mostrar menos")
                                  : L10n::tr("+" + more + " no banco", "+" + more + " on bench", "+" + more + " en el banco");
    };
    f.color = Hub::accent();
    f.onTap = [self, s] {
        if (self)
            self->toggleBench(s);
    };
    // Owned by the bench from the start: it joins the bench's row only while the bench is long.
    b.toggle = new PillChip(std::move(f), b.benchHost);
    b.toggle->setObjectName(QStringLiteral("bench_toggle"));
    b.toggle->hide();
    b.root = block;
    return block;
}

// Gives the pooled chip of a member its new fields, or makes one. Reuse is what lets a chip keep
// its widget from bench to lineup. Each side has its own pool, so the same tag on both sides gets
// two chips.
LineupChip *LineupSimulatorCard::chipFor(int s, LineupChip::Fields fields)
{
    QHash<QString, LineupChip *> &pool = m_blocks[s].chips;
    // Copied before fields is moved away, since the tag is needed afterwards as the pool's key.
    const QString tag = fields.member.tag;
    if (LineupChip *chip = pool.value(tag)) {
        chip->setFields(std::move(fields));
        return chip;
    }
    auto *chip = new LineupChip(std::move(fields));
    pool.insert(tag, chip);
    return chip;
}

// Brings texts, chip order and chip states in line with the Side. Taking items out of the flows
// deletes just the layout items; the chips and the toggle stay alive and are placed again. Needs
// the frame from selectionBlock.
void LineupSimulatorCard::refreshBlock(int s)
{
    Block &b = m_blocks[s];
    const Side &sd = side(s);
    const QString k = QString::number(sd.selection().size()), all = QString::number(sd.members().size());
    b.count->setText(L10n::tr("Escalados: " + k + " de " + all, "Selected: " + k + " of " + all, "Alineados: " + k + " de " + all));
    const std::optional<ClanMemberScouting> swapping = sd.swapping();
    if (swapping) {
        b.hint->setText(L10n::tr("Trocando " + swapping->name + ": escolha quem entra no banco abaixo",
                                 "Swapping " + swapping->name + ": pick who comes in from the bench below",
                                 "Cambiando a " + swapping->name + ": elige quién entra del banco abajo"));
        b.hint->setStyleSource([] () -> const TextStyle & { return AppText::caption(Hub::warn(), true); });
    } else {
        b.hint->setText(L10n::tr("Escalados · toque num jogador para trocá-lo", "Lineup · tap a player to swap them",
                                 "Alineados · toca un jugador para cambiarlo"));
        b.hint->setStyleSource([] () -> const TextStyle & { return AppText::caption(Hub::textDim()); });
    }

    // The chips leave their rows and come back in the new order; a chip whose member changed
    // state starts from the fill it had.
    for (FlowLayout *flow : {b.lineupFlow, b.benchFlow})
        while (QLayoutItem *item = flow->takeAt(0))
            delete item;
    // The state of each listed member at the last refresh: 0 on the bench, 1 in the lineup, 2
    // being swapped. The new states are gathered in a separate map because the old ones are still
    // being read.
    QHash<QString, int> &last = m_lastState[s];
    QHash<QString, int> now;
    // The fill to fade from, or none if the member was not listed before or has not changed.
    // Tapping a lineup member goes from 1 to 2, so its chip starts from the lineup colour and
    // fades to the swap colour.
    const auto from = [&last](const QString &tag, int state) -> std::optional<QColor> {
        const auto it = last.constFind(tag);
        if (it == last.cend() || *it == state)
            return std::nullopt;
        return LineupChip::fillOf(*it == 1, *it == 2);
    };
    QPointer<LineupSimulatorCard> self(this);
    QSet<LineupChip *> placed;
    // False for a lineup of one: its chip then gets no onRemove, and with that neither a cross nor
    // a reaction to Delete.
    const bool removable = sd.canRemove();
    for (const ClanMemberScouting &m : sd.lineup()) {
        LineupChip::Fields f;
        f.member = m;
        f.selected = true;
        f.swapping = sd.swapTag() == m.tag;
        now.insert(m.tag, f.swapping ? 2 : 1);
        f.fromFill = from(m.tag, f.swapping ? 2 : 1);
        // The tag is captured by value, as the member belongs to a temporary list that ends with
        // this loop.
        f.onTap = [self, s, tag = m.tag] {
            if (self)
                self->tapLineup(s, tag);
        };
        if (removable)
            f.onRemove = [self, s, tag = m.tag] {
                if (self)
                    self->remove(s, tag);
            };
        LineupChip *chip = chipFor(s, std::move(f));
        b.lineupFlow->addWidget(chip);
        placed.insert(chip);
    }

    const QList<ClanMemberScouting> bench = sd.benchMembers();
    b.benchHint->setVisible(!bench.isEmpty());
    b.benchHost->setVisible(!bench.isEmpty());
    b.benchHint->setText(swapping ? L10n::tr("Banco · variação do aproveitamento do time com a troca",
                                             "Bench · team star efficiency change with the swap",
                                             "Banco · variación del aprovechamiento del equipo con el cambio")
                                  : L10n::tr("Banco · toque para escalar (variação do aproveitamento do time)",
                                             "Bench · tap to add (team star efficiency change)",
                                             "Banco · toca para alinear (variación del aprovechamiento del equipo)"));
    // The full bench when expanded, otherwise at most kBenchShown; a bench of 9 lists its 9 either
    // way.
    const qsizetype shown = sd.benchExpanded() ? bench.size() : std::min<qsizetype>(bench.size(), lineup_model::kBenchShown);
    for (qsizetype i = 0; i < shown; ++i) {
        const ClanMemberScouting &m = bench[i];
        LineupChip::Fields f;
        f.member = m;
        // The change in team efficiency that a tap would bring: with a pending swap the member
        // replaces the one marked, otherwise it is added to the lineup.
        f.delta = sd.hitWith(m);
        now.insert(m.tag, 0);
        f.fromFill = from(m.tag, 0);
        f.onTap = [self, s, tag = m.tag] {
            if (self)
                self->tapBench(s, tag);
        };
        LineupChip *chip = chipFor(s, std::move(f));
        b.benchFlow->addWidget(chip);
        placed.insert(chip);
    }
    // A bench of exactly 12 fits and gets no toggle; with 13 it appears as "+1 on bench".
    if (bench.size() > lineup_model::kBenchShown) {
        b.benchFlow->addWidget(b.toggle);
        // The label changes with the side and not through a setter, so the pill has to be told to
        // measure and paint itself again.
        b.toggle->updateGeometry();
        b.toggle->update();
        b.toggle->show();
    } else {
        // Out of the flow it is still a child of the bench host, and would stay on screen at its
        // old place if it were not hidden.
        b.toggle->hide();
    }
    // Chips of members neither in the lineup nor on the listed bench wait hidden.
    for (auto it = b.chips.begin(); it != b.chips.end();) {
        // A waiting chip stays in the pool for its next turn and moves to the block's root, off
        // the two rows. A placed one needs show(), because Qt hides a widget when its parent
        // changes and a layout does not bring back one hidden with hide().
        if (!placed.contains(*it)) {
            (*it)->hide();
            (*it)->setParent(b.root);
        } else if (b.root->isVisible()) {
            (*it)->show();
        }
        ++it;
    }
    // Done last, as the fades above compare with the old map. Members that were not listed are
    // missing from the new one, so they appear without a fade when the bench is expanded.
    last = std::move(now);
}
