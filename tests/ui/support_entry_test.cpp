#include "shell_fixture.h"

#include "ui/nav/hub_page.h"
#include "ui/sheets/donation_screen.h"
#include "ui/shell/shell_header.h"

#include <gtest/gtest.h>

#include <QTest>

namespace support_entry_test {

namespace {

class SupportEntryTest : public shelltest::ShellFixture {};

TEST_F(SupportEntryTest, TheHeadersSupportButtonPushesTheSupportPage)
{
    open(420, 800);
    QWidget *support = shell->header()->findChild<QWidget *>(QStringLiteral("header_support"));
    ASSERT_NE(support, nullptr);
    EXPECT_EQ(window->findChild<DonationScreen *>(), nullptr);
    click(support);
    settle();
    auto *page = window->findChild<HubPage *>(QStringLiteral("support_page"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title(), DonationScreen::pageTitle());
    EXPECT_NE(page->findChild<DonationScreen *>(), nullptr);
}

} // namespace

} // namespace support_entry_test
