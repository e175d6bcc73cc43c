#pragma once

// The building blocks every card and tab of the ranked league screen draws from. They hold no state
// of their own and only lay out what they are given; names that other screens also use live in
// this namespace.
//
//   Card         hub card: [title / subtitle ……… actions (download) (maximize)]   tools only with a
//                           body                                                    maximize action or
//                                                                                   in fullscreen
//   SectionTitle title (title style) · subtitle (caption, one line …) [icon]
//   InfoLine     [icon accent] text (body 12, wraps)
//   Empty        centred text (body 12, textDim)
//   ErrorState   cloud-off icon, "Could not load the league.", message, [↻ Try again]
//   Pager        [← Previous]   i/n   [Next →]

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class ChartCapture;
class CardMaximizeButton;
class QAbstractButton;
class QScrollArea;
class QVBoxLayout;
class TextLabel;

namespace ranked_league_screen {

using Action = std::function<void()>;
using TextFn = std::function<QString()>;

class Card : public QWidget {
    Q_OBJECT

public:
    struct Fields {
        TextFn title;
        TextFn subtitle;          // empty: none
        QWidget *body = nullptr;  // owned
        Action maximize;          // empty: none
        QList<QWidget *> actions; // owned; shown only with the tools
        bool fullscreen = false;
        bool fill = false;
        QString captureName;
    };

    explicit Card(Fields fields, QWidget *parent = nullptr);

    bool showsTools() const { return m_tools; }
    ChartCapture *capture() const { return m_capture; }
    CardMaximizeButton *toolButtons() const { return m_buttons; }
    QWidget *body() const { return m_body; }

private:
    bool m_tools;
    QWidget *m_body;
    ChartCapture *m_capture = nullptr;
    CardMaximizeButton *m_buttons = nullptr;
};

class SectionTitle : public QWidget {
    Q_OBJECT

public:
    SectionTitle(TextFn title, TextFn subtitle, const QString &icon = {}, QWidget *parent = nullptr);
};

class InfoLine : public QWidget {
    Q_OBJECT

public:
    InfoLine(const QString &icon, TextFn text, QWidget *parent = nullptr);
};

class Empty : public QWidget {
    Q_OBJECT

public:
    explicit Empty(TextFn text, QWidget *parent = nullptr);
    TextLabel *label() const { return m_label; }

private:
    TextLabel *m_label;
};

class ErrorState : public QWidget {
    Q_OBJECT

public:
    ErrorState(const QString &message, Action retry, QWidget *parent = nullptr);
    QAbstractButton *retryButton() const { return m_retry; }
    bool showsMessage() const { return m_message != nullptr; }

private:
    QAbstractButton *m_retry;
    TextLabel *m_message = nullptr;
};

class RankedPreparingNote : public QWidget {
    Q_OBJECT

public:
    explicit RankedPreparingNote(QWidget *parent = nullptr);
    static QString text();

protected:
    void paintEvent(QPaintEvent *event) override;
};

class Pager : public QWidget {
    Q_OBJECT

public:
    using PageFn = std::function<void(int)>;
    Pager(int index, int count, PageFn onPage, QWidget *parent = nullptr);

    // Null when absent (first or last page).
    QAbstractButton *previousButton() const { return m_previous; }
    QAbstractButton *nextButton() const { return m_next; }
    QString positionText() const;
    // The "Previous" or "Next" button.
    static QAbstractButton *button(bool forward, QWidget *parent = nullptr);

private:
    int m_index;
    int m_count;
    QAbstractButton *m_previous = nullptr;
    QAbstractButton *m_next = nullptr;
};

// Marks a page of the tabs with whether it is the one in view; of() answers for the nearest
// enclosing marker, true without one.
class TabActive : public QWidget {
    Q_OBJECT

public:
    TabActive(bool active, QWidget *child, QWidget *parent = nullptr);
    bool isActive() const { return m_active; }
    void setActive(bool active);
    static bool of(const QWidget *context);

signals:
    void activeChanged(bool active);

private:
    bool m_active;
};

// The body of a chart card in the fullscreen page: the chart beside a side panel when wide
// (W > 1.15 H and W ≥ 560), else above the details (at most 0.38 H tall).
class ExpandedChartBody : public QWidget {
    Q_OBJECT

public:
    ExpandedChartBody(QWidget *chart, QList<QWidget *> details, QWidget *parent = nullptr);
    bool isWide() const { return m_wide; }
    static bool wideFor(const QSize &size);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_chart;
    QScrollArea *m_details;
    bool m_wide = false;
};

// Opens the shared fullscreen page with the card at the width the page gives it.
void openFullscreen(QWidget *context, std::function<QWidget *()> card, TextFn title, TextFn subtitle = {});
// Opens the fullscreen chart page with the content under the title.
void openChartFullscreen(QWidget *context, std::function<QWidget *()> content, TextFn title);

} // namespace ranked_league_screen
