// Share links: whatever the tag, the link built for it is read back by the incoming-link parser as
// the same clan or player, tag and league view (or, for a tag too short to count, as no target).

#include "services/links/deep_link_service.h"
#include "core/tag_form.h"
#include "services/links/share_service.h"
#include "fuzz_check.h"

#include <QList>
#include <QUrl>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// Qt's URL decoding reads an encoded noncharacter (U+FFFF, U+FDD0…) as replacement characters.
bool hasNonCharacter(const QString &text)
{
    const QList<uint> points = text.toUcs4();
    return std::any_of(points.begin(), points.end(), [](uint c) { return QChar::isNonCharacter(c); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const bool isClan = data[0] & 1;
    const bool league = data[0] & 2;
    const QString lang = (data[0] & 4) ? QStringLiteral("en") : QString();
    const QString tag = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const QString link = ShareService::buildWebUrl(isClan, tag, lang, league);
    // The platform hands links over as encoded bytes, read strictly.
    const QUrl url = QUrl::fromEncoded(link.toUtf8(), QUrl::StrictMode);
    FUZZ_CHECK(url.isValid());
    FUZZ_CHECK(!DeepLinkService::widgetKind(url).has_value());

    if (hasNonCharacter(tag))
        return 0;
    const QString expected = tag_form::link(tag_form::linkUrl(tag));
    const std::optional<DeepLinkTarget> target = DeepLinkService::parse(url);
    FUZZ_CHECK(target.has_value() == (expected.size() >= 4));
    if (target) {
        FUZZ_CHECK(target->tag == expected);
        FUZZ_CHECK(target->isClan == isClan);
        FUZZ_CHECK(target->league == league);
        FUZZ_CHECK(!target->name.has_value());
    }
    (void)ShareService::leagueShareText(tag, isClan, link);
    return 0;
}
