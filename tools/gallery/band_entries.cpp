// Gallery entries of the folding band: the demo band screen open, half folded and folded, the sheet
// parts and grips, the loader mark through its lap, the refresh badge and the section rail.
#include "band_demo.h"
#include "gallery.h"
#include "paint_box.h"

#include "core/l10n.h"
#include "ui/band/band_fold.h"
#include "ui/band/band_sheet.h"
#include "ui/band/section_rail.h"
#include "ui/band/sheet_grip.h"
#include "ui/band/tarvok_refresh.h"
#include "ui/design/animation.h"
#include "ui/design/hub.h"
#include "ui/widgets/velloran_loader.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace gallery {
namespace {

constexpr int kPad = 16;
constexpr int kDemoHeight = 720;

// Takes finished text, so a caption keeps the language it was built in. The height is 18 whatever
// the width, so long text gets no second line.
QWidget *caption(const QString &text)
{
    return new PaintBox([text](QPainter &p, const QRectF &r) { drawText(p, r, Hub::caption(), text); },
                        [](int) { return 18; });
}

// The returned BandDemo is dropped on purpose of ownership: it is tied to the page, and later
// steps find the fold through foldOf.
int demo(QWidget *page)
{
    buildBandDemo(page);
    return kDemoHeight;
}

// The fold is a grandchild of the page, below the demo's state object, and findChild searches the
// whole tree. It gives null on a page that demo has not filled, and the callers use the result
// unchecked, so demo has to run first.
BandFold *foldOf(QWidget *page)
{
    return page->findChild<BandFold *>();
}

// Lets the fold's run end and the layouts between the cards and the band follow, level by level.
void settle()
{
    advance(1000);
    for (int i = 0; i < 8; ++i)
        QCoreApplication::processEvents();
}

// The constant is there for its initialiser: add runs while the program's static objects are set
// up, so an entry needs no list elsewhere. Within this file the entries are added from top to
// bottom.
const bool bandOpen = add(QStringLiteral("band_demo_open"), [](const Context &, QWidget *page) { return demo(page); });

// The second function works on the page the first one filled. It sets the controller's value
// directly, since foldTo, used by the folded entry, takes only a yes or no and cannot name a
// halfway point.
const bool bandHalf = add(
    QStringLiteral("band_demo_half"), [](const Context &, QWidget *page) { return demo(page); },
    [](QWidget *page) {
        foldOf(page)->controller()->setValue(0.5);
        settle();
    });

// foldTo goes through the fold's own run instead of setting a value, so settle is needed before
// the end state can be seen.
const bool bandFolded = add(
    QStringLiteral("band_demo_folded"), [](const Context &, QWidget *page) { return demo(page); },
    [](QWidget *page) {
        foldOf(page)->foldTo(true);
        settle();
    });

const bool sheetParts = add(QStringLiteral("band_sheet_parts"), [](const Context &, QWidget *page) {
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, kPad);
    layout->setSpacing(0);
    auto *bandText = new PaintBox(
        [](QPainter &p, const QRectF &r) { drawText(p, r, Hub::title(18, Hub::onBand()), QStringLiteral("IdentityBand")); },
        [](int) { return 40; });
    layout->addWidget(new IdentityBand(bandText, QMargins(16, 16, 16, 30)));
    layout->addWidget(new SheetTop);
    layout->addWidget(caption(QStringLiteral("  SheetTop ↑ · BandSheet ↓")));
    // An empty caption paints nothing but still takes its 18 pixels, which gives this band some
    // content without any text.
    auto *band2 = new IdentityBand(caption(QString()), QMargins(16, 8, 16, 8));
    layout->addWidget(band2);
    auto *sheetBody = new QWidget;
    auto *sheetLayout = new QVBoxLayout(sheetBody);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    sheetLayout->addWidget(new SheetGrip);
    sheetLayout->addWidget(caption(QStringLiteral("  SheetGrip")));
    auto *sheet = new BandSheet(sheetBody);
    sheet->setFixedHeight(90);
    layout->addWidget(sheet);
    layout->addWidget(caption(QStringLiteral("  BandSheet flat")));
    auto *flatBody = new QWidget;
    auto *flatLayout = new QVBoxLayout(flatBody);
    flatLayout->addWidget(new GamerDragHandle);
    auto *flat = new BandSheet(flatBody, true);
    flat->setFixedHeight(60);
    layout->addWidget(flat);
    return 360;
});

