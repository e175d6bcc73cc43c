/*
 * Builds the view of one session and keeps it in step with the settings. The constructor and each
 * change of the settings go through applySettings(), which compares the new values with the
 * remembered ones, updates the process-wide palette, language and text scale, and then tells the
 * views. A change between light and dark also lays a picture of the old look over the page and
 * fades it out.
 */
#include "main/velloran_app.h"

#include "core/l10n.h"
#include "core/palette_flag.h"
#include "main/app_session.h"
#include "main/qt_translations.h"
#include "services/links/share_service.h"
#include "state/app_settings_state.h"
#include "ui/design/animation.h"
#include "ui/design/app_palette.h"
#include "ui/design/app_text.h"
#include "ui/design/app_theme.h"
#include "ui/design/ui_events.h"
#include "ui/nav/overlay_host.h"
#include "ui/ranked/ranked_league_screen.h"
#include "ui/sheets/share_modal.h"
#include "ui/widgets/themed_tooltip.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QResizeEvent>

namespace {

// The last frame of the old theme, fading out over the new one.
class ThemeFade : public QWidget {
public:
    // Covers the parent, lets the mouse through to the views below and deletes itself when the
    // animation finishes, so the owner may hold it only through a pointer that clears itself.
    ThemeFade(QPixmap frame, QWidget *parent) : QWidget(parent), m_frame(std::move(frame))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_controller = new AnimationController(VelloranApp::kThemeFadeMs, this);
        connect(m_controller, &AnimationController::valueChanged, this, [this] { update(); });
        connect(m_controller, &AnimationController::finished, this, &QObject::deleteLater);
        setGeometry(parent->rect());
        raise();
        show();
        m_controller->forward(anim::Curve::linear);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The picture fades as the animation advances: at a value of 0.25 it is drawn with opacity
        // 0.75.
        p.setOpacity(1 - m_controller->value());
        p.drawPixmap(0, 0, m_frame);
    }

private:
    QPixmap m_frame;
    AnimationController *m_controller;
};

} // namespace

VelloranApp::VelloranApp(AppSession &session, int generation, const HomeBuilder &home,
                         QWidget *parent)
    : QWidget(parent), m_session(session), m_generation(generation)
{
    setObjectName(QStringLiteral("velloran_app"));
    setAutoFillBackground(false);
    ThemedToolTips::install();
    ShareService::setSheetOpener(&ShareModal::show);
    ranked_league_screen::RankedLeagueScreen::installSlots();
    if (QGuiApplication::windowIcon().isNull())
        QGuiApplication::setWindowIcon(QIcon(QString::fromLatin1(kAppIconResource)));
    // Runs before the home page is built, so that its construction already finds the right
    // palette, language and text scale.
    applySettings(true);
    m_home = home(session, this);
    m_home->setGeometry(rect());
    // Created after the home page because a later sibling lies above an earlier one.
    m_overlay = new OverlayHost(this);
    connect(session.settings.get(), &AppSettingsState::changed, this,
            [this] { applySettings(false); });
}

VelloranApp::~VelloranApp() = default;

QLocale VelloranApp::localeFor(const QString &code)
{
    if (code == QLatin1String("en"))
        return QLocale(QLocale::English, QLocale::UnitedStates);
    if (code == QLatin1String("es"))
        return QLocale(QLocale::Spanish);
    return QLocale(QLocale::Portuguese, QLocale::Brazil);
}

qreal VelloranApp::systemTextScale()
{
    return 1.0;
}

void VelloranApp::applySettings(bool first)
{
    const AppSettingsState &settings = *m_session.settings;
    const bool light = settings.isLight();
    const QString language = settings.language();
    const qreal scale = settings.textScale(systemTextScale());
    // The remembered values start as dark, no language and scale 1. Without the first flag, a
    // session that starts dark would look unchanged and its theme would not be applied.
    const bool lightChanged = first || light != m_light;
    const bool languageChanged = first || language != m_language;
    const bool scaleChanged = first || scale != m_textScale;
    // Kept for the fade, since the member is overwritten on the next line.
    const bool wasLight = m_light;
    m_light = light;
    m_language = language;
    m_textScale = scale;

    if (lightChanged) {
        // The settings state writes the flag before it notifies; set it here too so that a
        // session whose settings failed to load still paints in its default look.
        PaletteFlag::setLight(light);
        if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
            AppTheme::current().apply(*app);
    }
    if (languageChanged) {
        QLocale::setDefault(localeFor(language));
        L10n::setLang(language);
        qt_translations::apply(language);
    }
    if (scaleChanged)
        AppText::setTextScale(scale);
    // During construction there is no home page yet to fade or repaint.
    if (first)
        return;
    // The old look is grabbed before paletteChanged is sent, while the listeners have not yet
    // reacted to the new palette. A hidden view changes without a fade.
    if (lightChanged && isVisible())
        startThemeFade(wasLight);
    // The signals come after all three settings are in force, so a listener to one of them already
    // reads the new values of the others.
    if (lightChanged)
        emit UiEvents::instance().paletteChanged();
    if (languageChanged)
        emit UiEvents::instance().languageChanged();
    if (scaleChanged)
        emit UiEvents::instance().textScaleChanged();
    // Every view reads the palette, texts and styles when it paints.
    for (QWidget *w : findChildren<QWidget *>())
        w->update();
    // findChildren() leaves out the view itself.
    update();
}

void VelloranApp::startThemeFade(bool wasLight)
{
    // A second change during a fade removes the running one first, or its half-faded picture would
    // be part of the new grab.
    if (m_fade)
        delete m_fade;
    // Paint the frame as it was: the old palette, for this one grab.
    AppPalette::setPaintOverride(wasLight ? &AppPalette::light() : &AppPalette::dark());
    // grab() paints the view and its children before it returns, so the override is needed just
    // for this call and is lifted right after it.
    const QPixmap frame = grab();
    AppPalette::setPaintOverride(nullptr);
    m_fade = new ThemeFade(frame, this);
}

void VelloranApp::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_home)
        m_home->setGeometry(rect());
    // Null once the fade has deleted itself.
    if (m_fade)
        m_fade->setGeometry(rect());
}
