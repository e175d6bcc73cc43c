/*
 * Checks how links become targets for the app's shell, from the text of a link up to its delivery.
 * The parser turns a link into a clan or player tag with an optional name and a league flag, or
 * into nothing; widget links take a separate route that yields a kind. The service joins both:
 * init() handles the start link and subscribes to later ones, each goes to the target or the
 * widget handler, and dispose() ends the subscription. The tag helpers and the target's equality,
 * hash and text form are checked by themselves.
 */
#include "services/links/deep_link_service.h"
#include "core/tag_form.h"
#include "platform/incoming_links.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <vector>

namespace deep_link_test {

namespace {

using std::nullopt;

// No expected value means that the link must yield no target at all.
struct ParseCase {
    const char *link;
    std::optional<DeepLinkTarget> expected;
};

// Takes the tag in its final form, with "#" and capitals, since nothing is normalised here; the
// name stays unset.
DeepLinkTarget clan(const char *tag, bool league = false)
{
    return DeepLinkTarget{QString::fromUtf8(tag), true, nullopt, league};
}

DeepLinkTarget player(const char *tag, bool league = false)
{
    return DeepLinkTarget{QString::fromUtf8(tag), false, nullopt, league};
}

TEST(DeepLinkParse, SortsLinksIntoTargetsByQueryFragmentPathAndScheme)
{
    // Tags are normalised before their length is checked: "abco" becomes "#ABC0", with the letter
    // O read as zero, while "ab" gives "#AB", which at 3 characters is too short. A query key
    // whose tag is too short or blank does not end the search, so clan=ab still lets player=ABCD
    // through. A bare tag key means a clan unless type says player.
    const std::vector<ParseCase> cases = {
        // Custom scheme: the host names the kind, the path holds the tag.
        {"velloran://clan/2PP0Y", clan("#2PP0Y")},
        {"velloran://player/abco", player("#ABC0")},
        {"velloran://player/ab", nullopt},
        {"velloran://clan", nullopt},
        // Site paths, optionally behind /app.
        {"https://velloran.app/player/ABCD", player("#ABCD")},
        {"https://velloran.app/app/player/ABCD", player("#ABCD")},
        {"https://velloran.app/APP/Clan/abcd", clan("#ABCD")},
        {"https://velloran.app/clan/%23ABCD", clan("#ABCD")},
        {"https://velloran.app/clan/abc", clan("#ABC")}, // 4 characters with the "#"
        {"https://velloran.app/clan/ab", nullopt},
        {"https://velloran.app/clan", nullopt},
        {"https://velloran.app/news/ABCD", nullopt},
        // Inside the fragment: its path, then its query.
        {"https://velloran.app/#/clan/ABCD", clan("#ABCD")},
        {"https://velloran.app/#clan/ABCD", clan("#ABCD")},
        {"https://velloran.app/#?tag=ABCD&type=player", player("#ABCD")},
        {"https://velloran.app/#/?tag=ABCD", clan("#ABCD")},
        // Query keys: clan before player before tag.
        {"https://velloran.app/link/?clan=%232pp0", clan("#2PP0")},
        {"https://velloran.app/link/?clan=ab&player=ABCD", player("#ABCD")},
        {"https://velloran.app/link/?clan=ab", nullopt},
        {"https://velloran.app/link/?clan=%20%20&player=ABCD", player("#ABCD")},
        {"https://velloran.app/link/?player=ABCD&clan=WXYZ", clan("#WXYZ")},
        {"https://velloran.app/link/?tag=ABCD", clan("#ABCD")},
        {"https://velloran.app/link/?tag=ABCD&type=Player", player("#ABCD")},
        {"https://velloran.app/link/?tag=ABCD&type=clan", clan("#ABCD")},
        // The query wins over the fragment and the path.
        {"https://velloran.app/player/WXYZ?clan=ABCD#/player/QRST", clan("#ABCD")},
        // The league view, from the query or, without one there, from the fragment.
        {"https://velloran.app/link/?clan=2PP00&screen=league&lang=en", clan("#2PP00", true)},
        {"https://velloran.app/link/?player=ABCD&screen=League", player("#ABCD", true)},
        {"https://velloran.app/link/?clan=ABCD#?screen=league", clan("#ABCD", true)},
        {"https://velloran.app/#/clan/ABCD?screen=league", clan("#ABCD", true)},
        {"https://velloran.app/link/?clan=ABCD&screen=war#?screen=league", clan("#ABCD")},
        {"velloran://clan/ABCD?screen=league", clan("#ABCD", true)},
        // Links without a target.
        {"velloran://widget/ranked", nullopt},
        {"https://velloran.app/", nullopt},
        {"not a link at all", nullopt},
        {"", nullopt},
    };
    for (const ParseCase &c : cases) {
        SCOPED_TRACE(c.link);
        const std::optional<DeepLinkTarget> got = DeepLinkService::parse(QUrl(QString::fromUtf8(c.link)));
        // Has to be an ASSERT, because the comparisons below dereference both values. The message
        // shows what was parsed when a link should have given nothing.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << (got ? got->toString().toStdString() : "");
        if (got) {
            // Equality ignores the name: compare the fields one by one.
            EXPECT_EQ(got->tag, c.expected->tag);
            EXPECT_EQ(got->isClan, c.expected->isClan);
            EXPECT_EQ(got->league, c.expected->league);
            // None of these links has a name key, and that must read as no name rather than as an
            // empty one.
            EXPECT_EQ(got->name, nullopt);
        }
    }
}

TEST(DeepLinkParse, CarriesTheNameOfTheQueryOrOfTheFragment)
{
    // An empty "name=" gives a name that is present but empty, unlike a missing key. The name is
    // read together with a tag from the same query or fragment, so when the tag comes from the
    // path, a name in the query is passed over, although the league flag is still taken from
    // there.
    const struct {
        const char *link;
        std::optional<QString> name;
    } cases[] = {
        {"https://velloran.app/link/?player=ABCD&name=Ana%20Lu", QStringLiteral("Ana Lu")},
        {"https://velloran.app/link/?clan=ABCD&name=", QString()},
        {"https://velloran.app/#?tag=ABCD&name=Clan%C3%A3", QStringLiteral("Clanã")},
        {"https://velloran.app/clan/ABCD?name=Ignored", nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.link);
        const auto got = DeepLinkService::parse(QUrl(QString::fromUtf8(c.link)));
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->name, c.name);
    }
}

TEST(DeepLinkParse, APlusInAQueryValueReadsAsABlankAndAnEncodedPlusStaysOne)
{
    // The plus signs have to become blanks before the percent codes are decoded. In "A%2BB+C" the
    // bare plus turns into a blank and %2B into a plus, giving "A+B C"; the other way round both
    // would end as blanks.
    const struct {
        const char *link;
        std::optional<QString> name;
        bool league;
    } cases[] = {
        {"https://velloran.app/link/?player=ABCD&name=Ana+Lu", QStringLiteral("Ana Lu"), false},
        {"https://velloran.app/link/?clan=ABCD&name=A%2BB+C", QStringLiteral("A+B C"), false},
        {"https://velloran.app/#?tag=ABCD&name=Clan+%C3%A3&screen=league", QStringLiteral("Clan ã"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.link);
        const auto got = DeepLinkService::parse(QUrl(QString::fromUtf8(c.link)));
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->name, c.name);
        EXPECT_EQ(got->league, c.league);
    }
    // A tag sent through a form: "+" never joins the tag.
    const auto spaced = DeepLinkService::parse(QUrl(QStringLiteral("https://velloran.app/link/?clan=+2PP0Y+")));
    ASSERT_TRUE(spaced.has_value());
    EXPECT_EQ(spaced->tag, QStringLiteral("#2PP0Y"));
    // A value or a path segment that starts with an encoded U+FEFF keeps it, as the link wrote it.
    for (const char *link : {"https://velloran.app/link/?clan=%EF%BB%BF2PQ8", "velloran://clan/%EF%BB%BF2PQ8"}) {
        SCOPED_TRACE(link);
        const auto marked = DeepLinkService::parse(QUrl(QString::fromUtf8(link)));
        ASSERT_TRUE(marked.has_value());
        EXPECT_EQ(marked->tag, QStringLiteral("#") + QChar(0xFEFF) + QStringLiteral("2PQ8"));
    }
}

TEST(DeepLinkWidgetKind, ReadsOnlyTheFiveKindsOfTheWidgetHost)
{
    // Scheme and host match in any case and the kind comes back in lower case, so "Wars" gives
    // "wars". Path segments after the kind are ignored. Both the custom scheme and the widget host
    // are required: a host named widget under https is not enough.
    const struct {
        const char *link;
        std::optional<QString> kind;
    } cases[] = {
        {"velloran://widget/ranked", QStringLiteral("ranked")},
        {"velloran://widget/Wars", QStringLiteral("wars")},
        {"VELLORAN://WIDGET/war", QStringLiteral("war")},
        {"velloran://widget/match/extra", QStringLiteral("match")},
        {"velloran://widget/cwl", QStringLiteral("cwl")},
        {"velloran://widget/foo", nullopt},
        {"velloran://widget", nullopt},
        {"velloran://clan/war", nullopt},
        {"https://velloran.app/widget/war", nullopt},
        {"https://widget/war", nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.link);
        EXPECT_EQ(DeepLinkService::widgetKind(QUrl(QString::fromUtf8(c.link))), c.kind);
    }
    // An unknown kind must not fall through to the parser's other rules and be taken for a tag.
    EXPECT_EQ(DeepLinkService::parse(QUrl(QStringLiteral("velloran://widget/foo"))), nullopt);
}

TEST(DeepLinkTags, NormaliseSeveralAndEncodedHashSignsAndKeepEmptyEmpty)
{
    // The second column is the tag with its "#", the third the form without it. Plain and encoded
    // signs may be mixed and repeated, and blanks are trimmed again once the signs are gone: "#
    // ab " becomes "#AB". Input of nothing but signs or blanks gives an empty text, not a lone
    // "#".
    const struct {
        const char *text;
        const char *normalized;
        const char *clean;
    } cases[] = {
        {"##abc", "#ABC", "ABC"},
        {"%23ABC", "#ABC", "ABC"},
        {"%23%23abc", "#ABC", "ABC"},
        {"#%23abc", "#ABC", "ABC"},
        {"  #o1o ", "#010", "010"},
        {"#2pp0o", "#2PP00", "2PP00"},
        {"#  ab ", "#AB", "AB"},
        {"   ", "", ""},
        {"###", "", ""},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tag_form::link(QString::fromUtf8(c.text)), QString::fromUtf8(c.normalized));
        EXPECT_EQ(tag_form::linkUrl(QString::fromUtf8(c.text)), QString::fromUtf8(c.clean));
    }
}

