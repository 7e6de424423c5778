#pragma once
// The front desk's data as the screens read it (the owner reads most of it
// too): the gym's desk information, members, today's check-ins and
// appointments, trainers, plans and subscription buckets, documents and
// membership cards, pending transfers and invitations, and the worker's own
// shifts. Each cached provider hands one StaffService call to swrFetch under
// its endpoint path, for the roles of its row; a user outside them gets the
// stored copy or the blocked-role error, never a request.
//
// Every provider here belongs to the REST client's active gym: it watches
// apiActiveGymProvider, so a gym switch (which sets ApiClient::activeGymId)
// rebuilds it for the new gym, also those the account-change reset leaves to
// swrFetch's own user-change rule.

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <chrono>
#include <memory>

#include "core/provider.h"

class StaffService;

inline constexpr std::chrono::milliseconds kStaffSlowStaleAfter{300000};

// One StaffService for the run, on the REST client read once (not watched).
extern const core::Provider<std::shared_ptr<StaffService>> staffServiceProvider;

// Staff and owner.
extern const core::FutureProvider<QJsonObject> staffGymInfoProvider;                // 300 s
extern const core::FutureProvider<QList<QJsonObject>> staffMembersProvider;          // stored copy
extern const core::FutureProvider<QList<QJsonObject>> staffMembersDocumentsProvider;
extern const core::FutureProvider<QJsonObject> staffMembersTesseramentoProvider;
extern const core::FutureProvider<QList<QJsonObject>> staffSubscriptionPlansProvider;  // 300 s
extern const core::FutureProvider<QJsonObject> staffSubscriptionBucketsProvider;
extern const core::FutureProvider<QList<QJsonObject>> staffPendingTransfersProvider;
extern const core::FutureProvider<QList<QJsonObject>> staffOutgoingInvitesProvider;
// Staff only (stored copies).
extern const core::FutureProvider<QList<QJsonObject>> staffTrainersProvider;  // 300 s
extern const core::FutureProvider<QList<QJsonObject>> staffAppointmentsProvider;
extern const core::FutureProvider<QJsonObject> staffCheckinsProvider;  // without a limit

// The signed-in user's shifts from today to six days ahead (any role, 300 s,
// no stored copy); auto-disposing, held by swr until invalidated.
extern const core::FutureProvider<QJsonObject> myUpcomingShiftsProvider;

// The window of the shifts read at `now`: its local date and the date six
// calendar days later, as YYYY-MM-DD. Counted in days, so a daylight-saving
// change inside the week moves neither end.
struct ShiftWindow {
    QString from;
    QString to;
};
ShiftWindow myShiftsWindow(const QDateTime& now);

// Registers the desk's providers with the account-change reset and the staff
// role's manual refresh. Runs when the program loads; calling it again adds
// nothing twice.
void registerStaffDataProviders();
