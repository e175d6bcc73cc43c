#pragma once

// The decoded pictures of the intro animation and of the restart splash: the whole splash and its
// separately cut parts, each drawn alone on transparent and exactly the size of its rectangle.

#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QRect>
#include <QRgb>
#include <QString>

#include <memory>

struct IntroPartSpec {
    QString name;
    QRect rect; // inside the whole splash picture, in its pixels
    QRgb colour;
};

struct IntroPart {
    IntroPartSpec spec;
    QImage image;
};

class IntroSplash {
public:
    QImage image;
    qreal size = 192;       // logical width and height at which the whole splash is drawn
    QList<IntroPart> parts; // in the order of partTable()

    // rim, panel, arrow, bar1..bar4; the rim comes first.
    static const QList<IntroPartSpec> &partTable();

    // Decodes root/splash/splash_android.png and root/splash/android/<name>.png of every part, all
    // at once on workers. Throws std::runtime_error naming the first asset (in table order, the whole
    // picture first) that could not be read or decoded.
    static QCoro::Task<std::shared_ptr<IntroSplash>> load(QString root = QStringLiteral(":/assets"));

    // Releases the whole picture and every part's picture; the specs stay.
    void dispose();
};
