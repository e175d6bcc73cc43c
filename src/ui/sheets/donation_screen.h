#pragma once

// The support page ("Support the project"): a pulsing heart over the title, the card explaining
// what donations pay for, the payment card with the Pix and Streamlabs buttons, and the thanks box.
//
//   [♥] Keep Velloran Running & Ad-Free / An independent project …
//   intro card: paragraph, divider, three pillars (icon square, title, text)
//   payment card (border good 1.5 while copied, else outline 1):
//       Contribute any amount …
//       [ Copy PIX ][ Streamlabs ]
//       ✓ PIX key copied! …                      (while copied)
//   thanks box: ♥ Thank you so much …

#include "services/donation_screen_state.h"
#include "ui/widgets/painted_widget.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

class GlyphIcon;
class PaintedBox;
class QScrollArea;
class Tarvok3DButton;

// The icon (18 px) beside the label, both white, scaled down together when the button is narrow.
class DonationButtonLabel : public PaintedWidget {
    Q_OBJECT

public:
    static constexpr qreal kIconSize = 18;
    static constexpr qreal kGap = 8;
    static constexpr qreal kTextSize = 15;

    DonationButtonLabel(QString icon, std::function<QString()> label, QWidget *parent = nullptr);

    void setContent(QString icon, std::function<QString()> label);
    QString icon() const { return m_icon; }
    QString label() const { return m_label ? m_label() : QString(); }
    // The factor the pair is drawn with at the current width (1 when it fits).
    qreal fitScale() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    // The button sizes the label: a new language only repaints it.
    void onLanguageChanged() override { update(); }

private:
    qreal naturalWidth() const;

    QString m_icon;
    std::function<QString()> m_label;
};

// The card that explains what donations pay for.
class DonationIntroCard : public PaintedWidget {
    Q_OBJECT

public:
    explicit DonationIntroCard(QWidget *parent = nullptr);

    // One row: the icon in a square tinted with color, the title in bold in color, the dim text.
    static QWidget *pillar(const QString &icon, std::function<QColor()> color, std::function<QString()> title,
                           std::function<QString()> text);

protected:
    void paintEvent(QPaintEvent *event) override;
};

class DonationScreen : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal kMaxWidth = 720;
    static constexpr int kHeartPeriodMs = 3200;
    static constexpr int kSnackMs = 4000;

    explicit DonationScreen(QWidget *parent = nullptr);

    // Pushes the support page over the context's window (wrapped in the "support" usage screen) and
    // completes when it is closed.
    static QCoro::Task<void> show(QWidget *context);
    static QString pageTitle();

    DonationScreenState *state() const { return m_state; }
    Tarvok3DButton *pixButton() const { return m_pix; }
    Tarvok3DButton *pageButton() const { return m_page; }
    DonationButtonLabel *pixLabel() const { return m_pixLabel; }
    PaintedBox *paymentCard() const { return m_payment; }
    QWidget *pasteHint() const { return m_hint; }

private:
    QWidget *heading();
    QWidget *paymentCardView();
    QWidget *thanksBox();
    void sync();

    DonationScreenState *m_state;
    QScrollArea *m_scroll = nullptr;
    PaintedBox *m_payment = nullptr;
    Tarvok3DButton *m_pix = nullptr;
    Tarvok3DButton *m_page = nullptr;
    DonationButtonLabel *m_pixLabel = nullptr;
    QWidget *m_hint = nullptr;
};
