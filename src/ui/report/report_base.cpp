/*
 * Supplies what the reports share: faces, text filtering, small blocks such as cells, headings and
 * pictures, and the page frame. The constructor must load the faces first, because text(), title()
 * and num() ask for them by family name and the glyph checks read the raw faces it keeps.
 * document() drives the output: it measures header and footer through frame(), paginates the
 * blocks from content(), which the concrete report provides, paints each body page and closes with
 * lastPage(). The data in m_job is the other shared state, and its variant decides the subject,
 * the kind of report and the share link.
 */
#include "ui/report/report_base.h"

#include "core/app_config.h"
#include "core/l10n.h"
#include "data/hub/hub_metric.h"
#include "ui/report/report_pdf_info.h"
#include "ui/widgets/qr_code.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QUrl>

#include <stdexcept>

namespace report {

namespace {

// The family under which these font bytes are known to the font database, registering them when
// no face of that family and style is known yet.
QString familyOf(const QByteArray &bytes, QRawFont &raw, const char *role)
{
    // The raw face is filled even when the family is already known, since the caller uses it for
    // glyph lookup. The size of 12 has no bearing on which characters a face supports.
    raw.loadFromData(bytes, 12, QFont::PreferNoHinting);
    if (bytes.isEmpty() || !raw.isValid())
        throw std::runtime_error(std::string("Fonte do relatório ilegível: ") + role);
    const QString family = raw.familyName();
    // Family and style must both match: regular and bold may share a family name, and looking at
    // the family alone would leave the bold face unregistered. A match avoids registering the same
    // bytes again for every report.
    if (QFontDatabase::families().contains(family) && QFontDatabase::styles(family).contains(raw.styleName()))
        return family;
    // A negative id means the database refused the bytes; it ends in the same exception as an
    // unreadable face. The id is not kept, so a registered face stays for the life of the process.
    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        throw std::runtime_error(std::string("Fonte do relatório ilegível: ") + role);
    return families.constFirst();
}

// An address without a scheme parses as a path and has no host, so it is returned as it is.
QString domainOf(const QString &address)
{
    const QUrl url(address);
    return url.host().isEmpty() ? address : url.host();
}

// Two flexible spacers share the room left and right of the block equally, which centres it at its
// fixed width.
BlockPtr centred(BlockPtr block, qreal width)
{
    return row({{spacer(0), 0, 1}, {std::move(block), width, 0}, {spacer(0), 0, 1}});
}

// The pieces of one line: the text split at each star, an icon of 0.9 times the font size between
// the pieces, sitting on the text line.
QList<InlinePiece> starPieces(const QString &kept, const TextStyle &style)
{
    // At 8 points the icon is 7.2 wide and is shifted by -0.864, so it follows the text size.
    const qreal side = 0.9 * style.font.pointSizeF();
    QList<InlinePiece> pieces;
    // "2★ 90%" gives the text "2", an icon and the text " 90%". There is one icon between each two
    // parts, and empty parts add no text, so "★★" gives three empty parts and just two icons.
    const QStringList parts = kept.split(QChar(ReportBase::kStar));
    for (int i = 0; i < parts.size(); ++i) {
        if (!parts[i].isEmpty())
            pieces.append({parts[i], style, 0, 0, 0});
        if (i + 1 < parts.size())
            pieces.append({{}, {style.font, palette::gold}, side, -0.12 * side, 0});
    }
    return pieces;
}

// Text with star icons, broken between words into lines of the width it is laid out at; a word
// wider than a line stands on a line of its own.
class WrappedStars final : public Block {
public:
    // Splitting at spaces and dropping empty parts means that runs of spaces, and spaces at either
    // end, do not reach the layout.
    WrappedStars(QString text, TextStyle style, Qt::Alignment align)
        : m_words(text.split(QLatin1Char(' '), Qt::SkipEmptyParts)), m_style(std::move(style)), m_align(align)
    {
    }

    // Uses the same lines as paint(), so the space reserved for a width matches what is drawn
    // there. Text without words has no lines and a height of 0.
    qreal height(qreal width) const override
    {
        qreal h = 0;
        for (const BlockPtr &line : linesAt(width))
            h += line->height(width);
        return h;
    }

