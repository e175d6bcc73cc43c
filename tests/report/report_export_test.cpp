/*
 * Follows an export from its file name to the file that is handed over. ReportExport::run calls a
 * builder for the bytes and passes them to the current FileShare; the tests either put
 * KeepingShare there to inspect the file, or leave the desktop dialog in place and answer it from
 * a timer. The share, the language and the message handler are global, so they are set before run
 * and reset afterwards.
 */
#include "pdf_tools.h"
#include "support/await_task.h"
#include "support/message_capture.h"
#include "support/report_probe.h"

#include "core/l10n.h"
#include "ui/capture/file_share.h"
#include "ui/report/report_export.h"
#include "ui/report/report_pdf.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace report_export_test {

namespace {

// Keeps the file it is handed.
class KeepingShare : public FileShare {
public:
    QList<File> files;
    // Finishes at once without showing anything, and reports the file as saved so that the export
    // takes its success path.
    QCoro::Task<Outcome> share(QWidget *, File file, std::optional<QRect>) override
    {
        files.append(std::move(file));
        co_return Outcome::saved;
    }
};

// Puts a share in place for one scope and clears it on the way out, also when an ASSERT returns
// early. The share is not owned and has to outlive the scope, so it is declared first.
class ShareScope {
public:
    explicit ShareScope(FileShare *share) { FileShare::setCurrent(share); }
    ~ShareScope() { FileShare::setCurrent(nullptr); }
};

// Null while no file dialog is visible, so the caller has to ask again.
QFileDialog *openDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QFileDialog *>(w); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// Nothing is built until the returned function is called, so run decides whether a build takes
// place.
ReportExport::Builder probeBuilder()
{
    return []() -> QCoro::Task<std::optional<QByteArray>> {
        co_return co_await report::build(testsupport::probeClan(), {std::nullopt}, testsupport::probeFactory());
    };
}

} // namespace

