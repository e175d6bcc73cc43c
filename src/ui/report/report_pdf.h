#pragma once

// The report job: on the event loop, the icon and the four fonts are read and the pictures fetched
// (all at once, 5 s each); a worker then receives a copy of the job, speaks the job's language,
// builds the report's document and returns the PDF bytes. Nothing is kept between exports.

#include "ui/report/report_records.h"

#include <QCoroTask>

#include <functional>
#include <memory>

namespace report {

class ReportBase;

// Where the job reads its resources (the application's by default; tests point elsewhere).
struct Assets {
    QString icon = QStringLiteral(":/assets/brand/app_icon.png");
    QString regular = QStringLiteral(":/fonts/Nunito_400Regular.ttf");
    QString bold = QStringLiteral(":/fonts/Nunito_700Bold.ttf");
    QString black = QStringLiteral(":/fonts/Nunito_900Black.ttf");
    QString lilita = QStringLiteral(":/fonts/LilitaOne_400Regular.ttf");
};

// Builds the report object for a job, inside the worker; called once per render.
using ReportFactory = std::function<std::unique_ptr<ReportBase>(Job)>;

inline constexpr int kImageTimeoutMs = 5000;
inline constexpr qint64 kImageMaxBytes = 10 * 1024 * 1024;

// One picture: http and https only, the whole request within the time-out, status 200 with a
// non-empty body of at most kImageMaxBytes. None on any other outcome; never throws.
QCoro::Task<std::optional<QByteArray>> download(std::optional<QString> address, int timeoutMs = kImageTimeoutMs);

// Reads the resources, fetches the pictures (results in the order of the addresses) and renders
// on a worker. Fails with the error of a missing font, or of the layout or the writer; a missing
// icon or picture only leaves it out.
QCoro::Task<QByteArray> build(ReportRecord data, QList<std::optional<QString>> addresses, ReportFactory factory,
                              Assets assets = {});

// The worker's body: sets this thread's language from the job ("en", "es", otherwise "pt") for
// the render's duration, builds the report and saves the document.
QByteArray render(const Job &job, const ReportFactory &factory);

} // namespace report
