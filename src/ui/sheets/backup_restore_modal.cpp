/*
 * Builds the backup sheet and ties its widgets to a BackupRestoreModalState, which does the
 * copying, pasting and restoring. Taps call the state, and its signals drive the view: changed
 * repaints through sync(), codeReplaced writes into the field, and restored shows a snack bar and
 * closes the sheet. Typed text goes the other way, from the field to setCode(). The field's height
 * is worked out again by fitField() on each change of text, size, palette or language. Callers
 * open the sheet through show(), which wraps the modal in a usage screen.
 */
#include "ui/sheets/backup_restore_modal.h"

#include "core/l10n.h"
#include "services/backup_restore_modal_state.h"
#include "state/saved_tags_state.h"
#include "ui/band/sheet_grip.h"
#include "ui/capture/file_share.h"
#include "ui/components/painted_box.h"
#include "ui/design/hub.h"
#include "ui/design/ui_events.h"
#include "ui/nav/hub_sheet.h"
#include "ui/nav/overlay_host.h"
#include "ui/nav/snack_bar.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/tarvok_3d_button.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/usage_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

using sheet_parts::label;
using sheet_parts::withAlpha;

// The ink of the copy box while it shows its green "copied" look. It is fixed, unlike the other
// colors here, which are asked from Hub.
const QColor kBackupInk(0xFF000000u);

// A failed share changes nothing on the sheet.
QCoro::Task<void> shareQuietly(QPointer<QWidget> context, FileShare::File file, std::optional<QRect> origin)
{
    // The caller drops the task, so nobody could receive an exception; it has to end here.
    try {
        // The file and the origin are taken by value, so they live in the coroutine's frame for as
        // long as the share is pending.
        co_await FileShare::current().share(context, std::move(file), origin);
    } catch (...) {
    }
}

// The count is captured by value and stays as it was when the sheet opened, while the color is a
// function and is asked again whenever the style is.
QWidget *backupCountCell(const QString &caption, int count, std::function<QColor()> color, const QString &name)
{
    auto *cell = new QWidget;
    auto *l = new QVBoxLayout(cell);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    auto *c = label(caption, []() -> const TextStyle & { return Hub::body(12, Hub::textDim(), 700); }, 1);
    c->setAlignment(Qt::AlignHCenter);
    l->addWidget(c);
    auto *n = new TextLabel([count] { return QString::number(count); },
                            [color]() -> const TextStyle & { return Hub::title(26, color()); });
    n->setObjectName(name);
    n->setAlignment(Qt::AlignHCenter);
    l->addWidget(n);
    return cell;
}

// An icon and a label in a tappable box; the caller sets its look.
struct BackupActionBox {
    // None of these pointers owns anything: the layout makes the icon and the text children of the
    // box, and the box gets its own parent when the caller adds it to a layout.
    PaintedBox *box;
    GlyphIcon *icon;
    TextLabel *text;
};

// The box starts transparent and its label empty, so a caller must fill in at least the text. The
// share box gets it once in the constructor, the copy box on each sync().
BackupActionBox backupAction(const QString &icon, TapSurface::TapFn tap)
{
    auto *box = new PaintedBox([] { return Qt::transparent; }, 14, {}, 1, std::move(tap));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    row->addStretch(1);
    auto *glyph = new GlyphIcon(icon, 18, [] { return Hub::accent(); });
    row->addWidget(glyph, 0, Qt::AlignVCenter);
    auto *text = label(QString(), []() -> const TextStyle & { return Hub::title(14, Hub::accent()); }, 1);
    row->addWidget(text, 0, Qt::AlignVCenter);
    row->addStretch(1);
    return {box, glyph, text};
}

} // namespace

