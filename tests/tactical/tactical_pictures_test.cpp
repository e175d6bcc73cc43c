// The tactical section and its sheets drawn in both themes and the three languages, narrow and
// wide: every shown piece stays inside its page and the page is painted in the theme's background.
// With VELLORAN_SHOT_DIR set the pictures are written there for review.

#include "core/l10n.h"
#include "platform/memory_preferences_store.h"
#include "state/tactical_catalog.h"
#include "support/await_task.h"
#include "support/overlay_window.h"
#include "ui/design/app_palette.h"
#include "ui/design/hub.h"
#include "ui/design/motion.h"
#include "ui/nav/hub_sheet.h"
#include "ui/tactical/attack_tactical_editor_sheet.h"
#include "ui/tactical/tactical_analytics_section.h"
#include "ui/tactical/tactical_coverage_card.h"
#include "ui/tactical/tactical_catalog_sheet.h"
#include "ui/tactical/tactical_efficiency_matrix_card.h"
#include "ui/tactical/tactical_profiles_card.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QAbstractScrollArea>
#include <QTest>
#include <QVBoxLayout>

namespace tactical_pictures_test {

namespace {

// A bare page that fills itself with the theme's background, so a grab shows the app's colour in
// the margins instead of the default widget background. The corner pixel check in the section test
// relies on this.
class Page : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Hub::bg()); }
};

