/*
 * Builds the sheet's widgets once, then refills a single results column from the state object as
 * the user types. Text typed in the field goes to the state, the state answers with changed, and
 * rebuildResults puts a saved list, a search section or a hint in the column. Taps on rows and on
 * the submit button go to the state too, and its closeRequested carries the result to finished and
 * to the sheet's host, where open hands it to the awaiting caller. Rows and labels in the column
 * last only until the next rebuild, so nothing outside the column should keep a pointer to them.
 */
#include "ui/hub/compare_selector_sheet.h"
#include "core/tag_form.h"

#include "core/l10n.h"
#include "state/saved_tags_state.h"
#include "ui/components/clear_scroll.h"
#include "ui/components/identity_marks.h"
#include "ui/components/painted_box.h"
#include "ui/design/app_text.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/ui_events.h"
#include "ui/nav/hub_sheet.h"
#include "ui/sheets/picker_parts.h"
#include "ui/sheets/sheet_parts.h"
#include "ui/widgets/crossed_swords.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/nudge_icon.h"
#include "ui/widgets/tap_surface.h"
#include "ui/widgets/tarvok_3d_button.h"
#include "ui/widgets/text_button.h"
#include "ui/widgets/text_label.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {


using CompareBox = PaintedBox;

using CompareSpinner = SmallSpinner;

// The text is a plain string here, not a function, so a label made this way keeps its language
// until rebuildResults makes a new one.
TextLabel *compareLabel(const QString &text, std::function<const TextStyle &()> style, int maxLines = 0)
{
    return sheet_parts::label(text, std::move(style), maxLines);
}

} // namespace

