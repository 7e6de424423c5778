#pragma once
// The row groups of the client's "Abbonamenti" page, each loading its own
// data: the gym membership (GymSubscriptionRows: "Gestisci" opens the gym
// subscription sheet, "Esci" leaves the gym), the plans bought from
// professionals (TrainerSubscriptionRows: profile, cancel through the
// blocking cancel flow, reactivate) and the receipts of payments made in the
// app (ReceiptRows: five, then "Mostra tutte (n)"; "Apri" opens a receipt's
// page in the browser). A first load that fails says so with "Riprova"; a
// reload that fails keeps the rows shown.
//
//   page->addWidget(new GymSubscriptionRows(container));

#include <QColor>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QVBoxLayout;
namespace core {
class ProviderContainer;
}
struct ClientProfile;

namespace subscription_text {
// The calendar day written at the start of an ISO date or date-time
// ("2026-05-04", "2026-05-04T10:00:00Z"), without any time-zone conversion;
// none for none, empty or unreadable texts.
std::optional<QDate> writtenDate(const std::optional<QString>& text);
// That day as "4 maggio 2026" (English month names in English).
std::optional<QString> date(const std::optional<QString>& text);
// The failed reply's "detail", else the fallback.
QString detail(std::exception_ptr error, const QString& fallback);
// A gym plan's price: "€49,00 al mese" ("all'anno", "a settimana", nothing
// for other intervals); none when "price" is not a number.
std::optional<QString> gymPlanPrice(const QJsonObject& plan);
// A receipt's amount from "amount_cents": "€12,50", "USD 12,50"; none when
// not an integer.
std::optional<QString> receiptAmount(const QJsonObject& receipt);
}  // namespace subscription_text

// The amber of scheduled ends and waiting payments, readable on the light look too.
QColor subscriptionAmber();

// One line of the groups: the title with the subtitle under it, a trailing
// view, then the action buttons.
class SubscriptionRow : public QWidget {
    Q_OBJECT
public:
    struct Action {
        QString label;  // Italian; translated when shown
        std::function<void()> onPressed;
        bool danger = false;
    };
    SubscriptionRow(const QString& title, const std::optional<QString>& subtitle, std::optional<QColor> subtitleColor,
                    QWidget* trailing, const QList<Action>& actions, QWidget* parent = nullptr);
};

class GymSubscriptionRows : public QWidget {
    Q_OBJECT
public:
    explicit GymSubscriptionRows(core::ProviderContainer& container, QWidget* parent = nullptr);
    QCoro::Task<void> _load(QString gymId);
    QCoro::Task<void> _leave(ClientProfile profile);
    int loads() const { return m_loads; }

private:
    void rebuild();
    void requestRebuild();

    core::ProviderContainer& m_container;
    QVBoxLayout* m_column;
    std::optional<QJsonObject> m_subscription;
    bool m_loaded = false;
    bool m_loadedOnce = false;  // a load succeeded
    std::optional<QString> m_lastGymId;
    bool m_rebuildQueued = false;
    int m_loads = 0;
};

class TrainerSubscriptionRows : public QWidget {
    Q_OBJECT
public:
    explicit TrainerSubscriptionRows(core::ProviderContainer& container, QWidget* parent = nullptr);
    QCoro::Task<void> _load();
    QCoro::Task<void> _cancel(QJsonObject subscription);
    QCoro::Task<void> _resume(QJsonObject subscription);

private:
    void rebuild();

    core::ProviderContainer& m_container;
    QVBoxLayout* m_column;
    std::optional<QList<QJsonObject>> m_subscriptions;
    bool m_failed = false;
};

class ReceiptRows : public QWidget {
    Q_OBJECT
public:
    explicit ReceiptRows(core::ProviderContainer& container, QWidget* parent = nullptr);
    QCoro::Task<void> _load();
    void _open(const QString& link);

private:
    void rebuild();

    core::ProviderContainer& m_container;
    QVBoxLayout* m_column;
    std::optional<QList<QJsonObject>> m_receipts;
    bool m_failed = false;
    bool m_showAll = false;
};
