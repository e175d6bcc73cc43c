// The catalog manager and the attack tagging sheet against the sample service, and the war
// detail's tagging entries that open the sheet: what is sent, stored and shown, and what the section
// shows once reloaded from the service.

#include "core/json/json_read.h"
#include "core/l10n.h"
#include "data/api_client.h"
#include "data/cache/stats_cache.h"
#include "data/engines/tactical_war_insights.h"
#include "data/models/clan_summary.h"
#include "data/models/date_period.h"
#include "data/repositories/stats_repository.h"
#include "platform/protected_store.h"
#include "state/tactical_catalog.h"
#include "state/verified_accounts.h"
#include "support/await_task.h"
#include "support/overlay_window.h"
#include "support/road_fixture.h"
#include "support/sample_accounts.h"
#include "support/sample_service.h"
#include "ui/components/cards.h"
#include "ui/design/motion.h"
#include "ui/hub/war_detail_screen.h"
#include "ui/nav/hub_page.h"
#include "ui/nav/overlay_host.h"
#include "ui/tactical/attack_tactical_editor_sheet.h"
#include "ui/tactical/tactical_catalog_sheet.h"
#include "ui/tactical/tactical_analytics_section.h"
#include "ui/tactical/tactical_coverage_card.h"
#include "ui/tactical/tactical_hooks.h"
#include "ui/tactical/tactical_module.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/hub_filled_button.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/usage_screen.h"
#include "ui/widgets/usage_seen.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QUrl>

#include <memory>

namespace tactical_sheets_test {

namespace {

using testsupport::await;
using testsupport::spinUntil;

// GoogleTest builds a new fixture object for each test, but the account and catalog singletons
// outlive it, so SetUp reads both again and TearDown deletes the proofs. The tests drive real
// widgets in the window and wait with spinUntil, because saves, catalog changes and closing sheets
// finish over later turns of the event loop.
class TacticalSheetsTest : public testsupport::RoadFixture, public testsupport::OverlayWindow {
protected:
    TacticalSheetsTest() : RoadFixture(QDateTime::currentDateTime()) {}

    // The order of these members matters: the override is built from the store, so the store has
    // to be constructed first, and reverse destruction takes the override away before the store
    // goes.
    MemoryProtectedStore secrets;
    ScopedProtectedStoreOverride secretsOverride{secrets};
    StatsRepository repo;

    void SetUp() override
    {
        RoadFixture::SetUp();
        motion::setReducedOverride(true);
        // Both singletons are loaded after the base set-up and with the in-memory store in force,
        // so no account or catalog entry held from an earlier test carries into this one. The
        // window comes last, when the state its widgets read is ready.
        await(VerifiedAccounts::instance().load());
        await(TacticalCatalog::instance().reload());
        showWindow({480, 860});
    }
    void TearDown() override
    {
        // Widgets go before anything they use: an open sheet holds a pointer to repo. Objects
        // passed to deleteLater are destroyed by the explicit DeferredDelete pass, since
        // processEvents alone does not deliver those events when no outer event loop is running.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        // Deleting the proofs leaves no verified account for the next test; the tile test depends
        // on that, as it expects to start locked.
        await(VerifiedAccounts::instance().deleteAllProofs());
        motion::setReducedOverride(std::nullopt);
        RoadFixture::TearDown();
    }

