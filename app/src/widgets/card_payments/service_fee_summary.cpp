/*
 * Draws the rows of an amount to be paid and adds fee and total once a quote arrives. The
 * constructor and configure set m_config, _load asks for the quote and moves m_state, and rebuild
 * redraws everything from those fields. Each load takes a new number from m_generation, so only
 * the answer to the latest question is kept.
 */
#include "widgets/card_payments/service_fee_summary.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "utils/number_text.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <cstdlib>

namespace {

// One line with the label on the left and the value pushed to the right. The strong style marks
// the total.
QWidget* serviceFeeRow(const QString& name, const QString& label, const QString& value, bool strong) {
    auto* row = new QWidget();
    row->setObjectName(name);
    const ui::TextStyle style = strong ? ui::TextStyle::of(14.5, 700, ClientColors::textPrimary())
                                       : ui::TextStyle::of(13.5, 500, ClientColors::textSecondary());
    QLabel* left = ui::text(label, style);
    left->setObjectName(QStringLiteral("serviceFeeLabel"));
    QLabel* right = ui::text(value, style);
    right->setObjectName(QStringLiteral("serviceFeeValue"));
    row->setLayout(ui::hbox({left, ui::stretch(), ui::gap(12), right}));
    return row;
}

}  // namespace

QString serviceFeeEuro(qint64 cents) {
    return number_text::price(cents);
}

ServiceFeeSummary::ServiceFeeSummary(core::ProviderContainer& container, ServiceFeeConfig config, QWidget* parent)
    : QWidget(parent), m_container(container), m_config(std::move(config)) {
    setObjectName(QStringLiteral("serviceFeeSummary"));
    m_rows = new QVBoxLayout(this);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(px(6));
    // Comes last because _load redraws at once and needs m_rows.
    _load();
}

void ServiceFeeSummary::configure(ServiceFeeConfig config) {
    // Compared before m_config is overwritten. A change of label or of the price row alone keeps
    // the quote and just redraws.
    const bool reload = config.amountCents != m_config.amountCents || config.gymId != m_config.gymId ||
                        config.professionalId != m_config.professionalId;
    m_config = std::move(config);
    if (reload) {
        _load();
        return;
    }
    rebuild();
}

QCoro::Task<void> ServiceFeeSummary::_load() {
    // If configure starts load 2 while load 1 is waiting, the first reply holds 1, finds
    // m_generation at 2 and is dropped.
    const quint64 generation = ++m_generation;
    ++m_loads;
    // The old quote goes before the redraw, so a new price never stands beside the previous total.
    m_quote.reset();
    m_state = State::loading;
    rebuild();
    QPointer<ServiceFeeSummary> self(this);
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    // A copy, since m_config can change during the wait.
    const ServiceFeeConfig asked = m_config;
    std::optional<ServiceFeeQuote> quote;
    try {
        QCoro::Task<ServiceFeeQuote> request = service->serviceFeeQuote(asked.amountCents, asked.gymId, asked.kind, asked.professionalId);
        quote = co_await std::move(request);
    } catch (...) {
        // Any error ends as an empty quote, which becomes State::failed below.
        quote.reset();
    }
    // A reply for an earlier configuration is dropped.
    if (!self || generation != m_generation) co_return;
    m_quote = quote;
    m_state = quote ? State::quoted : State::failed;
    rebuild();
}

void ServiceFeeSummary::rebuild() {
    ui::clear(m_rows);
    if (m_config.showPriceRow)
        m_rows->addWidget(serviceFeeRow(QStringLiteral("serviceFeePrice"), AppLang::t(m_config.priceLabel),
                                 serviceFeeEuro(m_config.amountCents), false));
    if (m_quote) {
        // When the gym pays the fee its row is left out; the total still comes from the quote and
        // is not added up here.
        if (!m_quote->gymPays())
            m_rows->addWidget(serviceFeeRow(QStringLiteral("serviceFeeFee"), AppLang::t(QStringLiteral("Commissione di servizio")),
                                     serviceFeeEuro(m_quote->clientFeeCents), false));
        auto* line = new TintedBox({ClientColors::border(), QColor(), 0, 0});
        line->setFixedHeight(1);
        m_rows->addWidget(line);
        m_rows->addWidget(serviceFeeRow(QStringLiteral("serviceFeeTotal"), AppLang::t(QStringLiteral("Totale")),
                                 serviceFeeEuro(m_quote->totalCents), true));
    } else if (m_state == State::failed) {
        QLabel* note = ui::text(AppLang::t(QStringLiteral(
                                    "Il totale, con l'eventuale commissione di servizio, lo vedi nella pagina di pagamento.")),
                                ui::TextStyle::of(12, 400, ClientColors::textTertiary()));
        note->setObjectName(QStringLiteral("serviceFeeNote"));
        note->setWordWrap(true);
        m_rows->addWidget(note);
    }
}
