#pragma once
// The spreadsheet client import from the file dialog to the result: a CSV,
// XLSX or XLS file (at most 20 MB: a larger one is refused before any
// upload) goes to the backend for a preview ("?all_rows=true"), the row
// picker and the plans step choose whom to import and what to do with the
// file's plans, and the same bytes go again with "selected_rows",
// "update_existing", "respect_status_column=false" and, when not empty,
// "plan_map". Both uploads and the AI filter go through the REST client's
// own HTTP connection (its headers and error handling), with the time-outs
// 180 s (preview), 900 s (import) to receive and 120 s to send. When the
// import created plans, the dashboard bundle and both plan lists are
// invalidated. Every failure ends in a toast; the caller's onDone gets the
// import's reply.
//
// Callers: the owner CRM header, the staff desk (quick action and wide
// layout) and the staff settings.

#include <QJsonObject>
#include <QString>
#include <functional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class QWidget;

namespace client_import_flow {
inline constexpr qint64 kMaxFileBytes = 20LL * 1024 * 1024;
inline constexpr int kPreviewReceiveMs = 180000;
inline constexpr int kImportReceiveMs = 900000;
inline constexpr int kSendMs = 120000;
}  // namespace client_import_flow

QCoro::Task<void> runClientImportFlow(QWidget* context, core::ProviderContainer& container,
                                      std::function<QCoro::Task<void>(QJsonObject)> onDone,
                                      std::function<void(bool)> onBusy = {});
QCoro::Task<void> showClientImportResultDialog(QWidget* context, QJsonObject response);
// The start of the staff screens (the desk's quick action and wide layout,
// the settings): the staff member list is reloaded, so the desk register
// shows the new clients, then the result shows.
QCoro::Task<void> runStaffClientImport(QWidget* context, core::ProviderContainer& container);
// The progress dialog (no way to close it by hand); answers its closer, which works once.
std::function<void()> _showProgress(QWidget* context, const QString& title, const QString& text);