// The order matters at the end: applyLook() and sync() use m_field, m_copy and m_error, so they
// run after all parts exist. The state is a child of the sheet and goes with it.
BackupRestoreModal::BackupRestoreModal(SavedTagsState *clans, SavedTagsState *players, QWidget *parent)
    : SheetFrame(kMaxHeightShare, parent), m_state(new BackupRestoreModalState(clans, players, this))
{
    setObjectName(QStringLiteral("backup_sheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QWidget *top = sheet_parts::topBar(this, new GamerDragHandle(), QStringLiteral("backup_close_icon"));
    column->addWidget(top);

    auto *body = new QWidget;
    auto *b = new QVBoxLayout(body);
    // Measured once, at construction. Without a parent the sheet counts as not floating and gets
    // the larger bottom margin, 16 + 20 = 36 instead of 24.
    const bool floating = parent && parent->window()->width() >= HubSheetLayer::kFloatingFromWidth;
    b->setContentsMargins(20, 4, 20, floating ? 24 : 16 + 20);
    b->setSpacing(0);

    // 1. Title block.
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    auto *badge = new PaintedBox([] { return withAlpha(Hub::accent(), 0.16); }, 12);
    badge->setFixedSize(44, 44);
    auto *bl = new QHBoxLayout(badge);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->addWidget(new GlyphIcon(QStringLiteral("cloud_sync_rounded"), 24, [] { return Hub::accent(); }), 0,
                  Qt::AlignCenter);
    titleRow->addWidget(badge, 0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(label(L10n::tr("Backup & Restauração", "Backup & Restore", "Respaldo y Restauración"),
                            []() -> const TextStyle & { return Hub::title(20); }));
    titles->addWidget(label(L10n::tr("Mantenha seus clãs e jogadores sempre seguros",
                                     "Keep your clans and players always safe",
                                     "Mantén tus clanes y jugadores siempre seguros"),
                            []() -> const TextStyle & { return Hub::body(13, Hub::textDim()); }));
    titleRow->addLayout(titles, 1);
    b->addLayout(titleRow);
    b->addSpacing(18);

    // 2. Counts panel, taken now.
    auto *counts = new PaintedBox([] { return Hub::surface(); }, 16, [] { return Hub::outline(); }, 1);
    auto *cl = new QHBoxLayout(counts);
    cl->setContentsMargins(12, 14, 12, 14);
    cl->addWidget(backupCountCell(L10n::tr("Clãs Cadastrados", "Saved Clans", "Clanes Guardados"),
                                  m_state->clanCount(), [] { return Hub::accent(); },
                                  QStringLiteral("backup_clan_count")),
                  1);
    auto *rule = new PaintedBox([] { return Hub::outline(); }, 0);
    rule->setFixedSize(1, 40);
    cl->addWidget(rule, 0, Qt::AlignVCenter);
    cl->addWidget(backupCountCell(L10n::tr("Jogadores Salvos", "Saved Players", "Jugadores Guardados"),
                                  m_state->playerCount(), [] { return Hub::good(); },
                                  QStringLiteral("backup_player_count")),
                  1);
    b->addWidget(counts);
    b->addSpacing(22);

    // 3. Export.
    b->addWidget(label(L10n::tr("1. Exportar código de backup", "1. Export backup code",
                                "1. Exportar código de respaldo"),
                       []() -> const TextStyle & { return Hub::title(15); }));
    b->addSpacing(6);
    b->addWidget(label(L10n::tr("Gere um código seguro com todas as suas contas para guardar no Bloco de Notas ou "
                                "transferir para outro aparelho:",
                                "Generate a secure code with all your accounts to save in your notes or move to "
                                "another device:",
                                "Genera un código seguro con todas tus cuentas para guardarlo en tus notas o "
                                "llevarlo a otro dispositivo:"),
                       []() -> const TextStyle & { return Hub::body(13, Hub::textDim()); }));
    b->addSpacing(12);
    auto *exportRow = new QHBoxLayout;
    exportRow->setSpacing(10);
    // The tap handlers hold guarded pointers and test them, so a tap that arrives after the sheet
    // is gone does nothing.
    const QPointer<BackupRestoreModalState> state(m_state);
    const QPointer<BackupRestoreModal> self(this);
    // The handler leaves the look alone: the check mark and the "copied" text come from sync(),
    // which reads copied() from the state.
    BackupActionBox copy = backupAction(QStringLiteral("content_copy_rounded"), [state] {
        if (state)
            state->copyBackup();
    });
    copy.box->setObjectName(QStringLiteral("backup_copy"));
    // sync() finds the icon and the label inside this box by type alone, so it must keep just one
    // GlyphIcon and one TextLabel; with a second one, the wrong widget could be restyled.
    m_copy = copy.box;
    exportRow->addWidget(copy.box, 1);
    BackupActionBox share = backupAction(QStringLiteral("share_rounded"), [self] {
        if (!self)
            return;
        // The box's rectangle on the screen, measured at the tap because the sheet may have moved
        // or changed size since it was built. It stays empty when the box is not visible. The box
        // is found by name, as it does not exist yet when this handler is created.
        std::optional<QRect> origin;
        if (QWidget *box = self->findChild<QWidget *>(QStringLiteral("backup_share")); box && box->isVisible())
            origin = QRect(box->mapToGlobal(QPoint(0, 0)), box->size());
        // An empty result from the state means there is nothing to share, and the tap ends without
        // a message.
        if (auto file = self->m_state->shareBackup())
            auto task = shareQuietly(self.data(), {file->bytes, file->mimeType, file->name}, origin);
    });
    share.box->setObjectName(QStringLiteral("backup_share"));
    share.box->setBorder([] { return Hub::accent(); }, 1.2);
    share.text->setText(L10n::tr("Compartilhar", "Share", "Compartir"));
    exportRow->addWidget(share.box, 0);
    b->addLayout(exportRow);
    b->addSpacing(24);

    // 4. Restore heading with its paste chip.
    auto *restoreHead = new QHBoxLayout;
    restoreHead->addWidget(label(L10n::tr("2. Restaurar de um backup", "2. Restore from backup",
                                          "2. Restaurar desde respaldo"),
                                 []() -> const TextStyle & { return Hub::title(15, Hub::info()); }),
                           1, Qt::AlignVCenter);
    // The chip and the button inside the field do the same thing; the pasted code reaches the
    // field through codeReplaced, not from here.
    auto *chip = new PaintedBox([] { return withAlpha(Hub::info(), 0.14); }, 12, {}, 1, [state] {
        if (state)
            state->pasteFromClipboard();
    });
    chip->setObjectName(QStringLiteral("backup_paste_chip"));
    auto *chipRow = new QHBoxLayout(chip);
    chipRow->setContentsMargins(10, 5, 10, 5);
    chipRow->setSpacing(4);
    chipRow->addWidget(new GlyphIcon(QStringLiteral("content_paste_rounded"), 14, [] { return Hub::info(); }));
    chipRow->addWidget(label(L10n::tr("Colar Código", "Paste Code", "Pegar Código"),
                             []() -> const TextStyle & { return Hub::title(12, Hub::info()); }, 1));
    restoreHead->addWidget(chip, 0, Qt::AlignVCenter);
    b->addLayout(restoreHead);
    b->addSpacing(6);
    b->addWidget(label(L10n::tr("Cole o código de backup copiado anteriormente para recuperar todos os clãs e "
                                "jogadores:",
                                "Paste your previously copied backup code to restore all clans and players:",
                                "Pega el código de respaldo que copiaste antes para restaurar todos los clanes y "
                                "jugadores:"),
                       []() -> const TextStyle & { return Hub::body(13, Hub::textDim()); }));
    b->addSpacing(12);

    // 5. The code field, one line growing to two, with its paste button.
    m_field = new QPlainTextEdit;
    m_field->setObjectName(QStringLiteral("backup_field"));
    m_field->setFrameShape(QFrame::NoFrame);
    m_field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_field->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Allows a break inside a word, so that a long code without spaces wraps instead of running
    // past the edge, where no scroll bar would show it.
    m_field->setWordWrapMode(QTextOption::WrapAnywhere);
    // With no margin inside the document, fitField() can work out the height from the line count
    // alone.
    m_field->document()->setDocumentMargin(0);
    m_field->viewport()->setAutoFillBackground(false);
    // Runs once below and again on each palette or language change. The fit comes last because it
    // depends on the font and on the length of the translated hint.
    auto applyLook = [this] {
        sheet_parts::applyFieldLook(m_field);
        m_field->setPlaceholderText(L10n::tr("Cole o código VL-B2-... ou VL-BACKUP-... aqui",
                                             "Paste your VL-B2-... or VL-BACKUP-... code here",
                                             "Pega el código VL-B2-... o VL-BACKUP-... aquí"));
        fitField();
    };
    auto *fieldBox = sheet_parts::fieldBox(m_field, [] { return Hub::info(); });
    auto *fieldRow = new QHBoxLayout(fieldBox);
    fieldRow->setContentsMargins(12, 12, 6, 12);
    fieldRow->setSpacing(6);
    fieldRow->addWidget(m_field, 1, Qt::AlignVCenter);
    auto *pasteIcon = new GlyphIcon(QStringLiteral("content_paste_rounded"), 20, [] { return Hub::info(); });
    pasteIcon->setFixedSize(32, 32);
    auto *paste = paintedTapArea(pasteIcon, [state] {
        if (state)
            state->pasteFromClipboard();
    });
    paste->setObjectName(QStringLiteral("backup_field_paste"));
    paste->setToolTip(L10n::tr("Colar da Área de Transferência", "Paste from Clipboard", "Pegar del Portapapeles"));
    fieldRow->addWidget(paste, 0, Qt::AlignVCenter);
    b->addWidget(fieldBox);
    // The filter lets the sheet see the field's resize events, as the final width is not known
    // while the sheet is being built.
    m_field->installEventFilter(this);
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
        m_state->setCode(m_field->toPlainText());
        fitField();
    });
    // Text that is already equal is left alone: setPlainText() would reset the cursor and the undo
    // history and send textChanged back to the state for nothing.
    connect(m_state, &BackupRestoreModalState::codeReplaced, this, [this] {
        if (m_field->toPlainText() != m_state->code())
            m_field->setPlainText(m_state->code());
    });

    // 6. The error line.
    m_error = new QWidget;
    m_error->setObjectName(QStringLiteral("backup_error"));
    auto *er = new QHBoxLayout(m_error);
    // The gap of 10 above the error belongs to the error row itself, so it disappears together
    // with the row when there is no error.
    er->setContentsMargins(2, 10, 0, 0);
    er->setSpacing(6);
    er->addWidget(new GlyphIcon(QStringLiteral("error_outline_rounded"), 16, [] { return Hub::bad(); }), 0,
                  Qt::AlignTop);
    auto *errorText = new TextLabel([] { return QString(); },
                                    []() -> const TextStyle & { return Hub::body(12, Hub::bad(), 700); });
    errorText->setObjectName(QStringLiteral("backup_error_text"));
    er->addWidget(errorText, 1);
    m_error->setVisible(false);
    b->addWidget(m_error);
    b->addSpacing(16);

    // 7. Restore, 8. Close.
    auto *restore = Tarvok3DButton::blue(
        Tarvok3DButton::Label([] { return L10n::tr("Restaurar Meus Dados", "Restore My Data", "Restaurar Mis Datos"); },
                              QStringLiteral("restore_rounded")),
        [self] {
            if (!self)
                return;
            // The field gives up the focus before the restore starts. The task is not awaited:
            // success comes back as the restored signal, and a failure text is read from error()
            // in sync().
            self->m_field->clearFocus();
            auto task = self->m_state->restore();
        },
        46);
    restore->setObjectName(QStringLiteral("backup_restore"));
    b->addWidget(restore);
    b->addSpacing(10);
    auto *close = new PaintedBox([] { return Qt::transparent; }, 14, [] { return Hub::outline(); }, 1.2,
                                 [self] {
                                     if (self)
                                         closeHubSheet(self);
                                 });
    close->setObjectName(QStringLiteral("backup_close"));
    auto *closeRow = new QHBoxLayout(close);
    closeRow->setContentsMargins(12, 12, 12, 12);
    auto *closeText = label(L10n::tr("Fechar", "Close", "Cerrar"),
                            []() -> const TextStyle & { return Hub::title(14, Hub::textDim()); }, 1);
    closeText->setAlignment(Qt::AlignHCenter);
    closeRow->addWidget(closeText);
    b->addWidget(close);

    QScrollArea *scroll = sheet_parts::scrollBody(body);
    // Only the body scrolls; the top bar with the grip and the close icon stays in place above it.
    column->addWidget(scroll, 1);
    setParts(top, body);

    connect(m_state, &BackupRestoreModalState::changed, this, &BackupRestoreModal::sync);
    connect(m_state, &BackupRestoreModalState::restored, this, [this](BackupRestoreCounts counts) {
        // The host is looked up from this widget, so this comes before the close. The snack bar
        // lives in the host rather than in the sheet, which lets it stay visible after the sheet
        // has gone. Without a host the sheet just closes.
        OverlayHost *host = OverlayHost::of(this);
        if (host) {
            auto *snack = new SnackBar(BackupRestoreModalState::successText(counts), SnackBar::kDefaultDurationMs);
            snack->setObjectName(QStringLiteral("backup_success_snack"));
            snack->setBackground([] { return Hub::good(); });
            snack->setFrame(14, {});
            // White on the light theme's green; the dark theme's lighter green takes the ink.
            snack->setLeadingIcon(QStringLiteral("check_circle_rounded"), 20, 10, [] { return Hub::onAccent(); });
            snack->setTextStyle([]() -> const TextStyle & { return Hub::body(13, Hub::onAccent(), 700); });
            host->showSnack(snack);
        }
        closeHubSheet(this);
    });
    // Passing this as the context ends both connections when the sheet is destroyed; the UiEvents
    // instance is not owned by the sheet and would otherwise call into a dead object.
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, applyLook);
    connect(&UiEvents::instance(), &UiEvents::languageChanged, this, applyLook);
    applyLook();
    // Gives the copy box its first fill, icon and text, which were left blank until now.
    sync();
}

