#pragma once

// The gallery's registry: each entry builds one component (or a small set of its states) into a
// page of the given width; the gallery renders it for every theme, language and width.

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace gallery {

struct Context {
    bool light = true;
    QString lang;
    int width = 360;
};

struct Entry {
    QString name;
    // Builds the content into `page` (a plain widget of the context's width, painted in bg).
    // Returns the height to render; 0 lets the page's layout decide.
    std::function<int(const Context &, QWidget *page)> build;
    // Runs after the page is shown, before the grab (opening sheets, pressing buttons...).
    std::function<void(QWidget *page)> afterShow;
};

// Registers an entry; entry files call it from a static registrar.
bool add(Entry entry);
bool add(const QString &name, std::function<int(const Context &, QWidget *page)> build,
         std::function<void(QWidget *page)> afterShow = {});
const QList<Entry> &entries();

// Entries whose name starts with the prefix are built and drawn with the clock held at `now`: the
// moment their fixtures were taken, so that ages and days read as they did then.
bool pinClock(const QString &namePrefix, const QDateTime &now);
// The moment pinned for the entry, if any.
std::optional<QDateTime> pinnedNow(const QString &entryName);

// Moves the animations forward by ms (the gallery runs them on manual time).
void advance(int ms);

// The API base of the sample service named by VELLORAN_GALLERY_API (e.g. http://127.0.0.1:8080/api),
// or a closed local port where every lookup fails at once. Sets the process's API base.
QString useGalleryApi();
// Lets the account chips under `page` finish their lookups and images (at most 5 s), when the
// gallery talks to a service.
void waitForAvatars(QWidget *page);

} // namespace gallery
