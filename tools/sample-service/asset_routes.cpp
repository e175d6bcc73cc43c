/*
 * Draws clan badges and league icons as PNG pictures at request time, with no image files behind
 * them. A handler reads the size and the subject from the address, a paint function draws on a
 * transparent square, and the result is encoded in memory. The address builders at the end produce
 * the paths these handlers take apart, so the two sides must change together. Nothing is cached:
 * colours and shapes follow from the tag, name or slug alone, and repeated requests give the same
 * picture.
 */
#include "asset_routes.h"

#include "clan_routes.h"
#include "router.h"
#include "sample_random.h"
#include "war_data.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace sample_service {

namespace {

// Sizes outside 8 to 512 are clamped, not refused. The upper limit keeps a canvas at 1 MiB, 512 ×
// 512 pixels of 4 bytes.
constexpr int kMinSide = 8;
constexpr int kMaxSide = 512;

// A 5 × 7 dot font for the badge's letter, so that the pictures need no font of the system.
struct Glyph {
    char c;
    // Seven rows from top to bottom, each of exactly five characters; drawGlyph indexes them
    // without checking the length.
    const char *rows[7];
};
// Holds capitals and digits only, which is why glyphFor converts the name to upper case before it
// searches.
const Glyph kGlyphs[] = {
    {'A', {"01110", "10001", "10001", "11111", "10001", "10001", "10001"}},
    {'B', {"11110", "10001", "10001", "11110", "10001", "10001", "11110"}},
    {'C', {"01110", "10001", "10000", "10000", "10000", "10001", "01110"}},
    {'D', {"11110", "10001", "10001", "10001", "10001", "10001", "11110"}},
    {'E', {"11111", "10000", "10000", "11110", "10000", "10000", "11111"}},
    {'F', {"11111", "10000", "10000", "11110", "10000", "10000", "10000"}},
    {'G', {"01110", "10001", "10000", "10111", "10001", "10001", "01111"}},
    {'H', {"10001", "10001", "10001", "11111", "10001", "10001", "10001"}},
    {'I', {"01110", "00100", "00100", "00100", "00100", "00100", "01110"}},
    {'J', {"00111", "00010", "00010", "00010", "00010", "10010", "01100"}},
    {'K', {"10001", "10010", "10100", "11000", "10100", "10010", "10001"}},
    {'L', {"10000", "10000", "10000", "10000", "10000", "10000", "11111"}},
    {'M', {"10001", "11011", "10101", "10101", "10001", "10001", "10001"}},
    {'N', {"10001", "10001", "11001", "10101", "10011", "10001", "10001"}},
    {'O', {"01110", "10001", "10001", "10001", "10001", "10001", "01110"}},
    {'P', {"11110", "10001", "10001", "11110", "10000", "10000", "10000"}},
    {'Q', {"01110", "10001", "10001", "10001", "10101", "10010", "01101"}},
    {'R', {"11110", "10001", "10001", "11110", "10100", "10010", "10001"}},
    {'S', {"01111", "10000", "10000", "01110", "00001", "00001", "11110"}},
    {'T', {"11111", "00100", "00100", "00100", "00100", "00100", "00100"}},
    {'U', {"10001", "10001", "10001", "10001", "10001", "10001", "01110"}},
    {'V', {"10001", "10001", "10001", "10001", "10001", "01010", "00100"}},
    {'W', {"10001", "10001", "10001", "10101", "10101", "10101", "01010"}},
    {'X', {"10001", "10001", "01010", "00100", "01010", "10001", "10001"}},
    {'Y', {"10001", "10001", "01010", "00100", "00100", "00100", "00100"}},
    {'Z', {"11111", "00001", "00010", "00100", "01000", "10000", "11111"}},
    {'0', {"01110", "10001", "10011", "10101", "11001", "10001", "01110"}},
    {'1', {"00100", "01100", "00100", "00100", "00100", "00100", "01110"}},
    {'2', {"01110", "10001", "00001", "00010", "00100", "01000", "11111"}},
    {'3', {"11111", "00010", "00100", "00010", "00001", "10001", "01110"}},
    {'4', {"00010", "00110", "01010", "10010", "11111", "00010", "00010"}},
    {'5', {"11111", "10000", "11110", "00001", "00001", "10001", "01110"}},
    {'6', {"00110", "01000", "10000", "11110", "10001", "10001", "01110"}},
    {'7', {"11111", "00001", "00010", "00100", "01000", "01000", "01000"}},
    {'8', {"01110", "10001", "10001", "01110", "10001", "10001", "01110"}},
    {'9', {"01110", "10001", "10001", "01111", "00001", "00010", "01100"}},
};

// Finds the glyph for the first letter or digit of a name. The result points into the static
// table; it is null when there is none, and the badge is then drawn without a letter.
const Glyph *glyphFor(const QString &name)
{
    // "Trovão" and "Éclair" start with their base letters once the accents are split off.
    const QString base = name.normalized(QString::NormalizationForm_KD).toUpper();
    for (const QChar ch : base) {
        // Skips leading symbols, spaces and split-off accents, so "★ 7 Reis" yields the 7.
        if (!ch.isLetterOrNumber())
            continue;
        for (const Glyph &g : kGlyphs) {
            if (ch == QLatin1Char(g.c))
                return &g;
        }
        // Only the first letter or digit counts. If the table lacks it, as with a Cyrillic name,
        // later characters aren't tried.
        return nullptr;
    }
    return nullptr;
}

void drawGlyph(QPainter &p, const Glyph &glyph, const QRectF &box, const QColor &color)
{
    // The tighter direction sets the dot size, so dots stay square and the glyph fits its box. For
    // a 100-pixel badge the box is 40 × 46, the dot is min(8, 6.57) = 6.57, and the glyph is
    // centred at about 33 pixels wide.
    const qreal dot = std::min(box.width() / 5, box.height() / 7);
    const QPointF origin(box.center().x() - 2.5 * dot, box.center().y() - 3.5 * dot);
    // One filled outline, so that neighbouring dots leave no anti-aliased seams between them.
    QPainterPath dots;
    for (int row = 0; row < 7; ++row) {
        for (int col = 0; col < 5; ++col) {
            if (glyph.rows[row][col] == '1')
                dots.addRect(QRectF(origin.x() + col * dot, origin.y() + row * dot, dot, dot));
        }
    }
    p.fillPath(dots.simplified(), color);
}

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage canvas(int px)
{
    QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so the fill is needed for a clear background around the
    // shape.
    image.fill(Qt::transparent);
    return image;
}

// The shield in a unit box: flat top with rounded corners, straight sides, a point at the bottom.
QPainterPath shield(qreal s)
{
    // Runs clockwise from the top left, with every coordinate a fraction of s. The shape stays
    // within 0.08 to 0.92 across and 0.06 to 0.96 down, which leaves a margin for the outer half
    // of the rim.
    QPainterPath path;
    path.moveTo(0.18 * s, 0.06 * s);
    path.lineTo(0.82 * s, 0.06 * s);
    path.quadTo(0.92 * s, 0.06 * s, 0.92 * s, 0.16 * s);
    path.lineTo(0.92 * s, 0.52 * s);
    path.cubicTo(0.92 * s, 0.76 * s, 0.70 * s, 0.88 * s, 0.50 * s, 0.96 * s);
    path.cubicTo(0.30 * s, 0.88 * s, 0.08 * s, 0.76 * s, 0.08 * s, 0.52 * s);
    path.lineTo(0.08 * s, 0.16 * s);
    path.quadTo(0.08 * s, 0.06 * s, 0.18 * s, 0.06 * s);
    path.closeSubpath();
    return path;
}

// The tag alone decides the colours, so a clan that changes its name keeps them; the name only
// supplies the letter.
QByteArray paintBadge(const QString &tag, const QString &name, int px)
{
    const quint64 hash = fnv1a(tag.toUtf8());
    const int hue = int(hash % 360);
    // The offset is 140 to 219 degrees, so the two hues are at least 140 degrees apart on the
    // colour circle. A hue of 300 with an offset of 200 wraps from 500 to 140. The offset uses
    // higher hash bits, so clans that share a hue can still differ in the band.
    const int second = (hue + 140 + int((hash >> 16) % 80)) % 360;
    const QColor field = QColor::fromHsv(hue, 170, 200);
    const QColor band = QColor::fromHsv(second, 200, 120);
    const QColor rim = QColor::fromHsv(hue, 120, 70);

    QImage image = canvas(px);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = px;
    const QPainterPath outline = shield(s);
    p.fillPath(outline, field);
    // The clip is meant for the band alone. Without the matching restore it would also cut off the
    // outer half of the rim drawn later.
    p.save();
    p.setClipPath(outline);
    // A diagonal band of the second colour.
    QPainterPath stripe;
    stripe.moveTo(0, 0.62 * s);
    stripe.lineTo(s, 0.30 * s);
    stripe.lineTo(s, 0.52 * s);
    stripe.lineTo(0, 0.84 * s);
    stripe.closeSubpath();
    p.fillPath(stripe, band);
    p.restore();
    p.setBrush(Qt::NoBrush);
    // The lower limit keeps the rim visible on small badges: at 8 pixels, 5 % would be only 0.4.
    p.setPen(QPen(rim, std::max<qreal>(1, 0.05 * s)));
    p.drawPath(outline);
    if (const Glyph *glyph = glyphFor(name))
        drawGlyph(p, *glyph, QRectF(0.30 * s, 0.22 * s, 0.40 * s, 0.46 * s), QColor(Qt::white));
    // Painting has to be finished before the image is encoded.
    p.end();
    return png(image);
}

// Tier colours by the slug's first word; legend and unranked have their own looks.
QColor tierColor(const QString &tier, int warIndex)
{
    // The order matters: the first six entries are also reached by position for war leagues. Titan
    // and legend are found only by name.
    static const QList<QPair<QString, QColor>> tiers = {
        {QStringLiteral("bronze"), QColor(0xB0, 0x6A, 0x3B)},
        {QStringLiteral("silver"), QColor(0xA8, 0xB0, 0xBC)},
        {QStringLiteral("gold"), QColor(0xE8, 0xB9, 0x3A)},
        {QStringLiteral("crystal"), QColor(0xB0, 0x6C, 0xE0)},
        {QStringLiteral("master"), QColor(0x4A, 0x4E, 0x5A)},
        {QStringLiteral("champion"), QColor(0xC8, 0x3A, 0x3A)},
        {QStringLiteral("titan"), QColor(0x3A, 0x8C, 0xC8)},
        {QStringLiteral("legend"), QColor(0x7A, 0x3C, 0xC8)},
    };
    // Three war leagues share a tier: 1 to 3 take bronze, 7 gives (7 - 1) / 3 = 2 and so gold, and
    // everything from 16 up takes champion.
    if (warIndex > 0)
        return tiers.at(std::min<int>((warIndex - 1) / 3, 5)).second;
    for (const auto &t : tiers) {
        if (t.first == tier)
            return t.second;
    }
    // Grey for any word that isn't in the list, which includes a war slug without a positive
    // number.
    return QColor(0x8A, 0x8A, 0x90);
}

QByteArray paintLeague(const QString &slug, bool war, int px)
{
    // "gold-2" → tier "gold", level 2; "cwl-7" → war league 7: III, II, I of each tier in turn.
    const QStringList parts = slug.split(QLatin1Char('-'));
    const QString tier = parts.value(0);
    // A slug without a number has level 0 and gets no chevrons, as does a number too large for an
    // int.
    int level = parts.size() > 1 ? parts.at(1).toInt() : 0;
    int warIndex = 0;
    if (war) {
        warIndex = level;
        // Within a tier the numbers rise as the level falls: 7 gives 3, 8 gives 2 and 9 gives 1.
        level = warIndex > 0 ? 3 - (warIndex - 1) % 3 : 0;
    }
    const QColor fill = tierColor(tier, warIndex);

    QImage image = canvas(px);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = px;
    const QPointF c(s / 2, s / 2);
    p.setPen(QPen(fill.darker(160), std::max<qreal>(1, 0.06 * s)));
    p.setBrush(fill);
    if (war) {
        QPolygonF hexagon;
        for (int i = 0; i < 6; ++i) {
            // Starting at minus 90 degrees puts the first corner at the top, as y grows downwards.
            // The radius of 0.44 s plus half the pen, 0.03 s, stays inside the canvas.
            const qreal a = M_PI / 3 * i - M_PI / 2;
            hexagon << c + QPointF(std::cos(a), std::sin(a)) * 0.44 * s;
        }
        p.drawPolygon(hexagon);
    } else {
        p.drawEllipse(c, 0.44 * s, 0.44 * s);
    }
    // The white mark is filled only; with the pen still set it would get the dark border too.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 230));
    if (tier == QLatin1String("legend")) {
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            const qreal a = M_PI / 5 * i - M_PI / 2;
            // Alternating long and short radii over ten steps make a five-pointed star, with its
            // first point upwards.
            const qreal r = (i % 2 ? 0.12 : 0.28) * s;
            star << c + QPointF(std::cos(a), std::sin(a)) * r;
        }
        p.drawPolygon(star);
    } else {
        // One chevron per step below the top of the tier: league III shows three.
        const int chevrons = std::clamp(level, 0, 3);
        const qreal h = 0.09 * s;
        // Centres the stack by its pitch of 1.5 h per chevron. At 100 pixels with three chevrons h
        // is 9, so they start at 29.75, 43.25 and 56.75. The clamp above means that "gold-9" also
        // shows three.
        const qreal top = c.y() - (chevrons * h * 1.5) / 2;
        for (int i = 0; i < chevrons; ++i) {
            const qreal y = top + i * h * 1.5;
            QPolygonF chevron;
            chevron << QPointF(0.30 * s, y) << QPointF(0.50 * s, y + h) << QPointF(0.70 * s, y)
                    << QPointF(0.70 * s, y + h * 0.8) << QPointF(0.50 * s, y + h * 1.8)
                    << QPointF(0.30 * s, y + h * 0.8);
            p.drawPolygon(chevron);
        }
    }
    p.end();
    return png(image);
}

