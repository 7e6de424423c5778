#pragma once
// The price block a client sees before paying online: the price, the
// service fee the client pays on top of it and the total, as the backend
// quotes them for the amount and the gym or professional being paid
// (ClientService::serviceFeeQuote). While the quote loads only the price
// row shows; when it cannot be had a note says the total is on the payment
// page. A new configuration asks again only when the amount, the gym or the
// professional changed.

#include "services/service_fee_quote.h"

#include <QString>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace core {
class ProviderContainer;
}

struct ServiceFeeConfig {
    qint64 amountCents = 0;
    std::optional<QString> gymId;
    std::optional<QString> professionalId;
    QString priceLabel;  // Italian; translated when shown
    bool showPriceRow = true;
    std::optional<QString> kind;  // e.g. "trainer_plan"
};

class ServiceFeeSummary : public QWidget {
    Q_OBJECT
public:
    enum class State { loading, quoted, failed };

    ServiceFeeSummary(core::ProviderContainer& container, ServiceFeeConfig config, QWidget* parent = nullptr);

    void configure(ServiceFeeConfig config);
    const ServiceFeeConfig& config() const { return m_config; }
    State state() const { return m_state; }
    std::optional<ServiceFeeQuote> quote() const { return m_quote; }
    // Quotes asked since the block was made.
    int loads() const { return m_loads; }

private:
    QCoro::Task<void> _load();
    void rebuild();

    core::ProviderContainer& m_container;
    ServiceFeeConfig m_config;
    State m_state = State::loading;
    std::optional<ServiceFeeQuote> m_quote;
    quint64 m_generation = 0;
    int m_loads = 0;
    QVBoxLayout* m_rows = nullptr;
};

// The block's money text: 2500 cents give "25,00 €".
QString serviceFeeEuro(qint64 cents);
