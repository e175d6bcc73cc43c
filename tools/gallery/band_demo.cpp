/*
 * Puts together a sample screen of a folding band over a scrolling list. bandContent makes the
 * title and two cards, listContent the rows, and buildBandDemo joins them in a scaffold inside
 * pull-to-refresh. One BandFold goes to the scaffold and, through its controller, to both cards,
 * so it has to be created before them. The drawn pieces are PaintBoxes, each given a paint
 * callback and a callback for its height.
 */
#include "band_demo.h"
#include "paint_box.h"

#include "core/l10n.h"
#include "ui/band/band_card_row.h"
#include "ui/band/band_compact_row.h"
#include "ui/band/band_fold.h"
#include "ui/band/band_scaffold.h"
#include "ui/band/folding_band_card.h"
#include "ui/band/tarvok_refresh.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/velloran_loader.h"

#include <QCoroTimer>
#include <QVBoxLayout>

#include <chrono>

namespace gallery {
namespace {

// A stand-in card body: a big number over its label.
QWidget *statBody(QString value, std::function<QString()> label)
{
    // label is a function called at every paint, so it can follow a change of language, while
    // value is a fixed copy. The label ends at 44 + 20 = 64, inside the height of 66.
    return new PaintBox(
        [value, label](QPainter &p, const QRectF &r) {
            drawText(p, QRectF(r.left(), r.top(), r.width(), 40), Hub::number(32), value);
            drawText(p, QRectF(r.left(), r.top() + 44, r.width(), 20), Hub::caption(), label());
        },
        [](int) { return 66; });
}

// Unlike the label of statBody, the title is plain text, translated once when the row is built.
QWidget *compactRow(const QString &icon, const QString &title, const QString &value)
{
    auto *trailing = new PaintBox(
        [value](QPainter &p, const QRectF &r) {
            drawText(p, r, Hub::title(14, Hub::accent()), value, Qt::AlignRight | Qt::AlignVCenter);
        },
        [](int) { return 20; });
    trailing->setFixedWidth(48);
    return new BandCompactRow(new GlyphIcon(icon, 18, [] { return Hub::accent(); }), title, trailing);
}

QWidget *bandContent(BandFold *fold)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(new PaintBox(
        [](QPainter &p, const QRectF &r) {
            drawText(p, QRectF(r.left(), r.top(), r.width(), 30), Hub::title(22, Hub::onBand()),
                     QStringLiteral("Lobos do Norte"));
            drawText(p, QRectF(r.left(), r.top() + 32, r.width(), 18), Hub::caption(Hub::onBandDim()),
                     QStringLiteral("#2PQ8LV0 · ") + L10n::tr("Nível 17", "Level 17", "Nivel 17"));
        },
        [](int) { return 52; }));
    // Each card gets the same figure twice, as a tall body and as a compact row, so a changed
    // number has to be edited in both.
    auto *wins = new FoldingBandCard(
        fold->controller(), statBody(QStringLiteral("68%"), [] { return L10n::tr("Vitórias", "Wins", "Victorias"); }),
        compactRow(QStringLiteral("emoji_events_rounded"), L10n::tr("Vitórias", "Wins", "Victorias"),
                   QStringLiteral("68%")),
        [] {});
    auto *stars = new FoldingBandCard(
        fold->controller(),
        statBody(QStringLiteral("2,41"), [] { return L10n::tr("Estrelas por ataque", "Stars per attack", "Estrellas por ataque"); }),
        compactRow(QStringLiteral("star_rounded"), L10n::tr("Estrelas", "Stars", "Estrellas"), QStringLiteral("2,41")),
        [] {});
    layout->addWidget(new BandCardRow({{wins, nullptr}, {stars, nullptr}}));
    return box;
}

QWidget *listContent()
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, 0, 16, 16);
    layout->setSpacing(10);
    layout->addWidget(new VelloranLoader(64, 2800, std::nullopt,
                                         L10n::tr("Carregando guerras…", "Loading wars…", "Cargando guerras…")),
                      0, Qt::AlignHCenter);
    // Thirty rows of 60 with 29 gaps of 10 come to 2090 pixels, long enough to scroll.
    for (int i = 1; i <= 30; ++i) {
        layout->addWidget(new PaintBox(
            [i](QPainter &p, const QRectF &r) {
                Hub::card(Hub::surface(), 14).paint(p, r);
                drawText(p, r.adjusted(14, 12, -14, 0), Hub::title(15),
                         L10n::tr("Guerra", "War", "Guerra") + QStringLiteral(" %1").arg(i));
                // Made-up but repeatable figures: row 5 shows 30 + 35 % 15 = 35 stars and 80 + 15
                // % 20 = 95%. They stay within 30 to 44 and 80 to 99.
                drawText(p, r.adjusted(14, 34, -14, 0), Hub::caption(),
                         QStringLiteral("%1 ★ · %2%").arg(30 + (i * 7) % 15).arg(80 + (i * 3) % 20));
            },
            [](int) { return 60; }));
    }
    return box;
}

} // namespace

BandDemo *buildBandDemo(QWidget *host, int refreshMs)
{
    auto *demo = new BandDemo;
    // BandDemo is a plain struct and cannot have a QObject parent. This child of host dies with
    // it, and its destroyed signal deletes the struct; callers must not delete the demo
    // themselves.
    auto *state = new QObject(host);
    QObject::connect(state, &QObject::destroyed, [demo] { delete demo; });
    demo->fold = new BandFold(state);
    demo->scaffold = new BandScaffold(demo->fold, bandContent(demo->fold), QMargins(16, 16, 16, 16), listContent());
    demo->refresh = new TarvokRefresh(
        [demo, refreshMs]() -> QCoro::Task<void> {
            // Counted before the wait, so refreshes holds the runs started, not finished, and demo
            // is not touched after the sleep.
            ++demo->refreshes;
            co_await QCoro::sleepFor(std::chrono::milliseconds(refreshMs));
        },
        demo->scaffold);
    demo->root = demo->refresh;
    // A widget takes only one layout, so one that host already has is reused, and its margins are
    // cleared.
    auto *layout = host->layout() ? host->layout() : new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(demo->root);
    return demo;
}

} // namespace gallery
