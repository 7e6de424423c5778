/*
 * Tracks running flows by appointment id in memory and leaves the payment's key and outcome to the
 * shared money-intent store, under a name built from that id. A caller brackets its work with
 * begin and end, takes the key before sending, and settles once the answer is definite.
 */
#include "providers/consultation_flows.h"

#include "providers/account_reset.h"
#include "providers/session_providers.h"
#include "services/money_intents.h"

ConsultationFlows::ConsultationFlows(std::shared_ptr<MoneyIntentStore> store)
    : m_store(store ? std::move(store) : std::make_shared<MoneyIntentStore>()) {}

bool ConsultationFlows::begin(const QString& appointmentId) {
    if (m_running.contains(appointmentId)) return false;
    m_running.insert(appointmentId);
    return true;
}

void ConsultationFlows::end(const QString& appointmentId) { m_running.remove(appointmentId); }

QString ConsultationFlows::paymentIntent(const QString& appointmentId) {
    return QStringLiteral("consultation-payment/") + appointmentId;
}

QString ConsultationFlows::paymentKey(const QString& appointmentId) { return m_store->begin(paymentIntent(appointmentId)).key; }

bool ConsultationFlows::hasUnsettledPayment(const QString& appointmentId) const {
    return m_store->contains(paymentIntent(appointmentId));
}

bool ConsultationFlows::paymentUnknown(const QString& appointmentId) const {
    // A payment whose flow is still running is pending rather than unknown, so this answers false
    // until end is called for the id.
    return MoneyIntentStore::unsettled(m_store->state(paymentIntent(appointmentId))) &&
           m_store->contains(paymentIntent(appointmentId)) && !m_running.contains(appointmentId);
}

void ConsultationFlows::settlePayment(const QString& appointmentId, bool paid) {
    // A refusal resolves the intent too; only a paid answer also enters m_paid.
    m_store->resolve(paymentIntent(appointmentId));
    if (paid) m_paid.insert(appointmentId);
}

const core::Provider<std::shared_ptr<ConsultationFlows>> consultationFlowsProvider(
    [](core::Ref& ref) { return std::make_shared<ConsultationFlows>(ref.read(moneyIntentsProvider)); },
    {.name = "consultationFlowsProvider"});

namespace consultation_flows_detail {
// The comma expression runs the registration during static initialization.
const bool consultationFlowsRegistered = (AccountReset::registerDataProvider(consultationFlowsProvider), true);
}  // namespace consultation_flows_detail
