#pragma once
// What the nutritionist's agenda remembers about completing and paying its
// consultations between one opening of a consultation and the next:
// - a flow (completion or payment) runs at most once per consultation at a
//   time; while it runs, the consultation offers neither action;
// - a payment is an intent of the session's money intents
//   ("consultation-payment/<id>"): one idempotency key from its first request
//   until the backend gave a definite answer (a success or a refusal), kept
//   on disk, so a retry after a lost answer or a server error, even after a
//   restart, repeats the same charge instead of making a second one;
// - a payment whose outcome is not known offers "Verifica" (a read of the
//   agenda) instead of a new payment until the read settled it;
// - a consultation the backend confirmed as paid (or completed) offers that
//   action no more, even while the agenda's list still shows the older copy;
//   a confirmed payment keeps what the backend said it charged, when it did.

#include "core/provider.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

class MoneyIntentStore;

class ConsultationFlows {
public:
    // store: the session's money intents (none: a store of its own, in memory).
    explicit ConsultationFlows(std::shared_ptr<MoneyIntentStore> store = nullptr);

    // False (and nothing changes) when a flow already runs for the id.
    bool begin(const QString& appointmentId);
    void end(const QString& appointmentId);
    bool isRunning(const QString& appointmentId) const { return m_running.contains(appointmentId); }

    // The intent name of the consultation's payment.
    static QString paymentIntent(const QString& appointmentId);
    MoneyIntentStore* intents() const { return m_store.get(); }
    // The key of the consultation's unsettled payment, made on first use.
    QString paymentKey(const QString& appointmentId);
    bool hasUnsettledPayment(const QString& appointmentId) const;
    // Sent, and its outcome not known yet: "Verifica" before anything else.
    bool paymentUnknown(const QString& appointmentId) const;
    // The backend answered definitely: the next payment gets a new key.
    void settlePayment(const QString& appointmentId, bool paid);
    void markCompleted(const QString& appointmentId) { m_completed.insert(appointmentId); }

    bool confirmedPaid(const QString& appointmentId) const { return m_paid.contains(appointmentId); }
    // What the backend confirmed it charged for a paid consultation, in cents.
    void markCharged(const QString& appointmentId, qint64 cents) { m_charged.insert(appointmentId, cents); }
    std::optional<qint64> confirmedCharge(const QString& appointmentId) const {
        const auto it = m_charged.constFind(appointmentId);
        return it == m_charged.cend() ? std::nullopt : std::optional<qint64>(*it);
    }
    bool confirmedCompleted(const QString& appointmentId) const { return m_completed.contains(appointmentId); }

private:
    std::shared_ptr<MoneyIntentStore> m_store;
    QSet<QString> m_running;
    QSet<QString> m_paid;
    QSet<QString> m_completed;
    QHash<QString, qint64> m_charged;
};

// One per container; the account-change reset drops it with the agenda's data.
extern const core::Provider<std::shared_ptr<ConsultationFlows>> consultationFlowsProvider;
