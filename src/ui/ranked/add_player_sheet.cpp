/*
 * Builds the sheet for picking a ranked player: a search field, a notice and a scrolling list, all
 * drawn from one AddPlayerSheetState that the sheet owns. Edits, Enter and taps go to the state.
 * Its changed signal leads back to rebuild(), which replaces the whole list content and then lets
 * fitList() set the height. When the state emits closeWith, the hub sheet closes with the tag, and
 * the coroutine show() hands that result to its caller.
 */
#include "ui/ranked/add_player_sheet.h"

#include "core/l10n.h"
#include "core/tag_form.h"
#include "ui/accounts/favorite_shortcuts.h"
#include "ui/components/painted_box.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/ui_events.h"
#include "ui/nav/hub_sheet.h"
#include "ui/sheets/sheet_parts.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/network_image.h"
#include "ui/widgets/text_label.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>

namespace ranked_league_screen {

namespace {

// The horizontal padding is also used by fitList(), which subtracts it twice from the sheet's
// width while the list has no usable width of its own.
constexpr int kSheetPadH = 20;
constexpr int kSheetPadTop = 16;
constexpr int kSheetPadBottom = 20;

QVBoxLayout *sheetColumn(QWidget *w, int spacing = 0)
{
    auto *box = new QVBoxLayout(w);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(spacing);
    return box;
}

// The text is set once and has no source function, so a language change reaches it only because
// rebuild() creates new lines.
TextLabel *sheetLine(QString text, TextLabel::StyleFn style)
{
    auto *label = new TextLabel(nullptr, std::move(style));
    label->setText(text);
    label->setMaxLines(1);
    return label;
}

QString sheetTownHallWord()
{
    return L10n::tr("CV", "TH", "AH");
}

} // namespace

// Name and icon decide the look: both present give the league image, a name alone an accent
// trophy, and no name a dim trophy with dim text.
LeagueLine::LeagueLine(const PlayerProfile &profile, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("league-line"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 0);
    row->setSpacing(4);
    const QString name = profile.leagueName;
    const QString icon = profile.leagueIconUrl.value_or(QString());
    if (!name.isEmpty() && !icon.isEmpty()) {
        auto *image = new NetworkImage(QSize(16, 16), [](QPainter &p, const QRectF &r) {
            icons::paint(p, r, QStringLiteral("emoji_events"), Hub::accent(), 14);
        });
        image->setUrl(icon);
        row->addWidget(image, 0, Qt::AlignVCenter);
    } else {
        // Captured by value, because the colour function can run long after this constructor has
        // returned.
        const bool known = !name.isEmpty();
        row->addWidget(new GlyphIcon(QStringLiteral("emoji_events"), 14,
                                     [known] { return known ? Hub::accent() : Hub::textDim(); }),
                       0, Qt::AlignVCenter);
    }
    const bool unranked = name.isEmpty();
    row->addWidget(sheetLine(AddPlayerSheetState::leagueText(name),
                           [unranked]() -> const TextStyle & { return Hub::body(11, unranked ? Hub::textDim() : Hub::text()); }),
                   0, Qt::AlignVCenter);
    if (!AddPlayerSheetState::isLegendLeague(name)) {
        row->addSpacing(2);
        row->addWidget(sheetLine(AddPlayerSheetState::noDataText(), []() -> const TextStyle & { return Hub::body(11, Hub::warn()); }),
                       0, Qt::AlignVCenter);
    }
    // The stretch takes the spare width, so the icon and texts stay together at the left.
    row->addStretch(1);
}

// The state is created as a child of the sheet and is destroyed with it.
AddPlayerSheet::AddPlayerSheet(AddPlayerSheetState::Inputs inputs, QWidget *parent)
    : QWidget(parent), m_state(new AddPlayerSheetState(std::move(inputs), this))
{
    setObjectName(QStringLiteral("ranked-add-player"));
    auto *box = sheetColumn(this);
    box->setContentsMargins(kSheetPadH, kSheetPadTop, kSheetPadH, kSheetPadBottom);
    box->addWidget(new TextLabel([this] { return m_state->title(); }, []() -> const TextStyle & { return Hub::title(16); }));
    box->addSpacing(12);

    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("ranked-add-player-field"));
    m_field->setFrame(false);
    PaintedBox *fieldBox = sheet_parts::fieldBox(m_field, [] { return Hub::accent(); });
    auto *frow = new QHBoxLayout(fieldBox);
    frow->setContentsMargins(12, 10, 12, 10);
    frow->setSpacing(8);
    frow->addWidget(new GlyphIcon(QStringLiteral("search"), 18, [] { return Hub::textDim(); }));
    frow->addWidget(m_field, 1);
    // Sets both the look and the translated placeholder, so one function serves the palette and
    // the language signal. The guarded pointer turns a late call into a no-op once the field is
    // gone.
    auto applyLook = [edit = QPointer<QLineEdit>(m_field)] {
        if (!edit)
            return;
        sheet_parts::applyFieldLook(edit);
        edit->setPlaceholderText(L10n::tr("Buscar por nome, clã ou #tag", "Search by name, clan or #tag",
                                          "Buscar por nombre, clan o #tag"));
    };
    applyLook();
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, applyLook);
    connect(&UiEvents::instance(), &UiEvents::languageChanged, this, applyLook);
    m_clear = paintedTapArea(new GlyphIcon(QStringLiteral("close"), 16, [] { return Hub::textDim(); }),
                             [this] {
                                 // QLineEdit::clear() does not emit textEdited, the only text
                                 // signal connected to the state, so the empty query has to be
                                 // reported by hand. Without the second call the old results would
                                 // stay under an empty field.
                                 m_field->clear();
                                 m_state->onChanged(QString());
                             });
    m_clear->setObjectName(QStringLiteral("ranked-add-player-clear"));
    m_clear->setToolTip(L10n::tr("Limpar", "Clear", "Limpiar"));
    m_clear->setVisible(false);
    frow->addWidget(m_clear);
    box->addWidget(fieldBox);
    box->addWidget(sheet_parts::lengthCap(m_field, QStringLiteral("ranked-add-player-too-long")));
    // textEdited fires for the user's edits only. Code that sets the field's text must call
    // onChanged() itself.
    connect(m_field, &QLineEdit::textEdited, m_state, &AddPlayerSheetState::onChanged);
    connect(m_field, &QLineEdit::returnPressed, m_state, &AddPlayerSheetState::submit);

    m_notice = new PaintedBox([] { return sheet_parts::withAlpha(Hub::warn(), 0.12); }, 10);
    m_notice->setObjectName(QStringLiteral("ranked-add-player-notice"));
    auto *nrow = new QHBoxLayout(m_notice);
    nrow->setContentsMargins(10, 10, 10, 10);
    nrow->setSpacing(8);
    nrow->addWidget(new GlyphIcon(QStringLiteral("info_outline"), 18, [] { return Hub::warn(); }), 0, Qt::AlignTop);
    m_noticeText = new TextLabel(nullptr, []() -> const TextStyle & { return Hub::body(12, Hub::text()); });
    nrow->addWidget(m_noticeText, 1);
    box->addSpacing(10);
    box->addWidget(m_notice);
    m_notice->setVisible(false);

    // The empty widget only fills the scroll area until the first rebuild() swaps in real content.
    m_list = sheet_parts::scrollBody(new QWidget);
    m_list->setObjectName(QStringLiteral("ranked-add-player-list"));
    box->addWidget(m_list);

    connect(m_state, &AddPlayerSheetState::changed, this, &AddPlayerSheet::rebuild);
    // A missing tag becomes an invalid QVariant, which show() reads as a dismissal.
    connect(m_state, &AddPlayerSheetState::closeWith, this, [this](std::optional<QString> tag) {
        closeHubSheet(this, tag ? QVariant(*tag) : QVariant());
    });
    connect(&UiEvents::instance(), &UiEvents::languageChanged, this, &AddPlayerSheet::rebuild);
    // Must stay last: rebuild() uses the clear button, the notice and the list created above.
    rebuild();
}

