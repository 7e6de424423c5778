#pragma once
// The CRM's payments-due banner: the renewals due or overdue for the gym's
// payment mode, under the console's header. The screen starts the loader
// with every load and places the banner's view in its slot; both read and
// write the screen's paymentsDue / paymentsDueHidden / paymentsDueGeneration.
// A tap on a row opens the client's record, "Gestisci" the renewals due
// (also the header's "Rinnovi da registrare"); the console reloads after
// either closes, so a payment recorded there leaves the banner.

#include <qcoro/qcorotask.h>

class OwnerCrmScreen;
class QWidget;

// Loads the renewals due (not awaited by the screen); only the newest load
// is applied and a failed one keeps the rows.
QCoro::Task<void> loadCrmPaymentsDue(OwnerCrmScreen& screen);
// The banner for the current state, or nullptr when there is nothing to show.
QWidget* buildCrmPaymentsDueBanner(OwnerCrmScreen& screen);
// The renewals due (panel or bottom sheet), then the console's forced reload.
QCoro::Task<void> openCrmRenewals(OwnerCrmScreen& screen);
