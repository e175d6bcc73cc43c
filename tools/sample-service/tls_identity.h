#pragma once

// A throwaway self-signed identity for the TLS listener, made by the openssl command at start.
// Clients that validate certificates must refuse it.

#include <QSslCertificate>
#include <QSslKey>

#include <optional>

namespace sample_service {

struct TlsIdentity {
    QSslCertificate certificate;
    QSslKey key;

    // Absent when openssl fails; the reason goes to stderr.
    static std::optional<TlsIdentity> generate();
};

} // namespace sample_service
