#pragma once
// The renewals due: memberships overdue, due today or within 14 days, each
// recorded inline in two steps (how it was paid, then "Pagamento ricevuto")
// with the applicable offer, and its receipt offered over the window (the
// list reloads at once, so the row that recorded it is gone by then).
//
// Each renewal is the member's money intent in the session's store
// ("renewal/<client>", the one the renewal sheet uses too): one key made at
// the first "Pagamento ricevuto" and kept through "Indietro", "Annulla",
// another method or offer, a reload of the list and a restart, until the
// backend confirmed or refused it. While it is on the wire nothing closes
// the panel. A lost reply (no answer, a time-out, a 5xx) shows the row as
// "Esito non confermato" with "Verifica", which reads the member's payments
// for it and never sends it again; only a renewal shown as not recorded is
// offered again, with its key.
//
//   co_await showRenewalsDueSheet(this, container);  // panel beside the sidebar on wide windows

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class MoneyIntentStore;
class QHBoxLayout;
class QVBoxLayout;

namespace core {
class ProviderContainer;
}

namespace renewals_due {

// "overdue" red, "today" yellow, any other green.
QColor bucketColor(const QString& bucket);
// "Contanti", "POS bancario", "Bonifico", "Carta (manuale)", "QR / online"; any other code in capitals.
QString methodLabel(const QString& code);
// "5 mar 2025" as written; "—" when absent or unreadable.
QString rowDate(const QJsonValue& value);
// The panel's width beside the sidebar: window − sidebar − 64, held within 360..520.
double panelWidth(double windowWidth, double sidebarWidth);
// A window wider than this shows the panel; a narrower one the bottom sheet.
inline constexpr double kPanelFromWidth = 900;

}  // namespace renewals_due

class RenewalsDueRow;

class RenewalsDueBody : public QWidget {
    Q_OBJECT
public:
    RenewalsDueBody(core::ProviderContainer& container, bool panel, QWidget* parent = nullptr);

    bool loading() const { return m_loading; }
    std::optional<QString> error() const { return m_error; }
    std::optional<QJsonObject> data() const { return m_data; }
    QCoro::Task<void> _load();

private:
    void rebuild();
    core::ProviderContainer& m_container;
    bool m_panel;
    bool m_loading = true;
    std::optional<QString> m_error;
    std::optional<QJsonObject> m_data;
    QVBoxLayout* m_column = nullptr;
    int m_generation = 0;
};

// One due renewal with its inline recording.
class RenewalsDueRow : public QWidget {
    Q_OBJECT
public:
    RenewalsDueRow(core::ProviderContainer& container, QJsonObject row, std::function<void()> onRecorded, QWidget* parent = nullptr);

    bool expanded() const { return m_expanded; }
    bool busy() const { return m_busy; }
    // The renewal was sent and its outcome is not known ("Esito non confermato").
    bool unconfirmed() const;
    std::optional<QString> method() const { return m_method; }
    qint64 amountCents() const { return m_amountCents; }
    std::optional<QString> offerId() const { return m_offerId; }

    void toggle();
    QCoro::Task<void> _prepare(QString method);
    QCoro::Task<void> _commit();
    // "Verifica" of a renewal whose outcome is not known.
    QCoro::Task<void> _verify();
    void back();

private:
    void rebuild();
    void setBusy(bool busy);
    QString intentName() const;
    QCoro::Task<void> printReceipt(QPointer<QWidget> over, QJsonObject reply);
    core::ProviderContainer& m_container;
    QJsonObject m_row;
    std::function<void()> m_onRecorded;
    bool m_busy = false;
    bool m_expanded = false;
    std::optional<QString> m_method;
    qint64 m_amountCents = 0;
    std::optional<QString> m_offerId;
    std::shared_ptr<MoneyIntentStore> m_intents;
    QVBoxLayout* m_column = nullptr;
};

QCoro::Task<void> showRenewalsDueSheet(QWidget* context, core::ProviderContainer& container);