QCoro::Task<std::optional<QString>> AddPlayerSheet::show(QWidget *context, AddPlayerSheetState::Inputs inputs)
{
    SheetOptions options;
    // The lambda is not mutable, so its captured inputs are const and each call copies them into a
    // new sheet. The builder can therefore run more than once.
    options.builder = [inputs = std::move(inputs)]() -> QWidget * {
        return new AddPlayerSheet(inputs);
    };
    // The sheet paints its own background in paintEvent(), so the layer's must not show behind it.
    options.backgroundColor = Qt::transparent;
    const QVariant result = co_await showHubSheet(context, std::move(options));
    // Validity alone marks a dismissal: a variant holding an empty string is still valid and would
    // come back as an empty tag.
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toString();
}

// Looks only in the current content, so rows from an earlier rebuild are not found. The tag must
// have the form tag_form::request() returns, since tile() names its rows with that.
QWidget *AddPlayerSheet::row(const QString &tag) const
{
    return m_content ? m_content->findChild<QWidget *>(QStringLiteral("row-") + tag) : nullptr;
}

// Adds to m_column, so it may be called only after rebuild() has created the new column. The title
// is also recorded for sectionTitles().
void AddPlayerSheet::section(const QString &title)
{
    m_sections << title;
    m_column->addSpacing(12);
    m_column->addWidget(sheetLine(title, []() -> const TextStyle & { return Hub::caption(); }));
    m_column->addSpacing(2);
}

