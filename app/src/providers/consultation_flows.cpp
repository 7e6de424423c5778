#include "providers/consultation_flows.h"

#include "providers/account_reset.h"
#include "utils/idempotency_key.h"

bool ConsultationFlows::begin(const QString& appointmentId) {
    if (m_running.contains(appointmentId)) return false;
    m_running.insert(appointmentId);
    return true;
}

void ConsultationFlows::end(const QString& appointmentId) { m_running.remove(appointmentId); }

QString ConsultationFlows::paymentKey(const QString& appointmentId) {
    auto it = m_paymentKeys.find(appointmentId);
    if (it == m_paymentKeys.end()) it = m_paymentKeys.insert(appointmentId, generateIdempotencyKey());
    return *it;
}

void ConsultationFlows::settlePayment(const QString& appointmentId, bool paid) {
    m_paymentKeys.remove(appointmentId);
    if (paid) m_paid.insert(appointmentId);
}

const core::Provider<std::shared_ptr<ConsultationFlows>> consultationFlowsProvider(
    [](core::Ref&) { return std::make_shared<ConsultationFlows>(); }, {.name = "consultationFlowsProvider"});

namespace consultation_flows_detail {
const bool consultationFlowsRegistered = (AccountReset::registerDataProvider(consultationFlowsProvider), true);
}  // namespace consultation_flows_detail
