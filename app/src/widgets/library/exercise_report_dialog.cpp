/*
 * Builds a modal form that collects a written explanation about one exercise and sends it through
 * the trainer service. The entry function starts a detached coroutine, which builds the content
 * and waits for the dialog to close. Sending runs in a second detached coroutine, so the dialog
 * stays open and usable while the request is pending. A shared flag ties the two together: it
 * blocks a second send and drives the button's label and enabled state. Guarded pointers tell the
 * sending coroutine, once it resumes, whether the dialog and the calling view still exist.
 */
#include "widgets/library/exercise_report_dialog.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "services/trainer_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QCoro::Task<void> runReportDialog(QPointer<QWidget> context, std::shared_ptr<TrainerService> service,
                                  std::optional<QString> exerciseId, QString exerciseName, QString source) {
    // The guarded pointer is null if the view was destroyed before this body ran; nothing has been
    // allocated yet, so leaving here is free.
    if (!context) co_return;
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("ReportExecution"));
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(10));
    col->addWidget(ui::text(exerciseName, ui::TextStyle::of(15, 800, AppColors::primary()), content));
    col->addWidget(ui::text(AppLang::t(QStringLiteral("Descrizione (obbligatoria)")),
                            ui::TextStyle::of(12, 700, ClientColors::textSecondary()), content));
    auto* field = new QPlainTextEdit(content);
    field->setObjectName(QStringLiteral("ReportDescription"));
    field->setFixedHeight(px(84));
    field->setStyleSheet(QStringLiteral("QPlainTextEdit{background:%1;border:none;border-radius:%2px;color:%3;font-size:%4px;"
                                        "padding:%5px %6px;}QPlainTextEdit:focus{border:2px solid %7;}")
                             .arg(ClientColors::inkA(0.06).name(QColor::HexArgb))
                             .arg(px(12))
                             .arg(ClientColors::textPrimary().name())
                             .arg(px(14))
                             .arg(px(10))
                             .arg(px(12))
                             .arg(AppColors::primary().name()));
    col->addWidget(field);
    auto* note = ui::text(AppLang::t(QStringLiteral("Spiega perché l'esecuzione è scorretta — ci serve per correggerla.")),
                          ui::TextStyle::of(12.5, 500, ClientColors::textSecondary()), content);
    note->setWordWrap(true);
    col->addWidget(note);

    // Shared, because the button's handlers and the sending coroutine read and write the same
    // flag, and the coroutine can outlive the dialog.
    auto sending = std::make_shared<bool>(false);
    AppDialogOptions<bool> options;
    options.actionsBuilder = [=](const DialogRoute<bool>& route) {
        auto* send = new AppActionButton(AppLang::t(QStringLiteral("Invia")), {}, AppActionVariant::primary);
        send->setObjectName(QStringLiteral("ReportSend"));
        QPointer<AppActionButton> sendGuard(send);
        // Derives the button entirely from the flag and the field. Text of three spaces trims to
        // nothing and leaves it disabled. It holds raw pointers, so it may run only while the
        // dialog's widgets exist.
        auto refresh = [field, send, sending] {
            send->setLabel(*sending ? AppLang::t(QStringLiteral("Invio…")) : AppLang::t(QStringLiteral("Invia")));
            send->setEnabledOverride(!*sending && !field->toPlainText().trimmed().isEmpty());
        };
        // The button is the connection's context object, so Qt drops the connection when the
        // button is destroyed.
        QObject::connect(field, &QPlainTextEdit::textChanged, send, refresh);
        send->setOnPressed([=] {
            if (*sending || field->toPlainText().trimmed().isEmpty()) return;
            *sending = true;
            refresh();
            TrainerService::ExecutionReport report{exerciseName, exerciseId, source, field->toPlainText().trimmed()};
            // The lambda captures nothing and takes everything as parameters, because parameters
            // are copied into the coroutine frame. Captures would live in the temporary closure,
            // which is gone by the time the request resumes.
            platform::runDetached([](std::shared_ptr<TrainerService> svc, TrainerService::ExecutionReport r,
                                     DialogRoute<bool> rt, QPointer<AppActionButton> guard, QPointer<QWidget> ctx,
                                     std::shared_ptr<bool> flag, std::function<void()> redraw) -> QCoro::Task<void> {
                try {
                    co_await svc->reportExerciseExecution(r);
                    // A null guard means the dialog was closed during the request: the route is
                    // left alone and no toast appears.
                    if (!guard) co_return;
                    rt.pop(true);
                    if (ctx) showAppToast(ctx, AppLang::t(QStringLiteral("Segnalazione inviata")));
                } catch (...) {
                    const QString why = apiErrorText(std::current_exception());
                    // The same check protects the redraw, which touches the field and button
                    // through raw pointers. The flag is cleared first because the redraw reads it;
                    // the dialog then stays open with the text kept for another attempt.
                    if (!guard) co_return;
                    *flag = false;
                    redraw();
                    showAppToast(guard, AppLang::tArgs(QStringLiteral("Segnalazione non inviata: {e}"), {{QStringLiteral("e"), why}}),
                                 ToastOptions::errorIf(true));
                }
            }(service, report, route, sendGuard, context, sending, refresh));
        });
        // Sets the initial state: with an empty field the button starts disabled.
        refresh();
        return QList<QWidget*>{new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.dismiss(); }), send};
    };
    const QString title = AppLang::t(QStringLiteral("Segnala esecuzione scorretta"));
    co_await showAppDialog<bool>(context, title, content, std::move(options));
}

}  // namespace

void showReportExecutionSheet(QWidget* context, std::shared_ptr<TrainerService> service,
                              std::optional<QString> exerciseId, QString exerciseName, QString source) {
    platform::runDetached(runReportDialog(QPointer<QWidget>(context), std::move(service), std::move(exerciseId),
                                          std::move(exerciseName), std::move(source)));
}
