/*
 * Draws an account button for the active entry of a saved-tags store and finds its avatar through
 * an asynchronous profile lookup. load() starts a new generation, shows an address already in the
 * process-wide map and starts lookupImage(), which reports back through lookupEnded(); answers of
 * an older generation are dropped there. sync() then brings the tooltip, accessible name, image
 * and layout up to date, as it does after language and text scale changes. layoutContent()
 * computes the rectangles that painting and hit testing rely on.
 */
#include "ui/shell/shell_account.h"

#include "core/l10n.h"
#include "data/models/profiles.h"
#include "data/repositories/stats_repository.h"
#include "state/saved_tags_state.h"
#include "ui/components/hub_widgets.h"
#include "ui/design/app_text.h"
#include "ui/design/focus_ring.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/ui_events.h"
#include "ui/widgets/network_image.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace {

// Built on first use and shared by the chips of the process. Access takes no lock, so it has to
// stay on one thread.
QHash<QString, QString> &seenMap()
{
    static QHash<QString, QString> map;
    return map;
}

// Raised at the start of lookupImage() and lowered after its try block, so failed lookups are
// counted off too.
int s_lookupsInFlight = 0;

const TextStyle &accountTitleStyle(const AccountChipStyle &st)
{
    return Hub::title(st.titleSize, st.title());
}

const TextStyle &secondStyle(const AccountChipStyle &st)
{
    return Hub::body(st.secondSize, st.second(), st.secondWeight);
}

// The first grapheme cluster of text, or "" for an empty text.
QString firstCharacter(const QString &text)
{
    if (text.isEmpty())
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    // left(1) alone could keep half a surrogate pair, so it is just the fallback for when the
    // finder reports no boundary.
    return end > 0 ? text.left(end) : text.left(1);
}

// One button for assistive technology: the label is the whole chip's, the texts and the avatar
// inside are not announced on their own.
class ShellAccountAccessible : public QAccessibleWidget {
public:
    explicit ShellAccountAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::Button) {}
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        // The name that sync() sets, which joins the title and the tooltip text.
        if (t == QAccessible::Name)
            return widget()->accessibleName();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *accessibleFactory(const QString &className, QObject *object)
{
    // Qt asks the factory about other classes as well; null leaves those to the other factories.
    if (className == QLatin1String("ShellAccount") && object && object->isWidgetType())
        return new ShellAccountAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

// The lookup of the avatar's address. It runs to its end even when the chip is gone, so that the
// address still reaches the map.
QCoro::Task<void> lookupImage(QPointer<ShellAccount> chip, quint64 generation, StatsRepository *repository,
                              bool isClan, QString tag, QString key,
                              std::function<void(ShellAccount *, quint64, std::optional<QString>)> deliver)
{
    // The parameters are taken by value because the coroutine goes on after load() has returned,
    // when references to its locals would dangle.
    ++s_lookupsInFlight;
    std::optional<QString> found;
    try {
        if (isClan) {
            const std::optional<ClanProfile> profile = co_await repository->getClanProfile(tag);
            if (profile)
                found = profile->badgeUrl;
        } else {
            const std::optional<PlayerProfile> profile = co_await repository->getPlayerProfile(tag);
            if (profile)
                found = profile->leagueIconUrl;
        }
    } catch (...) {
        // A failure is treated like an empty answer and falls through to the map below.
        found.reset();
    }
    std::optional<QString> result;
    // Only a non-empty address replaces the one in the map. Otherwise the older address is the
    // result, even if another chip learnt it while this lookup was waiting.
    if (found && !found->isEmpty()) {
        seenMap().insert(key, *found);
        result = found;
    } else if (const auto it = seenMap().constFind(key); it != seenMap().cend()) {
        result = *it;
    }
    --s_lookupsInFlight;
    // The QPointer is null once the chip is destroyed; the map has been updated by then all the
    // same.
    if (chip)
        deliver(chip.data(), generation, result);
}

} // namespace