Response picture(const QByteArray &bytes)
{
    return Response{200, "image/png", bytes, {}};
}

// A failed parse gives 0, which the clamp turns into 8. The returned side therefore looks valid
// either way, and callers must test ok.
int sideOf(const QString &text, bool *ok)
{
    const int px = text.toInt(ok);
    return std::clamp(px, kMinSide, kMaxSide);
}

// The file name is the clan tag without its "#", which in an address would start the fragment; it
// is put back for the lookup. A wrong ending, an unreadable size and an unknown clan all give an
// empty 404.
Response badge(const Request &, const PathParams &params)
{
    bool ok = false;
    const int px = sideOf(params.value(QStringLiteral("px")), &ok);
    QString file = params.value(QStringLiteral("file"));
    if (!ok || !file.endsWith(QLatin1String(".png")))
        return Response::empty(404);
    // Removes ".png", whose presence was checked just above.
    file.chop(4);
    const WarData::Clan *clan = WarData::shared().find(normalizeClanTag(QLatin1Char('#') + file));
    if (!clan)
        return Response::empty(404);
    return picture(paintBadge(clan->tag, clan->name, px));
}

Response league(const Request &, const PathParams &params, bool war)
{
    // Splits the slug from the size, which is always the last number: "gold-2-96.png" gives
    // "gold-2" and 96. In "legend-96.png" the optional level gives way, so the slug is "legend"
    // and the size 96.
    static const QRegularExpression form(QStringLiteral("^([a-z]+(?:-[0-9]+)?)-([0-9]+)\\.png$"));
    const QRegularExpressionMatch m = form.match(params.value(QStringLiteral("file")));
    if (!m.hasMatch())
        return Response::empty(404);
    // The pattern admits digits only, so this fails just for a number beyond the range of int.
    bool ok = false;
    const int px = sideOf(m.captured(2), &ok);
    if (!ok)
        return Response::empty(404);
    return picture(paintLeague(m.captured(1), war, px));
}

} // namespace

