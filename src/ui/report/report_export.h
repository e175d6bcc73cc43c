#pragma once

// Handing a report to the user: the file name, the share hand-off and the failure message. One
// export runs at a time per exporter; while it runs the exporter is busy, which the report button
// shows as progress.

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QDate;

namespace report_export {

// The subject in lower case, each run of characters outside a–z and 0–9 (accented letters too)
// one "-", without "-" at either end; "relatorio" when nothing is left.
QString slug(const QString &subject);
// "velloran-<slug>-<yyyyMMdd>.pdf".
QString fileName(const QString &subject, const QDate &day);

} // namespace report_export

class ReportExport : public QObject {
    Q_OBJECT

public:
    // Gives the PDF bytes, or none when the user cancelled.
    using Builder = std::function<QCoro::Task<std::optional<QByteArray>>()>;

    // `button`: where the share starts from while it is shown, and whose window shows messages.
    explicit ReportExport(QWidget *button, QObject *parent = nullptr);

    bool busy() const { return m_busy; }
    // The button the next export starts from (a page that is built again has a new one).
    void setButton(QWidget *button) { m_button = button; }

    // The flow: nothing while busy; records the usage action "pdf_export" with `usageOption`; then
    // builds, names the file after the subject and today's date, and shares it as
    // application/pdf. A failure is written to the debug console and shown for 4 seconds.
    QCoro::Task<void> run(QString subject, QString usageOption, Builder builder);

    static QString failureText();

signals:
    void busyChanged(bool busy);

private:
    void setBusy(bool busy);

    QPointer<QWidget> m_button;
    bool m_busy = false;
};
