// The service's and the cache's date-times: any text either reads as a valid date-time or not at
// all, and what the cache writes of a date-time reads back as the same wall-clock time.

#include "core/time/iso8601.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QDateTime> t = iso8601::parse(text);
    if (!t)
        return 0;
    FUZZ_CHECK(t->isValid());

    const QDateTime local = t->toLocalTime();
    // The written form has four digits of year.
    if (local.date().year() < 1 || local.date().year() > 9999)
        return 0;
    const QString written = iso8601::write(*t);
    const std::optional<QDateTime> back = iso8601::parse(written);
    FUZZ_CHECK(back.has_value());
    FUZZ_CHECK(back->toLocalTime().date() == local.date());
    FUZZ_CHECK(back->toLocalTime().time() == local.time());
    return 0;
}