// Sets a fixed height from the number of lines. With a line spacing of 17, one line gives 17 + 2 =
// 19 and two give 36; a code that wraps to five lines is also held at 36.
void BackupRestoreModal::fitField()
{
    // One line, growing to two as the text wraps.
    const QFontMetrics fm(m_field->font());
    // The document layout of a QPlainTextEdit reports its height in lines, not in pixels, so this
    // is already the count of wrapped lines. With a QTextEdit the same call would give pixels.
    int lines = int(m_field->document()->size().height());
    // The hint wraps like text does.
    if (m_field->document()->isEmpty() && m_field->viewport()->width() > 0)
        lines = fm.horizontalAdvance(m_field->placeholderText()) > m_field->viewport()->width() ? 2 : 1;
    lines = std::clamp(lines, 1, 2);
    m_field->setFixedHeight(fm.lineSpacing() * lines + 2);
}

// Only watches: the event goes on to the base class, so the field still handles its own resize.
// The height set by fitField() comes back here as another resize, but the same line count gives
// the same height and the round ends.
bool BackupRestoreModal::eventFilter(QObject *watched, QEvent *event)
{
    // A new width may wrap the text (or the hint) differently.
    if (watched == m_field && event->type() == QEvent::Resize)
        fitField();
    return SheetFrame::eventFilter(watched, event);
}