TEST(ReportExportTest, FileNamesCarryTheSubjectsSlugAndTheDay)
{
    const QDate day(2025, 3, 14);
    // The slug keeps ASCII letters and digits in lower case; a run of other characters becomes one
    // hyphen, with none at the ends. So Á is dropped, not turned into a, and a subject with
    // nothing left becomes "relatorio".
    struct Case {
        QString subject;
        QString name;
    } cases[] = {
        {QStringLiteral("Alpha x Beta"), QStringLiteral("velloran-alpha-x-beta-20250314.pdf")},
        {QStringLiteral("Águias do Sul"), QStringLiteral("velloran-guias-do-sul-20250314.pdf")},
        {QStringLiteral("  ##Lobos__Do  Norte!! "), QStringLiteral("velloran-lobos-do-norte-20250314.pdf")},
        {QStringLiteral("狼群"), QStringLiteral("velloran-relatorio-20250314.pdf")},
        {QStringLiteral("★★★"), QStringLiteral("velloran-relatorio-20250314.pdf")},
        {QStringLiteral("Clan 2024"), QStringLiteral("velloran-clan-2024-20250314.pdf")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(report_export::fileName(c.subject, day), c.name) << c.subject.toStdString();
}

TEST(ReportExportTest, AnExportSharesOnePdfAndRefusesASecondWhileBusy)
{
    L10n::setLang(QStringLiteral("en"));
    KeepingShare share;
    const ShareScope scope(&share);
    QWidget button;
    button.show();
    ReportExport exporter(&button);
    QList<bool> busy;
    QObject::connect(&exporter, &ReportExport::busyChanged, [&busy](bool b) { busy.append(b); });

    // A QCoro task starts running when it is called, so the exporter is busy before anything is
    // awaited, and the next call meets it in that state.
    auto first = exporter.run(QStringLiteral("Alpha Wolves"), QStringLiteral("clan"), probeBuilder());
    EXPECT_TRUE(exporter.busy());
    // A second tap while the first runs does nothing.
    int secondBuilds = 0;
    auto second = exporter.run(QStringLiteral("Other"), QStringLiteral("clan"),
                               [&secondBuilds]() -> QCoro::Task<std::optional<QByteArray>> {
                                   // Counts the calls, to show that a refused run does not even
                                   // start its builder.
                                   ++secondBuilds;
                                   co_return QByteArray("x");
                               });
    testsupport::await(std::move(second));
    testsupport::await(std::move(first));
    EXPECT_EQ(secondBuilds, 0);
    // A single pair of changes: the refused run neither sets nor clears the busy state of the
    // first.
    EXPECT_EQ(busy, (QList<bool>{true, false}));
    ASSERT_EQ(share.files.size(), 1);
    EXPECT_EQ(share.files[0].mimeType, QStringLiteral("application/pdf"));
    EXPECT_EQ(share.files[0].name, report_export::fileName(QStringLiteral("Alpha Wolves"), QDate::currentDate()));
    EXPECT_EQ(pdftools::Pdf(share.files[0].bytes).pages(), 4);
    L10n::setLang(QStringLiteral("pt"));
}

TEST(ReportExportTest, AFailedBuildIsLoggedAndEndsTheBusyState)
{
    L10n::setLang(QStringLiteral("en"));
    KeepingShare share;
    const ShareScope scope(&share);
    testsupport::logged().clear();
    qInstallMessageHandler(testsupport::captureMessages);
    // No parent widget is needed, as the build fails before anything is shared.
    ReportExport exporter(nullptr);
    testsupport::await(exporter.run(QStringLiteral("Alpha"), QStringLiteral("clan"),
                                    []() -> QCoro::Task<std::optional<QByteArray>> {
                                        report::Assets broken;
                                        // There is no font at this path, so the error arises
                                        // inside the builder and run has to handle it.
                                        broken.regular = QStringLiteral(":/fonts/none.ttf");
                                        co_return co_await report::build(testsupport::probeClan(), {},
                                                                         testsupport::probeFactory(), broken);
                                    }));
    // Null brings back Qt's default handler. This comes before the checks, so only messages from
    // the export are captured.
    qInstallMessageHandler(nullptr);
    EXPECT_FALSE(exporter.busy());
    EXPECT_TRUE(share.files.isEmpty());
    ASSERT_FALSE(testsupport::logged().isEmpty());
    // The log line is Portuguese although English is set; the text for the user follows the
    // language.
    EXPECT_TRUE(testsupport::logged().last().startsWith(QStringLiteral("Falha ao gerar o relatório em PDF: ")));
    EXPECT_EQ(ReportExport::failureText(), QStringLiteral("Could not generate the PDF report."));
    L10n::setLang(QStringLiteral("pt"));
}

TEST(ReportExportTest, TheProbeReportIsSavedThroughTheDesktopSaveDialog)
{
    L10n::setLang(QStringLiteral("en"));
    QTemporaryDir dir;
    QWidget window;
    window.resize(480, 320);
    window.show();
    ReportExport exporter(&window);
    const QString expected = report_export::fileName(QStringLiteral("Alpha Wolves"), QDate::currentDate());
    QString suggested;
    // Polls every 10 ms, because the dialog appears at an unknown moment inside run. It has to be
    // started before the await, which needs the dialog answered to finish.
    QTimer answer;
    answer.setInterval(10);
    // The user answers the dialog as soon as it is shown, from inside the running loop.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QFileDialog *dialog = openDialog();
        if (!dialog)
            return;
        // Stopped first, so a later tick cannot answer the dialog twice.
        answer.stop();
        // This is the object name of the name field in Qt's own file dialog; a native dialog has
        // no such child.
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        suggested = name->text();
        // A full path sends the file to the temporary folder, whatever folder the dialog shows.
        name->setText(dir.filePath(suggested));
        QTest::keyClick(name, Qt::Key_Return);
    });
    answer.start();
    testsupport::await(exporter.run(QStringLiteral("Alpha Wolves"), QStringLiteral("clan"), probeBuilder()));
    EXPECT_EQ(suggested, expected);
    const QString path = dir.filePath(expected);
    ASSERT_TRUE(QFile::exists(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const pdftools::Pdf pdf(file.readAll());
    EXPECT_EQ(pdf.pages(), 4);
    EXPECT_EQ(pdf.info(QStringLiteral("Title")), QStringLiteral("Alpha Wolves · #2PQ8 · Clan report"));
    L10n::setLang(QStringLiteral("pt"));
}

} // namespace report_export_test
