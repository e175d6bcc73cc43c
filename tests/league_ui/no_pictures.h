#pragma once

// The league views' badges and icons point at addresses that never answer in the tests: every
// picture fails at once instead, so that no load is still under way when a test ends.

#include "ui/widgets/image_cache.h"

#include <QCoroTask>
#include <QImage>

#include <optional>

namespace league_ui_test {

inline QCoro::Task<std::optional<QImage>> noPicture(QString, QSize)
{
    co_return std::nullopt;
}

struct NoPictures {
    NoPictures() { ImageCache::shared().setLoader(noPicture); }
    ~NoPictures()
    {
        ImageCache::shared().setLoader({});
        ImageCache::shared().clear();
    }
};

} // namespace league_ui_test
