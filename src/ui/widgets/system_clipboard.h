#pragma once

// The desktop's clipboard behind Clipboard::current().

#include "platform/clipboard.h"

class SystemClipboard final : public Clipboard {
public:
    QString text() const override;
    void setText(const QString &text) override;

    // Makes the desktop's clipboard the process-wide one.
    static void install();
};
