#include "main/velloran_root.h"

#include "services/root_restart.h"
#include "ui/intro/app_intro.h"
#include "ui/intro/intro_splash.h"

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QPainter>
#include <QTimer>

#include <chrono>

VelloranRoot::VelloranRoot(std::shared_ptr<AppSession> session,
                           AppSession::SplashLoader loadSplash, Wipe wipe,
                           VelloranApp::HomeBuilder home, QWidget *parent)
    : QWidget(parent), m_session(std::move(session)), m_loadSplash(std::move(loadSplash)),
      m_wipe(std::move(wipe)), m_home(std::move(home))
{
    setObjectName(QStringLiteral("velloran_root"));
    buildApp(true);
    QPointer<VelloranRoot> self(this);
    rootRestart() = [self]() -> QCoro::Task<void> {
        if (self)
            co_await self->restart();
    };
}

VelloranRoot::~VelloranRoot()
{
    rootRestart() = nullptr;
}

AppIntro *VelloranRoot::intro() const
{
    return m_intro.data();
}

void VelloranRoot::buildApp(bool underIntro)
{
    // A session with intro pictures opens with the intro over the application.
    const bool withIntro = m_session->intro && !m_session->intro->image.isNull();
    if (!withIntro) {
        makeApp();
        return;
    }
    m_intro = new AppIntro(m_session->intro, nullptr, kIntroFlightMs, kIntroHoldMs, this);
    // The intro's first frames are wholly black (unless motion is reduced), and its pieces look
    // for their cards only after the hold: the application is built after the first frame on
    // screen, so that the window shows at once.
    if (underIntro && !m_intro->reducedMotion()) {
        QPointer<VelloranRoot> self(this);
        const auto build = [self] {
            if (self && !self->m_app && self->m_session)
                self->makeApp();
        };
        connect(m_intro, &AppIntro::firstFrameShown, this, build);
        QTimer::singleShot(kAppUnderIntroLatestMs, this, build);
    } else {
        makeApp();
    }
    m_intro->show();
}

void VelloranRoot::makeApp()
{
    m_app = new VelloranApp(*m_session, m_generation, m_home, this);
    m_app->setGeometry(rect());
    m_app->show();
    if (m_intro) {
        m_intro->setApp(m_app);
        m_intro->raise();
    }
    // Its layout runs on the next turn of the loop, after the construction's own event.
    QPointer<VelloranRoot> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->m_app)
            return;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        emit self->contentLaidOut();
    });
}

QCoro::Task<void> VelloranRoot::restart()
{
    if (m_restarting)
        co_return;
    m_restarting = true;
    QPointer<VelloranRoot> self(this);

    // Copies: the operations run on even if the root goes meanwhile.
    const AppSession::SplashLoader loadSplash = m_loadSplash;
    const Wipe wipe = m_wipe;
    std::shared_ptr<IntroSplash> splash;
    try {
        splash = co_await loadSplash();
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Falha ao carregar a abertura: %1")
                                  .arg(QString::fromUtf8(e.what()));
    }
    if (!self)
        co_return;

    std::shared_ptr<AppSession> old = std::move(m_session);
    if (old)
        old->close();
    // Drop the whole tree (pages and sheets included) and show the black splash screen. The old
    // tree may be the caller (a button of the settings page): it goes after the current event.
    m_splash = splash;
    if (m_intro)
        delete m_intro;
    if (m_app) {
        m_app->hide();
        m_app->deleteLater();
    }
    update();

    // Let the frame end, so that the old tree is gone before any data goes.
    QTimer frame;
    frame.setSingleShot(true);
    for (int i = 0; i < 10 && self && m_app; ++i) {
        frame.start(0);
        co_await frame;
    }
    if (!self)
        co_return;
    old.reset();

    if (wipe)
        co_await wipe();
    if (!self)
        co_return;

    AppSession::Options options;
    options.intro = splash;
    options.withIntro = false;
    std::shared_ptr<AppSession> fresh = co_await AppSession::start(options);
    if (!self)
        co_return;
    m_session = std::move(fresh);
    m_splash.reset();
    ++m_generation;
    buildApp();
    update();
    m_restarting = false;
    emit restarted();
}

void VelloranRoot::paintEvent(QPaintEvent *)
{
    if (m_session)
        return;
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (m_splash && !m_splash->image.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF target(QPointF((width() - kSplashSize) / 2, (height() - kSplashSize) / 2),
                            QSizeF(kSplashSize, kSplashSize));
        p.drawImage(target, m_splash->image);
    }
}

void VelloranRoot::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_app)
        m_app->setGeometry(rect());
    if (m_intro)
        m_intro->setGeometry(rect());
}
