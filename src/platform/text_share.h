#pragma once

// Handing a text with a subject to another application. The desktop has no system share sheet: its
// stand-in is the mail program, opened through UrlLauncher::current() with a "mailto:" link whose
// subject and body are the share's. A share counts as done only when the launcher took the link.

#include <QString>
#include <QUrl>

class TextShare {
public:
    virtual ~TextShare() = default;
    // True when a handler took the text; false (never an exception) otherwise.
    virtual bool share(const QString &text, const QString &subject) = 0;

    // The process-wide share; the mail stand-in unless another was set.
    static TextShare &current();
    // Not owned; nullptr restores the mail stand-in.
    static void setCurrent(TextShare *share);
};

class MailTextShare final : public TextShare {
public:
    bool share(const QString &text, const QString &subject) override;

    // "mailto:?subject=" + the encoded subject + "&body=" + the encoded text.
    static QUrl mailLink(const QString &text, const QString &subject);
};
