#include "ui/sheets/sheet_parts.h"

#include "ui/components/painted_box.h"
#include "ui/design/hub.h"
#include "ui/nav/hub_sheet.h"
#include "ui/widgets/text_label.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sheet_parts {

TextLabel *label(const QString &text, std::function<const TextStyle &()> style, int maxLines)
{
    auto *l = new TextLabel([text] { return text; }, std::move(style));
    if (maxLines)
        l->setMaxLines(maxLines);
    return l;
}

QWidget *paragraphs(const QString &text, std::function<const TextStyle &()> style)
{
    auto *column = new QWidget;
    auto *l = new QVBoxLayout(column);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.isEmpty())
            l->addSpacing(QFontMetrics(style().font).lineSpacing());
        else
            l->addWidget(label(line, style));
    }
    return column;
}

QScrollArea *scrollBody(QWidget *body)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    body->setAttribute(Qt::WA_TranslucentBackground);
    scroll->setWidget(body);
    body->setAutoFillBackground(false);
    return scroll;
}

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

PaintedBox *fieldBox(QWidget *field, std::function<QColor()> focusColor)
{
    auto *box = new PaintedBox([] { return Hub::surface(); }, 14);
    QObject::connect(qApp, &QApplication::focusChanged, box,
                     [f = QPointer<QWidget>(field), box, focusColor] {
                         const bool focused = f && f->hasFocus();
                         box->setBorder(focused ? PaintedBox::ColorFn(focusColor) : PaintedBox::ColorFn(), 1.4);
                     });
    return box;
}

void applyFieldLook(QWidget *field)
{
    field->setFont(Hub::body(13, Hub::text()).font);
    QPalette pal = field->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, Hub::text());
    pal.setColor(QPalette::PlaceholderText, Hub::textDim());
    field->setPalette(pal);
}

SheetFrame::SheetFrame(qreal maxShare, QWidget *parent) : QWidget(parent), m_maxShare(maxShare) {}

void SheetFrame::setParts(QWidget *top, QWidget *body)
{
    m_top = top;
    m_body = body;
}

QSize SheetFrame::sizeHint() const
{
    if (!m_body)
        return QWidget::sizeHint();
    const int w = width() > 0 ? width() : m_body->sizeHint().width();
    const int bodyHeight = m_body->hasHeightForWidth() ? m_body->heightForWidth(w) : m_body->sizeHint().height();
    const int wanted = (m_top ? m_top->sizeHint().height() : 0) + bodyHeight;
    const QWidget *win = window();
    const int cap = win && win != this ? int(win->height() * m_maxShare) : wanted;
    return {m_body->sizeHint().width(), std::min(wanted, cap)};
}

void SheetFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool floating = window() && window()->width() >= HubSheetLayer::kFloatingFromWidth;
    Hub::sheetDecoration(floating).paint(p, QRectF(rect()));
}

} // namespace sheet_parts