    void paint(QPainter &p, const QRectF &rect) const override
    {
        qreal y = rect.top();
        for (const BlockPtr &line : linesAt(rect.width())) {
            const qreal h = line->height(rect.width());
            line->paint(p, QRectF(rect.left(), y, rect.width(), h));
            y += h;
        }
    }

private:
    // Fills each line greedily and remembers the result for the last width. Measuring and painting
    // at the same width therefore break the lines once. The cache changes inside const methods, so
    // one block must not be used from two threads at a time.
    const BlockList &linesAt(qreal width) const
    {
        // The small tolerance absorbs rounding between the width that was measured and the width
        // of the rectangle that is painted.
        if (m_width && std::abs(*m_width - width) < 0.01)
            return m_lines;
        m_width = width;
        m_lines.clear();
        QString current;
        // Leaves current as it is; the loop replaces it straight after, and the last call has no
        // use for it any more. The test for empty text avoids a blank line when there are no
        // words.
        auto flush = [&] {
            if (!current.isEmpty())
                m_lines.append(inlineRow(starPieces(current, m_style), m_align));
        };
        for (const QString &word : m_words) {
            const QString candidate = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
            // The width is measured on the pieces with their icons, not on the plain string. The
            // check on current lets a word that is too wide start a line instead of flushing an
            // empty one.
            if (!current.isEmpty() && inlineRowWidth(starPieces(candidate, m_style)) > width) {
                flush();
                current = word;
            } else {
                current = candidate;
            }
        }
        // The last line never overflows inside the loop, so it has to be added here.
        flush();
        return m_lines;
    }

