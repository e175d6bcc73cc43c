#pragma once

// A shown window whose content widget lies under an overlay host, as in the application's view.
// Fixtures take it as a base and call showWindow in their set-up.

#include "ui/nav/hub_sheet.h"
#include "ui/nav/overlay_host.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include <memory>

namespace testsupport {

struct OverlayWindow {
    void showWindow(QSize size)
    {
        window = std::make_unique<QWidget>();
        window->resize(size);
        content = new QWidget(window.get());
        content->setGeometry(window->rect());
        host = new OverlayHost(window.get());
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Whether the layer around `inside` has finished its entry and shows its real widgets; a
    // widget in no layer counts as settled. Pictures are taken only then: on a loaded machine a
    // fixed wait may end mid-entry.
    static bool layerSettled(const QWidget *inside)
    {
        for (const QObject *o = inside; o; o = o->parent()) {
            if (const auto *layer = qobject_cast<const FadeScaleLayer *>(o))
                return layer->progress() >= 1.0 && !layer->isShowingSnapshot();
            if (const auto *sheet = qobject_cast<const HubSheetLayer *>(o))
                return sheet->progress() >= 1.0 && !sheet->isShowingSnapshot();
        }
        return true;
    }

    std::unique_ptr<QWidget> window;
    QWidget *content = nullptr;
    OverlayHost *host = nullptr;
};

} // namespace testsupport
