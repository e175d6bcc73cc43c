#pragma once

// The support page's two ways to give: copying the Pix payment code (the copied flag holds for 4 s
// after each copy; the first wait to end clears it) and opening the donation page outside, whose
// address is copied instead when it cannot be opened. Timers run through Scheduler::current().

#include <QObject>

class DonationScreenState : public QObject {
    Q_OBJECT

public:
    static constexpr int kCopiedMs = 4000;

    explicit DonationScreenState(QObject *parent = nullptr);

    bool copied() const { return m_copied; }

    // Records "donate_open" with "pix", puts the payment code on the clipboard and sets copied.
    void copyPix();
    // Records "donate_open" with "paypal" and asks the system to open the donation page; when the
    // address does not parse or nothing opens it, the address goes on the clipboard and
    // pageLinkCopied is emitted.
    void openStreamlabs();

signals:
    void changed();
    void pageLinkCopied();

private:
    bool m_copied = false;
};
