#pragma once
// One client's gym subscription, for the front desk and the owner ("Cliente"):
// the bucket and days left or past, plan, duration, dates, payment status,
// phone and e-mail, with the desk's actions: "Rinnova" (the renewal sheet),
// "Apri chat", "WhatsApp" (expired subscriptions with a phone: a win-back
// message whose link opens only through the web-link rule), the phone
// editor, and "Rimuovi dalla palestra" (typed-name confirmation; disabled
// while the removal runs).
//
//   co_await showSubscriptionDetailSheet(this, container, row, [&] { reload(); });
//
// Rights (the signed-in staff member's; owners hold all): renewal and
// removal need "sales" at edit, the phone "clients" at edit; without them
// the buttons are disabled. A saved phone is written back into the row and
// marks the subscription buckets stale; onRenewSuccess runs after a renewal
// and after a removal.

#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class QVBoxLayout;

namespace subscription_detail {
// "dd/MM/yyyy" of an ISO date or date-time (a date-time in local time); "-" for none; unreadable text unchanged.
QString _fmtDate(const QString& text);
// "-" absent, "Mensile" for 1, else "<n> mesi".
QString _durationLabel(const std::optional<int>& months);
// The pill's text: the bucket's label, then days left or past.
QString statusText(const QJsonObject& row);
// The first two characters of the name upper-cased (the whole name when shorter).
QString initials(const QString& name);
}  // namespace subscription_detail

class SubscriptionDetailSheet : public QWidget {
    Q_OBJECT
public:
    SubscriptionDetailSheet(core::ProviderContainer& container, QWidget* opener, QJsonObject row,
                            std::function<void()> onRenewSuccess, std::function<void(const QJsonObject&)> onRowChanged,
                            std::function<void()> close, QWidget* parent = nullptr);
    const QJsonObject& row() const { return m_row; }

    std::optional<QString> phone() const { return m_phone; }
    bool removing() const { return m_removing; }

    QCoro::Task<void> _editPhoneDialog();
    QCoro::Task<void> _confirmAndRemove();
    QCoro::Task<void> _openChat();
    QCoro::Task<void> _openWhatsApp();
    QCoro::Task<void> _openRenewal();

private:
    void rebuild();
    QWidget* _phoneEditableRow();

    core::ProviderContainer& m_container;
    QPointer<QWidget> m_opener;
    QJsonObject m_row;
    std::function<void()> m_onRenewSuccess;
    std::function<void(const QJsonObject&)> m_onRowChanged;
    std::function<void()> m_close;
    std::optional<QString> m_phone;
    bool m_removing = false;
    bool m_canSell = false;
    bool m_canEditClients = false;
    QVBoxLayout* m_body = nullptr;
};

// onRowChanged (optional) receives the row after a phone change, for an opener that keeps its own copy.
QCoro::Task<void> showSubscriptionDetailSheet(QWidget* context, core::ProviderContainer& container, QJsonObject row,
                                              std::function<void()> onRenewSuccess,
                                              std::function<void(const QJsonObject&)> onRowChanged = {});
