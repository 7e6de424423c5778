#pragma once
// One appointment a client booked with a professional and that waits for the
// professional's answer: who, when, what kind of session, how it is paid and
// at what price (with the discount of an offer the client applied in the
// app), the client's note, and "Rifiuta" / "Accetta". The card holds no state;
// the screen that shows it runs the answers. Texts are Italian as written.
//
//   list->addWidget(new PendingAppointmentCard(appointment, [=] { accept(id); }, [=] { reject(id); }));

#include <QJsonObject>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace pending_appointment {

// A price in euros as whole cents (half a cent away from zero).
qint64 centsOf(double euros);
// "€40.00".
QString euroText(qint64 cents);
// The price after the redeemed offer, in cents: "fixed" takes the value off,
// any other type the percentage; never below 0. None when there is no offer
// map, no price above 0, or the result is not below the price.
std::optional<qint64> discountedCents(const QJsonObject& appointment);
// "Personal training · 2026-03-12": the session type ("training" when
// missing) with spaces for "_", then the date as the server wrote it.
QString subtitleOf(const QJsonObject& appointment);

}  // namespace pending_appointment

class PendingAppointmentCard : public QWidget {
    Q_OBJECT
public:
    PendingAppointmentCard(const QJsonObject& appointment, std::function<void()> onAccept, std::function<void()> onReject,
                           QWidget* parent = nullptr);
};
