/*
 * Runs the same keyboard check over a table of tappable controls: Tab stop, focus ring, activation
 * by key, and loss of the ring on a pointer click. The factories in the table bind each control's
 * action to one counter, and the ring is judged from grabbed pixels, so the checks need no access
 * to a control's internals. The order of input matters, because a plain picture is counted first
 * and later pictures are compared with it. Two further tests cover focus that Qt moves by itself
 * and surfaces without an action. The palette is shared by the whole process, so the table test
 * puts the light one back at its end.
 */
#include "core/palette_flag.h"
#include "ui/capture/card_maximize_button.h"
#include "ui/components/cards.h"
#include "ui/components/rows.h"
#include "ui/design/focus_ring.h"
#include "ui/design/hub.h"
#include "ui/hub/hub_chip.h"
#include "ui/settings/settings_parts.h"
#include "ui/widgets/hub_filled_button.h"
#include "ui/widgets/hub_switch.h"
#include "ui/widgets/keyboard_focus.h"
#include "ui/widgets/pressable.h"
#include "ui/widgets/tap_surface.h"
#include "ui/widgets/tarvok_3d_button.h"
#include "ui/widgets/text_button.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QTest>

#include <functional>
#include <memory>

namespace keyboard_rule_test {

namespace {

class Filled : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Hub::surface()); }
};

// Counts the pixels whose red, green and blue each lie less than 24 from the current ring colour;
// a ring red of 200 accepts 177 to 223. Callers compare the count with an earlier one, since a
// control's own colours may also fall in that range.
int ringPixels(const QImage &img)
{
    // Read on each call because the colour belongs to the palette in force, which the table test
    // switches.
    const QColor ring = focus_ring::current().ring;
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // The whole condition is a bool, so it adds 1 for a match and 0 otherwise.
            n += std::abs(c.red() - ring.red()) < 24 && std::abs(c.green() - ring.green()) < 24 &&
                 std::abs(c.blue() - ring.blue()) < 24;
        }
    return n;
}

// The widget Tab stops on: the control itself or the one inside it that takes the focus.
QWidget *tabStopOf(QWidget *control)
{
    // The policy is a set of bits, so this also accepts StrongFocus, while a widget with
    // ClickFocus alone is passed over.
    if (control->focusPolicy() & Qt::TabFocus)
        return control;
    // The search goes through all levels of descendants and the first match wins. A control with
    // two inner Tab stops would have just one of them tested.
    for (QWidget *w : control->findChildren<QWidget *>())
        if (w->focusPolicy() & Qt::TabFocus)
            return w;
    return nullptr;
}

// One row of the table: a name for failure traces and a factory, so that a new control is covered
// by adding a row.
struct Control {
    const char *name;
    // Makes the control in parent; each run of it adds one to *runs.
    std::function<QWidget *(QWidget *parent, int *runs)> make;
};

