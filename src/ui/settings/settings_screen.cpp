/*
 * Builds the settings page and replaces its whole content whenever something it shows changes.
 * Signals from the settings, the live alerts switch, the catalog, the verified accounts and the
 * text scale meet in scheduleRebuild, which queues one rebuild for the next turn of the event
 * loop. rebuild swaps in a fresh widget tree from buildContent and carries over scroll position,
 * keyboard focus and open groups. Taps go the other way: a card calls a choose method, which
 * changes the settings, and the resulting signal redraws the page. The health check belongs to the
 * page and not to the content, so it outlives the swaps.
 */
#include "ui/settings/settings_screen.h"

#include "core/app_config.h"
#include "core/app_info.h"
#include "core/l10n.h"
#include "data/models/hub_health.h"
#include "data/repositories/stats_repository.h"
#include "platform/system_appearance.h"
#include "platform/url_launcher.h"
#include "services/app_reset.h"
#include "services/store_update.h"
#include "services/usage/privacy_policy.h"
#include "services/usage/usage.h"
#include "state/app_settings_state.h"
#include "state/saved_tags_state.h"
#include "state/tactical_catalog.h"
#include "state/verified_accounts.h"
#include "ui/components/clear_scroll.h"
#include "ui/components/fan_content_disclaimer.h"
#include "ui/components/painted_box.h"
#include "ui/design/decoration.h"
#include "ui/design/hub.h"
#include "ui/design/ui_events.h"
#include "ui/nav/hub_dialog.h"
#include "ui/nav/snack_bar.h"
#include "ui/settings/settings_parts.h"
#include "ui/settings/usage_settings_controls.h"
#include "ui/widgets/detached_task.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/heart_icon.h"
#include "ui/widgets/hub_filled_button.h"
#include "ui/widgets/nudge_icon.h"
#include "ui/widgets/text_button.h"
#include "ui/widgets/text_label.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <exception>

namespace {

constexpr int kSettingsPadH = 16;
constexpr int kSettingsPadTop = 10;
constexpr int kSettingsPadBottom = 16 + 20; // the larger of the bottom inset (0 here) and 16, plus 20
constexpr int kSettingBetween = 12;
// In QRgb order this is alpha FF, then red FF, green C1, blue 07: an opaque amber. It is fixed,
// while the colours of the other two states come from Hub.
const QRgb kHealthChecking = 0xFFFFC107;

// The columns and groups take plain lists of widgets, so a space between two entries has to be a
// widget itself. It is made without a parent and belongs to whatever takes the list.
QWidget *gap(int height)
{
    auto *w = new QWidget;
    w->setFixedHeight(height);
    return w;
}

// The arguments go Portuguese, English, Spanish. The language is picked at the moment of the call:
// inside a text function it is picked anew each time that function runs, while a string passed on
// directly stays as it is until the next rebuild.
QString settingsText(const char *pt, const char *en, const char *es)
{
    return L10n::tr(QString::fromUtf8(pt), QString::fromUtf8(en), QString::fromUtf8(es));
}

// The label keeps its own copy of the text, so it does not follow a change of language. The page
// relies on rebuild to make new labels instead.
TextLabel *fixedLabel(const QString &text, TextLabel::StyleFn style)
{
    return new TextLabel([text] { return text; }, std::move(style));
}

// The round health dot, the caption and the refresh button in a rounded box.
class HealthLine : public QWidget {
public:
    // The line holds a reference to the page's health check and no status of its own. A line made
    // by a later rebuild therefore shows the result already known, without asking the server
    // again.
    explicit HealthLine(SettingsHealthCheck &health) : m_health(health)
    {
        setObjectName(QStringLiteral("settings_health"));
        auto *row = new QHBoxLayout(this);
        // The left margin leaves room for the dot that paintEvent draws: 14 to its left edge, 8
        // for its width and 10 after it, so the text starts at 32. Change it together with the
        // ellipse there.
        row->setContentsMargins(14 + 8 + 10, 6, 6, 6);
        row->setSpacing(8);
        m_text = fixedLabel(QString(), []() -> const TextStyle & { return Hub::body(12, Hub::text(), 700); });
        m_text->setObjectName(QStringLiteral("settings_health_text"));
        row->addWidget(m_text, 1, Qt::AlignVCenter);
        auto *icon = new GlyphIcon(QStringLiteral("refresh_rounded"), 20, [] { return Hub::textDim(); });
        // The 20 glyph sits in a 36 by 36 widget, which gives the tap area more room than the
        // drawing needs.
        icon->setFixedSize(36, 36);
        QWidget *refresh = paintedTapArea(icon, [this] { m_health.refresh(); }, 18);
        refresh->setObjectName(QStringLiteral("settings_health_refresh"));
        refresh->setToolTip(settingsText("Atualizar status", "Refresh status", "Actualizar estado"));
        row->addWidget(refresh, 0, Qt::AlignVCenter);
        connect(&m_health, &SettingsHealthCheck::changed, this, &HealthLine::sync);
        // The check may have finished before this line existed, and that signal will not come
        // again, so the text is filled in once by hand.
        sync();
    }

