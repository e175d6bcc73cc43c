#pragma once

// Runs code once a widget has painted for the first time, on its context's thread just after that
// paint's event (a queued call). Nothing runs when the widget or the context goes first.

#include <functional>

class QObject;
class QWidget;

void afterFirstPaint(QWidget *widget, QObject *context, std::function<void()> run);
