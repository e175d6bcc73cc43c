/*
 * Converts the message to UTF-8 once at construction, so that what() can hand out a stored pointer
 * without allocating.
 */
#include "data/api_exception.h"

ApiException::ApiException(QString message, std::optional<int> statusCode, std::optional<QString> reason,
                           bool network)
    : m_message(std::move(message)), m_statusCode(statusCode), m_reason(std::move(reason)),
      m_network(network), m_utf8(m_message.toStdString())
{}
