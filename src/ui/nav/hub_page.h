#pragma once

// A full page: a black title bar (back arrow, title, actions) that continues the black header
// band, a 16-px strip, then the body on a surface in the page background whose top corners are
// rounded by 28. The body is centred at the top, at most maxWidth wide and exactly as tall as the
// surface.
//
// HubPage::push covers the window's content with a new page (fading in while it scales from 0.94
// to 1); the back arrow, Esc and HubPage::pop close it.

#include "ui/nav/overlay_host.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>

class TextLabel;

class HubPage : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal kDefaultMaxWidth = 720;
    static constexpr int kBarHeight = 64;
    static constexpr int kStrip = 16;
    static constexpr qreal kSurfaceRadius = 28;

    // Takes ownership of the body and the actions.
    HubPage(const QString &title, QWidget *body, QList<QWidget *> actions = {},
            qreal maxWidth = kDefaultMaxWidth, QWidget *parent = nullptr);

    QString title() const;
    void setTitle(const QString &title);
    // A second line under the title, cut with an ellipsis; none while empty.
    QString subtitle() const;
    void setSubtitle(const QString &subtitle);
    QWidget *body() const { return m_body; }
    qreal maxWidth() const { return m_maxWidth; }
    void setMaxWidth(qreal maxWidth);
    // The rounded surface under the strip; the body sits inside it.
    QWidget *surface() const { return m_surface; }

    // Pushes the builder's page over the context window's content; resolves with the value it is
    // popped with, invalid when it is dismissed, when the host goes, or at once without a host.
    static QCoro::Task<QVariant> push(QWidget *context, std::function<QWidget *()> builder);
    // Pushes the page when nothing waits for its result. No coroutine is left waiting on the page,
    // so none outlives a window that closes with the page open.
    static void open(QWidget *context, std::function<QWidget *()> builder);
    // Closes the innermost pushed page that contains `inside`; nothing when none does.
    static void pop(QWidget *inside, QVariant result = {});
    // The back arrow's tooltip, as the toolkit words it.
    static QString backTooltip();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void relayout();

    TextLabel *m_title;
    TextLabel *m_subtitle = nullptr;
    QWidget *m_back;
    QList<QWidget *> m_actions;
    QWidget *m_surface;
    QWidget *m_body;
    qreal m_maxWidth;
};

// The layer of one pushed page: the page fills the window.
class HubPageLayer : public FadeScaleLayer {
    Q_OBJECT

public:
    HubPageLayer(OverlayHost *host, std::function<QWidget *()> builder);

protected:
    QRect panelGeometry() const override { return rect(); }
};
