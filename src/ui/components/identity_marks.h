#pragma once

// The identity marks of the data screens: a clan badge (or a letter) in a circle, two painted
// swords crossed, and a war league's icon.

#include <QRectF>
#include <QWidget>

#include <functional>

class NetworkImage;
class QPainter;

// A circle of `size` (44): gold with the tag's initial (or the given icon) in 0xFF111114 when there
// is no image; with an image address, Hub::surfaceHi with the picture fitted inside 0.08 × size of
// margin, a spinner while it loads and the initial again when it cannot be loaded. Pictures go
// through the shared image cache; a blank address never starts a load.
class HubAvatar : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal kSize = 44;
    static constexpr int kFadeMs = 150;

    HubAvatar(const QString &tag, const QString &icon = {}, const QString &imageUrl = {}, qreal size = kSize,
              QWidget *parent = nullptr);
    ~HubAvatar() override;

    // The tag without any "#", its first character upper-cased; "?" when nothing is left.
    static QString initialOf(const QString &tag);
    QString initial() const { return m_initial; }
    bool hasImage() const { return m_image != nullptr; }
    // The picture view; nullptr without an image address.
    NetworkImage *imageView() const { return m_image; }
    // True while the picture is on its way (the spinner shows).
    bool isLoading() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintFallback(QPainter &p, const QRectF &box) const;

    QString m_initial;
    QString m_icon;
    qreal m_size;
    NetworkImage *m_image = nullptr;
    qreal m_spin = 0;
};

// Two of sword_icons::paintTurned's swords in one colour, crossed about the centre at scale 0.92: the
// one leaning right behind, the one leaning left in front. Sizes 16 and 22 on the screens.
class CrossedSwordsIcon : public QWidget {
    Q_OBJECT

public:
    using ColorFn = std::function<QColor()>;

    CrossedSwordsIcon(qreal size, ColorFn color, QWidget *parent = nullptr);

    static void paint(QPainter &p, const QRectF &box, const QColor &color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_size;
    ColorFn m_color;
};

// A size × size square holding the war league icon of the address (cleaned by
// resolveTarvokImageUrl), fitted inside, and the fallback when the address is blank or the picture
// fails to load.
class WarLeagueIcon : public QWidget {
    Q_OBJECT

public:
    using Fallback = std::function<void(QPainter &, const QRectF &)>;

    WarLeagueIcon(const QString &imageUrl, Fallback fallback, qreal size, QWidget *parent = nullptr);

    // Whether the fallback shows.
    bool showsFallback() const;
    NetworkImage *imageView() const { return m_image; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Fallback m_fallback;
    qreal m_size;
    NetworkImage *m_image = nullptr;
};
