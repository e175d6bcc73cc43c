#pragma once

// The program's main window on Linux: DPI-scaled, black until the application's first frame, and
// shown with that frame. It hosts the application's view filling it.

#include "runner/common/velloran_embedding.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class LinkChannel;

class HostWindow : public QWidget {
public:
    // The links must outlive the window.
    HostWindow(const VelloranEmbedding &embedding, QStringList arguments, LinkChannel &links);
    ~HostWindow() override;

    // Creates the view and the engine, registers the plug-ins and waits for the first frame.
    // False when the application gave no engine or no view.
    bool create();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setChildContent(QWidget *content);
    static void onFirstFrame(void *self);

    const VelloranEmbedding &m_embedding;
    QStringList m_arguments;
    LinkChannel &m_links;
    VelloranController *m_controller = nullptr;
    QWidget *m_child = nullptr;
};
