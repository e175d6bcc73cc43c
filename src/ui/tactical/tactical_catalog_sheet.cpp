/*
 * Builds and opens the sheet in which the user edits two lists of names, armies and base layouts.
 * Typed text is normalized to a slug and previewed as it changes; the add and remove actions then
 * start a coroutine on the shared TacticalCatalog. Those actions do not touch the pills: the
 * catalogue's changed signal has them rebuilt from its lists, so the catalogue stays the one
 * source of what is shown. A save can outlast the sheet, so runAdd looks at a guarded pointer
 * before it uses the inputs again.
 */
#include "ui/tactical/tactical_catalog_sheet.h"

#include "core/l10n.h"
#include "data/models/tactical_slug.h"
#include "state/tactical_catalog.h"
#include "ui/band/sheet_grip.h"
#include "ui/components/painted_box.h"
#include "ui/design/hub.h"
#include "ui/nav/hub_sheet.h"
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

namespace {

using tactical_sheet::caption;
using tactical_sheet::clearLayout;
using tactical_sheet::tint;

// Used both for the frame and in sizeHint(), which have to agree on the height.
constexpr qreal kCatalogHeightShare = 0.88;

// Lets a click handler start a catalogue task without waiting for it. A QCoro task starts at once
// and runs on after its Task object is gone, so the callers' local variable may go out of scope.
// The text passed along names the catalogue in Portuguese.
QCoro::Task<void> settle(QCoro::Task<void> task)
{
    co_await ui_async::runDetached(std::move(task), "o catálogo tático");
}

// The prefix is translated at each call, so a label that uses this as its source can follow the
// language while the slug stays the same.
QString catalogPreviewText(const QString &slug)
{
    return L10n::tr("Valor normalizado", "Normalized slug", "Slug normalizado") + QStringLiteral(": ") + slug;
}

} // namespace

QCoro::Task<void> showTacticalCatalogModal(QWidget *context)
{
    SheetOptions options;
    options.backgroundColor = Qt::transparent;
    // The builder is stored and called by the sheet code. If the context is deleted before that,
    // the guarded pointer gives a null parent instead of a dangling one.
    QPointer<QWidget> ctx(context);
    options.builder = [ctx]() -> QWidget * { return new TacticalCatalogManagerSheet(ctx); };
    co_await showHubSheet(context, std::move(options));
}

// The colour function is called at each paint without a test, so it must not be empty. The label
// is the slug itself and also goes into the object name, which tells the pills apart.
CatalogTagPill::CatalogTagPill(const QString &icon, const QString &label, std::function<QColor()> color,
                               std::function<void()> onRemove, QWidget *parent)
    : QWidget(parent), m_label(label), m_color(std::move(color))
{
    setObjectName(QStringLiteral("catalog_pill_") + label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 4, 4);
    row->setSpacing(6);
    row->addWidget(new GlyphIcon(icon, 13, m_color), 0, Qt::AlignVCenter);
    row->addWidget(new TextLabel([label] { return label; }, [] () -> const TextStyle & { return Hub::title(12); }),
                   0, Qt::AlignVCenter);
    auto *mark = new GlyphIcon(QStringLiteral("close"), 14, [] { return Hub::textDim(); });
    // The 14-px cross sits in a 22-px square, 4 px free on each side, so the area to tap is larger
    // than the glyph.
    mark->setFixedSize(22, 22);
    m_remove = paintedTapArea(mark, std::move(onRemove), 11);
    m_remove->setObjectName(QStringLiteral("catalog_pill_remove"));
    // The button shows no text, so assistive tools need this name, for example "Remove box".
    m_remove->setAccessibleName(L10n::tr("Remover ", "Remove ", "Quitar ") + label);
    row->addWidget(m_remove, 0, Qt::AlignVCenter);
}

void CatalogTagPill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(tint(m_color(), 0.12));
    // With no pen there is no stroke to keep inside, so the fill can use the full rectangle.
    p.drawRoundedRect(QRectF(rect()), 10, 10);
}

