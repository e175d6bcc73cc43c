/*
 * Checks percent-encoding of the text's UTF-8 bytes with upper-case hex, leaving letters, digits
 * and -_.!~*'() as they are.
 */
#include "core/uri_component.h"

#include <gtest/gtest.h>

namespace uri_component_test {

TEST(UriComponentTest, EncodesLikeTheBrowsersComponentEncoder)
{
    // Expected values as encodeURIComponent gives them.
    const struct {
        // A space becomes %20, not a plus sign, and "ã" becomes two escapes, %C3%A3, one for each
        // of its bytes.
        const char *in;
        const char *out;
    } cases[] = {
        {"AZaz09-_.!~*'()", "AZaz09-_.!~*'()"},
        {"#2PP&screen=x?y/z", "%232PP%26screen%3Dx%3Fy%2Fz"},
        {"a b+c", "a%20b%2Bc"},
        {"Confira o clã:\nhttps://v.app/link/?clan=2PP&lang=pt",
         "Confira%20o%20cl%C3%A3%3A%0Ahttps%3A%2F%2Fv.app%2Flink%2F%3Fclan%3D2PP%26lang%3Dpt"},
        {"¡Hola! 100%", "%C2%A1Hola!%20100%25"},
        {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(uri_component::encode(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
    }
}

} // namespace uri_component_test
