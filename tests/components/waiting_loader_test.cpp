#include "ui/components/waiting_loader.h"

#include "core/l10n.h"
#include "core/time/clock.h"
#include "ui/widgets/text_label.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace waiting_loader_test {

// A wait on the service says what is happening once it has lasted a few seconds, in the current
// language, and a loader that goes before then leaves nothing behind.
TEST(WaitingLoaderTest, AfterAFewSecondsTheLoaderSaysItWaitsForTheServer)
{
    ManualClock clock;
    ManualScheduler scheduler(clock);
    ScopedSchedulerOverride schedulerOverride(scheduler);
    struct Case {
        const char *lang;
        const char *text;
    } cases[] = {{"pt", "Aguardando o servidor…"}, {"en", "Waiting for the server…"}, {"es", "Esperando al servidor…"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lang);
        L10n::setLang(QString::fromLatin1(c.lang));
        WaitingLoader loader(48, 2800);
        loader.show();
        QApplication::processEvents();
        auto *caption = loader.findChild<TextLabel *>(QStringLiteral("waiting_loader_caption"));
        ASSERT_NE(caption, nullptr);
        EXPECT_FALSE(loader.saying());
        scheduler.advance(WaitingLoader::kSayAfterMs - 1);
        EXPECT_FALSE(loader.saying());
        EXPECT_FALSE(caption->isVisible());
        scheduler.advance(1);
        EXPECT_TRUE(loader.saying());
        EXPECT_TRUE(caption->isVisible());
        EXPECT_EQ(caption->text(), QString::fromUtf8(c.text));
    }
    {
        auto gone = std::make_unique<WaitingLoader>(48, 2800);
        gone.reset();
        scheduler.advance(WaitingLoader::kSayAfterMs); // its wait was cancelled with it
    }
    L10n::setLang(QStringLiteral("pt"));
}

} // namespace waiting_loader_test
