// The gym-membership surfaces that other screens open by name through the
// surface openers ("QrAccessDialog": the client's quick action "qr" and the
// key button of the narrow home's top bar).

#include "screens/page_registry.h"
#include "widgets/qr_access_dialog.h"

namespace {

const bool kMembershipSurfacesRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("QrAccessDialog"),
                               [](const PageArgs& args) { return buildQrAccessDialogBox(args.container); });
    return true;
}();

}  // namespace