// The factories capture the counter's address, so the int must live as long as the control can
// still be activated. Each pass of the test calls this again and builds new widgets.
std::vector<Control> controls()
{
    const TextButton::StyleFn style = []() -> const TextStyle & { return Hub::body(15, Hub::text(), 800); };
    const auto text = [] { return QStringLiteral("Go"); };
    return {
        {"text button",
         [=](QWidget *p, int *runs) {
             auto *b = new TextButton(text, style, p);
             QObject::connect(b, &TextButton::clicked, [runs] { ++*runs; });
             return b;
         }},
        {"3d button",
         [](QWidget *p, int *runs) {
             return new Tarvok3DButton(Tarvok3DButton::Label(QStringLiteral("Go")), [runs] { ++*runs; }, Hub::gold(),
                                       Hub::onGold(), 48, p);
         }},
        {"filled button",
         [=](QWidget *p, int *runs) {
             auto *b = new HubFilledButton(text, [] { return Hub::gold(); }, [] { return Hub::onGold(); }, {}, p);
             QObject::connect(b, &QAbstractButton::clicked, [runs] { ++*runs; });
             return b;
         }},
        {"switch",
         [](QWidget *p, int *runs) {
             auto *s = new HubSwitch(p);
             QObject::connect(s, &HubSwitch::toggled, [runs] { ++*runs; });
             return s;
         }},
        {"card icon button",
         [](QWidget *p, int *runs) {
             return new CardIconButton(QStringLiteral("download_rounded"), [] { return QStringLiteral("tip"); },
                                       [runs] { ++*runs; }, p);
         }},
        {"pressable", [](QWidget *p, int *runs) { return new Pressable(new Filled, [runs] { ++*runs; }, 0.98, p); }},
        {"tap surface", [](QWidget *p, int *runs) { return new TapSurface([runs] { ++*runs; }, 12, p); }},
        {"card",
         [](QWidget *p, int *runs) { return new AppCard(new Filled, components::contentCardPadding(), [runs] { ++*runs; }, p); }},
        {"list row",
         [=](QWidget *p, int *runs) {
             // The tap action is what makes the row a control here; the remaining fields keep
             // their defaults.
             ListRow::Fields f;
             f.title = text;
             f.onTap = [runs] { ++*runs; };
             return new ListRow(f, p);
         }},
        {"settings choice",
         [=](QWidget *p, int *runs) {
             return new ChoiceCard(QStringLiteral("dark_mode"), text, [] { return false; }, [runs] { ++*runs; }, p);
         }},
        {"hub chip", [=](QWidget *p, int *runs) { return new HubChip(text, false, [runs] { ++*runs; }, p); }},
    };
}

} // namespace

// Every control: Tab reaches it and draws the ring, Space and Return run it, and a click
// elsewhere takes the ring away although the focus stays.
TEST(KeyboardRule, EveryControlIsATabStopWithTheRingAndRunsOnSpaceAndReturn)
{
    for (const bool light : {true, false}) {
        // Set before the controls are made, so that they are built and painted under the palette
        // being tested.
        PaletteFlag::setLight(light);
        for (const Control &control : controls()) {
            SCOPED_TRACE(std::string(control.name) + (light ? " light" : " dark"));
            auto window = std::make_unique<QWidget>();
            window->resize(320, 200);
            // Created ahead of the control, which puts it earlier in Qt's focus chain; one Tab
            // from here should land on the control.
            auto *before = new QLabel(QStringLiteral("before"), window.get());
            before->setFocusPolicy(Qt::StrongFocus);
            before->setGeometry(0, 0, 80, 20);
            // A label has no focus policy by default, so clicking it moves no focus. It starts at
            // y 150, below the control, which ends at 104.
            auto *blank = new QLabel(window.get());
            blank->setGeometry(0, 150, 320, 50);
            int runs = 0;
            QWidget *widget = control.make(window.get(), &runs);
            widget->setGeometry(20, 40, 200, 64);
            window->show();
            // Widgets report focus only inside the active window, so without this the hasFocus
            // checks below would fail.
            QApplication::setActiveWindow(window.get());
            QCoreApplication::processEvents();
            QWidget *stop = tabStopOf(widget);
            ASSERT_NE(stop, nullptr) << "a Tab stop";
            // The count without a ring, taken before any key is pressed. The checks below are
            // relative to it.
            const int plain = ringPixels(widget->grab().toImage());

            before->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(before, Qt::Key_Tab);
            ASSERT_TRUE(stop->hasFocus()) << "Tab reaches it";
            EXPECT_GT(ringPixels(widget->grab().toImage()), plain + 20) << "the ring shows";

            QTest::keyClick(stop, Qt::Key_Return);
            EXPECT_EQ(runs, 1) << "Return runs it";
            // The keypad key has its own key code, so handling Return alone would not pass here.
            QTest::keyClick(stop, Qt::Key_Enter, Qt::KeypadModifier);
            EXPECT_EQ(runs, 2) << "Enter runs it";
            QTest::keyClick(stop, Qt::Key_Space);
            EXPECT_EQ(runs, 3) << "Space runs it";

            // Separates the two states: focus stays on the control, while the ring follows whether
            // the keyboard or the pointer was used last.
            QTest::mouseClick(blank, Qt::LeftButton);
            EXPECT_TRUE(stop->hasFocus()) << "a click on a label keeps the focus";
            EXPECT_EQ(ringPixels(widget->grab().toImage()), plain) << "but the ring goes";

            // Tab leaves the control and wraps round to the label; Backtab from the label wraps
            // the other way, so focus returns by keyboard.
            QTest::keyClick(stop, Qt::Key_Tab);
            QTest::keyClick(before, Qt::Key_Backtab);
            EXPECT_TRUE(stop->hasFocus());
            EXPECT_GT(ringPixels(widget->grab().toImage()), plain + 20) << "and comes back with the keyboard";
        }
    }
    // Later tests in the same process would otherwise start in the dark palette, the last one in
    // the loop.
    PaletteFlag::setLight(true);
}

