#include "screens/trainer/assign_workout_dialog.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "l10n/app_lang.h"
#include "services/trainer_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_menu.h"
#include "widgets/app_toast.h"
#include "widgets/date_picker.h"
#include "widgets/layout.h"

#include <QDate>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QVBoxLayout>

QCoro::Task<void> showAssignWorkoutDialog(QWidget* context, QList<QJsonObject> clients, std::function<void()> onAssigned,
                                          std::shared_ptr<TrainerService> service, QJsonObject workout) {
    auto* form = new QWidget();
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(8));
    const QString title = workout.value(QLatin1String("title")).isString() ? workout.value(QLatin1String("title")).toString()
                                                                          : QStringLiteral("Workout");
    column->addWidget(ui::text(title, ui::TextStyle::of(14, 700, ClientColors::textPrimary()), form));
    auto client = std::make_shared<QString>();
    auto date = std::make_shared<QDate>(QDate::currentDate());
    QList<AppDropdownItem> items;
    for (const QJsonObject& c : clients) items.append({json::textOf(c.value(QLatin1String("id"))), json::textOf(c.value(QLatin1String("name")))});
    if (items.isEmpty()) {
        auto* none = ui::text(AppLang::t(QStringLiteral("Nessun cliente da assegnare")), ui::TextStyle::of(13, 500, ClientColors::textSecondary()), form);
        column->addWidget(none);
    } else {
        AppDropdownFormField::Options options;
        options.label = AppLang::t(QStringLiteral("Cliente"));
        options.hint = AppLang::t(QStringLiteral("Scegli un cliente"));
        auto* pick = new AppDropdownFormField(items, [client](const QVariant& v) { *client = v.toString(); }, options, form);
        pick->setObjectName(QStringLiteral("assignClient"));
        column->addWidget(pick);
    }
    auto* dateButton = new AppActionButton(QString());
    dateButton->setObjectName(QStringLiteral("assignDate"));
    const auto showDate = [dateButton, date] {
        dateButton->setLabel(AppLang::t(QStringLiteral("Data")) + QStringLiteral(": ") + date->toString(QStringLiteral("dd/MM/yyyy")));
    };
    showDate();
    dateButton->setOnPressed([dateButton, date, showDate] {
        [](QPointer<AppActionButton> anchor, std::shared_ptr<QDate> d, std::function<void()> refresh) -> QCoro::Task<void> {
            AppDatePickerOptions o;
            o.first = QDate::currentDate().addYears(-1);
            o.last = QDate::currentDate().addYears(1);
            o.initial = *d;
            const std::optional<QDate> chosen = co_await showAppDatePicker(anchor, o);
            if (chosen && anchor) {
                *d = *chosen;
                refresh();
            }
        }(dateButton, date, showDate);
    });
    column->addWidget(dateButton, 0, Qt::AlignLeft);

    AppDialogOptions<bool> options;
    options.actionsBuilder = [=](const DialogRoute<bool>& route) {
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.dismiss(); });
        auto* assign = new AppActionButton(AppLang::t(QStringLiteral("Assegna")), {}, AppActionVariant::primary);
        assign->setObjectName(QStringLiteral("assignConfirm"));
        assign->setOnPressed([=] {
            [](QPointer<AppActionButton> button, DialogRoute<bool> r, std::shared_ptr<TrainerService> s, QJsonObject w,
               std::shared_ptr<QString> c, std::shared_ptr<QDate> d, std::function<void()> done) -> QCoro::Task<void> {
                if (!button || c->isEmpty() || button->isBusy()) co_return;
                button->setBusy(true);
                const QJsonObject body{{"client_id", *c},
                                       {"workout_id", json::textOf(w.value(QLatin1String("id")))},
                                       {"title", w.value(QLatin1String("title")).isString() ? w.value(QLatin1String("title")) : QJsonValue("Workout")},
                                       {"date", d->toString(Qt::ISODate)}};
                try {
                    co_await s->assignWorkout(body);
                } catch (...) {
                    if (button) {
                        button->setBusy(false);
                        showAppToast(button, AppLang::tArgs(QStringLiteral("Errore: {e}"), {{"e", apiErrorText(std::current_exception())}}),
                                     ToastOptions::errorIf(true));
                    }
                    co_return;
                }
                if (done) done();
                if (button) showAppToast(button, AppLang::t(QStringLiteral("Workout assegnato")));
                r.pop(true);
            }(assign, route, service, workout, client, date, onAssigned);
        });
        return QList<QWidget*>{cancel, assign};
    };
    const QString dialogTitle = AppLang::t(QStringLiteral("Assegna workout"));
    co_await showAppDialog<bool>(context, dialogTitle, form, options);
}
