#pragma once

// A section title of the hub screens: the text in AppText::title with Hub::text, 32 px of room
// above and 12 below, wrapping at the widget's width.

#include "ui/widgets/painted_widget.h"

#include <functional>

class HubSectionTitle : public PaintedWidget {
    Q_OBJECT

public:
    using TextFn = std::function<QString()>;

    static constexpr int kSpaceAbove = 32;
    static constexpr int kSpaceBelow = 12;

    // text is re-read when the language changes.
    explicit HubSectionTitle(TextFn text, QWidget *parent = nullptr);

    QString text() const { return m_text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int resizeGetHeight(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void onLanguageChanged() override;

private:
    TextFn m_source;
    QString m_text;
};
