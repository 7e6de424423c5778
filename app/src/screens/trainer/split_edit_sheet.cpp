/*
 * Builds the form for one split and runs its two requests to the trainer service: the workout list
 * read at opening and the save. The constructor reads the stored schedule into m_week, which from
 * then on is the state behind the day fields: runPick changes it, refreshDays shows it and
 * saveBody writes it out. The requests and the workout picker are coroutines that can outlive the
 * sheet, so they check a QPointer before they touch it again. showSplitEditSheet wraps the form in
 * a dialog and puts its two buttons in the action row.
 */
#include "screens/trainer/split_edit_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "l10n/app_lang.h"
#include "services/trainer_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"
#include "widgets/library/library_form_fields.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

SplitEditSheet::SplitEditSheet(QJsonObject split, std::shared_ptr<TrainerService> service, std::function<void()> onSaved,
                               QWidget* parent)
    : QWidget(parent), m_split(std::move(split)), m_service(std::move(service)), m_onSaved(std::move(onSaved)) {
    setObjectName(QStringLiteral("splitEditSheet"));
    m_week = readSplitWeek(m_split.value(QLatin1String("schedule")));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(12));
    m_name = new LibraryInputField(AppLang::t(QStringLiteral("Nome")), AppLang::t(QStringLiteral("Es. Push/Pull/Legs")),
                                   LibraryInputField::Keyboard::text, this);
    m_name->setObjectName(QStringLiteral("splitName"));
    m_name->setText(json::textOf(m_split.value(QLatin1String("name"))));
    m_description = new LibraryInputField(AppLang::t(QStringLiteral("Descrizione")), AppLang::t(QStringLiteral("Opzionale")),
                                          LibraryInputField::Keyboard::text, this);
    m_description->setObjectName(QStringLiteral("splitDescription"));
    m_description->setText(json::textOf(m_split.value(QLatin1String("description"))));
    column->addWidget(m_name);
    column->addWidget(m_description);
    auto* heading = new QVBoxLayout();
    heading->setSpacing(px(2));
    heading->addWidget(ui::text(AppLang::t(QStringLiteral("Allenamento per giorno")), ui::TextStyle::of(14, 700, ClientColors::textPrimary()), this));
    heading->addWidget(ui::text(AppLang::t(QStringLiteral("I giorni lasciati su Riposo restano riposo.")),
                                ui::TextStyle::of(12, 400, ClientColors::textSecondary()), this));
    column->addSpacing(px(4));
    column->addLayout(heading);

    m_dayStack = new QStackedWidget(this);
    auto* spinnerBox = new QWidget(m_dayStack);
    auto* spinnerRow = new QHBoxLayout(spinnerBox);
    spinnerRow->addWidget(new KitSpinner(28, AppColors::primary(), 3, spinnerBox), 0, Qt::AlignCenter);
    spinnerBox->setMinimumHeight(px(120));
    // The spinner is page 0 and the days are page 1. refreshDays selects them by number, so the
    // order of the two addWidget calls matters.
    m_dayStack->addWidget(spinnerBox);
    auto* daysBox = new QWidget(m_dayStack);
    auto* days = new QVBoxLayout(daysBox);
    days->setContentsMargins(0, 0, 0, 0);
    days->setSpacing(px(8));
    for (int day = 1; day <= 7; ++day) {
        auto* row = new QHBoxLayout();
        row->setSpacing(px(8));
        QLabel* label = ui::text(AppLang::tArgs(QStringLiteral("Giorno {n}"), {{QStringLiteral("n"), day}}),
                                 ui::TextStyle::of(13, 500, ClientColors::textSecondary()), daysBox);
        label->setFixedWidth(px(64));
        row->addWidget(label);
        auto* field = new LibraryDayPickerField(std::nullopt, [this, day] { pickDay(day); }, daysBox);
        field->setObjectName(QStringLiteral("splitDay%1").arg(day));
        // Appended in day order, so day n sits at index n - 1: day 3 is m_days.at(2) in
        // refreshDays and in dayField.
        m_days.append(field);
        row->addWidget(field, 1);
        days->addLayout(row);
    }
    m_dayStack->addWidget(daysBox);
    column->addWidget(m_dayStack);

    // The buttons get no parent here because they are not part of this form's layout;
    // showSplitEditSheet hands them to the dialog box.
    m_cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [this] { OverlayRoute::pop(this); });
    m_cancel->setObjectName(QStringLiteral("splitEditCancel"));
    m_save = new AppActionButton(AppLang::t(QStringLiteral("Salva")), [this] { save(); }, AppActionVariant::primary);
    m_save->setObjectName(QStringLiteral("splitEditSave"));
    m_save->setIcon(AppIcons::tickCircle);
    // Must come after the loop above, since refreshDays indexes all seven fields. loadWorkouts
    // starts at once and its returned task is dropped, which leaves the coroutine running; without
    // a service it finishes before this constructor returns.
    refreshDays();
    loadWorkouts();
}

