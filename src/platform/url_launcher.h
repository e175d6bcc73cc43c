#pragma once

// Opens addresses in the system's default handler, outside the app. The interface layer installs the
// desktop launcher at start; until then (and in tests that install none) every open is refused.

#include <QList>
#include <QUrl>

class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;

    // True when the system took the address; callers that ignore the outcome may drop it.
    virtual bool open(const QUrl &url) = 0;

    // The process-wide launcher; one that refuses everything unless one was set.
    static UrlLauncher &current();
    // Not owned; nullptr restores the refusing default.
    static void setCurrent(UrlLauncher *launcher);
};

// Records every address it is asked to open and answers as told (true by default).
class RecordingUrlLauncher final : public UrlLauncher {
public:
    bool open(const QUrl &url) override;

    const QList<QUrl> &opened() const { return m_opened; }
    void clear() { m_opened.clear(); }
    void setAnswer(bool answer) { m_answer = answer; }

private:
    QList<QUrl> m_opened;
    bool m_answer = true;
};

// Makes a launcher the current one for its lifetime, then restores the previous one.
class ScopedUrlLauncherOverride {
public:
    explicit ScopedUrlLauncherOverride(UrlLauncher &launcher);
    ~ScopedUrlLauncherOverride();
    ScopedUrlLauncherOverride(const ScopedUrlLauncherOverride &) = delete;
    ScopedUrlLauncherOverride &operator=(const ScopedUrlLauncherOverride &) = delete;

private:
    UrlLauncher *m_previous;
};
