/*
 * Lets the user tag an attack with an army and a base layout and sends the pair to the repository.
 * The sheet holds one optional slug for each; chips from the shared TacticalCatalog and the typed
 * inputs both write to these, and syncSelection and syncFooter carry the state back to the
 * widgets. Saving and adding run as coroutines that hold a QPointer to the sheet, since it can be
 * closed while they wait. A successful save writes the shared result before closing the sheet, and
 * the opening coroutine returns that result.
 */
#include "ui/tactical/attack_tactical_editor_sheet.h"

#include "core/l10n.h"
#include "data/api_exception.h"
#include "data/models/tactical_slug.h"
#include "data/repositories/stats_repository.h"
#include "state/tactical_catalog.h"
#include "ui/band/sheet_grip.h"
#include "ui/components/painted_box.h"
#include "ui/design/animation.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/nav/hub_sheet.h"
#include "ui/sheets/verified_accounts_sheet.h"
#include "ui/tactical/tactical_catalog_sheet.h"
#include "ui/tactical/tactical_sheet_chrome.h"
#include "ui/widgets/detached_task.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/hub_filled_button.h"
#include "ui/widgets/text_button.h"
#include "ui/widgets/text_label.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

namespace {

using tactical_sheet::caption;
using tactical_sheet::clearLayout;
using tactical_sheet::tint;

// Used both for the frame and in sizeHint, so the two agree on the sheet's height share.
constexpr qreal kEditorHeightShare = 0.88;
constexpr int kTacticalChipLookMs = 140;
// sizeHint and paintEvent share these measures and the 4 pixel gap after the check; a change in
// only one of the two would misplace or cut the label.
constexpr qreal kTacticalChipPadX = 12;
constexpr qreal kTacticalChipPadY = 7;
constexpr qreal kTacticalCheckSize = 14;

// Blends each channel in a straight line, alpha included: t = 0 gives a, t = 1 gives b, and a
// channel going from 0.2 to 0.6 stands at 0.3 when t is 0.25.
QColor mixChipColours(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

} // namespace

// Resolves to the saved pair, or to an empty optional when the sheet goes without a successful
// save.
QCoro::Task<std::optional<AttackTagging>> showAttackTacticalEditorModal(QWidget *context,
                                                                         AttackTacticalEditorArgs args)
{
    // Shared between this coroutine and the sheet, so the value can still be read after the sheet
    // has been destroyed.
    auto result = std::make_shared<std::optional<AttackTagging>>();
    SheetOptions options;
    options.backgroundColor = Qt::transparent;
    // The builder holds a guarded pointer, which reads as null if the context is gone by the time
    // the builder runs.
    QPointer<QWidget> ctx(context);
    options.builder = [ctx, args, result]() -> QWidget * { return new AttackTacticalEditorSheet(args, result, ctx); };
    co_await showHubSheet(context, std::move(options));
    co_return *result;
}

// --- SelectableTacticalChip

SelectableTacticalChip::SelectableTacticalChip(const QString &label, bool selected, std::function<QColor()> color,
                                               TapFn onTap, QWidget *parent)
    : TapSurface(std::move(onTap), 10, parent), m_label(label), m_selected(selected), m_color(std::move(color)),
      m_look(new AnimationController(kTacticalChipLookMs, this))
{
    setObjectName(QStringLiteral("tactical_chip_") + label);
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Sets the value directly, so a chip created as selected appears in its final look without
    // animating.
    m_look->setValue(selected ? 1 : 0);
    connect(m_look, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
}

// A visible chip fades between its looks, while a hidden one jumps to the end state. The check
// mark and the text colour switch at once, as they depend on m_selected and not on the animation.
void SelectableTacticalChip::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    if (isVisible())
        selected ? m_look->forward() : m_look->reverse();
    else
        m_look->setValue(selected ? 1 : 0);
    // The check mark changes the size hint by 18 pixels, so the layout has to place the chips
    // again.
    updateGeometry();
    update();
}

// With a text of 40.3 by 15, an unselected chip is 40.3 + 24 = 64.3, rounded up to 65 wide, and a
// selected one 82.3, rounded up to 83; both are 15 + 14 = 29 high. Rounding up keeps the text from
// being cut.
QSize SelectableTacticalChip::sizeHint() const
{
    const QSizeF text = measureText(Hub::title(12), m_label);
    const qreal check = m_selected ? kTacticalCheckSize + 4 : 0;
    return {int(std::ceil(text.width() + check + 2 * kTacticalChipPadX)), int(std::ceil(text.height() + 2 * kTacticalChipPadY))};
}

void SelectableTacticalChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal t = m_look->value();
    const QColor own = m_color();
    const QColor fill = mixChipColours(Hub::surfaceHi(), tint(own, 0.20), t);
    const QColor border = mixChipColours(Hub::outline(), own, t);
    // The outline grows from 1 to 1.5 pixels with the selection. The box is inset by half of it,
    // because a pen is centred on its path and would otherwise be clipped at the widget's edge.
    const qreal stroke = 1 + 0.5 * t;
    const QRectF box = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    p.setPen(QPen(border, stroke));
    p.setBrush(fill);
    p.drawRoundedRect(box, 10, 10);
    qreal x = kTacticalChipPadX;
    if (m_selected) {
        icons::paint(p, QRectF(x, 0, kTacticalCheckSize, height()), QStringLiteral("check"), own, kTacticalCheckSize);
        x += kTacticalCheckSize + 4;
    }
    const TextStyle &style = m_selected ? Hub::title(12, Hub::text()) : Hub::title(12, Hub::textDim());
    // At the hinted size this leaves the label its measured width plus one pixel of slack.
    drawText(p, QRectF(x, 0, width() - x - kTacticalChipPadX + 1, height()), style, m_label, Qt::AlignLeft | Qt::AlignVCenter, 1);
}

