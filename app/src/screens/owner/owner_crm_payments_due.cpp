/*
 * Advances the screen's payments-due generation on each load and builds no banner view.
 */
#include "screens/owner/owner_crm_payments_due.h"

#include "screens/owner/owner_crm_screen.h"

QCoro::Task<void> loadCrmPaymentsDue(OwnerCrmScreen& screen) {
    ++screen.paymentsDueGeneration();
    co_return;
}

QWidget* buildCrmPaymentsDueBanner(OwnerCrmScreen&) { return nullptr; }
