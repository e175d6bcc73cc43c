#pragma once

// The platform's incoming-link facility as the application sees it: the link that started the
// application, and every link handed to it later (on the desktop, by a second start of the program,
// which forwards its link to the running one and exits). The program's incoming-links plug-in feeds
// it.

#include <QCoroTask>
#include <QObject>
#include <QUrl>

#include <optional>

class IncomingLinks : public QObject {
    Q_OBJECT

public:
    static IncomingLinks &instance();

    // The link that started the application; none when there was none.
    QCoro::Task<std::optional<QUrl>> initialLink();
    void setInitialLink(const QUrl &link);
    // A later link: emits linkReceived.
    void deliver(const QUrl &link);
    // Every link received since the process started, the start link first (a diagnostic).
    QList<QUrl> received() const { return m_received; }

signals:
    void linkReceived(const QUrl &link);

private:
    std::optional<QUrl> m_initial;
    QList<QUrl> m_received;
};
