/*
 * Normalises tags into the forms their callers compare, store or send. The forms differ in the
 * order of trimming, upper-casing and removing "#", so swapping one for another can make keys stop
 * matching. looksLikeTag() tests the store form, and checkedRequest() builds on it.
 */
#include "core/tag_form.h"

#include <QRegularExpression>

namespace tag_form {

namespace {

QString withHash(QString tag)
{
    // One leading "#" is enough; further ones are left alone, so "##2" stays as it is.
    if (!tag.startsWith(QLatin1Char('#')))
        tag.prepend(QLatin1Char('#'));
    return tag;
}

QString upperWithDigitZero(const QString &text)
{
    QString tag = text.trimmed().toUpper();
    tag.replace(QLatin1Char('O'), QLatin1Char('0'));
    return tag;
}

} // namespace

QString request(const QString &text)
{
    return withHash(upperWithDigitZero(text));
}

QString store(const QString &text)
{
    return withHash(upperWithDigitZero(text));
}

QString linkUrl(const QString &text)
{
    const QString tag = upperWithDigitZero(text);
    qsizetype start = 0;
    // Skips the run of "#" first and the encoded ones after it: "##%232oy" becomes "##%2320Y",
    // start moves from 2 to 5, and "20Y" remains.
    while (start < tag.size() && tag[start] == QLatin1Char('#'))
        ++start;
    // The encoded "#" is matched after upper-casing, so "%23" is the only form to look for.
    while (QStringView(tag).mid(start).startsWith(QLatin1String("%23")))
        start += 3;
    return tag.mid(start).trimmed();
}

QString link(const QString &text)
{
    const QString clean = linkUrl(text);
    return clean.isEmpty() ? QString() : QLatin1Char('#') + clean;
}

QString cacheKey(const QString &text)
{
    // Upper-cased and stripped before the trim: "# abc" gives "ABC".
    return text.toUpper().remove(QLatin1Char('#')).trimmed();
}

QString warKey(const QString &text)
{
    // remove() edits in place, hence the copy. Case is kept, so "#abc" gives "abc" here but "ABC"
    // from cacheKey().
    return QString(text).remove(QLatin1Char('#')).trimmed();
}

QString bare(const QString &text)
{
    QString tag = text.toUpper();
    tag.replace(QLatin1Char('O'), QLatin1Char('0'));
    // Trimming comes last because removing "#" can expose blanks: "# 2oy" gives "20Y".
    return tag.remove(QLatin1Char('#')).trimmed();
}

QString light(const QString &text)
{
    return withHash(text.trimmed().toUpper());
}

bool looksLikeTag(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^#?[0289PYLQGRJCUVO]{3,12}$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(store(text)).hasMatch();
}

QString checkedRequest(const QString &text)
{
    // " #2oy " gives "#20Y", while "#." fails the pattern and gives the empty text.
    return looksLikeTag(text) ? request(text) : QString();
}

} // namespace tag_form
