// The appointments of the demo world: the demo trainer's week of sessions
// and the requests waiting for him, the demo member's bookings with the
// gym's trainers, the demo nutritionist's month of consultations and the
// requests from the app. One list per gym, which the professionals' agendas,
// the member's calendar, the desk's day and the member record all read.
#include "support/fake_gym_world.h"

#include <QJsonObject>
#include <QTime>

namespace fake {

namespace world_agenda {

// These ids have to match the staff and member ids of the gym. Each builder below looks up the
// person it is about first and adds nothing when the gym doesn't have them, so the same code can
// run on every gym.
const QString kMarcoId = QStringLiteral("7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02");
const QString kFrancescaId = QStringLiteral("b5d8e1f3-6a2c-4b9d-8e47-2f1a6c3d5b03");
const QString kGiuliaId = QStringLiteral("3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01");

// Works in minutes since midnight and stops at 1439, so a late session ends at 23:59 and does not
// wrap into the next day. "20:40" plus 30 is 1240 + 30 = 1270, which gives "21:10"; "23:30" plus
// 60 would be 1470 and gives "23:59". A start that does not parse comes back unchanged.
QString agendaEnd(const QString& start, int minutes) {
    const QTime t = QTime::fromString(start, QStringLiteral("HH:mm"));
    if (!t.isValid()) return start;
    const int end = std::min(t.hour() * 60 + t.minute() + minutes, 1439);
    return QStringLiteral("%1:%2").arg(end / 60, 2, 10, QLatin1Char('0')).arg(end % 60, 2, 10, QLatin1Char('0'));
}

// The demo trainer's week: sessions from Monday, clients in turn, and the
// requests paid by card and by transfer next week and older sessions still
// to collect.
void trainerWeek(WorldGym& g) {
    if (!g.staff(kMarcoId)) return;
    QList<const WorldMember*> clients;
    // Keeps only the members whose own trainer is this one, whatever else clientsOf returns. The
    // code below appends to the appointments only, so the members these pointers refer to stay
    // where they are.
    for (const WorldMember* m : g.clientsOf(kMarcoId))
        if (m->trainerId == kMarcoId) clients.append(m);
    // With no clients the modulo in the loops below would divide by zero.
    if (clients.isEmpty()) return;
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Wednesday goes back two days and a
    // Sunday six. The week is the one that contains today.
    const QDate weekStart = g.today.addDays(1 - g.today.dayOfWeek());
    struct Slot {
        int day;  // 0 = Monday
        const char* time;
        int minutes;
        const char* kind;
        const char* status;
        // Also decides the payment method: a paid session is by card or pack, an unpaid one is in
        // cash.
        bool paid;
    };
    // clang-format off
    static const Slot slots[] = {
        {0, "07:00", 60, "Personal training", "confirmed", true},  {0, "12:00", 60, "Valutazione iniziale", "confirmed", true},
        {0, "17:30", 60, "Personal training", "confirmed", false}, {1, "08:00", 60, "Personal training", "confirmed", true},
        {1, "13:30", 30, "Controllo scheda", "confirmed", true},   {2, "07:00", 60, "Personal training", "confirmed", true},
        {2, "16:00", 60, "Personal training", "pending", false},   {3, "12:30", 60, "Personal training", "confirmed", false},
        {3, "17:00", 90, "Test di forza", "confirmed", true},      {4, "08:30", 60, "Personal training", "confirmed", true},
        {4, "15:00", 60, "Valutazione iniziale", "pending", false}, {5, "09:00", 60, "Personal training", "confirmed", true},
        {5, "11:30", 60, "Coppia", "pending", false},
    };
    // clang-format on
    int i = 0;
    for (const Slot& s : slots) {
        // Steps through the clients by five from the third one: with seven clients the order is 2,
        // 0, 5, 3, 1, 6, 4. When the number of clients is a multiple of five, only a fifth of them
        // get sessions.
        const WorldMember* client = clients.at((i * 5 + 2) % clients.size());
        WorldAppointment a;
        // The id comes from the row's place in the table, ap-01 to ap-13. The special cases below
        // look for ap-07, ap-11 and ap-13, so inserting or moving a row would give the offers and
        // the pack to other sessions.
        a.id = QStringLiteral("ap-%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        a.memberId = client->id;
        a.proId = kMarcoId;
        a.kind = QStringLiteral("pt");
        a.date = weekStart.addDays(s.day);
        a.startTime = QString::fromLatin1(s.time);
        a.minutes = s.minutes;
        a.sessionType = QString::fromUtf8(s.kind);
        a.status = QString::fromLatin1(s.status);
        // The price has two steps only: 25 for the half-hour check and 45 from an hour up, the
        // 90-minute test included. The fixed discount of 50 on ap-11 is larger than its price
        // because of this.
        a.price = s.minutes >= 60 ? 45 : 25;
        a.paymentStatus = s.paid ? QStringLiteral("paid") : QStringLiteral("pending");
        // Among the paid sessions, even positions use the pack and odd ones the card: ap-01 is
        // pt_pack and ap-02 is card.
        a.paymentMethod = s.paid ? (i % 2 ? QStringLiteral("card") : QStringLiteral("pt_pack")) : QStringLiteral("cash");
        a.notes = i % 4 == 0 ? QStringLiteral("Portare il diario alimentare") : QString();
        // The requests waiting for an answer: one with an offer applied in the
        // app, one whose fixed discount is above the price, one paid with a pack.
        if (a.id == QLatin1String("ap-07"))
            a.extra.insert("redeemed_offer", QJsonObject{{"title", "Personal e nutrizione -15%"}, {"discount_type", "percent"}, {"discount_value", 15}});
        else if (a.id == QLatin1String("ap-11"))
            a.extra.insert("redeemed_offer", QJsonObject{{"title", "Prima valutazione gratuita"}, {"discount_type", "fixed"}, {"discount_value", 50}});
        else if (a.id == QLatin1String("ap-13"))
            a.paymentMethod = QStringLiteral("pt_pack");
        g.appointments.append(a);
        ++i;
    }
    struct Extra {
        const char* id;
        int dayOffset;  // from this week's Monday
        const char* time;
        const char* status;
        const char* paymentStatus;
        const char* method;
        int price;
        const char* notes;
    };
    // Today is always at offset 0 to 6 from Monday, so 9 and 10 fall in next week and -9 and -16
    // in the past, whatever the weekday. These rows carry their own ids, so their order only
    // decides which client each one gets.
    const Extra extras[] = {
        {"ap-20", 9, "18:30", "pending", "paid", "card", 45, "Primo allenamento dopo l'infortunio alla spalla"},
        {"ap-21", 10, "07:30", "pending", "pending", "bank_transfer", 60, ""},
        {"ap-30", -9, "19:00", "confirmed", "pending", "pos", 45, ""},
        {"ap-31", -16, "08:00", "confirmed", "pending", "bank_transfer", 60, ""},
    };
    i = 0;
    for (const Extra& e : extras) {
        const WorldMember* client = clients.at((i * 3 + 1) % clients.size());
        ++i;
        WorldAppointment a;
        a.id = QString::fromLatin1(e.id);
        a.memberId = client->id;
        a.proId = kMarcoId;
        a.kind = QStringLiteral("pt");
        a.date = weekStart.addDays(e.dayOffset);
        a.startTime = QString::fromLatin1(e.time);
        a.minutes = 60;
        a.sessionType = QStringLiteral("Personal training");
        a.status = QString::fromLatin1(e.status);
        a.price = e.price;
        a.paymentStatus = QString::fromLatin1(e.paymentStatus);
        a.paymentMethod = QString::fromLatin1(e.method);
        a.notes = QString::fromUtf8(e.notes);
        g.appointments.append(a);
    }
}

// The demo member's own bookings: the session with her trainer paid with
// her pack, a Pilates session tomorrow morning that can no longer be
// cancelled, a strength test paid by card.
void memberBookings(WorldGym& g) {
    // Everything here counts from today and not from Monday, so the booking at offset 1 is
    // tomorrow on any day the world is built.
    if (!g.member(kGiuliaId)) return;
    struct Booking {
        const char* id;
        QString pro;
        int dayOffset;
        const char* time;
        const char* status;
        const char* type;
        const char* method;
        const char* paymentStatus;
        double price;
        const char* notes;
    };
    const Booking bookings[] = {
        {"a-71", kMarcoId, 2, "18:30", "confirmed", "Personal Training", "pt_pack", "paid", 40, "Tecnica dello stacco"},
        {"a-74", QStringLiteral("g1-team-1"), 1, "07:00", "pending_trainer", "Pilates individuale", "cash", "unpaid", 35, ""},
        {"a-73", QStringLiteral("g1-team-4"), 10, "17:00", "confirmed", "Valutazione forza", "card", "paid", 45, ""},
    };
    for (const Booking& b : bookings) {
        // A booking whose professional is not in this gym's team is left out on its own; the
        // others are still added.
        if (!g.staff(b.pro)) continue;
        WorldAppointment a;
        a.id = QString::fromLatin1(b.id);
        a.memberId = kGiuliaId;
        a.proId = b.pro;
        a.kind = QStringLiteral("pt");
        a.date = g.today.addDays(b.dayOffset);
        a.startTime = QString::fromLatin1(b.time);
        a.minutes = 60;
        a.sessionType = QString::fromUtf8(b.type);
        a.status = QString::fromLatin1(b.status);
        a.price = b.price;
        a.paymentStatus = QString::fromLatin1(b.paymentStatus);
        a.paymentMethod = QString::fromLatin1(b.method);
        a.notes = QString::fromUtf8(b.notes);
        g.appointments.append(a);
    }
}

// A month of consultations around today: past ones completed (most paid,
// some still to be paid), a missed one and a cancelled one, the coming ones
// booked; an early 07:30 check and a late online call ending at 21:10; and
// three requests from the app (one paid by card, one to pay in cash at the
// visit, one by bank transfer with the gym's offer applied).
void nutritionistMonth(WorldGym& g) {
    if (!g.staff(kFrancescaId)) return;
    QList<const WorldMember*> clients;
    // Same filter as for the trainer: only members who have this nutritionist as their own.
    for (const WorldMember* m : g.clientsOf(kFrancescaId))
        if (m->nutritionistId == kFrancescaId) clients.append(m);
    if (clients.isEmpty()) return;
    struct Slot {
        int dayOffset;
        const char* time;
        int minutes;
        const char* type;
        double price;
    };
    // The rows are not strictly in time order (on day 3, 12:00 comes before 07:30), which does no
    // harm because appointmentsOf sorts. Their position does matter: it gives the id, the client
    // and the payment state.
    const Slot slots[] = {{-20, "10:00", 45, "controllo", 50},  {-18, "17:30", 60, "prima_visita", 65}, {-17, "07:30", 45, "controllo", 50},
                          {-15, "12:00", 45, "controllo", 50},  {-13, "18:00", 30, "online", 35},       {-11, "09:30", 60, "prima_visita", 65},
                          {-10, "15:00", 45, "controllo", 50},  {-8, "11:00", 45, "controllo", 50},     {-6, "20:40", 30, "online", 27.5},
                          {-4, "16:00", 45, "controllo", 50},   {-3, "10:00", 45, "controllo", 50},     {-1, "07:30", 45, "controllo", 50},
                          {-1, "18:15", 60, "prima_visita", 65}, {0, "09:00", 45, "controllo", 50},     {0, "17:00", 45, "controllo", 50},
                          {1, "09:30", 60, "prima_visita", 65}, {1, "20:40", 30, "online", 27.5},      {3, "12:00", 45, "controllo", 50},
                          {3, "07:30", 45, "controllo", 50},    {4, "18:15", 30, "online", 35},         {6, "10:30", 45, "controllo", 50},
                          {8, "15:00", 60, "prima_visita", 65}, {9, "17:30", 45, "controllo", 50},      {11, "09:00", 45, "controllo", 50},
                          {13, "20:40", 30, "online", 27.5},    {15, "11:30", 45, "controllo", 50},     {17, "16:30", 60, "prima_visita", 65}};
    int n = 0;
    for (const Slot& s : slots) {
        // Raised before use, so ids run from na-1 to na-27 and the tests on n below count from
        // one.
        ++n;
        // Steps by seven: with 20 clients the indexes go 7, 14, 1, 8. If the number of clients is
        // a multiple of seven, only a seventh of them appear.
        const WorldMember* who = clients.at((n * 7) % clients.size());
        WorldAppointment a;
        a.id = QStringLiteral("na-%1").arg(n);
        a.memberId = who->id;
        a.proId = kFrancescaId;
        a.kind = QStringLiteral("nutrition");
        a.date = g.today.addDays(s.dayOffset);
        a.startTime = QString::fromLatin1(s.time);
        a.minutes = s.minutes;
        a.sessionType = QString::fromLatin1(s.type);
        // Holds for today and the days ahead; the past rows replace both values just below.
        // Today's visits stay scheduled whatever the hour, since only the day is compared.
        a.status = QStringLiteral("scheduled");
        a.paymentStatus = QStringLiteral("pending");
        if (s.dayOffset < 0) {
            a.status = QStringLiteral("completed");
            // Of the 13 past rows, the 4th, 8th and 12th are left unpaid. na-8 is also the
            // cancelled one, so the completed visits still to collect are na-4 and na-12.
            a.paymentStatus = n % 4 == 0 ? QStringLiteral("pending") : QStringLiteral("paid");
            // The missed visit, na-5, keeps the paid status it was just given.
            if (n == 5) a.status = QStringLiteral("no_show");
            if (n == 8) a.status = QStringLiteral("canceled");
        } else if (n % 6 == 0) {
            a.paymentStatus = QStringLiteral("paid");  // paid ahead in the app
        }
        a.price = s.price;
        a.extra.insert("payment_mode", "in_app");
        g.appointments.append(a);
    }
    // Builds a request without adding it, so the caller can still change it. The client index is
    // taken modulo the list, so a nutritionist with one or two clients still gets all three
    // requests, some from the same person.
    const auto request = [&](const char* id, int clientIndex, int dayOffset, const char* time, int minutes, const char* type, double price,
                             const char* paid, const char* method, const char* note) {
        WorldAppointment a;
        a.id = QString::fromLatin1(id);
        a.memberId = clients.at(clientIndex % clients.size())->id;
        a.proId = kFrancescaId;
        a.kind = QStringLiteral("nutrition");
        a.date = g.today.addDays(dayOffset);
        a.startTime = QString::fromLatin1(time);
        a.minutes = minutes;
        a.sessionType = QString::fromLatin1(type);
        a.status = QStringLiteral("pending");
        a.price = price;
        a.paymentStatus = QString::fromLatin1(paid);
        a.paymentMethod = QString::fromLatin1(method);
        a.notes = QString::fromUtf8(note);
        a.extra.insert("payment_mode", "in_app");
        return a;
    };
    g.appointments.append(request("nr-1", 1, 2, "10:30", 45, "controllo", 50, "paid", "card", "Vorrei rivedere gli spuntini del pomeriggio"));
    g.appointments.append(request("nr-2", 3, 3, "18:00", 60, "prima_visita", 65, "pending", "cash", ""));
    // Kept in a variable because append stores a copy: the offer has to be put in before the
    // request goes on the list.
    WorldAppointment offer = request("nr-3", 2, 5, "09:00", 30, "online", 35, "pending", "bank_transfer", "Videochiamata, porto il diario alimentare");
    offer.extra.insert("redeemed_offer", QJsonObject{{"title", QString::fromUtf8("Consulenza di primavera -10%")}, {"discount_type", "percent"},
                                                     {"discount_value", 10}});
    g.appointments.append(offer);
}

}  // namespace world_agenda

// Needs the team and the members in place, as the three builders look people up and read their
// trainer and nutritionist. Each call appends again, so it runs once per gym.
void addWorldAppointments(WorldGym& g) {
    world_agenda::trainerWeek(g);
    world_agenda::memberBookings(g);
    world_agenda::nutritionistMonth(g);
}

// Worked out on every call, so it follows any change to the start or the length.
QString WorldAppointment::endTime() const { return world_agenda::agendaEnd(startTime, minutes); }

// Returns a pointer into the list itself so that the caller can change the appointment in place.
// Adding or removing appointments can move the elements, so the pointer should not be kept across
// such a change. An unknown id gives null.
WorldAppointment* WorldGym::appointment(const QString& id) {
    for (WorldAppointment& a : appointments)
        if (a.id == id) return &a;
    return nullptr;
}

// One lookup serves both sides, since the id is compared with the professional and with the
// member. The pointers refer to the gym's own list and last only until it changes.
QList<const WorldAppointment*> WorldGym::appointmentsOf(const QString& personId) const {
    QList<const WorldAppointment*> out;
    for (const WorldAppointment& a : appointments)
        if (a.proId == personId || a.memberId == personId) out.append(&a);
    // Start times compare as text, which gives the right order because they are written as HH:mm
    // with leading zeros: "07:30" sorts before "10:00". Appointments at the same date and time
    // keep the order in which they were added.
    std::stable_sort(out.begin(), out.end(), [](const WorldAppointment* x, const WorldAppointment* y) {
        return std::make_pair(x->date, x->startTime) < std::make_pair(y->date, y->startTime);
    });
    return out;
}

QJsonObject WorldGym::appointmentJson(const WorldAppointment& a) const {
    // The person may no longer be in the gym; the id is still sent and the name is empty.
    const WorldMember* m = member(a.memberId);
    const WorldStaff* pro = staff(a.proId);
    QJsonObject o{{"id", a.id},
                  {"client_id", a.memberId},
                  {"client_name", m ? m->name() : QString()},
                  {"trainer_id", a.proId},
                  {"trainer_name", pro ? pro->name() : QString()},
                  {"date", a.date.toString(Qt::ISODate)},
                  {"time", a.startTime},
                  {"start_time", a.startTime},
                  {"end_time", a.endTime()},
                  {"duration", a.minutes},
                  {"session_type", a.sessionType},
                  {"status", a.status},
                  {"price", a.price},
                  {"payment_status", a.paymentStatus}};
    // The month of consultations sets no payment method, so those objects have no such key, while
    // the three requests do.
    if (!a.paymentMethod.isEmpty()) o.insert("payment_method", a.paymentMethod);
    // A trainer's appointment always has the notes key, even when empty. A nutrition one has it
    // only when there is text, so nr-1 carries it and nr-2 does not.
    if (!a.notes.isEmpty() || a.kind == QLatin1String("pt")) o.insert("notes", a.notes);
    // Goes last, so an extra field with the name of a standard one replaces it. This is how
    // redeemed_offer and payment_mode reach the reader.
    for (auto it = a.extra.begin(); it != a.extra.end(); ++it) o.insert(it.key(), it.value());
    return o;
}

}  // namespace fake
