// Gallery entries of the design tokens, the layouts and the splash.
#include "gallery.h"
#include "paint_box.h"

#include "core/l10n.h"
#include "ui/design/app_palette.h"
#include "ui/design/app_text.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/intro/intro_splash.h"
#include "ui/widgets/masonry.h"
#include "ui/widgets/text_label.h"

#include <QCoreApplication>
#include <QVBoxLayout>

#include <QCoroTask>

namespace gallery {
namespace {

// Registers six gallery entries: palette, text styles, decorations, icons, a masonry layout and
// the splash images. Four of them are a single PaintBox, where one lambda paints and another turns
// a width into a height; in the palette and icon grids both must reach the same column count, or
// rows are cut off or space is left over. These four clear the layout's margins because their
// painters add kPad themselves. The type and masonry entries put separate widgets in a layout
// instead.
constexpr int kPad = 16;

// Holds a pointer to a palette member, not a colour value, so the table can be constant while the
// painter reads the colour from whichever palette is current.
struct NamedColour {
    const char *name;
    QRgb AppPalette::*field;
};

// The order here is the order of the cells. Nothing ties a name to the field beside it, so the two
// must be kept in step by hand.
const NamedColour kColours[] = {
    {"onBand", &AppPalette::onBand},     {"onBandDim", &AppPalette::onBandDim},
    {"bandRaised", &AppPalette::bandRaised}, {"bg", &AppPalette::bg},
    {"surface", &AppPalette::surface},   {"surfaceHi", &AppPalette::surfaceHi},
    {"outline", &AppPalette::outline},   {"grip", &AppPalette::grip},
    {"text", &AppPalette::text},         {"textDim", &AppPalette::textDim},
    {"gold", &AppPalette::gold},         {"onGold", &AppPalette::onGold},
    {"accent", &AppPalette::accent},     {"accentLight", &AppPalette::accentLight},
    {"info", &AppPalette::info},         {"infoSoft", &AppPalette::infoSoft},
    {"good", &AppPalette::good},         {"goodSoft", &AppPalette::goodSoft},
    {"bad", &AppPalette::bad},           {"badSoft", &AppPalette::badSoft},
    {"warn", &AppPalette::warn},         {"warnSoft", &AppPalette::warnSoft},
    {"tile", &AppPalette::tile},         {"onTile", &AppPalette::onTile},
    {"nav", &AppPalette::nav},           {"band", &AppPalette::band},
};

// Shared by the painter and the height function, so the two agree: 899 gives 2 columns and 900
// gives 4.
int columnsFor(int width)
{
    return width >= 900 ? 4 : 2;
}

const bool palette = add(QStringLiteral("palette"), [](const Context &, QWidget *page) {
    auto *box = new PaintBox(
        [](QPainter &p, const QRectF &r) {
            const int cols = columnsFor(int(r.width()));
            const qreal w = (r.width() - kPad * (cols + 1)) / cols;
            const AppPalette &pal = AppPalette::current();
            for (int i = 0; i < int(std::size(kColours)); ++i) {
                const QRectF cell(kPad + (i % cols) * (w + kPad), kPad + (i / cols) * 64, w, 52);
                Hub::card().paint(p, cell);
                BoxDecoration swatch = Hub::card(QColor::fromRgba(pal.*kColours[i].field), 8);
                swatch.border = BorderSide{Hub::outline(), 1};
                swatch.paint(p, QRectF(cell.left() + 8, cell.top() + 8, 36, 36));
                drawText(p, cell.adjusted(54, 8, -6, 0), Hub::title(13), QString::fromLatin1(kColours[i].name));
                // Eight hex digits padded with zeros, alpha first as in QRgb, so 0x0A00FF7F prints
                // as #0A00FF7F.
                drawText(p, cell.adjusted(54, 28, -6, 0), Hub::caption(),
                         QStringLiteral("#%1").arg(pal.*kColours[i].field, 8, 16, QLatin1Char('0')).toUpper());
            }
        },
        [](int width) {
            const int cols = columnsFor(width);
            // Rounds the row count up. The 26 colours take 13 rows in 2 columns, 16 + 13 * 64 =
            // 848, and 7 rows in 4 columns, 16 + 7 * 64 = 464.
            return kPad + int((std::size(kColours) + cols - 1) / cols) * 64;
        },
        page);
    (new QVBoxLayout(page))->addWidget(box);
    page->layout()->setContentsMargins(0, 0, 0, 0);
    return 0;
});

const bool type = add(QStringLiteral("type"), [](const Context &, QWidget *page) {
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(kPad, kPad, kPad, kPad);
    layout->setSpacing(10);
    // Looked up once, in the language set when the page is built, and copied into the labels
    // below.
    const QString sample = L10n::tr("Guerra de clãs: 42 ataques, 3 estrelas",
                                    "Clan war: 42 attacks, 3 stars",
                                    "Guerra de clanes: 42 ataques, 3 estrellas");
    using StyleFn = TextLabel::StyleFn;
    // The styles are functions, so they can be evaluated again with the colours then current.
    // std::cref rejects temporaries, so the calls inside it must return references, and to styles
    // that outlive the call.
    const std::pair<const char *, StyleFn> styles[] = {
        {"display", [] { return std::cref(AppText::display(Hub::text())); }},
        {"title", [] { return std::cref(AppText::title(Hub::text())); }},
        {"subtitle", [] { return std::cref(AppText::subtitle(Hub::text())); }},
        {"body", [] { return std::cref(AppText::body(Hub::text())); }},
        {"body strong", [] { return std::cref(AppText::body(Hub::text(), true)); }},
        {"caption", [] { return std::cref(AppText::caption(Hub::textDim())); }},
        {"Hub.title 15", [] { return std::cref(Hub::title(15)); }},
        {"Hub.body 13", [] { return std::cref(Hub::body(13)); }},
        {"Hub.caption", [] { return std::cref(Hub::caption()); }},
        {"Hub.number 28 accent", [] { return std::cref(Hub::number(28, Hub::accent())); }},
    };
    for (const auto &[name, style] : styles) {
        // The name is copied into the lambda, which can be called after the loop has moved on.
        layout->addWidget(new TextLabel([n = QString::fromLatin1(name)] { return n; },
                                        [] { return std::cref(Hub::caption(Hub::accent())); }));
        layout->addWidget(new TextLabel([sample] { return sample; }, style));
    }
    return 0;
});

const bool decorations = add(QStringLiteral("decorations"), [](const Context &, QWidget *page) {
    auto *box = new PaintBox(
        [](QPainter &p, const QRectF &r) {
            // Three cards need four gaps: at 360 wide, (360 - 64) / 3 is about 98.7. The cap of
            // 220 is reached at 724.
            const qreal w = std::min<qreal>(220, (r.width() - 4 * kPad) / 3);
            const qreal radii[] = {8, 14, 20};
            for (int i = 0; i < 3; ++i) {
                const QRectF cell(kPad + i * (w + kPad), kPad, w, 90);
                Hub::card(std::nullopt, radii[i]).paint(p, cell);
                drawText(p, cell.adjusted(14, 12, -8, 0), Hub::title(14),
                         QStringLiteral("Hub.card r%1").arg(radii[i]));
                drawText(p, cell.adjusted(14, 40, -8, 0), Hub::number(30, Hub::accent()),
                         QStringLiteral("73%"));
            }
            // From here down the vertical positions are fixed and depend on each other: tint 130
            // to 174, ground 186 to 364, sheets from 200, tab 370 to 406, all within the returned
            // height of 420.
            const QRectF tint(kPad, 130, r.width() - 2 * kPad, 44);
            Hub::card(Hub::accentLight(), 14).paint(p, tint);
            drawText(p, tint.adjusted(14, 0, 0, 0), Hub::body(13, Hub::accent(), 800),
                     QStringLiteral("accentLight"), Qt::AlignLeft | Qt::AlignVCenter);
            const qreal sw = std::min<qreal>(300, (r.width() - 3 * kPad) / 2);
            const QRectF docked(kPad, 200, sw, 150);
            const QRectF floating(2 * kPad + sw, 200, sw, 150);
            // A darker ground, so that the sheets' own background shows.
            p.fillRect(QRectF(0, 186, r.width(), 178), Hub::surfaceHi());
            // Drawn 14 px past its rectangle, to 364, exactly where the darker ground ends, so
            // this sheet meets the bottom edge while the floating one stops at 350.
            Hub::sheetDecoration(false).paint(p, docked.adjusted(0, 0, 0, 14));
            Hub::sheetDecoration(true).paint(p, floating);
            drawText(p, docked.adjusted(16, 16, 0, 0), Hub::title(14), QStringLiteral("sheet (docked)"));
            drawText(p, floating.adjusted(16, 16, 0, 0), Hub::title(14), QStringLiteral("sheet (floating)"));
            AppTabs::indicator().paint(p, QRectF(kPad, 370, 90, 36));
            drawText(p, QRectF(kPad, 370, 90, 30), Hub::title(14), QStringLiteral("Tab"), Qt::AlignCenter);
        },
        [](int) { return 420; }, page);
    (new QVBoxLayout(page))->addWidget(box);
    page->layout()->setContentsMargins(0, 0, 0, 0);
    return 0;
});

const bool iconsEntry = add(QStringLiteral("icons"), [](const Context &, QWidget *page) {
    // Static, so the lambdas below can use the array without a capture and it still exists when
    // they run, after this builder has returned.
    static const char *names[] = {
        "bolt_rounded", "shield_outlined", "insights_rounded", "settings_rounded", "favorite_rounded",
        "delete_outline_rounded", "arrow_back_rounded", "expand_more_rounded", "chevron_right_rounded",
        "search_rounded", "person_rounded", "groups_rounded", "emoji_events_rounded", "share_rounded",
        "content_copy_rounded", "check_rounded", "close_rounded", "tune_rounded", "live_tv_rounded",
        "history_rounded"};
    auto *box = new PaintBox(
        [](QPainter &p, const QRectF &r) {
            // Cells are 80 wide with a gap of 8. At 360 that makes 3 columns, so the 20 names fill
            // 7 rows and the height below is 16 + 7 * 80 = 576.
            const int cols = std::max(1, int((r.width() - kPad) / 88));
            for (int i = 0; i < int(std::size(names)); ++i) {
                const QRectF cell(kPad + (i % cols) * 88, kPad + (i / cols) * 80, 80, 72);
                Hub::card(std::nullopt, 14).paint(p, cell);
                icons::paint(p, QRectF(cell.left(), cell.top() + 6, 80, 40), QString::fromLatin1(names[i]),
                             Hub::text(), 28);
                // Prints what glyphName returns for the name, not the name in the list.
                drawText(p, QRectF(cell.left() + 2, cell.top() + 46, 76, 24), Hub::caption(),
                         icons::glyphName(QString::fromLatin1(names[i])), Qt::AlignHCenter | Qt::AlignTop, 1);
            }
        },
        [](int width) {
            const int cols = std::max(1, (width - kPad) / 88);
            return kPad + int((std::size(names) + cols - 1) / cols) * 80;
        },
        page);
    (new QVBoxLayout(page))->addWidget(box);
    page->layout()->setContentsMargins(0, 0, 0, 0);
    return 0;
});

const bool masonry = add(QStringLiteral("masonry"), [](const Context &context, QWidget *page) {
    auto *layout = new Masonry(context.width >= 900 ? 3 : 1, 16, 32, page);
    layout->setContentsMargins(20, 20, 20, 20);
    // Uneven heights show how the cards spread over the columns. The loop below counts to 6 and
    // must match this list.
    const int heights[] = {120, 80, 160, 60, 100, 140};
    for (int i = 0; i < 6; ++i) {
        const int h = heights[i];
        // i and h are captured by value, as the painter and the height function can run after the
        // loop has ended.
        layout->addWidget(new PaintBox(
            [i](QPainter &p, const QRectF &r) {
                Hub::card().paint(p, r);
                drawText(p, r.adjusted(16, 14, -16, 0), Hub::title(15), QStringLiteral("Card %1").arg(i + 1));
            },
            [h](int) { return h; }));
    }
    return 0;
});

const bool splash = add(QStringLiteral("splash"), [](const Context &, QWidget *page) {
    // Kept for the whole process, so the images are loaded for the first page and reused by later
    // ones.
    static std::shared_ptr<IntroSplash> loaded;
    if (!loaded) {
        bool done = false;
        // The coroutine reaches done through its closure, so both load and done must live until it
        // finishes; the wait below keeps this scope open for that long.
        auto load = [&done]() -> QCoro::Task<void> {
            try {
                loaded = co_await IntroSplash::load();
            } catch (const std::exception &) {
                // An empty splash stands in when loading throws a std::exception, so the painter
                // still has an object to read. Control then goes on to set done, without which the
                // wait would not end.
                loaded = std::make_shared<IntroSplash>();
            }
            done = true;
        };
        auto task = load();
        // Turns the asynchronous load into a blocking one, since the builder must return a
        // finished page; processing events lets the coroutine resume.
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    auto *box = new PaintBox(
        [](QPainter &p, const QRectF &r) {
            p.fillRect(r, Qt::black);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRectF(kPad, kPad, 192, 192), loaded->image);
            qreal x = kPad;
            const qreal scale = 192.0 / 576;
            for (const IntroPart &part : loaded->parts) {
                const QSizeF size = QSizeF(part.image.size()) * scale;
                if (x + size.width() > r.width() - kPad)
                    x = kPad;
                p.drawImage(QRectF(QPointF(x, 224), size), part.image);
                x += size.width() + 8;
            }
        },
        [](int width) { return width >= 900 ? 430 : 560; }, page);
    (new QVBoxLayout(page))->addWidget(box);
    page->layout()->setContentsMargins(0, 0, 0, 0);
    return 0;
});

} // namespace
} // namespace gallery