// --- AttackTacticalEditorSheet

AttackTacticalEditorSheet::AttackTacticalEditorSheet(AttackTacticalEditorArgs args,
                                                     std::shared_ptr<std::optional<AttackTagging>> result,
                                                     QWidget *parent)
    : SheetFrame(kEditorHeightShare, parent), m_args(std::move(args)), m_result(std::move(result))
{
    setObjectName(QStringLiteral("attack_tactical_editor"));
    // Chips are matched to the selection by plain string equality, so the incoming values are
    // normalised to slugs first. A value that is absent starts with nothing selected.
    m_selectedArmy = tactical_slug::normalizeOrNull(m_args.army.value_or(QString()));
    m_selectedBase = tactical_slug::normalizeOrNull(m_args.baseStyle.value_or(QString()));

    // Header.
    auto *titles = new QWidget;
    auto *texts = new QVBoxLayout(titles);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(new TextLabel(
        [] { return L10n::tr("Registrar Exército & Base Atacada", "Record Army & Attacked Base", "Registrar Ejército y Base Atacada"); },
        [] () -> const TextStyle & { return Hub::title(16); }));
    // The label keeps its own copy of the arguments, so its text does not depend on reading the
    // sheet's members.
    auto *line = new TextLabel(
        [a = m_args] { return attackLine(a.playerName, a.playerTag, a.stars, a.destruction); },
        [] () -> const TextStyle & { return Hub::body(12, Hub::textDim()); });
    line->setObjectName(QStringLiteral("editor_attack_line"));
    texts->addWidget(line);
    TextButton *catalog = tactical_sheet::headerAction([] { return L10n::tr("Catálogo", "Catalog", "Catálogo"); },
                                                       QStringLiteral("bookmarks"), QStringLiteral("editor_catalog"));
    // Dropping a QCoro task does not stop its coroutine: the catalogue sheet carries on after this
    // handler returns.
    connect(catalog, &TextButton::clicked, this, [this] { auto task = showTacticalCatalogModal(this); });
    QWidget *top = tactical_sheet::sheetTop(this, QStringLiteral("military_tech"), 24, titles, catalog,
                                            QStringLiteral("editor_close"));

    // Body.
    auto *body = new QWidget;
    auto *b = new QVBoxLayout(body);
    b->setContentsMargins(20, 16, 20, 16);
    b->setSpacing(0);
    // Builds one half of the body, army for true and base for false, and stores its chip host and
    // input in the matching members. Both calls must come before rebuildChips, which uses all
    // four. The chip hosts stay empty here.
    auto section = [this, b](bool army) {
        b->addWidget(caption(army ? std::function<QString()>([] {
            return L10n::tr("1. Exército utilizado no ataque", "1. Army used in attack", "1. Ejército usado en el ataque");
        })
                                  : std::function<QString()>([] {
                                        return L10n::tr("2. Tipo de base atacada (layout)", "2. Attacked base layout",
                                                        "2. Diseño de la base atacada");
                                    })));
        b->addSpacing(8);
        auto *chips = new QWidget;
        chips->setObjectName(army ? QStringLiteral("editor_army_chips") : QStringLiteral("editor_base_chips"));
        auto *flow = new FlowLayout(8, 8, chips);
        flow->setContentsMargins(0, 0, 0, 0);
        b->addWidget(chips);
        b->addSpacing(10);
        const auto colour = army ? std::function<QColor()>([] { return Hub::accent(); })
                                 : std::function<QColor()>([] { return Hub::info(); });
        // labelInput returns the line edit and hands back its surrounding box through this
        // pointer; the box is what goes into the row.
        QWidget *box = nullptr;
        QLineEdit *input = tactical_sheet::labelInput(
            army ? QStringLiteral("editor_army_input") : QStringLiteral("editor_base_input"), QString(), colour,
            army ? std::function<QString()>([] {
                return L10n::tr("Ou digite outro exército (ex: super-bowler)...",
                                "Or type another army (e.g. super-bowler)...",
                                "O escribe otro ejército (ej. super-bowler)...");
            })
                 : std::function<QString()>([] {
                       return L10n::tr("Ou digite outro layout (ex: box, diamond)...",
                                       "Or type another layout (e.g. box, diamond)...",
                                       "O escribe otro diseño (ej. box, diamond)...");
                   }),
            &box);
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(box, 1);
        auto *plus = new GlyphIcon(QStringLiteral("add_circle"), 26, colour);
        plus->setFixedSize(40, 40);
        // The tap callback is a plain function rather than a connection with a context object, so
        // it checks for itself that the sheet still exists.
        QPointer<AttackTacticalEditorSheet> self(this);
        QWidget *add = paintedTapArea(plus, [self, army] {
            if (self)
                army ? self->addCustomArmy() : self->addCustomBase();
        }, 20);
        add->setObjectName(army ? QStringLiteral("editor_army_add") : QStringLiteral("editor_base_add"));
        const QString tip = L10n::tr("Adicionar à lista", "Add to list", "Añadir a la lista");
        add->setToolTip(tip);
        add->setAccessibleName(tip);
        row->addWidget(add, 0, Qt::AlignVCenter);
        b->addLayout(row);
        // Return in the input does the same as the plus button beside it.
        if (army) {
            m_armyChips = chips;
            m_armyInput = input;
            connect(input, &QLineEdit::returnPressed, this, &AttackTacticalEditorSheet::addCustomArmy);
        } else {
            m_baseChips = chips;
            m_baseInput = input;
            connect(input, &QLineEdit::returnPressed, this, &AttackTacticalEditorSheet::addCustomBase);
        }
    };
    section(true);
    b->addSpacing(20);
    section(false);
    b->addStretch(1);

    // Footer.
    auto *footer = new QWidget;
    auto *f = new QVBoxLayout(footer);
    f->setContentsMargins(20, 12, 20, tactical_sheet::footerBottom(parent));
    f->setSpacing(10);
    m_errorBox = new PaintedBox([] { return tint(Hub::bad(), 0.10); }, 12);
    m_errorBox->setObjectName(QStringLiteral("editor_error"));
    auto *er = new QHBoxLayout(m_errorBox);
    er->setContentsMargins(12, 10, 12, 10);
    er->setSpacing(8);
    er->addWidget(new GlyphIcon(QStringLiteral("error_outline"), 18, [] { return Hub::bad(); }), 0, Qt::AlignTop);
    m_errorText = new TextLabel({}, [] () -> const TextStyle & { return Hub::body(12, Hub::bad(), 600); });
    er->addWidget(m_errorText, 1);
    f->addWidget(m_errorBox);
    // The label is worked out from m_saving and the current selection whenever it is asked for,
    // which is why syncFooter only needs to update the button.
    m_save = new HubFilledButton([this] { return m_saving ? L10n::tr("Salvando na API...", "Saving to API...", "Guardando en la API...")
                                                          : saveLabel(); },
                                 [] { return Hub::accent(); }, [] { return Hub::onAccent(); },
                                 QStringLiteral("upload"));
    m_save->setObjectName(QStringLiteral("editor_save"));
    // The layout sits on the button itself, so the spinner lies over its left padding edge and the
    // stretch takes up the rest.
    auto *spin = new QHBoxLayout(m_save);
    spin->setContentsMargins(HubFilledButton::kPadH, 0, 0, 0);
    m_spinner = new SmallSpinner(18, [] { return Hub::onAccent(); }, m_save);
    spin->addWidget(m_spinner, 0, Qt::AlignLeft | Qt::AlignVCenter);
    spin->addStretch(1);
    connect(m_save, &QAbstractButton::clicked, this, &AttackTacticalEditorSheet::save);
    f->addWidget(m_save);

    tactical_sheet::assemble(this, top, body, footer);
    setParts(top, body);
    m_top = top;
    m_footer = footer;
    m_body = body;

    // Connected before the load starts, so a change the load reports rebuilds the chips. The
    // direct rebuildChips call shows what the catalogue already holds. Both need the inputs and
    // m_save to exist, because the tab order includes them.
    connect(&TacticalCatalog::instance(), &TacticalCatalog::changed, this, &AttackTacticalEditorSheet::rebuildChips);
    auto task = ui_async::runDetached(TacticalCatalog::instance().load(), "o catálogo tático");
    rebuildChips();
    syncFooter();
}

