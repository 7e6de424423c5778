#pragma once
// A photo taken with a phone: the phone hand-off (widgets/phone_handoff) with
// the dialog "Foto dal Telefono", waiting for the status "uploaded". The
// photo's data comes back as the capture page uploaded it (callers judge
// it); none when cancelled or when the phone sent nothing.
//
//   const auto data = co_await showRemotePhotoSnapDialog(this, url, token, service);

#include "widgets/phone_handoff.h"

#include <QString>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class StaffService;

using RemotePhotoSnapView = PhoneHandoffView;

QCoro::Task<std::optional<QString>> showRemotePhotoSnapDialog(QWidget* context, QString url, QString token,
                                                              std::shared_ptr<StaffService> service);
