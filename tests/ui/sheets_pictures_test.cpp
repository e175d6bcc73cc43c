// The settings page, the filter sheet and the More tab rendered in both themes and the three
// languages. Each picture is checked where its look carries meaning (the selected chip and card in
// the accent, the page in the theme's background); with VELLORAN_SHOT_DIR set the pictures are
// also written there for review.

#include "settings_fixture.h"

#include "ui/design/hub.h"
#include "ui/settings/settings_parts.h"
#include "ui/settings/settings_screen.h"
#include "ui/shell/global_filter_sheet.h"
#include "ui/shell/more_tab.h"

#include <QDir>
#include <QImage>

namespace sheets_pictures_test {

namespace {

using settingstest::AppShellFixture;

bool close(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) < 10 && std::abs(a.green() - b.green()) < 10 &&
           std::abs(a.blue() - b.blue()) < 10;
}

class SheetsPicturesTest : public AppShellFixture {
protected:
    QImage shoot(const QString &name)
    {
        settle();
        const QImage image = app->grab().toImage();
        const QString dir = qEnvironmentVariable("VELLORAN_SHOT_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
        }
        return image;
    }

    // The colour in the middle of the widget's left padding strip, in window coordinates.
    QColor colourInside(const QImage &image, QWidget *w, QPoint at) const
    {
        const qreal dpr = image.devicePixelRatio();
        const QPoint p = w->mapTo(app.get(), at);
        return image.pixelColor(int(p.x() * dpr), int(p.y() * dpr));
    }

    void setLook(const QString &language, const QString &theme)
    {
        testsupport::await(session.settings->setLanguage(language));
        testsupport::await(session.settings->setThemeMode(theme));
    }
};

} // namespace

TEST_F(SheetsPicturesTest, SettingsFilterSheetAndMoreTabInEveryLanguageAndTheme)
{
    ASSERT_TRUE(session.clanTags->add(QStringLiteral("#2PQ8"), QStringLiteral("Night Owls")));
    ASSERT_TRUE(session.clanTags->add(QStringLiteral("#9YLQ"), QStringLiteral("Alpha")));
    for (const QString &language : {QStringLiteral("pt"), QStringLiteral("en"), QStringLiteral("es")}) {
        for (const QString &theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
            SCOPED_TRACE((language + QLatin1Char(' ') + theme).toStdString());
            setLook(language, theme);
            const QString tag = language + QLatin1Char('_') + theme;
            for (const auto &[width, height, form] :
                 {std::tuple{420, 900, "narrow"}, std::tuple{1280, 900, "wide"}}) {
                open(width, height);
                state().selectTab(HomeShellState::kMoreTab);
                advanceAnimations(500);
                QImage more = shoot(QStringLiteral("more_%1_%2").arg(form, tag));
                QWidget *tab = shell->tabContent(HomeShellState::kMoreTab);
                EXPECT_TRUE(close(colourInside(more, tab, QPoint(4, tab->height() - 4)), Hub::bg()));

                state().openSettings();
                advanceAnimations(600);
                QImage settings = shoot(QStringLiteral("settings_%1_%2").arg(form, tag));
                auto *card = find<ChoiceCard>(QStringLiteral("settings_theme_") + theme);
                ASSERT_NE(card, nullptr);
                EXPECT_TRUE(card->isSelected());
                // The selected card is filled differently from the others and edged in the accent.
                auto *other = find<ChoiceCard>(QStringLiteral("settings_theme_system"));
                EXPECT_FALSE(close(colourInside(settings, card, QPoint(4, card->height() / 2)),
                                   colourInside(settings, other, QPoint(4, other->height() / 2))));
                EXPECT_TRUE(close(colourInside(settings, card, QPoint(card->width() / 2, 0)), Hub::accent()));
                HubPage::pop(find<SettingsScreen>());
                advanceAnimations(600);

                state().openFilters();
                advanceAnimations(600);
                QImage filters = shoot(QStringLiteral("filters_%1_%2").arg(form, tag));
                auto *sheet = find<GlobalFilterSheet>();
                ASSERT_NE(sheet, nullptr);
                FilterOptionChip *chip = sheet->chip(QStringLiteral("filter_chip_war_all"));
                EXPECT_TRUE(close(colourInside(filters, chip, QPoint(4, chip->height() / 2)), Hub::accent()));
                app.reset();
                settle();
            }
        }
    }
}

} // namespace sheets_pictures_test
