#pragma once
// The client's "Appuntamenti" sheet: every upcoming booking of three kinds
// in one list by date and time — appointments with professionals, group
// lesson bookings and facility bookings — each with its status and, while
// active, a cancel button under the server's rules; the personal-training
// packs card above the rows (own packs, requests paid at the desk, the
// catalogue); "Prenota" closes the sheet and opens the booking wizard.
//
// An appointment's cancellation may give money back, so it is a money intent
// ("appointment-cancel/<id>", services/money_intents): its row shows
// "Annullato" only once the backend confirmed it, the sheet cannot be closed
// while it is on its way, and an answer lost after sending is "Esito non
// confermato" under the row with "Verifica", which reads the upcoming
// appointments. A course or facility row goes away at once; a refusal puts
// the row back at its place. The toast that says a booking is cancelled
// waits for the server's answer.

#include "models/booking_lists.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class QScrollArea;
class QVBoxLayout;

class AppointmentsSheetContent : public QWidget {
    Q_OBJECT
public:
    explicit AppointmentsSheetContent(core::ProviderContainer& container, QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // The shown rows as maps, in their order.
    QList<QJsonObject> items() const;
    bool loading() const { return m_loading; }
    QList<QJsonObject> packs() const { return m_packs; }
    QList<QJsonObject> catalogue() const { return m_catalogue; }
    std::optional<QString> packBusyId() const { return m_packBusyId; }
    bool showsPacksCard() const { return _showPacksCard(); }

    QCoro::Task<void> _load();
    QCoro::Task<void> _loadPacks();
    QCoro::Task<void> _cancelAppointment(QJsonObject row);
    // The cancellation's sending (after the question) and its "Verifica".
    QCoro::Task<void> _sendCancel(QString appointmentId);
    QCoro::Task<void> _verifyCancel(QString appointmentId);
    static QString cancelIntent(const QString& appointmentId);
    // Sent, and its outcome not known yet.
    bool cancelUnknown(const QString& appointmentId) const;
    bool cancelling(const QString& appointmentId) const { return m_cancelling.contains(appointmentId); }
    QCoro::Task<void> _requestPack(QJsonObject entry);
    QCoro::Task<void> _cancelPackRequest(QString requestId);

private:
    void rebuild();
    QWidget* _row(const QJsonObject& row);
    QWidget* _statusBadge(const QString& status);
    QWidget* _cancelUnknownBox(const QString& appointmentId);
    void markCancelled(const QString& appointmentId);
    static QString cancelUnknownText();
    QCoro::Task<void> _showCancelBlockedDialog(QJsonObject row);
    QCoro::Task<void> _cancelFacilityBooking(QJsonObject row);
    QCoro::Task<void> _cancelCourseBooking(QJsonObject row);
    QCoro::Task<std::optional<bool>> askCancelBooking(QString question);
    using RemoveCall = std::function<QCoro::Task<void>()>;
    // A course or facility booking: removed at once after the question, put
    // back at its place when the server refuses.
    QCoro::Task<void> cancelRemovedRow(QJsonObject row, QString question, RemoveCall call, bool course);
    void book();

    // --- the packs card (pt_packs_card.cpp) ---
    bool _showPacksCard() const;
    QWidget* _buildPacksCard();
    QWidget* _buildPackRow(const QJsonObject& pack);
    QWidget* _buildPendingPackRow(const QJsonObject& pack);
    QWidget* _buildCataloguePackRow(const QJsonObject& entry);

    core::ProviderContainer& m_container;
    QList<booking_lists::BookingRow> m_items;
    bool m_loading = true;
    QList<QJsonObject> m_packs;
    QList<QJsonObject> m_catalogue;
    std::optional<QString> m_packBusyId;
    QSet<QString> m_cancelling;  // cancellations on their way, or being verified
    QVBoxLayout* m_list = nullptr;
    QScrollArea* m_scroll = nullptr;
};

// Opens the sheet (70 % of the window, dragged between 40 % and 90 %); ends when it closes.
QCoro::Task<void> showAppointmentsSheet(QWidget* context, core::ProviderContainer& container);
