#pragma once

// The catalog manager: both lists of the tactical catalog as removable pills, an input for each with
// a live preview of its slug, and "Defaults". Every change goes straight into the catalog, whose
// listeners (an open tagging sheet among them) rebuild at once; there is nothing to confirm.
//
//   handle
//   [bookmarks] "Armies & Base Layouts Catalog" (title 18)   [restore "Defaults"] [×]
//   ─────────────────────────────────────────────
//   scroll: info box (info tint) with the auto-normalisation text
//           "Registered armies"  [army input ........][Add]   "Normalized slug: x" (title 11 good)
//           pills (flash, slug, ×) wrapping 8 × 8, accent
//           22 "Base styles / defensive layouts"  [base input ...][Add]  preview (info)
//           pills (castle, slug, ×), info
//   ─ hairline ─ [Done] (accent, full width); bottom 16 floating, else max(inset, 16) + 12

#include "ui/sheets/sheet_parts.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

class QLineEdit;
class QVBoxLayout;
class TextLabel;

// Opens the manager as a hub sheet; completes when it closes.
QCoro::Task<void> showTacticalCatalogModal(QWidget *context);

// One removable label: icon 13 in its colour, the label (title 12 text) and a close mark, on the
// colour at 12 %; only the close mark runs onRemove.
class CatalogTagPill : public QWidget {
    Q_OBJECT

public:
    CatalogTagPill(const QString &icon, const QString &label, std::function<QColor()> color,
                   std::function<void()> onRemove, QWidget *parent = nullptr);
    QString label() const { return m_label; }
    QWidget *removeMark() const { return m_remove; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    std::function<QColor()> m_color;
    QWidget *m_remove;
};

class TacticalCatalogManagerSheet : public sheet_parts::SheetFrame {
    Q_OBJECT

public:
    QSize sizeHint() const override;

    explicit TacticalCatalogManagerSheet(QWidget *parent = nullptr);

    QLineEdit *armyInput() const { return m_armyInput; }
    QLineEdit *baseInput() const { return m_baseInput; }
    QString armyPreview() const { return m_armyPreview; }
    QString basePreview() const { return m_basePreview; }
    // The pills as shown now.
    QList<CatalogTagPill *> armyPills() const;
    QList<CatalogTagPill *> basePills() const;

    // The "Add" actions: an empty slug does nothing; otherwise the slug is added and the input cleared.
    void addArmy();
    void addBase();

private:
    QWidget *m_top = nullptr;
    QWidget *m_footer = nullptr;
    QWidget *m_body = nullptr;
    void rebuildPills();
    void syncPreviews();
    static QCoro::Task<void> runAdd(QPointer<TacticalCatalogManagerSheet> self, bool army, QString slug);

    QLineEdit *m_armyInput;
    QLineEdit *m_baseInput;
    QString m_armyPreview;
    QString m_basePreview;
    TextLabel *m_armyPreviewLabel;
    TextLabel *m_basePreviewLabel;
    QWidget *m_armyPills;
    QWidget *m_basePills;
};
