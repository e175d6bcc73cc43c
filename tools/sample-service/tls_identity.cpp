#include "tls_identity.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace sample_service {

std::optional<TlsIdentity> TlsIdentity::generate()
{
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder for the TLS identity\n");
        return std::nullopt;
    }
    const QString certPath = dir.filePath(QStringLiteral("cert.pem"));
    const QString keyPath = dir.filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    // Merged channels let readAll below report what openssl wrote to stderr.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                   QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-keyout"), keyPath, QStringLiteral("-out"), certPath});
    // waitForFinished also returns false when the program could not start, so a missing openssl
    // ends here too.
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        std::fprintf(stderr, "openssl failed: %s\n", openssl.readAll().constData());
        return std::nullopt;
    }
    QFile keyFile(keyPath);
    if (!keyFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read the TLS key\n");
        return std::nullopt;
    }
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(certPath);
    // value(0) gives a null certificate for an empty list, so the check below also covers a file
    // without a readable certificate.
    TlsIdentity identity{certificates.value(0), QSslKey(&keyFile, QSsl::Rsa)};
    if (identity.certificate.isNull() || identity.key.isNull()) {
        std::fprintf(stderr, "openssl wrote an unreadable certificate or key\n");
        return std::nullopt;
    }
    return identity;
}

} // namespace sample_service
