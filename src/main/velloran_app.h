#pragma once

// The application view of one session: its theme (with a 200 ms cross-fade on a change), its
// language and locale, its text scale, the window-level overlay for pages, sheets, dialogs and
// snack bars, and the home page. It follows the settings: every change applies at once.

#include <QLocale>
#include <QPointer>
#include <QWidget>

#include <functional>

struct AppSession;
class OverlayHost;

class VelloranApp : public QWidget {
    Q_OBJECT

public:
    // Builds the home page of a session inside the given parent.
    using HomeBuilder = std::function<QWidget *(AppSession &session, QWidget *parent)>;

    VelloranApp(AppSession &session, int generation, const HomeBuilder &home,
                QWidget *parent = nullptr);
    ~VelloranApp() override;

    int generation() const { return m_generation; }
    QWidget *home() const { return m_home; }
    OverlayHost *overlay() const { return m_overlay; }

    // "en" gives English (United States), "es" Spanish, anything else Portuguese (Brazil).
    static QLocale localeFor(const QString &languageCode);
    // The platform's text scale: the size it gives to 14 logical pixels, divided by 14. The
    // desktop scales with the screen's pixel ratio, not the text, so this is 1.
    static qreal systemTextScale();

    static constexpr int kThemeFadeMs = 200;
    // The brand icon every window of the application carries.
    static constexpr const char *kAppIconResource = ":/assets/brand/app_icon.png";

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applySettings(bool first);
    void startThemeFade(bool wasLight);

    AppSession &m_session;
    int m_generation;
    QWidget *m_home = nullptr;
    OverlayHost *m_overlay = nullptr;
    QPointer<QWidget> m_fade;
    bool m_light = false;
    QString m_language;
    qreal m_textScale = 1;
};
