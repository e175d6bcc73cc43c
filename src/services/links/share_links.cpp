/*
 * Builds the share link of a clan or player and the sentence that goes with a league link.
 * buildWebUrl() only adapts its arguments and leaves the work to buildLandingUrl(). The keys
 * "clan", "player" and "screen" are the ones DeepLinkService::parse() reads, so a change here must
 * be made there too.
 */
#include "services/links/share_service.h"

#include "core/app_config.h"
#include "core/l10n.h"
#include "services/links/deep_link_service.h"
#include "core/tag_form.h"

#include <QUrl>

// The two functions take the language, the league flag and the tag in a different order, so the
// arguments cannot simply be passed through.
QString ShareService::buildWebUrl(bool isClan, const QString &tag, const QString &lang, bool league)
{
    return buildLandingUrl(isClan, lang.isEmpty() ? std::nullopt : std::optional<QString>(lang), league, tag);
}

QString ShareService::buildLandingUrl(bool isClan, const std::optional<QString> &lang, bool league,
                                      const QString &tag)
{
    // Encoded so that a stored tag holding "&", "=", "#" or blanks cannot break the link or add
    // keys; valid tags (digits and upper-case letters) come out unchanged.
    const QString cleanTag =
        QString::fromLatin1(QUrl::toPercentEncoding(tag_form::linkUrl(tag)));
    // For a clan with the cleaned tag ABC2, the league view and the language "en", the link ends
    // in "/link/?clan=ABC2&screen=league&lang=en".
    QString url = AppConfig::siteUrl() + QStringLiteral("/link/?") +
                  (isClan ? QStringLiteral("clan") : QStringLiteral("player")) + QLatin1Char('=') + cleanTag;
    if (league)
        url += QStringLiteral("&screen=league");
    // The language goes in as given, without encoding. Only none selects the current one; an empty
    // string here would leave the key without a value.
    url += QStringLiteral("&lang=") + (lang ? *lang : L10n::lang());
    return url;
}

QString ShareService::leagueShareText(const QString &name, bool isClan, const QString &link)
{
    // Each language has its whole sentence, since the words around the name differ between the
    // clan and the player form.
    const QString sentence =
        isClan
            ? L10n::tr(QStringLiteral("Confira a Liga de Guerras de Clãs de ") + name +
                           QStringLiteral(" no Velloran:"),
                       QStringLiteral("Check out the Clan War League of ") + name +
                           QStringLiteral(" on Velloran:"),
                       QStringLiteral("Consulta la Liga de Guerras de Clanes de ") + name +
                           QStringLiteral(" en Velloran:"))
            : L10n::tr(
                  QStringLiteral("Confira a liga ranqueada de ") + name + QStringLiteral(" no Velloran:"),
                  QStringLiteral("Check out the ranked league of ") + name + QStringLiteral(" on Velloran:"),
                  QStringLiteral("Consulta las batallas competitivas de ") + name +
                      QStringLiteral(" en Velloran:"));
    return sentence + QLatin1Char('\n') + link;
}
