#pragma once

// The top of the view tree. It shows the application of the current session and can throw the
// whole application away and rebuild it from a fresh session after the user cleared all data:
// the restart is reachable through the process-wide rootRestart() slot while the root lives.

#include "main/app_session.h"
#include "main/velloran_app.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class AppIntro;

class VelloranRoot : public QWidget {
    Q_OBJECT

public:
    // Wipes every stored value of the application (the reset's work).
    using Wipe = std::function<QCoro::Task<void>()>;

    VelloranRoot(std::shared_ptr<AppSession> session, AppSession::SplashLoader loadSplash,
                 Wipe wipe, VelloranApp::HomeBuilder home, QWidget *parent = nullptr);
    ~VelloranRoot() override;

    // A second request while one runs returns at once.
    QCoro::Task<void> restart();

    int generation() const { return m_generation; }
    bool restarting() const { return m_restarting; }
    // None while a restart runs.
    AppSession *session() const { return m_session.get(); }
    VelloranApp *app() const { return m_app; }
    IntroSplash *splash() const { return m_splash.get(); }
    // The intro over the application while it runs; none before or after.
    AppIntro *intro() const;

    static constexpr qreal kSplashSize = 192;
    static constexpr int kIntroFlightMs = 2200;
    static constexpr int kIntroHoldMs = 3000;
    // The application comes under the intro after its first frame on screen, or this long after
    // the root at the latest.
    static constexpr int kAppUnderIntroLatestMs = 500;

signals:
    // After a restart, once the new session's tree is shown.
    void restarted();
    // The first screen's own content has been laid out (under the intro while it plays).
    void contentLaidOut();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // underIntro: the application is built after the intro's first frame.
    void buildApp(bool underIntro = false);
    void makeApp();

    std::shared_ptr<AppSession> m_session;
    AppSession::SplashLoader m_loadSplash;
    Wipe m_wipe;
    VelloranApp::HomeBuilder m_home;
    QPointer<VelloranApp> m_app;
    QPointer<AppIntro> m_intro;
    int m_generation = 0;
    std::shared_ptr<IntroSplash> m_splash;
    bool m_restarting = false;
};
