#include "data/live/hub_frame_splitter.h"

#include <gtest/gtest.h>

#include <QByteArrayList>

namespace hub_frame_splitter_test {

namespace {

QByteArrayList drainSplitter(HubFrameSplitter &splitter)
{
    QByteArrayList out;
    while (std::optional<QByteArray> record = splitter.next())
        out.append(*record);
    return out;
}

} // namespace

TEST(HubFrameSplitter, RecordsAreCutAtSeparatorsWhateverTheMessages)
{
    HubFrameSplitter s;
    s.appendText("{\"a\":1}\x1e{\"b\"");
    EXPECT_EQ(drainSplitter(s), QByteArrayList{"{\"a\":1}"});
    EXPECT_EQ(s.pendingSize(), 4);
    s.appendText(":2");
    EXPECT_EQ(drainSplitter(s), QByteArrayList{});
    EXPECT_EQ(s.pendingSize(), 6);
    s.appendText("}\x1e\x1e{}\x1e");
    EXPECT_EQ(drainSplitter(s), (QByteArrayList{"{\"b\":2}", "", "{}"}));
    EXPECT_EQ(s.pendingSize(), 0);

    // Records taken one at a time, with more appended in between, keep their order.
    s.appendText("1\x1e"
                 "2\x1e"
                 "3");
    ASSERT_EQ(s.next(), QByteArray("1"));
    s.appendText("\x1e"
                 "4\x1e");
    EXPECT_EQ(drainSplitter(s), (QByteArrayList{"2", "3", "4"}));
    s.clear();
    s.appendText("x\x1e");
    EXPECT_EQ(drainSplitter(s), QByteArrayList{"x"});
}

TEST(HubFrameSplitter, BinaryMessagesMayEndInsideACharacterButMustBeUtf8)
{
    HubFrameSplitter s;
    const QByteArray euro = "\xe2\x82\xac"; // U+20AC
    ASSERT_TRUE(s.appendBinary("{\"n\":\"\xe2"));
    EXPECT_EQ(s.pendingSize(), 6); // the character's start waits
    ASSERT_TRUE(s.appendBinary("\x82"));
    ASSERT_TRUE(s.appendBinary("\xac\"}\x1e"));
    EXPECT_EQ(drainSplitter(s), QByteArrayList{"{\"n\":\"" + euro + "\"}"});

    // Ill-formed bytes are refused and change nothing, the held start of a character included.
    ASSERT_TRUE(s.appendBinary("a\xf0\x9f"));
    for (const char *bad : {"\xed\xa0\x80", "\xc0\x80", "\xf4\x90\x80\x80", "\xff"})
        EXPECT_FALSE(s.appendBinary(bad)) << bad;
    EXPECT_FALSE(s.appendBinary("\x41")); // completes nothing: the held start needs continuation bytes
    ASSERT_TRUE(s.appendBinary("\x98\x80\x1e"));
    EXPECT_EQ(drainSplitter(s), QByteArrayList{"a\xf0\x9f\x98\x80"});

    // A text message never completes a character that binary messages started.
    ASSERT_TRUE(s.appendBinary("b\xe2\x82"));
    s.appendText("c\x1e");
    EXPECT_EQ(drainSplitter(s), QByteArrayList{"bc"});
    ASSERT_TRUE(s.appendBinary("\x1e"));
    EXPECT_EQ(drainSplitter(s), QByteArrayList{""});
}

} // namespace hub_frame_splitter_test
