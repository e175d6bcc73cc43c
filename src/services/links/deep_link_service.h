#pragma once

// Incoming links: the custom scheme "velloran" (hosts "clan", "player" and "widget") and links to the
// product's site, sorted into a clan or player target or a home-screen widget view. Link tags follow
// tag_form::link.

#include <QCoroTask>
#include <QHashFunctions>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class IncomingLinks;

// A parsed incoming link. Equality and the hash ignore the name.
struct DeepLinkTarget {
    QString tag; // link-normalised ("#" first), at least 4 characters
    bool isClan = false;
    std::optional<QString> name;
    bool league = false;

    bool operator==(const DeepLinkTarget &other) const
    {
        return tag == other.tag && isClan == other.isClan && league == other.league;
    }
    // "DeepLinkTarget(tag: #X, isClan: true, name: null, league: false)".
    QString toString() const;
};

size_t qHash(const DeepLinkTarget &target, size_t seed = 0) noexcept;

class DeepLinkService : public QObject {
    Q_OBJECT

public:
    using TargetHandler = std::function<void(const DeepLinkTarget &)>;
    using WidgetHandler = std::function<void(const QString &kind)>;

    // Listens to the given facility, which must outlive the service.
    explicit DeepLinkService(IncomingLinks &links, QObject *parent = nullptr);
    // Listens to the process-wide facility.
    explicit DeepLinkService(QObject *parent = nullptr);
    ~DeepLinkService() override;

    // Hands the start link (if any) to a handler, then every later link, in delivery order. Never
    // fails: facility errors are swallowed, and an exception thrown by a handler is dropped. A
    // dispose() before the start link is known also stops the subscription from being made.
    QCoro::Task<void> init(TargetHandler onTarget, WidgetHandler onWidget);
    // Ends the subscription; harmless when repeated or before init.
    void dispose();
    bool isSubscribed() const { return bool(m_subscription); }

    // The target of a link, or none (unreadable link, or a tag under 4 characters).
    static std::optional<DeepLinkTarget> parse(const QUrl &link);
    // "war", "ranked", "match", "cwl" or "wars" for velloran://widget/<kind> (any case), else none.
    static std::optional<QString> widgetKind(const QUrl &link);

private:
    void handle(const QUrl &link);

    QPointer<IncomingLinks> m_links;
    TargetHandler m_onTarget;
    WidgetHandler m_onWidget;
    QMetaObject::Connection m_subscription;
    // Raised by dispose, so that an init waiting for the start link does not subscribe afterwards.
    quint64 m_generation = 0;
};
