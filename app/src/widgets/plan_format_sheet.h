#pragma once
// Sharing a plan as a file: the format sheet (PDF, image or text), the
// preparing dialog shown while a document is built, and the desktop hand-off
// of the finished file (open it in the print dialog, or save it).
//
//   co_await runPlanExport(this, planFilename(title),
//                          [=] { return PlanExport::cardPng(chips, lines, sub, title); },
//                          [=] { return PlanExport::workoutPdf(workout, username); },
//                          [=] { return text; },
//                          [](QWidget* c, QString t) { return shareTextDone(c, t); });
//
// The preparing dialog offers "Annulla": the builder's core::CancelFlag is
// set (a builder that takes it stops at its next step), the dialog closes at
// once and whatever the builder still gives back is dropped: nothing is
// handed off, printed or saved. A saved file is written through a temporary
// file renamed once complete, so nothing half-written is ever left.
//
// The print and save dialogs are the platform's own; tests replace them
// with setPlanFileDialogsForTesting.

#include "core/cancel_flag.h"
#include "widgets/app_button.h"

#include <QByteArray>
#include <QColor>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

enum class PlanShareFormat { pdf, image, text };

// A pressable row of a choice list (the format sheet, the share dialog):
// lays out its own children and paints the hover and focus fill.
class ChoiceRow : public KitPressable {
    Q_OBJECT
public:
    explicit ChoiceRow(std::function<void()> onPressed, double radius = 12, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double m_radius;
};

// The look the plan sheets share: their background, the short handle at
// their top, and a choice row made of a tinted tile holding `icon` (any
// small widget; the row takes it), the bold label and a line under it.
QColor planSheetBackground();
QWidget* planSheetHandle();
ChoiceRow* planChoiceRow(QWidget* icon, const QString& label, const QString& description, std::function<void()> onPressed);

// "Push Day – Settimana 1!" → "push-day-settimana-1"; nothing left → "movara-fit".
QString planFilename(const QString& title);

// The bottom sheet asking for the format; none when dismissed.
QCoro::Task<std::optional<PlanShareFormat>> showPlanFormatSheet(QWidget* context);

using PlanBytesBuilder = std::function<QCoro::Task<QByteArray>()>;
// A builder that stops at its next step once the flag is set ("Annulla").
using PlanCancellableBuilder = std::function<QCoro::Task<QByteArray>(core::CancelFlag cancel)>;
using PlanTextBuilder = std::function<QString()>;
using PlanTextSharer = std::function<QCoro::Task<void>(QWidget* context, QString text)>;

// Asks for the format, builds the document under the preparing dialog and
// hands it off; a failure ends in the toast "Esportazione non riuscita", a
// cancel in "Esportazione annullata".
QCoro::Task<void> runPlanExport(QWidget* context, QString baseName, PlanBytesBuilder pngBuilder,
                                PlanBytesBuilder pdfBuilder, PlanTextBuilder textBuilder, PlanTextSharer textSharer);
QCoro::Task<void> runPlanExport(QWidget* context, QString baseName, PlanCancellableBuilder pngBuilder,
                                PlanCancellableBuilder pdfBuilder, PlanTextBuilder textBuilder, PlanTextSharer textSharer);

// Offers to open (PDFs only: the print dialog) or save the file; true when
// it was opened or saved, false when the user cancelled.
QCoro::Task<bool> sharePlanFile(QWidget* context, QByteArray bytes, QString fileName, QString mimeType);

// The "File pronto" dialog: "open", "save" or none.
QCoro::Task<std::optional<QString>> _showDesktopFileActions(QWidget* context, QString fileName, bool offerOpen);

// The modal "Preparazione del file" dialog. close() closes it the first time
// and does nothing after; isOpen() is true until then. With onCancel it
// offers "Annulla" ("preparingFileCancel"), which closes it and calls onCancel.
class PreparingFileDialog {
public:
    void close() const;
    bool isOpen() const;

private:
    friend PreparingFileDialog showPreparingFileDialog(QWidget*, const std::optional<QString>&, const QString&, std::function<void()>);
    struct State;
    std::shared_ptr<State> m_state;
};
PreparingFileDialog showPreparingFileDialog(QWidget* context, const std::optional<QString>& detail, const QString& title,
                                            std::function<void()> onCancel = {});

// The platform dialogs behind the hand-off.
struct PlanFileDialogs {
    // Prints the PDF bytes as a job named jobName; false when cancelled.
    std::function<bool(QWidget* parent, const QByteArray& pdf, const QString& jobName)> print;
    // The save dialog: the chosen path, or empty when cancelled.
    std::function<QString(QWidget* parent, const QString& title, const QString& proposedName)> savePath;
};
// Replaces the platform dialogs; an empty member keeps the platform's one.
void setPlanFileDialogsForTesting(PlanFileDialogs dialogs);

// The save dialog (the replaced one in tests): the chosen path, or empty when cancelled.
QString saveFilePathWithSystemDialog(QWidget* parent, const QString& title, const QString& proposedName);

// Prints PDF bytes through the system print dialog (the replaced one in
// tests) as a job named jobName: true when printed, false when the dialog
// was cancelled; a failure to print throws with its reason.
bool printPdfWithSystemDialog(QWidget* parent, const QByteArray& pdf, const QString& jobName);