// Adding 0.5 and flooring rounds halves up: name "Ana", tag "#ABC", 2 stars and 86.5 give "Ana
// (#ABC) · 2★ (87%)", while 86.4 gives 86%.
QString AttackTacticalEditorSheet::attackLine(const QString &name, const QString &tag, qint64 stars, double destruction)
{
    return name + QStringLiteral(" (") + tag + QStringLiteral(") · ") + QString::number(stars) + QStringLiteral("★ (") +
           QString::number(qint64(std::floor(destruction + 0.5))) + QStringLiteral("%)");
}

// A side without a selection shows as "-". The label also shows a selected slug that has no chip
// in the catalogue.
QString AttackTacticalEditorSheet::saveLabel() const
{
    const QString a = m_selectedArmy.value_or(QStringLiteral("-"));
    const QString b = m_selectedBase.value_or(QStringLiteral("-"));
    return L10n::tr(QStringLiteral("Salvar Exército & Base (") + a + QStringLiteral(" / ") + b + QLatin1Char(')'),
                    QStringLiteral("Save Army & Base (") + a + QStringLiteral(" / ") + b + QLatin1Char(')'),
                    QStringLiteral("Guardar Ejército y Base (") + a + QStringLiteral(" / ") + b + QLatin1Char(')'));
}

