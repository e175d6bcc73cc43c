/*
 * Gives the application's top-level window its title, starting position and size.
 */
#include "ui/screens/main_window.h"

MainWindow::MainWindow(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Velloran"));
    setGeometry(kLeft, kTop, kWidth, kHeight);
}
