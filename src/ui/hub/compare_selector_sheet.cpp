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


QColor compareAlpha(QColor c, qreal a)
{
    c.setAlphaF(float(a));
    return c;
}

using CompareBox = PaintedBox;

using CompareSpinner = SmallSpinner;

TextLabel *compareLabel(const QString &text, std::function<const TextStyle &()> style, int maxLines = 0)
{
    auto *l = new TextLabel([text] { return text; }, std::move(style));
    if (maxLines)
        l->setMaxLines(maxLines);
    return l;
}

} // namespace

CompareSelectorSheet::CompareSelectorSheet(CompareSelectorSheetState::Fields fields, QWidget *parent)
    : QWidget(parent), m_state(new CompareSelectorSheetState(std::move(fields), this))
{
    const bool isClan = m_state->fields().isClan;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QWidget *top = sheet_parts::topBar(this, sheet_parts::handle(), QStringLiteral("compare_close"), 12);
    column->addWidget(top);

    QScrollArea *scroll = clear_scroll::area(this);
    auto *body = new QWidget;
    body->setAttribute(Qt::WA_TranslucentBackground);
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(16, 4, 16, 20);
    bodyColumn->setSpacing(0);

    // Header.
    auto *header = new QHBoxLayout;
    header->setSpacing(0);
    auto *swordsBox = new CompareBox([] { return compareAlpha(Hub::accent(), 0.16); }, 10);
    auto *swordsLayout = new QHBoxLayout(swordsBox);
    swordsLayout->setContentsMargins(7, 7, 7, 7);
    swordsLayout->addWidget(new AnimatedCrossedSwords(20, false));
    header->addWidget(swordsBox, 0, Qt::AlignVCenter);
    header->addSpacing(10);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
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
        auto *exit = new CompareBox([] { return compareAlpha(Hub::bad(), 0.12); }, 14, {}, 1, [this] { m_state->clearCompare(); });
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

    // The search field.
    sheet_parts::SearchField search =
        sheet_parts::searchField(this, isClan, QStringLiteral("compare"),
                                 [this](const QString &text) { m_state->onQueryChanged(text); });
    m_field = search.edit;
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_clear = search.clear;
    QWidget *fieldBox = search.box;
    bodyColumn->addWidget(fieldBox);
    bodyColumn->addWidget(search.note);
    bodyColumn->addSpacing(10);

    m_results = new QWidget(body);
    m_results->setObjectName(QStringLiteral("compare_results"));
    m_resultsLayout = new QVBoxLayout(m_results);
    m_resultsLayout->setContentsMargins(0, 0, 0, 0);
    m_resultsLayout->setSpacing(0);
    bodyColumn->addWidget(m_results);
    bodyColumn->addStretch(1);
    clear_scroll::setContent(scroll, body);
    column->addWidget(scroll, 1);
    m_top = top;
    m_body = body;

    connect(m_state, &CompareSelectorSheetState::changed, this, &CompareSelectorSheet::rebuildResults);
    connect(m_state, &CompareSelectorSheetState::closeRequested, this, [this](const QString &result) {
        emit finished(result);
        closeHubSheet(this, result);
    });
    connect(&UiEvents::instance(), &UiEvents::languageChanged, this, &CompareSelectorSheet::rebuildResults);
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, qOverload<>(&QWidget::update));
    rebuildResults();
}

CompareSelectorSheet::~CompareSelectorSheet() = default;

QCoro::Task<std::optional<QString>> CompareSelectorSheet::open(QWidget *context,
                                                                 CompareSelectorSheetState::Fields fields)
{
    SheetOptions options;
    options.backgroundColor = Qt::transparent;
    options.builder = [fields = std::move(fields)]() -> QWidget * { return new CompareSelectorSheet(fields); };
    const QVariant result = co_await showHubSheet(context, std::move(options));
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toString();
}

QSize CompareSelectorSheet::sizeHint() const
{
    // As tall as the content, at most 88 % of the window; the body scrolls beyond that.
    const int wanted = m_top->sizeHint().height() + m_body->sizeHint().height();
    const int cap = window() && window() != this ? int(window()->height() * kMaxHeightShare) : wanted;
    return {m_body->sizeHint().width(), std::min(wanted, cap)};
}

void CompareSelectorSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool floating = window() && window()->width() >= HubSheetLayer::kFloatingFromWidth;
    Hub::sheetDecoration(floating).paint(p, QRectF(rect()));
}