// The state is a child of the sheet and goes away with it. The fields are moved into the state in
// the initialiser list, so the body has to read them back through m_state->fields() and not from
// the parameter.
CompareSelectorSheet::CompareSelectorSheet(CompareSelectorSheetState::Fields fields, QWidget *parent)
    : QWidget(parent), m_state(new CompareSelectorSheetState(std::move(fields), this))
{
    const bool isClan = m_state->fields().isClan;
    picker_parts::Skeleton sheet =
        picker_parts::skeleton(this, sheet_parts::handle(), QStringLiteral("compare_close"), 12, {16, 4, 16, 20});
    QVBoxLayout *bodyColumn = sheet.bodyColumn;

    // Header.
    auto *header = new QHBoxLayout;
    header->setSpacing(0);
    auto *swordsBox = new CompareBox([] { return sheet_parts::withAlpha(Hub::accent(), 0.16); }, 10);
    auto *swordsLayout = new QHBoxLayout(swordsBox);
    swordsLayout->setContentsMargins(7, 7, 7, 7);
    swordsLayout->addWidget(new AnimatedCrossedSwords(20, false));
    header->addWidget(swordsBox, 0, Qt::AlignVCenter);
    header->addSpacing(10);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    // The title and subtitle are passed as functions, so their text can be asked for again later.
    // The title's function outlives this constructor, which is why it captures isClan by value.
    titles->addWidget(new TextLabel(
        [isClan] {
            return isClan ? L10n::tr("Comparar Clã", "Compare Clan", "Comparar Clan")
                          : L10n::tr("Comparar Jogador", "Compare Player", "Comparar Jugador");
        },
        []() -> const TextStyle & { return Hub::title(18); }));
    titles->addWidget(new TextLabel(
        [] {
            return L10n::tr("Selecione outro para comparar diretamente as estatísticas",
                            "Select another to compare stats head-to-head",
                            "Selecciona otro para comparar estadísticas directamente");
        },
        []() -> const TextStyle & { return Hub::body(11, Hub::textDim()); }));
    header->addLayout(titles, 1);
    bodyColumn->addLayout(header);
    bodyColumn->addSpacing(12);

    // The exit row, only while comparing.
    if (m_state->fields().compareTag) {
        // The row is decided once, from the tag the sheet was opened with, and rebuildResults does
        // not touch it. A tap only calls clearCompare; the sheet itself closes through
        // closeRequested, as it does for a picked item.
        auto *exit = new CompareBox([] { return sheet_parts::withAlpha(Hub::bad(), 0.12); }, 14, {}, 1, [this] { m_state->clearCompare(); });
        auto *exitRow = new QHBoxLayout(exit);
        exitRow->setContentsMargins(14, 10, 14, 10);
        exitRow->setSpacing(0);
        exitRow->addWidget(new GlyphIcon(QStringLiteral("close_rounded"), 20, [] { return Hub::textDim(); }));
        exitRow->addSpacing(8);
        exitRow->addWidget(new TextLabel(
                               [] {
                                   return L10n::tr("Encerrar Modo Comparador", "Exit Comparator Mode",
                                                   "Finalizar Modo Comparador");
                               },
                               []() -> const TextStyle & { return Hub::title(13, Hub::bad()); }),
                           1);
        exitRow->addWidget(new NudgeIcon(QStringLiteral("arrow_forward_rounded"), 12, [] { return Hub::bad(); }));
        exit->setObjectName(QStringLiteral("compare_exit"));
        bodyColumn->addWidget(exit);
        bodyColumn->addSpacing(12);
    }

    // The search field and the results.
    const picker_parts::Results parts =
        picker_parts::addResults(sheet, this, isClan, QStringLiteral("compare"), 10,
                                 [this](const QString &text) { m_state->onQueryChanged(text); });
    // These pointers are views into widgets that the skeleton and the results helper have built.
    // sizeHint needs the top and the body, and rebuildResults needs the clear button, the results
    // and their column, so all are set before the first rebuild.
    m_field = parts.search.edit;
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_clear = parts.search.clear;
    m_results = parts.results;
    m_resultsLayout = parts.resultsColumn;
    m_top = sheet.top;
    m_body = sheet.body;

    connect(m_state, &CompareSelectorSheetState::changed, this, &CompareSelectorSheet::rebuildResults);
    // finished is emitted before the host is asked to close, so listeners get the result while the
    // sheet still exists.
    connect(m_state, &CompareSelectorSheetState::closeRequested, this, [this](const QString &result) {
        emit finished(result);
        closeHubSheet(this, result);
    });
    // Strings in the results are fixed when a row is built, so a new language needs a rebuild.
    // Colours are handed to the rows as functions, so a new palette asks only for a repaint.
    connect(&UiEvents::instance(), &UiEvents::languageChanged, this, &CompareSelectorSheet::rebuildResults);
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, qOverload<>(&QWidget::update));
    // The first fill comes last because it uses the pointers set above and the sheet's own layout.
    // The state need not have emitted changed for the sheet to open with content.
    rebuildResults();
}

CompareSelectorSheet::~CompareSelectorSheet() = default;

QCoro::Task<std::optional<QString>> CompareSelectorSheet::open(QWidget *context,
                                                                 CompareSelectorSheetState::Fields fields)
{
    SheetOptions options;
    // The host's background stays clear because paintEvent draws the sheet's own.
    options.backgroundColor = Qt::transparent;
    // The lambda is not mutable, so its captured fields are const and each call copies them into a
    // new sheet instead of moving them out.
    options.builder = [fields = std::move(fields)]() -> QWidget * { return new CompareSelectorSheet(fields); };
    const QVariant result = co_await showHubSheet(context, std::move(options));
    // An invalid variant means that no result was given. A valid one is returned even when its
    // string is empty, so callers must test the optional and not the text.
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toString();
}

QSize CompareSelectorSheet::sizeHint() const
{
    // As tall as the content, at most 88 % of the window; the body scrolls beyond that.
    const int wanted = m_top->sizeHint().height() + m_body->sizeHint().height();
    // A sheet that is its own window has no outer height to measure against, so it takes the full
    // content height. Otherwise, in a window 1000 high the cap is 880: content of 1200 yields 880
    // and content of 500 stays at 500.
    const int cap = window() && window() != this ? int(window()->height() * kMaxHeightShare) : wanted;
    return {m_body->sizeHint().width(), std::min(wanted, cap)};
}

