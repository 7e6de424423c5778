// What the front desk adds to a member's record (widgets/client_record/
// client_full_details_sheet): the renewal sheet behind "Rinnova" and the
// member's payments with their receipts, registered when the program loads.

#include "widgets/client_record/client_full_details_sheet.h"
#include "widgets/desk/payments_detail_sheet.h"
#include "widgets/desk/renewal_sheet.h"

namespace {

const bool kDeskRecordActionsRegistered = [] {
    ClientRecordDeskActions actions;
    actions.renew = [](QWidget* context, core::ProviderContainer& container, QString clientId, QString clientName,
                       std::optional<QString> planId, std::function<void()> onDone) {
        return showRenewalSheet(context, container, std::move(clientId), std::move(clientName), std::move(planId),
                                std::move(onDone));
    };
    actions.payments = [](QWidget* context, core::ProviderContainer& container, QString clientId, QString clientName) {
        return showMemberPaymentsSheet(context, container, std::move(clientId), std::move(clientName));
    };
    setClientRecordDeskActions(std::move(actions));
    return true;
}();

}  // namespace