    // The unavailable case leaves the switch for the last return, which also gives a colour for a
    // value outside the enumerators.
    QColor dotColor() const
    {
        switch (m_health.status()) {
        case SettingsHealthCheck::Status::checking:
            return QColor::fromRgba(kHealthChecking);
        case SettingsHealthCheck::Status::online:
            return Hub::good();
        case SettingsHealthCheck::Status::unavailable:
            break;
        }
        return Hub::bad();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        BoxDecoration{Hub::surface(), CornerRadii::all(14), std::nullopt, std::nullopt}.paint(p, QRectF(rect()));
        p.setPen(Qt::NoPen);
        p.setBrush(dotColor());
        p.drawEllipse(QRectF(14, height() / 2.0 - 4, 8, 8));
    }

private:
    // The time is shown for the online state alone, for example "Server Online · 42 ms"; the other
    // two texts carry no number.
    void sync()
    {
        switch (m_health.status()) {
        case SettingsHealthCheck::Status::checking:
            m_text->setText(settingsText("Verificando servidor…", "Checking server…", "Verificando servidor…"));
            break;
        case SettingsHealthCheck::Status::online:
            m_text->setText(settingsText("Servidor Online", "Server Online", "Servidor en Línea") +
                            QStringLiteral(" · ") + QString::number(m_health.elapsedMs()) + QStringLiteral(" ms"));
            break;
        case SettingsHealthCheck::Status::unavailable:
            m_text->setText(settingsText("Servidor Indisponível", "Server Unavailable", "Servidor No Disponible"));
            break;
        }
        // The label repaints itself, but the dot is drawn by this widget and would keep the colour
        // of the former status without this call.
        update();
    }

    SettingsHealthCheck &m_health;
    TextLabel *m_text;
};

// A tappable card surface with its content laid out in a row.
PaintedBox *cardBox(TapSurface::TapFn onTap, QHBoxLayout **row)
{
    // Returns the box with its row layout installed but empty. The caller gets the row through the
    // second argument, which must not be null, and adds the content; the layout belongs to the
    // box.
    auto *box = new PaintedBox([] { return Hub::surface(); }, 18, {}, 1, std::move(onTap));
    box->setCursor(Qt::PointingHandCursor);
    *row = new QHBoxLayout(box);
    (*row)->setContentsMargins(14, 14, 14, 14);
    (*row)->setSpacing(12);
    return box;
}

// The heart in a round badge tinted with bad.
class HeartBadge : public QWidget {
public:
    HeartBadge() { setFixedSize(40, 40); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor tint = Hub::bad();
        // The tint is a local copy, so the heart drawn below still gets the full colour.
        tint.setAlphaF(0.14f);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawEllipse(QRectF(rect()));
        // At 11 with a width of 18 the heart leaves 11 on both sides of the 40 wide badge.
        HeartIcon::paint(p, QRectF(11, 12, 18, 17), Hub::bad());
    }
};

} // namespace

// --- SettingsScreen ---