// Builds header, body and footer first, then connects to the catalogue and fills the sheet.
// syncPreviews() and rebuildPills() use the inputs, labels and pill hosts that inputRow stores, so
// both inputRow calls must come before them.
TacticalCatalogManagerSheet::TacticalCatalogManagerSheet(QWidget *parent) : SheetFrame(kCatalogHeightShare, parent)
{
    setObjectName(QStringLiteral("tactical_catalog_sheet"));
    // Header.
    auto *title = new TextLabel(
        [] { return L10n::tr("Catálogo de Exércitos & Bases", "Armies & Base Layouts Catalog", "Catálogo de Ejércitos y Bases"); },
        [] () -> const TextStyle & { return Hub::title(18); });
    TextButton *defaults = tactical_sheet::headerAction([] { return L10n::tr("Padrões", "Defaults", "Predeterminados"); },
                                                        QStringLiteral("restore"), QStringLiteral("catalog_defaults"));
    // The handler captures nothing of the sheet, so a reset that is still running does not depend
    // on it. The restored lists reach the pills through the changed signal.
    connect(defaults, &TextButton::clicked, this,
            [] { auto task = settle(TacticalCatalog::instance().resetToDefaults()); });
    QWidget *top = tactical_sheet::sheetTop(this, QStringLiteral("bookmarks"), 22, title, defaults,
                                            QStringLiteral("catalog_close"));

    // Body.
    auto *body = new QWidget;
    auto *b = new QVBoxLayout(body);
    b->setContentsMargins(20, 16, 20, 16);
    b->setSpacing(0);
    auto *info = new PaintedBox([] { return tint(Hub::info(), 0.12); }, 14);
    auto *infoRow = new QHBoxLayout(info);
    infoRow->setContentsMargins(12, 10, 12, 10);
    infoRow->setSpacing(10);
    infoRow->addWidget(new GlyphIcon(QStringLiteral("info_outline"), 18, [] { return Hub::info(); }), 0, Qt::AlignTop);
    infoRow->addWidget(new TextLabel(
                           [] {
                               return L10n::tr(
                                   "Padronização automática: todos os nomes são salvos localmente em minúsculo separados por hífen (ex: \"Super Bowler\" → \"super-bowler\").",
                                   "Auto-normalization: all names are stored locally in lowercase separated by hyphens (e.g. \"Super Bowler\" → \"super-bowler\").",
                                   "Autonormalización: todos los nombres se guardan localmente en minúsculas separados por guiones (ej. \"Super Bowler\" → \"super-bowler\").");
                           },
                           [] () -> const TextStyle & { return Hub::body(12, Hub::text()); }),
                       1);
    b->addWidget(info);
    b->addSpacing(16);

    // Builds one section from top to bottom: caption, input with its add button, preview and
    // pills. The flag picks texts, icons, names and colours, and at the end the members that
    // receive the widgets.
    auto inputRow = [this, b](bool army) {
        b->addWidget(caption(army ? std::function<QString()>([] {
            return L10n::tr("Exércitos cadastrados", "Registered armies", "Ejércitos registrados");
        })
                                  : std::function<QString()>([] {
                                        return L10n::tr("Tipos de base / layouts defensivos",
                                                        "Base styles / defensive layouts",
                                                        "Estilos de base / diseños defensivos");
                                    })));
        b->addSpacing(8);
        // Two lambdas have different types, so each is wrapped in a std::function to give both
        // branches of the choice the same type.
        const auto colour = army ? std::function<QColor()>([] { return Hub::accent(); })
                                 : std::function<QColor()>([] { return Hub::info(); });
        // labelInput returns the line edit and hands back through this pointer the box that goes
        // into the row.
        QWidget *box = nullptr;
        QLineEdit *input = tactical_sheet::labelInput(
            army ? QStringLiteral("catalog_army_input") : QStringLiteral("catalog_base_input"),
            army ? QStringLiteral("military_tech") : QStringLiteral("shield"), colour,
            army ? std::function<QString()>([] {
                return L10n::tr("Novo exército (ex: super bowler, root rider)...",
                                "New army (e.g. super bowler, root rider)...",
                                "Nuevo ejército (ej. super bowler, root rider)...");
            })
                 : std::function<QString()>([] {
                       return L10n::tr("Novo tipo de base (ex: box, diamond, ant 3)...",
                                       "New base style (e.g. box, diamond, ant 3)...",
                                       "Nuevo estilo de base (ej. box, diamond, ant 3)...");
                   }),
            &box);
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(box, 1);
        auto *add = new HubFilledButton([] { return L10n::tr("Adicionar", "Add", "Añadir"); }, colour,
                                        [] { return Hub::onAccent(); }, QStringLiteral("add"));
        add->setObjectName(army ? QStringLiteral("catalog_army_add") : QStringLiteral("catalog_base_add"));
        row->addWidget(add, 0, Qt::AlignVCenter);
        b->addLayout(row);
        // Starts without a text source; syncPreviews() sets one and decides whether the label
        // shows.
        auto *preview = new TextLabel({}, [army] () -> const TextStyle & {
            return Hub::title(11, army ? Hub::good() : Hub::info());
        });
        preview->setObjectName(army ? QStringLiteral("catalog_army_preview") : QStringLiteral("catalog_base_preview"));
        preview->setContentsMargins(0, 6, 0, 0);
        b->addSpacing(6);
        b->addWidget(preview);
        b->addSpacing(8);
        auto *pills = new QWidget;
        pills->setObjectName(army ? QStringLiteral("catalog_army_pills") : QStringLiteral("catalog_base_pills"));
        // rebuildPills() finds this layout again through the host's layout(), so the host must
        // keep it.
        auto *flow = new FlowLayout(8, 8, pills);
        flow->setContentsMargins(0, 0, 0, 0);
        b->addWidget(pills);
        if (army) {
            m_armyInput = input;
            m_armyPreviewLabel = preview;
            m_armyPills = pills;
            // The button and the Return key lead to the same slot, so both normalize and check the
            // input alike.
            connect(add, &QAbstractButton::clicked, this, &TacticalCatalogManagerSheet::addArmy);
            connect(input, &QLineEdit::returnPressed, this, &TacticalCatalogManagerSheet::addArmy);
        } else {
            m_baseInput = input;
            m_basePreviewLabel = preview;
            m_basePills = pills;
            connect(add, &QAbstractButton::clicked, this, &TacticalCatalogManagerSheet::addBase);
            connect(input, &QLineEdit::returnPressed, this, &TacticalCatalogManagerSheet::addBase);
        }
        // Also fires when runAdd clears the field, which hides the preview after an add.
        // syncPreviews() reads both inputs, so nothing may change the army text before the second
        // section is built.
        connect(input, &QLineEdit::textChanged, this, &TacticalCatalogManagerSheet::syncPreviews);
    };
    inputRow(true);
    b->addSpacing(22);
    inputRow(false);
    b->addStretch(1);

    // Footer.
    auto *footer = new QWidget;
    auto *f = new QVBoxLayout(footer);
    f->setContentsMargins(20, 12, 20, tactical_sheet::footerBottom(parent));
    auto *done = new HubFilledButton([] { return L10n::tr("Concluído", "Done", "Listo"); }, [] { return Hub::accent(); },
                                     [] { return Hub::onAccent(); });
    done->setObjectName(QStringLiteral("catalog_done"));
    // Closing saves nothing, since each add, removal or reset has already gone to the catalogue.
    connect(done, &QAbstractButton::clicked, this, [this] { closeHubSheet(this); });
    f->addWidget(done);

    tactical_sheet::assemble(this, top, body, footer);
    setParts(top, body);
    // Kept for sizeHint(), which measures header, body and footer.
    m_top = top;
    m_footer = footer;
    m_body = body;

    // Connected before load() starts, because the task runs at once and could report a change
    // before it returns.
    connect(&TacticalCatalog::instance(), &TacticalCatalog::changed, this, &TacticalCatalogManagerSheet::rebuildPills);
    auto task = settle(TacticalCatalog::instance().load());
    // Both inputs are empty at this point, so this hides the two previews.
    syncPreviews();
    // Shows what the catalogue already holds without waiting for a signal.
    rebuildPills();
    QWidget::setTabOrder(m_armyInput, m_baseInput);
}

