#include "ui/tactical/sankey_flow_card.h"

#include "core/l10n.h"
#include "core/palette_flag.h"
#include "ui/capture/card_maximize_button.h"
#include "ui/capture/chart_capture.h"
#include "ui/capture/fullscreen_widget_screen.h"
#include "ui/components/painted_box.h"
#include "ui/design/hub.h"
#include "ui/tactical/tactical_sheet_chrome.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/text_label.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace sankey_flow {

QString stageValue(const TacticalAttackRecord &r, int stage, bool isClan)
{
    switch (isClan ? stage : stage + 1) {
    case 0:
        return r.playerName;
    case 1:
        return r.army;
    case 2:
        return r.baseStyle;
    default:
        break;
    }
    return SankeyLayout::outcomeLabel(r.stars);
}

bool inHighlight(const TacticalAttackRecord &r, const SankeyHighlight &h, bool isClan)
{
    if (h.link)
        return stageValue(r, h.link->stage, isClan) == h.link->from &&
               stageValue(r, h.link->stage + 1, isClan) == h.link->to;
    if (h.stage && h.value)
        return stageValue(r, *h.stage, isClan) == *h.value;
    return true;
}

SankeyHighlight afterTap(const SankeyLayout &layout, QPointF p, const SankeyHighlight &current)
{
    for (int s = 0; s < layout.nodeRects.size(); ++s) {
        const qreal m = s == 0 ? 4 : 12;
        for (const auto &[value, r] : layout.nodeRects[s]) {
            if (p.x() >= r.left() - m && p.x() < r.right() + 70 && p.y() >= r.top() - 6 && p.y() < r.bottom() + 6) {
                if (current.stage == s && current.value == value)
                    return {};
                return SankeyHighlight{s, value, std::nullopt};
            }
        }
    }
    for (const auto &[key, path] : layout.linkPaths) {
        if (path.contains(p)) {
            if (current.link == key)
                return {};
            return SankeyHighlight{std::nullopt, std::nullopt, key};
        }
    }
    return {};
}

QSizeF canvasSize(bool isClan, qreal width, std::optional<QSizeF> fullscreenArea)
{
    const qreal w = std::max(width, isClan ? 480.0 : 380.0);
    const qreal h = fullscreenArea ? std::max(fullscreenArea->height() - 80, 200.0) : 280.0;
    return {w, h};
}

QColor outcomeColor(const QString &value)
{
    if (value.startsWith(QLatin1Char('3')))
        return Hub::good();
    if (value.startsWith(QLatin1Char('2')))
        return Hub::info();
    return Hub::bad();
}

QColor stageColor(int stage, int stages, bool isClan, const QString &value)
{
    if (stage == stages - 1)
        return outcomeColor(value);
    const int kind = isClan ? stage : stage + 1;
    if (kind == 0)
        return Hub::accent();
    if (kind == 1)
        return Hub::info();
    return QColor(0xFFEAB308);
}

QString summaryTitle(const SankeyHighlight &h, bool isClan)
{
    if (h.link)
        return h.link->from + QStringLiteral(" ➔ ") + h.link->to;
    if (h.stage && h.value) {
        QStringList names;
        if (isClan)
            names << L10n::tr("Jogador", "Player", "Jugador");
        names << L10n::tr("Exército", "Army", "Ejército") << L10n::tr("Layout de Base", "Base Layout", "Diseño de Base")
              << L10n::tr("Resultado", "Outcome", "Resultado");
        const int i = std::clamp(*h.stage, 0, int(names.size()) - 1);
        return names[i] + QStringLiteral(": \"") + *h.value + QLatin1Char('"');
    }
    return L10n::tr("Fluxo Selecionado", "Selected Flow", "Flujo Seleccionado");
}