SettingsScreen::SettingsScreen(bool fromClanTab, StatsRepository &repository, AppSettingsState &settings,
                               SavedTagsState &clanTags, SavedTagsState &playerTags, Actions actions, QWidget *parent,
                               Usage *usage)
    : HubPage(L10n::settingsTitle(), new QWidget, {}, kNarrowMaxWidth, parent), m_fromClanTab(fromClanTab),
      m_repository(repository), m_settings(settings), m_clanTags(clanTags), m_playerTags(playerTags),
      m_actions(std::move(actions)), m_usage(usage ? *usage : Usage::instance()),
      m_health(new SettingsHealthCheck(repository, this))
{
    // The initializer list has already created the health check, which buildContent dereferences,
    // and chosen the usage object: the one passed in, or the shared instance when the pointer is
    // null.
    setObjectName(QStringLiteral("settings_page"));
    auto *column = new QVBoxLayout(body());
    column->setContentsMargins(0, 0, 0, 0);
    m_scroll = clear_scroll::area(body());
    column->addWidget(m_scroll);

    // These sources all lead to the same full rebuild, because much of the content is text and
    // counts copied at build time. State that is newly shown on the page needs a connection here
    // too, or it stays stale until another change.
    connect(&m_settings, &AppSettingsState::changed, this, &SettingsScreen::scheduleRebuild);
    connect(&AppSettingsState::liveInsights(), &LiveInsightsSwitch::changed, this, &SettingsScreen::scheduleRebuild);
    connect(&TacticalCatalog::instance(), &TacticalCatalog::changed, this, &SettingsScreen::scheduleRebuild);
    connect(&VerifiedAccounts::instance(), &VerifiedAccounts::changed, this, &SettingsScreen::scheduleRebuild);
    connect(&UiEvents::instance(), &UiEvents::textScaleChanged, this, &SettingsScreen::scheduleRebuild);

    // Called directly and not scheduled, so the page has its content by the time the constructor
    // returns.
    rebuild();
    // The first build starts the server check.
    m_health->refresh();
}

// The limit is inclusive: a window exactly kWideFrom wide already counts as wide.
// followWindowWidth compares with the same constant for the columns, so the wider cap and the
// second column arrive together.
qreal SettingsScreen::maxWidthFor(int windowWidth)
{
    return windowWidth >= kWideFrom ? kWideMaxWidth : kNarrowMaxWidth;
}

// Several signals in a row cost one rebuild: the first sets the flag and the rest return early.
// The delay also lets the handler of a tapped card finish before its card is replaced.
void SettingsScreen::scheduleRebuild()
{
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    // With the page as context object the timer is dropped if the page is destroyed first, so the
    // lambda does not run on a dead page.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild, so that a change arriving while it runs can queue another
        // one instead of being lost.
        m_rebuildPending = false;
        rebuild();
    });
}

// The order matters: scroll position and focus are read from the old content, then the content is
// swapped, then the width is applied, and last the saved position and focus are put on the new
// content.
void SettingsScreen::rebuild()
{
    ++m_builds;
    setTitle(L10n::settingsTitle());
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // The control that had the focus is built again: its twin takes the focus, so that a choice made
    // with the keyboard leaves the keyboard where it was.
    QWidget *focused = QApplication::focusWidget();
    // On the first build m_content is still null and there is nothing to remember. A focus outside
    // the content, or on a control without an object name, gives an empty string and is left
    // alone.
    const QString focusedName =
        focused && m_content && m_content->isAncestorOf(focused) ? focused->objectName() : QString();
    // takeWidget hands ownership back to the caller, which is why the old tree has to be deleted
    // here.
    QWidget *old = m_scroll->takeWidget();
    m_content = buildContent();
    clear_scroll::setContent(m_scroll, m_content);
    // Deletion waits for the event loop, so a widget of the old tree whose handler is still on the
    // stack is not destroyed under it. Until then both trees exist, but m_content and m_columns
    // already point to the new one.
    if (old)
        old->deleteLater();
    // A new SettingsColumns starts narrow, so without this call a rebuild in a wide window would
    // fall back to one column until the next resize. It comes before the scroll position because
    // one or two columns give different heights.
    followWindowWidth();
    // The scroll bar clamps to its current range: a saved 900 with a maximum of 600 becomes 600.
    m_scroll->verticalScrollBar()->setValue(scrolled);
    if (!focusedName.isEmpty()) {
        // The twin is found by object name, so the names given to the cards must be unique within
        // the page and the same from one build to the next. isVisibleTo asks whether the twin
        // would show if the content did, which also works while the page itself is hidden.
        if (auto *twin = m_content->findChild<QWidget *>(focusedName); twin && twin->isVisibleTo(m_content))
            twin->setFocus(Qt::OtherFocusReason);
    }
}

void SettingsScreen::followWindowWidth()
{
    const int windowWidth = window() ? window()->width() : width();
    const qreal wanted = maxWidthFor(windowWidth);
    // This runs on every resize, so the cap is set only when it differs from the present one.
    if (wanted != maxWidth())
        setMaxWidth(wanted);
    if (m_columns)
        m_columns->setWide(windowWidth >= kWideFrom);
}

void SettingsScreen::resizeEvent(QResizeEvent *event)
{
    // The page fills the window, so its resizes follow the window's.
    followWindowWidth();
    HubPage::resizeEvent(event);
}

