// The account sheets that other screens open by name through the surface
// openers ("FeedbackSheet": the quick action "report_bug").

#include "screens/shell/page_registry.h"
#include "widgets/account/feedback_sheet.h"

namespace {

const bool kAccountSurfacesRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("FeedbackSheet"),
                               [](const PageArgs& args) { return new FeedbackSheet(args.container, false); });
    return true;
}();

}  // namespace
