/*
 * Draws a tag with a copy button and handles the copy. The constructor settles the tag's form
 * once, and the text, the clipboard and the snack bar all use it. copy() shows the copied state at
 * once and schedules its end, and a counter decides which of several scheduled calls may end it.
 */
#include "ui/accounts/tag_copy_chip.h"

#include "core/l10n.h"
#include "core/time/clock.h"
#include "ui/components/painted_box.h"
#include "ui/design/hub.h"
#include "ui/nav/overlay_host.h"
#include "ui/nav/snack_bar.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/text_label.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>

TagCopyChip::TagCopyChip(QString tag, std::optional<QColor> color, bool iconOnly, QWidget *parent)
    : QWidget(parent), m_shown(tag.startsWith(QLatin1Char('#')) ? tag : QStringLiteral("#") + tag), m_color(color)
{
    setObjectName(QStringLiteral("tag_copy_chip"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    if (!iconOnly) {
        auto *text = new TextLabel([shown = m_shown] { return shown; }, [color]() -> const TextStyle & {
            return Hub::body(12, color.value_or(Hub::textDim()), 700);
        });
        text->setMaxLines(1);
        text->setObjectName(QStringLiteral("tag_copy_text"));
        row->addWidget(text, 0, Qt::AlignVCenter);
    }
    const qreal iconSize = iconOnly ? 18 : 14;
    // With no colour given the icon takes the accent, while the text above falls back to the dim
    // text colour.
    m_icon = new GlyphIcon(QStringLiteral("content_copy_rounded"), iconSize,
                           [color] { return color.value_or(Hub::accent()); });
    // The box is larger than the glyph and sets the size of the tap area: 40x40 for an 18 glyph,
    // 24x20 for a 14 one.
    m_icon->setFixedSize(iconOnly ? QSize(40, 40) : QSize(24, 20));
    m_button = paintedTapArea(m_icon, [this] { copy(); }, 8);
    m_button->setObjectName(QStringLiteral("tag_copy_button"));
    m_button->setToolTip(L10n::tr("Copiar tag", "Copy tag", "Copiar tag"));
    row->addWidget(m_button, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QString TagCopyChip::copiedText(const QString &shownTag)
{
    return L10n::tr("Tag copiada: ", "Tag copied: ", "Tag copiada: ") + shownTag;
}

void TagCopyChip::copy()
{
    QGuiApplication::clipboard()->setText(m_shown);
    m_copied = true;
    m_icon->setName(QStringLiteral("check_rounded"));
    // Only the latest copy may restore the icon. With copies at 0 and 1500 ms, the call at 2000 ms
    // finds generation 2 instead of 1 and leaves the check mark, and the one at 3500 ms removes
    // it.
    const quint64 g = ++m_copyGeneration;
    const QPointer<TagCopyChip> self(this);
    Scheduler::current().schedule(kCopiedMs, [self, g] {
        if (!self || self->m_copyGeneration != g)
            return;
        self->m_copied = false;
        self->m_icon->setName(QStringLiteral("content_copy_rounded"));
    });
    // The new confirmation replaces one still shown instead of queueing behind it.
    if (OverlayHost *host = OverlayHost::of(this))
        host->showSnack(new SnackBar(copiedText(m_shown), kCopiedMs));
}
