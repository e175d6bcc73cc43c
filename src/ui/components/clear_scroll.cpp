#include "ui/components/clear_scroll.h"

#include <QScrollArea>

namespace clear_scroll {

QScrollArea *area(QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // Tab stops on the controls inside (the area scrolls to them), not on the area, which has no ring.
    scroll->setFocusPolicy(Qt::NoFocus);
    return scroll;
}

void setContent(QScrollArea *area, QWidget *content)
{
    area->setWidget(content);
    content->setAutoFillBackground(false);
}

namespace {

class FittedScroll : public QScrollArea {
public:
    explicit FittedScroll(int maxHeight, QWidget *parent) : QScrollArea(parent), m_maxHeight(maxHeight)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
        QSizePolicy policy = sizePolicy();
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setMaximumHeight(maxHeight);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const QWidget *content = widget();
        if (!content)
            return 0;
        const int wanted = content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
        return std::min(m_maxHeight, wanted);
    }
    QSize sizeHint() const override
    {
        const int w = widget() ? widget()->sizeHint().width() : 0;
        return {w, heightForWidth(std::max(1, width() > 0 ? width() : w))};
    }

private:
    int m_maxHeight;
};

} // namespace

QScrollArea *fitted(int maxHeight, QWidget *parent)
{
    return new FittedScroll(maxHeight, parent);
}

} // namespace clear_scroll