QString summaryLine(const QList<TacticalAttackRecord> &records)
{
    const qsizetype n = records.size();
    qint64 triples = 0;
    qint64 stars = 0;
    double destruction = 0;
    double seconds = 0;
    for (const TacticalAttackRecord &r : records) {
        triples += r.stars >= 3 ? 1 : 0;
        stars += r.stars;
        destruction += r.destruction;
        // Unknown durations count as 0.
        seconds += double(std::max<qint64>(r.durationSeconds, 0));
    }
    const double count = double(std::max<qsizetype>(n, 1));
    const auto whole = [](double v) { return QString::number(qint64(std::round(v))); };
    return QString::number(n) + QLatin1Char(' ') + L10n::tr("ataque(s)", "attack(s)", "ataque(s)") +
           QStringLiteral(" · ") + QString::number(triples) + QStringLiteral("× ") +
           L10n::tr("3★ PT", "3★ Triple", "3★ Triple") + QStringLiteral(" · ") +
           L10n::tr("Aproveitamento", "Star efficiency", "Aprovechamiento") + QStringLiteral(": ") +
           whole(double(stars) / (3 * count) * 100) + QStringLiteral("% · ") + L10n::tr("Destr.", "Dest.", "Dest.") +
           QStringLiteral(": ") + whole(destruction / count) + QStringLiteral("% · ") + whole(seconds / count) +
           QLatin1Char('s');
}

} // namespace sankey_flow

using namespace sankey_flow;

// The painted diagram; a released tap goes to the card.
class SankeyCanvas : public QWidget {
public:
    SankeyCanvas(TacticalSankeyFlowCard *card) : m_card(card) { setObjectName(QStringLiteral("sankey_canvas")); }

    void setup(SankeyLayout layout, QList<TacticalAttackRecord> records, bool isClan, SankeyHighlight highlight)
    {
        m_layout = std::move(layout);
        m_records = std::move(records);
        m_isClan = isClan;
        m_highlight = std::move(highlight);
        update();
    }
    const SankeyLayout &layout() const { return m_layout; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_card->handleTap(event->position());
    }
    void paintEvent(QPaintEvent *) override;

private:
    TacticalSankeyFlowCard *m_card;
    SankeyLayout m_layout;
    QList<TacticalAttackRecord> m_records;
    bool m_isClan = false;
    SankeyHighlight m_highlight;
};

