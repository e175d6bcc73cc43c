/*
 * Builds the card once, in the constructor, from the report that the coverage engine derives from
 * the attack records; there is no refresh, so new records need a new card. When something is left
 * to tag, the constructor gathers the bar, the note, the war chips and the player rows in one list
 * and hands it to the shell. Otherwise it stops early and m_shell stays null, which hasContent()
 * reports. The static text methods turn numbers into display strings and touch no state of the
 * card.
 */
#include "ui/tactical/tactical_coverage_card.h"

#include "core/format.h"
#include "core/l10n.h"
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

namespace {

// The share of fully tagged attacks over a neutral track.
class TacticalCoverageBar : public QWidget {
public:
    explicit TacticalCoverageBar(double share) : m_share(share)
    {
        setObjectName(QStringLiteral("tactical_coverage_bar"));
        setFixedHeight(8);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Hub::surfaceHi());
        p.drawRoundedRect(QRectF(rect()), 4, 4);
        // A share of zero or less leaves the bare track.
        if (m_share <= 0)
            return;
        // The limit itself counts as good: 12 of 15 attacks give 0.8 and are good, 11 of 15 give
        // 0.73 and are warn.
        p.setBrush(m_share >= 0.8 ? Hub::good() : Hub::warn());
        // The fill is capped at the full width; on a bar 300 px wide a share of 0.5 fills 150 px.
        p.drawRoundedRect(QRectF(0, 0, width() * std::min(1.0, m_share), height()), 4, 4);
    }

private:
    // Stored as given; paintEvent copes with values outside 0 to 1.
    double m_share;
};

} // namespace

using namespace tactical_war_insights;

// The records are read in the initialiser list and not kept; everything below works from m_report.
TacticalCoverageCard::TacticalCoverageCard(const tactical_insights::Records &records, bool isClan,
                                           OpenWarFn onOpenWar, QWidget *parent)
    : QWidget(parent), m_report(TacticalWarInsights::coverage(records))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    const CoverageReport &r = m_report;
    // Past this test attacks is above zero, which the division for the bar relies on. A hidden
    // widget takes no room in its parent's layout.
    if (r.attacks == 0 || r.fullyTagged == r.attacks) {
        hide();
        return;
    }
    QList<QWidget *> children;
    auto *bar = new TacticalCoverageBar(double(r.fullyTagged) / double(r.attacks));
    children << bar;
    children << new TacticalNote([a = r.armyMissing, b = r.baseMissing] { return noteText(a, b); });

    if (!r.wars.isEmpty()) {
        children << new TacticalSubTitle([] {
            return L10n::tr("Guerras com ataques por classificar", "Wars with untagged attacks",
                            "Guerras con ataques sin clasificar");
        });
        auto *chips = new QWidget;
        auto *flow = new FlowLayout(8, 8, chips);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const WarGap &gap : r.wars) {
            TapSurface::TapFn tap;
            // Without an opener the tap stays empty and the chip also gets no edit icon. The war
            // key is copied because gap refers to an element of the loop.
            if (onOpenWar)
                tap = [onOpenWar, key = gap.warKey] { onOpenWar(key); };
            auto *chip = new PaintedBox([] { return tactical_sheet::tint(Hub::warn(), 0.10); }, 10, {}, 1, tap);
            chip->setObjectName(QStringLiteral("tactical_coverage_war"));
            chip->setAccessibleName(chipText(gap));
            auto *row = new QHBoxLayout(chip);
            row->setContentsMargins(10, 6, 10, 6);
            row->setSpacing(6);
            if (onOpenWar)
                row->addWidget(new GlyphIcon(QStringLiteral("edit_note"), 14, [] { return Hub::warn(); }), 0,
                               Qt::AlignVCenter);
            auto *text = new TextLabel([gap] { return chipText(gap); },
                                       [] () -> const TextStyle & { return Hub::title(12); });
            text->setMaxLines(1);
            row->addWidget(text, 1, Qt::AlignVCenter);
            flow->addWidget(chip);
        }
        children << chips;
    }

    // Outside a clan, or with fewer than two players in the report, the section is left out
    // together with its sub-title.
    if (isClan && r.players.size() >= 2) {
        children << new TacticalSubTitle([] {
            return L10n::tr("Jogadores com mais ataques por classificar", "Players with the most untagged attacks",
                            "Jugadores con más ataques sin clasificar");
        });
        // The rows keep the report's order and stop after five: 8 players give 5 rows, 3 give 3.
        for (qsizetype i = 0; i < r.players.size() && i < 5; ++i) {
            const PlayerGap gap = r.players[i];
            auto *row = new QWidget;
            row->setObjectName(QStringLiteral("tactical_coverage_player"));
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(0, 3, 0, 3);
            line->setSpacing(8);
            auto *name = new TextLabel([n = gap.name] { return n; },
                                       [] () -> const TextStyle & { return Hub::body(12.5, Hub::text(), 500); });
            name->setMaxLines(1);
            line->addWidget(name, 1);
            auto *count = new TextLabel(
                [gap] { return QString::number(gap.missing) + QLatin1Char('/') + QString::number(gap.total); },
                [] () -> const TextStyle & { return Hub::body(12, Hub::warn(), 500); });
            // The count keeps its own width, while the name, which has the stretch, takes what is
            // left of the row.
            count->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
            line->addWidget(count);
            children << row;
        }
    }

    // Reached only with content to show, so a non-null m_shell is the sign hasContent() uses. The
    // list must be complete by now, as nothing is added to it afterwards.
    m_shell = new TacticalCardShell(
        QStringLiteral("checklist"),
        [] { return L10n::tr("Cobertura da classificação", "Tagging coverage", "Cobertura de la clasificación"); },
        [t = r.fullyTagged, n = r.attacks] { return subtitleText(t, n); }, children);
    m_shell->setObjectName(QStringLiteral("tactical_coverage_card"));
    outer->addWidget(m_shell);
}

// Builds all three sentences and lets L10n::tr pick one.
QString TacticalCoverageCard::subtitleText(qint64 tagged, qint64 attacks)
{
    const QString t = QString::number(tagged);
    const QString n = QString::number(attacks);
    return L10n::tr(t + QStringLiteral(" de ") + n + QStringLiteral(" ataques com exército e layout. As análises usam só estes."),
                    t + QStringLiteral(" of ") + n + QStringLiteral(" attacks with army and layout. The analysis uses only these."),
                    t + QStringLiteral(" de ") + n + QStringLiteral(" ataques con ejército y diseño. Los análisis usan solo estos."));
}

QString TacticalCoverageCard::noteText(qint64 armyMissing, qint64 baseMissing)
{
    const QString a = QString::number(armyMissing);
    const QString b = QString::number(baseMissing);
    return L10n::tr(a + QStringLiteral(" sem exército · ") + b + QStringLiteral(" sem layout"),
                    a + QStringLiteral(" without army · ") + b + QStringLiteral(" without layout"),
                    a + QStringLiteral(" sin ejército · ") + b + QStringLiteral(" sin diseño"));
}

// An empty opponent name drops its separator too. The ratio is untagged over total, the other way
// round from the subtitle, which counts the tagged attacks.
QString TacticalCoverageCard::chipText(const WarGap &gap)
{
    QString text = Format::dateShort(gap.date);
    if (!gap.opponent.isEmpty())
        text += QStringLiteral(" · ") + gap.opponent;
    return text + QStringLiteral(" (") + QString::number(gap.missing) + QLatin1Char('/') +
           QString::number(gap.total) + QLatin1Char(')');
}
