// velloran-gallery OUTDIR [NAME-FILTER]: renders each registered component to
// OUTDIR/<name>-<light|dark>-<lang>-<width>.png.
// velloran-gallery --show NAME [WIDTHxHEIGHT]: shows the entry in a window of the platform in force
// (Xvfb for the checks by hand), with animations on real time, until the window is closed.
#include "gallery.h"

#include "core/l10n.h"
#include "core/palette_flag.h"
#include "core/time/clock.h"
#include "ui/band/band_fold.h"
#include "ui/design/animation.h"
#include "ui/design/app_theme.h"
#include "ui/design/fonts.h"
#include "ui/design/hub.h"
#include "ui/design/ui_events.h"
#include "ui/widgets/system_clipboard.h"

#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QPainter>
#include <QShortcut>

#include <cstdio>
#include <optional>

namespace gallery {

namespace {
// The list is a static inside a function because add() is called from the static initialisers of
// other files, and the order between files is not fixed. It is created by whichever call comes
// first; a plain global might not exist yet at that moment.
QList<Entry> &registry()
{
    static QList<Entry> s_entries;
    return s_entries;
}

// The top-level widget of each entry. It reads Hub::bg() at each paint, so the background follows
// the palette in force.
class Page : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Hub::bg()); }
};
} // namespace

// Returns true so that the call can initialise a constant at namespace scope. Names are not
// checked for duplicates: two entries with one name would write to the same picture files, and
// --show would open the first.
bool add(Entry entry)
{
    registry().append(std::move(entry));
    return true;
}

bool add(const QString &name, std::function<int(const Context &, QWidget *page)> build,
         std::function<void(QWidget *page)> afterShow)
{
    return add(Entry{name, std::move(build), std::move(afterShow)});
}

const QList<Entry> &entries()
{
    return registry();
}

namespace {
// Inside a function for the same reason as registry(): pinClock is also called during static
// initialisation.
QList<std::pair<QString, QDateTime>> &pins()
{
    static QList<std::pair<QString, QDateTime>> list;
    return list;
}
} // namespace

bool pinClock(const QString &namePrefix, const QDateTime &now)
{
    pins().append({namePrefix, now});
    return true;
}

// The first prefix that matches wins, in the order of registration. With "ranked_" pinned,
// "ranked_trophy_chart" gets that time, while "league_rounds" gets none and keeps the running
// clock.
std::optional<QDateTime> pinnedNow(const QString &entryName)
{
    for (const auto &[prefix, now] : pins())
        if (entryName.startsWith(prefix))
            return now;
    return std::nullopt;
}

// Moves the animations forward by ms and then handles the pending events, so that the layout and
// paint requests caused by the new values are carried out before the caller goes on.
void advance(int ms)
{
    AnimationDriver::advanceForTesting(ms);
    QCoreApplication::processEvents();
}

} // namespace gallery