TEST(DeepLinkTarget, EqualityAndHashIgnoreTheNameButNotTheOtherFields)
{
    const DeepLinkTarget named{QStringLiteral("#ABCD"), true, QStringLiteral("Alpha"), false};
    const DeepLinkTarget unnamed{QStringLiteral("#ABCD"), true, nullopt, false};
    EXPECT_EQ(named, unnamed);
    // Equal targets must have equal hashes, or a QSet could keep both; the hash therefore has to
    // leave out the name just as the comparison does.
    EXPECT_EQ(qHash(named), qHash(unnamed));
    EXPECT_EQ(QSet<DeepLinkTarget>({named, unnamed}).size(), 1);

    // Each comparison changes one field and keeps the name, so the difference can come from that
    // field alone.
    EXPECT_NE(named, (DeepLinkTarget{QStringLiteral("#ABCD"), false, QStringLiteral("Alpha"), false}));
    EXPECT_NE(named, (DeepLinkTarget{QStringLiteral("#ABCD"), true, QStringLiteral("Alpha"), true}));
    EXPECT_NE(named, (DeepLinkTarget{QStringLiteral("#WXYZ"), true, QStringLiteral("Alpha"), false}));
}

TEST(DeepLinkTarget, TextFormShowsEveryFieldWithNullForNoName)
{
    // The delivery tests below compare this text, so a change of its format breaks them too.
    EXPECT_EQ((DeepLinkTarget{QStringLiteral("#2PP00"), true, nullopt, true}).toString(),
              QStringLiteral("DeepLinkTarget(tag: #2PP00, isClan: true, name: null, league: true)"));
    EXPECT_EQ((DeepLinkTarget{QStringLiteral("#ABCD"), false, QStringLiteral("Ana"), false}).toString(),
              QStringLiteral("DeepLinkTarget(tag: #ABCD, isClan: false, name: Ana, league: false)"));
}

