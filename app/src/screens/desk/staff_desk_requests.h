#pragma once
// What reaches the desk to settle, above the member list: personal-training
// pack requests paid in cash at the desk ("Incassato" / "Rifiuta"), member
// transfers from other gyms ("Approva" / "Rifiuta"), the count of pending
// outgoing invitations; and the join QR code of the gym (the backend base
// URL, "/join/" and the gym's code). While one pack request is decided every
// pack button waits; a transfer card is busy from the tap until its list is
// read again. "Incassato" asks first with the amount (widgets/desk/pt_pack_cash),
// sends the acceptance as a money intent and offers the payment's receipt
// once confirmed; an answer lost shows "Esito non confermato" on the card
// with "Verifica" instead of "Incassato". A list read makes its cards on a
// turn of its own, not on the turn it arrives in with the other lists.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class QVBoxLayout;

class PendingPackRequestsBanner : public QWidget {
    Q_OBJECT
public:
    explicit PendingPackRequestsBanner(core::ProviderContainer& container, QWidget* parent = nullptr);
    QList<QJsonObject> requests() const { return m_requests; }
    std::optional<QString> deciding() const { return m_deciding; }
    QCoro::Task<void> _load();
    QCoro::Task<void> _decide(QJsonObject request, bool accept);
    // "Verifica" of an acceptance whose outcome is not known.
    QCoro::Task<void> _verify(QJsonObject request);
    bool asking() const { return m_asking; }
    // "120,00": two decimals, a comma, no thousands separator.
    static QString price(const QJsonObject& request);

private:
    void rebuild();
    // A list read (at the sign-in with the other lists and the page's first
    // paint) makes the cards on a turn of its own (ui::oneATurn).
    void rebuildOnATurn();
    bool m_rebuildQueued = false;
    core::ProviderContainer& m_container;
    QList<QJsonObject> m_requests;
    std::optional<QString> m_deciding;
    bool m_asking = false;  // the "Incassato" question is open
    QVBoxLayout* m_column = nullptr;
};

class PendingTransfersBanner : public QWidget {
    Q_OBJECT
public:
    explicit PendingTransfersBanner(core::ProviderContainer& container, QWidget* parent = nullptr);
    bool isBusy(const QString& id) const { return m_busy.contains(id); }
    QCoro::Task<void> _decide(QJsonObject transfer, bool approve);

private:
    void rebuild();
    // A list read (at the sign-in with the other lists and the page's first
    // paint) makes the cards on a turn of its own (ui::oneATurn).
    void rebuildOnATurn();
    bool m_rebuildQueued = false;
    core::ProviderContainer& m_container;
    QList<QString> m_busy;
    QVBoxLayout* m_column = nullptr;
};

class OutgoingInvitesChip : public QWidget {
    Q_OBJECT
public:
    explicit OutgoingInvitesChip(core::ProviderContainer& container, QWidget* parent = nullptr);

private:
    void rebuild();
    // A list read (at the sign-in with the other lists and the page's first
    // paint) makes the cards on a turn of its own (ui::oneATurn).
    void rebuildOnATurn();
    bool m_rebuildQueued = false;
    core::ProviderContainer& m_container;
    QVBoxLayout* m_column = nullptr;
};

// The link the join QR code holds.
QString joinLinkFor(const QString& gymCode);
// Reads the gym's code and shows its join QR code over context.
QCoro::Task<void> showJoinQrCodeDialog(QWidget* context, core::ProviderContainer& container);
