#pragma once

// The banner that would offer the desktop download. It has nothing to offer on any build: it is an
// empty box of zero size that takes no room in the notices column.

#include <QWidget>

class DesktopDownloadBanner : public QWidget {
    Q_OBJECT

public:
    explicit DesktopDownloadBanner(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {0, 0}; }
    QSize minimumSizeHint() const override { return {0, 0}; }
};
