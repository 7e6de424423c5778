#pragma once
// The kit's date range picker: the start day, then the end day (never
// before the start), each on the program's date picker with its headline;
// none when either is cancelled.
//
//   AppDateRangePickerOptions o{first, last, {from, to}};
//   const auto range = co_await showAppDateRangePicker(this, o);

#include <QDate>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

class QWidget;

struct AppDateRangePickerOptions {
    QDate first;  // the earliest day offered
    QDate last;   // the latest day offered
    std::pair<QDate, QDate> initial;
};

// The start's and end's help texts read "Dal giorno" and "Al giorno"; the buttons "Annulla" and "OK".
QCoro::Task<std::optional<std::pair<QDate, QDate>>> showAppDateRangePicker(QWidget* context, AppDateRangePickerOptions options);