namespace {

// Opens the first entry whose name is exactly the one given, unlike the render mode, where the
// filter may match any part. Returns 2 if there is none.
int show(QApplication &app, const QString &name, const QString &size)
{
    fonts::registerAll();
    SystemClipboard::install();
    AppTheme::current().apply(app);
    for (const gallery::Entry &entry : gallery::entries()) {
        if (entry.name != name)
            continue;
        const QStringList wh = size.split(QLatin1Char('x'));
        // Each part falls back separately, since toInt gives 0 for text that is no number:
        // "800x600" is taken as it is, "800" becomes 800 x 720, and an empty size becomes 420 x
        // 720.
        const int width = wh.value(0).toInt() > 0 ? wh.value(0).toInt() : 420;
        const int height = wh.value(1).toInt() > 0 ? wh.value(1).toInt() : 720;
        // Held for as long as the window stays.
        static std::optional<ManualClock> clock;
        // Refers to the clock above, so it is made after it. Statics are destroyed in reverse
        // order, which ends the override before its clock.
        static std::optional<ScopedClockOverride> pin;
        if (const auto now = gallery::pinnedNow(entry.name)) {
            clock.emplace(*now);
            pin.emplace(*clock);
        }
        // Allocated on the heap because WA_DeleteOnClose deletes it when the window is closed.
        auto *page = new gallery::Page;
        page->setAttribute(Qt::WA_DeleteOnClose);
        page->setWindowTitle(QStringLiteral("Velloran gallery: ") + name);
        // The height that the builder returns is not used here; the size asked for on the command
        // line decides.
        entry.build(gallery::Context{true, L10n::lang(), width}, page);
        page->resize(width, height);
        page->move(0, 0);
        // F12 saves what the window shows to VELLORAN_GALLERY_SHOTS (or the temporary folder) and
        // prints where a folding band stands, for checks driven from outside.
        auto *shot = new QShortcut(QKeySequence(Qt::Key_F12), page);
        // The counter lives in the lambda, so the shots of one run end in 1, 2, 3 and a new run
        // starts again at 1.
        QObject::connect(shot, &QShortcut::activated, page, [page, name, n = 0]() mutable {
            const QString dir = qEnvironmentVariable("VELLORAN_GALLERY_SHOTS", QDir::tempPath());
            const QString file = QStringLiteral("%1/%2-shot-%3.png").arg(dir, name).arg(++n);
            page->grab().save(file);
            if (const BandFold *fold = page->findChild<BandFold *>())
                std::printf("%s value=%.3f folded=%d\n", qPrintable(file), fold->value(), fold->folded());
            else
                std::printf("%s\n", qPrintable(file));
            // Stdout is buffered when it goes to a pipe, and a program waiting for this line would
            // not see it in time.
            std::fflush(stdout);
        });
        page->show();
        // VELLORAN_GALLERY_NO_SCRIPT leaves the entry as built, for input driven from outside.
        if (entry.afterShow && !qEnvironmentVariableIsSet("VELLORAN_GALLERY_NO_SCRIPT"))
            entry.afterShow(page);
        return app.exec();
    }
    std::fprintf(stderr, "no entry named %s\n", qPrintable(name));
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    const bool showing = argc > 2 && qstrcmp(argv[1], "--show") == 0;
    // Must come before the QApplication, which picks its platform when it is constructed.
    if (!showing)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (showing)
        return show(app, QString::fromLocal8Bit(argv[2]), argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString());
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTDIR [NAME-FILTER]\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString filter = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QDir().mkpath(out);
    fonts::registerAll();
    // From here on animations move only through gallery::advance, so a picture does not depend on
    // how fast the machine is.
    AnimationDriver::setManualTimeForTesting(true);
    // VELLORAN_GALLERY_WIDTHS=360,960,1240 renders other widths.
    QList<int> widths{360, 1000};
    // Replaces the default widths. Parts that are not positive numbers are dropped, so
    // "360,abc,960" gives 360 and 960; if nothing is left, no picture is made.
    if (const QString list = qEnvironmentVariable("VELLORAN_GALLERY_WIDTHS"); !list.isEmpty()) {
        widths.clear();
        for (const QString &w : list.split(QLatin1Char(',')))
            if (w.toInt() > 0)
                widths.append(w.toInt());
    }
    int written = 0;
    for (const gallery::Entry &entry : gallery::entries()) {
        if (!filter.isEmpty() && !entry.name.contains(filter))
            continue;
        // One entry gives 2 palettes x 3 languages x 2 default widths = 12 pictures, each from a
        // page of its own.
        for (const bool light : {true, false}) {
            for (const char *lang : {"pt", "en", "es"}) {
                for (const int width : widths) {
                    // Palette, theme and language are set before the page is built, because
                    // builders may translate texts and read colours at once. The signals inform
                    // objects that live longer than one page.
                    PaletteFlag::setLight(light);
                    AppTheme::current().apply(app);
                    L10n::setLang(QString::fromLatin1(lang));
                    emit UiEvents::instance().paletteChanged();
                    emit UiEvents::instance().languageChanged();
                    const gallery::Context context{light, QString::fromLatin1(lang), width};
                    // Declared before the page, so that they are destroyed after it: the page goes
                    // first, then the override, then the clock it uses.
                    std::optional<ManualClock> clock;
                    std::optional<ScopedClockOverride> pin;
                    if (const auto now = gallery::pinnedNow(entry.name)) {
                        clock.emplace(*now);
                        pin.emplace(*clock);
                    }
                    gallery::Page page;
                    int height = entry.build(context, &page);
                    // A builder may return its own height; 0 means that the layout is asked. If
                    // texts wrap, the height depends on the width, so the layout is measured for
                    // this width and not by its size hint.
                    if (height <= 0 && page.layout())
                        height = page.layout()->hasHeightForWidth()
                                     ? page.layout()->heightForWidth(width)
                                     : page.layout()->sizeHint().height();
                    page.resize(width, std::max(height, 40));
                    page.show();
                    // The script comes after the first events, because it aims its mouse input at
                    // positions that exist only once the page is laid out.
                    QCoreApplication::processEvents();
                    if (entry.afterShow)
                        entry.afterShow(&page);
                    // Gives the animations started by the script a further second before the
                    // picture is taken.
                    gallery::advance(1000);
                    const QString file = QStringLiteral("%1/%2-%3-%4-%5.png")
                                             .arg(out, entry.name,
                                                  light ? QStringLiteral("light") : QStringLiteral("dark"),
                                                  QString::fromLatin1(lang))
                                             .arg(width);
                    page.grab().save(file);
                    ++written;
                }
            }
        }
    }
    std::printf("%d pictures in %s\n", written, qPrintable(out));
    return 0;
}