void CompareSelectorSheet::paintEvent(QPaintEvent *)
{
    picker_parts::paintSheet(this);
}

QWidget *CompareSelectorSheet::hint(const QString &text)
{
    return picker_parts::hint(text, QStringLiteral("compare_hint"));
}

// For a clan the level is ignored and a shield is shown. For a player, level 15 reads "TH15" in
// English, while 0 or less counts as unknown and shows "?".
QWidget *CompareSelectorSheet::leadingBadge(int thLevel)
{
    const bool isClan = m_state->fields().isClan;
    auto *badge = new QWidget;
    badge->setFixedSize(40, 40);
    // A radius of 20 on a 40 by 40 box makes a full circle, so the two sizes must change together.
    auto *circle = new CompareBox([] { return Hub::surfaceHi(); }, 20);
    auto *l = new QHBoxLayout(badge);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(circle);
    auto *inner = new QHBoxLayout(circle);
    inner->setContentsMargins(0, 0, 0, 0);
    if (isClan) {
        inner->addWidget(new GlyphIcon(QStringLiteral("shield_rounded"), 20, [] { return Hub::accent(); }), 0,
                         Qt::AlignCenter);
    } else if (thLevel >= 1) {
        const QString text = L10n::tr("CV", "TH", "AH") + QString::number(thLevel);
        auto *t = compareLabel(text, []() -> const TextStyle & { return Hub::title(11, Hub::accent()); }, 1);
        t->setAlignment(Qt::AlignCenter);
        inner->addWidget(t, 0, Qt::AlignCenter);
    } else {
        auto *t = compareLabel(QStringLiteral("?"), []() -> const TextStyle & { return Hub::title(14, Hub::accent()); }, 1);
        t->setAlignment(Qt::AlignCenter);
        inner->addWidget(t, 0, Qt::AlignCenter);
    }
    return badge;
}

// savedRow separates the two kinds of row. A saved row has an outline and can be active, which
// gives it the accent fill and a badge. A search hit has neither, and active has no effect on it.
QWidget *CompareSelectorSheet::tile(const QString &title, const QString &tag, const QString &clanName, int thLevel,
                                    bool active, bool savedRow, std::function<void()> onTap)
{
    CompareBox *box;
    // onTap is moved in whichever branch runs, so it must not be used after this chain.
    if (!savedRow)
        box = new CompareBox([] { return Hub::surface(); }, 16, {}, 1, std::move(onTap));
    else if (active)
        box = new CompareBox([] { return sheet_parts::withAlpha(Hub::accent(), 0.16); }, 16, [] { return Hub::accent(); }, 1.5,
                      std::move(onTap));
    else
        box = new CompareBox([] { return Hub::surfaceHi(); }, 16, [] { return Hub::outline(); }, 1, std::move(onTap));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(0);
    row->addWidget(leadingBadge(thLevel), 0, Qt::AlignVCenter);
    row->addSpacing(12);
    row->addLayout(picker_parts::titleAndTag(title, tag, clanName), 1);
    row->addSpacing(8);
    // The mark on the right depends on the kind of row: a badge on the active saved row, a spinner
    // on a hit while the state is busy, and crossed swords otherwise. Busy belongs to the whole
    // state, so while one hit is being added every hit row shows the spinner.
    if (savedRow && active) {
        auto *badge = new CompareBox([] { return Hub::gold(); }, 8);
        auto *bl = new QHBoxLayout(badge);
        bl->setContentsMargins(8, 4, 8, 4);
        bl->addWidget(compareLabel(L10n::tr("Comparando", "Active", "Activo"),
                            []() -> const TextStyle & { return Hub::title(10, Hub::onGold()); }, 1));
        badge->setObjectName(QStringLiteral("compare_active_badge"));
        row->addWidget(badge, 0, Qt::AlignVCenter);
    } else if (!savedRow && m_state->busy()) {
        row->addWidget(new CompareSpinner(18, [] { return Hub::accent(); }), 0, Qt::AlignVCenter);
    } else {
        row->addWidget(new CrossedSwordsIcon(18, [] { return Hub::text(); }), 0, Qt::AlignVCenter);
    }
    return picker_parts::spacedBelow(box);
}

