#pragma once

// The account chip on the header band: the active clan (clan chip) or the active player (player
// chip) of a saved-tags store, with its avatar, a second line of details and a chevron; one button
// that runs onTap. It follows the store's active entry as it changes, and fetches the avatar's
// address (the clan's badge, the player's league icon) from the profile, remembering every address
// learnt in a process-wide map so that a chip built again shows the image at once. A failed or
// empty lookup never shows an error: the last address learnt for the entry stays, else the letter
// box.
//
//   ┌ ink, corners st.inkRadius ──────────────────────────────────────┐
//   │ st.padH [avatar st.avatar] st.gap  title (st.title)  st.chevronGap v │
//   │                                   second line (st.second)          │
//   └────────────────────────────────────────────────── hugs its texts ┘
// The texts are cut with an ellipsis when the chip is narrower than they are.

#include "state/tag_item.h"
#include "ui/design/shell_style.h"
#include "ui/widgets/keyboard_focus.h"

#include <QAbstractButton>
#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class NetworkImage;
class SavedTagsState;
class StatsRepository;

class ShellAccount : public QAbstractButton {
    Q_OBJECT

public:
    static inline const QString kSeparator = QStringLiteral(" · ");

    // tags and repository must outlive the chip.
    ShellAccount(bool isClan, SavedTagsState &tags, StatsRepository &repository, std::function<void()> onTap,
                 QWidget *parent = nullptr, const AccountChipStyle &st = AccountChipStyle::standard());

    const AccountChipStyle &chipStyle() const { return m_st; }
    ~ShellAccount() override;

    bool isClan() const { return m_isClan; }
    SavedTagsState &tags() const { return *m_tags; }
    // Follows another store: stops listening to the old one and loads anew.
    void setTags(SavedTagsState &tags);

    // The store's entry whose tag equals its active tag; none without one.
    std::optional<TagItem> item() const;
    QString title() const;
    // Empty when there is no second line.
    QString secondLine() const;
    QString letter() const;
    QString tooltipText() const;
    // The cleaned address the avatar follows now; "" shows the letter box.
    QString shownImageUrl() const;
    // The tag the image was last loaded for.
    std::optional<QString> loadedTag() const { return m_tag; }
    // Whether the lookup for the loaded tag is still under way.
    bool lookupPending() const { return !m_lookupDone; }
    NetworkImage *avatarImage() const { return m_image; }

    // Starts the image lookup for the store's active entry.
    void load();
    // The store changed: redraws, and loads anew when the active tag is another one.
    void onTags();

    // The texts for an entry (none: the no-entry texts), in the current language.
    static QString titleFor(const std::optional<TagItem> &item, bool isClan);
    static QString secondLineFor(const std::optional<TagItem> &item, bool isClan);
    // "+" without an entry; else the first user-perceived character of the display name without
    // any "#", upper case. A name of "#" alone falls back to the tag, and to "?" past that.
    static QString letterFor(const std::optional<TagItem> &item);
    // "CV" / "TH" / "AY".
    static QString townHallLabel();
    static QString tooltipFor(bool isClan);
    // The letter box: st.letterBox, a circle for a player, a rounded square for a clan.
    static void paintLetterBox(QPainter &p, const QRectF &box, bool isClan, const QString &letter,
                               const AccountChipStyle &st = AccountChipStyle::standard());

    // The process-wide map of addresses learnt: "c" + tag for clans, "p" + tag for players.
    static QString seenKey(bool isClan, const QString &tag);
    static std::optional<QString> seen(const QString &key);
    // Image lookups under way in the process, those of chips already gone included. A lookup ends
    // only when the repository answers, so whoever ends a repository lets this reach 0 first.
    static int lookupsInFlight();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void bind(SavedTagsState &tags);
    void lookupEnded(quint64 generation, std::optional<QString> address);
    // Texts, tooltip, accessible label, geometry, image address; then a repaint.
    void sync();
    void layoutContent();
    qreal textWidth() const;
    int contentWidth() const;

    const AccountChipStyle &m_st;
    bool m_isClan;
    SavedTagsState *m_tags;
    QPointer<StatsRepository> m_repository;
    QMetaObject::Connection m_tagsConnection;

    std::optional<QString> m_tag;
    std::optional<QString> m_cachedUrl;
    bool m_lookupDone = false;
    std::optional<QString> m_lookupResult;
    quint64 m_generation = 0;

    NetworkImage *m_image;
    QRect m_content;
    QRectF m_texts;
    bool m_hovered = false;
    KeyboardFocus *m_focus = new KeyboardFocus(this);
};