ShellAccount::ShellAccount(bool isClan, SavedTagsState &tags, StatsRepository &repository,
                           std::function<void()> onTap, QWidget *parent, const AccountChipStyle &st)
    : QAbstractButton(parent), m_st(st), m_isClan(isClan), m_tags(&tags), m_repository(&repository)
{
    // The static initialiser runs once per process, so later chips do not install the factory
    // again.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The placeholder painter asks letter() at each call, so it follows the active entry without
    // being replaced.
    m_image = new NetworkImage(
        QSize(m_st.avatar, m_st.avatar),
        [this](QPainter &p, const QRectF &box) { paintLetterBox(p, box, m_isClan, letter(), m_st); }, this);
    if (onTap)
        connect(this, &QAbstractButton::clicked, this, [onTap] { onTap(); });
    connect(&UiEvents::instance(), &UiEvents::languageChanged, this, &ShellAccount::sync);
    connect(&UiEvents::instance(), &UiEvents::textScaleChanged, this, [this] {
        updateGeometry();
        sync();
    });
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] {
        update();
        m_image->update();
    });
    // Comes after m_image is created, because load() runs sync(), which uses the image.
    bind(tags);
    load();
}

ShellAccount::~ShellAccount() = default;

void ShellAccount::bind(SavedTagsState &tags)
{
    // On the first call the connection is still empty and disconnecting it does nothing.
    disconnect(m_tagsConnection);
    m_tags = &tags;
    m_tagsConnection = connect(m_tags, &SavedTagsState::changed, this, &ShellAccount::onTags);
}

void ShellAccount::setTags(SavedTagsState &tags)
{
    // The same store again would only repeat the lookup.
    if (&tags == m_tags)
        return;
    bind(tags);
    load();
}

// An active tag without a matching entry also gives nullopt. The chip then shows the no-entry
// texts, although load() still looks up that tag.
std::optional<TagItem> ShellAccount::item() const
{
    const std::optional<QString> active = m_tags->activeTag();
    if (!active)
        return std::nullopt;
    for (const TagItem &entry : m_tags->items()) {
        if (entry.tag == *active)
            return entry;
    }
    return std::nullopt;
}

QString ShellAccount::townHallLabel()
{
    return L10n::tr("CV", "TH", "AY");
}

QString ShellAccount::tooltipFor(bool isClan)
{
    return isClan ? L10n::tr("Trocar clã", "Switch clan", "Cambiar clan")
                  : L10n::tr("Trocar jogador", "Switch player", "Cambiar jugador");
}

QString ShellAccount::titleFor(const std::optional<TagItem> &item, bool isClan)
{
    if (item)
        return item->displayName();
    return isClan ? L10n::tr("Escolher clã", "Choose a clan", "Elegir clan")
                  : L10n::tr("Escolher jogador", "Choose a player", "Elegir jugador");
}

QString ShellAccount::secondLineFor(const std::optional<TagItem> &item, bool isClan)
{
    if (!item)
        return L10n::tr("Toque para adicionar", "Tap to add", "Toca para añadir");
    if (isClan)
        return item->tag;
    // In English, level 15 and a clan named Foo give "TH 15 · Foo". With level 0 and no clan name
    // the result is empty, and the chip is laid out with the title alone.
    QStringList parts;
    if (item->thLevel > 0)
        parts << townHallLabel() + QLatin1Char(' ') + QString::number(item->thLevel);
    if (!item->clanName.isEmpty())
        parts << item->clanName;
    return parts.join(kSeparator);
}

QString ShellAccount::letterFor(const std::optional<TagItem> &item)
{
    if (!item)
        return QStringLiteral("+");
    // Trimming lets a name made of blanks or "#" fall through to the tag: the name "# " with the
    // tag "#2PP" gives "2".
    for (const QString &source : {item->displayName(), item->tag}) {
        QString text = source;
        text.remove(QLatin1Char('#'));
        const QString first = firstCharacter(text.trimmed());
        if (!first.isEmpty())
            return first.toUpper();
    }
    return QStringLiteral("?");
}

QString ShellAccount::title() const
{
    return titleFor(item(), m_isClan);
}

QString ShellAccount::secondLine() const
{
    return secondLineFor(item(), m_isClan);
}

QString ShellAccount::letter() const
{
    return letterFor(item());
}

QString ShellAccount::tooltipText() const
{
    return tooltipFor(m_isClan);
}