QWidget *CompareSelectorSheet::hint(const QString &text)
{
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 12, 0, 12);
    auto *t = compareLabel(text, []() -> const TextStyle & { return Hub::body(13); });
    t->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    t->setObjectName(QStringLiteral("compare_hint"));
    l->addWidget(t);
    return box;
}

QWidget *CompareSelectorSheet::leadingBadge(int thLevel)
{
    const bool isClan = m_state->fields().isClan;
    auto *badge = new QWidget;
    badge->setFixedSize(40, 40);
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

QWidget *CompareSelectorSheet::tile(const QString &title, const QString &tag, const QString &clanName, int thLevel,
                                    bool active, bool savedRow, std::function<void()> onTap)
{
    CompareBox *box;
    if (!savedRow)
        box = new CompareBox([] { return Hub::surface(); }, 16, {}, 1, std::move(onTap));
    else if (active)
        box = new CompareBox([] { return compareAlpha(Hub::accent(), 0.16); }, 16, [] { return Hub::accent(); }, 1.5,
                      std::move(onTap));
    else
        box = new CompareBox([] { return Hub::surfaceHi(); }, 16, [] { return Hub::outline(); }, 1, std::move(onTap));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(0);
    row->addWidget(leadingBadge(thLevel), 0, Qt::AlignVCenter);
    row->addSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(compareLabel(title, []() -> const TextStyle & { return Hub::title(14); }, 1));
    const QString line = clanName.isEmpty() ? tag : tag + QStringLiteral(" · ") + clanName;
    texts->addWidget(compareLabel(line, []() -> const TextStyle & { return Hub::body(11); }, 1));
    row->addLayout(texts, 1);
    row->addSpacing(8);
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
    auto *wrap = new QWidget;
    auto *wl = new QVBoxLayout(wrap);
    wl->setContentsMargins(0, 0, 0, 8);
    wl->addWidget(box);
    return wrap;
}

QWidget *CompareSelectorSheet::savedList(const QList<TagItem> &items)
{
    QScrollArea *scroll = clear_scroll::area();
    scroll->setObjectName(QStringLiteral("compare_saved_list"));
    auto *list = new QWidget;
    list->setAttribute(Qt::WA_TranslucentBackground);
    auto *l = new QVBoxLayout(list);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    const std::optional<QString> compareTag = m_state->fields().compareTag;
    for (const TagItem &item : items) {
        const bool active = compareTag && item.tag == *compareTag;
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
    scroll->setFixedHeight(std::min(kListMaxHeight, list->sizeHint().height()));
    return scroll;
}

QWidget *CompareSelectorSheet::errorBanner()
{
    auto *wrap = new QWidget;
    auto *wl = new QVBoxLayout(wrap);
    wl->setContentsMargins(0, 8, 0, 0);
    auto *box = new CompareBox([] { return compareAlpha(Hub::bad(), 0.14); }, 12);
    box->setObjectName(QStringLiteral("compare_error"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(0);
    row->addWidget(new GlyphIcon(QStringLiteral("error_outline_rounded"), 18, [] { return Hub::bad(); }), 0,
                   Qt::AlignVCenter);
    row->addSpacing(8);
    auto *text = compareLabel(m_state->error().value_or(QString()),
                       []() -> const TextStyle & { return Hub::body(11, Hub::bad(), 800); });
    text->setObjectName(QStringLiteral("compare_error_text"));
    row->addWidget(text, 1);
    auto *retry = new TextButton([] { return L10n::tr("Tentar novamente", "Try again", "Reintentar"); },
                                 []() -> const TextStyle & { return Hub::title(11, Hub::bad()); });
    retry->setObjectName(QStringLiteral("compare_retry"));
    retry->setEnabled(!m_state->busy() && m_state->lastSubmitted().has_value());
    connect(retry, &TextButton::clicked, m_state, &CompareSelectorSheetState::retry);
    row->addWidget(retry, 0, Qt::AlignVCenter);
    wl->addWidget(box);
    return wrap;
}

QWidget *CompareSelectorSheet::searchSection()
{
    auto *section = new QWidget;
    auto *l = new QVBoxLayout(section);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    const QString q = m_state->query().trimmed();
    const QString noun = m_state->noun();
    if (!m_state->queryLongEnough()) {
        l->addWidget(hint(L10n::tr("Digite ao menos 3 caracteres para buscar.", "Type at least 3 characters to search.",
                                   "Escribe al menos 3 caracteres para buscar.")));
        return section;
    }
    if (m_state->searching()) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 18, 0, 18);
        row->addStretch(1);
        row->addWidget(new CompareSpinner(16, [] { return Hub::accent(); }));
        row->addSpacing(10);
        auto *t = compareLabel(L10n::tr("Buscando...", "Searching...", "Buscando..."),
                        []() -> const TextStyle & { return Hub::body(13); }, 1);
        t->setObjectName(QStringLiteral("compare_searching"));
        row->addWidget(t);
        row->addStretch(1);
        l->addLayout(row);
        return section;
    }
    const QList<SearchHit> hits = m_state->hits().value_or(QList<SearchHit>());
    if (!hits.isEmpty()) {
        l->addWidget(compareLabel(L10n::tr("Encontrado", "Found", "Encontrado"),
                           []() -> const TextStyle & { return Hub::caption(Hub::textDim()); }));
        l->addSpacing(8);
        QScrollArea *scroll = clear_scroll::area();
        scroll->setObjectName(QStringLiteral("compare_hits"));
        auto *list = new QWidget;
        list->setAttribute(Qt::WA_TranslucentBackground);
        auto *ll = new QVBoxLayout(list);
        ll->setContentsMargins(0, 0, 0, 0);
        ll->setSpacing(0);
        for (const SearchHit &hit : hits) {
            QPointer<CompareSelectorSheetState> state(m_state);
            QWidget *row = tile(hit.name.isEmpty() ? hit.tag : hit.name, hit.tag, hit.clanName, int(hit.townhallLevel),
                                false, false, [state, hit] {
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
        if (m_state->error())
            l->addWidget(errorBanner());
        return section;
    }
    const QString quoted = QStringLiteral("\"") + q + QStringLiteral("\"");
    const bool tagLike = m_state->queryLooksLikeTag();
    QString text;
    // A search that failed found nothing out: it says why instead of "not found".
    if (const std::optional<QString> failure = m_state->searchFailure()) {
        text = *failure;
    } else if (!tagLike) {
        text = L10n::tr(QStringLiteral("Não encontramos %1. Para comparar com %2 novo, digite a tag (#...).").arg(quoted, noun),
                        QStringLiteral("We could not find %1. To compare with a new %2, type its tag (#...).").arg(quoted, noun),
                        QStringLiteral("No encontramos %1. Para comparar con un %2 nuevo, escribe su tag (#...).").arg(quoted, noun));
    } else if (m_state->fields().isClan) {
        text = L10n::tr(QStringLiteral("Não encontramos %1 na base. Você pode comparar pela tag.").arg(quoted),
                        QStringLiteral("We could not find %1 in the database. You can compare by tag.").arg(quoted),
                        QStringLiteral("No encontramos %1 en la base. Puedes comparar por la tag.").arg(quoted));
    } else {
        text = L10n::tr("Não encontramos essa tag no Tarvok of Clans. Confira se está certa. Se tiver certeza, você ainda pode comparar pela tag.",
                        "We could not find that tag in Tarvok of Clans. Check that it is right. If you are sure, you can still compare by tag.",
                        "No encontramos esa tag en Tarvok of Clans. Comprueba que sea correcta. Si estás seguro, aún puedes comparar por la tag.");
    }
    l->addWidget(hint(text));
    if (m_state->error())
        l->addWidget(errorBanner());
    if (tagLike) {
        l->addSpacing(4);
        const QString normalized = tag_form::store(q);
        QPointer<CompareSelectorSheetState> state(m_state);
        Tarvok3DButton *button;
        if (m_state->busy()) {
            button = Tarvok3DButton::gold(Tarvok3DButton::Label(QString()), {});
            auto *spin = new CompareSpinner(18, [] { return Hub::onGold(); }, button);
            auto *bl = new QHBoxLayout(button);
            bl->addWidget(spin, 0, Qt::AlignCenter);
        } else {
            button = Tarvok3DButton::gold(
                Tarvok3DButton::Label([normalized] { return L10n::tr("Comparar ", "Compare ", "Comparar ") + normalized; }),
                [state, q] {
                    if (state)
                        auto task = state->submitNewTag(q);
                });
        }
        button->setObjectName(QStringLiteral("compare_submit"));
        l->addWidget(button);
    }
    return section;
}

void CompareSelectorSheet::rebuildResults()
{
    m_clear->setVisible(!m_state->rawQuery().isEmpty());
    while (QLayoutItem *item = m_resultsLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Out of the tree at once; deleted later, since a tap inside it may be under way.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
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
