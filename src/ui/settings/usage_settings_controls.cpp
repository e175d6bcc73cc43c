/*
 * Shows whether usage collection is on and lets the user change that or delete what was sent, with
 * a Usage object as the source of truth. A tap on the row and a toggle of the switch both lead to
 * changeEnabled(), which waits for Usage and then lets rebuild() read the value back. The delete
 * button leads to deleteSent(), which asks first, marks the controls busy for the length of the
 * call and reports the outcome. Both coroutines can outlive the widget, so they check a QPointer
 * after waiting and before touching it again.
 */
#include "ui/settings/usage_settings_controls.h"

#include "core/l10n.h"
#include "services/usage/privacy_policy.h"
#include "services/usage/usage.h"
#include "ui/design/hub.h"
#include "ui/nav/hub_dialog.h"
#include "ui/nav/overlay_host.h"
#include "ui/nav/snack_bar.h"
#include "ui/widgets/hub_switch.h"
#include "ui/widgets/text_button.h"
#include "ui/widgets/text_label.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

#include <functional>

namespace {

// The switch row: a press anywhere on it flips the switch, as on the switch itself.
class SwitchRow : public QWidget {
public:
    // onTap must hold a callable, since a tap runs it without checking for an empty function.
    SwitchRow(std::function<void()> onTap, QWidget *parent) : QWidget(parent), m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // The base handler is left out, so the press stays accepted and does not travel on to the
    // parent. Every press overwrites the flag: left down, then right down, then left up is no tap,
    // because the right press cleared it.
    void mousePressEvent(QMouseEvent *event) override { m_pressed = event->button() == Qt::LeftButton; }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The position is local to the row, so a press that is dragged off the row and released
        // outside does nothing.
        const bool tap =
            m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
        // Cleared before the callback runs, so one press gives at most one tap.
        m_pressed = false;
        if (tap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
    bool m_pressed = false;
};

} // namespace

// m_switch and m_delete have no initial value; both must be created before the closing rebuild(),
// which uses them to show the current state.
UsageSettingsControls::UsageSettingsControls(QWidget *parent, Usage *usage)
    : QWidget(parent), m_usage(usage ? *usage : Usage::instance())
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kRowGap);

    m_switch = new HubSwitch;
    m_switch->setActiveColor([] { return Hub::accent(); });
    auto *row = new SwitchRow(
        [this] {
            // The switch moves at once, ahead of the answer from Usage; rebuild() later sets it to
            // whatever Usage then reports.
            const bool on = !m_switch->isChecked();
            m_switch->setChecked(on);
            // A QCoro task starts right away and keeps running after this local handle is gone.
            auto task = changeEnabled(on);
        },
        this);
    row->setObjectName(QStringLiteral("settings_usage_enabled"));
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(kSwitchGap);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(kTextGap);
    texts->addWidget(new TextLabel(
        [] { return L10n::tr("Compartilhar dados de uso", "Share usage data", "Compartir datos de uso"); },
        []() -> const TextStyle & { return Hub::title(13); }));
    texts->addWidget(new TextLabel(
        [] {
            return L10n::tr(
                "Telas e recursos usados, com um identificador aleatório. Sem nome nem tags.",
                "Screens and features used, with a random identifier. No name or tags.",
                "Pantallas y funciones usadas, con un identificador aleatorio. Sin nombre ni tags.");
        },
        []() -> const TextStyle & { return Hub::body(11, Hub::textDim()); }));
    rowLayout->addLayout(texts, 1);
    rowLayout->addWidget(m_switch, 0, Qt::AlignVCenter);
    column->addWidget(row);
    connect(m_switch, &HubSwitch::toggled, this, [this](bool on) { auto task = changeEnabled(on); });

    auto *buttons = new TextButtonRow(Qt::AlignLeft, this);
    buttons->setSpacing(0, 0);
    m_delete = new TextButton(
        [] { return L10n::tr("Apagar dados enviados", "Delete data sent", "Eliminar datos enviados"); },
        []() -> const TextStyle & { return Hub::body(12, Hub::bad(), 800); });
    m_delete->setObjectName(QStringLiteral("settings_usage_delete"));
    m_delete->setIcon(QStringLiteral("delete_outline_rounded"), 18);
    m_delete->setColorSource([] { return Hub::bad(); });
    connect(m_delete, &TextButton::clicked, this, [this] {
        // Checked here as well as through the disabled button, so no second deletion starts during
        // a running one.
        if (!m_busy) {
            auto task = deleteSent();
        }
    });
    auto *privacy =
        new TextButton([] { return L10n::tr("O que é coletado", "What is collected", "Qué se recopila"); },
                       []() -> const TextStyle & { return Hub::body(12, Hub::accent()); });
    privacy->setObjectName(QStringLiteral("settings_usage_privacy"));
    connect(privacy, &TextButton::clicked, this, [this] { usage_notice::openPrivacyPolicy(&m_usage); });
    buttons->addWidget(m_delete);
    buttons->addWidget(privacy);
    column->addWidget(buttons);

    rebuild();
}

