/*
 * Turns the state of a ranked league into the short texts of its screen and draws the small
 * widgets that carry them. The functions of ranked_notes take all they need as arguments and look
 * up each translation when called, so they keep no state. RefreshNote and TrackingNote hand their
 * label a callback into those functions, while VisitStrip computes its pieces once, in the
 * constructor, and paints them by hand. CenteredBox takes its width limit from contentLimit and
 * applies it again whenever it is resized.
 */
#include "ui/ranked/ranked_notes.h"

#include "core/l10n.h"
#include "ui/components/painted_box.h"
#include "ui/design/hub.h"
#include "ui/design/text_style.h"
#include "services/ranked/ranked_formats.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/text_label.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QTimeZone>
#include <QPainter>

#include <cmath>

namespace ranked_league_screen {

namespace {

constexpr int kVisitPadH = 14;
constexpr int kVisitPadV = 12;
constexpr qreal kVisitRadius = 14;
constexpr qreal kVisitText = 13;
constexpr int kNotesGap = 8;
// The typographic minus sign, not the hyphen of the keyboard.
const QString kVisitMinus = QStringLiteral("\u2212");
const QString kNotesDot = QStringLiteral(" · ");

// The layout is installed on w, which then owns it. The zero margins are only a start: RefreshNote
// sets its own afterwards.
QHBoxLayout *noteRow(QWidget *w, int spacing)
{
    auto *box = new QHBoxLayout(w);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(spacing);
    return box;
}

} // namespace

namespace ranked_notes {

// A change of zero adds no piece, so a delta of zero in both gives an empty text and false.
// Trophies +35 with rank 2 give "+35 · up 2" and true; trophies −10 with rank 3 give "−10 · up 3"
// and false.
std::pair<QString, bool> visitPieces(const ranked_screen_logic::RankedVisitDelta &delta)
{
    const qint64 t = delta.trophies;
    const qint64 r = delta.rank;
    QStringList pieces;
    // The sign comes from the prefix alone, so the number is formatted without its own.
    if (t != 0)
        pieces << (t > 0 ? QStringLiteral("+") : kVisitMinus) + num(double(std::llabs(t)));
    if (r > 0)
        pieces << L10n::tr("subiu %1", "up %1", "subió %1").arg(r);
    else if (r < 0)
        pieces << L10n::tr("caiu %1", "down %1", "bajó %1").arg(-r);
    // Trophies decide first; the rank counts only when the trophies did not change.
    const bool good = t > 0 || (t == 0 && r > 0);
    return {pieces.join(kNotesDot), good};
}

QString visitTitle()
{
    return L10n::tr("Desde sua última visita", "Since your last visit", "Desde tu última visita");
}

QString hm(RankedInstant at)
{
    // The instant counts microseconds, hence the division to the milliseconds Qt expects. It is
    // read as UTC and only then turned into local time.
    return QDateTime::fromMSecsSinceEpoch(at / 1000, Qt::UTC).toLocalTime().toString(QStringLiteral("HH:mm"));
}

// While online the fetch time is ignored, as new data is on its way. Offline, the time is named
// only when there is one; otherwise the sentence without a time is used.
QString refreshText(bool offline, std::optional<RankedInstant> fetchedAt)
{
    if (!offline)
        return L10n::tr("Atualizando…", "Updating…", "Actualizando…");
    if (!fetchedAt)
        return L10n::tr("Sem conexão: mostrando os dados.", "No connection: showing data.",
                        "Sin conexión: mostrando los datos.");
    return L10n::tr("Sem conexão: mostrando os dados de %1.", "No connection: showing data from %1.",
                    "Sin conexión: mostrando los datos de %1.")
        .arg(hm(*fetchedAt));
}

QString trackingText(bool supported, std::optional<RankedInstant> trackedSince)
{
    if (!supported)
        return L10n::tr("O acompanhamento da liga começa na Lenda III. Na sua liga mostramos só as batalhas recentes que a Tarvok guarda.",
                        "League tracking starts at Legend III. In your league we only show the recent battles the game keeps.",
                        "El seguimiento de la liga empieza en Leyenda III. En tu liga solo mostramos las batallas recientes que guarda el juego.");
    const QString date = trackedSince ? dm(*trackedSince) : QString();
    return L10n::tr("Acompanhando desde %1. As batalhas anteriores a isso não estão no histórico.",
                    "Tracked since %1. Earlier battles are not in the history.",
                    "Seguimiento desde %1. Las batallas anteriores no están en el historial.")
        .arg(date);
}

// Without an overview the fixed league name stands alone. With one, the pieces come in the order
// tier, day, countdown, as in "Legend II · Day 3 of 7 · ends in…".
QString bandSubtitle(const RankedOverview *overview, std::optional<RankedInstant> now)
{
    QStringList pieces;
    if (!overview) {
        pieces << L10n::tr("Liga ranqueada", "Ranked league", "Liga clasificatoria");
        return pieces.join(kNotesDot);
    }
    const RankedSeason &s = overview->current;
    // The season's own tier wins, and the overview's is used only when the season has none. A
    // season tier with an empty name does not fall back: the piece is left out.
    const std::optional<RankedTier> tier = s.leagueTier ? s.leagueTier : overview->leagueTier;
    if (tier && !tier->name.isEmpty())
        pieces << ranked_screen_logic::rankedTierName(tier);
    const RankedCycle &cycle = s.cycle;
    // No current day means the cycle is over, so neither a day nor a countdown is shown.
    if (!cycle.currentDay) {
        pieces << L10n::tr("Ciclo encerrado", "Cycle ended", "Ciclo terminado");
    } else {
        pieces << L10n::tr("Dia", "Day", "Día") + QLatin1Char(' ') + QString::number(*cycle.currentDay) + QLatin1Char(' ') +
                      L10n::tr("de", "of", "de") + QLatin1Char(' ') + QString::number(cycle.days);
        // The caller's clock is passed on as it came, so a fixed now gives a repeatable text.
        pieces << ranked_screen_logic::rankedCountdown(cycle.end, L10n::tr("termina em", "ends in", "termina en"), now);
    }
    return pieces.join(kNotesDot);
}

QString bandName(const RankedOverview *overview, const QString &playerName)
{
    if (overview && !overview->name.isEmpty())
        return overview->name;
    return playerName;
}

QString currentSeasonTitle()
{
    return L10n::tr("Temporada atual", "Current season", "Temporada actual");
}

QString cycleDates(const RankedCycle &cycle)
{
    return dm(cycle.start) + QStringLiteral(" → ") + dm(cycle.end);
}

QString updatedAt(RankedInstant at)
{
    return L10n::tr("Atualizado às", "Updated at", "Actualizado a las") + QLatin1Char(' ') + hm(at);
}

// A window of 1099 px gives 960 and one of 1100 px gives 1240. Just above the step the limit is
// wider than the window, so the content can use the full width there.
int contentLimit(int windowWidth)
{
    return windowWidth >= 1100 ? 1240 : 960;
}

} // namespace ranked_notes

// The delta is not kept, only the text and colour choice made from it; a new delta needs a new
// strip.
VisitStrip::VisitStrip(ranked_screen_logic::RankedVisitDelta delta, QWidget *parent)
    : QWidget(parent), m_pieces(ranked_notes::visitPieces(delta))
{
    setObjectName(QStringLiteral("ranked-visit-strip"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The height is one line of title text, rounded up so that no part of a pixel is cut, plus 12 px
// above and below: a line of 17.2 px gives 18 + 24 = 42. The fixed vertical policy holds the strip
// to it.
QSize VisitStrip::sizeHint() const
{
    const qreal h = measureText(Hub::title(kVisitText), ranked_notes::visitTitle()).height();
    return {200, int(std::ceil(h)) + 2 * kVisitPadV};
}

void VisitStrip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Hub::card(Hub::surfaceHi(), kVisitRadius).paint(p, QRectF(rect()));
    const QRectF inner = QRectF(rect()).adjusted(kVisitPadH, 0, -kVisitPadH, 0);
    const TextStyle &pieces = Hub::title(kVisitText, m_pieces.second ? Hub::good() : Hub::bad());
    // The pieces are measured before the title is drawn, because they keep their full width and
    // the title gets the rest. In a strip 300 px wide the inside is 272; pieces of 80 px leave 272
    // - 80 - 8 = 184 for the title.
    const qreal pw = measureText(pieces, m_pieces.first).width();
    drawText(p, QRectF(inner.right() - pw, inner.top(), pw, inner.height()), pieces, m_pieces.first,
             Qt::AlignRight | Qt::AlignVCenter, 1);
    // Pieces wider than the strip would make this width negative, so it stops at zero.
    drawText(p, QRectF(inner.left(), inner.top(), std::max<qreal>(0, inner.width() - pw - 8), inner.height()),
             Hub::title(kVisitText), ranked_notes::visitTitle(), Qt::AlignLeft | Qt::AlignVCenter, 1);
}

RefreshNote::RefreshNote(bool offline, std::optional<RankedInstant> fetchedAt, QWidget *parent)
    : QWidget(parent), m_offline(offline), m_fetchedAt(fetchedAt)
{
    setObjectName(QStringLiteral("ranked-refresh-note"));
    auto *box = noteRow(this, kNotesGap);
    box->setContentsMargins(20, 0, 20, 8);
    if (offline)
        box->addWidget(new GlyphIcon(QStringLiteral("cloud_off"), 14, [] { return Hub::warn(); }), 0, Qt::AlignVCenter);
    else
        box->addWidget(new SmallSpinner(12, [] { return Hub::accent(); }), 0, Qt::AlignVCenter);
    // Capturing this is sound because the layout makes the label a child of the note, which
    // therefore outlives it.
    auto *label = new TextLabel([this] { return text(); }, []() -> const TextStyle & { return Hub::caption(); });
    box->addWidget(label, 1);
}

QString RefreshNote::text() const
{
    return ranked_notes::refreshText(m_offline, m_fetchedAt);
}

TrackingNote::TrackingNote(bool supported, std::optional<RankedInstant> trackedSince, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ranked-tracking-note"));
    auto *box = noteRow(this, kNotesGap);
    if (supported)
        box->addWidget(new GlyphIcon(QStringLiteral("history"), 16, [] { return Hub::textDim(); }), 0, Qt::AlignTop);
    else
        box->addWidget(new GlyphIcon(QStringLiteral("info_outline"), 16, [] { return Hub::info(); }), 0, Qt::AlignTop);
    // Both values are captured by copy, so the note needs no fields for them.
    auto *label = new TextLabel([supported, trackedSince] { return ranked_notes::trackingText(supported, trackedSince); },
                                [supported]() -> const TextStyle & {
                                    return Hub::body(12, supported ? Hub::textDim() : Hub::text());
                                });
    box->addWidget(label, 1);
}

CenteredBox::CenteredBox(QWidget *child, bool hug, QWidget *parent) : QWidget(parent), m_child(child)
{
    // Stretches on both sides take only what the limited child leaves.
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addStretch(1);
    // The factor of 1000 against 1 gives the child nearly all the width until it meets its
    // maximum. In a box of 1400 px with a limit of 1240, the 160 left over are split into 80 on
    // each side. With hug the child keeps its own height at the top instead of filling the box.
    box->addWidget(child, 1000, hug ? Qt::AlignTop : Qt::Alignment());
    box->addStretch(1);
    // The box may not be in its final window yet, so this limit is provisional; resizeEvent sets
    // it again.
    child->setMaximumWidth(ranked_notes::contentLimit(window() ? window()->width() : 0));
}

void CenteredBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The limit follows the width of the window, not of the box, which may be narrower.
    const int limit = ranked_notes::contentLimit(window()->width());
    // The maximum is touched only when the window has crossed the 1100 px step, which spares a new
    // layout on other resizes.
    if (m_child->maximumWidth() != limit)
        m_child->setMaximumWidth(limit);
}

} // namespace ranked_league_screen
