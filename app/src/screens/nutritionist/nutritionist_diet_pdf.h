#pragma once
// The client's week as a printable diet: seven A4 pages, Monday to Sunday,
// each with its day band (name and totals), the day's meal slots and a
// table of their foods, and the footer with the time it was made. A day too
// long for its page fails the whole export and names the day; a page is
// never cut silently.

#include "screens/nutritionist/nutritionist_planner_models.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <stdexcept>

#include <qcoro/qcorotask.h>

namespace nutri_pdf {

class DietPdfError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "dieta_" + the name with anything but A–Z, a–z, 0–9, "_" and "-" as "_"
// (one per UTF-16 unit) + "_" + the date as YYYY-MM-DD + ".pdf".
QString dietPdfFileName(const QString& clientName, const QDate& date);

// The PDF bytes; throws DietPdfError for a day that does not fit its page.
QByteArray buildDietPdf(const QString& clientName, const std::function<int(int day)>& mealsForDay,
                        const nutri_plan::WeeklyPlan& plan, const QDateTime& generatedAt);

// buildDietPdf drawn on the worker of core::inOrderOffThread from plain
// values (the meals of each day read beforehand, Monday first); the bytes
// come back to the awaiting thread, DietPdfError is thrown there.
QCoro::Task<QByteArray> buildDietPdfOffUiThread(QString clientName, QList<int> mealsPerDay, nutri_plan::WeeklyPlan plan,
                                                QDateTime generatedAt);
// Called on the drawing thread right before the drawing (tests see where it
// runs and hold it there); empty: none.
void setDrawHookForTesting(std::function<void()> hook);

// Writes the bytes as `fileName` into the downloads folder (the documents
// folder when there is none), replacing a file of that name; answers the
// path. Throws DietPdfError when the file cannot be written.
QString savePdfToDownloads(const QByteArray& bytes, const QString& fileName);

}  // namespace nutri_pdf
