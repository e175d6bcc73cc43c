/*
 * Records a share in the usage statistics and hands it to the installed sheet opener, which lives
 * in one process-wide slot. The action is recorded first, so it counts even when no sheet can
 * open.
 */
#include "services/links/share_service.h"

#include "services/usage/usage.h"

namespace {

// A function-local static is created on first use, so the slot exists whenever an opener is
// installed.
ShareService::SheetOpener &sheetOpener()
{
    static ShareService::SheetOpener opener;
    return opener;
}

QString shareOption(bool isClan, bool league)
{
    if (league)
        return isClan ? QStringLiteral("cwl") : QStringLiteral("ranked");
    return isClan ? QStringLiteral("clan") : QStringLiteral("player");
}

} // namespace

QCoro::Task<void> ShareService::share(QPointer<QObject> context, bool isClan, QString name, QString tag,
                                      bool league)
{
    Usage::instance().action(QStringLiteral("share"), shareOption(isClan, league));
    // Copied, so that replacing the opener while the sheet is open does not destroy the function
    // still being awaited.
    const SheetOpener opener = sheetOpener();
    if (!context || !opener)
        co_return;
    co_await opener(context.data(), isClan, league, name, tag);
}

void ShareService::setSheetOpener(SheetOpener opener)
{
    sheetOpener() = std::move(opener);
}
