/*
 * Draws a star for one tag and saves, marks or unmarks that tag in a shared tag store. The button
 * keeps no copy of the favourite state: painting and the tooltip look the entry up in the store
 * each time, and the store's change signal triggers the refresh. A click runs a coroutine that can
 * pause in the caller's step before adding, so the busy flag blocks a second run, and the button
 * and store are checked again afterwards.
 */
#include "ui/accounts/favorite_button.h"

#include "core/l10n.h"
#include "state/saved_tags_state.h"
#include "ui/design/focus_ring.h"
#include "ui/design/icons.h"
#include "ui/nav/overlay_host.h"
#include "ui/nav/snack_bar.h"
#include "ui/widgets/keyboard_focus.h"

#include <QPainter>

FavoriteButton::FavoriteButton(SavedTagsState &tags, QString tag, std::optional<QString> name, BeforeAddFn beforeAdd,
                               std::function<QColor()> color, QWidget *parent)
    : QAbstractButton(parent), m_tags(&tags), m_tag(std::move(tag)), m_name(std::move(name)),
      m_beforeAdd(std::move(beforeAdd)), m_color(std::move(color))
{
    m_focus = new KeyboardFocus(this);
    setObjectName(QStringLiteral("favorite_button"));
    setCursor(Qt::PointingHandCursor);
    connect(&tags, &SavedTagsState::changed, this, &FavoriteButton::sync);
    // The task handle is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    connect(this, &QAbstractButton::clicked, this, [this] { auto task = toggle(); });
    sync();
}

std::optional<TagItem> FavoriteButton::item() const
{
    if (!m_tags)
        return std::nullopt;
    // A linear scan that returns a copy of the first match, so the result stays valid if the store
    // changes later.
    for (const TagItem &entry : m_tags->items()) {
        if (entry.tag == m_tag)
            return entry;
    }
    return std::nullopt;
}

bool FavoriteButton::isFavorite() const
{
    const std::optional<TagItem> entry = item();
    return entry && entry->favorite;
}

QString FavoriteButton::tooltipText() const
{
    return isFavorite() ? L10n::tr("Remover dos favoritos", "Remove from favorites", "Quitar de favoritos")
                        : L10n::tr("Adicionar aos favoritos", "Add to favorites", "Añadir a favoritos");
}

QString FavoriteButton::invalidTagText()
{
    return L10n::tr("Tag inválida", "Invalid tag", "Tag inválida");
}

void FavoriteButton::sync()
{
    setToolTip(tooltipText());
    setEnabled(!m_busy);
    update();
}

void FavoriteButton::showRefusal()
{
    if (!m_tags)
        return;
    // Only a store with a maximum refuses for being full; any other refusal is the tag's.
    const bool full = m_tags->maxItems() && !m_tags->canAdd(m_tag);
    // With no maximum, full is false and the invalid-tag text shows; the limit is dereferenced
    // only once it is known to exist.
    const QString text = full ? TagLimitReached(*m_tags->maxItems()).toString() : invalidTagText();
    if (OverlayHost *host = OverlayHost::of(this))
        host->showSnack(new SnackBar(text, kSnackMs));
}

QCoro::Task<void> FavoriteButton::toggle()
{
    if (!m_tags || m_busy)
        co_return;
    // A saved entry only has its mark flipped, so neither the limit check nor the caller's step
    // applies to it.
    if (item()) {
        m_tags->toggleFavorite(m_tag);
        co_return;
    }
    // Checked before the caller's step, so that step never runs for a tag the store already
    // refuses.
    if (!m_tags->canAdd(m_tag)) {
        showRefusal();
        co_return;
    }
    // The button may be destroyed during the wait below; members are reached through this pointer
    // once it has been tested.
    const QPointer<FavoriteButton> self(this);
    if (m_beforeAdd) {
        m_busy = true;
        sync();
        bool go = false;
        try {
            go = co_await m_beforeAdd();
        } catch (...) {
            // An exception counts as a no, so the busy flag is still cleared below.
            go = false;
        }
        if (!self)
            co_return;
        self->m_busy = false;
        self->sync();
        if (!go)
            co_return;
    }
    if (!self->m_tags)
        co_return;
    // The store may have changed during the wait, so its own answer decides here, despite the
    // earlier check.
    if (!self->m_tags->addFavorite(self->m_tag, self->m_name.value_or(QString())))
        self->showRefusal();
}

QSize FavoriteButton::sizeHint() const
{
    return {40, 40};
}

void FavoriteButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor c = m_color ? m_color() : palette().color(QPalette::WindowText);
    if (!isEnabled())
        c.setAlphaF(c.alphaF() * 0.4f);
    const qreal size = 24;
    // Centres the 24-pixel icon: at the hinted 40 by 40 it starts at (8, 8).
    const QRectF box(QPointF((width() - size) / 2, (height() - size) / 2), QSizeF(size, size));
    icons::paint(p, box, isFavorite() ? QStringLiteral("star_rounded") : QStringLiteral("star_outline_rounded"), c,
                 size);
    if (m_focus->ringShown())
        focus_ring::paintCircle(p, QRectF(rect()).center(), std::min(width(), height()) / 2.0);
}
