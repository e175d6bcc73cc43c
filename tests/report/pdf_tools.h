#pragma once

// The poppler tools over a PDF held in memory: each call writes the bytes to a temporary file and
// runs the tool on it.

#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace pdftools {

class Pdf {
public:
    explicit Pdf(const QByteArray &bytes) : m_dir(std::make_shared<QTemporaryDir>())
    {
        m_path = m_dir->filePath(QStringLiteral("report.pdf"));
        QFile file(m_path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }

    const QString &path() const { return m_path; }

    QString run(const QString &tool, QStringList args) const
    {
        args.append(m_path);
        QProcess process;
        process.start(tool, args);
        process.waitForFinished(60000);
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // The value of one "Key: value" line of pdfinfo.
    QString info(const QString &key) const
    {
        const QRegularExpression line(QStringLiteral("^%1:\\s*(.*)$").arg(QRegularExpression::escape(key)),
                                      QRegularExpression::MultilineOption);
        return line.match(run(QStringLiteral("pdfinfo"), {})).captured(1).trimmed();
    }

    int pages() const { return info(QStringLiteral("Pages")).toInt(); }

    // The text of one page (1-based).
    QString page(int n) const
    {
        QStringList args{QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(n), QStringLiteral("-l"),
                         QString::number(n)};
        QProcess process;
        process.start(QStringLiteral("pdftotext"), args << m_path << QStringLiteral("-"));
        process.waitForFinished(60000);
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // The font names of pdffonts and whether each is embedded.
    QList<QPair<QString, bool>> fonts() const
    {
        QList<QPair<QString, bool>> out;
        const QStringList lines = run(QStringLiteral("pdffonts"), {}).split(QLatin1Char('\n'));
        for (int i = 2; i < lines.size(); ++i) {
            const QStringList cols = lines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (cols.size() < 5)
                continue;
            // name type [type…] encoding emb sub uni object ID
            out.append({cols[0], cols[cols.size() - 5] == QLatin1String("yes")});
        }
        return out;
    }

    // pdfimages -list rows: (page, width, height).
    QList<std::tuple<int, int, int>> images() const
    {
        QList<std::tuple<int, int, int>> out;
        const QStringList lines = run(QStringLiteral("pdfimages"), {QStringLiteral("-list")}).split(QLatin1Char('\n'));
        for (int i = 2; i < lines.size(); ++i) {
            const QStringList cols = lines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (cols.size() < 5)
                continue;
            out.append({cols[0].toInt(), cols[3].toInt(), cols[4].toInt()});
        }
        return out;
    }

private:
    std::shared_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

} // namespace pdftools
