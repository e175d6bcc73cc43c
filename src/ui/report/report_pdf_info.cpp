/*
 * Adds an author to a finished PDF by appending to it, leaving the existing bytes as they are.
 * withAuthor() reads the last trailer, finds the Info object it names, copies that object's
 * entries through dictionaryBody() and writes a new definition with the same object number. Byte
 * offsets tie the appended parts together, so each is taken from the output's size just before its
 * part is written. Wherever a needed piece is not found, the input is returned unchanged.
 */
#include "ui/report/report_pdf_info.h"

#include <QRegularExpression>

namespace pdf_info {

namespace {

// A text string of the PDF: UTF-16BE with its byte-order mark, as hexadecimal.
QByteArray textString(const QString &value)
{
    QByteArray bytes("\xFE\xFF", 2);
    // Works on UTF-16 units, so a character beyond the basic plane goes out as its surrogate pair.
    // "A" gives <FEFF0041>.
    for (QChar c : value) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xFF));
    }
    return '<' + bytes.toHex().toUpper() + '>';
}

// The inside of the dictionary that starts at `from` ("<<"), skipping strings, whose bytes may
// hold anything; empty when it does not close.
QByteArray dictionaryBody(const QByteArray &pdf, qsizetype from)
{
    qsizetype i = from + 2;
    int depth = 1;
    while (i < pdf.size()) {
        const char c = pdf[i];
        if (c == '(') {
            int parens = 1;
            for (++i; i < pdf.size() && parens > 0; ++i) {
                // An escaped byte is skipped whole, so "\)" does not close the string.
                if (pdf[i] == '\\')
                    ++i;
                else if (pdf[i] == '(')
                    ++parens;
                else if (pdf[i] == ')')
                    --parens;
            }
            continue;
        }
        if (c == '<' && i + 1 < pdf.size() && pdf[i + 1] == '<') {
            ++depth;
            i += 2;
            continue;
        }
        // A single "<" opens a hexadecimal string. Skipping to its own ">" keeps that bracket from
        // pairing with the dictionary's end, as in "<41>>>".
        if (c == '<') {
            const qsizetype end = pdf.indexOf('>', i);
            if (end < 0)
                return {};
            i = end + 1;
            continue;
        }
        if (c == '>' && i + 1 < pdf.size() && pdf[i + 1] == '>') {
            if (--depth == 0)
                return pdf.mid(from + 2, i - from - 2);
            i += 2;
            continue;
        }
        ++i;
    }
    return {};
}

} // namespace

QByteArray withAuthor(const QByteArray &pdf, const QString &author)
{
    // The last trailer is the one in force in a file that was already updated.
    const qsizetype trailerAt = pdf.lastIndexOf("trailer");
    const qsizetype startxrefAt = pdf.lastIndexOf("startxref");
    if (trailerAt < 0 || startxrefAt < trailerAt)
        return pdf;
    const QByteArray trailer = pdf.mid(trailerAt, startxrefAt - trailerAt);
    const QString text = QString::fromLatin1(trailer);
    const QRegularExpressionMatch info = QRegularExpression(QStringLiteral("/Info\\s+(\\d+)\\s+(\\d+)\\s+R")).match(text);
    const QRegularExpressionMatch root = QRegularExpression(QStringLiteral("/Root\\s+(\\d+)\\s+(\\d+)\\s+R")).match(text);
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("/Size\\s+(\\d+)")).match(text);
    const QRegularExpressionMatch prev =
        QRegularExpression(QStringLiteral("startxref\\s+(\\d+)")).match(QString::fromLatin1(pdf.mid(startxrefAt)));
    if (!info.hasMatch() || !root.hasMatch() || !size.hasMatch() || !prev.hasMatch())
        return pdf;

    const QByteArray objectId = info.captured(1).toLatin1();
    const QByteArray generation = info.captured(2).toLatin1();
    // The object's last definition is the one in force.
    QRegularExpression objectStart(QStringLiteral("(^|[\\r\\n])%1\\s+%2\\s+obj\\s*<<")
                                       .arg(info.captured(1), info.captured(2)));
    QRegularExpressionMatch object;
    // Keeps the last match. Latin-1 maps each byte to one character, so positions in the text are
    // also byte positions in the file.
    for (auto it = objectStart.globalMatch(QString::fromLatin1(pdf)); it.hasNext();)
        object = it.next();
    if (!object.hasMatch())
        return pdf;
    // The match ends just after "<<", so two back is where the dictionary starts.
    const QByteArray entries = dictionaryBody(pdf, object.capturedEnd() - 2);
    if (entries.contains("/Author"))
        return pdf;

    QByteArray out = pdf;
    if (!out.endsWith('\n'))
        out.append('\n');
    const qsizetype objectAt = out.size();
    out += objectId + ' ' + generation + " obj\n<<" + entries + "\n/Author " + textString(author) + "\n>>\nendobj\n";
    const qsizetype xrefAt = out.size();
    // A cross-reference entry is exactly 20 bytes: ten digits of offset, five of generation, then
    // " n" and a two-byte line end. Offset 4821 becomes "0000004821 00000 n".
    out += "xref\n" + objectId + " 1\n" + QByteArray::number(objectAt).rightJustified(10, '0') + ' '
           + generation.rightJustified(5, '0') + " n \n";
    // The size is carried over because no new object number is introduced.
    out += "trailer\n<<\n/Size " + size.captured(1).toLatin1() + "\n/Root " + root.captured(1).toLatin1() + ' '
           + root.captured(2).toLatin1() + " R\n/Info " + objectId + ' ' + generation + " R\n/Prev "
           + prev.captured(1).toLatin1() + "\n>>\nstartxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
    return out;
}

} // namespace pdf_info