// Reads the pills from the widget tree, so no second list has to be kept in step with
// rebuildPills(). They are direct children because the host's layout made the host their parent.
QList<CatalogTagPill *> TacticalCatalogManagerSheet::armyPills() const
{
    return m_armyPills->findChildren<CatalogTagPill *>(Qt::FindDirectChildrenOnly);
}

QList<CatalogTagPill *> TacticalCatalogManagerSheet::basePills() const
{
    return m_basePills->findChildren<CatalogTagPill *>(Qt::FindDirectChildrenOnly);
}

// Works out both previews whichever input changed. Typing "Super Bowler" gives the slug
// super-bowler, shown after the translated prefix.
void TacticalCatalogManagerSheet::syncPreviews()
{
    m_armyPreview = tactical_slug::normalize(m_armyInput->text());
    m_basePreview = tactical_slug::normalize(m_baseInput->text());
    // The lambda holds its own copy of the slug, so the label can read its text again later
    // without reaching into the sheet. An empty slug gives an empty source.
    m_armyPreviewLabel->setTextSource(m_armyPreview.isEmpty() ? TextLabel::TextFn()
                                                              : TextLabel::TextFn([s = m_armyPreview] { return catalogPreviewText(s); }));
    // Input that normalizes to nothing hides the label, just as an empty field does. The fixed
    // gaps above and below it stay.
    m_armyPreviewLabel->setVisible(!m_armyPreview.isEmpty());
    m_basePreviewLabel->setTextSource(m_basePreview.isEmpty() ? TextLabel::TextFn()
                                                              : TextLabel::TextFn([s = m_basePreview] { return catalogPreviewText(s); }));
    m_basePreviewLabel->setVisible(!m_basePreview.isEmpty());
}