// Renders the widget to an image and returns it, whether or not a picture directory is set. Layout
// and paint code therefore runs in an ordinary test run too, and the caller can check pixels.
QImage shoot(QWidget &page, const QString &name)
{
    // Handling one round of events can post further layout or repaint events, so several rounds
    // run before the grab.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    const QImage image = page.grab().toImage();
    const QString dir = qEnvironmentVariable("VELLORAN_SHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
    return image;
}

// Every visible widget under root that lies partly outside the root's rectangle.
QStringList outside(QWidget *root)
{
    QStringList out;
    const QRect bounds = root->rect();
    for (QWidget *w : root->findChildren<QWidget *>()) {
        // isVisibleTo ignores whether the root itself is on screen, but skips pieces hidden
        // somewhere below it. A piece of zero width draws nothing and cannot stick out.
        if (!w->isVisibleTo(root) || w->width() == 0)
            continue;
        // What a scroll area holds may be wider than the page: the area clips and scrolls it.
        bool scrolled = false;
        // The walk starts at the parent, so a scroll area is still checked itself while its
        // viewport and contents are exempt. It stops at the root, so a scroll area around the root
        // exempts nothing.
        for (QWidget *p = w->parentWidget(); p && p != root && !scrolled; p = p->parentWidget())
            scrolled = qobject_cast<QAbstractScrollArea *>(p) != nullptr;
        if (scrolled)
            continue;
        const QRect r(w->mapTo(root, QPoint(0, 0)), w->size());
        // QRect::right() is left + width - 1, and one pixel of rounding is tolerated on either
        // side. For a root 500 wide, bounds.right() is 499: a piece ending at 500 passes and one
        // ending at 501 is listed.
        if (r.right() > bounds.right() + 1 || r.left() < -1)
            out << w->metaObject()->className() + QStringLiteral(" ") + w->objectName();
    }
    return out;
}

// Four clan wars of 15 attacks: most fully tagged, some only in part, a few not at all; every
// attack with its order, target, time and new stars, every base with its best defence.
ClanSummary clanFixture()
{
    // Every value is computed from the war index w and the member index i, with no randomness, so
    // pictures from two runs can be compared.
    ClanSummary s;
    s.tag = QStringLiteral("#2PQ8");
    const char *armies[] = {"super-bowler", "hybrid", "lalo", "mass-dragons"};
    const char *bases[] = {"ring", "box", "ant-3"};
    const char *results[] = {"WIN", "LOSS", "WIN", "DRAW"};
    for (int w = 0; w < 4; ++w) {
        RecentClanWar war;
        war.warKey = QStringLiteral("#2PQ8-W%1").arg(w);
        war.date = QDateTime(QDate(2026, 3, 10 + w), QTime(20, 0));
        // War 1 has no opponent name, which covers the empty label. Wars 0 and 3 both become
        // "Night Owls 0", so only warKey tells them apart.
        war.opponentName = w == 1 ? QString() : QStringLiteral("Night Owls %1").arg(w % 3);
        war.result = QString::fromLatin1(results[w]);
        war.teamSize = 15;
        war.stars = 30 + w;
        war.opponentStars = 28 - w;
        for (int i = 0; i < 15; ++i) {
            ClanWarMemberPerformance m;
            m.tag = QStringLiteral("#M%1").arg(i);
            m.name = QStringLiteral("Membro com nome longo %1").arg(i);
            m.mapPosition = i + 1;
            m.townhallLevel = 14 + i % 3;
            m.attacks = 1;
            m.opponentAttacks = 1;
            m.defenseStars = (i + w * 2) % 4;
            m.defenseDestruction = 55 + (i * 5) % 45;
            m.defenseDurationSeconds = 120 + (i * 7) % 60;
            // Members 4, 9 and 14 of each war get no army, and members 5 and 11 below get no base
            // style. That leaves 10 of the 15 attacks with both tags.
            if (i % 5 != 4)
                m.army = QString::fromLatin1(armies[(i + w) % 4]);
            if (i % 6 != 5)
                m.baseStyle = QString::fromLatin1(bases[(i * 2 + w) % 3]);
            WarAttackDetail d;
            d.clanOrder = i + 1;
            d.clanAttackCount = 15;
            // Shifts the targets by one per war while keeping them within 1 to 15 and distinct
            // inside a war. For example, i = 14 in war 3 gives 17 % 15 + 1 = 3.
            d.defenderMapPosition = (i + w) % 15 + 1;
            d.defenderTownhallLevel = 14 + (i + w) % 3;
            d.stars = (i * 7 + w) % 4;
            d.destructionPercentage = 60 + (i * 3) % 40;
            d.duration = 80 + (i * 13 + w * 7) % 100;
            // Every third attack counts as a repeat on its target and brings one star less, never
            // below zero. In war 0, i = 2 has 14 % 4 = 2 stars and 1 new one, while i = 8 has 0
            // and stays at 0.
            d.newStars = std::max<qint64>(0, d.stars - (i % 3 == 2 ? 1 : 0));
            d.firstOnTarget = i % 3 != 2;
            m.attackDetails << d;
            war.members << m;
        }
        s.recentWars << war;
    }
    return s;
}

// Each case is a tuple of dark theme flag, language code and page width in pixels.
class TacticalPictures : public ::testing::TestWithParam<std::tuple<bool, const char *, int>>,
                         public testsupport::OverlayWindow {
protected:
    MemoryPreferencesStore prefs;
    // Must be declared after prefs: members are destroyed in reverse order, so the override goes
    // away before the store it refers to.
    ScopedPreferencesOverride prefsOverride{prefs};

    // Theme, language and motion are process-wide settings, so they are fixed here before the test
    // body creates any widget, and TearDown puts each of them back.
    void SetUp() override
    {
        motion::setReducedOverride(true);
        AppPalette::setPaintOverride(dark() ? &AppPalette::dark() : &AppPalette::light());
        L10n::setLang(QString::fromLatin1(std::get<1>(GetParam())));
        // The catalog is a single shared instance that outlives a test, so it is reloaded for each
        // case, and the load is awaited before anything is drawn.
        testsupport::await(TacticalCatalog::instance().reload());
    }
    void TearDown() override
    {
        // The window goes first, while the theme and language overrides it was built under are
        // still in force.
        window.reset();
        // Objects handed to deleteLater are normally freed by a running event loop. Sending the
        // deferred deletes explicitly frees them now, before the overrides are dropped.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AppPalette::setPaintOverride(nullptr);
        L10n::setLang(QStringLiteral("pt"));
        motion::setReducedOverride(std::nullopt);
    }
    bool dark() const { return std::get<0>(GetParam()); }
    int width() const { return std::get<2>(GetParam()); }
    // Makes the picture name unique per case, for instance "-dark-en-500", so that no case
    // overwrites another's file.
    QString suffix() const
    {
        return QStringLiteral("-%1-%2-%3")
            .arg(dark() ? QStringLiteral("dark") : QStringLiteral("light"), QString::fromLatin1(std::get<1>(GetParam())))
            .arg(width());
    }
};

} // namespace

TEST_P(TacticalPictures, SectionOfAClan)
{
    Page page;
    auto *column = new QVBoxLayout(&page);
    column->setContentsMargins(16, 16, 16, 16);
    TacticalAnalyticsSection::Config config;
    config.isClan = true;
    config.clanSummary = clanFixture();
    config.onTagWarAttack = [] {};
    config.onOpenWar = [](const QString &) {};
    auto *section = new TacticalAnalyticsSection(config);
    section->finishBuilding();
    column->addWidget(section);
    column->addStretch(1);
    page.resize(width(), 400);
    // The height depends on the width because text wraps, so the width is set first and the height
    // then taken from the layout, with 400 as the minimum.
    page.resize(width(), std::max(400, column->totalHeightForWidth(width())));
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // The matrix lays its table out for the width it gets, which may change its height.
    QApplication::processEvents();
    page.resize(width(), std::max(400, column->totalHeightForWidth(width())));
    const QImage image = shoot(page, QStringLiteral("tactical-section") + suffix());
    EXPECT_EQ(outside(&page), QStringList());
    // Pixel (2, 2) lies inside the 16 pixel margin of the layout, where no child covers the page's
    // own background.
    EXPECT_EQ(image.pixelColor(2, 2), Hub::bg());
    ASSERT_NE(section->coverageCard(), nullptr);
    EXPECT_TRUE(section->coverageCard()->hasContent());
}

