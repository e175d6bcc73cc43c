#pragma once

// The application's own fonts, compiled into the resources: Nunito (400 to 900), Lilita One and
// the material icon font. Fonts are never fetched at run time.

#include <QList>
#include <QString>

namespace fonts {

// Registers every face once; false when a face could not be loaded.
bool registerAll();

struct Licence {
    QString package;
    QString text;
};
// The licence texts shipped with the fonts (SIL OFL for Nunito and Lilita One, Apache for the
// icon font), for the licences page.
QList<Licence> licences();

} // namespace fonts