// Throws away all pills and makes new ones from the catalogue's lists, so adding, removing,
// loading and resetting need no separate handling.
void TacticalCatalogManagerSheet::rebuildPills()
{
    const TacticalCatalog &catalog = TacticalCatalog::instance();
    for (const bool army : {true, false}) {
        QWidget *host = army ? m_armyPills : m_basePills;
        clearLayout(host->layout());
        const QStringList slugs = army ? catalog.armies() : catalog.baseStyles();
        for (const QString &slug : slugs) {
            // Captured by value: slug refers to an entry of a local list that is gone by the time
            // of a click. No pointer to the pill or the sheet is held.
            auto remove = [army, slug] {
                // Fetched again because the reference above is const and removing changes the
                // catalogue. The pill goes when the changed signal triggers a rebuild.
                TacticalCatalog &c = TacticalCatalog::instance();
                auto task = settle(army ? c.removeArmy(slug) : c.removeBaseStyle(slug));
            };
            auto *pill = new CatalogTagPill(army ? QStringLiteral("flash_on") : QStringLiteral("castle"), slug,
                                            army ? std::function<QColor()>([] { return Hub::accent(); })
                                                 : std::function<QColor()>([] { return Hub::info(); }),
                                            remove);
            host->layout()->addWidget(pill);
        }
        // More or fewer pills can need another height, so the surrounding layout is told to ask
        // again.
        host->updateGeometry();
    }
}

// Normalizes the current text itself instead of relying on the stored preview. An empty result
// starts nothing and leaves the field alone. Whether the slug is already listed is not checked
// here; it goes to the catalogue as it is.
void TacticalCatalogManagerSheet::addArmy()
{
    const QString slug = tactical_slug::normalize(m_armyInput->text());
    if (slug.isEmpty())
        return;
    auto task = runAdd(this, true, slug);
}

// Follows the same path as addArmy(), with the flag false to select the base list and its input.
void TacticalCatalogManagerSheet::addBase()
{
    const QString slug = tactical_slug::normalize(m_baseInput->text());
    if (slug.isEmpty())
        return;
    auto task = runAdd(this, false, slug);
}

// The parameters are taken by value so that they live in the coroutine's frame. A reference to the
// caller's slug would dangle after the first suspension, because addArmy() and addBase() return
// without waiting.
QCoro::Task<void> TacticalCatalogManagerSheet::runAdd(QPointer<TacticalCatalogManagerSheet> self, bool army,
                                                      QString slug)
{
    TacticalCatalog &catalog = TacticalCatalog::instance();
    try {
        if (army)
            co_await catalog.addArmy(slug);
        else
            co_await catalog.addBaseStyle(slug);
    } catch (const std::exception &e) {
        // The callers drop the task, so an exception that left this coroutine would reach nobody;
        // its message is logged here instead.
        qDebug() << "Falha ao salvar o catálogo tático:" << e.what();
    }
    // The sheet may have been closed during the save, in which case the pointer is null and there
    // is no input to clear.
    if (self)
        (army ? self->m_armyInput : self->m_baseInput)->clear();
}

QSize TacticalCatalogManagerSheet::sizeHint() const
{
    // Without a body there are no parts to measure, so the frame's own hint is used.
    if (!m_body)
        return SheetFrame::sizeHint();
    return tactical_sheet::sheetHint(this, {m_top, m_footer}, m_body, kCatalogHeightShare);
}