void SankeyCanvas::paintEvent(QPaintEvent *)
{
    if (m_records.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool light = PaletteFlag::isLight();
    const int stages = int(m_layout.nodeRects.size());
    const qreal w = width();
    const bool any = m_highlight.any();
    const QRectF canvas = QRectF(rect());

    const TextStyle &title = Hub::title(12, Hub::textDim());
    for (int s = 0; s < stages; ++s) {
        const QString text = m_layout.stageLabels.value(s);
        const qreal tw = measureText(title, text).width();
        const qreal x = s == 0 ? 8 : s == stages - 1 ? w - 8 - tw : 8 + s * w / stages;
        drawText(p, QRectF(x, 2, tw + 2, 18), title, text, Qt::AlignLeft | Qt::AlignTop, 1);
    }

    // Which records are in the highlight, read from the layout's stage values (index-aligned with
    // the records), and per stage the values that one of them passes through.
    const qsizetype n = m_records.size();
    const bool aligned = m_layout.stageValues.size() == stages &&
                         std::all_of(m_layout.stageValues.begin(), m_layout.stageValues.end(),
                                     [n](const QStringList &values) { return values.size() == n; });
    auto valueAt = [this, aligned](qsizetype i, int s) {
        return aligned ? m_layout.stageValues[s][i] : stageValue(m_records[i], s, m_isClan);
    };
    QList<bool> active(n, !any);
    QList<QSet<QString>> activeValues(stages);
    if (any) {
        for (qsizetype i = 0; i < n; ++i) {
            if (m_highlight.link)
                active[i] = valueAt(i, m_highlight.link->stage) == m_highlight.link->from &&
                            valueAt(i, m_highlight.link->stage + 1) == m_highlight.link->to;
            else if (m_highlight.stage && m_highlight.value)
                active[i] = valueAt(i, *m_highlight.stage) == *m_highlight.value;
            else
                active[i] = true;
            if (active[i])
                for (int s = 0; s < stages; ++s)
                    activeValues[s].insert(valueAt(i, s));
        }
    }

    for (const auto &[key, path] : m_layout.linkPaths) {
        if (!canvas.intersects(path.boundingRect()))
            continue;
        bool on = false;
        for (qsizetype i : *m_layout.linkRecords.find(key))
            on = on || active.value(i);
        QColor colour = key.stage + 1 == stages - 1 ? outcomeColor(key.to) : stageColor(key.stage, stages, m_isClan, key.from);
        QColor fill = colour;
        fill.setAlphaF(!any ? (light ? 0.22 : 0.32) : on ? (light ? 0.62 : 0.75) : (light ? 0.04 : 0.06));
        p.fillPath(path, fill);
        if (any && on) {
            const bool selected = m_highlight.link == key;
            QColor line = selected ? Hub::accent() : colour;
            line.setAlphaF(light ? 0.85 : 0.95);
            p.strokePath(path, QPen(line, selected ? 2.2 : 1.2));
        }
    }

    for (int s = 0; s < stages; ++s) {
        const qreal maxLabel = std::max(40.0, w / stages - (s == 0 || s == stages - 1 ? 22 : 24));
        for (const auto &[value, r] : m_layout.nodeRects[s]) {
            if (!canvas.intersects(r) && !canvas.contains(r.topLeft()))
                continue;
            const bool on = !any || activeValues[s].contains(value);
            QColor colour = stageColor(s, stages, m_isClan, value);
            if (any && !on)
                colour.setAlphaF(light ? 0.14 : 0.18);
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawRoundedRect(r, 3.5, 3.5);
            if (m_highlight.stage == s && m_highlight.value == value) {
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(Hub::accent(), 2));
                p.drawRoundedRect(r.adjusted(-2.5, -2.5, 2.5, 2.5), 5.5, 5.5);
            }
            QColor ink = Hub::text();
            if (any && !on) {
                ink = Hub::textDim();
                ink.setAlphaF(0.2);
            }
            const TextStyle &base = Hub::body(12, ink, on ? 700 : 500);
            const QSizeF size = measureText(base, value, maxLabel, 1);
            const qreal x = s == stages - 1 ? r.left() - size.width() - 6 : r.right() + 6;
            drawText(p, QRectF(x, r.center().y() - size.height() / 2, size.width() + 1, size.height()), base, value,
                     Qt::AlignLeft | Qt::AlignTop, 1);
        }
    }
}

namespace {

class SankeyCardFrame : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        Hub::card().paint(p, QRectF(rect()));
    }
};

QString sankeyTitle()
{
    return L10n::tr("Árvore de Decisão e Fluxo de Ataque", "Decision Tree & Attack Flow", "Árbol de Decisión y Flujo de Ataque");
}

} // namespace

