#pragma once

// Players of the sample service and their in-game tokens, for tests that verify an account.

#include "core/json/json_document.h"
#include "core/json/json_read.h"
#include "support/sample_service.h"

#include <QByteArray>
#include <QString>

#include <string>

namespace testsupport {

// The service's in-game token of a player (its documented rule: FNV-1a of "tarvok-token|" + tag,
// the first 8 hexadecimal digits).
inline QString sampleTokenOf(const QString &tag)
{
    quint64 hash = 0xCBF29CE484222325ull;
    for (const char c : QByteArray("tarvok-token|") + tag.toUtf8()) {
        hash ^= quint8(c);
        hash *= 0x100000001B3ull;
    }
    return QStringLiteral("%1").arg(hash, 16, 16, QLatin1Char('0')).left(8);
}

// The first member of the service's clan #2PQ8, read from its profile; empty when it cannot be read.
inline QString samplePlayerTag()
{
    const ServiceReply reply = sendToApi("GET", QStringLiteral("/clans/%232PQ8/profile"));
    const auto doc = json::Document::parse(reply.body.toStdString());
    if (!doc)
        return QString();
    const auto members = json::objects(json::member(doc->root(), "memberList"));
    return members.empty() ? QString() : json::readText(members.front(), "tag");
}

// The service's verification route of a tag ("#" + code), as its scenarios name paths.
inline std::string sampleVerifyPath(const QString &tag)
{
    return "/api/players/%23" + tag.mid(1).toStdString() + "/verify";
}

} // namespace testsupport
