#include "ui/widgets/flow_layout.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace flow_layout_test {

namespace {

// A box of a fixed area: as wide as asked, it keeps 200 × 20; narrower, it grows taller.
class AreaBox : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return {200, 20}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return 4000 / std::max(1, width); }
};

class PlainBox : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return {200, 20}; }
};

} // namespace

// An item wider than the row is narrowed to it; when its height follows its width it takes that
// height, and the next row starts below it. Items that fit keep their size hint.
TEST(FlowLayout, AnItemNarrowedToTheRowTakesItsHeightForThatWidth)
{
    QWidget host;
    auto *flow = new FlowLayout(6, 4, &host);
    flow->setContentsMargins(0, 0, 0, 0);
    auto *area = new AreaBox(&host);
    auto *plain = new PlainBox(&host);
    auto *after = new PlainBox(&host);
    flow->addWidget(area);
    flow->addWidget(plain);
    flow->addWidget(after);

    EXPECT_EQ(flow->heightForWidth(420), 20 + 4 + 20);
    flow->setGeometry(QRect(0, 0, 420, 44));
    EXPECT_EQ(area->geometry(), QRect(0, 0, 200, 20));

    EXPECT_EQ(flow->heightForWidth(100), 40 + 4 + 20 + 4 + 20);
    flow->setGeometry(QRect(0, 0, 100, 88));
    EXPECT_EQ(area->geometry(), QRect(0, 0, 100, 40));
    EXPECT_EQ(plain->geometry(), QRect(0, 44, 100, 20)) << "a plain item keeps its height";
    EXPECT_EQ(after->geometry(), QRect(0, 68, 100, 20));
}

} // namespace flow_layout_test
