/*
 * Runs two single-date dialogs in a row and joins their answers, the first answer becoming the
 * lower bound of the second dialog.
 */
#include "widgets/date_range_picker.h"

#include "widgets/date_picker.h"

#include <QPointer>
#include <QWidget>

QCoro::Task<std::optional<std::pair<QDate, QDate>>> showAppDateRangePicker(QWidget* context, AppDateRangePickerOptions options) {
    QPointer<QWidget> alive(context);
    AppDatePickerOptions start{options.first, options.last, options.initial.first, QStringLiteral("Dal giorno"), {}, QStringLiteral("OK")};
    QCoro::Task<std::optional<QDate>> picking = showAppDatePicker(context, start);
    const std::optional<QDate> from = co_await std::move(picking);
    // The context widget may be destroyed while the dialog is open; the QPointer is then null and
    // no second dialog opens.
    if (!from || !alive) co_return std::nullopt;
    // With an initial range of 1 to 5 March and a start of 10 March, the second dialog begins on
    // 10 March.
    const QDate endInitial = options.initial.second < *from ? *from : options.initial.second;
    AppDatePickerOptions end{*from, options.last, endInitial, QStringLiteral("Al giorno"), {}, QStringLiteral("OK")};
    QCoro::Task<std::optional<QDate>> pickingEnd = showAppDatePicker(alive.data(), end);
    const std::optional<QDate> to = co_await std::move(pickingEnd);
    if (!to || !alive) co_return std::nullopt;
    co_return std::pair{*from, *to};
}