// Sets both looks in full on each call, whatever was shown before, so it can run at any time after
// construction and as often as needed.
void BackupRestoreModal::sync()
{
    const bool copied = m_state->copied();
    // The cast holds because the constructor fills m_copy with the PaintedBox made by
    // backupAction().
    auto *copyBox = static_cast<PaintedBox *>(m_copy);
    // The two lambdas have different types, so each is wrapped in ColorFn to give the conditional
    // one common type. The icon color and the text style below need the same.
    copyBox->setFill(copied ? PaintedBox::ColorFn([] { return Hub::good(); })
                            : PaintedBox::ColorFn([] { return withAlpha(Hub::accent(), 0.14); }));
    if (auto *icon = m_copy->findChild<GlyphIcon *>()) {
        icon->setName(copied ? QStringLiteral("check_rounded") : QStringLiteral("content_copy_rounded"));
        icon->setColorSource(copied ? GlyphIcon::ColorFn([] { return kBackupInk; })
                                    : GlyphIcon::ColorFn([] { return Hub::accent(); }));
    }
    if (auto *text = m_copy->findChild<TextLabel *>()) {
        text->setText(copied ? L10n::tr("Código Copiado!", "Code Copied!", "¡Código Copiado!")
                             : L10n::tr("Copiar Código", "Copy Code", "Copiar Código"));
        text->setStyleSource(copied ? TextLabel::StyleFn([]() -> const TextStyle & { return Hub::title(14, kBackupInk); })
                                    : TextLabel::StyleFn([]() -> const TextStyle & { return Hub::title(14, Hub::accent()); }));
    }
    const std::optional<QString> error = m_state->error();
    if (auto *text = m_error->findChild<TextLabel *>(QStringLiteral("backup_error_text")))
        text->setText(error.value_or(QString()));
    // Visibility follows whether there is an error at all, not its text: an error with an empty
    // string would still show the row with its icon.
    m_error->setVisible(error.has_value());
    m_copy->update();
    // The error row may have appeared or vanished, so the layout around the sheet is told that its
    // preferred size may differ.
    updateGeometry();
}

