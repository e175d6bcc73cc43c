#pragma once

// The notice that a newer version waits in the store: a dialog that answers yes (update now) or no.
// A required update cannot be dismissed: neither the barrier nor Esc closes it, and its update
// button starts the update while the dialog stays open.
//
//   ┌ Hub::bg, radius 20, padding kPadding ────────────────────┐
//   │                 system_update (36, accent)               │
//   │                        kGap                              │
//   │              title (AppText::title, centred)             │
//   │                        kGap                              │
//   │         text (Hub::body 14, textDim, centred)            │
//   │                        kActionsGap                       │
//   │ [Later]                                  (Update)        │  optional: both ends
//   │                      (Update)                            │  required: centred
//   └──────────────────────────────────────────────────────────┘

#include <QCoroTask>
#include <QString>

class QWidget;

namespace store_update_notice {

inline const QString kDialogKey = QStringLiteral("store_update_notice");
inline const QString kUpdateKey = QStringLiteral("store_update_now");
inline const QString kLaterKey = QStringLiteral("store_update_later");

// The dialog's title and text for a store named storeName.
QString title(bool required);
QString text(bool required, const QString &storeName);

// Opens the dialog in the context's window. Resolves true when "Update" answered (optional case
// only), false for "Later", a dismissal, a host that goes, or at once without a host.
QCoro::Task<bool> askStoreUpdate(QWidget *context, bool required, QString storeName);

// The whole notice: asks with StoreUpdate's required flag and store name, then runs
// StoreUpdate::update after a yes and StoreUpdate::snoozeCurrent otherwise. Catches nothing: both
// handle their own failures.
QCoro::Task<void> showStoreUpdateNotice(QWidget *context);

} // namespace store_update_notice
