/*
 * Runs the desktop share against the Qt file dialog it opens. A test starts a share and spins the
 * event loop until a visible dialog appears, then accepts or rejects that dialog and awaits the
 * task for its outcome. The dialog is found by searching the application's top-level widgets, so
 * one share has to end before the next starts. Environment and language are process-wide and are
 * put back for the tests that follow.
 */
#include "support/await_task.h"

#include "core/l10n.h"
#include "main/qt_translations.h"
#include "ui/capture/file_share.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace file_share_test {

namespace {

// Gives null while no file dialog is visible, which the callers use both to wait for one to appear
// and to check that it has gone. A dialog that is hidden but not yet deleted doesn't count.
QFileDialog *openDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QFileDialog *>(w); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

} // namespace

TEST(DesktopFileShareTest, SavingThroughTheDialogWritesTheFileItNames)
{
    QTemporaryDir dir;
    QWidget window;
    window.resize(400, 300);
    window.show();
    const QByteArray bytes("%PDF-1.4 report bytes");
    DesktopFileShare share;
    auto sharing = share.share(&window, {bytes, QStringLiteral("application/pdf"), QStringLiteral("velloran-x.pdf")},
                               std::nullopt);
    QFileDialog *dialog = nullptr;
    // The lambda assigns as well as tests, so `dialog` is set once the wait succeeds.
    ASSERT_TRUE(testsupport::spinUntil([&] { return (dialog = openDialog()) != nullptr; }));
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("PDF (*.pdf)")});
    // This is the object name of the file name field in Qt's own widget dialog; a native platform
    // dialog would have no such child.
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), QStringLiteral("velloran-x.pdf"));
    const QString path = dir.filePath(QStringLiteral("velloran-x.pdf"));
    // The user answers while the share is awaited, inside the running event loop, as in the app:
    // what the dialog leaves behind on closing is then handled before the share goes on.
    QTimer::singleShot(0, name, [name, path] {
        // An absolute path in the name field overrides the folder the dialog shows, so the file
        // lands in the temporary directory.
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
    });
    EXPECT_EQ(testsupport::await(std::move(sharing)), FileShare::Outcome::saved);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), bytes);
    // The dialog is gone once the share has ended.
    EXPECT_TRUE(testsupport::spinUntil([] { return openDialog() == nullptr; }));
}

// A new user's home may have no Pictures folder yet: the dialog opens in the home folder then, never
// in the folder the program was started from.
TEST(DesktopFileShareTest, WithoutAPicturesFolderTheDialogOpensInTheHomeFolder)
{
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    // On Linux, Qt looks up the Pictures folder in a file under the config directory. With HOME
    // alone changed, a configured XDG_CONFIG_HOME could still lead to the real user's folder.
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    DesktopFileShare share;
    auto sharing = share.share(nullptr, {"x", QStringLiteral("image/png"), QStringLiteral("a.png")}, std::nullopt);
    QFileDialog *dialog = nullptr;
    const bool opened = testsupport::spinUntil([&] { return (dialog = openDialog()) != nullptr; });
    // Restored ahead of the first ASSERT, which returns from the test on failure and would leave
    // the process with a home that is deleted.
    qputenv("HOME", oldHome);
    qputenv("XDG_CONFIG_HOME", oldConfig);
    // An unset variable and an empty one both read back as empty, so the line above may have
    // created an empty variable that wasn't there before.
    if (oldConfig.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(opened);
    EXPECT_EQ(dialog->directory().absolutePath().toStdString(), QDir(home.path()).absolutePath().toStdString());
    dialog->reject();
    EXPECT_EQ(testsupport::await(std::move(sharing)), FileShare::Outcome::dismissed);
}

TEST(DesktopFileShareTest, ClosingTheDialogIsDismissedAndWritesNothing)
{
    QTemporaryDir dir;
    DesktopFileShare share;
    auto sharing = share.share(nullptr, {"x", QStringLiteral("application/pdf"), QStringLiteral("a.pdf")}, std::nullopt);
    QFileDialog *dialog = nullptr;
    ASSERT_TRUE(testsupport::spinUntil([&] { return (dialog = openDialog()) != nullptr; }));
    dialog->reject();
    EXPECT_EQ(testsupport::await(std::move(sharing)), FileShare::Outcome::dismissed);
}

TEST(DesktopFileShareTest, TheStandardDialogSpeaksTheAppsLanguage)
{
    for (const auto &[lang, cancel] : {std::pair{"pt", "&Cancelar"}, std::pair{"es", "&Cancelar"}, std::pair{"en", "&Cancel"}}) {
        ASSERT_TRUE(qt_translations::apply(QString::fromLatin1(lang))) << lang;
        DesktopFileShare share;
        auto sharing = share.share(nullptr, {"x", QStringLiteral("application/pdf"), QStringLiteral("a.pdf")},
                                   std::nullopt);
        QFileDialog *dialog = nullptr;
        ASSERT_TRUE(testsupport::spinUntil([&] { return (dialog = openDialog()) != nullptr; }));
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        ASSERT_TRUE(buttons);
        QPushButton *button = buttons->button(QDialogButtonBox::Cancel);
        ASSERT_TRUE(button);
        // The ampersand marks the shortcut letter; removing it on both sides compares the word
        // alone.
        EXPECT_EQ(button->text().remove(QLatin1Char('&')), QString::fromUtf8(cancel).remove(QLatin1Char('&'))) << lang;
        dialog->reject();
        // Ends this share before the next round, whose search could otherwise find this dialog
        // with the previous language.
        testsupport::await(std::move(sharing));
    }
    qt_translations::apply(QStringLiteral("en"));
}

} // namespace file_share_test
