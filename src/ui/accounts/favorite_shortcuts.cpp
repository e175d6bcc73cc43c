/*
 * Builds a captioned, sideways-scrolling row of chips, one per favourite, and passes the tapped
 * entry to the caller's callback. The chips and the active mark are fixed in the constructor, so a
 * different list or active tag needs a new widget. Only the row's height changes later: it is
 * fitted once after building and again on each resize. Lookups by tag rely on the object name
 * given to each chip.
 */
#include "ui/accounts/favorite_shortcuts.h"

#include "core/l10n.h"
#include "ui/components/clear_scroll.h"
#include "ui/components/painted_box.h"
#include "ui/design/hub.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/text_label.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

FavoriteShortcuts::FavoriteShortcuts(QList<TagItem> favorites, std::optional<QString> activeTag, SelectFn onSelect,
                                     QWidget *parent)
    : QWidget(parent), m_favorites(std::move(favorites)), m_activeTag(std::move(activeTag))
{
    setObjectName(QStringLiteral("favorite_shortcuts"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 10);
    column->setSpacing(0);
    column->addWidget(new TextLabel([] { return L10n::tr("Favoritos", "Favorites", "Favoritos"); },
                                    []() -> const TextStyle & { return Hub::title(11, Hub::textDim()); }),
                      0, Qt::AlignLeft);
    column->addSpacing(6);

    m_row = new QScrollArea(this);
    m_row->setFrameShape(QFrame::NoFrame);
    m_row->setWidgetResizable(true);
    m_row->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_row->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_row->viewport()->setAutoFillBackground(false);
    auto *strip = new QWidget;
    strip->setAttribute(Qt::WA_TranslucentBackground);
    auto *chips = new QHBoxLayout(strip);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(0);
    for (const TagItem &item : std::as_const(m_favorites)) {
        // With no active tag, no chip is marked.
        const bool marked = m_activeTag && item.tag == *m_activeTag;
        // The callback and entry are captured by value, because the tap comes long after the
        // constructor's arguments and this loop are gone.
        auto tap = [onSelect, item] {
            if (onSelect)
                onSelect(item);
        };
        // Ink rather than a press-scale effect: the row lives inside sheets, whose clipping effect
        // does not draw nested effects.
        auto *box = marked ? new PaintedBox([] { return Hub::accentLight(); }, 12, [] { return Hub::gold(); }, 1, tap)
                           : new PaintedBox([] { return Hub::surfaceHi(); }, 12, [] { return Hub::outline(); }, 1, tap);
        auto *inner = new QHBoxLayout(box);
        inner->setContentsMargins(10, 6, 12, 6);
        inner->setSpacing(6);
        inner->addWidget(new GlyphIcon(QStringLiteral("star_rounded"), 16, [] { return Hub::accent(); }), 0,
                         Qt::AlignVCenter);
        auto *label = new TextLabel([text = item.displayName()] { return text; },
                                    []() -> const TextStyle & { return Hub::title(12, Hub::text()); });
        label->setMaxLines(1);
        inner->addWidget(label, 0, Qt::AlignVCenter);
        QWidget *chip = box;
        chip->setObjectName(QStringLiteral("favorite-") + item.tag);
        // Stored on the chip so that isMarked() can read the state back without comparing tags
        // again.
        chip->setProperty("marked", marked);
        chips->addWidget(chip);
        // Layout spacing is 0, so this is the whole gap; the last chip gets it too.
        chips->addSpacing(8);
    }
    // Takes up the spare width, keeping a few chips at the left instead of spreading them out.
    chips->addStretch(1);
    clear_scroll::setContent(m_row, strip);
    m_strip = strip;
    column->addWidget(m_row);
    // Needs m_strip set and filled, since the height comes from its size hint.
    fitRowHeight();
}

void FavoriteShortcuts::fitRowHeight()
{
    // A strip wanting 500 pixels in a row 360 wide overflows, so the scroll bar's height is added
    // and the bar does not cover the chips; at 300 nothing is added.
    const bool overflow = m_strip->sizeHint().width() > m_row->width();
    const int bar = overflow ? m_row->horizontalScrollBar()->sizeHint().height() : 0;
    m_row->setFixedHeight(m_strip->sizeHint().height() + bar);
}

void FavoriteShortcuts::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The width decides whether the bar is needed. The fitted height does not feed back into that
    // test, so repeated calls at one width give the same result.
    fitRowHeight();
}

QWidget *FavoriteShortcuts::chip(const QString &tag) const
{
    // Returns null for a tag with no chip. The prefix must match the name set in the constructor.
    return findChild<QWidget *>(QStringLiteral("favorite-") + tag);
}

bool FavoriteShortcuts::isMarked(const QString &tag) const
{
    const QWidget *w = chip(tag);
    // An unknown tag counts as unmarked.
    return w && w->property("marked").toBool();
}
