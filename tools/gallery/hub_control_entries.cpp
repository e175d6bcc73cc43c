// Gallery entries of the hub's shared controls: the segmented selector, chips, section titles,
// change chips and the corner buttons of chart cards.
#include "gallery.h"
#include "paint_box.h"

#include "core/l10n.h"
#include "ui/capture/card_maximize_button.h"
#include "ui/capture/chart_capture_scope.h"
#include "ui/design/hub.h"
#include "ui/hub/delta_chip.h"
#include "ui/hub/hub_chip.h"
#include "ui/hub/hub_section_title.h"
#include "ui/hub/hub_segmented.h"
#include "ui/widgets/pressable.h"

#include <QHBoxLayout>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

namespace gallery {
namespace {

constexpr int kPad = 16;

// The text is copied into the paint function, so the caller's string may go away before the widget
// paints. The height is 18 px at any width, so a caption gets no extra room for a second line.
QWidget *caption(const QString &text)
{
    return new PaintBox([text](QPainter &p, const QRectF &r) { drawText(p, r, Hub::caption(), text); },
                        [](int) { return 18; });
}

// Installs the layout on the page itself, so an entry calls it once: a widget takes only one
// layout. Widgets added to it later become children of the page and are destroyed with it, which
// is why the entries keep no pointers.
QVBoxLayout *column(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(kPad, kPad, kPad, kPad);
    layout->setSpacing(10);
    return layout;
}

// The constant exists for its initialiser: add() runs while static variables are set up, before
// main walks the list. The builder returns 0, which tells main to take the page height from the
// layout.
const bool segmented = add(
    QStringLiteral("hub_segmented"),
    [](const Context &, QWidget *page) {
        QVBoxLayout *layout = column(page);
        layout->addWidget(caption(QStringLiteral("2")));
        layout->addWidget(new HubSegmented(
            [] {
                // The labels are handed over as a function that calls L10n::tr, so the text is
                // that of the language in force when the control asks for it, not when the entry
                // was registered.
                return QStringList{L10n::tr("Clã", "Clan", "Clan"), L10n::tr("Jogador", "Player", "Jugador")};
            },
            0, [](int) {}));
        layout->addWidget(caption(QStringLiteral("3")));
        layout->addWidget(new HubSegmented(
            [] {
                return QStringList{L10n::tr("Global", "Global", "Global"),
                                   L10n::tr("Local", "Local", "Local"),
                                   L10n::tr("Amigos", "Friends", "Amigos")};
            },
            1, [](int) {}));
        layout->addWidget(caption(QStringLiteral("6")));
        layout->addWidget(new HubSegmented(
            [] {
                return QStringList{L10n::tr("Aproveitamento", "Star efficiency", "Aprovechamiento"),
                                   L10n::tr("Destruição", "Destruction", "Destrucción"),
                                   L10n::tr("Estrelas", "Stars", "Estrellas"),
                                   L10n::tr("Guerras", "Wars", "Guerras"),
                                   L10n::tr("Perdidos", "Missed", "Perdidos"),
                                   L10n::tr("Defesas", "Defense", "Defensas")};
            },
            4, [](int) {}));
        layout->addWidget(caption(L10n::tr("Pressionado", "Pressed", "Presionado")));
        auto *pressed = new HubSegmented(
            [] {
                return QStringList{QStringLiteral("7d"), QStringLiteral("30d"), QStringLiteral("90d"),
                                   QStringLiteral("∞")};
            },
            2, [](int) {});
        // The script below finds this control by its object name, so the two strings have to stay
        // equal.
        pressed->setObjectName(QStringLiteral("pressed_segmented"));
        layout->addWidget(pressed);
        // A narrow one: each label on a row of its own.
        auto *narrowRow = new QHBoxLayout;
        auto *narrow = new HubSegmented(
            [] {
                return QStringList{L10n::tr("Ataque", "Attack", "Ataque"),
                                   L10n::tr("Defesa", "Defense", "Defensa")};
            },
            1, [](int) {});
        // 60 px is forced here because the column would otherwise give the control the full page
        // width, where the labels have more room.
        narrow->setFixedWidth(60);
        narrowRow->addWidget(narrow);
        // The stretch takes the rest of the row. Without it the layout would centre the 60 px
        // control in the free space.
        narrowRow->addStretch();
        layout->addLayout(narrowRow);
        // Takes the spare height when the page is taller than its content, as in a window opened
        // with --show, so that the controls are not spread apart.
        layout->addStretch();
        return 0;
    },
    [](QWidget *page) {
        // Runs after the page has been shown, when the segments have their final sizes and
        // rect().center() is a real position.
        auto *pressed = page->findChild<HubSegmented *>(QStringLiteral("pressed_segmented"));
        QWidget *segment = pressed->segment(1);
        // A press with no release: the picture is taken while the button is still held down, which
        // is the state the caption announces.
        QTest::mousePress(segment, Qt::LeftButton, {}, segment->rect().center());
    });

const bool chips = add(QStringLiteral("hub_chips"), [](const Context &, QWidget *page) {
    QVBoxLayout *layout = column(page);
    // Builds one line of chips from pairs of label and selected flag. It captures the layout by
    // reference, which is fine because it is called only while the builder runs. With tappable
    // false the chips get an empty TapFn instead of one that does nothing, so the two kinds of row
    // differ for the chip.
    const auto row = [&](std::initializer_list<std::pair<QString, bool>> items, bool tappable) {
        auto *line = new QHBoxLayout;
        // With no spacing from the layout, the distance seen between two chips is whatever the
        // chips themselves leave.
        line->setSpacing(0);
        // The label is copied into each chip's function, since the list holding the pairs is gone
        // after the call. The text was already translated when the row was made; that is enough
        // because main builds the page anew for each language.
        for (const auto &[text, selected] : items)
            line->addWidget(new HubChip([label = text] { return label; }, selected,
                                        tappable ? HubChip::TapFn([] {}) : HubChip::TapFn()));
        line->addStretch();
        layout->addLayout(line);
    };
    layout->addWidget(caption(L10n::tr("Filtros", "Filters", "Filtros")));
    row({{L10n::tr("Todas", "All", "Todas"), true},
         {L10n::tr("Guerras", "Wars", "Guerras"), false},
         {L10n::tr("Liga", "League", "Liga"), false}},
        true);
    row({{QStringLiteral("3★"), false},
         {QStringLiteral("2★"), true},
         {QStringLiteral("1★"), false},
         {QStringLiteral("0★"), false}},
        true);
    layout->addWidget(caption(L10n::tr("Sem ação", "No action", "Sin acción")));
    // Both selected and unselected are shown without a tap function, to compare with the tappable
    // rows above.
    row({{L10n::tr("Selecionado", "Selected", "Seleccionado"), true},
         {L10n::tr("Livre", "Free", "Libre"), false}},
        false);
    layout->addStretch();
    return 0;
});

const bool titles = add(QStringLiteral("hub_section_title"), [](const Context &, QWidget *page) {
    QVBoxLayout *layout = column(page);
    // Replaces the 10 px set by column(), so the distances above and below a title come from the
    // title widget alone.
    layout->setSpacing(0);
    layout->addWidget(new HubSectionTitle([] { return L10n::tr("Evolução", "Evolution", "Evolución"); }));
    layout->addWidget(caption(L10n::tr("Conteúdo da seção", "Section content", "Contenido de la sección")));
    // The long title is there for the narrow width: at 360 px, less two margins of 16, it has 328
    // px.
    layout->addWidget(new HubSectionTitle([] {
        return L10n::tr("Comparação com o período anterior e com o clã escolhido",
                        "Comparison with the previous period and with the chosen clan",
                        "Comparación con el período anterior y con el clan elegido");
    }));
    layout->addWidget(caption(L10n::tr("Conteúdo da seção", "Section content", "Contenido de la sección")));
    layout->addStretch();
    return 0;
});

const bool deltas = add(QStringLiteral("delta_chips"), [](const Context &, QWidget *page) {
    QVBoxLayout *layout = column(page);
    // Each row gives a caption, a metric and a change. Duration appears with both signs, so that
    // the two directions can be compared for one metric. The pair 0.004 and 0.005 lies around half
    // a hundredth: with two decimals the first rounds to 0.00 and the second to 0.01. The last row
    // has no value at all, which is different from a change of zero.
    const struct {
        const char *name;
        HubMetric metric;
        std::optional<double> delta;
    } cases[] = {
        {"destruction +3.4", HubMetric::destruction, 3.4}, {"hitRate −5", HubMetric::hitRate, -5},
        {"duration −12", HubMetric::duration, -12},        {"duration +8", HubMetric::duration, 8},
        {"stars +0.004", HubMetric::stars, 0.004},         {"stars +0.005", HubMetric::stars, 0.005},
        {"stars −0.25", HubMetric::stars, -0.25},          {"missed −2", HubMetric::missed, -2},
        {"wars +3", HubMetric::wars, 3},                   {"null", HubMetric::destruction, std::nullopt},
    };
    for (const auto &c : cases) {
        auto *line = new QHBoxLayout;
        // The names contain a minus sign and not a hyphen, so they have to be read as UTF-8.
        auto *name = caption(QString::fromUtf8(c.name));
        // One width for all names lines the chips up in a second column.
        name->setFixedWidth(140);
        line->addWidget(name);
        line->addWidget(new DeltaChip(c.metric, c.delta));
        line->addStretch();
        layout->addLayout(line);
    }
    layout->addStretch();
    return 0;
});

// A card with the corner buttons at its top right, optionally inside a capture scope.
QWidget *cornerCard(const QString &title, bool maximize, bool scoped, bool capturing,
                    const QString &name = {})
{
    auto *card = new PaintBox(
        [title](QPainter &p, const QRectF &r) {
            Hub::card().paint(p, r);
            // The right inset of 100 px keeps the title clear of the corner buttons. On a 360 px
            // page the card is 328 px wide, which leaves 328 - 16 - 100 = 212 px for the text.
            drawText(p, r.adjusted(16, 16, -100, 0), Hub::title(15), title);
        },
        [](int) { return 72; });
    // The card's own layout would otherwise decide its height.
    card->setMinimumHeight(72);
    // The capturing flag counts only together with scoped: without a scope there is nothing to set
    // it on. The state is set by hand, so the card shows it without a capture being run.
    if (scoped) {
        auto *scope = new ChartCaptureScope(card, [] {});
        scope->setCapturing(capturing);
    }
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 8, 8, 8);
    row->addStretch();
    auto *buttons =
        new CardMaximizeButton(maximize ? CardMaximizeButton::TapFn([] {}) : CardMaximizeButton::TapFn());
    // Empty except for the card that the script presses, so the lookup by name finds one set of
    // buttons.
    buttons->setObjectName(name);
    row->addWidget(buttons, 0, Qt::AlignTop);
    return card;
}

// The flags of each call are maximize, scoped and capturing, in that order. The cards run through
// maximise alone, both, capture alone, both during a capture, and neither.
const bool corner = add(
    QStringLiteral("card_corner_buttons"),
    [](const Context &, QWidget *page) {
        QVBoxLayout *layout = column(page);
        layout->addWidget(
            cornerCard(L10n::tr("Só maximizar", "Maximise only", "Solo maximizar"), true, false, false));
        layout->addWidget(
            cornerCard(L10n::tr("Com captura", "With capture", "Con captura"), true, true, false));
        layout->addWidget(
            cornerCard(L10n::tr("Só baixar", "Download only", "Solo descargar"), false, true, false));
        layout->addWidget(cornerCard(L10n::tr("Capturando", "Capturing", "Capturando"), true, true, true));
        layout->addWidget(
            cornerCard(L10n::tr("Sem botões", "No buttons", "Sin botones"), false, false, false));
        layout->addWidget(cornerCard(L10n::tr("Pressionado", "Pressed", "Presionado"), true, true, false,
                                     QStringLiteral("pressed")));
        layout->addStretch();
        return 0;
    },
    [](QWidget *page) {
        // The card with this name is built with a maximise function, and its button is the one
        // pressed here. As above, no release follows, so the picture shows it held.
        auto *buttons = page->findChild<CardMaximizeButton *>(QStringLiteral("pressed"));
        QTest::mousePress(buttons->maximizeButton(), Qt::LeftButton, {}, QPoint(12, 12));
    });

} // namespace
} // namespace gallery
