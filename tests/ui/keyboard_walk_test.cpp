#include "settings_fixture.h"

#include "data/models/live_war.h"
#include "ui/design/focus_ring.h"
#include "ui/nav/nav_item.h"
#include "ui/settings/settings_parts.h"
#include "ui/settings/settings_screen.h"
#include "ui/shell/shell_account.h"

#include <QAbstractScrollArea>
#include <QDir>
#include <QLineEdit>

namespace keyboard_walk_test {

namespace {

// With VELLORAN_WALK_PICTURES naming a folder, the walk saves the window at some of its stops.
QString picturesDir()
{
    return qEnvironmentVariable("VELLORAN_WALK_PICTURES");
}

bool nearColour(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
           std::abs(a.blue() - b.blue()) < 24;
}

int ringPixelsIn(const QImage &img, QRect box)
{
    const QColor ring = focus_ring::current().ring;
    box = box.intersected(img.rect());
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            n += nearColour(img.pixelColor(x, y), ring);
    return n;
}

class KeyboardWalkTest : public settingstest::AppShellFixture {
protected:
    QWidget *focus() const { return QApplication::focusWidget(); }

    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget *target = focus() ? focus() : app.get();
        QTest::keyClick(target, Qt::Key(k), mods);
        advanceAnimations(100);
    }

    QImage window() const { return app->grab().toImage(); }

    void save(const QString &name) const
    {
        if (picturesDir().isEmpty())
            return;
        QDir().mkpath(picturesDir());
        window().save(picturesDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // The ring is drawn on the focused control or, for a control whose ring sits on a painted
    // parent, within a few pixels of it.
    bool showsRing(QWidget *w) const
    {
        const QRect box = QRect(w->mapTo(app.get(), QPoint(0, 0)), w->size()).adjusted(-3, -3, 3, 3);
        const QImage shot = app->grab(box.intersected(app->rect())).toImage();
        return ringPixelsIn(shot, shot.rect()) > 12;
    }

    // Tabs from the current focus until a stop comes round again (at most `limit` steps). Every
    // stop must be on screen and draw the ring (fields show their own outline and caret); stops
    // outside `inside`, when given, are faults. Returns the stops met.
    QList<QWidget *> walk(const QString &name, int limit, QWidget *inside = nullptr)
    {
        QList<QWidget *> met;
        for (int step = 0; step < limit; ++step) {
            key(Qt::Key_Tab);
            QWidget *w = focus();
            if (!w)
                break;
            if (met.contains(w))
                break;
            met << w;
            const std::string what = std::string(w->metaObject()->className()) + " '" +
                                     w->objectName().toStdString() + "' at " + name.toStdString() + " step " +
                                     std::to_string(step);
            if (inside) {
                EXPECT_TRUE(inside->isAncestorOf(w)) << what << ": the focus left the sheet";
            }
            EXPECT_TRUE(w->isVisible()) << what;
            if (!qobject_cast<QLineEdit *>(w)) {
                EXPECT_TRUE(showsRing(w)) << what << ": no ring";
            }
            if (step == 2 || step == 8 || step == 20)
                save(name + QStringLiteral("_%1").arg(step));
        }
        return met;
    }

    QList<NavItem *> tabItems() const
    {
        QList<NavItem *> items;
        for (NavItem *item : app->findChildren<NavItem *>())
            if (item->isVisible())
                items << item;
        std::stable_sort(items.begin(), items.end(), [this](NavItem *a, NavItem *b) {
            const QPoint pa = a->mapTo(app.get(), QPoint()), pb = b->mapTo(app.get(), QPoint());
            return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
        });
        return items;
    }

    // Brings the focus to `w` the way the keyboard would have (Tab reason), then presses Return.
    void run(QWidget *w)
    {
        ASSERT_NE(w, nullptr);
        w->setFocus(Qt::TabFocusReason);
        key(Qt::Key_Return);
        advanceAnimations(600);
    }
};

} // namespace

// A keyboard-only walk of every tab, the accounts sheet and Settings, in both themes and three
// languages. Settings' theme and language cards are themselves run with Return.
TEST_F(KeyboardWalkTest, EveryTabAndSheetIsWalkedWithTheRingAndLeftWithEscape)
{
    session.clanTags->add(QStringLiteral("#2PQ8"), QStringLiteral("Clan"));
    // A player of that clan, so that the Now tab shows its cards.
    if (const std::optional<LiveWar> war = testsupport::await(session.repository->getLiveWar(QStringLiteral("#2PQ8"), true));
        war && !war->clan.members.isEmpty())
        session.playerTags->add(war->clan.members.first().tag);
    open(1280, 760);
    QApplication::setActiveWindow(app.get());
    advanceAnimations(1000);
    const struct {
        const char *theme;
        const char *lang;
    } rounds[] = {{"light", "pt"}, {"dark", "en"}, {"dark", "es"}, {"light", "en"}};
    for (const auto &round : rounds) {
        const QString tag = QStringLiteral("%1_%2").arg(QLatin1String(round.theme), QLatin1String(round.lang));
        SCOPED_TRACE(tag.toStdString());
        // Settings by the keyboard: the theme and the language cards take Return, Esc closes.
        state().openSettings();
        advanceAnimations(600);
        ASSERT_EQ(openLayers(), 1);
        run(find<ChoiceCard>(QStringLiteral("settings_theme_") + QLatin1String(round.theme)));
        run(find<ChoiceCard>(QStringLiteral("settings_language_") + QLatin1String(round.lang)));
        EXPECT_EQ(L10n::lang(), QLatin1String(round.lang));
        EXPECT_EQ(PaletteFlag::isLight(), QLatin1String(round.theme) == QLatin1String("light"));
        QWidget *page = host()->topLayer();
        walk(QStringLiteral("settings_") + tag, 60, page);
        key(Qt::Key_Escape);
        advanceAnimations(600);
        EXPECT_EQ(openLayers(), 0) << "Esc closes Settings from inside it";

        const QList<NavItem *> items = tabItems();
        ASSERT_GE(items.size(), 5);
        for (int tab = 0; tab < 5; ++tab) {
            run(tabItems()[tab]);
            advanceAnimations(1500);
            EXPECT_EQ(state().selectedTab(), tab);
            walk(QStringLiteral("tab%1_").arg(tab) + tag, 90);
        }

        // The accounts sheet keeps the focus until Esc, even from its search field.
        run(app->findChild<ShellAccount *>());
        advanceAnimations(600);
        ASSERT_EQ(openLayers(), 1);
        QWidget *sheet = host()->topLayer();
        walk(QStringLiteral("accounts_") + tag, 40, sheet);
        const int tabBefore = state().selectedTab();
        key(Qt::Key_Return);
        EXPECT_EQ(state().selectedTab(), tabBefore) << "Return in the sheet never switches the tab below";
        if (auto *field = sheet->findChild<QLineEdit *>()) {
            field->setFocus(Qt::TabFocusReason);
        }
        key(Qt::Key_Escape);
        advanceAnimations(600);
        EXPECT_EQ(openLayers(), 0) << "Esc closes the accounts sheet";
    }
}

} // namespace keyboard_walk_test
