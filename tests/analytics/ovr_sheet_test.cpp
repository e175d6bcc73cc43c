// The sheet that explains the player rating: the badge, the pillar points of a rated member, the
// notes, and the sheet opened over a window and closed by its button.

#include "core/l10n.h"
#include "data/models/clan_member_scouting.h"
#include "support/await_task.h"
#include "ui/analytics/ovr_sheet.h"
#include "ui/design/app_palette.h"
#include "ui/nav/overlay_host.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTest>

namespace ovr_sheet_test {

namespace {

// Checks the rating explanation first as plain text functions and then as a sheet on screen. The
// members made by the helper run from one without attacks to one with full marks, and the same top
// member feeds the text checks, the directly built sheet and the one opened through the overlay
// host. That last part follows a fixed order: host and window, open, wait until visible, take the
// pictures, close, wait for the task. Texts depend on the language set at the time, so the tests
// switch it between steps.
class OvrSheetTest : public ::testing::Test {
protected:
    void SetUp() override { L10n::setLang(QStringLiteral("en")); }
    void TearDown() override
    {
        AppPalette::setPaintOverride(nullptr);
        L10n::setLang(QStringLiteral("pt"));
    }
};

// Fields not passed in keep their defaults, so each test adds just the stars, rates or wars that
// its case needs.
ClanMemberScouting member(const QString &name, qint64 attacks, double avg)
{
    ClanMemberScouting m;
    m.name = name;
    m.attacks = attacks;
    m.avgDestruction = avg;
    return m;
}

QString picturesDir()
{
    const QString dir = QDir::temp().filePath(QStringLiteral("velloran-analytics-cards"));
    QDir().mkpath(dir);
    return dir;
}

} // namespace

TEST_F(OvrSheetTest, TheOvrSheetShowsPillarPointsOnlyForARatedMember)
{
    EXPECT_EQ(ovr_sheet::badgeText(std::nullopt), QStringLiteral("OVR 0–99"));
    EXPECT_TRUE(ovr_sheet::noteText(std::nullopt).startsWith(QStringLiteral("War participation")));
    ClanMemberScouting idle = member(QStringLiteral("Ana"), 0, 0);
    EXPECT_FALSE(ovr_sheet::rated(idle));
    EXPECT_EQ(ovr_sheet::badgeText(idle), QStringLiteral("OVR 45"));
    EXPECT_EQ(ovr_sheet::noteText(idle),
              QStringLiteral("Ana has no recorded attacks in the current filter, receiving the neutral baseline rating (OVR 45)."));

    // Without stars the efficiency comes from the stored rate, a fraction or a percentage.
    for (const double rate : {0.62, 62.0}) {
        // Both spellings must give the same points: 0.62 of the 35 for efficiency is 21.7, and
        // 62.0 is read as 62 percent, not as 62 times the maximum.
        ClanMemberScouting m = member(QStringLiteral("Bia"), 4, 0);
        m.hitRate = rate;
        EXPECT_EQ(ovr_sheet::pillarPoints(m)[0], QStringLiteral("+21.7 pts")) << rate;
    }
    // 12 stars in 4 attacks are the full 3 per attack, and the average of 130 is deliberately
    // above 100. The shares still end at 35 + 35 + 30 = 100, which matches the raw rating.
    ClanMemberScouting top = member(QStringLiteral("Caio"), 4, 130);
    top.stars = 12;
    top.triples = 4;
    top.highTwos = 1;
    top.wars = 2;
    L10n::setLang(QStringLiteral("pt"));
    EXPECT_EQ(ovr_sheet::pillarPoints(top), (QList<QString>{QStringLiteral("+35.0 pts"), QStringLiteral("+35.0 pts"),
                                                            QStringLiteral("+30.0 pts")}));
    EXPECT_EQ(ovr_sheet::frequencyPoints(top), QStringLiteral("4 atq(s) · 2 guerra(s)"));
    EXPECT_EQ(top.rawRating(), 100);

    OvrExplanationSheet rated(top);
    EXPECT_EQ(rated.findChildren<QWidget *>(QStringLiteral("ovr_points")).size(), 4);
    OvrExplanationSheet none(std::nullopt);
    EXPECT_TRUE(none.findChildren<QWidget *>(QStringLiteral("ovr_points")).isEmpty());

    // Opened over a window, "Got it" closes it.
    QWidget window;
    window.resize(500, 900);
    auto *host = new OverlayHost(&window);
    host->setGeometry(window.rect());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    L10n::setLang(QStringLiteral("en"));
    // The task is kept because it becomes ready only when the sheet is closed, which the last
    // check uses as the sign of closing.
    auto task = visual_analytics_widgets::showOvrExplanationModal(&window, top);
    ASSERT_TRUE(testsupport::spinUntil([&] {
        auto *s = window.findChild<OvrExplanationSheet *>();
        return s && s->isVisible();
    }));
    OvrExplanationSheet *sheet = window.findChild<OvrExplanationSheet *>();
    // The sheet's entrance has run.
    testsupport::spinFor(400);
    // The same open sheet is drawn under both palettes, so the second picture depends on colours
    // being read at paint time.
    for (const bool dark : {false, true}) {
        AppPalette::setPaintOverride(dark ? &AppPalette::dark() : &AppPalette::light());
        QImage image(window.size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        window.render(&image);
        EXPECT_TRUE(image.save(picturesDir() + (dark ? QStringLiteral("/ovr_sheet_dark.png") : QStringLiteral("/ovr_sheet_light.png"))));
    }
    QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
    EXPECT_TRUE(testsupport::spinUntil([&] { return task.isReady(); }));
}

} // namespace ovr_sheet_test