// Makes a group that remembers across rebuilds whether it is open. The key is a fixed,
// untranslated word, so the memory also survives a change of language. The children pass to the
// group.
QWidget *SettingsScreen::group(const QString &key, std::function<QString()> title, const QString &icon,
                               QList<QWidget *> children, bool openAtFirst)
{
    // openAtFirst counts only until the first toggle. The tools group starts closed; once opened,
    // m_expanded holds true for "tools", and the next build opens it despite the false passed in.
    // The memory lasts as long as this page object.
    auto *g = new CollapsibleGroup(std::move(title), icon, std::move(children), m_expanded.value(key, openAtFirst));
    g->setObjectName(QStringLiteral("settings_group_") + key);
    connect(g, &CollapsibleGroup::toggled, this, [this, key](bool expanded) { m_expanded[key] = expanded; });
    return g;
}

QWidget *SettingsScreen::appearanceGroup()
{
    // The card functions hold a guarded pointer instead of the bare page, and test it before use,
    // so a tap that arrives after the page is gone does nothing.
    const QPointer<SettingsScreen> self(this);
    QList<QWidget *> items;
    // Appends caption, 6 gap and row to the flat list. The 12 between settings is put before a
    // setting and not after it, so the list neither begins nor ends with a gap.
    auto setting = [&items](const QString &name, const QString &caption, ChoiceRow *row) {
        if (!items.isEmpty())
            items.append(gap(kSettingBetween));
        items.append(fixedLabel(caption, []() -> const TextStyle & { return Hub::body(12, Hub::textDim(), 700); }));
        items.append(gap(6));
        row->setObjectName(name);
        items.append(row);
    };
    // The object name is more than a label: rebuild uses it to give the focus back to the new
    // card. The text is copied into the card, which outlives the lists below.
    auto card = [](ChoiceRow *row, const QString &name, const QString &icon, const QString &label,
                   ChoiceCard::SelectedFn selected, TapSurface::TapFn onTap) {
        auto *c = new ChoiceCard(icon, [label] { return label; }, std::move(selected), std::move(onTap));
        c->setObjectName(name);
        row->addCard(c);
    };
    // The selected functions read the settings through this pointer and not through the page, so
    // the settings object must outlive the cards.
    AppSettingsState *s = &m_settings;

    auto *theme = new ChoiceRow;
    // The first string of an entry does three jobs: it ends the object name, is compared with the
    // stored mode and is the value passed to chooseTheme. It must match what the settings store,
    // or no card shows as selected.
    const QList<std::pair<QString, std::pair<QString, QString>>> themes{
        {QStringLiteral("system"), {QStringLiteral("brightness_auto_rounded"), L10n::systemTheme()}},
        {QStringLiteral("dark"), {QStringLiteral("dark_mode_rounded"), L10n::darkTheme()}},
        {QStringLiteral("light"), {QStringLiteral("light_mode_rounded"), L10n::lightTheme()}},
    };
    for (const auto &entry : themes) {
        const QString mode = entry.first;
        const auto &look = entry.second;
        card(theme, QStringLiteral("settings_theme_") + mode, look.first, look.second,
             [s, mode] { return s->themeMode() == mode; }, [self, mode] {
                 if (self)
                     self->chooseTheme(mode);
             });
    }
    setting(QStringLiteral("settings_theme"), L10n::themeSection(), theme);

    auto *language = new ChoiceRow;
    // The names stand in their own language and are not translated, so that readers find theirs
    // whatever language the page is in now.
    const QList<std::pair<QString, std::pair<QString, QString>>> languages{
        {QStringLiteral("pt"), {QStringLiteral("translate_rounded"), QStringLiteral("Português")}},
        {QStringLiteral("en"), {QStringLiteral("language_rounded"), QStringLiteral("English")}},
        {QStringLiteral("es"), {QStringLiteral("public_rounded"), QStringLiteral("Español")}},
    };
    for (const auto &entry : languages) {
        const QString code = entry.first;
        const auto &look = entry.second;
        card(language, QStringLiteral("settings_language_") + code, look.first, look.second,
             [s, code] { return s->language() == code; }, [self, code] {
                 if (self)
                     self->chooseLanguage(code);
             });
    }
    setting(QStringLiteral("settings_language"), L10n::languageSection(), language);

    auto *size = new ChoiceRow;
    const QList<std::pair<QString, QString>> sizes{{QStringLiteral("small"), L10n::fontSizeSmall()},
                                                   {QStringLiteral("medium"), L10n::fontSizeMedium()},
                                                   {QStringLiteral("large"), L10n::fontSizeLarge()}};
    for (const auto &entry : sizes) {
        const QString code = entry.first;
        const QString &label = entry.second;
        card(size, QStringLiteral("settings_font_") + code, QStringLiteral("format_size_rounded"), label,
             [s, code] { return s->fontSize() == code; }, [self, code] {
                 if (self)
                     self->chooseFontSize(code);
             });
    }
    setting(QStringLiteral("settings_font"), L10n::fontSizeSection(), size);

    auto *alerts = new ChoiceRow;
    // One pass makes the On card, the next the Off card. Both compare the same switch with their
    // own value, so exactly one of them matches. The tap uses a static setter and needs no pointer
    // to the page.
    for (bool on : {true, false}) {
        card(alerts, on ? QStringLiteral("settings_alerts_on") : QStringLiteral("settings_alerts_off"),
             on ? QStringLiteral("campaign_rounded") : QStringLiteral("campaign_outlined"),
             on ? settingsText("Ativados", "On", "Activados") : settingsText("Desativados", "Off", "Desactivados"),
             [on] { return AppSettingsState::liveInsights().value() == on; },
             [on] { ui_async::runDetached(AppSettingsState::setLiveInsights(on), "os avisos ao vivo"); });
    }
    setting(QStringLiteral("settings_alerts"),
            settingsText("Avisos da guerra ao vivo", "Live war alerts", "Avisos de la guerra en vivo"), alerts);

    return group(QStringLiteral("appearance"),
                 [] { return settingsText("Aparência & Idioma", "Appearance & Language", "Apariencia e Idioma"); },
                 QStringLiteral("palette_outlined"), items, true);
}

