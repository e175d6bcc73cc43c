#pragma once

// The share sheet of a clan or a player (or their league view). Creating it copies the link.
//
//   [ handle ]
//   [⛨] Share Clan / Name (#TAG)                     [×]
//   ─────────────────────────────────────────────────────
//   link card: Direct Clan link      [✓ Copied!]
//              [ https://…/link/?clan=…      ][Copy ]
//              Anyone with this link …
//   QR card (white, 140 × 140) / Scan with camera …
//   [ WhatsApp ][ Copy Text ]
//   [ Other apps (System share)                      ]

#include "services/share_modal_state.h"

#include <QCoroTask>
#include <QWidget>

class QLineEdit;
class QrImage;
class QScrollArea;

class ShareModal : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal kMaxHeightShare = 0.88;
    static constexpr int kQrSide = 140;
    static constexpr int kNaturalWidth = 480;
    static constexpr QRgb kWhatsAppGreen = 0xFF25D366;

    explicit ShareModal(ShareModalState::Fields fields, QWidget *parent = nullptr);

    // Opens the sheet over the context's window (wrapped in the "share_sheet" usage screen) and
    // completes when it closes. This is the share service's sheet opener.
    static QCoro::Task<void> show(QObject *context, bool isClan, bool league, QString name, QString tag);

    ShareModalState *state() const { return m_state; }
    QLineEdit *linkField() const { return m_link; }
    QrImage *qrImage() const { return m_qr; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *header();
    QWidget *linkCard();
    QWidget *qrCard();
    QWidget *actions();
    bool isFloating() const;

    ShareModalState *m_state;
    QWidget *m_top = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_body = nullptr;
    QLineEdit *m_link = nullptr;
    QrImage *m_qr = nullptr;
};
