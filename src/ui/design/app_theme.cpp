/*
 * Maps one palette's packed ARGB values onto colour roles, then hands part of those roles to Qt as
 * the application palette and default font. The mapping reads nothing but the palette it is given,
 * so a theme is a snapshot: after a palette change it has to be built and applied again.
 * Brightness decides a few roles, where dark palettes lead with gold and light ones with accent.
 */
#include "ui/design/app_theme.h"

#include "ui/design/text_style.h"

#include <QApplication>
#include <QPalette>

namespace {

QColor c(QRgb v)
{
    return QColor::fromRgba(v);
}

// Replaces the colour's opacity (0 to 1) instead of scaling it, so a translucent input also ends
// at a.
QColor alpha(QColor col, qreal a)
{
    col.setAlphaF(float(a));
    return col;
}

} // namespace

AppTheme AppTheme::of(const AppPalette &p)
{
    AppTheme t;
    t.dark = !p.isLight;
    t.primary = t.dark ? c(p.gold) : c(p.accent);
    t.onPrimary = t.dark ? c(0xFF111114) : QColor(Qt::white);
    t.primaryContainer = c(p.accentLight);
    t.onPrimaryContainer = c(p.text);
    t.secondary = c(p.info);
    t.onSecondary = Qt::white;
    t.error = c(p.bad);
    t.onError = Qt::white;
    t.surface = c(p.surface);
    t.onSurface = c(p.text);
    t.surfaceContainerLow = c(p.bg);
    t.surfaceContainer = c(p.surface);
    t.surfaceContainerHigh = c(p.surface);
    t.surfaceContainerHighest = c(p.surfaceHi);
    t.onSurfaceVariant = c(p.textDim);
    t.outline = c(p.outline);
    t.outlineVariant = c(p.outline);
    t.scaffold = c(p.bg);
    t.canvas = c(p.bg);
    t.divider = c(p.outline);
    t.splash = alpha(c(p.gold), 0.16);
    t.highlight = alpha(c(p.gold), 0.08);
    t.icon = c(p.text);
    t.appBarBackground = c(p.bg);
    t.appBarForeground = c(p.text);
    t.sheetBackground = c(p.bg);
    t.dialogBackground = c(p.bg);
    // Background and text follow the same test and must change together: a light palette gets a
    // black bar with onBand text, because its ordinary text colour is the one meant for bg and
    // surface. The tooltip pair below works the same way.
    t.snackBackground = t.dark ? c(p.surfaceHi) : QColor(Qt::black);
    t.snackAction = c(p.gold);
    t.snackText = t.dark ? c(p.text) : c(p.onBand);
    t.tooltipBackground = t.dark ? c(p.surfaceHi) : QColor(Qt::black);
    t.tooltipText = t.dark ? c(p.text) : c(p.onBand);
    t.progress = t.dark ? c(p.gold) : c(p.accent);
    t.switchThumbOn = c(0xFF111114);
    t.switchThumbOff = c(p.textDim);
    t.switchTrackOn = c(p.gold);
    t.switchTrackOff = c(p.surfaceHi);
    t.cursor = t.dark ? c(p.gold) : c(p.accent);
    return t;
}

void AppTheme::apply(QApplication &app) const
{
    QPalette pal;
    pal.setColor(QPalette::Window, scaffold);
    pal.setColor(QPalette::WindowText, onSurface);
    pal.setColor(QPalette::Base, surfaceContainerHighest);
    pal.setColor(QPalette::AlternateBase, surface);
    pal.setColor(QPalette::Text, onSurface);
    pal.setColor(QPalette::PlaceholderText, onSurfaceVariant);
    pal.setColor(QPalette::Button, surface);
    pal.setColor(QPalette::ButtonText, onSurface);
    // At 35 % opacity the field shows through the selection, which lets selected text keep the
    // onSurface colour.
    pal.setColor(QPalette::Highlight, alpha(primary, 0.35));
    pal.setColor(QPalette::HighlightedText, onSurface);
    pal.setColor(QPalette::ToolTipBase, tooltipBackground);
    pal.setColor(QPalette::ToolTipText, tooltipText);
    pal.setColor(QPalette::Link, primary);
    pal.setColor(QPalette::Mid, outline);
    pal.setColor(QPalette::Dark, outline);
    app.setPalette(pal);
    QFont font(fonts::kNunito);
    // A pixel size keeps the default independent of the screen's logical DPI. The bundled Nunito
    // faces must be registered before text is laid out, as Qt otherwise substitutes another family
    // silently.
    font.setPixelSize(15);
    font.setWeight(QFont::Medium);
    app.setFont(font);
}
