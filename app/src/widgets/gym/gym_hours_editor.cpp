/*
 * Shows a week of opening hours as one editable row per day and hands the checked week to the
 * caller's save function. The functions in gym_hours_editor hold the rules and work on plain
 * values; the view keeps a working copy of the week, edits it and rebuilds its rows from it after
 * an edit. A save first checks the week, then awaits the caller, then stores the result and pops
 * the route. The week travels back to showGymHoursEditor through a shared optional, because the
 * route itself carries only a bool.
 */
#include "widgets/gym/gym_hours_editor.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"
#include "widgets/time_picker.h"
#include "utils/calendar_names.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QVBoxLayout>
#include <memory>

namespace gym_hours_editor {

GymWeek defaultWeek() {
    GymWeek week;
    // Days count from 0 for Monday to 6; the calendar names count from 1, so the view adds one.
    for (int d = 0; d < 7; ++d) week.append(GymDayHours{d, false, QStringLiteral("09:00"), QStringLiteral("21:00")});
    return week;
}

std::optional<QTime> parseTimeOfDay(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    const QStringList parts = text->split(QLatin1Char(':'));
    // Exactly two parts are needed: "9:30" and " 09 : 30" are read, while "09:30:00" (three parts)
    // and "09:" (empty minutes) give none.
    if (parts.size() != 2) return std::nullopt;
    bool okH = false;
    bool okM = false;
    const int h = parts[0].trimmed().toInt(&okH);
    const int m = parts[1].trimmed().toInt(&okM);
    if (!okH || !okM) return std::nullopt;
    // No range check: an out-of-range time reads as the minutes it stands for.
    QTime t(0, 0);
    // addSecs wraps at midnight, so "25:30" becomes 91800 seconds and reads as 01:30.
    return t.addSecs(qint64(h) * 3600 + qint64(m) * 60);
}

QString formatTimeOfDay(int hour, int minute) {
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

std::optional<QString> firstInvalidDay(const GymWeek& week) {
    for (const GymDayHours& day : week) {
        // The times kept on a closed day are not looked at, so they cannot block a save.
        if (day.closed) continue;
        const std::optional<int> open = gymTimeToMinutes(day.open);
        std::optional<int> close = gymTimeToMinutes(day.close);
        // Only the closing is lifted to the end of the day: 18:00 to 00:00 compares 1080 with 1440
        // and passes, and 00:00 to 00:00 is a full day. A closing past midnight, such as 20:00 to
        // 02:00, compares 1200 with 120 and is refused.
        if (close && *close == 0) close = 1440;
        // The missing values are tested first, so both optionals are set when they are compared.
        // Equal times fail too.
        if (!open || !close || *close <= *open)
            return dayNameIt(day.day, true) + QStringLiteral(": la chiusura deve essere dopo l'apertura");
    }
    return std::nullopt;
}

GymWeek appliedToAll(const GymWeek& week) {
    // first() needs at least one element, so an empty week goes back unchanged.
    if (week.isEmpty()) return week;
    const GymDayHours& monday = week.first();
    GymWeek out;
    for (const GymDayHours& day : week) out.append(GymDayHours{day.day, monday.closed, monday.open, monday.close});
    return out;
}

GymDayHours switchedDay(const GymDayHours& day, bool open) {
    GymDayHours out = day;
    out.closed = !open;
    if (open) {
        // Only a missing time is filled in: a day with opening 07:30 and no closing becomes 07:30
        // to 21:00.
        if (!out.open) out.open = QStringLiteral("09:00");
        if (!out.close) out.close = QStringLiteral("21:00");
    }
    return out;
}

QString friendlySaveError(std::exception_ptr error) {
    if (const std::optional<QString> detail = apiErrorDetail(error); detail && !detail->isEmpty()) return *detail;
    return QStringLiteral("Errore durante il salvataggio degli orari. Riprova.");
}

}  // namespace gym_hours_editor

namespace {

// The working copy of the week and its rows.
class GymHoursEditorView : public QWidget {
public:
    GymHoursEditorView(GymWeek week, GymHoursSave onSave, DialogRoute<bool> route, std::shared_ptr<std::optional<GymWeek>> result)
        : m_week(std::move(week)), m_onSave(std::move(onSave)), m_route(route), m_result(std::move(result)) {
        setObjectName(QStringLiteral("gymHoursEditor"));
        setFixedWidth(px(360));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(px(6));
        auto* top = new QHBoxLayout();
        top->addStretch(1);
        // This button lies outside m_rows, so it can rebuild the rows straight from its own
        // handler, which the switches cannot do.
        auto* all = new AppActionButton(QStringLiteral("Applica a tutti"), [this] {
            m_week = gym_hours_editor::appliedToAll(m_week);
            refresh();
        });
        all->setObjectName(QStringLiteral("gymHoursApplyAll"));
        all->setIcon(AppIcons::copy);
        all->setTone(AppColors::primary(), AppToneStyle::text);
        top->addWidget(all);
        column->addLayout(top);
        m_rows = new QVBoxLayout();
        m_rows->setSpacing(px(4));
        column->addLayout(m_rows);
        // Comes last because refresh() fills m_rows, which must exist by then.
        refresh();
    }

