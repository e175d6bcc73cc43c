#pragma once

// Shares any chart or card as a picture. The card is wrapped in a ChartCapture; buttons inside it
// find the capture through ChartCaptureScope::maybeOf and call its save. A capture hides those
// buttons, renders the card at three times its on-screen resolution, frames it on the theme's
// background with the product's name and icon in the bottom-right corner, encodes a PNG named
// "<prefix>-<ms since the epoch>.png" and hands it to FileShare.
//
//   ┌──────────────── w + 96 ────────────────┐
//   │ 48                                      │
//   │    ┌──── card × 3 (w × h) ────┐         │
//   │    └──────────────────────────┘         │  h + 186
//   │                    [icon 66] 18 Velloran│  anchor (w + 48, h + 138)
//   │                                      48 │
//   └─────────────────────────────────────────┘

#include <QCoroTask>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class ChartCaptureScope;

class ChartCapture : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal kPixelRatio = 3;
    static constexpr int kMargin = 48;
    static constexpr int kExtraWidth = 96;
    static constexpr int kExtraHeight = 186;
    static constexpr int kIconSide = 66;
    static constexpr int kIconGap = 18;
    static constexpr qreal kNameSize = 39;
    static constexpr int kNameCentreAbove = 33;

    // Takes ownership of child. filePrefix: "velloran" for ordinary charts and cards,
    // "tarvok-war-result" for the live war card, "tarvok-war-summary" for the war recap.
    // errorText: the message of a failed capture; a standard one when empty.
    ChartCapture(QWidget *child, const QString &filePrefix = QStringLiteral("velloran"),
                 std::function<QString()> errorText = {}, QWidget *parent = nullptr);
    ~ChartCapture() override;

    QWidget *child() const { return m_child; }
    ChartCaptureScope *scope() const { return m_scope; }
    bool capturing() const;
    // From the start of a capture to the end of its share.
    bool isRunning() const { return m_running; }
    QString filePrefix() const { return m_prefix; }

    // Starts a capture and completes when the share has ended or failed; does nothing while one
    // runs.
    QCoro::Task<void> save();

    // The framed picture of a rendered card (image at the capture's pixel ratio); the icon is left
    // out when null.
    static QImage frame(const QImage &card, const QImage &icon);
    // The product icon, read once; a failed read is tried again next time.
    static QImage productIcon();
    // The standard failure text of the current language.
    static QString defaultErrorText();
    // The usage option of a share: "war" for the war recap, "card" for everything else.
    static QString usageOption(const QString &filePrefix);

private:
    QCoro::Task<void> run();

    QWidget *m_child;
    QString m_prefix;
    std::function<QString()> m_errorText;
    ChartCaptureScope *m_scope;
    bool m_running = false;
};
