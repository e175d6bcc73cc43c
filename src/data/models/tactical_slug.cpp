/*
 * Turns free labels of armies and base styles into slugs, and slugs back into display text.
 * normalize() returns a text that is already a slug as it is, and otherwise lower-cases it, strips
 * the accents and joins the runs of letters and digits with dashes.
 */
#include "data/models/tactical_slug.h"

#include <QStringList>

namespace tactical_slug {

namespace {

// Knows lower-case letters only, so the text must be lower-cased before it gets here.
QChar plainLetter(QChar c)
{
    switch (c.unicode()) {
    case u'á':
    case u'à':
    case u'â':
    case u'ã':
    case u'ä':
        return u'a';
    case u'é':
    case u'è':
    case u'ê':
    case u'ë':
        return u'e';
    case u'í':
    case u'ì':
    case u'î':
    case u'ï':
        return u'i';
    case u'ó':
    case u'ò':
    case u'ô':
    case u'õ':
    case u'ö':
        return u'o';
    case u'ú':
    case u'ù':
    case u'û':
    case u'ü':
        return u'u';
    case u'ç':
        return u'c';
    case u'ñ':
        return u'n';
    default:
        return c;
    }
}

// Already in the form normalize() gives: lower-case letters and digits in runs joined by one dash.
bool isSlug(const QString &text)
{
    if (text.isEmpty() || text.front() == u'-' || text.back() == u'-')
        return false;
    QChar previous;
    for (const QChar c : text) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
        // A dash is allowed only after a letter or digit, so "a--b" is not a slug and goes the
        // long way to "a-b".
        if (!plain && (c != u'-' || previous == u'-'))
            return false;
        previous = c;
    }
    return true;
}

} // namespace

QString normalize(const QString &text)
{
    // Stored records carry their slugs: the tactical records read one per attack, without a copy.
    if (isSlug(text))
        return text;
    const QString lowered = text.trimmed().toLower();
    QString slug;
    slug.reserve(lowered.size());
    // A dash is owed, not written, until the next letter or digit. In "Dragão & Balão" the space,
    // "&" and space owe a single one, giving "dragao-balao"; one owed at the end is never written.
    bool pendingDash = false;
    for (const QChar raw : lowered) {
        const QChar c = plainLetter(raw);
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) {
            if (pendingDash && !slug.isEmpty())
                slug.append(u'-');
            pendingDash = false;
            slug.append(c);
        } else {
            pendingDash = true;
        }
    }
    return slug;
}

std::optional<QString> normalizeOrNull(const QString &text)
{
    QString slug = normalize(text);
    if (slug.isEmpty())
        return std::nullopt;
    return slug;
}

QString label(const QString &slug)
{
    const QString trimmed = slug.trimmed();
    if (trimmed.isEmpty())
        return QString();
    // Skipping empty parts guarantees that part[0] exists below; "hog--rider" gives "Hog Rider".
    QStringList parts = trimmed.split(u'-', Qt::SkipEmptyParts);
    for (QString &part : parts)
        part[0] = part[0].toUpper();
    return parts.join(u' ');
}

} // namespace tactical_slug
