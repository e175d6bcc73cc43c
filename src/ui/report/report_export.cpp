/*
 * Names, builds and shares a PDF report in one coroutine. run raises the busy flag before its
 * first suspension, which is what turns a second run away, then awaits the builder and the share.
 * The exporter and its widgets are held through QPointer because they may be deleted while the
 * coroutine waits.
 */
#include "ui/report/report_export.h"

#include "core/l10n.h"
#include "core/time/clock.h"
#include "services/usage/usage.h"
#include "ui/capture/file_share.h"
#include "ui/nav/snack_bar.h"

#include <QDate>
#include <QDebug>

namespace report_export {

QString slug(const QString &subject)
{
    QString out;
    bool dash = false;
    for (QChar c : subject.toLower()) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        if (plain) {
            // A dash is written only once another plain character follows, so runs collapse and
            // none ends the name: "Os Reis!" gives "os-reis".
            if (dash && !out.isEmpty())
                out += QLatin1Char('-');
            out += c;
            dash = false;
        } else {
            dash = true;
        }
    }
    return out.isEmpty() ? QStringLiteral("relatorio") : out;
}

QString fileName(const QString &subject, const QDate &day)
{
    return QStringLiteral("velloran-") + slug(subject) + QLatin1Char('-') + day.toString(QStringLiteral("yyyyMMdd"))
           + QStringLiteral(".pdf");
}

} // namespace report_export

ReportExport::ReportExport(QWidget *button, QObject *parent) : QObject(parent), m_button(button) {}

QString ReportExport::failureText()
{
    return L10n::tr("Não foi possível gerar o relatório em PDF.", "Could not generate the PDF report.",
                    "No se pudo generar el informe en PDF.");
}

void ReportExport::setBusy(bool busy)
{
    // busyChanged is emitted only when the value really changes.
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

QCoro::Task<void> ReportExport::run(QString subject, QString usageOption, Builder builder)
{
    if (m_busy)
        co_return;
    Usage::instance().action(QStringLiteral("pdf_export"), usageOption);
    QPointer<ReportExport> self(this);
    // Messages go to the window the export started in, as long as it stands.
    QPointer<QWidget> messenger = m_button ? m_button->window() : nullptr;
    setBusy(true);
    try {
        std::optional<QByteArray> bytes = co_await builder();
        // No bytes means the user cancelled: nothing is shared or reported, and the flag is still
        // lowered below.
        if (bytes) {
            const QString name = report_export::fileName(subject, Clock::current().now().date());
            std::optional<QRect> origin;
            // Read after the build, since the exporter may be gone by now or setButton may have
            // replaced the button.
            QWidget *button = self ? self->m_button.data() : nullptr;
            if (button && button->isVisible())
                origin = QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
            FileShare::File file{std::move(*bytes), QStringLiteral("application/pdf"), name};
            QCoro::Task<FileShare::Outcome> sharing = FileShare::current().share(button, std::move(file), origin);
            co_await std::move(sharing);
        }
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Falha ao gerar o relatório em PDF: ") + QString::fromUtf8(error.what());
        if (messenger)
            showSnackBar(messenger, failureText(), 4000);
    }
    // Reached after a caught exception too, so a failed export does not leave the exporter busy.
    if (self)
        self->setBusy(false);
}
