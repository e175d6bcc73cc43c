#pragma once

// The text clipboard. The interface layer installs the system clipboard at start; until then (and in
// tests that run without a display) a clipboard of the process's own holds the text.

#include <QString>

class Clipboard {
public:
    virtual ~Clipboard() = default;

    virtual QString text() const = 0;
    virtual void setText(const QString &text) = 0;

    // The process-wide clipboard; the process's own unless one was set.
    static Clipboard &current();
    // Not owned; nullptr restores the process's own.
    static void setCurrent(Clipboard *clipboard);
};

// Keeps the text in memory, for this process only.
class MemoryClipboard final : public Clipboard {
public:
    QString text() const override { return m_text; }
    void setText(const QString &text) override { m_text = text; }

private:
    QString m_text;
};