QWidget *AddPlayerSheet::tile(const QString &icon, const QString &title, const QString &tag, const QString &clan,
                              int townHall)
{
    // One normalized key serves the shown tag, the profile lookup, the spinner test, the pick and
    // the object name, so these agree however the caller wrote the tag.
    const QString key = tag_form::request(tag);
    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(14);
    row->addWidget(new GlyphIcon(icon, 22, [] { return Hub::accent(); }), 0, Qt::AlignVCenter);
    auto *texts = new QWidget;
    auto *tcol = sheetColumn(texts);
    tcol->addWidget(sheetLine(title, []() -> const TextStyle & { return Hub::title(13); }));
    // Unknown parts drop out: tag #2PPQ with town hall 16 and clan Foxes reads "#2PPQ · TH 16 ·
    // Foxes" in English, while town hall 0 and no clan leave just "#2PPQ".
    QStringList pieces{key};
    if (townHall > 0)
        pieces << sheetTownHallWord() + QLatin1Char(' ') + QString::number(townHall);
    if (!clan.isEmpty())
        pieces << clan;
    tcol->addWidget(sheetLine(pieces.join(QStringLiteral(" · ")), []() -> const TextStyle & { return Hub::body(11); }));
    if (const std::optional<PlayerProfile> profile = m_state->cachedProfile(key))
        tcol->addWidget(new LeagueLine(*profile));
    row->addWidget(texts, 1);
    // The row whose pick is in progress shows a spinner. It appears or goes away only through a
    // rebuild, as the test is made once here.
    if (m_state->pickingTag() == key)
        row->addWidget(new SmallSpinner(18, [] { return Hub::accent(); }), 0, Qt::AlignVCenter);
    // The handler holds a guarded pointer to the state and not the sheet, so a tap after the state
    // is gone does nothing.
    QPointer<AddPlayerSheetState> state(m_state);
    QWidget *area = paintedTapArea(body, [state, key] {
        if (state)
            state->pick(key);
    });
    area->setObjectName(QStringLiteral("row-") + key);
    return area;
}

