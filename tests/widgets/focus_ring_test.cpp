/*
 * Checks that controls which paint themselves show the focus ring for keyboard focus and not for
 * focus from a mouse click. Each control is built in its own window, grabbed as an image in each
 * focus state, and the pixels close to the ring colour are counted. The counts are compared with a
 * grab taken before the control was focused, in the light and the dark palette.
 */
#include "core/palette_flag.h"
#include "ui/capture/card_maximize_button.h"
#include "ui/design/focus_ring.h"
#include "ui/design/hub.h"
#include "ui/widgets/hub_switch.h"
#include "ui/widgets/pressable.h"
#include "ui/widgets/tarvok_3d_button.h"
#include "ui/widgets/text_button.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <functional>
#include <memory>

namespace focus_ring_test {

namespace {

// A plain card-coloured box for the Pressable to wrap.
class Plain : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Hub::surface()); }
};

// A pixel counts when red, green and blue are each less than 24 away from the ring colour, which
// leaves room for antialiased edges. The colour is read on each call, so it follows the palette in
// force.
int ringPixels(const QImage &img)
{
    const QColor ring = focus_ring::current().ring;
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            n += std::abs(c.red() - ring.red()) < 24 && std::abs(c.green() - ring.green()) < 24 &&
                 std::abs(c.blue() - ring.blue()) < 24;
        }
    return n;
}

// A label for the failure output and a factory that builds the control as a child of the given
// window, which then owns it.
struct Control {
    const char *name;
    std::function<QWidget *(QWidget *)> make;
};

} // namespace

TEST(FocusRing, EveryPaintedControlShowsItOnlyForFocusFromTheKeyboard)
{
    const TextButton::StyleFn style = []() -> const TextStyle & { return Hub::body(15, Hub::text(), 800); };
    const std::vector<Control> controls = {
        {"text button", [style](QWidget *p) { return new TextButton([] { return QStringLiteral("Go"); }, style, p); }},
        {"3d button",
         [](QWidget *p) {
             return new Tarvok3DButton(Tarvok3DButton::Label(QStringLiteral("Go")), [] {}, Hub::gold(), Hub::onGold(),
                                       48, p);
         }},
        {"switch", [](QWidget *p) { return new HubSwitch(p); }},
        {"card icon button",
         [](QWidget *p) {
             return new CardIconButton(QStringLiteral("download_rounded"), [] { return QStringLiteral("tip"); }, [] {},
                                       p);
         }},
        {"pressable", [](QWidget *p) { return new Pressable(new Plain, [] {}, 0.98, p); }},
    };
    for (const bool light : {true, false}) {
        PaletteFlag::setLight(light);
        for (const Control &control : controls) {
            SCOPED_TRACE(std::string(control.name) + (light ? " light" : " dark"));
            auto window = std::make_unique<QWidget>();
            window->resize(240, 120);
            QWidget *widget = control.make(window.get());
            widget->setGeometry(20, 20, 160, 56);
            window->show();
            QCoreApplication::processEvents();
            ASSERT_TRUE(widget->focusPolicy() & Qt::TabFocus);

            // The baseline is needed because a control may contain pixels near the ring colour
            // without any ring, so its count need not be zero.
            const QImage plain = widget->grab().toImage();
            widget->setFocus(Qt::MouseFocusReason);
            ASSERT_TRUE(widget->hasFocus());
            EXPECT_EQ(ringPixels(widget->grab().toImage()), ringPixels(plain)) << "a click's focus draws no ring";
            // Focus has to leave first: setFocus() on a widget that already has it sends no new
            // focus event, and the Tab reason would never arrive.
            window->setFocus(Qt::OtherFocusReason);
            widget->setFocus(Qt::TabFocusReason);
            EXPECT_GT(ringPixels(widget->grab().toImage()), ringPixels(plain) + 20);
            widget->clearFocus();
            EXPECT_EQ(ringPixels(widget->grab().toImage()), ringPixels(plain)) << "gone with the focus";
        }
    }
    // The palette flag is global and the loop ends on dark, so later tests would inherit it.
    PaletteFlag::setLight(true);
}

} // namespace focus_ring_test