// A focused control hidden while the user is on the pointer: Qt hands the focus on as a Tab focus,
// so the next control shows its ring; the next click must take it away again.
TEST(KeyboardRule, ARingThatQtHandsOnWhileOnThePointerGoesAtTheNextClick)
{
    const TextButton::StyleFn style = []() -> const TextStyle & { return Hub::body(15, Hub::text(), 800); };
    auto window = std::make_unique<QWidget>();
    window->resize(320, 200);
    auto *first = new TextButton([] { return QStringLiteral("One"); }, style, window.get());
    first->setGeometry(20, 20, 120, 40);
    auto *second = new TextButton([] { return QStringLiteral("Two"); }, style, window.get());
    second->setGeometry(20, 80, 120, 40);
    auto *blank = new QLabel(window.get());
    blank->setGeometry(0, 150, 320, 50);
    window->show();
    QApplication::setActiveWindow(window.get());
    QCoreApplication::processEvents();
    // One count serves both buttons, as they share size and style and differ only in their text.
    const int plain = ringPixels(second->grab().toImage());

    first->setFocus(Qt::OtherFocusReason);
    // Going there and back gives the first button its focus by keyboard, so there is a ring for
    // the click to remove.
    QTest::keyClick(first, Qt::Key_Tab);
    QTest::keyClick(second, Qt::Key_Backtab);
    ASSERT_TRUE(first->hasFocus());
    QTest::mouseClick(blank, Qt::LeftButton);
    EXPECT_EQ(ringPixels(first->grab().toImage()), plain) << "the pointer takes the ring away";

    first->hide();
    ASSERT_TRUE(second->hasFocus()) << "Qt hands the focus on";
    QTest::mouseClick(blank, Qt::LeftButton);
    EXPECT_TRUE(second->hasFocus());
    EXPECT_EQ(ringPixels(second->grab().toImage()), plain) << "a click takes the handed-on ring away";
}

TEST(KeyboardRule, AnInertSurfaceIsNoTabStopAndIgnoresKeys)
{
    auto window = std::make_unique<QWidget>();
    // An empty action makes the surface inert, so it must stay out of the Tab order.
    auto *surface = new TapSurface({}, 12, window.get());
    int runs = 0;
    auto *pressable = new Pressable(new Filled, {}, 0.98, window.get());
    window->show();
    EXPECT_FALSE(surface->focusPolicy() & Qt::TabFocus);
    EXPECT_FALSE(pressable->focusPolicy() & Qt::TabFocus);
    // The focus policy has to follow the action at run time, not just the one given to the
    // constructor.
    pressable->setOnTap([&runs] { ++runs; });
    EXPECT_TRUE(pressable->focusPolicy() & Qt::TabFocus) << "a tap action makes it one";
    pressable->setFocus(Qt::TabFocusReason);
    QTest::keyClick(pressable, Qt::Key_Return);
    EXPECT_EQ(runs, 1);
    // Removing the action must also drop the focus, or the keys would keep going to a widget that
    // no longer responds.
    pressable->setOnTap({});
    EXPECT_FALSE(pressable->hasFocus()) << "going inert gives the focus up";
    EXPECT_FALSE(pressable->showsFocusRing());
}

} // namespace keyboard_rule_test
