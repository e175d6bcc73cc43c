#include "core/tag_form.h"

#include <gtest/gtest.h>

namespace tag_form_test {

// One row per text, one column per form: the forms differ in the O rule, the "#" and the trim, and a
// change that merges two of them breaks a column.
TEST(TagForms, EachFormKeepsItsOwnRules)
{
    struct Case {
        const char *text;
        const char *request;
        const char *linkUrl;
        const char *link;
        const char *cacheKey;
        const char *warKey;
        const char *bare;
        const char *light;
    };
    const Case cases[] = {
        {" #2pq8o ", "#2PQ80", "2PQ80", "#2PQ80", "2PQ8O", "2pq8o", "2PQ80", "#2PQ8O"},
        {"", "#", "", "", "", "", "", "#"},
        {"# abc", "# ABC", "ABC", "#ABC", "ABC", "abc", "ABC", "# ABC"},
        {"%23%23oo", "#%23%2300", "00", "#00", "%23%23OO", "%23%23oo", "%23%2300", "#%23%23OO"},
        {"##o", "##0", "0", "#0", "O", "o", "0", "##O"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(tag_form::request(text), QString::fromUtf8(c.request));
        EXPECT_EQ(tag_form::store(text), QString::fromUtf8(c.request));
        EXPECT_EQ(tag_form::linkUrl(text), QString::fromUtf8(c.linkUrl));
        EXPECT_EQ(tag_form::link(text), QString::fromUtf8(c.link));
        EXPECT_EQ(tag_form::cacheKey(text), QString::fromUtf8(c.cacheKey));
        EXPECT_EQ(tag_form::warKey(text), QString::fromUtf8(c.warKey));
        EXPECT_EQ(tag_form::bare(text), QString::fromUtf8(c.bare));
        EXPECT_EQ(tag_form::light(text), QString::fromUtf8(c.light));
    }
}

} // namespace tag_form_test