// Records what the service hands to the shell, in order ("widget:<kind>" or the target's text).
struct Received {
    QStringList items;
    DeepLinkService::TargetHandler onTarget()
    {
        // The handler captures this object, so it must stay in place and exist for as long as the
        // service may call it.
        return [this](const DeepLinkTarget &t) { items.append(t.toString()); };
    }
    DeepLinkService::WidgetHandler onWidget()
    {
        return [this](const QString &kind) { items.append(QStringLiteral("widget:") + kind); };
    }
};

TEST(DeepLinkService, HandlesTheStartLinkThenEveryLaterLinkInOrderUntilDisposed)
{
    IncomingLinks links;
    // Set before init(), which is what picks the start link up.
    links.setInitialLink(QUrl(QStringLiteral("velloran://widget/war")));
    DeepLinkService service(links);
    Received received;
    // After this await the start link has been handled and the subscription stands, so links
    // delivered from here on arrive at once and in order.
    testsupport::await(service.init(received.onTarget(), received.onWidget()));
    EXPECT_EQ(received.items, QStringList{QStringLiteral("widget:war")});
    EXPECT_TRUE(service.isSubscribed());

    links.deliver(QUrl(QStringLiteral("https://velloran.app/link/?clan=2pp0o&screen=league&lang=en")));
    links.deliver(QUrl(QStringLiteral("https://velloran.app/link/?clan=ab"))); // dropped silently
    // Follows a link that yields neither target nor kind, which shows that a dropped link does not
    // interrupt the sequence.
    links.deliver(QUrl(QStringLiteral("velloran://widget/Ranked")));
    EXPECT_EQ(
        received.items,
        (QStringList{QStringLiteral("widget:war"),
                     QStringLiteral("DeepLinkTarget(tag: #2PP00, isClan: true, name: null, league: true)"),
                     QStringLiteral("widget:ranked")}));

    service.dispose();
    // A second dispose must do no harm, so an owner need not keep track of whether it has already
    // been called.
    service.dispose();
    EXPECT_FALSE(service.isSubscribed());
    links.deliver(QUrl(QStringLiteral("velloran://clan/ABCD")));
    // Still the three items from before: a link delivered after dispose reaches no handler.
    EXPECT_EQ(received.items.size(), 3);
}

