#pragma once

// A tag with a copy button (or the button alone): copying puts the tag, "#" first, on the
// clipboard, swaps the icon for a check mark for kCopiedMs and shows "Tag copied: #X" for
// kCopiedMs, replacing the snack bar shown.

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class GlyphIcon;
class TextLabel;

class TagCopyChip : public QWidget {
    Q_OBJECT

public:
    static constexpr int kCopiedMs = 2000;

    TagCopyChip(QString tag, std::optional<QColor> color = std::nullopt, bool iconOnly = false,
                QWidget *parent = nullptr);

    // The tag with "#" in front when it has none.
    QString shownTag() const { return m_shown; }
    QWidget *button() const { return m_button; }
    bool showsCheck() const { return m_copied; }
    void copy();

    static QString copiedText(const QString &shownTag);

private:
    QString m_shown;
    std::optional<QColor> m_color;
    QWidget *m_button;
    GlyphIcon *m_icon;
    bool m_copied = false;
    quint64 m_copyGeneration = 0;
};