    QStringList m_words;
    TextStyle m_style;
    Qt::Alignment m_align;
    mutable std::optional<qreal> m_width;
    mutable BlockList m_lines;
};

} // namespace

// Gives "#rrggbb" in lower case; any transparency in the colour is lost.
QString hex(const QColor &color)
{
    return color.name(QColor::HexRgb).toLower();
}

// An unreadable face stops the report here with an exception, before anything is laid out. An
// unreadable icon only leaves m_icon null, and the pages are then drawn without it.
ReportBase::ReportBase(Job job) : m_job(std::move(job))
{
    m_bodyFamily = familyOf(m_job.regularFont, m_regular, "regular");
    QRawFont bold;
    // Only the registration matters for the bold face: text() reaches it by asking for bold weight
    // in the body family, so neither its name nor its raw face is kept.
    familyOf(m_job.boldFont, bold, "bold");
    m_titleFamily = familyOf(m_job.blackFont, m_black, "black");
    m_numberFamily = familyOf(m_job.lilitaFont, m_lilita, "lilita");
    if (m_job.icon)
        m_icon = QImage::fromData(*m_job.icon);
}

ReportBase::~ReportBase() = default;

QSizeF ReportBase::pageSize()
{
    // The writer keeps whole points: A4 is written as 595 × 842, not 595.2756 × 841.8898.
    static const QSizeF size = QPageSize(QPageSize::A4).rect(QPageSize::Point).size();
    return size;
}

// The space between the side margins. Every block measured or painted for the frame uses this
// width, so heights found in frame() hold in document().
qreal ReportBase::width()
{
    return pageSize().width() - 2 * kMarginX;
}

QFont ReportBase::face(const QString &family, int weight, qreal size) const
{
    QFont font(family);
    font.setWeight(QFont::Weight(weight));
    font.setPointSizeF(size);
    // Never a system face for a missing character: the texts are filtered against the body face.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferOutline));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Sizes in this and the two methods below are points, which equal painter units at the 72 dpi set
// in document().
TextStyle ReportBase::text(qreal size, bool bold, const QColor &color) const
{
    return {face(m_bodyFamily, bold ? QFont::Bold : QFont::Normal, size), color};
}

TextStyle ReportBase::title(qreal size, const QColor &color) const
{
    return {face(m_titleFamily, QFont::Black, size), color};
}

TextStyle ReportBase::num(qreal size, const QColor &color) const
{
    return {face(m_numberFamily, QFont::Normal, size), color};
}

// Asks the regular body face alone. Text meant for the title or number face needs its own check,
// as picture() does.
bool ReportBase::hasGlyph(char32_t cp) const
{
    return m_regular.supportsCharacter(uint(cp));
}

QString ReportBase::clean(const QString &value, const QString &fallback, bool keepStars) const
{
    // Whitespace of any kind is a space before the filter (the body face lacks the line feed), then
    // what the face cannot draw is dropped, then spaces are collapsed.
    QString kept;
    kept.reserve(value.size());
    // Starting as if a space had just been seen drops leading whitespace without a special case.
    bool lastSpace = true;
    for (char32_t cp : value.toUcs4()) {
        if (QChar::isSpace(cp)) {
            if (!lastSpace)
                kept += QLatin1Char(' ');
            lastSpace = true;
            continue;
        }
        // A dropped character leaves lastSpace alone, so "A", space, an undrawable sign, space,
        // "B" becomes "A B" with one space. Stars are kept only on request, because the caller
        // must then draw them as icons.
        if (hasGlyph(cp) || (keepStars && cp == kStar)) {
            kept += QString::fromUcs4(&cp, 1);
            lastSpace = false;
        }
    }
    kept = kept.trimmed();
    // The fallback is returned as given, without passing through the filter.
    return kept.isEmpty() ? fallback : kept;
}

QString ReportBase::displayName(const QString &name, const QString &tag) const
{
    return clean(name, tag);
}

// Skips "#", so a tag used as a name yields its first letter or digit, and an empty name yields
// "?". Reading the first code point, not the first QChar, keeps a character outside the basic
// plane whole.
QString ReportBase::initialOf(const QString &name)
{
    const QString bare = QString(name).remove(QLatin1Char('#')).trimmed();
    if (bare.isEmpty())
        return QStringLiteral("?");
    const char32_t first = bare.toUcs4().constFirst();
    return QString::fromUcs4(&first, 1).toUpper();
}

BlockPtr ReportBase::section(const QString &heading, const QString &subtitle) const
{
    const TextStyle titleStyle = title(13);
    // The 9 points held back from the heading are the accent bar's 3 plus the row's gap of 6.
    QList<RowItem> items{
        {painted(QSizeF(3, 14), [](QPainter &p, const QRectF &r) { p.fillRect(r, palette::accent); }), 3, 0},
        {paragraph(heading, titleStyle, Qt::AlignLeft, false), std::min(width() - 9, textWidth(heading, titleStyle)), 0},
    };
    // Either way the row ends in a flexible item, which takes up the spare width and keeps the bar
    // and heading at the left.
    if (!subtitle.isEmpty())
        items.append({wrappedWithStars(subtitle, text(8, false, palette::muted)), 0, 1});
    else
        items.append({spacer(0), 0, 1});
    return named(column({row(items, 6, Qt::AlignBottom), spacer(6)}), QStringLiteral("heading"));
}

BlockPtr ReportBase::tableCell(const QString &value, bool bold, const QColor &color, bool right) const
{
    return paragraph(value, text(8, bold, color), right ? Qt::AlignRight : Qt::AlignLeft, true);
}

BlockPtr ReportBase::cell(const QString &value, Qt::Alignment align, bool bold, const QColor &color) const
{
    return paragraph(value, text(7.5, bold, color), align, false);
}

// Returns the block untouched; it marks, in a row of text cells, a cell that is already built.
BlockPtr ReportBase::widgetCell(BlockPtr block) const
{
    return block;
}

// Column numbers count from 0, and any column not named in leftColumns is aligned right, as
// figures are.
TableRow ReportBase::header(const QStringList &labels, const QSet<int> &leftColumns) const
{
    TableRow out;
    for (int i = 0; i < labels.size(); ++i) {
        const Qt::Alignment align = leftColumns.contains(i) ? Qt::AlignLeft : Qt::AlignRight;
        // A star in a label ("3★ rate") is drawn as an icon.
        out.cells.append(labels[i].contains(QChar(0x2605)) ? textWithStars(labels[i], text(7.5, true), align)
                                                          : cell(labels[i], align, true));
    }
    out.fill = palette::headerFill;
    return out;
}

// Takes the row's index among the data rows, counted from 0 without the header. Rows 1, 3, 5 get
// the panel fill, and the others have none.
std::optional<QColor> ReportBase::zebra(int index)
{
    if (index % 2 == 1)
        return palette::panel;
    return std::nullopt;
}

// Two lines: the cleaned name, or the tag when nothing of the name is left, over the tag in small
// print. The tag itself is not filtered.
BlockPtr ReportBase::nameCell(const QString &name, const QString &tag) const
{
    return column({paragraph(clean(name, tag), text(8, true), Qt::AlignLeft, false),
                   paragraph(tag, text(6, false, palette::muted), Qt::AlignLeft, false)});
}

BlockPtr ReportBase::note(const QString &value) const
{
    return column({spacer(2), paragraph(value, text(6.5, false, palette::muted))});
}

BlockPtr ReportBase::star(qreal size) const
{
    return painted(QSizeF(size, size), [](QPainter &p, const QRectF &r) { paintStar(p, r, palette::gold); });
}

// Puts the icon after the text, and the icon's size is free of the text's size, unlike the icons
// that textWithStars() draws.
BlockPtr ReportBase::stars(const QString &value, const TextStyle &style, qreal starSize, Qt::Alignment align) const
{
    InlinePiece label{value, style, 0, 0, 1};
    InlinePiece icon{{}, {style.font, palette::gold}, starSize, 0, 0};
    return inlineRow({label, icon}, align);
}

// The star count is the one metric that gets an icon; the others are plain text as metric.format()
// writes them.
BlockPtr ReportBase::value(const HubMetric &metric, const TextStyle &style, double v, qreal starSize,
                           Qt::Alignment align) const
{
    const QString shown = metric.format(v);
    if (metric.value() == HubMetric::stars)
        return stars(shown, style, starSize, align);
    return paragraph(shown, style, align, false);
}

// Filters like clean() but neither collapses nor trims spaces, so the spacing around an icon stays
// as written. Kept stars are later cut out by starPieces() and never drawn as characters, so the
// face does not need to have them.
QString ReportBase::starText(const QString &value) const
{
    QString kept;
    for (char32_t cp : value.toUcs4()) {
        if (cp == U'\n')
            kept += QLatin1Char(' '); // a line feed reads as a space
        else if (cp == U' ' || cp == kStar || hasGlyph(cp))
            kept += QString::fromUcs4(&cp, 1);
    }
    return kept;
}

// Stays on one line whatever its width; wrappedWithStars() is the variant that breaks between
// words.
BlockPtr ReportBase::textWithStars(const QString &value, const TextStyle &style, Qt::Alignment align) const
{
    return inlineRow(starPieces(starText(value), style), align);
}

BlockPtr ReportBase::wrappedWithStars(const QString &value, const TextStyle &style, Qt::Alignment align) const
{
    return std::make_shared<WrappedStars>(starText(value), style, align);
}

BoxStyle ReportBase::card(qreal padding)
{
    return {palette::panel, palette::hairline, 0.6, 8, QMarginsF(padding, padding, padding, padding)};
}

// Null blocks are skipped and the rest share the width equally, so callers may pass a part that
// does not exist.
BlockPtr ReportBase::side(const QList<BlockPtr> &blocks) const
{
    QList<RowItem> items;
    for (const BlockPtr &b : blocks)
        if (b)
            items.append({b, 0, 1});
    return row(items, 10, Qt::AlignTop);
}

BlockPtr ReportBase::titledTable(BlockPtr heading, std::shared_ptr<const Table> body, BlockPtr footer) const
{
    return std::make_shared<TitledTable>(std::move(heading), std::move(body), std::move(footer));
}

std::shared_ptr<const Table> ReportBase::table(QList<TableColumn> columns, QList<TableRow> rows, qreal ruleWidth,
                                                bool repeatHeader) const
{
    return std::make_shared<Table>(std::move(columns), std::move(rows), repeatHeader,
                                   TableStyle{ruleWidth, palette::hairline, 4, 3});
}

// Tries the downloaded image first. An index out of range, an image that was not fetched and bytes
// that do not decode all lead to the same fallback: a coloured disc with the name's initial.
BlockPtr ReportBase::picture(int index, const QString &name, const QColor &color, qreal size) const
{
    if (index >= 0 && index < m_job.images.size() && m_job.images[index]) {
        const QImage decoded = QImage::fromData(*m_job.images[index]);
        if (!decoded.isNull())
            return image(decoded, size, 0);
    }
    // The initial in the number face when it has the letter, else the title face, else "?".
    QString initial = initialOf(name);
    // Safe to read the first code point because initialOf() never returns an empty string.
    const char32_t cp = initial.toUcs4().constFirst();
    // The letter scales with the disc: a 64-point picture gets an initial of 28.16 points.
    TextStyle style = num(0.44 * size, palette::white);
    if (!m_lilita.supportsCharacter(uint(cp))) {
        style = title(0.44 * size, palette::white);
        if (!m_black.supportsCharacter(uint(cp)))
            initial = QStringLiteral("?");
    }
    // The lambda holds copies of its values because it runs only when the page is painted, after
    // this method has returned.
    return painted(QSizeF(size, size), [initial, style, color](QPainter &p, const QRectF &r) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(r);
        p.setFont(style.font);
        p.setPen(style.color);
        p.drawText(r, Qt::AlignCenter, initial);
    });
}

// ---------------------------------------------------------------------------------------------
// The frame

QString ReportBase::subjectLine() const
{
    // The comparison has two sides and reads "A x B". The other reports give name and tag, and
    // since displayName() falls back to the tag, a nameless subject shows the tag twice.
    if (const auto *compare = std::get_if<ClanCompareReportData>(&m_job.data))
        return displayName(compare->sideA.name, compare->sideA.tag) + QStringLiteral(" x ")
               + displayName(compare->sideB.name, compare->sideB.tag);
    return std::visit(
        [this](const auto &data) -> QString {
            // std::visit needs a result for every alternative, and the comparison data is already
            // handled above. The compile-time test keeps the name and tag of the other branch from
            // being looked up on it.
            if constexpr (std::is_same_v<std::decay_t<decltype(data)>, ClanCompareReportData>)
                return {};
            else
                return displayName(data.name, data.tag) + QStringLiteral(" · ") + data.tag;
        },
        m_job.data);
}

QString ReportBase::kindText() const
{
    // Depends on the order of the variant's alternatives: clan first, player second, and the
    // comparison as whatever remains. lastPage() tests for index 0 in the same way, so reordering
    // them changes both.
    switch (m_job.data.index()) {
    case 0:
        return L10n::tr("Relatório do clã", "Clan report", "Informe del clan");
    case 1:
        return L10n::tr("Relatório do jogador", "Player report", "Informe del jugador");
    default:
        return L10n::tr("Comparativo de clãs", "Clan comparison", "Comparativa de clanes");
    }
}

QString ReportBase::titleLine() const
{
    return subjectLine() + QStringLiteral(" · ") + kindText();
}

// A comparison has no address of its own, and clan and player data may lack one; both cases come
// back empty and lastPage() leaves the line out.
std::optional<QString> ReportBase::shareLine() const
{
    if (const auto *clan = std::get_if<ClanReportData>(&m_job.data))
        return clan->shareUrl;
    if (const auto *player = std::get_if<PlayerReportData>(&m_job.data))
        return player->shareUrl;
    return std::nullopt;
}

QImage ReportBase::iconImage() const
{
    return m_icon;
}

BlockPtr ReportBase::pageHeader() const
{
    const TextStyle kindStyle = text(8, false, palette::muted);
    const QString kind = kindText();
    // The kind gets exactly its measured width and the subject the rest. Measuring must use the
    // same style as the paragraph, or the reserved width no longer fits the text.
    return column({row({{paragraph(subjectLine(), text(8, true, palette::muted), Qt::AlignLeft, false), 0, 1},
                        {paragraph(kind, kindStyle, Qt::AlignRight, false), textWidth(kind, kindStyle), 0}},
                       8, Qt::AlignVCenter),
                   spacer(4), hairline(0.6, palette::hairline)});
}

// Also called by frame() just for its height, so it must not depend on being painted.
BlockPtr ReportBase::pageFooter(int page, int pages) const
{
    QList<RowItem> items;
    const QImage icon = iconImage();
    if (!icon.isNull())
        items.append({image(icon, 10, 2), 10, 0});
    const TextStyle product = text(7, true, palette::muted);
    const QString productLine = QStringLiteral("Velloran · ") + domainOf(AppConfig::siteUrl());
    items.append({paragraph(productLine, product, Qt::AlignLeft, false), textWidth(productLine, product), 0});
    // The flexible spacer pushes the page number to the right edge.
    items.append({spacer(0), 0, 1});
    const TextStyle numberStyle = text(7, false, palette::muted);
    const QString number = L10n::tr(QStringLiteral("Página %1 de %2"), QStringLiteral("Page %1 of %2"),
                                    QStringLiteral("Página %1 de %2"))
                               .arg(page)
                               .arg(pages);
    items.append({paragraph(number, numberStyle, Qt::AlignRight, false), textWidth(number, numberStyle), 0});
    return row(items, 5, Qt::AlignVCenter);
}

// The closing page, the same for all reports except for the share link. document() paints it into
// the full height between the margins, without header or footer.
BlockPtr ReportBase::lastPage() const
{
    BlockList top;
    const QImage icon = iconImage();
    if (!icon.isNull())
        top.append(centred(image(icon, 76, 16), 76));
    top.append(paragraph(QStringLiteral("Velloran"), title(26), Qt::AlignHCenter, false));
    top.append(paragraph(L10n::tr("Estatísticas de guerra do Tarvok of Clans para líderes e jogadores",
                             "Tarvok of Clans war stats for leaders and players",
                             "Estadísticas de guerra de Tarvok of Clans para líderes y jugadores"),
                    text(11, false, palette::muted), Qt::AlignHCenter));

    BlockList lead{paragraph(L10n::tr("O Velloran acompanha as guerras do seu clã e mostra o que os números dizem:",
                                 "Velloran follows your clan wars and shows what the numbers say:",
                                 "Velloran sigue las guerras de tu clan y muestra lo que dicen los números:"),
                        text(10, true))};
    const QStringList bullets{
        L10n::tr("Guerras ao vivo, com a chance de vitória e os lances de cada ataque.",
                 "Live wars, with the win chance and the highlights of every attack.",
                 "Guerras en vivo, con la probabilidad de victoria y las jugadas de cada ataque."),
        L10n::tr("Histórico de ataques e defesas do clã e de cada jogador.",
                 "Attack and defense history for the clan and every player.",
                 "Historial de ataques y defensas del clan y de cada jugador."),
        L10n::tr("Comparações entre períodos, entre clãs e entre jogadores.",
                 "Comparisons between periods, clans and players.",
                 "Comparaciones entre períodos, entre clanes y entre jugadores."),
        L10n::tr("Relatórios como este, para compartilhar com o clã.", "Reports like this one, to share with your clan.",
                 "Informes como este, para compartir con el clan."),
    };
    // The 4-point spacer above the dot lowers it to the middle of the first text line, also when
    // the bullet wraps.
    for (const QString &line : bullets)
        lead.append(row({{column({spacer(4), dot(4, palette::accent)}), 4, 0}, {paragraph(line, text(9.5)), 0, 1}}, 7));

    const QString site = AppConfig::siteUrl();
    // Encodes the same address that is printed beside the code. If encoding fails the matrix is
    // null and only the white square is painted.
    const QrMatrix qr = QrMatrix::encode(site);
    BlockPtr code = painted(QSizeF(80, 80), [qr](QPainter &p, const QRectF &r) {
        p.fillRect(r, palette::white);
        if (qr.isNull())
            return;
        // Modules as one vector path, inside a quiet zone of two modules.
        const qreal unit = r.width() / (qr.size + 4);
        QPainterPath path;
        for (int y = 0; y < qr.size; ++y)
            for (int x = 0; x < qr.size; ++x)
                if (qr.at(x, y))
                    path.addRect(QRectF(r.left() + (x + 2) * unit, r.top() + (y + 2) * unit, unit, unit));
        // With winding fill, squares that overlap slightly through rounding stay filled; the
        // default odd-even rule would leave the overlap blank.
        path.setFillRule(Qt::WindingFill);
        p.fillPath(path, palette::ink);
    });
    BlockList discover{
        paragraph(L10n::tr("Conheça o Velloran", "Discover Velloran", "Conoce Velloran"), title(13)),
        paragraph(L10n::tr("Aponte a câmera para o código ou acesse o site.",
                      "Point your camera at the code or visit the website.",
                      "Apunta la cámara al código o visita el sitio."),
             text(9, false, palette::muted)),
        paragraph(QList<TextRun>{{site, text(10, true, palette::accent), site}}),
    };
    // The lead words and the address both carry the link, so either can be clicked.
    if (const std::optional<QString> share = shareLine()) {
        const QString lead = m_job.data.index() == 0
                                 ? L10n::tr("Este clã no Velloran: ", "This clan on Velloran: ", "Este clan en Velloran: ")
                                 : L10n::tr("Este jogador no Velloran: ", "This player on Velloran: ",
                                            "Este jugador en Velloran: ");
        discover.append(paragraph(QList<TextRun>{{lead, text(8, false, palette::muted), *share},
                                            {*share, text(8, false, palette::accent), *share}}));
    }

    // Takes only what stands before the first slash of the configured address and adds a fixed
    // path, so that address has to begin with the host, without a scheme.
    const QString policy = AppConfig::fanContentPolicyUrl().section(QLatin1Char('/'), 0, 0)
                           + QStringLiteral("/en/fan-content-policy");
    const QString notice =
        L10n::tr("Este material não é oficial e não é endossado pela Orvane. Para mais informações, consulte a "
                 "Política de Conteúdos para Fãs da Orvane: ",
                 "This material is unofficial and is not endorsed by Orvane. For more information, see Orvane’s Fan "
                 "Content Policy: ",
                 "Este material no es oficial y no está avalado por Orvane. Para más información, consulte la Política "
                 "de Contenido de Fans de Orvane: ")
        + policy;

    // flexSpace() takes up the height that is left, which puts the notice at the foot of the page
    // whatever the length of the boxes above it.
    return column({column(top, 6), spacer(18), box(column(lead, 6), card(14)), spacer(12),
                   box(row({{code, 80, 0}, {column(discover, 5), 0, 1}}, 16, Qt::AlignVCenter), card(14)),
                   flexSpace(),
                   box(column({paragraph(L10n::tr("Aviso", "Notice", "Aviso"), text(8.5, true)),
                               paragraph(notice, text(8.5, false, palette::muted))},
                              3),
                       BoxStyle{std::nullopt, palette::hairline, 0.6, 6, QMarginsF(10, 8, 10, 8)})},
                  0);
}

// Header and footer are built once here just to be measured at the width they are painted at. The
// footer's text is short of real page numbers at this point, so 99 of 99 stands in for them.
PageFrame ReportBase::frame() const
{
    PageFrame f;
    f.page = pageSize();
    f.margins = QMarginsF(kMarginX, kMarginY, kMarginX, kMarginY);
    f.headerHeight = pageHeader()->height(width());
    f.footerHeight = pageFooter(99, 99)->height(width());
    return f;
}

// Gives the paginated body without painting it. The closing page is not among these pages, since
// document() adds it separately.
QList<Page> ReportBase::bodyPages()
{
    return paginate(content(), frame());
}

// Lays out the whole body before opening the writer, because each footer needs the total page
// count. Throws when the painter cannot start or finish, so no partial document is returned.
QByteArray ReportBase::document()
{
    const PageFrame f = frame();
    const QList<Page> pages = paginate(content(), f);
    // The closing page counts in the total although it shows no number: four body pages read "1 of
    // 5" to "4 of 5".
    const int total = int(pages.size()) + 1;

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        // At 72 dpi one painter unit is one point, so block sizes and margins go to the page
        // unscaled.
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // The writer's own margins are zero because kMarginX and kMarginY are already part of
        // every rectangle painted here; otherwise they would count twice.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        writer.setTitle(titleLine());
        writer.setCreator(QStringLiteral("Velloran"));
        QPainter p;
        if (!p.begin(&writer))
            throw std::runtime_error("Falha ao abrir o documento PDF");
        const QRectF full(QPointF(0, 0), f.page);
        const qreal w = width();
        for (int i = 0; i < pages.size(); ++i) {
            // The writer starts on its first page by itself, so a new page is asked for only from
            // the second on. The header is left out on that first page too, where the cover
            // stands.
            if (i > 0)
                writer.newPage();
            if (i > 0) {
                pageHeader()->paint(p, QRectF(kMarginX, kMarginY, w, f.headerHeight));
            }
            // The footer is placed up from the bottom edge by the margin and its measured height.
            // Page numbers count from 1, the loop from 0.
            pageFooter(i + 1, total)->paint(
                p, QRectF(kMarginX, full.bottom() - kMarginY - f.footerHeight, w, f.footerHeight));
            paintPage(p, pages[i]);
        }
        writer.newPage();
        const QRectF body(kMarginX, kMarginY, w, f.page.height() - 2 * kMarginY);
        lastPage()->paint(p, body);
        // end() writes out the rest of the document, so a failure to store it can show up only
        // here.
        if (!p.end())
            throw std::runtime_error("Falha ao gravar o documento PDF");
    }
    // Works on the finished bytes, so it has to come after the writer is gone.
    return pdf_info::withAuthor(buffer.data(), QStringLiteral("Velloran"));
}

} // namespace report
