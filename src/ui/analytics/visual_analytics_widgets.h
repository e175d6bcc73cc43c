#pragma once

// The small pieces the analytics cards share: the defence figures of a clan, a player or a lineup,
// the change label under a figure, the one- and two-side figure boxes, the legend dot, the
// percentage-point change text, the frame every chart card of the analytics stands in.
//
//   ┌ chart card (ChartCapture "velloran") ──────────────────── [⤓][⤢] ┐  buttons −4, −4
//   │ [icon 20] 8 title (Hub.title 14)  [extras]          76 blank      │
//   │ body                                                              │  20 px inset
//   └───────────────────────────────────────────────────────────────────┘

#include "ui/widgets/staged_parts.h"
#include "ui/widgets/tap_surface.h"

#include <QColor>
#include <QLayout>
#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

struct ClanStatMetrics;
struct PlayerStatMetrics;
struct ClanMemberScouting;
class AnimationController;
class CardMaximizeButton;
class ChartCapture;
class QVBoxLayout;
class TextLabel;

struct DefenseNumbers {
    qint64 defenses = 0;
    qint64 holds = 0;
    double starsConceded = 0;
    double destructionConceded = 0;

    static DefenseNumbers clan(const ClanStatMetrics &m);
    static DefenseNumbers player(const PlayerStatMetrics &m);
    // Sums, with the averages weighted by each member's defences.
    static DefenseNumbers lineup(const QList<ClanMemberScouting> &members);

    bool operator==(const DefenseNumbers &) const = default;
};

namespace visual_analytics_widgets {

using Format = std::function<QString(double)>;

struct ChangeText {
    QString text;
    QColor color;
};

// "+" or "−" and the format of |current − previous|, good or bad by the direction; none without a
// previous value or for a change below 0.05.
std::optional<ChangeText> change(std::optional<double> previous, const Format &format, bool higherIsBetter,
                                 double current);
// The change as a label (strong caption), or nullptr.
QWidget *changeLabel(std::optional<double> previous, const Format &format, bool higherIsBetter, double current);

// "+1.5 pp" / "−3.5 pp": the sign ("+" from 0 up), |x| with one decimal.
QString fmtDelta(double x);

// Without fill the children as they are; with fill one element that takes the remaining height of
// the enclosing column and centres them vertically.
QList<QWidget *> fillBody(bool fill, const QList<QWidget *> &children);

// A box exactly `height` high around a chart.
QWidget *chartBox(QWidget *child, int height);

// "No war data in period".
QString noWarData();

// The empty state of a chart card: a faded icon (36 px), 8 px and the text, centred in a box of
// that height.
QWidget *emptyState(const QString &icon, std::function<QString()> text, int height, const QString &name);

// A full-screen copy of a card, at most maxWidth wide, centred in the offered width.
QWidget *centred(QWidget *card, QSize offered, int maxWidth);

// A 10 px disc in a colour read at paint time (the side marks of compare mode).
QWidget *disc(std::function<QColor()> color);

// The side that wins a two-side figure: 0 the first, 1 the second, none on a tie (below 0.05).
std::optional<int> winner(double first, double second, bool higherIsBetter);

} // namespace visual_analytics_widgets

