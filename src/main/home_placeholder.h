#pragma once

// The home page until the home shell lands: the black band with the product name over the page
// background.

#include <QWidget>

class HomePlaceholder : public QWidget {
    Q_OBJECT

public:
    explicit HomePlaceholder(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