QString ShellAccount::seenKey(bool isClan, const QString &tag)
{
    // The prefix keeps a clan and a player with the same tag apart: "#2PP" becomes "c#2PP" or
    // "p#2PP".
    return (isClan ? QStringLiteral("c") : QStringLiteral("p")) + tag;
}

std::optional<QString> ShellAccount::seen(const QString &key)
{
    const auto it = seenMap().constFind(key);
    if (it == seenMap().cend())
        return std::nullopt;
    return *it;
}

int ShellAccount::lookupsInFlight()
{
    return s_lookupsInFlight;
}

QString ShellAccount::shownImageUrl() const
{
    // Without an entry the letter box has to show its "+", so a leftover address is not used.
    if (!item())
        return {};
    // The cached address stands in until the lookup ends. After that the result decides, which has
    // already fallen back to the map where needed.
    const std::optional<QString> &value = m_lookupDone ? m_lookupResult : m_cachedUrl;
    return hub_widgets::resolveTarvokImageUrl(value.value_or(QString()));
}

void ShellAccount::load()
{
    // Raised even when there is no active tag, so that a lookup still running for the former tag
    // cannot bring its image back.
    const quint64 generation = ++m_generation;
    m_tag = m_tags->activeTag();
    if (!m_tag) {
        m_cachedUrl.reset();
        m_lookupResult.reset();
        m_lookupDone = true;
        sync();
        return;
    }
    const QString key = seenKey(m_isClan, *m_tag);
    m_cachedUrl = seen(key);
    m_lookupResult.reset();
    m_lookupDone = false;
    // Shows the new entry's texts and any cached image before the repository answers.
    sync();
    // The QPointer is null when the repository has been destroyed; the cached address then becomes
    // the final result.
    if (!m_repository) {
        lookupEnded(generation, m_cachedUrl);
        return;
    }
    // Written inside a member function so that it may call the private lookupEnded() on behalf of
    // the free coroutine.
    auto deliver = [](ShellAccount *chip, quint64 gen, std::optional<QString> address) {
        chip->lookupEnded(gen, std::move(address));
    };
    // A QCoro coroutine runs on after its Task object is destroyed, so the task need not be
    // stored.
    auto task = lookupImage(QPointer<ShellAccount>(this), generation, m_repository.data(), m_isClan, *m_tag,
                            key, deliver);
}

void ShellAccount::lookupEnded(quint64 generation, std::optional<QString> address)
{
    // If tag A was loaded as generation 1 and tag B as 2, a late answer for A still carries 1 and
    // is dropped.
    if (generation != m_generation)
        return;
    m_lookupResult = std::move(address);
    m_lookupDone = true;
    sync();
}

void ShellAccount::onTags()
{
    // Compared with the tag last loaded, so a changed name or clan of the same entry redraws
    // without a new lookup.
    if (m_tags->activeTag() == m_tag)
        sync();
    else
        load();
}

// Reads the store and the lookup members as they are now, so load() and lookupEnded() set those
// members before calling it.
void ShellAccount::sync()
{
    const QString tip = tooltipText();
    setToolTip(tip);
    setAccessibleName(title() + QStringLiteral(". ") + tip);
    m_image->setUrl(shownImageUrl());
    layoutContent();
    updateGeometry();
    update();
    m_image->update();
}

qreal ShellAccount::textWidth() const
{
    const qreal titleWidth = measureText(accountTitleStyle(m_st), title()).width();
    const QString second = secondLine();
    const qreal secondWidth = second.isEmpty() ? 0 : measureText(secondStyle(m_st), second).width();
    return std::max(titleWidth, secondWidth);
}

int ShellAccount::contentWidth() const
{
    // Rounded up, since losing a fraction of a pixel could be enough to cut the text with an
    // ellipsis.
    return int(std::ceil(m_st.padH + m_st.avatar + m_st.gap + textWidth() + m_st.chevronGap + m_st.chevron + m_st.padH));
}

