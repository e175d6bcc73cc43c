#pragma once

// The tagging sheet of one war attack: the army it used and the base layout it attacked, picked
// from the catalog's chips or typed, then saved on the service under the editor account. A save
// that the service refuses keeps the sheet open with the user's choice; a 401 opens the rules
// dialog instead of an error box.
//
//   handle
//   [army icon] "Record Army & Attacked Base" (title 16)      ["Catalog"] [×]
//               "Player (#2PQ8) · 2★ (87%)" (body 12 textDim)
//   ─────────────────────────────────────────────
//   scroll: "1. Army used in attack"   chips (accent) wrapping
//           [army input ..............................] [+]
//           "2. Attacked base layout"  chips (info) wrapping
//           [layout input ............................] [+]
//   ─ hairline ─ [error box (bad)] [upload "Save Army & Base (a / b)"]  / spinner "Saving to API..."

#include "services/hub/war_detail_state.h"
#include "state/verified_accounts.h"
#include "ui/sheets/sheet_parts.h"
#include "ui/widgets/tap_surface.h"

#include <QCoroTask>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class AnimationController;
class HubFilledButton;
class QLineEdit;
class StatsRepository;
class TextLabel;

using AttackTacticalEditorArgs = AttackTaggingRequest;

// Opens the sheet; completes with the saved slugs, or none when it closed without a save.
QCoro::Task<std::optional<AttackTagging>> showAttackTacticalEditorModal(QWidget *context,
                                                                         AttackTacticalEditorArgs args);

// A label chip: selected, its colour at 20 % with a 1.5-px border and a check mark; otherwise a
// neutral fill and a hairline; the look changes over 140 ms. The whole chip is the tap target.
class SelectableTacticalChip : public TapSurface {
    Q_OBJECT

public:
    SelectableTacticalChip(const QString &label, bool selected, std::function<QColor()> color, TapFn onTap,
                           QWidget *parent = nullptr);

    QString label() const { return m_label; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    bool m_selected;
    std::function<QColor()> m_color;
    AnimationController *m_look;
};

class AttackTacticalEditorSheet : public sheet_parts::SheetFrame {
    Q_OBJECT

public:
    QSize sizeHint() const override;

    // result receives the saved slugs before the sheet closes.
    AttackTacticalEditorSheet(AttackTacticalEditorArgs args, std::shared_ptr<std::optional<AttackTagging>> result,
                              QWidget *parent = nullptr);

    const std::optional<QString> &selectedArmy() const { return m_selectedArmy; }
    const std::optional<QString> &selectedBaseStyle() const { return m_selectedBase; }
    bool isSaving() const { return m_saving; }
    const std::optional<QString> &error() const { return m_error; }
    QLineEdit *armyInput() const { return m_armyInput; }
    QLineEdit *baseInput() const { return m_baseInput; }
    HubFilledButton *saveButton() const { return m_save; }
    QList<SelectableTacticalChip *> armyChips() const;
    QList<SelectableTacticalChip *> baseChips() const;

    // "Player (#2PQ8) · 2★ (87%)".
    static QString attackLine(const QString &name, const QString &tag, qint64 stars, double destruction);
    QString saveLabel() const;

    void addCustomArmy();
    void addCustomBase();
    void save();

private:
    QWidget *m_top = nullptr;
    QWidget *m_footer = nullptr;
    QWidget *m_body = nullptr;
    void rebuildChips();
    void syncSelection();
    void syncFooter();
    static QCoro::Task<void> runAdd(QPointer<AttackTacticalEditorSheet> self, bool army, QString slug);
    static QCoro::Task<void> runSave(QPointer<AttackTacticalEditorSheet> self);

    AttackTacticalEditorArgs m_args;
    std::shared_ptr<std::optional<AttackTagging>> m_result;
    std::optional<QString> m_selectedArmy;
    std::optional<QString> m_selectedBase;
    bool m_saving = false;
    std::optional<QString> m_error;
    QLineEdit *m_armyInput;
    QLineEdit *m_baseInput;
    QWidget *m_armyChips;
    QWidget *m_baseChips;
    QWidget *m_errorBox;
    TextLabel *m_errorText;
    HubFilledButton *m_save;
    QWidget *m_spinner;
};