// The rows sit in their own scroll area, so a long list scrolls inside the sheet instead of
// pushing the sheet to its full height.
QWidget *CompareSelectorSheet::savedList(const QList<TagItem> &items)
{
    QScrollArea *scroll = clear_scroll::area();
    scroll->setObjectName(QStringLiteral("compare_saved_list"));
    auto *list = new QWidget;
    list->setAttribute(Qt::WA_TranslucentBackground);
    QVBoxLayout *l = picker_parts::column(list);
    const std::optional<QString> compareTag = m_state->fields().compareTag;
    for (const TagItem &item : items) {
        // The tags are compared exactly, with no normalising here, and without a compared tag no
        // row is active.
        const bool active = compareTag && item.tag == *compareTag;
        // The guarded pointer turns a tap that arrives after the state is gone into a no-op. The
        // item is captured by value because the list belongs to the caller.
        QPointer<CompareSelectorSheetState> state(m_state);
        QWidget *row = tile(item.name.isEmpty() ? item.tag : item.name, item.tag, item.clanName, item.thLevel, active,
                            true, [state, item] {
                                if (state)
                                    state->pickSaved(item);
                            });
        row->setObjectName(QStringLiteral("saved_") + item.tag);
        l->addWidget(row);
    }
    list->adjustSize();
    clear_scroll::setContent(scroll, list);
    // The area is as tall as its rows up to kListMaxHeight: rows totalling 168 give 168, and rows
    // totalling 336 give 240 and scroll.
    scroll->setFixedHeight(std::min(kListMaxHeight, list->sizeHint().height()));
    return scroll;
}

QWidget *CompareSelectorSheet::errorBanner()
{
    auto *wrap = new QWidget;
    auto *wl = new QVBoxLayout(wrap);
    wl->setContentsMargins(0, 8, 0, 0);
    // The message is copied when the banner is built, so a later error shows only after the
    // state's changed has caused a rebuild.
    const picker_parts::ErrorRow error =
        picker_parts::errorRow(QStringLiteral("compare"), [text = m_state->error().value_or(QString())] { return text; },
                               {12, 8, 12, 8}, 0, 11);
    // Retry repeats the last submission, so it needs one to exist and no other work to be running.
    error.retry->setEnabled(!m_state->busy() && m_state->lastSubmitted().has_value());
    connect(error.retry, &TextButton::clicked, m_state, &CompareSelectorSheetState::retry);
    wl->addWidget(error.box);
    return wrap;
}

