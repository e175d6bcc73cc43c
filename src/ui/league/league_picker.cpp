/*
 * Shows a sheet from which the user switches to another clan. The title row, the search field and
 * a thin loading strip are built once; typed text goes to ClanPickerState, and its changed signal
 * has the list below built anew from the state's favourites, saved matches, typed tag, search hits
 * and error. A tapped entry closes the sheet with its ClanPick in a QVariant, which the static
 * pick() awaits and unwraps for its caller. The entries' callbacks hold QPointers, so a tap that
 * arrives after the sheet is gone does nothing.
 */
#include "ui/league/league_picker.h"

#include "core/l10n.h"
#include "ui/accounts/favorite_shortcuts.h"
#include "ui/components/painted_box.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/text_style.h"
#include "ui/league/league_parts.h"
#include "ui/league/league_views.h"
#include "ui/nav/hub_sheet.h"
#include "ui/sheets/sheet_parts.h"
#include "ui/widgets/text_label.h"

#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace clan_war_league_screen {

namespace {

// A dense row: icon, title on one line over the subtitle, the chevron.
PaintedTap *pickerEntry(const QString &icon, std::function<QColor()> iconColor, const QString &title, const QString &subtitle,
                  std::function<void()> onTap, const QString &name)
{
    // Captures copies of the texts and of iconColor, since the lambda paints long after
    // pickerEntry has returned. The colours and styles are fetched inside it, so a repaint after a
    // palette change uses the new ones.
    auto *row = new PaintedTap(QSize(320, 52), [=](QPainter &p, const QRectF &r) {
        icons::paint(p, QRectF(r.left() + 8, r.center().y() - 11, 22, 22), icon, iconColor(), 22);
        const TextStyle &ts = Hub::title(14, Hub::text());
        const TextStyle &ss = Hub::body(12, Hub::textDim());
        // The text starts 44 px in (8 + 22 for the icon + 14) and stops 8 px before the space of
        // the arrow: a row 320 px wide leaves 268 px less OpenArrow::kSize.
        const qreal left = r.left() + 8 + 22 + 14;
        const qreal room = r.right() - OpenArrow::kSize - 8 - left;
        // In a row 52 px high the title box runs from 7 to 28 and the subtitle box from 27 to 45,
        // which leaves 7 px free above and below the pair.
        drawText(p, QRectF(left, r.top() + 7, room, r.height() / 2 - 5), title, ts);
        drawText(p, QRectF(left, r.center().y() + 1, room, r.height() / 2 - 8), subtitle, ss);
        icons::paint(p, QRectF(r.right() - OpenArrow::kSize - 4, r.center().y() - OpenArrow::kSize / 2.0,
                               OpenArrow::kSize, OpenArrow::kSize),
                     QStringLiteral("chevron_right_rounded"), Hub::textDim(), OpenArrow::kSize);
    }, std::move(onTap), name, 10);
    // The texts are painted and have no label widgets of their own, so a screen reader gets the
    // title from here.
    row->setAccessibleName(title);
    return row;
}

QWidget *pickerCaption(const QString &text)
{
    // std::cref keeps the lambda's result a reference to the style. Returning the style plainly
    // would deduce a copy, and the StyleFn would then hand out a reference to a temporary.
    return label(text, [] { return std::cref(Hub::caption(Hub::textDim())); });
}

} // namespace

