#pragma once

// One chart on a page of its own that gives it the whole window. A title bar in surface with a back
// arrow and a close cross (both close the page) around the title and an optional subtitle; below
// it the content, built for the area's size less 16 in both directions and shown in a vertical
// scroll area with 8 px of padding on every side. The content is built again when the area's size
// changes.
//
//   [←]  title (Hub::title 15)                      [×]    bar: kBarHeight, surface
//        subtitle (Hub::caption, textDim)
//   ┌ 8 ───────────────────────────────────────── 8 ┐
//   │   builder(area − 16)                          │      bg, scrolls vertically
//   └───────────────────────────────────────────────┘

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <functional>

class QScrollArea;

class FullscreenWidgetScreen : public QWidget {
    Q_OBJECT

public:
    using Builder = std::function<QWidget *(QSize size)>;
    using TextFn = std::function<QString()>;

    static constexpr int kBarHeight = 56;
    static constexpr int kPadding = 8;

    FullscreenWidgetScreen(TextFn title, Builder builder, TextFn subtitle = {}, QWidget *parent = nullptr);

    // Pushes the page (inside the usage screen "fullscreen_chart") over the context's window and
    // returns at once, without waiting for it to close.
    static void open(QWidget *context, Builder builder, TextFn title, TextFn subtitle = {});

    QWidget *backButton() const { return m_back; }
    QWidget *closeButton() const { return m_close; }
    QWidget *content() const { return m_content; }
    bool hasSubtitle() const { return bool(m_subtitle); }
    // The size the content was last built for.
    QSize builtFor() const { return m_builtFor; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();

    TextFn m_title;
    TextFn m_subtitle;
    Builder m_builder;
    QWidget *m_bar;
    QWidget *m_back;
    QWidget *m_close;
    QScrollArea *m_scroll;
    QPointer<QWidget> m_content;
    QSize m_builtFor;
};
