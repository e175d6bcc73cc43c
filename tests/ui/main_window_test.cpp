#include "ui/screens/main_window.h"

#include <gtest/gtest.h>

TEST(MainWindow, OpensAt10x10With1280x720AndTheProductTitle)
{
    MainWindow window;
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Velloran"));
    EXPECT_EQ(window.geometry(), QRect(10, 10, 1280, 720));
}
