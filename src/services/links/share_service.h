#pragma once

// Share links to the product's site for a clan, a player or their league views, the text that goes
// with a league link, and the share itself (recorded, then handed to the share sheet).

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class ShareService {
public:
    // Opens the share sheet for the calling view and completes when the sheet closes.
    using SheetOpener = std::function<QCoro::Task<void>(QObject *context, bool isClan, bool league,
                                                        QString name, QString tag)>;

    // The site address + "/link/?clan=" (or "player=") + the link-cleaned tag percent-encoded as a
    // query value + "&screen=league" for the league view + "&lang=" + the language (an empty lang
    // means the current one).
    static QString buildWebUrl(bool isClan, const QString &tag, const QString &lang = QString(),
                               bool league = false);
    // The same link; none for lang means the current language.
    static QString buildLandingUrl(bool isClan, const std::optional<QString> &lang, bool league,
                                   const QString &tag);
    // The sentence of the current language naming the clan's war league or the player's ranked
    // league, a line break and the link.
    static QString leagueShareText(const QString &name, bool isClan, const QString &link);

    // Records the usage action "share" (option "cwl", "ranked", "clan" or "player"), then, while the
    // calling view still exists, opens the share sheet and waits for it to close. Without an opener
    // nothing opens.
    static QCoro::Task<void> share(QPointer<QObject> context, bool isClan, QString name, QString tag,
                                   bool league = false);

    // The interface layer installs the sheet; an empty function removes it.
    static void setSheetOpener(SheetOpener opener);
};