// Widgets added through the host's layout become its direct children, so the search need not go
// deeper.
QList<SelectableTacticalChip *> AttackTacticalEditorSheet::armyChips() const
{
    return m_armyChips->findChildren<SelectableTacticalChip *>(Qt::FindDirectChildrenOnly);
}

QList<SelectableTacticalChip *> AttackTacticalEditorSheet::baseChips() const
{
    return m_baseChips->findChildren<SelectableTacticalChip *>(Qt::FindDirectChildrenOnly);
}

// Throws away the chips of both groups and makes new ones from the catalogue. The selection lives
// in the sheet and not in the chips, so it survives this, even when the catalogue does not list
// the selected slug.
void AttackTacticalEditorSheet::rebuildChips()
{
    const TacticalCatalog &catalog = TacticalCatalog::instance();
    QPointer<AttackTacticalEditorSheet> self(this);
    for (const bool army : {true, false}) {
        QWidget *host = army ? m_armyChips : m_baseChips;
        clearLayout(host->layout());
        const std::optional<QString> &selected = army ? m_selectedArmy : m_selectedBase;
        for (const QString &slug : army ? catalog.armies() : catalog.baseStyles()) {
            // The slug is captured by value, as the catalogue's list can change while the chip is
            // on screen.
            auto tap = [self, army, slug] {
                if (!self)
                    return;
                std::optional<QString> &current = army ? self->m_selectedArmy : self->m_selectedBase;
                // At most one slug is selected per group, and a second tap clears it: with "box"
                // selected, tapping "box" leaves nothing and tapping "diamond" selects "diamond".
                // syncSelection then updates the chips in place, so the chip whose tap is running
                // is not destroyed under it.
                current = current == slug ? std::nullopt : std::optional<QString>(slug);
                self->syncSelection();
            };
            host->layout()->addWidget(new SelectableTacticalChip(
                slug, selected == slug,
                army ? std::function<QColor()>([] { return Hub::accent(); })
                     : std::function<QColor()>([] { return Hub::info(); }),
                tap));
        }
        host->updateGeometry();
    }
    // New chips would go to the end of the tab order: the order follows the sheet from its top.
    QList<QWidget *> order;
    for (const char *name : {"editor_catalog", "editor_close"})
        if (QWidget *w = findChild<QWidget *>(QString::fromLatin1(name)))
            order << w;
    for (SelectableTacticalChip *chip : armyChips())
        order << chip;
    order << m_armyInput << findChild<QWidget *>(QStringLiteral("editor_army_add"));
    for (SelectableTacticalChip *chip : baseChips())
        order << chip;
    order << m_baseInput << findChild<QWidget *>(QStringLiteral("editor_base_add")) << m_save;
    // findChild returns null when no widget has the name; such entries must go before the
    // neighbours are paired up.
    order.removeAll(nullptr);
    // setTabOrder links two widgets at a time, so the whole chain is set as overlapping pairs.
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
}

