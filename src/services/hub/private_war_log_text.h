#pragma once

// The notice shown when a clan's war log is private (the service answers 403).

#include "core/l10n.h"

#include <QString>

inline QString privateWarLogText(const QString &name)
{
    return L10n::tr(QStringLiteral("O registro de guerra de %1 está privado."),
                    QStringLiteral("The war log of %1 is private."),
                    QStringLiteral("El registro de guerra de %1 es privado."))
        .arg(name);
}