// A figure of one side: the value (large number text), its change, the label.
class PredictiveKpiBox : public QWidget {
    Q_OBJECT

public:
    PredictiveKpiBox(const QString &value, const QString &label, QColor valueColor, QWidget *change = nullptr,
                     QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A figure of two sides, accent and info, the winner starred and the loser faded.
class CompareKpiBox : public QWidget {
    Q_OBJECT

public:
    struct Fields {
        QString label;
        double first = 0;
        double second = 0;
        visual_analytics_widgets::Format format;
        bool higherIsBetter = true;
        std::optional<double> previousFirst;
        std::optional<double> previousSecond;
    };

    explicit CompareKpiBox(Fields fields, QWidget *parent = nullptr);

    // New figures in the same box: its texts change in place.
    void setFields(Fields fields);
    std::optional<int> winner() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void apply();

    Fields m_fields;
    TextLabel *m_values[2] = {nullptr, nullptr};
    // Hidden without a change.
    TextLabel *m_changes[2] = {nullptr, nullptr};
    TextLabel *m_label = nullptr;
    // The style each value and change was given last: -1 none yet.
    int m_valueLook[2] = {-1, -1};
    int m_changeLook[2] = {-1, -1};
};

// A small rounded square in a colour and its label (body, textDim), no wider than needed.
class LegendDot : public QWidget {
    Q_OBJECT

public:
    LegendDot(QColor color, std::function<QString()> label, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QString label() const { return m_label(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QColor m_color;
    std::function<QString()> m_label;
};

// The frame of an analytics chart card.
class AnalyticsCard : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPadding = 20;
    static constexpr int kButtonsRoom = 76;
    static constexpr int kButtonsOutside = 4;

    struct Fields {
        QString icon;
        qreal iconSize = 20;
        std::function<QString()> title;
        // Beside the title (chips of a duel); owned.
        QList<QWidget *> titleExtras;
        // The maximise action; none in the full-screen copy.
        std::function<void()> maximize;
        bool fullscreen = false;
        // The title wraps over several lines (else it is cut with an ellipsis).
        bool wrapTitle = true;
        // Without a capture frame (a card that is never shared).
        bool capture = true;
        // The body takes the card's spare height (it fills a shared row); otherwise the spare
        // height stays under the body.
        bool fill = false;
    };

    explicit AnalyticsCard(Fields fields, QWidget *parent = nullptr);
    // A card that fills host (the card's own widget), laid out in it without margins.
    static AnalyticsCard *in(QWidget *host, Fields fields);

    // The column under the title row.
    QVBoxLayout *body() const { return m_body; }
    CardMaximizeButton *buttons() const { return m_buttons; }
    ChartCapture *capture() const { return m_capture; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeButtons();

    QVBoxLayout *m_body;
    QWidget *m_frame = nullptr;
    CardMaximizeButton *m_buttons = nullptr;
    ChartCapture *m_capture = nullptr;
};

// A pill chip of the analytics cards: an icon or a small square in the chip's colour, the label,
// then optionally a value in the colour and a note. Selected: the colour at 18 % behind a 1.6 px
// border in the colour; otherwise clear behind a 1 px outline. Inert without a tap action.
class PillChip : public TapSurface {
    Q_OBJECT

public:
    struct Fields {
        QString icon;       // empty: a 10 px square in the colour, unless noMark
        bool noMark = false;
        std::function<QString()> label;
        QString value;      // Hub.title 11 in the colour; empty: none
        QString note;       // Hub.body 10 textDim; empty: none
        QColor color;
        bool selected = false;
        // The content at 45 % opacity.
        bool dimmed = false;
        // The label in the colour when selected (framed toggles) instead of the text colour.
        bool labelInColor = false;
        // How long a change of the selection takes (0: at once).
        int changeMs = 0;
        TapFn onTap;
    };

    explicit PillChip(Fields fields, QWidget *parent = nullptr);

    bool isSelected() const { return m_fields.selected; }
    // 0 not selected, 1 selected, between while the selection changes.
    qreal selection() const;
    void setSelected(bool selected);
    QString labelText() const { return m_fields.label ? m_fields.label() : QString(); }
    const Fields &fields() const { return m_fields; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Fields m_fields;
    AnimationController *m_selection;
};

// Two or more cards side by side, sharing the width by their weights and the height of the
// tallest, from `breakpoint` pixels of width; stacked with `gap` between them below it.
class SideBySideLayout : public QLayout {
public:
    static constexpr int kBreakpoint = 680;

    explicit SideBySideLayout(QWidget *parent = nullptr, int breakpoint = kBreakpoint, int gap = 12);
    ~SideBySideLayout() override;

    void addWidget(QWidget *w, int weight);
    bool isWide() const { return m_wide == 1; }
    // Called on the first placement and whenever a new width crosses the breakpoint.
    std::function<void(bool wide)> onWideChanged;
    bool wideFor(int width) const { return width >= m_breakpoint; }

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

private:
    int place(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    QList<int> m_weights;
    int m_breakpoint;
    int m_gap;
    // -1 before the first placement.
    int m_wide = -1;
};