    static void click(QWidget *w)
    {
        // A fatal assertion leaves only this helper, not the calling test. A null widget is
        // therefore recorded as a failure and the test goes on without the click.
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    template <typename T>
    T *find(const QString &name) const
    {
        // The search runs through the whole window, so sheets lying on overlay layers are found as
        // well as the content. It gives null when nothing matches, which is what lets the
        // spinUntil conditions poll with it.
        return window->findChild<T *>(name);
    }

    // A war of the clan with two players who attacked: its key and the two tags.
    struct War {
        QString key;
        QString target;
        QString editor;
    };
    // Takes the first ended war that lists at least two players: the first becomes the target
    // whose attack is tagged, the second the editor who tags it. If there is none, the failure is
    // recorded and an empty War returned, so the caller still runs on.
    War clanWar()
    {
        const json::Document reply = await(repo.api().get(QStringLiteral("/clans/%232PQ8/wars")));
        const json::Value ended = json::member(reply.root(), "ended");
        // A reply without "ended" hands an empty Value to the loop instead of dereferencing
        // nothing, and then ends at the failure below.
        for (const json::Element war : json::objects(ended ? json::member(*ended, "wars") : json::Value())) {
            QStringList tags;
            for (const json::Element p : json::objects(json::member(war, "players")))
                tags << json::readText(p, "tag");
            if (tags.size() >= 2)
                return {json::readText(war, "warKey"), tags[0], tags[1]};
        }
        ADD_FAILURE() << "no war with two players";
        return {};
    }
    VerifiedAccount verified(const QString &tag)
    {
        // The account is read back from VerifiedAccounts rather than built here, so the proof in
        // it is the one stored by the verification. The save test compares that proof with the one
        // sent.
        await(repo.verifyAccount(tag, testsupport::sampleTokenOf(tag)));
        for (const VerifiedAccount &a : VerifiedAccounts::instance().accounts())
            if (a.tag == tag)
                return a;
        ADD_FAILURE() << "not verified";
        return {};
    }

    // Written by the coroutine that openEditor starts. An empty result can mean either still open
    // or closed without saving, so tests wait for closed before they look at it.
    std::optional<AttackTagging> result;
    bool closed = false;
    // Keeps the coroutine's task alive after openEditor returns, for as long as the sheet is open.
    std::unique_ptr<QCoro::Task<void>> task;

    AttackTacticalEditorSheet *openEditor(AttackTacticalEditorArgs args)
    {
        closed = false;
        // The lambda captures nothing and takes the fixture and the arguments as parameters.
        // Parameters are copied into the coroutine frame and survive each suspension; captures
        // would live in the temporary lambda, which is gone once this statement ends while the
        // coroutine still waits for the sheet.
        task = std::make_unique<QCoro::Task<void>>(
            [](TacticalSheetsTest *t, AttackTacticalEditorArgs a) -> QCoro::Task<void> {
                // The result is stored before closed is set, so a test that has seen closed can
                // read the result at once.
                t->result = co_await showAttackTacticalEditorModal(t->content, a);
                t->closed = true;
            }(this, std::move(args)));
        // A sheet that never appears is recorded here and null is returned, which is why callers
        // assert on the pointer before using it.
        EXPECT_TRUE(spinUntil([this] { return find<AttackTacticalEditorSheet>(QStringLiteral("attack_tactical_editor")); }));
        return find<AttackTacticalEditorSheet>(QStringLiteral("attack_tactical_editor"));
    }
};

TEST_F(TacticalSheetsTest, CatalogManagerAddsRemovesAndRestoresIntoThePreferences)
{
    // The task is kept to the end of the test, where its being ready proves that the Done button
    // finished the modal call.
    auto t = showTacticalCatalogModal(content);
    ASSERT_TRUE(spinUntil([this] { return find<TacticalCatalogManagerSheet>(QStringLiteral("tactical_catalog_sheet")); }));
    auto *sheet = find<TacticalCatalogManagerSheet>(QStringLiteral("tactical_catalog_sheet"));
    EXPECT_EQ(sheet->armyPills().size(), TacticalCatalog::defaultArmies().size());

    // Previews follow the text; symbols alone give none and add nothing.
    QTest::keyClicks(sheet->baseInput(), QStringLiteral("Ant 3"));
    // The preview is the slug that would be added: lower case, with the space turned into a
    // hyphen, so "Ant 3" gives "ant-3".
    EXPECT_EQ(sheet->basePreview(), QStringLiteral("ant-3"));
    EXPECT_TRUE(find<TextLabel>(QStringLiteral("catalog_base_preview"))->isVisibleTo(sheet));
    QTest::keyClick(sheet->baseInput(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([sheet] { return sheet->baseInput()->text().isEmpty(); }));
    // The input was emptied, so the entry was accepted, yet the list still equals the defaults.
    // Adding a slug that is already there neither duplicates it nor moves it to the front.
    EXPECT_EQ(TacticalCatalog::instance().baseStyles(), TacticalCatalog::defaultBaseStyles());
    QTest::keyClicks(sheet->armyInput(), QStringLiteral(" !! "));
    EXPECT_TRUE(sheet->armyPreview().isEmpty());
    EXPECT_FALSE(find<TextLabel>(QStringLiteral("catalog_army_preview"))->isVisibleTo(sheet));
    click(find<QWidget>(QStringLiteral("catalog_army_add")));
    // The rejected text stays in the input, in contrast to an accepted entry, which clears it. It
    // has to be cleared by hand before the next typing, or the new text would be appended to it.
    EXPECT_EQ(sheet->armyInput()->text(), QStringLiteral(" !! "));

    sheet->armyInput()->clear();
    QTest::keyClicks(sheet->armyInput(), QStringLiteral("Árvore Única"));
    // Accents are reduced to their base letters before the slug is formed: "Árvore Única" becomes
    // "arvore-unica".
    EXPECT_EQ(sheet->armyPreview(), QStringLiteral("arvore-unica"));
    click(find<QWidget>(QStringLiteral("catalog_army_add")));
    ASSERT_TRUE(spinUntil([] { return TacticalCatalog::instance().armies().value(0) == QStringLiteral("arvore-unica"); }));
    EXPECT_TRUE(spinUntil([sheet] { return sheet->armyInput()->text().isEmpty(); }));
    // The preferences are read directly, so this shows that the new entry was stored and not only
    // held by the singleton. A missing key falls back to an empty list and fails the comparison.
    EXPECT_EQ(prefs.getStringList(TacticalCatalog::kArmiesKey).value_or(QStringList()).value(0), QStringLiteral("arvore-unica"));
    // The pills may follow the catalog a little later, so they are polled too. value(0) gives null
    // on an empty list, which keeps the condition from indexing into a list that has no pills yet.
    ASSERT_TRUE(spinUntil([sheet] { return sheet->armyPills().value(0) && sheet->armyPills()[0]->label() == QStringLiteral("arvore-unica"); }));

    // Removing a pill takes it out at once, here and in the stored list.
    CatalogTagPill *lancer = nullptr;
    for (CatalogTagPill *p : sheet->armyPills())
        if (p->label() == QStringLiteral("lancer"))
            lancer = p;
    ASSERT_NE(lancer, nullptr);
    click(lancer->removeMark());
    ASSERT_TRUE(spinUntil([] { return !TacticalCatalog::instance().armies().contains(QStringLiteral("lancer")); }));
    EXPECT_FALSE(prefs.getStringList(TacticalCatalog::kArmiesKey).value_or(QStringList()).contains(QStringLiteral("lancer")));

    click(find<QWidget>(QStringLiteral("catalog_defaults")));
    ASSERT_TRUE(spinUntil([] { return TacticalCatalog::instance().armies() == TacticalCatalog::defaultArmies(); }));
    // getStringList gives an optional, so a missing key would not compare equal: restoring has to
    // leave the default lists written under both keys.
    EXPECT_EQ(prefs.getStringList(TacticalCatalog::kArmiesKey), TacticalCatalog::defaultArmies());
    EXPECT_EQ(prefs.getStringList(TacticalCatalog::kBasesKey), TacticalCatalog::defaultBaseStyles());

    click(find<QWidget>(QStringLiteral("catalog_done")));
    EXPECT_TRUE(spinUntil([&t] { return t.isReady(); }));
}

TEST_F(TacticalSheetsTest, EditorChipsFollowTheCatalogAndTheSaveLabelTheSelection)
{
    // No editor account is set, as this test closes the sheet without ever saving. The names are
    // given in display form to show that the sheet turns them into slugs itself.
    AttackTacticalEditorArgs args;
    args.army = QStringLiteral("Super Bowler");
    args.baseStyle = QStringLiteral("Spiral Maze");
    args.playerName = QStringLiteral("Player");
    args.playerTag = QStringLiteral("#2PQ8");
    args.stars = 2;
    args.destruction = 86.5;
    args.repository = &repo;
    args.warKey = QStringLiteral("W");
    AttackTacticalEditorSheet *sheet = openEditor(args);
    ASSERT_NE(sheet, nullptr);
    // The destruction is shown as a whole percentage, with the half rounded up: 86.5 becomes 87%.
    EXPECT_EQ(find<TextLabel>(QStringLiteral("editor_attack_line"))->text(), QStringLiteral("Player (#2PQ8) · 2★ (87%)"));
    EXPECT_EQ(sheet->saveLabel(), QStringLiteral("Save Army & Base (super-bowler / spiral-maze)"));
    // Collects the labels of the selected chips, so that one comparison shows both which chip is
    // selected and that no second one is.
    auto selected = [](const QList<SelectableTacticalChip *> &chips) {
        QStringList out;
        for (SelectableTacticalChip *c : chips)
            if (c->isSelected())
                out << c->label();
        return out;
    };
    EXPECT_EQ(selected(sheet->armyChips()), QStringList{QStringLiteral("super-bowler")});
    EXPECT_TRUE(selected(sheet->baseChips()).isEmpty()); // not in the catalog

    // The selected chip again clears the selection; the keyboard reaches the chips.
    SelectableTacticalChip *bowler = find<SelectableTacticalChip>(QStringLiteral("tactical_chip_super-bowler"));
    bowler->setFocus(Qt::TabFocusReason);
    QTest::keyClick(bowler, Qt::Key_Space);
    EXPECT_FALSE(sheet->selectedArmy());
    // A missing half of the label shows as "-". The layout stays in the label and in the selection
    // although no chip stands for it, since it came in with the arguments.
    EXPECT_EQ(sheet->saveLabel(), QStringLiteral("Save Army & Base (- / spiral-maze)"));

    // "Rocket  Loons!" goes to the front of the catalog, selected, and the input empties.
    QTest::keyClicks(sheet->armyInput(), QStringLiteral("Rocket  Loons!"));
    QTest::keyClick(sheet->armyInput(), Qt::Key_Return);
    // The run of two spaces becomes a single hyphen and the exclamation mark is dropped, so
    // "Rocket  Loons!" gives "rocket-loons".
    ASSERT_TRUE(spinUntil([sheet] { return sheet->selectedArmy() == QStringLiteral("rocket-loons"); }));
    EXPECT_TRUE(sheet->armyInput()->text().isEmpty());
    EXPECT_EQ(TacticalCatalog::instance().armies().value(0), QStringLiteral("rocket-loons"));
    ASSERT_TRUE(spinUntil([sheet] { return sheet->armyChips().value(0) && sheet->armyChips()[0]->label() == QStringLiteral("rocket-loons"); }));
    // Punctuation alone does nothing.
    QTest::keyClicks(sheet->baseInput(), QStringLiteral("--"));
    click(find<QWidget>(QStringLiteral("editor_base_add")));
    EXPECT_EQ(sheet->baseInput()->text(), QStringLiteral("--"));

    // A removal in the catalog manager opened over the sheet shows at once in its chips.
    click(find<QWidget>(QStringLiteral("editor_catalog")));
    ASSERT_TRUE(spinUntil([this] { return find<TacticalCatalogManagerSheet>(QStringLiteral("tactical_catalog_sheet")); }));
    auto *manager = find<TacticalCatalogManagerSheet>(QStringLiteral("tactical_catalog_sheet"));
    // The first pill is "rocket-loons", added to the front just above. Once it is gone,
    // "super-bowler" has to be the first chip of the sheet underneath again.
    click(manager->armyPills().value(0)->removeMark());
    ASSERT_TRUE(spinUntil([sheet] {
        return !sheet->armyChips().isEmpty() && sheet->armyChips()[0]->label() == QStringLiteral("super-bowler");
    }));

    click(find<QWidget>(QStringLiteral("catalog_done")));
    // Both sheets can be found in the window while the manager is leaving, so the top layer itself
    // is checked. The editor's close button is clicked only when the editor is the top layer
    // again.
    ASSERT_TRUE(spinUntil([this] {
        return host->topLayer() && host->topLayer()->findChild<AttackTacticalEditorSheet *>() &&
               !host->topLayer()->findChild<TacticalCatalogManagerSheet *>();
    }));
    click(find<QWidget>(QStringLiteral("editor_close")));
    ASSERT_TRUE(spinUntil([this] { return closed; }));
    // Closing without a save yields no tagging; the wait for closed above is what makes the empty
    // result mean this.
    EXPECT_FALSE(result);
}

TEST_F(TacticalSheetsTest, SaveSendsTheTaggingAndClosesWithTheSlugs)
{
    const War war = clanWar();
    const VerifiedAccount editor = verified(war.editor);
    // Reset after the war was read and the editor verified, so that the request log checked below
    // does not hold those set-up requests.
    testsupport::resetService();
    // The fields are filled by position: editor, army, layout, player name, player tag,
    // destruction, repository, stars and war key. 90 is thus the destruction and 3 the stars.
    AttackTacticalEditorArgs args{editor, QStringLiteral("hybrid"), std::nullopt, QStringLiteral("Target"),
                                  war.target, 90, &repo, 3, war.key};
    AttackTacticalEditorSheet *sheet = openEditor(args);
    ASSERT_NE(sheet, nullptr);
    // Typed text wins over the selected chip.
    QTest::keyClicks(sheet->armyInput(), QStringLiteral("Root Rider"));
    click(find<QWidget>(QStringLiteral("tactical_chip_ring")));
    click(sheet->saveButton());
    // Checked straight after the click, without spinning the event loop: the sheet enters its
    // saving state at once, and the disabled button keeps a second click from sending the same
    // tagging again.
    EXPECT_TRUE(sheet->isSaving());
    EXPECT_FALSE(sheet->saveButton()->isEnabled());
    ASSERT_TRUE(spinUntil([this] { return closed; }));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->army, QStringLiteral("root-rider"));
    EXPECT_EQ(result->baseStyle, QStringLiteral("ring"));

    // Only PUT requests are picked out, so other requests in the log do not disturb the count.
    // Exactly one may have been sent for one save.
    QList<testsupport::LoggedRequest> puts;
    for (const auto &r : testsupport::requestLog())
        if (r.method == QStringLiteral("PUT"))
            puts << r;
    ASSERT_EQ(puts.size(), 1);
    QString key = war.key;
    // Path segments carry neither the war key's nor the player tag's "#": it is removed from the
    // key before percent-encoding, and mid(1) drops it from the tag, as "#2PQ8" would become
    // "2PQ8".
    key.remove(QLatin1Char('#'));
    EXPECT_EQ(puts[0].path, QStringLiteral("/api/wars/") + QString::fromLatin1(QUrl::toPercentEncoding(key)) +
                                QStringLiteral("/players/") + war.target.mid(1) + QStringLiteral("/attack-info"));
    const auto body = json::Document::parse(puts[0].body.toStdString());
    ASSERT_TRUE(body);
    EXPECT_EQ(json::readText(body->root(), "army"), QStringLiteral("root-rider"));
    EXPECT_EQ(json::readText(body->root(), "baseStyle"), QStringLiteral("ring"));
    // The editor travels in the body as tag and proof together, while the player whose attack is
    // tagged is named only in the path.
    EXPECT_EQ(json::readText(body->root(), "editorTag"), editor.tag);
    EXPECT_EQ(json::readText(body->root(), "editorProof"), editor.proof);
}

// Only the keyboard: Tab reaches the chips, the inputs, their add buttons and the save button;
// Space picks a chip, Return adds a typed label and saves, and Esc closes a second sheet.
TEST_F(TacticalSheetsTest, TheEditorIsUsableWithTheKeyboardAlone)
{
    const War war = clanWar();
    const VerifiedAccount editor = verified(war.editor);
    testsupport::resetService();
    AttackTacticalEditorSheet *sheet =
        openEditor({editor, std::nullopt, std::nullopt, QStringLiteral("Target"), war.target, 90, &repo, 3, war.key});
    ASSERT_NE(sheet, nullptr);
    // Focus is moved only after the layer has settled, so that the sheet's opening cannot
    // interfere with the walk.
    ASSERT_TRUE(spinUntil([this] { return layerSettled(find<AttackTacticalEditorSheet>(QStringLiteral("attack_tactical_editor"))); }));
    QWidget *firstArmy = sheet->armyChips().value(0);
    ASSERT_NE(firstArmy, nullptr);
    firstArmy->setFocus(Qt::TabFocusReason);
    // Walk the tab order once round the sheet.
    QList<QWidget *> reached;
    // The focus starts on firstArmy, so the empty list lets the first step through; afterwards,
    // coming back to that chip ends the walk. The limit of 80 steps stops the loop if the focus
    // never returns there.
    for (int i = 0; i < 80 && (reached.isEmpty() || QApplication::focusWidget() != firstArmy); ++i) {
        reached << QApplication::focusWidget();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_TRUE(reached.contains(sheet->armyInput()));
    EXPECT_TRUE(reached.contains(sheet->baseInput()));
    EXPECT_TRUE(reached.contains(sheet->saveButton()));
    EXPECT_TRUE(reached.contains(find<QWidget>(QStringLiteral("editor_army_add"))));
    EXPECT_TRUE(reached.contains(find<QWidget>(QStringLiteral("editor_base_add"))));
    EXPECT_TRUE(reached.contains(sheet->baseChips().value(0)));
    EXPECT_TRUE(reached.contains(find<QWidget>(QStringLiteral("editor_catalog"))));
    // In the sheet's order from its top: the army chips, the army input and its button, the layout
    // chips, the layout input and its button, the save button; also after a typed army adds a chip.
    const auto expectedOrder = [this, sheet] {
        QList<QWidget *> order;
        for (QWidget *chip : sheet->armyChips())
            order << chip;
        order << sheet->armyInput() << find<QWidget>(QStringLiteral("editor_army_add"));
        for (QWidget *chip : sheet->baseChips())
            order << chip;
        order << sheet->baseInput() << find<QWidget>(QStringLiteral("editor_base_add")) << sheet->saveButton();
        return order;
    };
    // Starts at the first army chip and notes the focused widget before each Tab, so the list
    // begins with that chip and holds exactly the given number of stops.
    const auto walked = [sheet](qsizetype steps) {
        QList<QWidget *> out;
        sheet->armyChips().value(0)->setFocus(Qt::TabFocusReason);
        for (qsizetype i = 0; i < steps; ++i) {
            out << QApplication::focusWidget();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        return out;
    };
    EXPECT_EQ(walked(expectedOrder().size()), expectedOrder());
    sheet->armyInput()->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(sheet->armyInput(), QStringLiteral("Queen Walk"));
    QTest::keyClick(sheet->armyInput(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([sheet] { return sheet->selectedArmy() == QStringLiteral("queen-walk"); }));
    // The typed army has become a chip, so both the expected order and the number of steps are one
    // longer than in the first walk.
    EXPECT_EQ(walked(expectedOrder().size()), expectedOrder());

    // Space on another army chip selects it; a layout typed and added with Return is selected too.
    QWidget *otherArmy = sheet->armyChips().value(1);
    // Chip 1 is used because Space on an already selected chip would clear it. The label is copied
    // now because it is still needed after the sheet has closed.
    const QString army = sheet->armyChips().value(1)->label();
    QTest::keyClick(otherArmy, Qt::Key_Space);
    EXPECT_EQ(sheet->selectedArmy(), army);
    sheet->baseInput()->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(sheet->baseInput(), QStringLiteral("Spiral Core"));
    QTest::keyClick(sheet->baseInput(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([sheet] { return sheet->selectedBaseStyle() == QStringLiteral("spiral-core"); }));
    EXPECT_TRUE(sheet->baseInput()->text().isEmpty());
    // The save button from the keyboard.
    sheet->saveButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(sheet->saveButton(), Qt::Key_Space);
    ASSERT_TRUE(spinUntil([this] { return closed; }));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->army, army);
    EXPECT_EQ(result->baseStyle, QStringLiteral("spiral-core"));
}

TEST_F(TacticalSheetsTest, RefusalsKeepTheSheetOpenWithTheirMessage)
{
    const War war = clanWar();
    const VerifiedAccount editor = verified(war.editor);
    // A snapshot for the end of the test: the typed army must not enter the catalog unless the
    // service accepts the save.
    const QStringList armiesBefore = TacticalCatalog::instance().armies();
    AttackTacticalEditorArgs args{editor, std::nullopt, std::nullopt, QStringLiteral("Target"), war.target, 90,
                                  &repo, 3, war.key};
    AttackTacticalEditorSheet *sheet = openEditor(args);
    ASSERT_NE(sheet, nullptr);
    QTest::keyClicks(sheet->armyInput(), QStringLiteral("Queen Walk"));

    // 404: its text in the error box.
    testsupport::addScenario({{"method", "PUT"}, {"path", "/api/wars/*"}, {"status", 404}});
    click(sheet->saveButton());
    // Saving starts within the click, so a sheet that is no longer saving has had its answer and
    // the error can be read.
    ASSERT_TRUE(spinUntil([sheet] { return !sheet->isSaving(); }));
    EXPECT_EQ(sheet->error(), QStringLiteral("War or player record not found."));
    EXPECT_TRUE(find<QWidget>(QStringLiteral("editor_error"))->isVisibleTo(sheet));

    // 401 notParticipant: the rules dialog with its headline, no error box, the sheet stays.
    testsupport::addScenario({{"method", "PUT"},
                              {"path", "/api/wars/*"},
                              {"status", 401},
                              {"message", "denied"},
                              {"reason", "notParticipant"},
                              {"delayMs", 300}});
    // The 300 ms delay holds the answer back while the next two checks look at the sheet with its
    // request under way. They show that the old message goes when the attempt starts, not when its
    // answer comes.
    click(sheet->saveButton());
    EXPECT_FALSE(sheet->error()); // the next attempt clears the box first
    EXPECT_FALSE(find<QWidget>(QStringLiteral("editor_error"))->isVisibleTo(sheet));
    ASSERT_TRUE(spinUntil([this] { return find<TextLabel>(QStringLiteral("restricted_message")); }));
    // The text is chosen by the reason "notParticipant"; the service's own message, "denied", is
    // not what the dialog shows.
    EXPECT_EQ(find<TextLabel>(QStringLiteral("restricted_message"))->text(),
              QStringLiteral("That tag did not take part in this war and is not the clan leader or co-leader."));
    EXPECT_FALSE(sheet->isSaving());
    EXPECT_FALSE(sheet->error());
    EXPECT_FALSE(closed);
    // The typed text survives both refusals and still counts as the selected army, although the
    // catalog has no chip for it. The user can try again without typing it anew.
    EXPECT_EQ(sheet->selectedArmy(), QStringLiteral("queen-walk"));
    // Nothing of a refused save reached the catalog.
    EXPECT_EQ(TacticalCatalog::instance().armies(), armiesBefore);
}

TEST_F(TacticalSheetsTest, AnEmptyTagFailsWithTheNotFoundTextAndSendsNothing)
{
    // Built by hand instead of through verified(), since the save has to be turned down before
    // anything reaches the service that could check the proof.
    const VerifiedAccount editor{QStringLiteral("#2PQ8"), QStringLiteral("p"), QDateTime::currentDateTime().addDays(1)};
    const QStringList armiesBefore = TacticalCatalog::instance().armies();
    // The player tag is a lone "#", which leaves nothing to put in the path. "New Army" serves the
    // last check, which shows that a save refused this early adds nothing to the catalog either.
    AttackTacticalEditorSheet *sheet =
        openEditor({editor, QStringLiteral("New Army"), std::nullopt, QStringLiteral("X"), QStringLiteral("#"), 50,
                    &repo, 1, QStringLiteral("W1")});
    ASSERT_NE(sheet, nullptr);
    // Reset once the sheet is open, so the empty log below speaks for the save alone and not for
    // anything sent while opening.
    testsupport::resetService();
    click(sheet->saveButton());
    ASSERT_TRUE(spinUntil([sheet] { return !sheet->isSaving(); }));
    EXPECT_EQ(sheet->error(), QStringLiteral("War or player record not found."));
    EXPECT_FALSE(closed);
    EXPECT_TRUE(testsupport::requestLog().isEmpty());
    EXPECT_EQ(TacticalCatalog::instance().armies(), armiesBefore);
}

// A tagging saved through the editor is kept by the service: the clan summary loaded again past the
// caches counts the tagged attacks, and the section built from it shows them covered.
TEST_F(TacticalSheetsTest, ASavedTaggingReachesTheSectionAfterAReloadFromTheService)
{
    // A line of the newest ended war with attacks and neither tag.
    const json::Document reply = await(repo.api().get(QStringLiteral("/clans/%232PQ8/wars")));
    const json::Value ended = json::member(reply.root(), "ended");
    const std::vector<json::Element> wars = json::objects(ended ? json::member(*ended, "wars") : json::Value());
    ASSERT_FALSE(wars.empty());
    const QString warKey = json::readText(wars.front(), "warKey");
    QString target, editorTag;
    for (const json::Element p : json::objects(json::member(wars.front(), "players"))) {
        const QString tag = json::readText(p, "tag");
        // The first player with attacks and neither tag becomes the target; the first one passed
        // over, before or after it, becomes the editor. With a tagged player A followed by
        // untagged B, A edits B. The else keeps one line from taking both parts.
        if (target.isEmpty() && json::readInt(p, "attacks") > 0 && !json::member(p, "army") &&
            !json::member(p, "baseStyle"))
            target = tag;
        else if (editorTag.isEmpty())
            editorTag = tag;
    }
    ASSERT_FALSE(target.isEmpty());
    ASSERT_FALSE(editorTag.isEmpty());
    const VerifiedAccount editor = verified(editorTag);

    const DatePeriod period = DatePeriod::lastDays(30);
    ClanSummaryOptions reload;
    // The same options and the same period serve both loads, so the counts before and after differ
    // only by what the save changed.
    reload.forceRefresh = true;
    TacticalAnalyticsSection::Config config;
    config.isClan = true;
    config.clanSummary = await(repo.getClanSummary(QStringLiteral("#2PQ8"), period, reload));
    auto *section = new TacticalAnalyticsSection(config, content);
    // Both figures are copied before the save, because the same section is given the new summary
    // later and would then report only the new state.
    const qsizetype classifiedBefore = section->classifiedCount();
    const tactical_war_insights::CoverageReport coverageBefore = section->coverageCard()->report();

    AttackTacticalEditorSheet *sheet = openEditor({editor, std::nullopt, std::nullopt, QStringLiteral("Target"),
                                                   target, 90, &repo, 2, warKey});
    ASSERT_NE(sheet, nullptr);
    // One chip of each kind is picked, because the check at the end looks at the attacks that are
    // fully tagged.
    click(find<QWidget>(QStringLiteral("tactical_chip_hybrid")));
    click(find<QWidget>(QStringLiteral("tactical_chip_ring")));
    click(sheet->saveButton());
    ASSERT_TRUE(spinUntil([this] { return closed; }));
    ASSERT_TRUE(result);

    // The local copies are dropped so that only the service can bring the tags back.
    await(StatsCacheManager::clearAll());
    section->setSummaries(await(repo.getClanSummary(QStringLiteral("#2PQ8"), period, reload)), std::nullopt);
    // The increase is not fixed to a number, as the target was picked for having more than zero
    // attacks and may have several. The total of attacks must stay the same: tagging classifies
    // attacks and does not add any.
    EXPECT_GT(section->classifiedCount(), classifiedBefore);
    const tactical_war_insights::CoverageReport coverageAfter = section->coverageCard()->report();
    EXPECT_EQ(coverageAfter.attacks, coverageBefore.attacks);
    EXPECT_GT(coverageAfter.fullyTagged, coverageBefore.fullyTagged);
}

// The clan view shows a tagging line per member once an editor is known; a save rewrites the
// member's line and tells the opener.
TEST_F(TacticalSheetsTest, WarDetailTaggingLineOpensTheSheetAndTakesItsResult)
{
    tactical_hooks::install();
    const War war = clanWar();
    const VerifiedAccount editor = verified(war.editor);
    // The screen gets a hand-made war, but its key and the member's tag come from the service, so
    // that the PUT finds a real record. The member has neither tag, which gives the line its
    // initial title.
    RecentClanWar clanWar;
    clanWar.warKey = war.key;
    clanWar.result = QStringLiteral("WIN");
    ClanWarMemberPerformance member;
    member.tag = war.target;
    member.name = QStringLiteral("Target");
    member.attacks = 1;
    member.stars = 3;
    member.destruction = 100;
    clanWar.members << member;
    int updated = 0;
    WarDetailScreen::Config config;
    config.clanWar = clanWar;
    config.repository = &repo;
    config.onUpdated = [&updated] { ++updated; };
    // Answers with the verified editor whatever it is asked, which leaves the choice of an editor
    // out of this test.
    auto resolver = [editor](QStringList, std::optional<QString>, QString) -> QCoro::Task<std::optional<VerifiedAccount>> {
        co_return editor;
    };
    auto *screen = new WarDetailScreen(config, resolver, nullptr, content);
    screen->setGeometry(content->rect());
    screen->show();
    // The line depends on the resolver's answer, which comes through a coroutine, so it is awaited
    // rather than expected right after show().
    ASSERT_TRUE(spinUntil([this] { return find<QWidget>(QStringLiteral("war_detail_tagging")); }));
    EXPECT_EQ(find<TextLabel>(QStringLiteral("war_detail_tagging_title"))->text(), QStringLiteral("Tag army and base"));
    QWidget *line = find<QWidget>(QStringLiteral("war_detail_tagging"));
    line->setFocus(Qt::TabFocusReason);
    QTest::keyClick(line, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([this] { return find<AttackTacticalEditorSheet>(QStringLiteral("attack_tactical_editor")); }));
    auto *sheet = find<AttackTacticalEditorSheet>(QStringLiteral("attack_tactical_editor"));
    click(find<QWidget>(QStringLiteral("tactical_chip_hybrid")));
    click(find<QWidget>(QStringLiteral("tactical_chip_box")));
    sheet->saveButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(sheet->saveButton(), Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&updated] { return updated == 1; }));
    // The label is looked up again on each poll and checked for null, so the condition also holds
    // up if the line is replaced while its title changes.
    ASSERT_TRUE(spinUntil([this] {
        auto *t = find<TextLabel>(QStringLiteral("war_detail_tagging_title"));
        return t && t->text() == QStringLiteral("hybrid · box");
    }));
    // The tagging has to reach the screen's own data as well, not just the text of the line.
    EXPECT_EQ(screen->state()->clanWar()->members[0].army, QStringLiteral("hybrid"));
}

} // namespace

} // namespace tactical_sheets_test

namespace tactical_sheets_test {

namespace {

// The clan hub's tactical tile: locked without a verified participant; with one it opens the page
// with the section, whose Tag button opens the newest war line.
TEST_F(TacticalSheetsTest, ModuleTileOpensTheTacticalPageBehindTheGate)
{
    const War war = clanWar();
    HomeData data;
    data.name = QStringLiteral("Clan");
    data.tag = QStringLiteral("#2PQ8");
    ClanSummary summary;
    RecentClanWar recent;
    recent.warKey = war.key;
    ClanWarMemberPerformance member;
    member.tag = war.editor;
    member.name = QStringLiteral("Editor");
    member.attacks = 1;
    member.army = QStringLiteral("hybrid");
    recent.members << member;
    summary.recentWars << recent;
    data.clanSummary = summary;
    // The same war goes in twice: inside the summary and as a WarLine, the type that openWarDetail
    // is handed.
    data.warLines << WarLine{QDateTime(), QString(), std::nullopt, recent};
    QList<QString> opened;
    ProfileEnv env;
    env.isClan = true;
    env.repository = &repo;
    // Notes the war key instead of opening a screen, so the check on the Tag button needs no war
    // detail page.
    env.wars.openWarDetail = [&opened](const WarLine &line) { opened << line.clanWar->warKey; };

    EXPECT_TRUE(tactical_module::tiles(HomeData{}, env).isEmpty());
    QList<QWidget *> tiles = tactical_module::tiles(data, env);
    ASSERT_EQ(tiles.size(), 1);
    // setParent hides a widget, so show() has to follow it. As a child of content the tile can be
    // found through the window and is destroyed along with it.
    tiles[0]->setParent(content);
    tiles[0]->setGeometry(0, 0, 200, 140);
    tiles[0]->show();
    ASSERT_TRUE(spinUntil([this] { return find<ExploreTile>(QStringLiteral("clan.tactical_intelligence")); }));
    // Looks the tile up on every call and gives an empty name when there is none, so it can be
    // polled while the tile changes.
    auto iconOf = [this] {
        auto *tile = find<ExploreTile>(QStringLiteral("clan.tactical_intelligence"));
        return tile ? tile->iconView()->name() : QString();
    };
    EXPECT_EQ(iconOf(), QStringLiteral("lock_outline_rounded"));

    // Nothing but the verification happens between the two icon checks, so the tile already on
    // show has to notice the new account by itself.
    verified(war.editor);
    ASSERT_TRUE(spinUntil([&iconOf]() -> bool { return iconOf() == QStringLiteral("local_fire_department"); }));
    click(find<ExploreTile>(QStringLiteral("clan.tactical_intelligence")));
    ASSERT_TRUE(spinUntil([this] { return find<TacticalAnalyticsSection>(QStringLiteral("tactical_section")); }));
    auto *section = find<TacticalAnalyticsSection>(QStringLiteral("tactical_section"));
    // The summary holds one war with a single attack by a member who has only an army. That
    // half-tagged line still counts as a record.
    EXPECT_EQ(section->allRecords().size(), 1);
    // The page: its title, "name · Army vs Base" under it, a body across the page whose column
    // keeps to 1,040 px, a usage screen.
    auto *page = find<HubPage>(QStringLiteral("tactical_page"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title(), QStringLiteral("Tactical Intelligence"));
    EXPECT_EQ(page->subtitle(), QStringLiteral("Clan · Army vs Base"));
    EXPECT_GE(page->maxWidth(), page->width());
    EXPECT_LE(section->width(), 1040 - 40);
    EXPECT_NE(page->findChild<UsageScreen *>(), nullptr);
    // The tile reports that it was seen under its usage id.
    auto *seen = qobject_cast<UsageSeen *>(find<ExploreTile>(QStringLiteral("clan.tactical_intelligence"))->parentWidget());
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->usageName(), QStringLiteral("clan.tactical_intelligence"));
    click(section->findChild<QWidget *>(QStringLiteral("tactical_tag_war")));
    EXPECT_EQ(opened, QList<QString>{war.key});

    const struct {
        const char *lang;
        QString clan;
        QString player;
    } hints[] = {{"en", QStringLiteral("Efficiency Matrix · Sankey Flow · Counters"), QStringLiteral("Sankey Flow · Army Efficiency")},
                 {"pt", QStringLiteral("Matriz de Eficiência · Sankey Flow · Counters"), QStringLiteral("Sankey Flow · Eficiência por Exército")},
                 {"es", QStringLiteral("Matriz de Eficiencia · Flujo Sankey · Counters"), QStringLiteral("Flujo Sankey · Eficiencia por Ejército")}};
    // The language is passed to each expectation, so a failure names the one that went wrong.
    for (const auto &h : hints) {
        L10n::setLang(QString::fromLatin1(h.lang));
        EXPECT_EQ(tactical_module::hint(true), h.clan) << h.lang;
        EXPECT_EQ(tactical_module::hint(false), h.player) << h.lang;
    }
    // The language is global to the process. Without going back to English, tests that run later
    // would compare English texts with Spanish ones.
    L10n::setLang(QStringLiteral("en"));
}

} // namespace

} // namespace tactical_sheets_test
