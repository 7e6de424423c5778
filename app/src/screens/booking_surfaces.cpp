// The client's appointment booking wizard, opened by name through the
// surface openers ("BookAppointmentSheet": the quick action
// "book_appointment", the dashboard's booking buttons, the calendar, banner
// offers with an "offerId").

#include "screens/page_registry.h"
#include "widgets/booking/book_appointment_sheet.h"

#include <QVariant>

namespace {

const bool kBookingSurfacesRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("BookAppointmentSheet"), [](const PageArgs& args) -> QWidget* {
        const QVariant offer = args.values.value(QStringLiteral("offerId"));
        std::optional<QString> offerId;
        if (offer.isValid() && !offer.toString().isEmpty()) offerId = offer.toString();
        return new BookAppointmentContent(args.container, offerId);
    });
    return true;
}();

}  // namespace
