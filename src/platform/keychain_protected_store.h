#pragma once

// The protected store over the system keychain (QtKeychain: the Secret Service over D-Bus on Linux,
// the Credential Manager on Windows). Entries live under the service name "Velloran", one per key.
// Never falls back to storing secrets in the clear: without a keychain every operation fails.

#include "platform/protected_store.h"

class KeychainProtectedStore final : public ProtectedStore {
public:
    static inline const QString kService = QStringLiteral("Velloran");

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;
};
