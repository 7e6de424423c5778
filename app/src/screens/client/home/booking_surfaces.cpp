// The client's booking views, opened by name through the surface openers:
// "BookAppointmentSheet" (the quick action "book_appointment", the
// dashboard's booking buttons, the calendar, banner offers with an
// "offerId"), "CourseBookingSheet" (the course agenda) and
// "FacilityBookingSheet" (the facility booking).

#include "screens/shell/page_registry.h"
#include "widgets/booking/book_appointment_sheet.h"
#include "widgets/booking/course_booking_sheet.h"
#include "widgets/booking/facility_booking_sheet.h"

#include <QVariant>

namespace {

const bool kBookingSurfacesRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("BookAppointmentSheet"), [](const PageArgs& args) -> QWidget* {
        const QVariant offer = args.values.value(QStringLiteral("offerId"));
        std::optional<QString> offerId;
        if (offer.isValid() && !offer.toString().isEmpty()) offerId = offer.toString();
        return new BookAppointmentContent(args.container, offerId);
    });
    PageRegistry::registerPage(QStringLiteral("CourseBookingSheet"),
                               [](const PageArgs& args) -> QWidget* { return new CourseAgendaView(args.container); });
    PageRegistry::registerPage(QStringLiteral("FacilityBookingSheet"),
                               [](const PageArgs& args) -> QWidget* { return new FacilityBookingFlow(args.container); });
    return true;
}();

}  // namespace
