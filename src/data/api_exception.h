#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <string>

// The one error of data access. Its text form is the message, already in the user's language.
class ApiException : public std::exception {
public:
    explicit ApiException(QString message, std::optional<int> statusCode = std::nullopt,
                          std::optional<QString> reason = std::nullopt, bool network = false);

    const QString &message() const { return m_message; }
    // The HTTP status; absent for transport failures and for errors raised by the repository.
    std::optional<int> statusCode() const { return m_statusCode; }
    // The service's reason code from the error body, when it sent one.
    const std::optional<QString> &reason() const { return m_reason; }
    // True for transport failures (no connection, time-out, TLS or HTTP protocol failure).
    bool network() const { return m_network; }

    QString toString() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::optional<int> m_statusCode;
    std::optional<QString> m_reason;
    bool m_network = false;
    std::string m_utf8;
};
