#pragma once

// Small marks that carry the outcome of wars and attacks, always in the same colours: a bar split
// into good, middling and bad results, three stars filled in proportion, a badge with the war's
// result letter, a coloured change, a war score and a status pill. Fills run over fillDuration()
// with an ease-out cubic curve when first shown and on every change.

#include "data/models/war_outcome.h"
#include "ui/design/hub.h"

#include <QWidget>

#include <functional>
#include <optional>

class AnimationController;

namespace components {

// 700 ms, or 0 when the system asks for reduced motion.
int fillDuration();

} // namespace components

// A thin bar (8 px, corners 4) as wide as allowed; the filled part covers clamp(sum / total, 0, 1)
// of the track, shared among the non-zero segments in proportion, every segment but the last
// giving up its last 2 px as a gap.
class ResultBar : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal kThickness = 8;
    static constexpr qreal kGap = 2;

    struct Segment {
        qreal x = 0;
        qreal width = 0;
        QColor color;
    };

    ResultBar(int good, int mid, int bad, int total, QWidget *parent = nullptr);

    // Starts a fill from the current value to the new fraction.
    void setCounts(int good, int mid, int bad, int total);
    // clamp(sum / total, 0, 1), 0 without a positive total.
    qreal fraction() const;
    // The filled share now, 0..fraction().
    qreal progress() const;
    // The segments as drawn at the track width `width` and the current progress.
    QList<Segment> segments(qreal width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    int m_good;
    int m_mid;
    int m_bad;
    int m_total;
    bool m_shown = false;
    AnimationController *m_fill;
};

// Three stars of `size` px without gaps in Hub::surfaceHi, and over them the same stars in
// Hub::gold revealed from the left to the filled share. Its accessible name is 3 × fraction with one
// decimal and a point, then " of 3 stars" in the current language.
class StarMeter : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal kSize = 16;

    explicit StarMeter(qreal fraction, qreal size = kSize, QWidget *parent = nullptr);

    void setFraction(qreal fraction);
    // 0 for NaN, else clamp(fraction, 0, 1).
    qreal fraction() const { return m_fraction; }
    qreal progress() const;
    // "1.5 de 3 estrelas" / "1.5 of 3 stars" / "1.5 de 3 estrellas".
    static QString labelFor(qreal fraction);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    qreal m_fraction;
    qreal m_size;
    bool m_shown = false;
    AnimationController *m_fill;
};

// A 36 × 36 box with 12-px corners in the outcome's soft fill holding the given icon, else the
// outcome's letter in the current language, else (pending) a clock.
class ResultBadge : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSize = 36;

    explicit ResultBadge(WarOutcome outcome, const QString &icon = {}, QWidget *parent = nullptr);

    WarOutcome outcome() const { return m_outcome; }
    // "V"/"W"/"V", "D"/"L"/"D", "E"/"D"/"E"; empty for pending.
    static QString letter(WarOutcome outcome);
    static QColor fill(WarOutcome outcome);
    static QColor color(WarOutcome outcome);
    // What the badge shows: the icon's name, the letter, or the clock's name.
    QString content() const;

    QSize sizeHint() const override { return {kSize, kSize}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    WarOutcome m_outcome;
    QString m_icon;
};

// A change written by the caller (sign and unit included) in AppText::caption strong: Hub::good
// when good, Hub::bad when not, Hub::textDim when unknown.
class DeltaText : public QWidget {
    Q_OBJECT

public:
    DeltaText(const QString &text, std::optional<bool> isGood, QWidget *parent = nullptr);

    QColor color() const;
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    std::optional<bool> m_isGood;
};

// own "x" opponent on one baseline: the scores in Lilita at `size`, the x in the dim caption with
// 5 px on each side. Coloured: own in Hub::accent, opponent in Hub::info; else both Hub::text.
class ScoreText : public QWidget {
    Q_OBJECT

public:
    ScoreText(const QString &own, const QString &opponent, bool colored, qreal size, QWidget *parent = nullptr);

    const QString &own() const { return m_own; }
    const QString &opponent() const { return m_opponent; }
    QColor ownColor() const;
    QColor opponentColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_own;
    QString m_opponent;
    bool m_colored;
    qreal m_size;
};

// A rounded status label (padding 10 × 5, corners 8) in the tone's fill; the live tone leads with a
// 7-px dot.
class StatusPill : public QWidget {
    Q_OBJECT

public:
    StatusPill(const QString &text, PillTone tone, QWidget *parent = nullptr);

    static QColor fill(PillTone tone);
    static QColor color(PillTone tone);
    bool hasDot() const { return m_tone == PillTone::live; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    PillTone m_tone;
};
