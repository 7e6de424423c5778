/*
 * Runs the phone hand-off with the photo setup and reduces its outcome to an optional string: the
 * data when the result's kind is data, nullopt for any other kind.
 */
#include "widgets/remote_photo_snap_dialog.h"

#include "services/staff_service.h"

QCoro::Task<std::optional<QString>> showRemotePhotoSnapDialog(QWidget* context, QString url, QString token,
                                                              std::shared_ptr<StaffService> service) {
    PhoneHandoffSetup spec = photoHandoffSetup(std::move(service), std::move(token));
    QCoro::Task<PhoneHandoffResult> dialog = showPhoneHandoffDialog(context, std::move(url), std::move(spec));
    const PhoneHandoffResult result = co_await std::move(dialog);
    if (result.kind != PhoneHandoffResult::Kind::data) co_return std::nullopt;
    co_return result.data;
}