void UsageSettingsControls::rebuild()
{
    m_switch->setChecked(m_usage.enabled());
    m_delete->setEnabled(!m_busy);
}

void UsageSettingsControls::setBusy(bool busy)
{
    m_busy = busy;
    rebuild();
}

// Usage decides the final position: the switch is read back from it after the wait, not assumed to
// be at the requested value.
QCoro::Task<void> UsageSettingsControls::changeEnabled(bool on)
{
    QPointer<UsageSettingsControls> self(this);
    co_await m_usage.setEnabled(on);
    if (self)
        rebuild();
}

// Busy begins only after a yes, so a cancelled question leaves the button as it was.
QCoro::Task<void> UsageSettingsControls::deleteSent()
{
    QPointer<UsageSettingsControls> self(this);
    DialogSpec spec;
    spec.title = L10n::tr("Apagar dados enviados?", "Delete data sent?", "¿Eliminar los datos enviados?");
    spec.text = L10n::tr("Os registros de uso deste aparelho são apagados do servidor. Totais sem "
                         "identificador permanecem.",
                         "The usage records from this device are deleted from the server. Totals without "
                         "an identifier remain.",
                         "Los registros de uso de este dispositivo se eliminan del servidor. Los totales "
                         "sin identificador se mantienen.");
    spec.titleStyle = []() -> const TextStyle & { return Hub::title(16); };
    spec.textStyle = []() -> const TextStyle & { return Hub::body(13, Hub::textDim()); };
    spec.buttons = {
        DialogButton{L10n::tr("Cancelar", "Cancel", "Cancelar"), [] { return Hub::textDim(); }, QString(),
                     QVariant(false), {}},
        DialogButton{L10n::tr("Apagar", "Delete", "Eliminar"), [] { return Hub::bad(); },
                     QStringLiteral("settings_usage_delete_confirm"), QVariant(true), {}},
    };
    const QVariant answer = co_await showHubDialog(this, std::move(spec));
    // Dismissed (invalid) counts as no.
    if (!self || !(answer.isValid() && answer.toBool()))
        co_return;

    setBusy(true);
    // Looked up before the wait, while this widget surely exists. From here to the last check only
    // locals are used, so the result is still announced if the page was closed meanwhile but the
    // window remains.
    const QPointer<OverlayHost> host = OverlayHost::of(this);
    Usage &usage = m_usage;
    // False does not end in an error: the user is told that the request is kept and will be sent
    // later.
    const bool deleted = co_await usage.deleteSent();
    if (host)
        showSnackBar(
            host,
            deleted ? L10n::tr("Dados de uso apagados.", "Usage data deleted.", "Datos de uso eliminados.")
                    : L10n::tr("Pedido guardado: o app envia assim que conseguir.",
                               "Request saved: the app will send it as soon as it can.",
                               "Solicitud guardada: la app la enviará en cuanto pueda."),
            4000);
    if (self)
        setBusy(false);
}
