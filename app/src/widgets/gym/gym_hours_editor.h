#pragma once
// The dialog "Orari di Apertura": for each day of the week open or closed
// and from when to when. The caller saves: the editor checks the week, hands
// it to `onSave`, waits for it, and closes with the week only when that
// succeeded; a refused save keeps the dialog and its edits, with the reason.
//
//   const auto saved = co_await showGymHoursEditor(this, current, [service](GymWeek w) { ... });

#include "models/gym_hours.h"

#include <QString>
#include <QTime>
#include <exception>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace gym_hours_editor {

// Seven open days from 09:00 to 21:00.
GymWeek defaultWeek();
// "HH:MM" as a time: two parts at ":" that both read as integers (no range check); else none.
std::optional<QTime> parseTimeOfDay(const std::optional<QString>& text);
// Hours and minutes, each padded to two digits ("07:05").
QString formatTimeOfDay(int hour, int minute);
// The first open day (from Monday) whose closing is not after its opening
// ("00:00" as closing is the midnight that ends the day), or whose times
// cannot be read: "Lunedì: la chiusura deve essere dopo l'apertura". None
// when every open day passes.
std::optional<QString> firstInvalidDay(const GymWeek& week);
// Every day takes Monday's flag and times, keeping its own day number.
GymWeek appliedToAll(const GymWeek& week);
// The day switched on (its times, else 09:00 and 21:00) or off (times kept).
GymDayHours switchedDay(const GymDayHours& day, bool open);
// The reply's non-empty "detail", else "Errore durante il salvataggio degli orari. Riprova.".
QString friendlySaveError(std::exception_ptr error);

}  // namespace gym_hours_editor

using GymHoursSave = std::function<QCoro::Task<void>(GymWeek)>;

// None when closed without saving (Annulla, the close button, a tap outside).
QCoro::Task<std::optional<GymWeek>> showGymHoursEditor(QWidget* context, std::optional<GymWeek> current, GymHoursSave onSave);
