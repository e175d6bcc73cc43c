#pragma once

// The row of favourite chips above the saved lists: the caption "Favorites", then one flat chip per
// entry in the caller's order (a star, the name or else the tag), the current one marked in gold,
// in a row that scrolls sideways while the caption stays. It holds no state: the caller passes the
// entries, the current tag and what a tap does, and decides when the row shows.
//
//   Favorites                     Hub.title 11 textDim, then 6
//   [★ Name] 8 [★ Name] 8 ...     chips: radius 12, 1-px border; then 10 below the row

#include "state/tag_item.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;

class FavoriteShortcuts : public QWidget {
    Q_OBJECT

public:
    using SelectFn = std::function<void(const TagItem &)>;

    FavoriteShortcuts(QList<TagItem> favorites, std::optional<QString> activeTag, SelectFn onSelect,
                      QWidget *parent = nullptr);

    // The chip of the entry, found by its key "favorite-" + tag.
    QWidget *chip(const QString &tag) const;
    QScrollArea *row() const { return m_row; }
    // Whether the chip of the entry is drawn as the current one.
    bool isMarked(const QString &tag) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Room for the sideways scroll bar only while the chips are wider than the row.
    void fitRowHeight();

    QList<TagItem> m_favorites;
    std::optional<QString> m_activeTag;
    QScrollArea *m_row;
    QWidget *m_strip;
};