const bool loaderFrames = add(QStringLiteral("velloran_loader"), [](const Context &context, QWidget *page) {
    const QList<qreal> frames{0, 0.2, 0.42, 0.5, 0.62, 0.84, 0.95, 1};
    // The eight frames fill one row from a width of 900 and two rows of four below that.
    const int perRow = context.width >= 900 ? 8 : 4;
    // The height rounds the number of rows up: four per row gives (8 + 3) / 4 = 2 rows and 16 +
    // 220 = 236 pixels, eight per row gives 126. Paint and height callbacks must use the same
    // perRow and the same step of 110, or the last row is cut off.
    auto *box = new PaintBox(
        [frames, perRow](QPainter &p, const QRectF &r) {
            const qreal cell = (r.width() - kPad) / perRow;
            for (int i = 0; i < int(frames.size()); ++i) {
                // The remainder picks the column and the whole-number division the row: with four
                // per row, frame 5 lands in column 1, row 1, at a top of 16 + 110 = 126. Cells are
                // 100 high, leaving 10 between rows.
                const QRectF c(kPad / 2 + (i % perRow) * cell, kPad + (i / perRow) * 110, cell, 100);
                Hub::card(Hub::surface(), 14).paint(p, c.adjusted(4, 0, -4, 0));
                VelloranLoaderPainter(frames[i], Hub::accent()).paint(p, QRectF(c.center().x() - 32, c.top() + 8, 64, 64));
                drawText(p, QRectF(c.left(), c.top() + 76, c.width(), 20), Hub::caption(),
                         QString::number(frames[i]), Qt::AlignHCenter | Qt::AlignTop);
            }
        },
        [perRow, frames](int) { return kPad + int((frames.size() + perRow - 1) / perRow) * 110; });
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, kPad);
    layout->addWidget(box);
    layout->addWidget(new VelloranLoader(64, 2800, std::nullopt, L10n::tr("Carregando", "Loading", "Cargando")), 0,
                      Qt::AlignHCenter);
    return 0;
});

const bool refreshBadge = add(QStringLiteral("refresh_badge"), [](const Context &, QWidget *page) {
    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(kPad, kPad, kPad, kPad);
    for (const qreal pull : {20.0, 45.0, 90.0, 140.0}) {
        auto *column = new QVBoxLayout;
        // The refresh task ends as soon as it starts, so the entry depends on no waiting.
        auto *refresh = new TarvokRefresh([]() -> QCoro::Task<void> { co_return; }, new QWidget);
        refresh->setFixedHeight(90);
        // A hand-made note takes the place of a real drag. The offset is negative because the list
        // is pulled past its top: a pull of 45 is sent as -45.
        ScrollNote note;
        note.kind = ScrollNote::Kind::update;
        note.fromDrag = true;
        note.offset = -pull;
        refresh->onScrollNote(note);
        column->addWidget(refresh);
        column->addWidget(caption(QStringLiteral("pull %1").arg(pull)));
        layout->addLayout(column);
    }
    return 140;
});

const bool rail = add(QStringLiteral("section_rail"), [](const Context &, QWidget *page) {
    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    QList<RailSection> sections{
        {[] { return L10n::tr("Resumo", "Summary", "Resumen"); }, QStringLiteral("dashboard_rounded"), {}, {}},
        {[] { return L10n::tr("Tabela", "Standings", "Tabla"); }, QStringLiteral("leaderboard_rounded"), {}, {}},
        {[] { return L10n::tr("Rodadas", "Rounds", "Rondas"); }, QStringLiteral("calendar_month_rounded"), {}, {}},
        {[] { return L10n::tr("Jogadores", "Players", "Jugadores"); }, QStringLiteral("groups_rounded"), {}, {}},
    };
    layout->addWidget(new SectionRail(sections, 1, [](int) {}));
    // Takes up the width left over, so the rail is not stretched across the page.
    layout->addStretch(1);
    return 400;
});

} // namespace
} // namespace gallery
