// Gallery entries of the press feedback, the buttons and switches, the painted icons and the
// usage notice.
#include "gallery.h"
#include "paint_box.h"

#include "core/app_config.h"
#include "core/l10n.h"
#include "platform/memory_preferences_store.h"
#include "services/usage/usage.h"
#include "ui/components/sword_icons.h"
#include "ui/design/hub.h"
#include "ui/settings/usage_settings_controls.h"
#include "ui/widgets/crossed_swords.h"
#include "ui/widgets/heart_icon.h"
#include "ui/widgets/hub_switch.h"
#include "ui/widgets/nudge_icon.h"
#include "ui/widgets/pressable.h"
#include "ui/widgets/tarvok_3d_button.h"
#include "ui/widgets/text_button.h"
#include "ui/widgets/usage_notice_banner.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

namespace gallery {
namespace {

// Registers three gallery entries: pressable controls, painted icons and the usage widgets.
// Registration runs during static initialisation, as the value of a const bool; the lambdas handed
// to add are called later, when the gallery builds a page. Two builders fill a vertical layout
// with real widgets, while the icon sheet is one PaintBox that computes its own grid. The builders
// return 0, leaving the height to the page's layout.
constexpr int kPad = 16;

// The title is copied into the paint lambda because painting happens after this function has
// returned. The height function ignores the width.
QWidget *card(const QString &title)
{
    return new PaintBox(
        [title](QPainter &p, const QRectF &r) {
            Hub::card().paint(p, r);
            drawText(p, r.adjusted(16, 14, -16, 0), Hub::title(15), title);
            drawText(p, r.adjusted(16, 40, -16, 0), Hub::body(13), L10n::tr("Toque para abrir", "Tap to open", "Toca para abrir"));
        },
        [](int) { return 88; });
}

const bool buttons = add(
    QStringLiteral("buttons"),
    [](const Context &, QWidget *page) {
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(kPad, kPad, kPad, kPad);
        layout->setSpacing(12);
        // Does nothing, but is still a handler: the Disabled sample below differs by getting
        // nullptr in its place.
        auto tap = [] {};
        layout->addWidget(Tarvok3DButton::gold(Tarvok3DButton::Label([] {
            return L10n::tr("Comparar clãs", "Compare clans", "Comparar clanes");
        }), tap));
        layout->addWidget(Tarvok3DButton::blue(Tarvok3DButton::Label([] {
            return L10n::tr("Restaurar backup", "Restore backup", "Restaurar copia");
        }, QStringLiteral("restore_rounded")), tap, 46));
        layout->addWidget(Tarvok3DButton::green(Tarvok3DButton::Label([] {
            return L10n::tr("Validar conta", "Verify account", "Validar cuenta");
        }), tap));
        layout->addWidget(Tarvok3DButton::gold(Tarvok3DButton::Label([] {
            return L10n::tr("Desativado", "Disabled", "Desactivado");
        }), nullptr));
        auto *pressed = Tarvok3DButton::gold(Tarvok3DButton::Label([] {
            return L10n::tr("Pressionado", "Pressed", "Presionado");
        }), tap);
        // afterShow finds the widget by this name and uses the result directly, so the string must
        // stay the same as in the list there.
        pressed->setObjectName(QStringLiteral("pressed_button"));
        layout->addWidget(pressed);
        layout->addWidget(new Pressable(card(QStringLiteral("Pressable")), tap));
        auto *pressedCard = new Pressable(card(L10n::tr("Pressionado", "Pressed", "Presionado")), tap);
        pressedCard->setObjectName(QStringLiteral("pressed_card"));
        layout->addWidget(pressedCard);
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        auto *on = new HubSwitch;
        on->setChecked(true);
        row->addWidget(on);
        row->addWidget(new HubSwitch);
        auto *text = new TextButton([] { return L10n::tr("Apagar dados enviados", "Delete data sent", "Eliminar datos enviados"); },
                                    [] { return std::cref(Hub::body(12, Hub::bad(), 800)); });
        text->setIcon(QStringLiteral("delete_outline_rounded"), 18);
        text->setColorSource([] { return Hub::bad(); });
        row->addWidget(text);
        row->addStretch();
        layout->addLayout(row);
        return 0;
    },
    [](QWidget *page) {
        // Hold the two "pressed" samples down.
        for (const char *name : {"pressed_button", "pressed_card"}) {
            auto *w = page->findChild<QWidget *>(QString::fromLatin1(name));
            // A press with no release keeps the sample held down for the grab. The point is
            // halfway across and 10 px below the top; width() is the laid-out width because this
            // runs after the page is shown.
            QTest::mousePress(w, Qt::LeftButton, {}, QPoint(w->width() / 2, 10));
        }
    });

const bool painted = add(QStringLiteral("painted_icons"), [](const Context &, QWidget *page) {
    auto *box = new PaintBox(
        [](QPainter &p, const QRectF &area) {
            const qreal s = 72;
            // The column pitch is 108 (72 + 36): at 360 wide, 344 / 108 gives 3. The minimum of 1
            // prevents a division by zero below on a narrow page.
            const int cols = std::max(1, int((area.width() - kPad) / (s + 36)));
            int index = 0;
            // Places the next cell in reading order, so the order of the calls is the order on the
            // page. With 3 columns, index 4 lands in column 1 of row 1, at x = 16 + 108 = 124 and
            // y = 16 + 128 = 144.
            auto cell = [&](const QString &label, auto paint) {
                const QRectF r(kPad + (index % cols) * (s + 36), kPad + (index / cols) * (s + 56),
                               s + 24, s + 44);
                ++index;
                Hub::card(std::nullopt, 14).paint(p, r);
                paint(QRectF(r.left() + 12, r.top() + 12, s, s));
                drawText(p, QRectF(r.left(), r.bottom() - 26, r.width(), 20), Hub::caption(), label,
                         Qt::AlignHCenter);
            };
            cell(QStringLiteral("HeartIcon"), [&](QRectF b) { HeartIcon::paint(p, b.adjusted(12, 12, -12, -12), Hub::bad()); });
            cell(QStringLiteral("HeartPulse .12"), [&](QRectF b) { HeartPulse::paint(p, b.adjusted(12, 12, -12, -12), Hub::bad(), 0.12); });
            cell(QStringLiteral("HeartBeat .25"), [&](QRectF b) { HeartBeat::paint(p, b, QStringLiteral("favorite_rounded"), Hub::bad(), 40, 0.25); });
            cell(QStringLiteral("Nudge 0"), [&](QRectF b) { NudgeIcon::paint(p, b, QStringLiteral("chevron_right_rounded"), Hub::accent(), 40, 0); });
            cell(QStringLiteral("Nudge 1"), [&](QRectF b) { NudgeIcon::paint(p, b, QStringLiteral("chevron_right_rounded"), Hub::accent(), 40, 1); });
            for (const qreal v : {0.0, 0.3, 0.4}) {
                cell(QStringLiteral("Swords %1").arg(v), [&](QRectF b) {
                    AnimatedCrossedSwords::paint(p, b, v, Hub::text(), Hub::accent(), AnimatedCrossedSwords::gripColor());
                });
            }
            cell(QStringLiteral("SwordIcon"), [&](QRectF b) { sword_icons::paintTurned(p, b.adjusted(16, 16, -16, -16), Hub::text()); });
            cell(QStringLiteral("20 px sword"), [&](QRectF b) {
                sword_icons::paintGrid(p, QRectF(b.center() - QPointF(10, 10), QSizeF(20, 20)), Hub::text());
            });
        },
        [](int width) {
            // Must give the painter's column count, 108 being its s + 36. The 10 is the number of
            // cells drawn, the swords loop counting as three, and has to change with them. At 360
            // wide: 3 columns, 4 rows, 16 + 4 * 128 = 528.
            const int cols = std::max(1, (width - kPad) / 108);
            return kPad + ((10 + cols - 1) / cols) * 128;
        },
        page);
    (new QVBoxLayout(page))->addWidget(box);
    page->layout()->setContentsMargins(0, 0, 0, 0);
    return 0;
});

// The usage client as on a first start (in memory, talking to no service), so that the notice shows.
void startUsage()
{
    // The builder can run many times, so the start is done once. The store is static because
    // setInstance is given its address, which must stay valid after this function returns.
    static MemoryPreferencesStore s_store;
    static bool s_started = false;
    if (s_started)
        return;
    s_started = true;
    // The store and the API base are set before the start below, so that the client starts with
    // both in place.
    PreferencesStore::setInstance(&s_store);
    AppConfig::setApiBaseUrl(QStringLiteral("http://127.0.0.1:9/api"));
    // Static so that the task object is kept until the process ends. Nothing waits for it; the
    // single event pass below lets work already queued run before the widgets are built.
    static auto s_task = Usage::instance().start(true);
    QCoreApplication::processEvents();
}

const bool usageNotice = add(QStringLiteral("usage_notice"), [](const Context &, QWidget *page) {
    startUsage();
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(kPad, kPad, kPad, kPad);
    layout->setSpacing(24);
    layout->addWidget(new UsageNoticeBanner([] {}));
    layout->addWidget(new UsageSettingsControls);
    return 0;
});

} // namespace
} // namespace gallery
