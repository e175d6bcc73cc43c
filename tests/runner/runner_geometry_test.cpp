/*
 * Checks two kinds of helper of the Windows runner: the scaling of its main window to a monitor's
 * DPI, and the turning of UTF-16 command-line arguments into UTF-8 texts. A failed conversion
 * yields an empty text instead of an error, and the argument list relies on this to keep every
 * argument at its position. The tests just call functions and compare values, so they create no
 * window.
 */
#include "runner/common/command_line.h"
#include "runner/common/window_geometry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace runner_geometry_test {

namespace {

using runner::WindowRect;

TEST(RunnerWindowGeometry, ScalesTheMainWindowByTheMonitorDpiAndTruncates)
{
    const WindowRect logical{runner::kWindowX, runner::kWindowY, runner::kWindowWidth, runner::kWindowHeight};
    struct Case {
        unsigned dpi;
        WindowRect expected;
    };
    // Each field is multiplied by dpi / 96, so 96 leaves it alone and 120 turns 1280 into 1600.
    // Rounding to nearest would give 13 and 8 where 12 and 7 are expected.
    const Case cases[] = {
        {96, {10, 10, 1280, 720}},
        {120, {12, 12, 1600, 900}}, // 12.5 truncated
        {144, {15, 15, 1920, 1080}},
        {72, {7, 7, 960, 540}}, // 7.5 truncated
    };
    for (const Case &c : cases)
        EXPECT_EQ(runner::scaleForDpi(logical, c.dpi), c.expected) << "dpi " << c.dpi;
}

TEST(RunnerCommandLine, ConvertsUtf16ToUtf8AndEmptiesWhatCannotBeConverted)
{
    struct Case {
        std::u16string input;
        std::string expected;
    };
    // The literal is split before "and" to end the hex escape, which would otherwise take the a as
    // a further digit.
    const Case cases[] = {
        {u"velloran://clan/%232PQ0", "velloran://clan/%232PQ0"},
        {u"Jo\u00e3o \u00d1and\u00fa", "Jo\xc3\xa3o \xc3\x91" "and\xc3\xba"},
        {u"\u6226\u4e89", "\xe6\x88\xa6\xe4\xba\x89"},
        {u"\U0001F525", "\xf0\x9f\x94\xa5"},      // a surrogate pair
        {std::u16string(1, u'\xD83D'), ""},        // an unpaired high surrogate
        {std::u16string(u"a") + u'\xDC00', ""},    // an unpaired low surrogate
        {u"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(runner::utf16ToUtf8(c.input.c_str()), c.expected);
    EXPECT_EQ(runner::utf16ToUtf8(nullptr), "");
}

TEST(RunnerCommandLine, ReadsAtMostTheLongestArgumentWindowsAllows)
{
    // An x takes one byte in UTF-8, so the byte count below equals the number of units read.
    const std::u16string longer(runner::kMaxArgumentUnits + 10, u'x');
    EXPECT_EQ(runner::utf16ToUtf8(longer.c_str()).size(), std::size_t(runner::kMaxArgumentUnits));
}

TEST(RunnerCommandLine, DropsTheProgramPathAndKeepsUnconvertibleArgumentsAsEmptyTexts)
{
    const std::u16string bad(1, u'\xD800');
    const char16_t *argv[] = {u"C:\\Velloran\\Velloran.exe", u"a", bad.c_str(), u"b"};
    EXPECT_EQ(runner::argumentsWithoutProgram(4, argv), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_TRUE(runner::argumentsWithoutProgram(1, argv).empty());
    EXPECT_TRUE(runner::argumentsWithoutProgram(0, nullptr).empty());
}

} // namespace

} // namespace runner_geometry_test
