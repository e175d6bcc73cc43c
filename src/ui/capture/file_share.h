#pragma once

// Handing a produced file to the user. The desktop has no system share sheet: its stand-in is a
// save dialog with the suggested file name (written through QSaveFile) that also offers to copy an
// image to the clipboard. Only a file that was written, or an image that was copied, counts as
// shared; a closed dialog is `dismissed` and a failed write throws.

#include <QByteArray>
#include <QCoroTask>
#include <QRect>
#include <QString>

#include <optional>
#include <stdexcept>

class QWidget;

class FileShare {
public:
    enum class Outcome { saved, copied, dismissed };

    struct File {
        QByteArray bytes;
        QString mimeType;
        QString name;
    };

    // The write failed; what() is the file system's reason.
    class Failure : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    virtual ~FileShare() = default;
    // origin: the on-screen rectangle the share starts from, when the view is still shown.
    virtual QCoro::Task<Outcome> share(QWidget *context, File file, std::optional<QRect> origin) = 0;

    // The process-wide share; the desktop stand-in unless a test put another in place.
    static FileShare &current();
    // nullptr restores the desktop stand-in; the caller keeps ownership.
    static void setCurrent(FileShare *share);
};

class DesktopFileShare final : public FileShare {
public:
    QCoro::Task<Outcome> share(QWidget *context, File file, std::optional<QRect> origin) override;

    // Writes the bytes through QSaveFile; throws Failure when the file cannot be written whole.
    static void writeFile(const QString &path, const QByteArray &bytes);
};
