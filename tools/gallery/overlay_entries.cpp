// Gallery entries of the overlays: sheets (docked below 600 px, floating from 600), dialogs,
// snack bars and pages, each over a stand-in screen.
#include "gallery.h"

#include "core/l10n.h"
#include "ui/design/hub.h"
#include "ui/nav/hub_dialog.h"
#include "ui/nav/hub_page.h"
#include "ui/nav/hub_sheet.h"
#include "ui/nav/overlay_host.h"
#include "ui/nav/snack_bar.h"
#include "ui/widgets/text_label.h"

#include <QPainter>
#include <QVBoxLayout>

namespace gallery {
namespace {

constexpr int kHeight = 720;

QString sheetTitle()
{
    return L10n::tr("Filtros", "Filters", "Filtros");
}

// Shared by the sheet and the pushed page. It is passed as a function, so the label gets the text
// in the language in force at the call.
QString sheetText()
{
    return L10n::tr("Escolha o período e os tipos de guerra que todas as telas usam. A mudança vale na hora.",
                    "Choose the period and the war types that every screen uses. A change takes effect at once.",
                    "Elige el período y los tipos de guerra que usan todas las pantallas. El cambio se aplica al instante.");
}

// A sheet body decorated as the app's sheets are.
class SampleSheet : public QWidget {
public:
    SampleSheet()
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(24, 24, 24, 24);
        column->setSpacing(12);
        // std::cref passes on the reference that Hub::title returns; a plain return from the
        // lambda would copy the style.
        column->addWidget(new TextLabel(sheetTitle, [] { return std::cref(Hub::title(20)); }));
        column->addWidget(new TextLabel(sheetText, [] { return std::cref(Hub::body(14)); }));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The limit is checked on the window and not on the sheet, whose own width may be smaller:
        // 599 gives the docked decoration and 600 the floating one.
        Hub::sheetDecoration(window()->width() >= 600).paint(p, QRectF(rect()));
    }
};

// The app behind the overlays: the black band and a few cards.
class SampleScreen : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Hub::bg());
        p.fillRect(QRect(0, 0, width(), 90), Qt::black);
        drawText(p, QRectF(24, 0, width() - 48, 90), Hub::body(22, Hub::onBand(), 800),
                 QStringLiteral("Velloran"), Qt::AlignLeft | Qt::AlignVCenter);
        // The cards start at 110, 220 and so on up to 660, each 94 px high, which leaves gaps of
        // 16. The last would end at 754 and is cut by the 720 px page, like a list that scrolls
        // on.
        for (int i = 0; i < 6; ++i)
            Hub::card().paint(p, QRectF(16, 110 + i * 110, width() - 32, 94));
    }
};

// The builder shared by all entries of the overlays. The screen goes into the layout first and the
// OverlayHost is made after it, an order that contextOf relies on. The height is fixed because the
// painted screen has no size hint for main to use.
int screenWithHost(const Context &, QWidget *page)
{
    auto *screen = new SampleScreen;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen);
    new OverlayHost(page);
    return kHeight;
}

// Takes the first match in child order, which is the screen because it was added to the page
// before the host. Gives null when nothing matches.
QWidget *contextOf(QWidget *page)
{
    return page->findChildren<SampleScreen *>().value(0);
}

// Tasks of the open overlays: dropped tasks would go on anyway, but kept they are plain to see.
std::vector<QCoro::Task<QVariant>> &open()
{
    // The list only grows: each rendering of a sheet, dialog or page adds a task, and all stay
    // until the program ends, also after their page is gone.
    static std::vector<QCoro::Task<QVariant>> s_open;
    return s_open;
}

// The overlays are opened in the script and not in the builder, so that the page already has its
// size and its host.
const bool sheet = add(QStringLiteral("sheet"), screenWithHost, [](QWidget *page) {
    SheetOptions options;
    options.builder = [] { return new SampleSheet; };
    // SampleSheet paints its own decoration, so nothing should be filled behind it, or its corners
    // would show that colour.
    options.backgroundColor = Qt::transparent;
    open().push_back(showHubSheet(contextOf(page), std::move(options)));
});

const bool dialog = add(QStringLiteral("dialog"), screenWithHost, [](QWidget *page) {
    DialogSpec spec;
    spec.title = L10n::tr("Apagar dados enviados?", "Delete data sent?", "¿Eliminar los datos enviados?");
    spec.text = L10n::tr(
        "Os registros de uso deste aparelho são apagados do servidor. Totais sem identificador permanecem.",
        "The usage records from this device are deleted from the server. Totals without an identifier remain.",
        "Los registros de uso de este dispositivo se eliminan del servidor. Los totales sin identificador se mantienen.");
    // The title, text and button colours are given as functions, so they are read from the palette
    // in force when they are called.
    spec.titleStyle = [] { return std::cref(Hub::title(16)); };
    spec.textStyle = [] { return std::cref(Hub::body(13, Hub::textDim())); };
    spec.buttons = {{L10n::tr("Cancelar", "Cancel", "Cancelar"), [] { return Hub::textDim(); }, QStringLiteral("cancel"), false, {}},
                    {L10n::tr("Apagar", "Delete", "Eliminar"), [] { return Hub::bad(); }, QStringLiteral("delete"), true, {}}};
    open().push_back(showHubDialog(contextOf(page), spec));
});

// Gives no task to keep. The picture comes after main has advanced the animations by 1000 ms, so
// the bar has to last longer than that to be in it.
const bool snack = add(QStringLiteral("snack_bar"), screenWithHost, [](QWidget *page) {
    showSnackBar(contextOf(page), L10n::tr("Dados de uso apagados.", "Usage data deleted.", "Datos de uso eliminados."));
});

const bool hubPage = add(QStringLiteral("hub_page"), screenWithHost, [](QWidget *page) {
    // The page is made inside the function given to push, which also builds its body; the stretch
    // keeps the text at the top.
    open().push_back(HubPage::push(contextOf(page), [] {
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(16, 16, 16, 16);
        column->addWidget(new TextLabel(sheetText, [] { return std::cref(Hub::body(14)); }));
        column->addStretch();
        return new HubPage(L10n::tr("Configurações", "Settings", "Ajustes"), body);
    }));
});

} // namespace
} // namespace gallery
