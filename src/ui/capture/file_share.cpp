/*
 * Delivers a file to the user through a save dialog, or through a replacement installed for the
 * whole process. share() opens the dialog without blocking, waits for its finished signal and then
 * decides between copied, dismissed and saved. The dialog's handlers leave their result in shared
 * variables that do not depend on the dialog's lifetime. Writing comes last, and its failures
 * leave as exceptions for the awaiting caller.
 */
#include "ui/capture/file_share.h"

#include "core/l10n.h"

#include <QApplication>
#include <QClipboard>
#include <QCoroSignal>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>

#include <memory>

namespace {

FileShare *s_currentShare = nullptr;

} // namespace

FileShare &FileShare::current()
{
    static DesktopFileShare desktop;
    // The desktop share is used whenever no replacement is set. Only a pointer is held, so a
    // replacement must stay alive until it is taken out again.
    return s_currentShare ? *s_currentShare : desktop;
}

void FileShare::setCurrent(FileShare *share)
{
    s_currentShare = share;
}

void DesktopFileShare::writeFile(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failure before
    // that leaves an existing file at the path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Failure(file.errorString().toStdString());
    if (file.write(bytes) != bytes.size()) {
        // Read before cancelWriting(), which sets an error text of its own.
        const std::string reason = file.errorString().toStdString();
        file.cancelWriting();
        throw Failure(reason);
    }
    if (!file.commit())
        throw Failure(file.errorString().toStdString());
}

QCoro::Task<FileShare::Outcome> DesktopFileShare::share(QWidget *context, File file, std::optional<QRect>)
{
    const QString folder = QStandardPaths::writableLocation(
        file.mimeType.startsWith(QLatin1String("image/")) ? QStandardPaths::PicturesLocation
                                                          : QStandardPaths::DocumentsLocation);
    // Deleted by this function, not on close: the chosen path is read after the dialog finished.
    QPointer<QFileDialog> dialog = new QFileDialog(context ? context->window() : nullptr);
    // The button box searched for below exists only in Qt's own dialog; a native one would offer
    // no place for the copy button.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    const bool isImage = file.mimeType.startsWith(QLatin1String("image/"));
    dialog->setWindowTitle(isImage ? L10n::tr("Salvar imagem", "Save image", "Guardar imagen")
                                   : L10n::tr("Salvar arquivo", "Save file", "Guardar archivo"));
    // A missing folder would open the dialog in the working directory.
    dialog->setDirectory(folder.isEmpty() || !QDir(folder).exists() ? QDir::homePath() : folder);
    dialog->selectFile(file.name);
    if (file.mimeType == QLatin1String("image/png"))
        dialog->setNameFilter(QStringLiteral("PNG (*.png)"));
    else if (file.mimeType == QLatin1String("application/pdf"))
        dialog->setNameFilter(QStringLiteral("PDF (*.pdf)"));

    // What the dialog ends with, kept apart from it.
    auto chosen = std::make_shared<QString>();
    // Shared between the click handler and this coroutine, so the answer can still be read if the
    // dialog is destroyed with its parent window.
    auto copied = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen](const QString &path) { *chosen = path; });
    // Copying the picture to the clipboard is the dialog's other way out.
    if (auto *buttons = dialog->findChild<QDialogButtonBox *>(); buttons && isImage) {
        QPushButton *copy = buttons->addButton(L10n::tr("Copiar imagem", "Copy image", "Copiar imagen"),
                                               QDialogButtonBox::ActionRole);
        copy->setObjectName(QStringLiteral("copy_image"));
        QObject::connect(copy, &QPushButton::clicked, dialog, [copied, bytes = file.bytes, d = dialog.data()] {
            const QImage image = QImage::fromData(bytes);
            if (image.isNull())
                return;
            QApplication::clipboard()->setImage(image);
            *copied = true;
            // Closing by reject() keeps the dialog from choosing a file, but it also reports the
            // same result as a cancel. The flag set above tells the two apart.
            d->reject();
        });
    }
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog) {
        // Falls back to the dialog's selection when it was accepted but fileSelected delivered no
        // path.
        if (chosen->isEmpty() && result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
            *chosen = dialog->selectedFiles().constFirst();
        dialog->deleteLater();
    }
    // Tested before the result code, since a copy ends with Rejected and would otherwise count as
    // dismissed.
    if (*copied)
        co_return Outcome::copied;
    if (result != QDialog::Accepted || chosen->isEmpty())
        co_return Outcome::dismissed;
    writeFile(*chosen, file.bytes);
    co_return Outcome::saved;
}
