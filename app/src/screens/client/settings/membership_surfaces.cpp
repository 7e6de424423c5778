// The gym-membership surfaces that other screens open by name through the
// surface openers ("QrAccessDialog": the client's quick action "qr" and the
// key button of the narrow home's top bar; "GymDiscoveryScreen": the
// community feed's "Trova una palestra").

#include "screens/client/settings/gym_discovery_screen.h"
#include "screens/shell/page_registry.h"
#include "widgets/account/qr_access_dialog.h"

namespace {

const bool kMembershipSurfacesRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("QrAccessDialog"),
                               [](const PageArgs& args) { return buildQrAccessDialogBox(args.container); });
    PageRegistry::registerPage(QStringLiteral("GymDiscoveryScreen"),
                               [](const PageArgs& args) -> QWidget* { return new GymDiscoveryScreen(args.container); });
    return true;
}();

}  // namespace