TEST(DeepLinkService, WithoutAStartLinkOnlyLaterLinksArrive)
{
    IncomingLinks links;
    DeepLinkService service(links);
    Received received;
    testsupport::await(service.init(received.onTarget(), received.onWidget()));
    // An absent start link must not reach a handler as an empty target.
    EXPECT_TRUE(received.items.isEmpty());
    links.deliver(QUrl(QStringLiteral("velloran://player/ABCD")));
    EXPECT_EQ(received.items, QStringList{QStringLiteral(
                                  "DeepLinkTarget(tag: #ABCD, isClan: false, name: null, league: false)")});
}

TEST(DeepLinkService, AFailingHandlerDoesNotStopTheStartOrLaterLinks)
{
    IncomingLinks links;
    links.setInitialLink(QUrl(QStringLiteral("velloran://clan/ABCD")));
    DeepLinkService service(links);
    int calls = 0;
    // Counts before throwing, so the number shows the attempts even though none of them completes.
    const DeepLinkService::TargetHandler throwing = [&](const DeepLinkTarget &) {
        ++calls;
        throw std::runtime_error("shell gone");
    };
    // The widget handler can be left empty because the links in this test lead to clans and a
    // player. The await itself must not rethrow what the handler threw.
    testsupport::await(service.init(throwing, {}));
    EXPECT_EQ(calls, 1);
    // The failure with the start link comes before the later links, so it must not keep init()
    // from subscribing.
    ASSERT_TRUE(service.isSubscribed());
    links.deliver(QUrl(QStringLiteral("velloran://clan/WXYZ")));
    links.deliver(QUrl(QStringLiteral("velloran://player/QRST")));
    // One call for the start link and one for each of the two later links; an exception on the
    // first of those would otherwise cost the second.
    EXPECT_EQ(calls, 3);
}

TEST(DeepLinkService, TheProcessWideFacilityIsUsedByDefault)
{
    // Without an argument the service listens to the shared IncomingLinks instance, the same one
    // that delivers below.
    DeepLinkService service;
    Received received;
    testsupport::await(service.init(received.onTarget(), received.onWidget()));
    IncomingLinks::instance().deliver(QUrl(QStringLiteral("velloran://widget/cwl")));
    // Just the last item is compared, so the check does not depend on whether the shared instance
    // already held a start link.
    EXPECT_EQ(received.items.last(), QStringLiteral("widget:cwl"));
}

} // namespace

} // namespace deep_link_test
