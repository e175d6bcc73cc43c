#pragma once

// The theme that the ready-made parts (dialogs, snack bars, switches, tooltips, sheets, progress
// indicators, text cursors) take their colours and shapes from, built from one palette.

#include "ui/design/app_palette.h"

#include <QColor>

class QApplication;

struct AppTheme {
    bool dark = false;
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, error, onError;
    QColor surface, onSurface, surfaceContainerLow, surfaceContainer, surfaceContainerHigh,
        surfaceContainerHighest, onSurfaceVariant, outline, outlineVariant;
    QColor scaffold, canvas, divider, splash, highlight, icon;
    QColor appBarBackground, appBarForeground;
    QColor sheetBackground;
    qreal sheetTopRadius = 28;
    QColor dialogBackground;
    qreal dialogRadius = 20;
    QColor snackBackground, snackAction, snackText;
    qreal snackRadius = 14;
    QColor tooltipBackground, tooltipText;
    qreal tooltipRadius = 8;
    QColor progress;
    QColor switchThumbOn, switchThumbOff, switchTrackOn, switchTrackOff;
    QColor cursor;

    static AppTheme of(const AppPalette &palette);
    // The theme of the palette in force.
    static AppTheme current() { return of(AppPalette::current()); }

    // Sets the application palette and default font (Nunito) from this theme, for the few
    // stock parts we use (text fields, scroll bars).
    void apply(QApplication &app) const;
};
