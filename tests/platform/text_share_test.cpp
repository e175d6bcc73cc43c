/*
 * Shares text while a recording launcher replaces the real one, then checks the mail URL it was
 * handed and how a refusal is reported.
 */
#include "platform/text_share.h"
#include "platform/url_launcher.h"

#include <gtest/gtest.h>

namespace text_share_test {

TEST(TextShareTest, TheDesktopShareOpensAMailWithTheSubjectAndTheTextEncoded)
{
    RecordingUrlLauncher launcher;
    ScopedUrlLauncherOverride scoped(launcher);
    // The text holds characters with a meaning in URLs: a bare "&" would start another field and a
    // bare "#" would end the query.
    const QString text = QStringLiteral("Check out clan A&B (#2PP) on Velloran:\nhttps://v.app/link/?clan=2PP&lang=en");
    EXPECT_TRUE(TextShare::current().share(text, QStringLiteral("Clan Stats for A&B - Velloran")));
    ASSERT_EQ(launcher.opened().size(), 1);
    const QUrl opened = launcher.opened().first();
    EXPECT_EQ(opened.scheme(), QStringLiteral("mailto"));
    // The "&" of the texts stays inside their values.
    EXPECT_EQ(QString::fromLatin1(opened.toEncoded()),
              QStringLiteral("mailto:?subject=Clan%20Stats%20for%20A%26B%20-%20Velloran&body=Check%20out%20clan%20"
                             "A%26B%20(%232PP)%20on%20Velloran%3A%0Ahttps%3A%2F%2Fv.app%2Flink%2F%3Fclan%3D2PP%26"
                             "lang%3Den"));
}

TEST(TextShareTest, ARefusedMailCountsAsAFailedShare)
{
    RecordingUrlLauncher launcher;
    launcher.setAnswer(false);
    ScopedUrlLauncherOverride scoped(launcher);
    EXPECT_FALSE(TextShare::current().share(QStringLiteral("text"), QStringLiteral("subject")));
    // The refused launch is still recorded, and exactly once, so share() does not try again.
    EXPECT_EQ(launcher.opened().size(), 1);
}

} // namespace text_share_test
