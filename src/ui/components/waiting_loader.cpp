/*
 * Stacks the mark and a hidden caption in a column, and lets one scheduled call reveal the
 * caption; a non-zero handle means that call is still pending.
 */
#include "ui/components/waiting_loader.h"

#include "core/l10n.h"
#include "ui/design/hub.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/velloran_loader.h"

#include <QPointer>
#include <QVBoxLayout>

WaitingLoader::WaitingLoader(qreal size, int lapMs, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("waiting_loader"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new VelloranLoader(size, lapMs), 0, Qt::AlignHCenter);
    m_caption = new TextLabel([] { return waitingText(); },
                              []() -> const TextStyle & { return Hub::caption(Hub::textDim()); });
    m_caption->setObjectName(QStringLiteral("waiting_loader_caption"));
    m_caption->setAlignment(Qt::AlignHCenter);
    m_caption->setVisible(false);
    column->addWidget(m_caption, 0, Qt::AlignHCenter);
    // Kept so that the destructor cancels on the scheduler that issued the handle, whatever
    // current() returns by then.
    m_scheduler = &Scheduler::current();
    const QPointer<WaitingLoader> self(this);
    m_say = m_scheduler->schedule(kSayAfterMs, [self] {
        if (!self)
            return;
        // The call has fired, so the destructor has nothing left to cancel.
        self->m_say = 0;
        self->m_caption->setVisible(true);
    });
}

WaitingLoader::~WaitingLoader()
{
    if (m_say)
        m_scheduler->cancel(m_say);
}

bool WaitingLoader::saying() const
{
    // Reads the caption's own flag: isVisible() would also be false whenever a parent is not
    // shown.
    return !m_caption->isHidden();
}

QString WaitingLoader::waitingText()
{
    return L10n::tr("Aguardando o servidor…", "Waiting for the server…", "Esperando al servidor…");
}