ClanPickerSheet::ClanPickerSheet(QList<TagItem> saved, QString currentTag, ClanPickerState::SearchFn search,
                                 QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("league-picker"));
    // Read before the next line moves saved away; the focus choice at the end of the constructor
    // still needs it.
    const bool noSaved = saved.isEmpty();
    m_state = new ClanPickerState(std::move(saved), std::move(currentTag), std::move(search), this);
    auto *frame = new sheet_parts::SheetFrame(0.85);
    QVBoxLayout *outer = column(this, 0);
    outer->addWidget(frame);
    QVBoxLayout *f = column(frame, 0);
    auto *top = new QWidget;
    QVBoxLayout *t = column(top, 10);
    t->setContentsMargins(16, 14, 16, 8);
    auto *titleRow = new QWidget;
    QBoxLayout *tr = row(titleRow, 8);
    tr->addWidget(label(L10n::tr("Trocar de clã", "Switch clan", "Cambiar de clan"),
                        [] { return std::cref(Hub::title(16, Hub::text())); }),
                  1, Qt::AlignVCenter);
    tr->addWidget(sheet_parts::closeButton(this, QStringLiteral("league-picker-close")), 0, Qt::AlignVCenter);
    t->addWidget(titleRow);
    // The search callback goes through a QPointer, so a text change that comes once the state is
    // destroyed is dropped.
    const QPointer<ClanPickerState> state(m_state);
    sheet_parts::SearchField field = sheet_parts::searchField(this, true, QStringLiteral("league-picker"),
                                                              [state](const QString &text) {
                                                                  if (state)
                                                                      state->onChanged(text);
                                                              });
    m_field = field.edit;
    m_field->setPlaceholderText(L10n::tr("Buscar clã por nome ou tag", "Search clan by name or tag",
                                         "Buscar clan por nombre o tag"));
    t->addWidget(field.box);
    if (field.note)
        t->addWidget(field.note);
    // Hidden until rebuildList() finds the state loading; while hidden it takes no height in the
    // column.
    m_progress = paintedStrip(2, [](QPainter &p, const QRectF &r) { p.fillRect(r, Hub::accent()); });
    m_progress->setVisible(false);
    t->addWidget(m_progress);
    f->addWidget(top);
    auto *listHost = new QWidget;
    m_listLayout = column(listHost, 0);
    m_listLayout->setContentsMargins(16, 0, 16, 20);
    QScrollArea *scroll = sheet_parts::scrollBody(listHost);
    f->addWidget(scroll, 1);
    frame->setParts(top, listHost);
    // Connected once m_progress and m_listLayout exist, as rebuildList() uses both. The direct
    // call after it gives the first content without waiting for a signal.
    connect(m_state, &ClanPickerState::changed, this, &ClanPickerSheet::rebuildList);
    rebuildList();
    // With no saved clans there is nothing to tap yet, so the search field takes the focus. The
    // zero timer puts this off until control is back in the event loop, after the constructor has
    // finished.
    if (noSaved)
        QTimer::singleShot(0, m_field, [edit = QPointer<QLineEdit>(m_field)] {
            if (edit)
                edit->setFocus(Qt::OtherFocusReason);
        });
}

QList<QWidget *> ClanPickerSheet::entries() const
{
    QList<QWidget *> out;
    if (!m_list)
        return out;
    // Searches at any depth, but under m_list alone, so a replaced list that still awaits its
    // deletion adds nothing.
    for (QWidget *w : m_list->findChildren<QWidget *>()) {
        if (w->objectName().startsWith(QLatin1String("pick-")))
            out.append(w);
    }
    return out;
}

void ClanPickerSheet::choose(const ClanPick &pick)
{
    closeHubSheet(this, QVariant::fromValue(pick));
}

