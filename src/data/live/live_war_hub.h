#pragma once

// The client of the service's live war push channel: one WebSocket connection while anybody listens,
// speaking the JSON hub protocol (version 1) of SignalR without negotiation, every message a JSON
// object followed by the record separator 0x1E. Listened tags are subscribed after the handshake;
// every pushed war goes to the on-war callback first, then to the callbacks of its tag in the order
// they subscribed. Drops are retried after growing delays while a tag is listened; the connection
// closes some time after the last listener left. Every failure is silent.
//
// Timers go through the Scheduler current at construction; time is read from Clock::current().

#include "core/bool_notifier.h"
#include "data/live/hub_frame_splitter.h"
#include "data/live/hub_socket.h"
#include "data/models/live_war.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class Scheduler;

struct LiveWarHubTimings {
    qint64 keepAliveMs = 15000; // ping period once handshaken
    qint64 silenceMs = 35000;   // more than this without data closes the connection at a ping tick
    qint64 idleMs = 10000;      // shutdown delay after the last listener left
    QList<qint64> retryDelaysMs{2000, 5000, 10000, 30000}; // by attempt; the last one repeats
    qsizetype maxRecordBytes = 1 << 20;                    // a longer record closes the connection
};

class LiveWarHub : public QObject {
    Q_OBJECT

public:
    using OnWar = std::function<void(const QString &tag, const LiveWar &war)>;
    using Callback = std::function<void(const LiveWar &war)>;

    // Opens nothing. Without a factory, connectWebSocket; without timings, defaultTimings().
    explicit LiveWarHub(OnWar onWar, HubSocketFactory factory = {},
                        std::optional<LiveWarHubTimings> timings = {});
    ~LiveWarHub() override;

    // Adds the callback to the listeners of the (normalised) tag and connects or subscribes as
    // needed. The returned function ends this subscription; calls after the first do nothing, and
    // it is safe to call after the hub is gone.
    std::function<void()> listen(const QString &clanTag, Callback callback);

    // True from an accepted handshake until the connection is torn down.
    BoolNotifier &connected() { return m_connected; }
    QUrl address() const { return m_address; }

    // ws (for an http base) or wss, the base's host, port and path + "/hubs/live-war", and "v" with
    // the version percent-encoded ("+" included); an empty version keeps the base's query.
    static QUrl hubUri(const QString &baseUrl, const QString &version);
    static LiveWarHubTimings defaultTimings();
    // Replaces what defaultTimings() gives (nullopt restores the real values); for integration tests.
    static void setDefaultTimingsForTesting(std::optional<LiveWarHubTimings> timings);

private:
    struct Listener {
        quint64 id;
        Callback callback;
    };

    void unsubscribe(const QString &tag, quint64 id);
    void open();
    // Hands out the records that the last message completed.
    void onData(quint64 generation);
    void onBinary(quint64 generation, const QByteArray &data);
    // False when the connection was closed while handling it.
    bool onMessage(quint64 generation, const QByteArray &record);
    void dispatch(const QString &rawTag, const LiveWar &war);
    void keepAlive();
    void onClosed(quint64 generation);
    void teardown();
    void scheduleRetry();
    void shutdown();
    void send(const QByteArray &message);
    void sendSubscription(const char *target, const QStringList &tags);
    void cancelTimer(quint64 &handle);

    OnWar m_onWar;
    HubSocketFactory m_factory;
    LiveWarHubTimings m_timings;
    Scheduler &m_scheduler;
    QUrl m_address;

    QStringList m_tagOrder; // listened tags, in the order they entered
    QHash<QString, QList<Listener>> m_listeners;
    quint64 m_nextListenerId = 1;

    BoolNotifier m_connected;
    std::unique_ptr<HubSocket> m_socket;
    quint64 m_generation = 0; // of the current socket; reports of older sockets are ignored
    HubFrameSplitter m_frames;
    bool m_handshakeDone = false;
    qint64 m_lastMessageMs = 0;
    quint64 m_keepAliveTimer = 0;
    quint64 m_retryTimer = 0;
    quint64 m_idleTimer = 0;
    int m_retryAttempts = 0;
};