namespace {

// Not a coroutine: GCC 12 destroys the captures of a lambda built inside a coroutine twice.
SheetOptions backupSheetOptions(SavedTagsState *clans, SavedTagsState *players)
{
    SheetOptions options;
    options.backgroundColor = Qt::transparent;
    // The builder keeps guarded pointers, so if a tag state is destroyed before it runs, the modal
    // is handed null instead of a dangling address.
    options.builder = [clans = QPointer<SavedTagsState>(clans), players = QPointer<SavedTagsState>(players)]()
        -> QWidget * {
        // The usage screen is the outer widget and the one returned. The sheet waits for no data
        // before it can be shown, so the screen is set to active, not loading and "ok" straight
        // away.
        auto *screen = new UsageScreen(QStringLiteral("backup"), new BackupRestoreModal(clans, players));
        screen->setActive(true);
        screen->setLoading(false);
        screen->setResult(QStringLiteral("ok"));
        return screen;
    };
    return options;
}

} // namespace

// Both tag states are required: if either is null, no sheet opens and the task finishes at once.
// Otherwise it finishes when the one from showHubSheet() does.
QCoro::Task<void> BackupRestoreModal::show(QWidget *context, SavedTagsState *clans, SavedTagsState *players)
{
    if (!clans || !players)
        co_return;
    co_await showHubSheet(context, backupSheetOptions(clans, players));
}