// Brings the existing chips in line with the selection. An empty optional equals no label, so
// without a selection every chip in the group is off. The footer follows because the save label
// names both slugs.
void AttackTacticalEditorSheet::syncSelection()
{
    for (SelectableTacticalChip *chip : armyChips())
        chip->setSelected(m_selectedArmy == chip->label());
    for (SelectableTacticalChip *chip : baseChips())
        chip->setSelected(m_selectedBase == chip->label());
    m_armyChips->updateGeometry();
    m_baseChips->updateGeometry();
    syncFooter();
}

// The one place where m_error and m_saving reach the widgets; call it after changing either, or
// the button and the error box keep showing the old state.
void AttackTacticalEditorSheet::syncFooter()
{
    m_errorBox->setVisible(m_error.has_value());
    m_errorText->setText(m_error.value_or(QString()));
    m_save->setEnabled(!m_saving);
    m_spinner->setVisible(m_saving);
    m_save->update();
}

// Text that normalises to nothing is ignored and stays in the input.
void AttackTacticalEditorSheet::addCustomArmy()
{
    const QString slug = tactical_slug::normalize(m_armyInput->text());
    if (!slug.isEmpty())
        auto task = runAdd(this, true, slug);
}

void AttackTacticalEditorSheet::addCustomBase()
{
    const QString slug = tactical_slug::normalize(m_baseInput->text());
    if (!slug.isEmpty())
        auto task = runAdd(this, false, slug);
}