// Reads the fields as they are at the call. The form edits a full week, rest days included, so the
// day count is a fixed 7; other keys of m_split are not sent.
QJsonObject SplitEditSheet::saveBody() const {
    return {{"name", m_name->text().trimmed()},
            {"description", m_description->text().trimmed()},
            {"days_per_week", 7},
            {"schedule", writeSplitWeek(m_week)}};
}

void SplitEditSheet::refreshDays() {
    m_dayStack->setCurrentIndex(m_loading ? 0 : 1);
    for (int day = 1; day <= 7; ++day) m_days.at(day - 1)->setTitle(splitDayTitle(m_workouts, m_week.value(day)));
}

void SplitEditSheet::refreshActions() {
    m_cancel->setEnabledOverride(m_saving ? std::optional<bool>(false) : std::nullopt);
    m_save->setEnabledOverride(m_saving ? std::optional<bool>(false) : std::nullopt);
    m_save->setLabel(m_saving ? AppLang::t(QString::fromUtf8("Salvataggio…")) : AppLang::t(QStringLiteral("Salva")));
}

// No service and a failed request end alike: ok stays false, m_workouts stays empty and the days
// replace the spinner, so the form stays usable.
QCoro::Task<void> SplitEditSheet::loadWorkouts() {
    QPointer<SplitEditSheet> self(this);
    std::shared_ptr<TrainerService> service = m_service;
    QList<QJsonObject> loaded;
    bool ok = false;
    try {
        if (service) {
            loaded = co_await service->getWorkouts();
            ok = true;
        }
    } catch (...) {
    }
    if (!self) co_return;
    if (ok) m_workouts = loaded;
    m_loading = false;
    refreshDays();
}

void SplitEditSheet::pickDay(int day) { runPick(day); }

QCoro::Task<void> SplitEditSheet::runPick(int day) {
    QPointer<SplitEditSheet> self(this);
    const QString current = m_week.value(day);
    std::optional<QString> currentId;
    if (!current.isEmpty()) currentId = current;
    const std::optional<QString> picked = co_await pickWorkoutDialog(this, m_workouts, currentId);
    if (!self || !picked) co_return;
    // A cancelled picker has already returned above with the week untouched. Rest is stored as an
    // empty id, which the next runPick for that day turns back into "no current workout".
    m_week.insert(day, *picked == kRestPick ? QString() : *picked);
    refreshDays();
}

// A name of only spaces counts as empty, and the press then does nothing.
void SplitEditSheet::save() {
    if (m_saving || m_name->text().trimmed().isEmpty()) return;
    runSave();
}

QCoro::Task<void> SplitEditSheet::runSave() {
    QPointer<SplitEditSheet> self(this);
    // Set before the first wait, so a second press is stopped by the check in save().
    m_saving = true;
    refreshActions();
    // The body, id, service and callback are copied into locals so that the request and onSaved do
    // not depend on the sheet still being open.
    const QJsonObject body = saveBody();
    const QString id = json::textOf(m_split.value(QLatin1String("id")));
    std::shared_ptr<TrainerService> service = m_service;
    std::function<void()> onSaved = m_onSaved;
    try {
        co_await service->updateSplit(id, body);
    } catch (...) {
        const QString error = apiErrorText(std::current_exception());
        if (!self) co_return;
        m_saving = false;
        refreshActions();
        showAppToast(this, AppLang::tArgs(QStringLiteral("Errore: {e}"), {{QStringLiteral("e"), error}}), ToastOptions::errorIf(true));
        co_return;
    }
    if (onSaved) onSaved();
    // Checked again because the sheet may have gone during the request or inside onSaved. m_saving
    // stays true on this path, which keeps the buttons disabled while the dialog closes.
    if (self) OverlayRoute::pop(self);
}

QCoro::Task<void> showSplitEditSheet(QWidget* context, QJsonObject split, std::shared_ptr<TrainerService> service,
                                     std::function<void()> onSaved) {
    std::function<QWidget*(const DialogRoute<bool>&)> build = [split, service, onSaved](const DialogRoute<bool>&) -> QWidget* {
        auto* sheet = new SplitEditSheet(split, service, onSaved);
        AppDialogBoxOptions options;
        options.maxWidth = 520;
        options.actions = {sheet->cancelButton(), sheet->saveButton()};
        return new AppDialogBox(AppLang::t(QStringLiteral("Modifica Split")), sheet, options);
    };
    co_await showAppDialogBox<bool>(context, build);
}
