#pragma once

#include <QWidget>

// The one top-level window of the application. It hosts one content view filling it and reports
// the application's lifecycle: visible and not minimised is resumed (losing focus is not going to
// the background), minimised or hidden is paused.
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

private:
    void reportLifecycle();

    QWidget *m_content = nullptr;
    bool m_firstFrame = false;
};
