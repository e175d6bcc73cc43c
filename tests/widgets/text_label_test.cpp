#include "ui/widgets/text_label.h"

#include <gtest/gtest.h>

namespace text_label_test {

// The label keeps its last measures: whatever the order of widths asked for, and after a new text
// or a new style (another size, as a text-scale change gives), it answers what a fresh measure gives.
TEST(TextLabel, RemeasuresForANewTextOrStyleAndKeepsEveryWidthRight)
{
    const TextStyle small = TextStyle::make(QStringLiteral("Nunito"), 12, 400, Qt::black, 0, 1);
    const TextStyle large = TextStyle::make(QStringLiteral("Nunito"), 20, 400, Qt::black, 0, 1);
    const TextStyle *style = &small;
    TextLabel label(nullptr, [&style]() -> const TextStyle & { return *style; });
    label.setMaxLines(3);
    QString text = QStringLiteral("Attacks left up to the weekly limit times the average");
    label.setText(text);
    const auto expected = [&](int width) {
        return int(measureText(*style, text, width, 3).height());
    };
    const int widths[] = {40, 400, 90, 40, 160, 220, 90, 400, 60, 40};
    for (const int w : widths)
        EXPECT_EQ(label.heightForWidth(w), expected(w)) << w;
    EXPECT_GT(label.heightForWidth(40), label.heightForWidth(400));

    style = &large;
    for (const int w : widths)
        EXPECT_EQ(label.heightForWidth(w), expected(w)) << "large " << w;

    text = QStringLiteral("Short");
    label.setText(text);
    for (const int w : widths)
        EXPECT_EQ(label.heightForWidth(w), expected(w)) << "new text " << w;
    EXPECT_EQ(label.sizeHint().width(), int(measureText(large, text, 1e6, 1).width()));
}

} // namespace text_label_test
