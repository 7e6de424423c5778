#pragma once
// A short notice for code below the UI (providers, services) that has no
// view: the toast kit registers the one presenter when the library loads, so
// such code never includes the widgets. Without a presenter nothing is shown.
// UI thread only.

#include <QString>
#include <functional>

namespace core {

using NoticePresenter = std::function<void(const QString& message, bool isError)>;

// Replaces the presenter (an empty one shows nothing); answers the previous one.
NoticePresenter setNoticePresenter(NoticePresenter presenter);
// Shows the message through the presenter (translate it beforehand).
void showGlobalNotice(const QString& message, bool isError = false);

}  // namespace core
