// The invited person's views that the notification list opens by name
// through the surface openers ("GymInviteSheet": a "gym_invite_received"
// entry; "PaymentMethodPickerSheet": a "gym_invite_paperwork_done" entry),
// each with the invitation id under "inviteId". Their toasts after closing
// go to the root navigator's window.

#include "core/navigator_key.h"
#include "screens/shell/page_registry.h"
#include "widgets/gym/gym_invite_sheets.h"

namespace {

const bool kGymInviteSurfacesRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("GymInviteSheet"), [](const PageArgs& args) -> QWidget* {
        return new GymInviteSheet(args.container, globalNavigatorKey().currentWidget(),
                                  args.values.value(QStringLiteral("inviteId")).toString());
    });
    PageRegistry::registerPage(QStringLiteral("PaymentMethodPickerSheet"), [](const PageArgs& args) -> QWidget* {
        return new PaymentMethodPickerSheet(args.container, globalNavigatorKey().currentWidget(),
                                            args.values.value(QStringLiteral("inviteId")).toString());
    });
    return true;
}();

}  // namespace