// Builds on the host the client itself used, including any port it sent, so the addresses work
// from wherever it connects. The header name is compared in lower case exactly; without a usable
// header the loopback address is taken.
QString assetBase(const Request &request)
{
    QString host = QStringLiteral("127.0.0.1");
    for (const auto &header : request.headers) {
        if (header.first == "host" && !header.second.trimmed().isEmpty()) {
            host = QString::fromLatin1(header.second.trimmed());
            break;
        }
    }
    return QStringLiteral("http://") + host + QStringLiteral("/api/assets");
}

// Drops the "#" that badge() adds again: size 64 and "#2PP" end in "/badges/64/2PP.png". The size
// isn't clamped here, only when the picture is served.
QString badgeAddress(const QString &base, const QString &clanTag, int px)
{
    QString id = clanTag;
    id.remove(QLatin1Char('#'));
    return QStringLiteral("%1/badges/%2/%3.png").arg(base).arg(px).arg(id);
}

// The folder must be "leagues" or "war-leagues" to reach a route. The slug may hold lower-case
// letters and at most one number, as league() accepts nothing else.
QString leagueAddress(const QString &base, const QString &folder, const QString &slug, int px)
{
    return QStringLiteral("%1/%2/%3-%4.png").arg(base, folder, slug).arg(px);
}

// Both league routes share one handler; the lambdas supply the flag that chooses between circle
// and hexagon.
void registerAssetRoutes(Router &router)
{
    router.add("GET", QStringLiteral("/api/assets/badges/{px}/{file}"), badge);
    router.add("GET", QStringLiteral("/api/assets/leagues/{file}"),
               [](const Request &r, const PathParams &p) { return league(r, p, false); });
    router.add("GET", QStringLiteral("/api/assets/war-leagues/{file}"),
               [](const Request &r, const PathParams &p) { return league(r, p, true); });
}

} // namespace sample_service
