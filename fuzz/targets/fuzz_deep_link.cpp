// Incoming links: the bytes the runner hands over (read strictly, as it does) and the same text read
// leniently, sorted into a widget kind or a target that keeps the link tag rules.

#include "services/links/deep_link_service.h"
#include "core/tag_form.h"
#include "fuzz_check.h"

#include <QStringList>
#include <QUrl>

#include <cstddef>
#include <cstdint>

namespace {

void sort(const QUrl &link)
{
    if (const std::optional<QString> kind = DeepLinkService::widgetKind(link)) {
        static const QStringList kinds = {QStringLiteral("war"), QStringLiteral("ranked"),
                                          QStringLiteral("match"), QStringLiteral("cwl"),
                                          QStringLiteral("wars")};
        FUZZ_CHECK(kinds.contains(*kind));
    }
    if (const std::optional<DeepLinkTarget> target = DeepLinkService::parse(link)) {
        FUZZ_CHECK(target->tag.size() >= 4);
        FUZZ_CHECK(target->tag.startsWith(QLatin1Char('#')));
        (void)target->toString();
        (void)qHash(*target);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QUrl strict = QUrl::fromEncoded(bytes, QUrl::StrictMode);
    if (strict.isValid() && !strict.isEmpty())
        sort(strict);
    const QString text = QString::fromUtf8(bytes);
    sort(QUrl(text));

    const QString tag = tag_form::link(text);
    const QString clean = tag_form::linkUrl(text);
    FUZZ_CHECK(tag.isEmpty() == clean.isEmpty());
    FUZZ_CHECK(tag.isEmpty() || tag == QLatin1Char('#') + clean);
    FUZZ_CHECK(clean == clean.trimmed());
    return 0;
}
