// The professional's requests and payments as the openers show them by name
// ("TrainerRequestsScreen", with "docked"): the side panel's Requests tab on
// wide windows, a page pushed on the root navigator otherwise.

#include "screens/shell/page_registry.h"
#include "widgets/pro/trainer_requests_panel.h"

namespace {

const bool kRequestsSurfaceRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("TrainerRequestsScreen"), [](const PageArgs& args) -> QWidget* {
        return new TrainerRequestsScreen(args.container, args.values.value(QStringLiteral("docked"), true).toBool());
    });
    return true;
}();

}  // namespace
