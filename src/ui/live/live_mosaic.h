#pragma once

// The mosaic of the live board: one square per shown mosaic square, fitted to the space, each
// holding its war's compact card or, when empty, the list of unplaced wars to choose from. A square
// is dragged by press-and-move and carries its live key; every square accepts a dropped key. Cards
// come from the injected factory and are kept per live key across rebuilds, so a card (and the
// tracker behind it) lives on when its war moves to another square.

#include "services/live/live_board_state.h"

#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class RegionFocus;
class QVBoxLayout;

using LiveCardFactory = std::function<QWidget *(const LiveEntry &, LiveCardMode)>;

namespace live_mosaic {
// The MIME type of a dragged war: its live key as UTF-8.
inline const QString kLiveKeyMime = QStringLiteral("application/x-velloran-live-key");
// The pill that follows the pointer while a war is dragged.
// With a backdrop the picture is opaque: its shadow and corners are laid on that colour, for desktops
// that show a drag's transparent pixels as a rectangle.
QPixmap dragPill(const QString &title, qreal devicePixelRatio, std::optional<QColor> backdrop = std::nullopt);
} // namespace live_mosaic

// One badge of an option row: caption text in small rounded corners, tinted by a colour or neutral.
class LiveMosaicBadge : public QWidget {
    Q_OBJECT

public:
    using ColorFn = std::function<QColor()>;
    LiveMosaicBadge(const QString &text, ColorFn color = {}, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    ColorFn m_color;
};

// One unplaced war in an empty square: state icon, title, badges and a plus; a tap places it.
class LiveMosaicOption : public QWidget {
    Q_OBJECT

public:
    LiveMosaicOption(const LiveEntry &entry, const std::optional<LiveWar> &boardWar, std::function<void()> onTap,
                     QWidget *parent = nullptr);
    const LiveEntry &entry() const { return m_entry; }
    QList<LiveMosaicBadge *> badges() const { return m_badges; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    LiveEntry m_entry;
    qreal m_titleRight = 0;
    std::function<void()> m_onTap;
    QList<LiveMosaicBadge *> m_badges;
    bool m_hovered = false;
    RegionFocus *m_keys = nullptr;
};

// One square of the mosaic, empty or holding a war's card.
class LiveMosaicSquare : public QWidget {
    Q_OBJECT

public:
    // card is the war's compact card (taken over as a child) or null for an empty square.
    LiveMosaicSquare(LiveBoardState &state, int index, std::optional<LiveEntry> entry, QWidget *card,
                     QWidget *parent = nullptr);

    int index() const { return m_index; }
    const std::optional<LiveEntry> &entry() const { return m_entry; }
    QWidget *card() const { return m_card; }
    // Gives the card back (unparented from the square) so that a rebuild can keep it.
    QWidget *takeCard();
    bool dragHovered() const { return m_dragHover; }
    bool dragging() const { return m_dragging; }
    // Close control: empties an occupied square, removes an empty one (3 or more squares).
    QRect closeRect() const;
    bool hasClose() const;
    QList<LiveMosaicOption *> options() const;
    // The drawing factor of the compact card.
    void setScale(qreal scale);

signals:
    // A press-and-move began dragging this square's war.
    void dragStarted(const QString &key);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void startDrag();
    void layoutChildren();

    LiveBoardState &m_state;
    int m_index;
    std::optional<LiveEntry> m_entry;
    QPointer<QWidget> m_card;
    QScrollArea *m_list = nullptr;
    QWidget *m_listBody = nullptr;
    qreal m_scale = 1;
    std::optional<QPoint> m_pressAt;
    bool m_pressOnClose = false;
    bool m_dragHover = false;
    bool m_dragging = false;
    QPixmap m_dragPicture;
};

// The board of squares. Rebuilds on the state's changes; lays its squares out by the grid fit.
class LiveMosaicBoard : public QWidget {
    Q_OBJECT

public:
    LiveMosaicBoard(LiveBoardState &state, LiveCardFactory factory, QWidget *parent = nullptr);
    ~LiveMosaicBoard() override;

    // The squares shown, in board order.
    const QList<LiveMosaicSquare *> &squares() const { return m_squares; }
    LiveMosaicSquare *squareOfSlot(int index) const;
    // The card kept for a live key, if any.
    QWidget *cardOf(const QString &key) const { return m_cards.value(key); }
    const live_board::GridFit &fit() const { return m_fit; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    // The natural height: as many design-size cards per row as fit.
    int heightForWidth(int width) const override;

public slots:
    // Rebuilds at once; changes of the state rebuild on the next turn of the loop (a drop runs
    // inside the drag's own loop, under the square that started it).
    void rebuild();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();
    void scheduleRebuild();

    LiveBoardState &m_state;
    LiveCardFactory m_factory;
    bool m_rebuildPending = false;
    QList<LiveMosaicSquare *> m_squares;
    QHash<QString, QPointer<QWidget>> m_cards;
    live_board::GridFit m_fit;
};

// The round "Add square" control; the overlay places it while the mosaic fits and can add.
class LiveMosaicAddButton : public QWidget {
    Q_OBJECT

public:
    explicit LiveMosaicAddButton(LiveBoardState &state, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    LiveBoardState &m_state;
    bool m_hovered = false;
    RegionFocus *m_keys = nullptr;
};
