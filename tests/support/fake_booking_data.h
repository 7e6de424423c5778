#pragma once
// What a client books with the gym's professionals on the fake backend: the
// professionals with their rates, their free slots over the coming days, the
// gym's payment mode, offers, the demo client's personal-training pack and
// the trainers' plans, the service fee, and the booking requests and card
// checkouts that create appointments. Booked appointments join the client's
// appointment lists and the calendar of the home bundle, so the home shows
// them after it reloads.

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <memory>

namespace fake {

class FakeGym;
struct GymCall;

// One appointment booked in this run.
struct BookedAppointment {
    QString id;
    QString userId;
    QString kind;  // "trainer" or "nutrition"
    QString professionalId;
    QString date;       // "YYYY-MM-DD"
    QString startTime;  // "HH:MM"
    int duration = 60;
    QString status = QStringLiteral("pending");
    QString notes;                // empty: none
    QString paymentMethod;        // "cash", "card", "pt_pack" or empty (free)
    QString paymentStatus;        // "unpaid", "authorized" or empty
    double price = 0;
    QString offerId;
};

struct BookingStore {
    QList<BookedAppointment> appointments;
    qint64 nextId = 801;
    // Sessions of the demo pack used in this run, by user.
    QHash<QString, int> packSessionsUsed;
    // Open purchase requests of packs: user -> pack id -> request id.
    QHash<QString, QHash<QString, QString>> packRequests;
    qint64 nextRequestId = 61;
    // Trainer subscriptions cancelled in this run (user -> subscription ids).
    QHash<QString, QSet<QString>> cancelledSubscriptions;
    // Users whose plans of the demo data were set up (the nutrition plan starts cancelled).
    QSet<QString> subscriptionsSeeded;
};
using BookingStorePtr = std::shared_ptr<BookingStore>;

// The booking routes (professionals, slots, rates, gym info, offers, packs,
// plans, service fee, bookings and checkouts, the checkout page).
void addBookingDemoRoutes(FakeGym& gym, const BookingStorePtr& store);

// Every appointment booked on that gym in this run, of every client, in the
// order they were made (a card checkout makes one as it is asked for).
QList<BookedAppointment> bookedAppointments(const FakeGym& gym);

// The signed-in client's booked appointments with a trainer, in the shape of
// "/api/client/appointments" (cancelled ones left out).
QJsonArray bookedTrainerAppointments(const BookingStore& store, const GymCall& call);
// Cancels one of them; false when the client has no such appointment.
bool cancelBookedAppointment(BookingStore& store, const GymCall& call, const QString& id);
// The calendar events of the client's booked appointments (both kinds).
QJsonArray bookedCalendarEvents(const BookingStore& store, const GymCall& call);

}  // namespace fake