    const GymWeek& week() const { return m_week; }

    // The dialog can be closed while the caller's save is running, so after the wait the view is
    // reached only through `self`.
    QCoro::Task<void> save() {
        // A second tap on Salva during a running save does nothing; the flag is cleared again once
        // that save has ended, whether it worked or not.
        if (m_saving) co_return;
        QPointer<GymHoursEditorView> self(this);
        if (const std::optional<QString> bad = gym_hours_editor::firstInvalidDay(m_week)) {
            showAppToast(this, *bad);
            co_return;
        }
        // The same copy is saved and returned, so an edit made during the wait cannot make the
        // result differ from what was saved.
        const GymWeek copy = m_week;
        m_saving = true;
        std::optional<QString> failure;
        try {
            QCoro::Task<void> saved = m_onSave(copy);
            co_await std::move(saved);
        } catch (...) {
            // Only the text is made here; the toast and the flag wait until `self` has been
            // checked.
            failure = gym_hours_editor::friendlySaveError(std::current_exception());
        }
        if (!self) co_return;
        self->m_saving = false;
        if (failure) {
            showAppToast(self, *failure);
            co_return;
        }
        *self->m_result = copy;
        // The result is written before the pop, because the pop ends the wait in
        // showGymHoursEditor, which then reads it.
        self->m_route.pop(true);
    }

private:
    // A time button, told to a screen reader with its day and whether it
    // opens or closes it ("Lunedì, apertura 06:30").
    QWidget* timeChip(const QString& name, int dayIndex, bool opening, const QString& text, std::function<void()> onTap) {
        auto* chip = new KitTapRow(std::move(onTap));
        chip->setObjectName(name);
        chip->setAccessibleName(calendar_names::weekday(dayIndex + 1, AppLang::isEnglish(), calendar_names::Form::full,
                                                        calendar_names::Case::capitalised) +
                                QStringLiteral(", ") + AppLang::t(opening ? QStringLiteral("apertura") : QStringLiteral("chiusura")) +
                                QLatin1Char(' ') + text);
        chip->setProperty("timeText", text);
        chip->setLook(ClientColors::fg(0.06), ClientColors::fg(0.1), 8);
        auto* line = new QHBoxLayout(chip);
        line->setContentsMargins(px(10), px(5), px(10), px(5));
        QLabel* label = ui::text(text, ui::TextStyle::of(13, 600, ClientColors::textPrimary()));
        // Lets clicks on the text reach the chip, which holds the tap handler.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(label);
        return chip;
    }

    // Drops the rows and builds them anew from m_week. The handlers capture the day's index, not a
    // reference to the day, because the list may be replaced while they live.
    void refresh() {
        ui::clear(m_rows);
        for (int i = 0; i < m_week.size() && i < 7; ++i) {
            const GymDayHours& day = m_week.at(i);
            auto* row = new QWidget();
            row->setObjectName(QStringLiteral("gymHoursDay_%1").arg(i));
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, px(2), 0, px(2));
            line->setSpacing(px(8));
            QLabel* name = ui::text(calendar_names::weekday(i + 1, false, calendar_names::Form::abbreviated, calendar_names::Case::capitalised), ui::TextStyle::of(13, 700, ClientColors::textPrimary()));
            name->setFixedWidth(px(40));
            line->addWidget(name);
            if (day.closed) {
                QLabel* closed = ui::text(QStringLiteral("Chiuso"), ui::TextStyle::of(13, 500, ClientColors::textTertiary()));
                closed->setObjectName(QStringLiteral("gymHoursClosed"));
                line->addWidget(closed);
            } else {
                line->addWidget(timeChip(QStringLiteral("gymHoursOpen"), i, true, day.open.value_or(QStringLiteral("09:00")), [this, i] { pickTime(i, true); }));
                line->addWidget(ui::text(QStringLiteral("–"), ui::TextStyle::of(13, 500, ClientColors::textSecondary())));
                line->addWidget(timeChip(QStringLiteral("gymHoursClose"), i, false, day.close.value_or(QStringLiteral("21:00")), [this, i] { pickTime(i, false); }));
            }
            line->addStretch(1);
            auto* sw = new AppSwitch(!day.closed, row);
            sw->setObjectName(QStringLiteral("gymHoursSwitch"));
            sw->setOnToggled([this, i](bool on) {
                if (i >= m_week.size()) return;
                m_week[i] = gym_hours_editor::switchedDay(m_week.at(i), on);
                QPointer<GymHoursEditorView> self(this);
                // refresh() clears the row of the switch that is still running this handler, so it
                // is queued until the handler has returned.
                QMetaObject::invokeMethod(this, [self] {
                    if (self) self->refresh();
                }, Qt::QueuedConnection);
            });
            line->addWidget(sw);
            m_rows->addWidget(row);
        }
    }

