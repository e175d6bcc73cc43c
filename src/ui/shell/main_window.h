#pragma once

#include <QWidget>

// The application's view: a top-level window of its own, or the content of the program's window. It
// hosts one content view filling it and reports the application's lifecycle from its top-level
// window: visible and not minimised is resumed (losing focus is not going to the background),
// minimised or hidden is paused.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 720;
    static constexpr int kLeft = 10;
    static constexpr int kTop = 10;

    explicit MainWindow(QWidget *parent = nullptr);

    // Takes ownership; replaces the previous content.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

signals:
    // Once, after the first frame was painted.
    void firstFramePainted();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reportLifecycle();
    void watchTopLevel();

    QWidget *m_content = nullptr;
    QWidget *m_watchedTopLevel = nullptr;
    bool m_firstFrame = false;
};