// Reached only when no saved item matches and the query is not blank. The cases are tested in
// order, and the first that applies ends the section: query too short, search running, hits found,
// nothing found.
QWidget *CompareSelectorSheet::searchSection()
{
    auto *section = new QWidget;
    QVBoxLayout *l = picker_parts::column(section);
    const QString q = m_state->query().trimmed();
    const QString noun = m_state->noun();
    if (!m_state->queryLongEnough()) {
        l->addWidget(hint(L10n::tr("Digite ao menos 3 caracteres para buscar.", "Type at least 3 characters to search.",
                                   "Escribe al menos 3 caracteres para buscar.")));
        return section;
    }
    if (m_state->searching()) {
        // The row's items sit without gaps, as in a layout nested in the section's column.
        l->addWidget(picker_parts::searchingRow(QStringLiteral("compare_searching"), 0));
        return section;
    }
    // No answer yet and an empty answer are both treated as no hits. The text for that case also
    // receives searchFailure, so a failed search can be worded differently from an empty one.
    const QList<SearchHit> hits = m_state->hits().value_or(QList<SearchHit>());
    if (!hits.isEmpty()) {
        l->addWidget(compareLabel(L10n::tr("Encontrado", "Found", "Encontrado"),
                           []() -> const TextStyle & { return Hub::caption(Hub::textDim()); }));
        l->addSpacing(8);
        QScrollArea *scroll = clear_scroll::area();
        scroll->setObjectName(QStringLiteral("compare_hits"));
        auto *list = new QWidget;
        list->setAttribute(Qt::WA_TranslucentBackground);
        QVBoxLayout *ll = picker_parts::column(list);
        for (const SearchHit &hit : hits) {
            QPointer<CompareSelectorSheetState> state(m_state);
            QWidget *row = tile(hit.name.isEmpty() ? hit.tag : hit.name, hit.tag, hit.clanName, int(hit.townhallLevel),
                                false, false, [state, hit] {
                                    // Hit rows stay in place while the state is busy, so this test
                                    // keeps a second tap from starting another add. Nothing here
                                    // awaits the task; its outcome reaches the sheet through the
                                    // state's signals.
                                    if (state && !state->busy())
                                        auto task = state->addHit(hit);
                                });
            row->setObjectName(QStringLiteral("hit_") + hit.tag);
            ll->addWidget(row);
        }
        list->adjustSize();
        clear_scroll::setContent(scroll, list);
        scroll->setFixedHeight(std::min(kListMaxHeight, list->sizeHint().height()));
        l->addWidget(scroll);
        // Adding a hit can fail while the hits are still listed, so the banner goes below the list
        // and leaves the rows available.
        if (m_state->error())
            l->addWidget(errorBanner());
        return section;
    }
    const bool tagLike = m_state->queryLooksLikeTag();
    l->addWidget(hint(tag_picker::notFoundText(tag_picker::Purpose::compare, q, noun, m_state->fields().isClan, tagLike,
                                               m_state->searchFailure())));
    if (m_state->error())
        l->addWidget(errorBanner());
    // A query that looks like a tag can be submitted directly even though the search found
    // nothing. The button receives the trimmed query and the busy flag, and is rebuilt with fresh
    // values on every change.
    if (tagLike) {
        l->addSpacing(4);
        const QPointer<CompareSelectorSheetState> state(m_state);
        const auto submit = [state](const QString &text) {
            if (state)
                auto task = state->submitNewTag(text);
        };
        l->addWidget(picker_parts::tagButton(m_state->busy(), false, q,
                                             [] { return L10n::tr("Comparar ", "Compare ", "Comparar "); }, submit,
                                             QStringLiteral("compare_submit")));
    }
    return section;
}

// Saved matches take precedence over the remote search section, even when a query has been typed.
// The hint appears only when there is neither a match nor a query.
void CompareSelectorSheet::rebuildResults()
{
    // The clear button follows the raw query without trimming it, whereas the choice below trims
    // query() first, so blanks alone count as no search there.
    m_clear->setVisible(!m_state->rawQuery().isEmpty());
    picker_parts::clearColumn(m_resultsLayout);
    const QList<TagItem> matches = m_state->localMatches();
    QWidget *shown;
    if (!matches.isEmpty())
        shown = savedList(matches);
    else if (!m_state->query().trimmed().isEmpty())
        shown = searchSection();
    else
        shown = hint(L10n::tr(QStringLiteral("Nenhum outro %1 salvo. Busque por nome ou tag acima.").arg(m_state->noun()),
                              QStringLiteral("No other saved %1. Search by name or tag above.").arg(m_state->noun()),
                              QStringLiteral("No hay otro %1 guardado. Busca por nombre o tag arriba.").arg(m_state->noun())));
    m_resultsLayout->addWidget(shown);
    // A widget added to a shown layout appears only on a later turn of the loop, and the layout
    // requests that follow stop at the scroll area: show the results and settle the body now, then
    // ask the sheet's host for the new height through the sheet's own layout.
    shown->show();
    m_resultsLayout->activate();
    m_results->updateGeometry();
    if (QLayout *body = m_body->layout()) {
        body->invalidate();
        body->activate();
    }
    layout()->invalidate();
    updateGeometry();
}