TEST_P(TacticalPictures, ProfileSheetOfAnArmy)
{
    showWindow({width(), 860});
    // The task is held but not awaited: the sheet stays open while the test goes on, and the polls
    // below find it in the window.
    auto sheetTask = showTacticalProfileSheet(content, true, true, QStringLiteral("hybrid"),
                                              TacticalAttackRecord::fromClan(clanFixture()));
    ASSERT_TRUE(testsupport::spinUntil([this] { return window->findChild<TacticalProfileSheet *>(); }));
    // Waits until the sheet has settled, since a sheet still moving into place would give a
    // different picture and different positions.
    ASSERT_TRUE(testsupport::spinUntil([this] { return layerSettled(window->findChild<TacticalProfileSheet *>()); }));
    shoot(*window, QStringLiteral("tactical-profile") + suffix());
    EXPECT_EQ(outside(window->findChild<TacticalProfileSheet *>()), QStringList());
}

TEST_P(TacticalPictures, TaggingAndCatalogSheets)
{
    showWindow({width(), 860});
    AttackTacticalEditorArgs args;
    args.army = QStringLiteral("Hybrid");
    args.playerName = QStringLiteral("Membro com nome longo");
    args.playerTag = QStringLiteral("#2PQ8");
    args.stars = 2;
    args.destruction = 87;
    args.warKey = QStringLiteral("W");
    auto editor = showAttackTacticalEditorModal(content, args);
    ASSERT_TRUE(testsupport::spinUntil([this] { return window->findChild<AttackTacticalEditorSheet *>(); }));
    ASSERT_TRUE(testsupport::spinUntil([this] { return layerSettled(window->findChild<AttackTacticalEditorSheet *>()); }));
    shoot(*window, QStringLiteral("tactical-editor") + suffix());
    auto *sheet = window->findChild<AttackTacticalEditorSheet *>();
    EXPECT_EQ(outside(sheet), QStringList());

    // The editor sheet is passed as the starting point, so the catalog opens while the editor is
    // still there, as a second sheet in the same window.
    auto catalog = showTacticalCatalogModal(sheet);
    ASSERT_TRUE(testsupport::spinUntil([this] { return window->findChild<TacticalCatalogManagerSheet *>(); }));
    ASSERT_TRUE(testsupport::spinUntil([this] { return layerSettled(window->findChild<TacticalCatalogManagerSheet *>()); }));
    shoot(*window, QStringLiteral("tactical-catalog") + suffix());
    EXPECT_EQ(outside(window->findChild<TacticalCatalogManagerSheet *>()), QStringList());
}

TEST_P(TacticalPictures, MatrixInDestructionAndItsCellSheet)
{
    showWindow({width(), 900});
    auto *column = new QVBoxLayout(content);
    auto *card = new TacticalEfficiencyMatrixCard(TacticalAttackRecord::fromClan(clanFixture()));
    column->addWidget(card);
    column->addStretch(1);
    // Switches the matrix to destruction before the first grab; the events processed next let the
    // table lay itself out again.
    card->setShowDestruction(true);
    QApplication::processEvents();
    shoot(*window, QStringLiteral("tactical-matrix") + suffix());
    EXPECT_EQ(outside(card), QStringList());

    QWidget *cell = card->findChild<QWidget *>(QStringLiteral("matrix_cell"));
    ASSERT_NE(cell, nullptr);
    // A real click in the middle of the first cell found opens the sheet through the card's own
    // input handling, so this also checks that cells react.
    QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center());
    ASSERT_TRUE(testsupport::spinUntil([this] { return window->findChild<QWidget *>(QStringLiteral("matrix_cell_sheet")); }));
    QWidget *sheet = window->findChild<QWidget *>(QStringLiteral("matrix_cell_sheet"));
    ASSERT_TRUE(testsupport::spinUntil([sheet] { return layerSettled(sheet); }));
    shoot(*window, QStringLiteral("tactical-matrix-sheet") + suffix());
    EXPECT_EQ(outside(sheet), QStringList());
}

// Two themes, three languages and two widths give 12 combinations, and each of the four tests
// above runs once for every one of them, 48 cases in all.
INSTANTIATE_TEST_SUITE_P(ThemesLanguagesWidths, TacticalPictures,
                         ::testing::Combine(::testing::Bool(), ::testing::Values("en", "pt", "es"),
                                            ::testing::Values(500, 1400)));

} // namespace tactical_pictures_test