TacticalSankeyFlowCard::TacticalSankeyFlowCard(QList<TacticalAttackRecord> records, bool isClan, bool fullscreen,
                                               std::optional<QSizeF> availableSize, QWidget *parent)
    : QWidget(parent), m_records(std::move(records)), m_isClan(isClan), m_fullscreen(fullscreen),
      m_available(availableSize)
{
    setObjectName(QStringLiteral("tactical_sankey_card"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new SankeyCardFrame;
    const int margin = m_fullscreen ? 10 : 16;
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(0);

    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new GlyphIcon(QStringLiteral("alt_route"), 20, [] { return Hub::accent(); }), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    if (!m_fullscreen)
        texts->addWidget(new TextLabel(&sankeyTitle, [] () -> const TextStyle & { return Hub::title(15); }));
    texts->addWidget(new TextLabel(
        [isClan] {
            return isClan ? L10n::tr("Fluxo: Jogador → Exército → Layout de Base → Resultado (★)",
                                     "Flow: Player → Army → Base Layout → Outcome (★)",
                                     "Flujo: Jugador → Ejército → Diseño de Base → Resultado (★)")
                          : L10n::tr("Fluxo: Exército → Layout de Base → Resultado (★)",
                                     "Flow: Army → Base Layout → Outcome (★)",
                                     "Flujo: Ejército → Diseño de Base → Resultado (★)");
        },
        [] () -> const TextStyle & { return Hub::body(11, Hub::textDim()); }));
    head->addLayout(texts, 1);
    if (!m_fullscreen) {
        QPointer<TacticalSankeyFlowCard> self(this);
        auto *corner = new CardMaximizeButton([self] {
            if (!self)
                return;
            const QList<TacticalAttackRecord> records = self->m_records;
            const bool clan = self->m_isClan;
            FullscreenWidgetScreen::open(
                self,
                [records, clan](QSize size) -> QWidget * {
                    return new TacticalSankeyFlowCard(records, clan, true, QSizeF(size));
                },
                &sankeyTitle);
        });
        head->addWidget(corner, 0, Qt::AlignTop);
    }
    column->addLayout(head);
    column->addSpacing(10);

    auto *hint = new QHBoxLayout;
    hint->setSpacing(6);
    hint->addWidget(new GlyphIcon(QStringLiteral("touch_app"), 13, [] { return Hub::textDim(); }), 0, Qt::AlignVCenter);
    hint->addWidget(new TextLabel(
                        [] {
                            return L10n::tr("Toque em qualquer nó ou linha para destacar o fluxo de ponta a ponta.",
                                            "Tap any node or line to highlight the flow end-to-end.",
                                            "Toca cualquier nodo o línea para resaltar el flujo completo.");
                        },
                        [] () -> const TextStyle & { return Hub::caption(); }),
                    1, Qt::AlignVCenter);
    auto *clearContent = new QWidget;
    auto *cl = new QHBoxLayout(clearContent);
    cl->setContentsMargins(6, 3, 6, 3);
    cl->setSpacing(4);
    cl->addWidget(new GlyphIcon(QStringLiteral("close"), 13, [] { return Hub::accent(); }));
    cl->addWidget(new TextLabel([] { return L10n::tr("Limpar destaque", "Clear highlight", "Quitar resaltado"); },
                                [] () -> const TextStyle & { return Hub::caption(Hub::accent()); }));
    QPointer<TacticalSankeyFlowCard> self(this);
    m_clear = paintedTapArea(clearContent, [self] {
        if (self)
            self->clearSelection();
    }, 8);
    m_clear->setObjectName(QStringLiteral("sankey_clear"));
    hint->addWidget(m_clear, 0, Qt::AlignVCenter);
    column->addLayout(hint);
    column->addSpacing(10);

    m_canvas = new SankeyCanvas(this);
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setWidget(m_canvas);
    // setWidget turns the fill on; the canvas lies on the card.
    m_canvas->setAutoFillBackground(false);
    m_scroll->setWidgetResizable(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    column->addWidget(m_scroll);

    m_body = new QWidget;
    auto *summaryBox = new QVBoxLayout(m_body);
    summaryBox->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_body);

    if (m_fullscreen)
        outer->addWidget(frame);
    else
        outer->addWidget(new ChartCapture(frame, QStringLiteral("velloran")));
    placeCanvas();
    rebuild();
}

QWidget *TacticalSankeyFlowCard::canvas() const
{
    return m_canvas;
}

const SankeyLayout &TacticalSankeyFlowCard::layout() const
{
    return m_canvas->layout();
}

void TacticalSankeyFlowCard::setRecords(QList<TacticalAttackRecord> records)
{
    m_records = std::move(records);
    placeCanvas();
    rebuild();
}

void TacticalSankeyFlowCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCanvas();
}

void TacticalSankeyFlowCard::placeCanvas()
{
    const int margin = m_fullscreen ? 10 : 16;
    const qreal w = std::max(0, width() - 2 * margin);
    const QSizeF size = canvasSize(m_isClan, w, m_fullscreen ? m_available : std::nullopt);
    const QSize pixels(int(std::ceil(size.width())), int(std::ceil(size.height())));
    m_scroll->setFixedHeight(pixels.height() + (size.width() > w ? m_scroll->horizontalScrollBar()->sizeHint().height() : 0));
    if (m_canvas->size() != pixels || m_canvas->layout().stageValues.isEmpty() ||
        m_canvas->layout().stageValues.value(0).size() != m_records.size()) {
        m_canvas->setFixedSize(pixels);
    }
    m_canvas->setup(SankeyLayout::compute(m_isClan, m_records, size), m_records, m_isClan, m_highlight);
}

void TacticalSankeyFlowCard::handleTap(QPointF point)
{
    const SankeyHighlight next = afterTap(layout(), point, m_highlight);
    if (next == m_highlight)
        return;
    m_highlight = next;
    rebuild();
}

void TacticalSankeyFlowCard::clearSelection()
{
    if (!m_highlight.any())
        return;
    m_highlight = {};
    rebuild();
}

void TacticalSankeyFlowCard::rebuild()
{
    m_clear->setVisible(m_highlight.any());
    m_canvas->setup(m_canvas->layout(), m_records, m_isClan, m_highlight);
    tactical_sheet::clearLayout(m_body->layout());
    m_summary = nullptr;
    QList<TacticalAttackRecord> shown;
    for (const TacticalAttackRecord &r : m_records)
        if (inHighlight(r, m_highlight, m_isClan))
            shown << r;
    if (!m_highlight.any() || shown.isEmpty())
        return;
    auto *box = new PaintedBox([] { return Hub::surfaceHi(); }, 14);
    box->setObjectName(QStringLiteral("sankey_summary"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 6, 10);
    row->setSpacing(10);
    auto *badge = new PaintedBox([] { return tactical_sheet::tint(Hub::accent(), 0.16); }, 15);
    badge->setFixedSize(30, 30);
    auto *bl = new QHBoxLayout(badge);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->addWidget(new GlyphIcon(QStringLiteral("hub"), 16, [] { return Hub::accent(); }), 0, Qt::AlignCenter);
    row->addWidget(badge, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *first = new QHBoxLayout;
    first->setSpacing(6);
    first->addWidget(new TextLabel([] { return L10n::tr("Fluxo destacado", "Highlighted flow", "Flujo resaltado"); },
                                   [] () -> const TextStyle & { return Hub::caption(Hub::accent()); }),
                     0);
    auto *title = new TextLabel([h = m_highlight, clan = m_isClan] { return QStringLiteral("· ") + summaryTitle(h, clan); },
                                [] () -> const TextStyle & { return Hub::title(12, Hub::text()); });
    title->setMaxLines(1);
    title->setObjectName(QStringLiteral("sankey_summary_title"));
    first->addWidget(title, 1);
    texts->addLayout(first);
    auto *line = new TextLabel([shown] { return summaryLine(shown); },
                               [] () -> const TextStyle & { return Hub::body(11, Hub::textDim()); });
    line->setObjectName(QStringLiteral("sankey_summary_line"));
    texts->addWidget(line);
    row->addLayout(texts, 1);
    auto *close = new GlyphIcon(QStringLiteral("close"), 18, [] { return Hub::textDim(); });
    close->setFixedSize(32, 32);
    QPointer<TacticalSankeyFlowCard> self(this);
    QWidget *closeArea = paintedTapArea(close, [self] {
        if (self)
            self->clearSelection();
    }, 16);
    closeArea->setObjectName(QStringLiteral("sankey_summary_close"));
    closeArea->setToolTip(L10n::tr("Limpar seleção", "Clear selection", "Limpiar selección"));
    row->addWidget(closeArea, 0, Qt::AlignVCenter);
    auto *wrap = new QWidget;
    auto *wl = new QVBoxLayout(wrap);
    wl->setContentsMargins(0, 12, 0, 0);
    wl->addWidget(box);
    m_body->layout()->addWidget(wrap);
    m_summary = box;
}