// Builds a complete tree without a parent, which rebuild then hands to the scroll area. As a side
// effect m_columns is pointed at the new columns. An action left unset drops its entry from the
// page.
QWidget *SettingsScreen::buildContent()
{
    const QPointer<SettingsScreen> self(this);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("settings_content"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(kSettingsPadH, kSettingsPadTop, kSettingsPadH, kSettingsPadBottom);
    // The layout adds no space of its own; the distances come from the explicit spacings and gap
    // widgets. The first entry so starts 10 + 12 = 22 below the top.
    column->setSpacing(0);
    column->addSpacing(12);

    // Left list.
    QList<QWidget *> left;
    if (m_actions.openSupport) {
        QHBoxLayout *row = nullptr;
        PaintedBox *support = cardBox(
            [self] {
                if (self)
                    self->m_actions.openSupport(self);
            },
            &row);
        support->setObjectName(QStringLiteral("settings_support"));
        row->addWidget(new HeartBadge, 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        auto *titleRow = new QHBoxLayout;
        titleRow->setSpacing(8);
        titleRow->addWidget(fixedLabel(settingsText("Apoiar o Velloran", "Support Velloran", "Apoyar a Velloran"),
                                       []() -> const TextStyle & { return Hub::title(14); }),
                            0, Qt::AlignVCenter);
        auto *pill = new PaintedBox([] {
            QColor c = Hub::bad();
            c.setAlphaF(0.14f);
            return c;
        }, 8);
        auto *pillRow = new QHBoxLayout(pill);
        pillRow->setContentsMargins(7, 2, 7, 2);
        pillRow->addWidget(fixedLabel(QStringLiteral("PIX / STREAMLABS"),
                                      []() -> const TextStyle & { return Hub::body(9, Hub::bad(), 800); }));
        titleRow->addWidget(pill, 0, Qt::AlignVCenter);
        // The stretch takes the rest of the row, which keeps the pill right beside the title.
        titleRow->addStretch(1);
        texts->addLayout(titleRow);
        texts->addWidget(fixedLabel(settingsText("Ajude a manter os servidores e a API ativos",
                                                 "Help keep servers and API running",
                                                 "Ayuda a mantener activos los servidores y la API"),
                                    []() -> const TextStyle & { return Hub::body(12, Hub::textDim()); }));
        row->addLayout(texts, 1);
        row->addWidget(new NudgeIcon(QStringLiteral("arrow_forward_rounded"), 20, [] { return Hub::bad(); }), 0,
                       Qt::AlignVCenter);
        // The gap belongs to the card and goes in with it, so without the support action the list
        // starts directly with the appearance group.
        left << support << gap(14);
    }
    left << appearanceGroup();

    // Right list.
    QList<QWidget *> tools;
    if (m_actions.switchAccount) {
        auto *t = new SettingsTile(
            QStringLiteral("swap_horiz_rounded"),
            [clan = m_fromClanTab] {
                return clan ? settingsText("Trocar Clã", "Switch Clan", "Cambiar Clan")
                            : settingsText("Trocar Jogador", "Switch Player", "Cambiar Jugador");
            },
            [] { return settingsText("Escolher ou adicionar outra tag", "Choose or add another tag", "Elegir o añadir otra tag"); },
            [self] {
                if (self)
                    self->m_actions.switchAccount();
            });
        t->setObjectName(QStringLiteral("settings_switch"));
        tools << t;
    }
    if (m_actions.openCatalog) {
        const TacticalCatalog &catalog = TacticalCatalog::instance();
        // The counts are frozen into strings here. They keep up because the catalog's changed
        // signal brings a rebuild.
        const QString armies = QString::number(catalog.armies().size());
        const QString bases = QString::number(catalog.baseStyles().size());
        auto *t = new SettingsTile(
            QStringLiteral("military_tech_rounded"),
            [] { return settingsText("Catálogo de Exércitos & Bases", "Armies & Base Layouts Catalog", "Catálogo de Ejércitos y Bases"); },
            [armies, bases] {
                // Calls L10n::tr directly because the texts are already QStrings with the numbers
                // joined in, for example "12 armies & 4 bases saved".
                return L10n::tr(armies + QStringLiteral(" exércitos e ") + bases + QStringLiteral(" bases salvos"),
                                armies + QStringLiteral(" armies & ") + bases + QStringLiteral(" bases saved"),
                                armies + QStringLiteral(" ejércitos y ") + bases + QStringLiteral(" bases guardados"));
            },
            [self] {
                if (self)
                    self->m_actions.openCatalog(self);
            });
        t->setObjectName(QStringLiteral("settings_catalog"));
        tools << t;
    }
    if (m_actions.openVerifiedAccounts) {
        const VerifiedAccounts &accounts = VerifiedAccounts::instance();
        QStringList tags;
        if (accounts.hasActive()) {
            for (const VerifiedAccount &a : accounts.active())
                tags << a.tag;
        }
        // Two active accounts give both tags with a comma between them. With none the string stays
        // empty, and the subtitle invites the user to validate a tag instead.
        const QString joined = tags.join(QStringLiteral(", "));
        auto *t = new SettingsTile(
            QStringLiteral("verified_user_outlined"),
            [] { return settingsText("Minhas contas do Tarvok", "My Tarvok accounts", "Mis cuentas de Tarvok"); },
            [joined] {
                return !joined.isEmpty() ? joined
                                         : settingsText("Valide sua tag para editar e ver a Inteligência Tática",
                                                        "Validate your tag to edit and see Tactical Intelligence",
                                                        "Valida tu tag para editar y ver la Inteligencia Táctica");
            },
            [self] {
                if (self)
                    self->m_actions.openVerifiedAccounts(self);
            });
        t->setObjectName(QStringLiteral("settings_accounts"));
        tools << t;
    }
    QList<QWidget *> right;
    right << group(QStringLiteral("tools"),
                   [] { return settingsText("Ferramentas & Recursos", "Tools & Resources", "Herramientas y Recursos"); },
                   QStringLiteral("widgets_outlined"), tools, false);
    // Asked anew at each build: when usage has not started, both the group and the gap after it
    // are left out.
    if (m_usage.isStarted()) {
        right << group(QStringLiteral("usage"), [] { return settingsText("Dados de uso", "Usage data", "Datos de uso"); },
                       QStringLiteral("insights_rounded"), {new UsageSettingsControls(nullptr, &m_usage)}, true)
              << gap(10);
    }
    QList<QWidget *> data;
    if (m_actions.openBackup) {
        auto *t = new SettingsTile(
            QStringLiteral("cloud_sync_rounded"),
            [] { return settingsText("Backup & Restauração", "Data Backup & Restore", "Respaldo y Restauración"); },
            [] {
                return settingsText("Exporte ou recupere tags de clãs e jogadores", "Export or restore clan and player tags",
                                    "Exporta o recupera tags de clanes y jugadores");
            },
            [self] {
                if (self)
                    self->m_actions.openBackup(self);
            });
        t->setObjectName(QStringLiteral("settings_backup"));
        data << t;
    }
    // This tile is added unconditionally, so the data group has at least one entry even without a
    // backup action. The texts are passed as functions and so are looked up when the tile asks for
    // them.
    auto *clear = new SettingsTile(
        QStringLiteral("cleaning_services_rounded"), &L10n::clearDataTitle, &L10n::clearDataSub,
        [self] { confirmClearDataAndCache(self); }, [] { return Hub::bad(); });
    clear->setObjectName(QStringLiteral("settings_clear_data"));
    data << clear;
    right << group(QStringLiteral("data"),
                   [] { return settingsText("Dados & Armazenamento", "Data & Storage", "Datos y Almacenamiento"); },
                   QStringLiteral("storage_rounded"), data, false)
          << gap(10);

    {
        QHBoxLayout *row = nullptr;
        PaintedBox *feedback = cardBox(
            [self] {
                if (self)
                    self->openFeedbackEmail();
            },
            &row);
        feedback->setObjectName(QStringLiteral("settings_feedback"));
        auto *tile = new PaintedBox([] {
            QColor c = Hub::accent();
            c.setAlphaF(0.12f);
            return c;
        }, 10);
        auto *tileRow = new QHBoxLayout(tile);
        tileRow->setContentsMargins(8, 8, 8, 8);
        tileRow->addWidget(new GlyphIcon(QStringLiteral("feedback_rounded"), 20, [] { return Hub::accent(); }));
        row->addWidget(tile, 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(fixedLabel(settingsText("Sugestões/Reclamações", "Suggestions / Complaints", "Sugerencias / Reclamaciones"),
                                    []() -> const TextStyle & { return Hub::title(13); }));
        texts->addWidget(fixedLabel(settingsText("Sugestões, melhorias ou relato de erros",
                                                 "Suggestions, improvements or bug reports",
                                                 "Sugerencias, mejoras o reporte de errores"),
                                    []() -> const TextStyle & { return Hub::body(11, Hub::textDim()); }));
        row->addLayout(texts, 1);
        row->addWidget(new GlyphIcon(QStringLiteral("mail_outline_rounded"), 20, [] { return Hub::textDim(); }), 0,
                       Qt::AlignVCenter);
        right << feedback << gap(12);
    }

    // The columns take both lists. They are still narrow here; rebuild sets the real mode once the
    // content is in place.
    m_columns = new SettingsColumns(left, right);
    column->addWidget(m_columns);

    column->addWidget(new HealthLine(*m_health));
    column->addSpacing(12);
    column->addWidget(new FanContentDisclaimer(true));

    // Read once per build; the button and the spacing above it appear together or not at all.
    if (StoreUpdate::available().value()) {
        column->addSpacing(12);
        auto *update = new HubFilledButton(
            [] { return settingsText("Atualizar para a versão nova", "Update to the new version", "Actualizar a la nueva versión"); },
            [] { return Hub::gold(); }, [] { return Hub::onGold(); }, QStringLiteral("system_update_rounded"));
        update->setObjectName(QStringLiteral("settings_store_update"));
        connect(update, &QAbstractButton::clicked, this,
                [] { ui_async::runDetached(StoreUpdate::update(), "a atualização"); });
        column->addWidget(update, 0, Qt::AlignHCenter);
    }

    auto *privacy = new TextButton(
        [] { return settingsText("Política de Privacidade", "Privacy Policy", "Política de Privacidad"); },
        []() -> const TextStyle & { return Hub::body(13, Hub::accent(), 700); });
    privacy->setObjectName(QStringLiteral("settings_privacy_policy"));
    privacy->setColorSource([] { return Hub::accent(); });
    // The bare this is enough here: the page is the context object, so the connection ends with
    // it.
    connect(privacy, &TextButton::clicked, this, [this] { usage_notice::openPrivacyPolicy(&m_usage); });
    column->addWidget(privacy, 0, Qt::AlignHCenter);

    // With an empty display string the label, its spacing and the tap that copies the version are
    // all left out.
    if (!AppInfo::display().isEmpty()) {
        column->addSpacing(8);
        auto *version = new PaintedBox([] { return QColor(Qt::transparent); }, 8, {}, 1, [self] {
            if (self)
                self->copyVersion();
        });
        version->setObjectName(QStringLiteral("app_version_label"));
        auto *versionRow = new QHBoxLayout(version);
        versionRow->setContentsMargins(8, 4, 8, 4);
        versionRow->addWidget(fixedLabel(settingsText("Versão", "Version", "Versión") + QLatin1Char(' ') + AppInfo::display(),
                                         []() -> const TextStyle & { return Hub::body(12, Hub::textDim(), 600); }));
        column->addWidget(version, 0, Qt::AlignHCenter);
    }
    // Takes up spare height, so a short page keeps its entries at the top instead of spreading
    // them.
    column->addStretch(1);
    return content;
}

// Unlike the language and the font size, a tap on the theme already chosen still reaches
// setThemeMode, and with "system" the brightness is read afresh. Only the usage record is skipped
// for a repeat.
void SettingsScreen::chooseTheme(const QString &mode)
{
    if (mode != m_settings.themeMode())
        m_usage.action(QStringLiteral("theme"), mode);
    // Stays empty for "dark" and "light", where the mode itself tells the brightness. With
    // "system" on a light desktop it holds Brightness::light.
    std::optional<Brightness> brightness;
    // A system that cannot say counts as dark, as when the theme was chosen at start.
    if (mode == QLatin1String("system"))
        brightness = SystemAppearance::current().brightness().value_or(Brightness::dark);
    ui_async::runDetached(m_settings.setThemeMode(mode, brightness), "o tema");
}

void SettingsScreen::chooseLanguage(const QString &code)
{
    // A tap on the present language ends here, with no record and no write. The comparison has to
    // come before setLanguage, which would make both sides equal.
    if (code == m_settings.language())
        return;
    m_usage.action(QStringLiteral("language"), code);
    ui_async::runDetached(m_settings.setLanguage(code), "o idioma");
}

void SettingsScreen::chooseFontSize(const QString &size)
{
    if (size == m_settings.fontSize())
        return;
    m_usage.action(QStringLiteral("font_size"), size);
    ui_async::runDetached(m_settings.setFontSize(size), "o tamanho do texto");
}

// Copies the full version string, not the display string that the label shows.
void SettingsScreen::copyVersion()
{
    QGuiApplication::clipboard()->setText(AppInfo::full());
    showSnackBar(this, settingsText("Versão copiada", "Version copied", "Versión copiada"), kVersionSnackMs);
}

void SettingsScreen::openFeedbackEmail()
{
    // Recorded before the link is opened, so it counts attempts whether or not a mail program
    // answers.
    m_usage.action(QStringLiteral("external_open"), QStringLiteral("feedback"));
    // The link is put together from parts so that QUrl does the escaping: the space in the subject
    // becomes %20 when the URL is encoded.
    QUrl mail;
    mail.setScheme(QStringLiteral("mailto"));
    mail.setPath(AppConfig::feedbackEmail());
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), QStringLiteral("Feedback/ Bug"));
    mail.setQuery(query);
    // The desktop has one way to hand a link to the system: a refusal is tried once more, and
    // nothing is shown either way.
    try {
        if (!UrlLauncher::current().open(mail))
            UrlLauncher::current().open(mail);
    } catch (...) {
        // An exception from the first try counts as a refusal too. A catch block is not covered by
        // its own try, so the retry needs this inner one to keep an exception from leaving the tap
        // handler.
        try {
            UrlLauncher::current().open(mail);
        } catch (...) {
        }
    }
}

// The page comes in as a guarded pointer by value, which the coroutine keeps in its own frame. It
// therefore stays valid to test after the tile that started it, or the page itself, has been
// destroyed.
QCoro::Task<void> SettingsScreen::confirmClearDataAndCache(QPointer<SettingsScreen> self)
{
    if (!self)
        co_return;
    DialogSpec spec;
    spec.title = L10n::clearDataConfirmTitle();
    spec.text = L10n::clearDataConfirmBody();
    spec.titleIcon = QStringLiteral("delete_sweep_rounded");
    spec.titleIconColor = [] { return Hub::bad(); };
    // The QVariant of a button is what the awaited dialog returns: false for cancel, true for
    // confirm.
    spec.buttons = {
        DialogButton{L10n::cancelBtn(), [] { return Hub::textDim(); }, QStringLiteral("clear_data_cancel"), QVariant(false), {}},
        DialogButton{L10n::clearDataConfirmBtn(), [] { return Hub::onAccent(); }, QStringLiteral("clear_data_confirm"),
                     QVariant(true), [] { return Hub::bad(); }},
    };
    const QVariant answer = co_await showHubDialog(self, spec);
    // Only a yes given while the page stands resets.
    if (!self || !answer.toBool())
        co_return;
    co_await AppReset::clearAndRestart();
}
