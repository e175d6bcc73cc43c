/*
 * Builds a card that turns a list of attack records into short written findings, followed by army
 * and layout pairs that have not been tried together. The constructor does all the work: it
 * derives both lists from the records, then lays out heading, findings and gaps from top to
 * bottom. Findings become rows through a file-local helper, and gaps become chips labelled by a
 * static formatter. Texts and most colours are handed to the child widgets as functions, so they
 * are worked out on request, while the set of rows and chips is fixed once built. Painting only
 * draws the card background behind these children.
 */
#include "ui/tactical/tactical_findings_card.h"

#include "core/l10n.h"
#include "data/engines/tactical_text.h"
#include "data/models/tactical_slug.h"
#include "ui/components/painted_box.h"
#include "ui/design/hub.h"
#include "ui/tactical/tactical_card_frame.h"
#include "ui/tactical/tactical_sheet_chrome.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/text_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using namespace tactical_insights;

namespace {

// Returns a row without a parent; the caller must put it in a layout, which then gives it an
// owner.
QWidget *tacticalFindingRow(const TacticalFinding &f)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("tactical_finding"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    // Copied out so that the colour functions below hold a plain value and not the reference f,
    // which may be gone when they are called.
    const FindingKind kind = f.kind;
    auto *box = new PaintedBox([kind] { return tactical_sheet::tint(tactical_frame::findingStyle(kind).color, 0.14); }, 8);
    box->setFixedSize(30, 30);
    auto *b = new QHBoxLayout(box);
    b->setContentsMargins(0, 0, 0, 0);
    // The icon name is read once here, while its colour is looked up again at each call.
    b->addWidget(new GlyphIcon(tactical_frame::findingStyle(kind).icon, 16,
                               [kind] { return tactical_frame::findingStyle(kind).color; }),
                 0, Qt::AlignCenter);
    line->addWidget(box, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Captures the whole finding by value because the label outlives this call.
    auto *sentence = new TextLabel([f] { return tactical_text::tacticalFindingText(f); },
                                   [] () -> const TextStyle & { return Hub::body(12.5, Hub::text(), 500, 1.3); });
    sentence->setObjectName(QStringLiteral("tactical_finding_text"));
    texts->addWidget(sentence);
    // A coverage finding gets only its sentence; the other kinds add a confidence line rated from
    // the number of attacks behind them.
    if (kind != FindingKind::coverage) {
        const SampleConfidence confidence = tactical_text::confidenceOf(f.stat.attacks);
        auto *sample = new TextLabel([confidence] { return tactical_text::tacticalConfidenceLabel(confidence); },
                                     [confidence] () -> const TextStyle & {
                                         return Hub::body(10.5, tactical_frame::confidenceColor(confidence));
                                     });
        sample->setObjectName(QStringLiteral("tactical_finding_sample"));
        texts->addWidget(sample);
    }
    // The stretch of 1 gives the texts all the width left beside the fixed 30 px box.
    line->addLayout(texts, 1);
    return row;
}

} // namespace

// The records are read only during construction and not kept here, so different records need a new
// card.
TacticalFindingsCard::TacticalFindingsCard(const Records &records, QWidget *parent)
    : QWidget(parent), m_findings(TacticalInsights::findings(records)), m_gaps(TacticalInsights::gaps(records))
{
    setObjectName(QStringLiteral("tactical_findings_card"));
    // Only picks the wording of the empty state. An empty list gives false and so leads to the
    // request to tag attacks.
    const bool anyClassified =
        std::any_of(records.begin(), records.end(), [](const TacticalAttackRecord &r) { return r.isClassified(); });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new GlyphIcon(QStringLiteral("lightbulb_outline"), 20, [] { return Hub::textDim(); }), 0,
                    Qt::AlignVCenter);
    head->addWidget(new TextLabel([] { return L10n::tr("Achados", "Findings", "Hallazgos"); },
                                  [] () -> const TextStyle & { return Hub::title(15); }),
                    1, Qt::AlignVCenter);
    column->addLayout(head);
    column->addSpacing(10);
    if (!m_findings.isEmpty()) {
        for (qsizetype i = 0; i < m_findings.size(); ++i) {
            // The column's own spacing is 0, so gaps are added by hand and only between rows:
            // three findings get two gaps of 10.
            if (i > 0)
                column->addSpacing(10);
            column->addWidget(tacticalFindingRow(m_findings[i]));
        }
    } else {
        auto *empty = new TextLabel(
            [anyClassified] {
                return anyClassified
                           ? L10n::tr("Ainda há poucos ataques para afirmar algo com segurança. Os achados aparecem conforme a amostra cresce.",
                                      "Not enough attacks yet to say anything reliably. Findings show up as the sample grows.",
                                      "Aún hay pocos ataques para afirmar algo con seguridad. Los hallazgos aparecen al crecer la muestra.")
                           : L10n::tr("Classifique exército e layout nos ataques para gerar achados.",
                                      "Tag army and layout on attacks to generate findings.",
                                      "Clasifica ejército y diseño en los ataques para generar hallazgos.");
            },
            [] () -> const TextStyle & { return Hub::body(12, Hub::textDim()); });
        empty->setObjectName(QStringLiteral("tactical_findings_empty"));
        column->addWidget(empty);
    }
    // Independent of the findings: gaps can also follow the empty-state sentence, and without gaps
    // the heading and explanation are left out too.
    if (!m_gaps.isEmpty()) {
        column->addSpacing(8);
        column->addWidget(new TextLabel([] { return L10n::tr("Ainda não testado", "Not tested yet", "Aún sin probar"); },
                                        [] () -> const TextStyle & { return Hub::caption(); }));
        column->addSpacing(4);
        column->addWidget(new TextLabel(
            [] {
                return L10n::tr("Exércitos e layouts que o clã usa bastante, mas nunca cruzou.",
                                "Armies and layouts the clan uses a lot but never paired.",
                                "Ejércitos y diseños que el clan usa mucho pero nunca cruzó.");
            },
            [] () -> const TextStyle & { return Hub::body(11, Hub::textDim()); }));
        column->addSpacing(8);
        auto *chips = new QWidget;
        auto *flow = new FlowLayout(8, 6, chips);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const TestGap &gap : m_gaps) {
            auto *chip = new PaintedBox([] { return Hub::surfaceHi(); }, 8);
            chip->setObjectName(QStringLiteral("tactical_gap"));
            auto *c = new QHBoxLayout(chip);
            c->setContentsMargins(10, 6, 10, 6);
            // The gap is captured by value, since the loop reference must not be kept by the
            // label.
            c->addWidget(new TextLabel([gap] { return gapText(gap); },
                                       [] () -> const TextStyle & { return Hub::title(12, Hub::text()); }));
            flow->addWidget(chip);
        }
        column->addWidget(chips);
    }
}

// Joins the readable labels of both slugs, army first, with a multiplication sign between them.
QString TacticalFindingsCard::gapText(const TestGap &gap)
{
    return tactical_slug::label(gap.army) + QStringLiteral(" × ") + tactical_slug::label(gap.base);
}

// Fills the whole widget rectangle; Qt paints child widgets afterwards, so the texts stay on top.
void TacticalFindingsCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Hub::card().paint(p, QRectF(rect()));
}
