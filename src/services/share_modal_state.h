#pragma once

// The share sheet's texts and actions for one clan or player (or their league view): the link,
// the display name, the subject and the message, and the two copied flags with their timers.
// Timers run through Scheduler::current() and are never cancelled: the first one to end clears its
// flag, even when a later action set it again; once the state is gone they do nothing.

#include <QObject>
#include <QString>
#include <QUrl>

class ShareModalState : public QObject {
    Q_OBJECT

public:
    static constexpr int kOpenedCopiedMs = 3000;
    static constexpr int kCopiedMs = 2000;

    struct Fields {
        bool isClan = true;
        bool league = false; // the clan's war league or the player's ranked league
        QString name;        // may be empty
        QString tag;         // as the caller gives it, normally with "#"
    };

    explicit ShareModalState(Fields fields, QObject *parent = nullptr);

    const Fields &fields() const { return m_fields; }
    bool linkCopied() const { return m_linkCopied; }
    bool textCopied() const { return m_textCopied; }

    // Rebuilt at every call, in the current language.
    QString url() const;
    QString displayName() const;
    QString kindWord() const;
    QString subject() const;
    QString shareText() const;
    // The messenger's share address + "/send?text=" + the message encoded as a URI component.
    QUrl whatsAppUrl() const;

    // The sheet opened: the link goes on the clipboard and the link flag is set for 3 s.
    void opened();
    void copyUrl();
    void copyFullMessage();
    // Opens the messenger link outside; a refusal is asked once more (the platform's default
    // way), then ignored.
    void shareWhatsApp();
    // The system share with the message and the subject; when it fails, copyUrl.
    void shareNative();

signals:
    void changed();

private:
    void markLinkCopied(int forMs);
    void markTextCopied(int forMs);

    Fields m_fields;
    bool m_linkCopied = false;
    bool m_textCopied = false;
};