QSize ShellAccount::sizeHint() const
{
    const QString second = secondLine();
    qreal texts = accountTitleStyle(m_st).lineSpacing();
    if (!second.isEmpty())
        texts += m_st.lineGap + secondStyle(m_st).lineSpacing();
    // The taller of avatar and text block decides. With an avatar of 36, lines of 20 and 16, a
    // line gap of 2 and padV 4, the block is 38 and the height 46.
    const int height = int(std::ceil(std::max<qreal>(m_st.avatar, texts))) + 2 * m_st.padV;
    return {contentWidth(), height};
}

QSize ShellAccount::minimumSizeHint() const
{
    // Leaves the text width out: the texts may shrink to nothing, the other parts may not.
    return {m_st.padH + m_st.avatar + m_st.gap + m_st.chevronGap + m_st.chevron + m_st.padH, sizeHint().height()};
}

void ShellAccount::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    layoutContent();
}

void ShellAccount::layoutContent()
{
    const int fixed = m_st.padH + m_st.avatar + m_st.gap + m_st.chevronGap + m_st.chevron + m_st.padH;
    // The inner max keeps the upper bound from going below 0, which std::clamp does not allow.
    // With 90 px of fixed parts in a width of 200, a text of 150 is held to 110, while one of 60
    // leaves m_content 150 wide.
    const qreal texts = std::clamp<qreal>(textWidth(), 0, std::max(0, width() - fixed));
    m_content = QRect(0, 0, std::min(width(), int(std::ceil(fixed + texts))), height());
    m_image->move(m_st.padH, (height() - m_st.avatar) / 2);
    const QString second = secondLine();
    qreal block = accountTitleStyle(m_st).lineSpacing();
    if (!second.isEmpty())
        block += m_st.lineGap + secondStyle(m_st).lineSpacing();
    m_texts = QRectF(m_st.padH + m_st.avatar + m_st.gap, (height() - block) / 2, texts, block);
}

bool ShellAccount::hitButton(const QPoint &pos) const
{
    // The widget may be stretched wider than its content; the empty part on the right takes no
    // clicks.
    return m_content.contains(pos);
}

void ShellAccount::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void ShellAccount::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}

void ShellAccount::paintLetterBox(QPainter &p, const QRectF &box, bool isClan, const QString &letter,
                                  const AccountChipStyle &st)
{
    // Saved and restored so that the caller's painter keeps its pen, brush and render hints.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(st.letterBox());
    if (isClan)
        p.drawRoundedRect(box, st.avatarRadius, st.avatarRadius);
    else
        p.drawEllipse(box);
    drawText(p, box, AppText::lilita(st.letter(), st.letterSize), letter, Qt::AlignCenter,
             1);
    p.restore();
}

void ShellAccount::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    // Pressing wins over hovering, and an alpha of 0 skips the ink altogether.
    const qreal ink = isDown() ? m_st.pressAlpha : m_hovered ? m_st.hoverAlpha : 0;
    if (ink > 0) {
        QColor c = m_st.ink();
        c.setAlphaF(ink);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(QRectF(m_content), m_st.inkRadius, m_st.inkRadius);
    }
    // Ring and ink follow m_content, the same area that hitButton() accepts, not the whole widget.
    if (m_focus->ringShown())
        focus_ring::paint(p, QRectF(m_content), m_st.inkRadius);

    const QString second = secondLine();
    const TextStyle &top = accountTitleStyle(m_st);
    QRectF line(m_texts.left(), m_texts.top(), m_texts.width(), top.lineSpacing());
    drawText(p, line, top, title(), Qt::AlignLeft | Qt::AlignTop, 1);
    if (!second.isEmpty()) {
        const TextStyle &below = secondStyle(m_st);
        // QRectF::bottom() is top plus height, without the one-pixel difference of QRect, so
        // adding the line gap is enough.
        line = QRectF(m_texts.left(), line.bottom() + m_st.lineGap, m_texts.width(), below.lineSpacing());
        drawText(p, line, below, second, Qt::AlignLeft | Qt::AlignTop, 1);
    }
    // Placed from the right end of the texts, so the chevron stays beside a short title instead of
    // moving to the widget's edge.
    const QRectF chevron(m_texts.right() + m_st.chevronGap, (height() - m_st.chevron) / 2.0, m_st.chevron, m_st.chevron);
    icons::paint(p, chevron, QStringLiteral("expand_more_rounded"), m_st.chevronColor(), m_st.chevron);
}
