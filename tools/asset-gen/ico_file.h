#pragma once

// Windows icon files: one 32-bit image (BGRA with its AND mask) per size.

#include <QByteArray>
#include <QList>
#include <QImage>

namespace ico_file {

// Square images of at most 256 pixels; the file lists them in the order given.
QByteArray encode(const QList<QImage> &images);

} // namespace ico_file
