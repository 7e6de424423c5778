// The week page under its page names: "WeekSchedulePage", and
// "WeekScheduleSheet" for the openers that show it as a surface.

#include "screens/shell/page_registry.h"
#include "widgets/booking/week_schedule_sheet.h"

namespace {

const bool weekScheduleRegistered = [] {
    for (const char* name : {"WeekSchedulePage", "WeekScheduleSheet"})
        PageRegistry::registerPage(QString::fromLatin1(name),
                                   [](const PageArgs& args) -> QWidget* { return new WeekSchedulePage(args.container); });
    return true;
}();

}  // namespace