// Replaces the whole list on each change of the state instead of patching it, so the entries on
// screen match a single reading of the state.
void ClanPickerSheet::rebuildList()
{
    m_progress->setVisible(m_state->isLoading());
    if (m_list) {
        // Out of the way at once; deleted later, since a tap on one of its entries may be running.
        m_list->hide();
        // Clears the names of the old list and its descendants: until the deferred deletion runs,
        // a lookup by name would otherwise find the old entry beside its replacement.
        m_list->setObjectName(QString());
        for (QWidget *w : m_list->findChildren<QWidget *>())
            w->setObjectName(QString());
        m_list->deleteLater();
    }
    auto *list = new QWidget;
    QVBoxLayout *l = column(list, 2);
    const QPointer<ClanPickerSheet> self(this);
    const QList<TagItem> favs = m_state->favorites();
    if (!favs.isEmpty()) {
        auto *shortcuts = new FavoriteShortcuts(favs, m_state->current(), [self](const TagItem &item) {
            if (!self)
                return;
            // A favourite for which the state gives no pick closes the sheet without a value, and
            // pick() then returns nullopt.
            if (const auto pick = self->m_state->pickOfFavorite(item))
                self->choose(*pick);
            else
                closeHubSheet(self);
        });
        l->addWidget(shortcuts);
        l->addSpacing(8);
    }
    const QList<TagItem> saved = m_state->savedMatches();
    if (!saved.isEmpty()) {
        l->addWidget(pickerCaption(L10n::tr("Seus clãs", "Your clans", "Tus clanes")));
        for (const TagItem &item : saved) {
            // Worked out per entry and captured by value, since the loop variable is gone by the
            // time of the tap.
            const ClanPick pick = ClanPickerState::pickOf(item);
            l->addWidget(pickerEntry(item.favorite ? QStringLiteral("star_rounded") : QStringLiteral("shield_outlined"),
                               [] { return Hub::accent(); }, item.displayName(), item.tag,
                               [self, pick] {
                                   if (self)
                                       self->choose(pick);
                               },
                               QStringLiteral("pick-saved-") + pick.tag));
        }
    }
    if (const auto tag = m_state->tagEntry()) {
        const ClanPick pick = ClanPickerState::pickOfTag(*tag);
        l->addWidget(pickerEntry(QStringLiteral("tag"), [] { return Hub::textDim(); },
                           L10n::tr("Abrir a liga de", "Open the league of", "Abrir la liga de") + QLatin1Char(' ') + *tag,
                           *tag,
                           [self, pick] {
                               if (self)
                                   self->choose(pick);
                           },
                           QStringLiteral("pick-tag")));
    }
    const QList<SearchHit> found = m_state->foundClans();
    if (!found.isEmpty()) {
        l->addSpacing(6);
        l->addWidget(pickerCaption(L10n::tr("Resultados da busca", "Search results", "Resultados de la búsqueda")));
        for (const SearchHit &hit : found) {
            const ClanPick pick = ClanPickerState::pickOf(hit);
            l->addWidget(pickerEntry(QStringLiteral("shield_outlined"), [] { return Hub::textDim(); }, hit.name, hit.tag,
                               [self, pick] {
                                   if (self)
                                       self->choose(pick);
                               },
                               QStringLiteral("pick-found-") + pick.tag));
        }
    }
    // The failure message goes before "No clan found", so a failed search is not reported as an
    // empty one. Saved clans and the tag entry can still stand above either text.
    if (m_state->hasError()) {
        TextLabel *e = label(L10n::tr("Não deu para buscar agora.", "Could not search right now.",
                                      "No se pudo buscar ahora."),
                             [] { return std::cref(Hub::body(13, Hub::warn())); });
        e->setObjectName(QStringLiteral("picker-error"));
        l->addWidget(e);
    } else if (m_state->showsNothingFound()) {
        TextLabel *n = label(L10n::tr("Nenhum clã encontrado.", "No clan found.", "Ningún clan encontrado."),
                             [] { return std::cref(Hub::body(13, Hub::textDim())); });
        n->setObjectName(QStringLiteral("picker-none"));
        l->addWidget(n);
    }
    m_list = list;
    // Goes in at index 0, above the old list if that is still in the layout; being hidden, the old
    // one takes no room.
    m_listLayout->insertWidget(0, list);
    updateGeometry();
}

QCoro::Task<std::optional<ClanPick>> ClanPickerSheet::pick(QWidget *context, QList<TagItem> saved, QString currentTag,
                                                            ClanPickerState::SearchFn search)
{
    SheetOptions options;
    options.backgroundColor = Qt::transparent;
    // The builder owns copies of the arguments, so it does not depend on this coroutine's
    // parameters whenever the sheet is built.
    options.builder = [saved, currentTag, search] { return new ClanPickerSheet(saved, currentTag, search); };
    const QVariant result = co_await showHubSheet(context, std::move(options));
    // A sheet closed without a clan yields a QVariant that holds no ClanPick, which becomes
    // nullopt here.
    if (result.canConvert<ClanPick>())
        co_return result.value<ClanPick>();
    co_return std::nullopt;
}

} // namespace clan_war_league_screen
