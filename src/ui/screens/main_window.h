#pragma once

#include <QWidget>

// The one top-level window of the application.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 720;
    static constexpr int kLeft = 10;
    static constexpr int kTop = 10;

    explicit MainWindow(QWidget *parent = nullptr);
};
