#pragma once

// The Group tab of the ranked league screen: where each member of the league group stands now or
// is expected to finish the week.
//
//   [preparation note]                          (group in preparation)
//   ┌ All <n> in the group ───────────────────┐
//   │ ▇▇▇▆▆▅▅▅▄▄▄▃▃▃▂▂▂▁▁  (bars, 64 px)        │
//   │ <p> promote · <k> still have 10+ · …     │
//   └──────────────────────────────────────────┘
//   [ Now | End of season ] (i)
//                                 ⌖ My position
//   explanation line, source legend             (end of season)
//   rows: rank · name / status / averages · value, cut lines between them (one painted list)

#include "services/ranked/ranked_group_logic.h"

#include <QList>
#include <QPointer>
#include <QStaticText>
#include <QWidget>

#include <functional>

class AnimationController;
class HubSegmented;
class KeyboardFocus;
class QAbstractButton;
class QScrollArea;
class QVBoxLayout;
class TextButton;
class TextLabel;

namespace ranked_league_screen {

// The bar overview: n bars in slots of width W / n resting on the bottom edge, each at least 3 px.
class GroupBarsPainter {
public:
    static constexpr qreal kMinBar = 3;
    static void paint(QPainter &p, const QRectF &rect, const QList<qreal> &fractions, const QList<QColor> &colors);
};

class GroupBars : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 64;
    explicit GroupBars(QWidget *parent = nullptr);
    // Repaints only when the lists differ from the ones shown.
    void setBars(QList<qreal> fractions, QList<ranked_group::Zone> zones);
    const QList<qreal> &fractions() const { return m_fractions; }
    int paintCount() const { return m_paints; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<qreal> m_fractions;
    QList<ranked_group::Zone> m_zones;
    int m_paints = 0;
};

// All member rows and the cut lines between them, painted by one widget from laid-out items whose
// texts are prepared once per layout. Hover repaints only the rows it leaves and enters. Tab gives
// the list focus; Up/Down move between rows and Space/Return open the focused member.
class GroupStandingsList : public QWidget {
    Q_OBJECT

public:
    using OpenFn = std::function<void(const QString &tag)>;

    static constexpr qreal kRowGap = 6;
    static constexpr qreal kLineHeight = 28;

    struct Row {
        RankedStanding standing;
        int rank = 1;
        qint64 value = 0;
        bool own = false;
        bool uncertain = false;
        QString sourceIcon;
        QString sourceName;
        QString status;
        bool averages = false;
    };

    explicit GroupStandingsList(OpenFn open, QWidget *parent = nullptr);

    void setRows(QList<Row> rows, std::optional<int> promotionAfter, std::optional<int> demotionAfter);
    const QList<Row> &rows() const { return m_rows; }
    // The row's rectangle in the list; empty for an index outside the rows.
    QRectF rowRect(int index) const;
    int ownIndex() const;
    int hoveredIndex() const { return m_hovered; }
    int focusedIndex() const { return m_focused; }
    // The cut lines laid out now: their label and the index of the row they follow.
    QList<std::pair<QString, int>> cutLines() const;
    int paintCount() const { return m_paints; }
    // Paints the rows and lines meeting `clip` (the widget's paint, also the benchmark's).
    void paintRows(QPainter &p, const QRectF &clip) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct Item {
        int row = -1;      // -1 for a cut line
        bool promotion = false;
        QRectF rect;
        QStaticText rank, name, status, averagesA, averagesD, value;
        QRectF sourceIcon;
        QPointF statusAt, averagesAt;
        bool prepared = false;
    };
    // Rectangles only; the texts are prepared by prepare() when a row is first painted.
    qreal layoutItems(qreal width, QList<Item> *out) const;
    void prepare(Item &item) const;
    void relayout();
    int itemAt(const QPointF &at) const;
    void setHovered(int row);
    void setFocused(int row);
    void updateRow(int row);

    OpenFn m_open;
    QList<Row> m_rows;
    std::optional<int> m_promotionAfter;
    std::optional<int> m_demotionAfter;
    mutable QList<Item> m_items;
    QList<int> m_itemOfRow;
    int m_hovered = -1;
    int m_pressed = -1;
    int m_focused = -1;
    KeyboardFocus *m_focus;
    int m_paints = 0;
};

class RankedGroupPanel : public QWidget {
    Q_OBJECT

public:
    using OpenRival = std::function<void(const QString &tag)>;
    static constexpr int kScrollMs = 350;
    static constexpr qreal kScrollAnchor = 0.4;

    RankedGroupPanel(ranked_group::Inputs inputs, OpenRival openRival, QWidget *parent = nullptr);
    ~RankedGroupPanel() override;

    // New inputs from a refreshed overview; the view choice stays.
    void setInputs(ranked_group::Inputs inputs);
    const ranked_group::Inputs &inputs() const { return m_in; }
    bool atEnd() const { return m_atEnd; }
    void setAtEnd(bool atEnd);
    // Scrolls the enclosing list so the own row sits at 0.4 of its visible height; nothing without one.
    void goToMine();
    // The explanation dialog of the projection, in the window's overlay host.
    void showHow();
    // The scroll value goToMine aims at in the area, or nothing without an own row.
    std::optional<int> mineScrollTarget(const QScrollArea *area) const;

    HubSegmented *selector() const { return m_selector; }
    QAbstractButton *infoButton() const { return m_info; }
    TextButton *myPositionButton() const { return m_mine; }
    GroupBars *bars() const { return m_bars; }
    GroupStandingsList *list() const { return m_list; }
    TextLabel *explanation() const { return m_explanation; }
    QWidget *legend() const { return m_legend; }
    QWidget *countsLine() const { return m_counts; }

private:
    void build();
    void refresh();
    QScrollArea *enclosingArea() const;

    ranked_group::Inputs m_in;
    OpenRival m_openRival;
    bool m_atEnd;
    QVBoxLayout *m_column = nullptr;
    HubSegmented *m_selector = nullptr;
    QAbstractButton *m_info = nullptr;
    TextButton *m_mine = nullptr;
    GroupBars *m_bars = nullptr;
    GroupStandingsList *m_list = nullptr;
    TextLabel *m_explanation = nullptr;
    QWidget *m_legend = nullptr;
    QWidget *m_counts = nullptr;
    QWidget *m_content = nullptr;
    AnimationController *m_scroll;
    int m_scrollFrom = 0;
    int m_scrollTo = 0;
    QPointer<QScrollArea> m_scrollArea;
};

// The panel's content for the current inputs and view: the rows of the ordered standings.
QList<GroupStandingsList::Row> groupRows(const ranked_group::Inputs &in, bool atEnd);

} // namespace ranked_league_screen