// Works through the guarded pointer, since the sheet can be destroyed during the wait. The
// catalogue is a singleton, so the add itself does not depend on the sheet.
QCoro::Task<void> AttackTacticalEditorSheet::runAdd(QPointer<AttackTacticalEditorSheet> self, bool army, QString slug)
{
    TacticalCatalog &catalog = TacticalCatalog::instance();
    try {
        if (army)
            co_await catalog.addArmy(slug);
        else
            co_await catalog.addBaseStyle(slug);
    } catch (const std::exception &e) {
        // A failed add is only logged: the slug is still selected below, so it can be saved with
        // the attack.
        qDebug() << "Falha ao salvar o catálogo tático:" << e.what();
    }
    if (!self)
        co_return;
    (army ? self->m_selectedArmy : self->m_selectedBase) = slug;
    (army ? self->m_armyInput : self->m_baseInput)->clear();
    // A catalogue change reported during the wait rebuilt the chips under the old selection, so
    // the new slug's chip is marked only now.
    self->syncSelection();
}

// Text left in an input counts without pressing plus, but it is not added to the catalogue. If it
// normalises to nothing, the chip selection stands.
void AttackTacticalEditorSheet::save()
{
    if (m_saving)
        return;
    // Typed text wins over the chips.
    if (!m_armyInput->text().trimmed().isEmpty()) {
        if (const auto slug = tactical_slug::normalizeOrNull(m_armyInput->text()))
            m_selectedArmy = slug;
    }
    if (!m_baseInput->text().trimmed().isEmpty()) {
        if (const auto slug = tactical_slug::normalizeOrNull(m_baseInput->text()))
            m_selectedBase = slug;
    }
    // Set before the coroutine starts, so another click returns at the top. syncSelection then
    // disables the button, shows the spinner and hides the previous error.
    m_saving = true;
    m_error.reset();
    syncSelection();
    auto task = runSave(this);
}

// A QCoro task starts running at the call, so self is still valid for the first reads. Everything
// the request needs is copied here, because after the co_await the sheet may no longer exist.
QCoro::Task<void> AttackTacticalEditorSheet::runSave(QPointer<AttackTacticalEditorSheet> self)
{
    const AttackTacticalEditorArgs args = self->m_args;
    const std::optional<QString> army = self->m_selectedArmy;
    const std::optional<QString> base = self->m_selectedBase;
    // C++ does not allow co_await inside a catch handler, so the failures are kept here and dealt
    // with after the try block, where the dialog can be awaited.
    std::optional<ApiException> apiError;
    std::optional<QString> otherError;
    try {
        // Thrown so that a missing repository takes the same path as other failures and ends up in
        // the error box.
        if (!args.repository)
            throw std::runtime_error("no repository");
        // A side without a selection is sent as an empty string.
        co_await args.repository->updatePlayerAttackInfo(army.value_or(QString()), base.value_or(QString()),
                                                         args.editor, args.playerTag, args.warKey);
    } catch (const ApiException &e) {
        apiError = e;
    } catch (const std::exception &e) {
        otherError = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    // The result is written before closing, because the opener reads it once the sheet has
    // finished. m_saving stays true, so no second save can start while the sheet closes.
    if (!apiError && !otherError) {
        *self->m_result = AttackTagging{army, base};
        closeHubSheet(self);
        co_return;
    }
    self->m_saving = false;
    // A 401 is answered with the rules dialog instead of the error box, which stays hidden because
    // save cleared m_error. The footer is synced before the wait, so the button already works
    // again while the dialog is open.
    if (apiError && apiError->statusCode() == 401) {
        self->syncFooter();
        co_await verified_accounts_sheet::showAttackEditRulesDialog(self, args.repository, apiError->reason());
        co_return;
    }
    // The sheet stays open with the selection intact, so the user can press save again.
    self->m_error = apiError ? apiError->message() : *otherError;
    self->syncFooter();
}

// m_body is the last part the constructor stores, so until it is set the base class answers; after
// that all three parts are there to measure.
QSize AttackTacticalEditorSheet::sizeHint() const
{
    if (!m_body)
        return SheetFrame::sizeHint();
    return tactical_sheet::sheetHint(this, {m_top, m_footer}, m_body, kEditorHeightShare);
}