// Runs on each state change and language change. It updates the clear button and notice in place,
// but builds the list anew in a separate widget that replaces the old one at the end.
void AddPlayerSheet::rebuild()
{
    // Uses the trimmed query, so a field holding only spaces shows no clear button.
    m_clear->setVisible(!m_state->trimmed().isEmpty());
    if (m_state->noticeTag()) {
        m_noticeText->setText(m_state->noticeText());
        m_notice->setVisible(true);
    } else {
        m_notice->setVisible(false);
    }
    // These mirror what the list shows, so they start empty and are refilled as the sections and
    // the hint are added.
    m_sections.clear();
    m_hint.reset();
    m_content = new QWidget;
    m_column = sheetColumn(m_content);
    const AddPlayerSheetState::Inputs &in = m_state->inputs();
    QPointer<AddPlayerSheetState> state(m_state);
    // Quick picks belong to the empty query and give way to results as soon as something other
    // than spaces is typed.
    if (m_state->trimmed().isEmpty() && !in.quickPicks.isEmpty()) {
        m_column->addSpacing(12);
        // Only switching marks a favourite: the first entry that iterating over the excluded tags
        // yields. When adding, nothing is highlighted.
        std::optional<QString> highlighted;
        if (in.switching && !in.excluded.isEmpty())
            highlighted = *in.excluded.constBegin();
        m_column->addWidget(new FavoriteShortcuts(in.quickPicks, highlighted, [state](const TagItem &item) {
            if (state)
                state->quickPick(item.tag);
        }));
    }
    if (m_state->showTypedTag()) {
        section(L10n::tr("Tag digitada", "Typed tag", "Tag escrita"));
        const QString typed = m_state->typedTag();
        const QString title = in.switching ? L10n::tr("Abrir a liga de", "Open the league of", "Abrir la liga de")
                                           : L10n::tr("Adicionar", "Add", "Añadir");
        m_column->addWidget(tile(in.switching ? QStringLiteral("sell") : QStringLiteral("person_add"),
                                 title + QLatin1Char(' ') + typed, typed, {}, 0));
    }
    const QList<TagItem> local = m_state->localMatches();
    if (!local.isEmpty()) {
        section(L10n::tr("Jogadores salvos", "Saved players", "Jugadores guardados"));
        for (const TagItem &item : local)
            m_column->addWidget(tile(item.favorite ? QStringLiteral("star") : QStringLiteral("person"),
                                     item.displayName(), item.tag, item.clanName, item.thLevel));
    }
    const QList<SearchHit> remote = m_state->remoteMatches();
    // Needs the minimum query length plus either a running search or some hits, so the heading
    // never stands over nothing. While searching, the spinner takes the place of any hits.
    if (m_state->searchLength() >= AddPlayerSheetState::kMinSearch && (m_state->searching() || !remote.isEmpty())) {
        section(L10n::tr("Na base", "In the database", "En la base"));
        if (m_state->searching()) {
            m_column->addSpacing(10);
            m_column->addWidget(new SmallSpinner(20, [] { return Hub::accent(); }), 0, Qt::AlignHCenter);
            m_column->addSpacing(10);
        } else {
            // A hit without a name uses its tag as the title.
            for (const SearchHit &hit : remote)
                m_column->addWidget(tile(QStringLiteral("travel_explore"), hit.name.isEmpty() ? hit.tag : hit.name, hit.tag,
                                         hit.clanName, int(hit.townhallLevel)));
        }
    }
    if (const std::optional<QString> hint = m_state->hint()) {
        m_hint = hint;
        m_column->addSpacing(16);
        auto *label = new TextLabel(nullptr, []() -> const TextStyle & { return Hub::body(12); });
        label->setText(*hint);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        m_column->addWidget(label);
        m_column->addSpacing(16);
    }
    // Taken out before setWidget(), which would delete the previous widget at once. The rebuild
    // may come from a tap on a row inside it, so deleteLater() lets that handler return first.
    QWidget *old = m_list->takeWidget();
    m_list->setWidget(m_content);
    // Must follow setWidget(), because QScrollArea turns the background fill on for the widget it
    // receives.
    m_content->setAutoFillBackground(false);
    if (old)
        old->deleteLater();
    fitList();
}

// Gives the list the height of its content, up to kListShare of the window. In a window 1000 px
// high the cap is 550, so content of 700 scrolls within 550 and content of 300 gets 300.
void AddPlayerSheet::fitList()
{
    if (!m_content)
        return;
    // A viewport of 10 px or less counts as not laid out yet. The width then comes from the sheet:
    // 360 gives 360 - 2 * 20 = 320.
    const int w = std::max(1, m_list->viewport()->width() > 10 ? m_list->viewport()->width() : width() - 2 * kSheetPadH);
    const int wanted = m_content->layout()->hasHeightForWidth() ? m_content->layout()->totalHeightForWidth(w)
                                                                 : m_content->sizeHint().height();
    const QWidget *win = window();
    // When the sheet is its own window there is no outer height to take a share of, so the
    // content's height stands uncapped.
    const int cap = win && win != this ? int(win->height() * kListShare) : wanted;
    const int h = std::min(wanted, cap);
    // resizeEvent() calls this method and a new height can cause another resize, so acting only on
    // a difference ends the cycle. The minimum is compared too, since a matching height may not be
    // fixed yet.
    if (m_list->height() != h || m_list->minimumHeight() != h) {
        m_list->setFixedHeight(h);
        updateGeometry();
    }
}

QSize AddPlayerSheet::sizeHint() const
{
    return QWidget::sizeHint().expandedTo(QSize(360, 0));
}

// A new width can wrap the content differently, so the list height is worked out again.
void AddPlayerSheet::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitList();
}

// The zero timer sets the focus once control is back in the event loop, after the show has been
// handled. With the field as context, the call is dropped if the field is destroyed first.
void AddPlayerSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Typing starts in the field as soon as the sheet is up.
    QTimer::singleShot(0, m_field, [field = QPointer<QLineEdit>(m_field)] {
        if (field)
            field->setFocus(Qt::OtherFocusReason);
    });
}

void AddPlayerSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The decoration depends on the window's width, not the sheet's, and is chosen anew at each
    // paint.
    const bool floating = window() && window()->width() >= HubSheetLayer::kFloatingFromWidth;
    Hub::sheetDecoration(floating).paint(p, QRectF(rect()));
}

} // namespace ranked_league_screen
