/*
 * Picks the switch that callers get and implements it for Windows and for the session bus. An
 * override wins; otherwise one platform object is made on first need and kept. The bus version
 * records the wanted state at once and lets the asynchronous reply catch up with it, so at most
 * one Inhibit call is in flight per object. Neither the override pointer nor the bus state is
 * locked.
 */
#include "platform/keep_awake.h"

#include <QCoreApplication>
#include <QDebug>

#include <memory>

#ifdef _WIN32
#include <windows.h>
#else
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

namespace {

KeepAwake *s_override = nullptr;

#ifdef _WIN32

class WindowsKeepAwake final : public KeepAwake {
public:
    bool set(bool on) override
    {
        // ES_CONTINUOUS keeps the request in force until the next call; alone it drops the display
        // request. Windows keeps this state per thread, so on and off must come from the same
        // thread.
        const EXECUTION_STATE flags = on ? (ES_CONTINUOUS | ES_DISPLAY_REQUIRED) : ES_CONTINUOUS;
        // The call returns the previous state, and zero only on failure.
        return SetThreadExecutionState(flags) != 0;
    }
    bool available() const override { return true; }
};

#else

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");

// Inhibit answers a cookie that UnInhibit hands back. The calls are asynchronous so that a slow
// desktop never holds up the interface; a release asked for while the inhibition is still on its
// way is sent as soon as the cookie arrives.
class ScreenSaverKeepAwake final : public KeepAwake {
public:
    explicit ScreenSaverKeepAwake(QDBusConnection bus) : m_bus(std::move(bus)) {}

    // True means that the bus is connected and the wish is recorded; a later error reply from the
    // desktop is only logged.
    bool set(bool on) override
    {
        if (!m_bus.isConnected())
            return false;
        if (on == m_wanted)
            return true;
        m_wanted = on;
        if (on) {
            // On, off, on before the first reply sends a single Inhibit: the off finds no cookie
            // to release, the second on finds the call pending, and the arriving cookie is kept
            // because the switch is wanted again.
            if (!m_pending && m_cookie == 0)
                inhibit();
        } else if (m_cookie != 0) {
            uninhibit();
        }
        return true;
    }
    bool available() const override { return m_bus.isConnected(); }

private:
    void inhibit()
    {
        QDBusMessage call =
            QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
        call << QCoreApplication::applicationName() << QStringLiteral("Guerra ao vivo");
        m_pending = true;
        // The watcher is a child of m_context, which is also the connection's context, so
        // destroying this object removes both and the lambda cannot run with a dangling this.
        auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), &m_context);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &m_context,
                         [this](QDBusPendingCallWatcher *w) {
                             w->deleteLater();
                             m_pending = false;
                             QDBusPendingReply<uint> reply = *w;
                             if (reply.isError()) {
                                 qDebug() << "Falha ao manter a tela ligada:" << reply.error().message();
                                 return;
                             }
                             m_cookie = reply.value();
                             // The switch was turned off while the reply was on its way; the
                             // cookie needed for the release is known only now.
                             if (!m_wanted)
                                 uninhibit();
                         });
    }

    void uninhibit()
    {
        QDBusMessage call =
            QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("UnInhibit"));
        call << m_cookie;
        // Zero stands for holding no inhibition. It is cleared after the message has taken the
        // value and without waiting for an answer, so the next switch-on asks for a new cookie.
        m_cookie = 0;
        m_bus.asyncCall(call);
    }

    QDBusConnection m_bus;
    QObject m_context;
    bool m_wanted = false;
    bool m_pending = false;
    uint m_cookie = 0;
};

#endif

std::unique_ptr<KeepAwake> makePlatformKeepAwake()
{
#ifdef _WIN32
    return std::make_unique<WindowsKeepAwake>();
#else
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Tested once: without a bus at first use, the process keeps the refusing switch from then on.
    if (bus.isConnected())
        return std::make_unique<ScreenSaverKeepAwake>(bus);
    return std::make_unique<NoKeepAwake>();
#endif
}

} // namespace

KeepAwake &KeepAwake::current()
{
    if (s_override)
        return *s_override;
    // Created behind the override check, so a test that installs its own switch first does not
    // open the session bus here.
    static std::unique_ptr<KeepAwake> s_platform = makePlatformKeepAwake();
    return *s_platform;
}

void KeepAwake::setCurrent(KeepAwake *keepAwake)
{
    s_override = keepAwake;
}

// Overrides nest by remembering the previous pointer, which may be null; they must end in reverse
// order, or an outer one would be undone too early.
ScopedKeepAwakeOverride::ScopedKeepAwakeOverride(KeepAwake &keepAwake) : m_previous(s_override)
{
    s_override = &keepAwake;
}

ScopedKeepAwakeOverride::~ScopedKeepAwakeOverride()
{
    s_override = m_previous;
}
