#pragma once
// The CRM's payments-due banner: the renewals due or overdue for the gym's
// payment mode, under the console's header. The screen starts the loader
// with every load and places the banner's view in its slot; both read and
// write the screen's paymentsDue / paymentsDueHidden / paymentsDueGeneration.
// Until the desk renewals are in the program the loader does nothing and
// the slot stays empty.

#include <qcoro/qcorotask.h>

class OwnerCrmScreen;
class QWidget;

// Loads the renewals due (not awaited by the screen).
QCoro::Task<void> loadCrmPaymentsDue(OwnerCrmScreen& screen);
// The banner for the current state, or nullptr when there is nothing to show.
QWidget* buildCrmPaymentsDueBanner(OwnerCrmScreen& screen);
