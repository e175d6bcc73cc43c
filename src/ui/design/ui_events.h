#pragma once

// App-wide changes that every view follows: the palette in force, the language and the text scale.
// The application view emits them after the settings change; views repaint or re-read their texts.

#include <QObject>

class UiEvents : public QObject {
    Q_OBJECT

public:
    static UiEvents &instance();

signals:
    void paletteChanged();
    void languageChanged();
    void textScaleChanged();

private:
    UiEvents() = default;
};
