// velloran-sample-service: our local statistics service on 127.0.0.1.
//   --port N      HTTP port (0 picks a free one)
//   --tls-port N  also serve over TLS with a throwaway self-signed certificate (0 picks a free one)
// Prints one line "listening <scheme>://127.0.0.1:<port>" per listener once it accepts connections.

#include "sample_server.h"
#include "tls_identity.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>

#include <cstdio>

namespace {

std::optional<quint16> portOption(const QCommandLineParser &parser, const QCommandLineOption &option)
{
    bool ok = false;
    const uint port = parser.value(option).toUInt(&ok);
    if (!ok || port > 65535)
        return std::nullopt;
    return quint16(port);
}

void announce(const char *scheme, quint16 port)
{
    std::printf("listening %s://127.0.0.1:%u\n", scheme, unsigned(port));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velloran-sample-service"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local statistics service for Velloran"));
    parser.addHelpOption();
    const QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("HTTP port (0: any free port)."),
                                     QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption tlsOpt(QStringLiteral("tls-port"),
                                    QStringLiteral("Also serve TLS on this port (0: any free port)."),
                                    QStringLiteral("N"));
    parser.addOption(portOpt);
    parser.addOption(tlsOpt);
    parser.process(app);

    const auto port = portOption(parser, portOpt);
    const auto tlsPort = parser.isSet(tlsOpt) ? portOption(parser, tlsOpt) : std::optional<quint16>();
    if (!port || (parser.isSet(tlsOpt) && !tlsPort)) {
        std::fprintf(stderr, "ports must be numbers from 0 to 65535\n");
        return 2;
    }

    sample_service::SampleServer server;
    const quint16 httpPort = server.listen(QHostAddress::LocalHost, *port);
    if (!httpPort) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%u\n", unsigned(*port));
        return 1;
    }
    announce("http", httpPort);

    if (tlsPort) {
        const auto identity = sample_service::TlsIdentity::generate();
        if (!identity)
            return 1;
        // Listeners opened after this serve TLS; the one above stays plain.
        server.sslSetup(identity->certificate, identity->key);
        const quint16 securePort = server.listen(QHostAddress::LocalHost, *tlsPort);
        if (!securePort) {
            std::fprintf(stderr, "cannot listen for TLS on 127.0.0.1:%u\n", unsigned(*tlsPort));
            return 1;
        }
        announce("https", securePort);
    }
    return app.exec();
}