    void pickTime(int index, bool opening) {
        // The lambda captures nothing and takes its values as parameters: a coroutine keeps its
        // parameters in its frame, while captures would be gone with the temporary lambda at the
        // first suspension.
        platform::runDetached([](QPointer<GymHoursEditorView> self, int index, bool opening) -> QCoro::Task<void> {
            if (!self || index >= self->m_week.size()) co_return;
            // This reference is used only before the wait, since the week can change while the
            // picker is open; afterwards the day is looked up again by index.
            const GymDayHours& day = self->m_week.at(index);
            const std::optional<QTime> current = gym_hours_editor::parseTimeOfDay(opening ? day.open : day.close);
            const QTime initial = current.value_or(opening ? QTime(9, 0) : QTime(21, 0));
            QCoro::Task<std::optional<QTime>> asked = showAppTimePicker(self, initial);
            const std::optional<QTime> chosen = co_await std::move(asked);
            // A picker left without a choice, or a view closed meanwhile, changes nothing.
            if (!self || !chosen || index >= self->m_week.size()) co_return;
            const QString text = gym_hours_editor::formatTimeOfDay(chosen->hour(), chosen->minute());
            // The order of the two times is checked on save, not here, so the user may pass
            // through an invalid pair while changing both.
            if (opening) self->m_week[index].open = text;
            else self->m_week[index].close = text;
            self->refresh();
        }(QPointer<GymHoursEditorView>(this), index, opening));
    }

    GymWeek m_week;
    GymHoursSave m_onSave;
    DialogRoute<bool> m_route;
    QVBoxLayout* m_rows = nullptr;
    bool m_saving = false;
    // Shared with showGymHoursEditor, so the saved week outlives the view.
    std::shared_ptr<std::optional<GymWeek>> m_result;
};

}  // namespace

QCoro::Task<std::optional<GymWeek>> showGymHoursEditor(QWidget* context, std::optional<GymWeek> current, GymHoursSave onSave) {
    // A week without exactly seven days is replaced as a whole by the default one; its days are
    // not merged in.
    GymWeek week = current && current->size() == 7 ? *current : gym_hours_editor::defaultWeek();
    auto result = std::make_shared<std::optional<GymWeek>>();
    std::function<QWidget*(const DialogRoute<bool>&)> build = [week, onSave, result](const DialogRoute<bool>& route) -> QWidget* {
        auto* editor = new GymHoursEditorView(week, onSave, route, result);
        auto* cancel = new AppActionButton(QStringLiteral("Annulla"), [route] { route.dismiss(); }, AppActionVariant::neutral);
        cancel->setObjectName(QStringLiteral("gymHoursCancel"));
        QPointer<GymHoursEditorView> ed(editor);
        auto* save = new AppActionButton(QStringLiteral("Salva"), [ed] {
            if (ed) platform::runDetached(ed->save());
        }, AppActionVariant::primary);
        save->setObjectName(QStringLiteral("gymHoursSave"));
        AppDialogBoxOptions box;
        box.actions = {cancel, save};
        box.maxWidth = 440;
        auto* dialog = new AppDialogBox(QStringLiteral("Orari di Apertura"), editor, box);
        dialog->setObjectName(QStringLiteral("gymHoursDialog"));
        return dialog;
    };
    QCoro::Task<std::optional<bool>> shown = showAppDialogBox<bool>(context, build);
    const std::optional<bool> done = co_await std::move(shown);
    // Only save() pops with true, and it fills `result` first, so past this line the week is
    // there.
    if (!done.value_or(false)) co_return std::nullopt;
    const std::optional<GymWeek> saved = *result;
    co_return saved;
}
