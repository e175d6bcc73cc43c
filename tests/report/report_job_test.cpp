/*
 * Exercises the asynchronous way to a report: pictures are downloaded, a job is built from them, a
 * worker renders it, and testsupport::await waits for the bytes. A small local HTTP server gives
 * known paths fixed answers and counts the requests. Spy factories wrap the probe's factory to
 * record the job, the thread and the language at the moment the report is made. Tests that set the
 * language set pt again before they end.
 */
#include "pdf_tools.h"
#include "support/await_task.h"
#include "support/report_probe.h"

#include "core/l10n.h"
#include "ui/report/report_pdf.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>

using namespace report;
using testsupport::probeClan;
using testsupport::probeFactory;

namespace {

QByteArray pngBytes()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A picture server on 127.0.0.1: /ok.png, /missing (404), /empty (200 without a body), /slow (never
// answers), /huge (announces 20 MB); counts the requests it received.
class PictureServer {
public:
    PictureServer()
    {
        // Port 0 lets the system pick a free port, so parallel runs don't collide; url() reads the
        // chosen one back.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // One signal can stand for several waiting connections, so the queue is emptied until
            // it gives null.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                // The server owns its sockets, which would otherwise pile up until the server
                // itself goes.
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString url(const char *path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(QLatin1String(path));
    }
    int requests() const { return m_requests; }

private:
    void answer(QTcpSocket *socket)
    {
        const QByteArray request = socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        // Counted before the path is looked at, so a request for /slow counts too.
        ++m_requests;
        // "GET /ok.png HTTP/1.1" split at the spaces has the path at index 1; a line without one
        // gives an empty path, which matches nothing below.
        const QByteArray path = request.split(' ').value(1);
        // A length of -1 announces the body's real size. /huge passes its own: 20971520 bytes
        // announced, 65536 sent.
        auto reply = [socket](const QByteArray &status, const QByteArray &body, qint64 length = -1) {
            socket->write("HTTP/1.1 " + status + "\r\nContent-Type: image/png\r\nContent-Length: "
                          + QByteArray::number(length < 0 ? body.size() : length) + "\r\nConnection: close\r\n\r\n"
                          + body);
            // With an announced length that the body doesn't reach, the connection stays open, so
            // no close tells the client that the body is short.
            if (length < 0)
                socket->disconnectFromHost();
        };
        if (path == "/ok.png")
            reply("200 OK", pngBytes());
        else if (path == "/missing")
            reply("404 Not Found", "no");
        else if (path == "/empty")
            reply("200 OK", {});
        else if (path == "/huge")
            reply("200 OK", QByteArray(64 * 1024, 'x'), 20 * 1024 * 1024);
        // /slow: silence
    }

    QTcpServer m_server;
    int m_requests = 0;
};

} // namespace

TEST(ReportJobTest, DownloadsGivePicturesOnlyForAWholeGoodAnswer)
{
    PictureServer server;
    // Encoding the same image again gives the same bytes, so the download can be compared whole.
    EXPECT_EQ(testsupport::await(download(server.url("/ok.png"))), std::optional<QByteArray>(pngBytes()));
    for (const char *path : {"/missing", "/empty", "/huge"})
        EXPECT_FALSE(testsupport::await(download(server.url(path)))) << path;
    // The server takes this request and stays silent, so the limit passed here has to end the
    // wait.
    EXPECT_FALSE(testsupport::await(download(server.url("/slow"), 300))) << "the whole request is bounded";
    // The addresses below are an absent one, a blank one and three whose scheme is not HTTP; the
    // count must stay at this value.
    const int asked = server.requests();
    // No request at all for these.
    for (const std::optional<QString> &address :
         {std::optional<QString>(), std::optional<QString>(QStringLiteral("   ")),
          std::optional<QString>(QStringLiteral("file:///etc/passwd")),
          std::optional<QString>(QStringLiteral("qrc:/assets/brand/app_icon.png")),
          std::optional<QString>(QStringLiteral("data:image/png;base64,AAAA"))})
        EXPECT_FALSE(testsupport::await(download(address)));
    EXPECT_EQ(server.requests(), asked);
}

TEST(ReportJobTest, PicturesKeepTheOrderOfTheirAddressesAndFailedOnesGiveTheInitial)
{
    L10n::setLang(QStringLiteral("en"));
    PictureServer server;
    std::optional<Job> seen;
    const ReportFactory spy = [&seen](Job job) -> std::unique_ptr<ReportBase> {
        // The copy comes first, because the next statement moves the job away.
        seen = job;
        return probeFactory()(std::move(job));
    };
    const QByteArray bytes = testsupport::await(
        build(probeClan(QStringLiteral("Zeta Force")), {server.url("/missing"), server.url("/ok.png")}, spy));
    ASSERT_TRUE(seen);
    // A failed download keeps its place as an empty entry: /missing is entry 0 and /ok.png stays
    // entry 1. Dropping it would move later pictures to the wrong owner.
    ASSERT_EQ(seen->images.size(), 2);
    EXPECT_FALSE(seen->images[0]);
    EXPECT_EQ(seen->images[1], std::optional<QByteArray>(pngBytes()));
    // The cover's picture is the first image: absent, so the initial stands there as text.
    const pdftools::Pdf pdf(bytes);
    // The Z must stand alone between white space, so the Z of "Zeta Force" doesn't satisfy the
    // check.
    EXPECT_TRUE(pdf.page(1).contains(QRegularExpression(QStringLiteral("(^|\\s)Z(\\s|$)"))));
    EXPECT_EQ(pdf.pages(), 4);
    L10n::setLang(QStringLiteral("pt"));
}

TEST(ReportJobTest, TheJobRendersInTheAppsLanguageOnAWorkerAndLeavesTheAppAlone)
{
    L10n::setLang(QStringLiteral("es"));
    const Qt::HANDLE loop = QThread::currentThreadId();
    Qt::HANDLE renderedOn = nullptr;
    QString languageThere;
    // The spy writes to the test's locals from the worker, so they are read after await has
    // returned.
    const ReportFactory spy = [&](Job job) -> std::unique_ptr<ReportBase> {
        renderedOn = QThread::currentThreadId();
        languageThere = L10n::lang();
        return probeFactory()(std::move(job));
    };
    const QByteArray bytes = testsupport::await(build(probeClan(), {std::nullopt}, spy));
    // The spy has stored what it saw, so the language can go back before the checks.
    L10n::setLang(QStringLiteral("pt"));
    EXPECT_NE(renderedOn, loop);
    EXPECT_EQ(languageThere, QStringLiteral("es"));
    EXPECT_TRUE(pdftools::Pdf(bytes).page(2).contains(QStringLiteral("Informe del clan")));
}

TEST(ReportJobTest, AMissingFontFailsWithNoBytesAndAMissingIconStillGivesAWholeFile)
{
    L10n::setLang(QStringLiteral("en"));
    Assets noFont;
    noFont.bold = QStringLiteral(":/fonts/missing.ttf");
    // The error must arrive through the task: an exception thrown by build() itself would escape
    // before failsWith is entered.
    EXPECT_TRUE(testsupport::failsWith<std::runtime_error>(build(probeClan(), {}, probeFactory(), noFont)));

    Assets noIcon;
    noIcon.icon = QStringLiteral(":/assets/brand/missing.png");
    // The icon is optional where the fonts are not: the file keeps its four pages and merely has
    // no images.
    const pdftools::Pdf pdf(testsupport::await(build(probeClan(), {}, probeFactory(), noIcon)));
    EXPECT_EQ(pdf.pages(), 4);
    EXPECT_TRUE(pdf.images().isEmpty());
    L10n::setLang(QStringLiteral("pt"));
}

TEST(ReportJobTest, TwoExportsStartedTogetherEachGiveTheirOwnFile)
{
    L10n::setLang(QStringLiteral("en"));
    // Both tasks exist before either is awaited. Different names and shapes, giving 4 and 2 pages,
    // would reveal a job that took over the other's data.
    auto first = build(probeClan(QStringLiteral("First Clan")), {}, probeFactory());
    auto second = build(probeClan(QStringLiteral("Second Clan")), {}, probeFactory({2, 10}));
    const pdftools::Pdf a(testsupport::await(std::move(first)));
    const pdftools::Pdf b(testsupport::await(std::move(second)));
    EXPECT_EQ(a.info(QStringLiteral("Title")), QStringLiteral("First Clan · #2PQ8 · Clan report"));
    EXPECT_EQ(b.info(QStringLiteral("Title")), QStringLiteral("Second Clan · #2PQ8 · Clan report"));
    EXPECT_EQ(a.pages(), 4);
    EXPECT_EQ(b.pages(), 2);
    L10n::setLang(QStringLiteral("pt"));
}
