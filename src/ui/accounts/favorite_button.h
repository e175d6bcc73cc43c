#pragma once

// A star button for one tag in a screen's header: a filled star while the tag's entry is a
// favourite, else an outlined one. A tap toggles the favourite mark of an entry already saved
// (shown or not); a new tag is first checked against the store's limit, then passes the caller's
// beforeAdd step (the button is disabled meanwhile), then is saved as a shown favourite. Refusals
// show a 4-second snack bar: the limit text for a full store, a neutral text for an invalid tag.

#include "state/tag_item.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QMetaObject>
#include <QPointer>

#include <functional>
#include <optional>

class KeyboardFocus;
class SavedTagsState;

class FavoriteButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kSnackMs = 4000;
    using BeforeAddFn = std::function<QCoro::Task<bool>()>;

    // tags must outlive the button; tag is normalised by the caller.
    FavoriteButton(SavedTagsState &tags, QString tag, std::optional<QString> name, BeforeAddFn beforeAdd,
                   std::function<QColor()> color, QWidget *parent = nullptr);

    // The first entry, shown or hidden, with the tag.
    std::optional<TagItem> item() const;
    bool isFavorite() const;
    bool busy() const { return m_busy; }
    QString tooltipText() const;
    QCoro::Task<void> toggle();

    // "Tag inválida" / "Invalid tag" / "Tag inválida".
    static QString invalidTagText();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void sync();
    void showRefusal();

    QPointer<SavedTagsState> m_tags;
    QString m_tag;
    std::optional<QString> m_name;
    BeforeAddFn m_beforeAdd;
    std::function<QColor()> m_color;
    KeyboardFocus *m_focus;
    bool m_busy = false;
};
