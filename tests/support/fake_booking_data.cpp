/*
 * Serves the booking side of a fake gym: professionals, slots, packs, offers, subscriptions,
 * appointments and card checkouts. The handlers that addBookingDemoRoutes registers share one
 * BookingStore per gym, which holds what the run has changed, while the fixed demo rows are
 * rebuilt from today's date on request. A booking passes the body check, the lookup of the
 * professional, the slot check and the payment choice before it is appended. Stored rows then feed
 * the slot, appointment and calendar answers. The routes must be added before bookedAppointments
 * can find a gym's store.
 */
#include "support/fake_booking_data.h"

#include "core/wall_clock.h"
#include "support/fake_demo_media.h"
#include "support/fake_gym.h"
#include "support/stable_hash.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <cmath>
#include <optional>

namespace fake {

// File-local helpers, named so that they cannot meet another file's in a unity build.
namespace booking_demo {

const QString kDemoClient = QStringLiteral("demo.client");
const QString kDemoGym = QStringLiteral("g1");
// These three ids repeat entries of kProfessionals. Offers, plans, packs and seeded rows refer to
// them, so an id changed in one place must be changed in the other, or lookups by id end in a 404.
const QString kMarcoId = QStringLiteral("7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02");
const QString kSaraId = QStringLiteral("g1-team-1");
const QString kFrancescaId = QStringLiteral("b5d8e1f3-6a2c-4b9d-8e47-2f1a6c3d5b03");
// The demo client's pack of ten sessions with Marco (four used before this run).
const QString kDemoPackId = QStringLiteral("pk-10");
// Shown as the pack's total. The sessions left are counted from kDemoPackLeftAtStart instead, so
// 10 and 6 together present a pack with four sessions already used.
constexpr int kDemoPackSessions = 10;
constexpr int kDemoPackLeftAtStart = 6;

// One row of the static table below. The strings are literals, so pointers into the table stay
// good for the whole run.
struct Professional {
    const char* id;
    const char* username;
    const char* name;
    // Read as UTF-8, unlike the ids and roles, which are read as Latin-1 and so must stay plain
    // ASCII.
    const char* role;
    const char* subRole;
    // Euros per hour; priceOf scales it by the duration. A rate of 0 would make book accept a
    // request without a payment method.
    double rate;
    const char* avatar;
};

// The demo gym's professionals who take appointments.
const Professional kProfessionals[] = {
    {"7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02", "marco.bianchi", "Marco Bianchi", "trainer", "", 40, "avatar-marco.jpg"},
    {"g1-team-1", "sara.colombo", "Sara Colombo", "trainer", "istruttore", 35, "avatar-sara-colombo.jpg"},
    {"g1-team-4", "matteo.conti", "Matteo Conti", "trainer", "istruttore", 45, "avatar-matteo-conti.jpg"},
    {"g1-team-2", "davide.marino", "Davide Marino", "trainer", "istruttore", 30, "avatar-davide-marino.jpg"},
    {"b5d8e1f3-6a2c-4b9d-8e47-2f1a6c3d5b03", "francesca.ferrari", "Francesca Ferrari", "nutritionist", "", 65,
     "avatar-francesca.jpg"},
};

// Gates the personal demo rows (pack, subscriptions, consultation). It accepts a call without an
// account and answers false for it.
bool isDemoClient(const GymCall& call) { return call.account && call.account->username == kDemoClient; }
// Gates what belongs to the gym itself, such as its professionals, offers and catalogue.
// Membership of several gyms is fine as long as g1 is among them.
bool inDemoGym(const GymCall& call) { return call.account && call.account->gymIds.contains(kDemoGym); }

// Offsets count from core::currentDate, so the demo data moves with the clock the tests set.
// Negative offsets give past days, as the expired pack uses with -20.
QString dayText(int offset) { return core::currentDate().addDays(offset).toString(Qt::ISODate); }

// Returns a pointer into the static table, or nullptr for an unknown id. Callers have to test it,
// since the id often comes straight from a path or a request body.
const Professional* professionalById(const QString& id) {
    for (const Professional& p : kProfessionals)
        if (id == QLatin1String(p.id)) return &p;
    return nullptr;
}

// The one test that separates the two families. It decides the slot grid, the slot length and
// which routes accept the professional.
bool isNutritionist(const Professional& p) { return QLatin1String(p.role) == QLatin1String("nutritionist"); }

QJsonObject professionalJson(const Professional& p) {
    return {{"id", QString::fromLatin1(p.id)},
            {"username", QString::fromLatin1(p.username)},
            {"name", QString::fromUtf8(p.name)},
            {"profile_picture", demoMediaPath(QString::fromLatin1(p.avatar))},
            {"session_rate", p.rate},
            {"role", QString::fromLatin1(p.role)},
            {"sub_role", QString::fromLatin1(p.subRole)}};
}

// Turns "18:30" into 1110 minutes from midnight. The pattern is anchored at the start only, so
// "18:30:00" gives the same result, and text that does not begin with a time gives nullopt.
std::optional<int> minutesOf(const QString& hm) {
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2}):(\\d{2})"));
    const QRegularExpressionMatch m = re.match(hm.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1).toInt() * 60 + m.captured(2).toInt();
}

// The reverse of minutesOf, zero-padded: 540 becomes "09:00". Hours wrap at midnight, so a session
// that ends at minute 1470 is shown as ending at "00:30".
QString hmOf(int minutes) {
    return QStringLiteral("%1:%2").arg((minutes / 60) % 24, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// A busy interval of a professional on a day (minutes from midnight).
struct Busy {
    int start;
    // Exclusive: an interval that ends at 660 leaves a slot starting at 660 free.
    int end;
};

// What the demo data already holds: the demo client's session with Marco in
// two days and her consultation with Francesca in four.
QList<Busy> seededBusy(const QString& professionalId, const QString& date) {
    // Marco's 18:30 to 19:30 (1110 to 1170) straddles two of his hourly slots, so both 18:00 and
    // 19:00 become unavailable when that day is a weekday.
    if (professionalId == kMarcoId && date == dayText(2)) return {{18 * 60 + 30, 19 * 60 + 30}};
    // The same consultation is listed as "na-12" by the nutrition-appointments route. Day and
    // times must be changed in both places, or the list and the free slots disagree.
    if (professionalId == kFrancescaId && date == dayText(4)) return {{10 * 60, 10 * 60 + 30}};
    return {};
}

// Works by exclusion: a status not named here, even an unknown or empty one, counts as active and
// keeps its slot busy. Both spellings of cancelled are accepted, in any letter case.
bool activeStatus(const QString& status) {
    const QString s = status.toLower();
    return s != QLatin1String("cancelled") && s != QLatin1String("canceled") && s != QLatin1String("declined") &&
           s != QLatin1String("rejected");
}

// Joins the seeded intervals with the stored appointments of this professional on this day,
// whoever booked them, because a slot taken by one client is taken for the others too.
QList<Busy> busyOf(const BookingStore& store, const QString& professionalId, const QString& date) {
    QList<Busy> busy = seededBusy(professionalId, date);
    for (const BookedAppointment& a : store.appointments) {
        // Dates are compared as text, so a stored date has to be in the same ISO form that
        // slotsFor produces.
        if (a.professionalId != professionalId || a.date != date || !activeStatus(a.status)) continue;
        // A start time that cannot be parsed blocks nothing. Otherwise the full booked duration
        // counts: 90 minutes from 10:00 gives 600 to 690, which covers the 10:00 slot and reaches
        // into the 11:00 one.
        if (const std::optional<int> s = minutesOf(a.startTime)) busy.append({*s, *s + a.duration});
    }
    return busy;
}

// The slot starts of a day: trainers on the hour, Monday to Friday 8-19 and
// Saturday 9-12; the nutritionist every half hour, mornings on Monday,
// Wednesday and Friday, afternoons on Tuesday and Thursday.
QList<int> slotStarts(const Professional& p, const QDate& day) {
    // Starts are minutes from midnight in ascending order. The day must be valid: an invalid QDate
    // has weekday 0 and would take the Monday to Friday branch for a trainer. slotsFor rules that
    // out beforehand.
    QList<int> out;
    const int weekday = day.dayOfWeek();
    if (isNutritionist(p)) {
        // Equal bounds mean no slots, which is what the nutritionist's Saturday and Sunday keep.
        int from = 0, to = 0;
        if (weekday == 1 || weekday == 3 || weekday == 5) from = 9 * 60, to = 13 * 60;
        else if (weekday == 2 || weekday == 4) from = 15 * 60, to = 19 * 60;
        // The upper bound is excluded, so the morning runs from 9:00 to 12:30 and the afternoon
        // from 15:00 to 18:30, eight starts in either case.
        for (int m = from; m < to; m += 30) out.append(m);
        return out;
    }
    // Here the last hour is included: twelve starts on a weekday, the last at 19:00, and four on
    // Saturday. Sunday matches neither branch and stays empty.
    if (weekday <= 5)
        for (int h = 8; h <= 19; ++h) out.append(h * 60);
    else if (weekday == 6)
        for (int h = 9; h <= 12; ++h) out.append(h * 60);
    return out;
}

// Some slots of each day are taken by other members (the same ones on every ask).
bool takenByOthers(const Professional& p, const QString& date, int start) {
    // The key joins the id, the ISO date and the start minute, and the seed is fixed, so the
    // answer depends on nothing that changes during a run. Changing the key or the seed moves the
    // taken slots and can upset tests that count on a certain one.
    const size_t h = testsupport::stableHash(QString(QString::fromLatin1(p.id) + date + QString::number(start)), 20260404u);
    // One remainder out of five marks a slot as taken, roughly a fifth of them if the hash spreads
    // evenly.
    return h % 5 == 0;
}

// Builds the day's grid and marks every start as free or not. Unavailable slots stay in the list
// with available false, so an empty array means there is no grid for that day at all.
QJsonArray slotsFor(const BookingStore& store, const Professional& p, const QDate& day) {
    QJsonArray out;
    const QDate today = core::currentDate();
    // Today and the sixtieth day ahead are both included. Past, later and invalid days give an
    // empty list, not an error; the route itself refuses invalid dates.
    if (!day.isValid() || day < today || day > today.addDays(60)) return out;
    const QString date = day.toString(Qt::ISODate);
    const QList<Busy> busy = busyOf(store, QString::fromLatin1(p.id), date);
    // The length of a slot as tested for overlap, which matches the spacing of the starts in
    // slotStarts.
    const int step = isNutritionist(p) ? 30 : 60;
    const QTime now = core::currentDateTime().time();
    for (int start : slotStarts(p, day)) {
        bool free = !takenByOthers(p, date, start);
        // Slots of today need more than an hour's notice. At 10:15 the limit is 615 + 60 = 675, so
        // 11:00 (660) is closed and 12:00 (720) can still be booked.
        if (day == today && start <= now.hour() * 60 + now.minute() + 60) free = false;
        // Two half-open intervals overlap when each starts before the other ends. With a session
        // from 600 to 660, the 10:00 slot is blocked, while the 11:00 one is not, because 660 <
        // 660 is false.
        for (const Busy& b : busy) free = free && !(start < b.end && b.start < start + step);
        out.append(QJsonObject{{"start_time", hmOf(start)}, {"available", free}});
    }
    return out;
}

// Asks slotsFor again rather than keeping rules of its own, so a booking obeys exactly what the
// slot list shows. The start is matched as text: "09:00" is found, while "9:00" or a time off the
// grid counts as not free, as does an invalid date.
bool slotIsFree(const BookingStore& store, const Professional& p, const QString& date, const QString& start) {
    for (const QJsonValue& v : slotsFor(store, p, QDate::fromString(date, Qt::ISODate)))
        if (v.toObject().value("start_time").toString() == start) return v.toObject().value("available").toBool();
    return false;
}

// Derived, not stored: 6 minus the sessions used in this run, and 0 for other clients. The counter
// goes up in book and down again in cancelBookedAppointment, so after two pack bookings and one
// cancellation 5 are left.
int packSessionsLeft(const BookingStore& store, const GymCall& call) {
    if (!isDemoClient(call)) return 0;
    return std::max(0, kDemoPackLeftAtStart - store.packSessionsUsed.value(call.account->userId));
}

// The pack is valid with Marco alone. Once its sessions are used up this turns false, which opens
// card checkout with him again and lets the client ask for a new pack.
bool packCovers(const BookingStore& store, const GymCall& call, const QString& trainerId) {
    return trainerId == kMarcoId && packSessionsLeft(store, call) > 0;
}

// Describes the pack without looking at the caller: for anyone but the demo client it would show 0
// sessions left. The routes that use it check the client or the cover first.
QJsonObject demoPack(const BookingStore& store, const GymCall& call) {
    return {{"pack_id", kDemoPackId},
            {"name", "10 sessioni PT"},
            {"trainer_name", "Marco Bianchi"},
            {"sessions_total", kDemoPackSessions},
            {"sessions_left", packSessionsLeft(store, call)},
            {"expires_at", QString(dayText(75) + QStringLiteral("T23:59:59Z"))}};
}

// The packs of the gym's catalogue: two with Marco, one with Sara, and a
// trial pack valid with every trainer and without expiry.
struct CataloguePack {
    const char* id;
    const char* name;
    int sessions;
    int validityDays;  // 0: no expiry
    double price;
    const char* trainers;  // names joined by "|"; empty: every trainer
};
// plansOf repeats the sessions, validity and price of the first three entries, so a change here
// has to be made there as well.
const CataloguePack kCataloguePacks[] = {
    {"pk-10", "10 sessioni PT", 10, 90, 350, "Marco Bianchi"},
    {"pk-5", "5 sessioni PT", 5, 60, 185, "Marco Bianchi"},
    {"pk-sara-8", "Pilates individuale · 8 lezioni", 8, 60, 239.9, "Sara Colombo"},
    {"pk-prova-3", "Prova 3 sessioni", 3, 0, 99, ""},
};

QJsonObject cataloguePackJson(const CataloguePack& p) {
    QJsonArray trainers;
    // Skipping empty parts matters for the trial pack: its empty text then gives an empty array
    // instead of an array with one empty name.
    for (const QString& t : QString::fromUtf8(p.trainers).split(QLatin1Char('|'), Qt::SkipEmptyParts)) trainers.append(t);
    QJsonObject m{{"id", QString::fromLatin1(p.id)},
                  {"name", QString::fromUtf8(p.name)},
                  {"sessions", p.sessions},
                  {"price", p.price},
                  {"trainer_names", trainers}};
    // A validity of 0 is sent as JSON null, so the key is present in the answer for every pack.
    m.insert("validity_days", p.validityDays > 0 ? QJsonValue(p.validityDays) : QJsonValue());
    return m;
}

// The offers a banner can name.
std::optional<QJsonObject> offerById(const QString& id) {
    if (id == QLatin1String("of-primavera"))
        return QJsonObject{{"id", id},
                           {"title", "Primavera PT: -20% sulla sessione"},
                           {"discount_type", "percent"},
                           {"discount_value", 20},
                           {"trainers", QJsonArray{QJsonObject{{"trainer_id", kMarcoId}, {"role", "trainer"}},
                                                   QJsonObject{{"trainer_id", kSaraId}, {"role", "trainer"}}}}};
    if (id == QLatin1String("of-nutri"))
        return QJsonObject{{"id", id},
                           {"title", "Check-up nutrizionale: 10 € di sconto"},
                           {"discount_type", "fixed"},
                           {"discount_value", 10},
                           {"trainers", QJsonArray{QJsonObject{{"trainer_id", kFrancescaId}, {"role", "nutritionist"}}}}};
    return std::nullopt;
}

// Scales the hourly rate by the duration, takes off the discount and rounds to cents. Ninety
// minutes with Marco cost 40 * 90 / 60 = 60, and 48 with the 20 percent offer. Half an hour with
// Francesca costs 32.50, and 22.50 with the fixed 10 off.
double priceOf(const Professional& p, int duration, const QString& offerId) {
    double price = p.rate * duration / 60.0;
    if (const std::optional<QJsonObject> offer = offerById(offerId)) {
        const double v = offer->value("discount_value").toDouble();
        if (offer->value("discount_type").toString() == QLatin1String("percent")) price *= 1.0 - v / 100.0;
        else price -= v;
    }
    // A fixed discount can exceed the price of a short session; the lower bound of 0 keeps the
    // result from going negative.
    return std::max(0.0, std::round(price * 100.0) / 100.0);
}

// Builds links from the Host header the client sent, so they lead back to the address and port it
// already uses for this server.
QString origin(const GymCall& call) {
    return QStringLiteral("http://") + QString::fromLatin1(call.request.header("host").value_or("127.0.0.1"));
}

// The plans a trainer sells, with the client's open requests marked.
QJsonObject plansOf(const BookingStore& store, const GymCall& call, const Professional& p) {
    // Maps pack id to request id for this client. It is a copy, and a client without requests gets
    // an empty one.
    const QHash<QString, QString> requests = store.packRequests.value(call.account->userId);
    auto pack = [&requests](const char* id, const char* name, int sessions, int validity, double price) {
        QJsonObject m{{"id", QString::fromLatin1(id)},
                      {"name", QString::fromUtf8(name)},
                      {"sessions", sessions},
                      {"validity_days", validity},
                      {"price", price},
                      {"unit_price", std::round(price / sessions * 100.0) / 100.0}};
        // The key is left out when there is no open request, so its presence alone tells a client
        // that the pack was already asked for.
        if (requests.contains(QString::fromLatin1(id))) m.insert("request_id", requests.value(QString::fromLatin1(id)));
        return m;
    };
    auto offering = [](const char* id, const char* title, const char* description, double price, const char* interval) {
        return QJsonObject{{"id", QString::fromLatin1(id)},
                           {"title", QString::fromUtf8(title)},
                           {"description", QString::fromUtf8(description)},
                           {"price", price},
                           {"interval", QString::fromLatin1(interval)}};
    };
    // Professionals without a branch below, such as Davide, keep both arrays empty and still get
    // an answer with their rate.
    QJsonArray packs, offerings;
    const QString id = QString::fromLatin1(p.id);
    if (id == kMarcoId) {
        packs = {pack("pk-10", "10 sessioni PT", 10, 90, 350), pack("pk-5", "5 sessioni PT", 5, 60, 185)};
        offerings = {offering("off-marco-1", "Coaching online", "Scheda aggiornata ogni mese e chat diretta con Marco", 49, "monthly"),
                     offering("off-marco-2", "Ricomposizione in 12 settimane", "", 129, "trimester")};
    } else if (id == kSaraId) {
        packs = {pack("pk-sara-8", "Pilates individuale · 8 lezioni", 8, 60, 239.9)};
        offerings = {offering("off-sara-1", "Pilates posturale", "Due lezioni a settimana e un programma per casa", 39, "monthly")};
    } else if (id == QLatin1String("g1-team-4")) {
        offerings = {offering("off-matteo-1", "Forza e ipertrofia", "Programmazione annuale con test ogni 8 settimane", 390, "yearly")};
    }
    return {{"session_rate", p.rate}, {"packs", packs}, {"offerings", offerings}};
}

// The demo client's plans: pilates with Sara, and the nutrition coaching
// with Francesca, cancelled and running out at the end of the month.
void seedDemoSubscriptions(BookingStore& store, const GymCall& call) {
    // Runs once per user. Without the marker, a resumed "ts-22" would be cancelled again by the
    // next request that lists the subscriptions.
    if (!isDemoClient(call) || store.subscriptionsSeeded.contains(call.account->userId)) return;
    store.subscriptionsSeeded.insert(call.account->userId);
    store.cancelledSubscriptions[call.account->userId].insert(QStringLiteral("ts-22"));
}

// Takes the store by non-const reference because the first listing seeds it. The two rows are
// fixed; what changes is cancel_at_period_end, read from the set of cancelled ids.
QJsonArray subscriptionsOf(BookingStore& store, const GymCall& call) {
    if (!isDemoClient(call)) return {};
    seedDemoSubscriptions(store, call);
    // Read after the seeding, so that the very first answer already shows "ts-22" as cancelled.
    const QSet<QString> cancelled = store.cancelledSubscriptions.value(call.account->userId);
    return {QJsonObject{{"id", "ts-21"},
                        {"offering_id", "off-sara-1"},
                        {"offering_title", "Pilates posturale"},
                        {"trainer_username", "sara.colombo"},
                        {"trainer_id", kSaraId},
                        {"price_at_purchase", 39},
                        {"interval", "monthly"},
                        {"current_period_end", QString(dayText(12) + QStringLiteral("T00:00:00Z"))},
                        {"cancel_at_period_end", cancelled.contains(QStringLiteral("ts-21"))}},
            QJsonObject{{"id", "ts-22"},
                        {"offering_id", "off-francesca-1"},
                        {"offering_title", "Coaching nutrizionale"},
                        {"trainer_username", "demo.nutri"},
                        {"trainer_id", kFrancescaId},
                        {"price_at_purchase", 59},
                        {"interval", "monthly"},
                        {"current_period_end", QString(dayText(9) + QStringLiteral("T00:00:00Z"))},
                        {"cancel_at_period_end", cancelled.contains(QStringLiteral("ts-22"))}}};
}

// Turns a stored row into the answer sent after booking and in the appointment lists. Empty notes
// and payment fields become JSON null, and an unknown professional gives an empty name rather than
// a failure.
QJsonObject appointmentJson(const BookedAppointment& a) {
    const Professional* p = professionalById(a.professionalId);
    const QString name = p ? QString::fromUtf8(p->name) : QString();
    const int start = minutesOf(a.startTime).value_or(0);
    // Cancelling closes a day ahead. A session in three days has 2 days left, one in two days has
    // 1, and one tomorrow, today or in the past has 0, which also makes can_cancel false.
    const int daysLeft = std::max(0, int(core::currentDate().daysTo(QDate::fromString(a.date, Qt::ISODate))) - 1);
    QJsonObject m{{"id", a.id},
                  {"date", a.date},
                  {"start_time", a.startTime},
                  {"end_time", hmOf(start + a.duration)},
                  {"duration", a.duration},
                  {"status", a.status},
                  {"notes", a.notes.isEmpty() ? QJsonValue() : QJsonValue(a.notes)},
                  {"payment_method", a.paymentMethod.isEmpty() ? QJsonValue() : QJsonValue(a.paymentMethod)},
                  {"payment_status", a.paymentStatus.isEmpty() ? QJsonValue() : QJsonValue(a.paymentStatus)},
                  {"price", a.price},
                  {"can_cancel", daysLeft > 0},
                  {"cancel_days_remaining", daysLeft}};
    // The kind chooses the key names, so a reader of the answer sees either nutritionist or
    // trainer fields, not both.
    if (a.kind == QLatin1String("nutrition")) {
        m.insert("nutritionist_id", a.professionalId);
        m.insert("nutritionist_name", name);
        m.insert("session_type", "Consulenza nutrizionale");
    } else {
        m.insert("trainer_id", a.professionalId);
        m.insert("trainer_name", name);
        m.insert("session_type", "Personal Training");
    }
    return m;
}

// Lists the caller's own rows of one kind. Cancelled ones stay in the store and are filtered out
// here. The call must have an account.
QJsonArray bookedOf(const BookingStore& store, const GymCall& call, const QString& kind) {
    QJsonArray out;
    for (const BookedAppointment& a : store.appointments)
        if (a.userId == call.account->userId && a.kind == kind && activeStatus(a.status)) out.append(appointmentJson(a));
    return out;
}

// The reasons a booking body is refused, checked the way the backend does.
std::optional<Reply> refuseBody(const QJsonObject& body, const QString& idKey, bool checkout) {
    QStringList keys{idKey, QStringLiteral("date"), QStringLiteral("start_time"), QStringLiteral("duration"), QStringLiteral("notes")};
    // A plain booking has to name payment_method even when its value is null, since null has a
    // meaning of its own in book. A checkout implies the card and does not ask for the key.
    if (!checkout) keys << QStringLiteral("payment_method");
    for (const QString& key : keys)
        if (!body.contains(key))
            return Reply::json(QJsonObject{{"detail", QJsonArray{QJsonObject{{"loc", QJsonArray{"body", key}},
                                                                             {"msg", "Field required"},
                                                                             {"type", "missing"}}}}},
                               422);
    const QDate date = QDate::fromString(body.value("date").toString(), Qt::ISODate);
    if (!date.isValid()) return Reply::detail(422, QStringLiteral("Data non valida"));
    // A missing number or text converts to 0, which fails the test below like any other
    // unsupported length.
    const int duration = body.value("duration").toInt();
    if (duration != 30 && duration != 60 && duration != 90 && duration != 120)
        return Reply::detail(422, QStringLiteral("Durata non valida"));
    if (!minutesOf(body.value("start_time").toString())) return Reply::detail(422, QStringLiteral("Orario non valido"));
    return std::nullopt;
}

// Fills in the fields both booking paths share but does not store the row: the caller sets the
// payment and appends it. Status is not touched and keeps the default of the struct.
BookedAppointment newAppointment(BookingStore& store, const GymCall& call, const QJsonObject& body,
                                 const Professional& p, const QString& kind) {
    BookedAppointment a;
    // Both kinds draw from one counter, so the numbers are unique across the two prefixes. The
    // number is used up even if book then refuses the payment, which leaves a gap in the ids.
    a.id = (kind == QLatin1String("nutrition") ? QStringLiteral("na-") : QStringLiteral("a-")) + QString::number(store.nextId++);
    a.userId = call.account->userId;
    a.kind = kind;
    a.professionalId = QString::fromLatin1(p.id);
    a.date = body.value("date").toString();
    a.startTime = body.value("start_time").toString();
    a.duration = body.value("duration").toInt();
    a.notes = body.value("notes").toString();
    return a;
}

// A booking request (trainer or nutritionist): paid at the gym, free, or with the pack.
Reply book(BookingStore& store, const GymCall& call, const QString& kind) {
    const QJsonObject body = call.request.jsonObject();
    const QString idKey = kind == QLatin1String("nutrition") ? QStringLiteral("nutritionist_id") : QStringLiteral("trainer_id");
    // The order of the checks decides which error a client sees: 422 for the body, then 404 for
    // the professional, 409 for the slot and last 422 for the payment.
    if (const std::optional<Reply> refused = refuseBody(body, idKey, false)) return *refused;
    const Professional* p = professionalById(body.value(idKey).toString());
    // The kind must fit the professional, so Francesca's id sent to the trainer route is answered
    // as not found.
    if (!p || isNutritionist(*p) != (kind == QLatin1String("nutrition")))
        return Reply::detail(404, QStringLiteral("Professionista non trovato"));
    if (!slotIsFree(store, *p, body.value("date").toString(), body.value("start_time").toString()))
        return Reply::detail(409, QStringLiteral("Questo orario non è più disponibile: scegline un altro."));
    BookedAppointment a = newAppointment(store, call, body, *p, kind);
    const QJsonValue method = body.value("payment_method");
    // Null means nothing is to be paid now: either the rate is 0 or the pack covers the session.
    // With a positive rate and no cover the client must choose a method.
    if (method.isNull()) {
        if (p->rate > 0 && !(kind == QLatin1String("trainer") && packCovers(store, call, a.professionalId)))
            return Reply::detail(422, QStringLiteral("Scegli un metodo di pagamento"));
        if (p->rate > 0) {
            a.paymentMethod = QStringLiteral("pt_pack");
            // Taken off just before the row is stored, with no refusal possible in between, so a
            // failed booking costs no session. The pt_pack mark is what lets a cancellation give
            // it back.
            store.packSessionsUsed[a.userId] += 1;
        }
    } else if (method.toString() == QLatin1String("cash")) {
        a.paymentMethod = QStringLiteral("cash");
        a.paymentStatus = QStringLiteral("unpaid");
        // Passes no offer id, so paying at the gym costs the full rate even if the body names an
        // offer; discounts apply in checkout.
        a.price = priceOf(*p, a.duration, QString());
    } else {
        return Reply::detail(422, QStringLiteral("Metodo di pagamento non valido"));
    }
    store.appointments.append(a);
    return Reply::json(appointmentJson(a), 201);
}

// A card checkout: the appointment waits for the payment page.
Reply checkout(BookingStore& store, const GymCall& call, const QString& kind) {
    const QJsonObject body = call.request.jsonObject();
    const QString idKey = kind == QLatin1String("nutrition") ? QStringLiteral("nutritionist_id") : QStringLiteral("trainer_id");
    if (const std::optional<Reply> refused = refuseBody(body, idKey, true)) return *refused;
    const Professional* p = professionalById(body.value(idKey).toString());
    if (!p || isNutritionist(*p) != (kind == QLatin1String("nutrition")))
        return Reply::detail(404, QStringLiteral("Professionista non trovato"));
    // A session the pack covers must be booked through book, which counts it against the pack; a
    // card payment here would leave the counter alone.
    if (kind == QLatin1String("trainer") && packCovers(store, call, QString::fromLatin1(p->id)))
        return Reply::detail(409, QStringLiteral("Hai un pacchetto attivo con questo trainer: la sessione si scala dal pacchetto."));
    if (!slotIsFree(store, *p, body.value("date").toString(), body.value("start_time").toString()))
        return Reply::detail(409, QStringLiteral("Questo orario non è più disponibile: scegline un altro."));
    BookedAppointment a = newAppointment(store, call, body, *p, kind);
    a.offerId = body.value("offer_id").toString();
    a.paymentMethod = QStringLiteral("card");
    a.paymentStatus = QStringLiteral("unpaid");
    a.price = priceOf(*p, a.duration, a.offerId);
    // Stored before payment, because the page behind the link finds the appointment by its id.
    // Until that page is opened the payment status stays unpaid.
    store.appointments.append(a);
    const QString url = origin(call) + QStringLiteral("/checkout/") + a.id;
    return Reply::json(QJsonObject{{"checkout_url", url}, {"session_id", QString(QStringLiteral("cs_test_") + a.id)}});
}

// The title fills both %1 places. Passing both texts to a single arg call replaces them in one
// pass, so a percent sign with a digit inside a text is not expanded again.
QByteArray checkoutPage(const QString& title, const QString& text) {
    return QStringLiteral("<!doctype html><html lang=\"it\"><head><meta charset=\"utf-8\"><title>%1</title></head>"
                          "<body style=\"font-family:sans-serif;max-width:32em;margin:4em auto\"><h1>%1</h1><p>%2</p>"
                          "</body></html>")
        .arg(title, text)
        .toUtf8();
}

}  // namespace booking_demo

// The trainer half of the stored bookings for code outside this namespace; the nutrition half is
// added by its own route below.
QJsonArray bookedTrainerAppointments(const BookingStore& store, const GymCall& call) {
    return booking_demo::bookedOf(store, call, QStringLiteral("trainer"));
}

// Marks the caller's appointment as cancelled and returns true. An unknown id, another user's row
// or one that is no longer active gives false and changes nothing.
bool cancelBookedAppointment(BookingStore& store, const GymCall& call, const QString& id) {
    for (BookedAppointment& a : store.appointments) {
        // Skipping inactive rows also protects the pack: a second cancellation of the same
        // appointment finds nothing, so its session is not given back twice.
        if (a.id != id || a.userId != call.account->userId || !booking_demo::activeStatus(a.status)) continue;
        a.status = QStringLiteral("cancelled");
        if (a.paymentMethod == QLatin1String("pt_pack")) store.packSessionsUsed[a.userId] -= 1;
        return true;
    }
    return false;
}

// Presents the caller's active appointments of both kinds as calendar entries. Seeded demo
// sessions are not in the store and so do not appear here.
QJsonArray bookedCalendarEvents(const BookingStore& store, const GymCall& call) {
    using namespace booking_demo;
    QJsonArray out;
    int n = 0;
    for (const BookedAppointment& a : store.appointments) {
        // Counted before the filters, so the id follows the row's place in the store. The second
        // row stays 602 even after the first is cancelled, since cancelling does not remove rows.
        ++n;
        if (a.userId != call.account->userId || !activeStatus(a.status)) continue;
        const Professional* p = professionalById(a.professionalId);
        if (!p) continue;
        // The part before the first space: "Marco Bianchi" gives "Sessione con Marco".
        const QString first = QString::fromUtf8(p->name).section(QLatin1Char(' '), 0, 0);
        const bool nutrition = a.kind == QLatin1String("nutrition");
        out.append(QJsonObject{
            {"id", 600 + n},
            {"date", a.date},
            {"title", QString((nutrition ? QStringLiteral("Consulenza con ") : QStringLiteral("Sessione con ")) + first)},
            {"type", nutrition ? "nutrition_appointment" : "appointment"},
            {"completed", false},
            {"appointment_id", a.id},
            {"with_user", QJsonObject{{"id", a.professionalId}, {"username", QString::fromLatin1(p->username)},
                                      {"name", QString::fromUtf8(p->name)}}}});
    }
    return out;
}

namespace {

// Keyed by the gym's address and filled by addBookingDemoRoutes, so that tests holding just the
// gym can reach its store.
QHash<const FakeGym*, BookingStorePtr>& bookingStores() {
    // Kept to the very end of the process, as the gym's other demo states.
    static auto* stores = new QHash<const FakeGym*, BookingStorePtr>;
    return *stores;
}

}  // namespace

// Returns the list by value, a snapshot that later bookings do not change. It includes cancelled
// rows, and is empty for a gym whose booking routes were not added.
QList<BookedAppointment> bookedAppointments(const FakeGym& gym) {
    const BookingStorePtr store = bookingStores().value(&gym);
    return store ? store->appointments : QList<BookedAppointment>{};
}

// Registers the routes and ties them to one store. The handlers that need it capture the pointer
// by value, since they run long after this function has returned. A second call for the same gym
// replaces the store that bookedAppointments sees.
void addBookingDemoRoutes(FakeGym& gym, const BookingStorePtr& s) {
    using namespace booking_demo;
    bookingStores().insert(&gym, s);
    gym.route("GET", "/api/client/gym-trainers", [](const GymCall& call) {
        QJsonArray out;
        if (inDemoGym(call))
            for (const Professional& p : kProfessionals) out.append(professionalJson(p));
        return Reply::json(out);
    });
    // Holds the gym by reference, so the gym has to outlive its handler.
    gym.route("GET", "/api/client/gym-info", [&gym](const GymCall& call) {
        // The client's first gym; an account without one gives an empty id. If gymById finds
        // nothing, the name is sent as null.
        const QString id = call.account->gymIds.value(0);
        const GymInfo* info = gym.gymById(id);
        return Reply::json(QJsonObject{{"id", id},
                                       {"name", info ? QJsonValue(info->name) : QJsonValue()},
                                       {"payment_mode", "stripe"},
                                       {"currency", "eur"}});
    });
    gym.route("GET", "/api/client/offer/:id", [](const GymCall& call) {
        // An unknown offer and a client outside the demo gym get the same 404.
        if (const std::optional<QJsonObject> offer = offerById(call.param("id")); offer && inDemoGym(call))
            return Reply::json(*offer);
        return Reply::detail(404, QStringLiteral("Offerta non trovata"));
    });
    // Rates and free slots, for trainers and for nutritionists.
    for (const char* family : {"trainers", "nutritionists"}) {
        // Worked out once per family and captured by value, so each handler keeps its own answer.
        // A trainer's id under the nutritionists path is then refused with 404, and the reverse
        // too.
        const bool nutrition = QLatin1String(family) == QLatin1String("nutritionists");
        const QString base = QStringLiteral("/api/client/") + QString::fromLatin1(family) + QStringLiteral("/:id");
        gym.route("GET", base + QStringLiteral("/session-rate"), [nutrition](const GymCall& call) {
            const Professional* p = professionalById(call.param("id"));
            if (!p || isNutritionist(*p) != nutrition || !inDemoGym(call))
                return Reply::detail(404, QStringLiteral("Professionista non trovato"));
            return Reply::json(QJsonObject{{"session_rate", p->rate}, {"currency", "eur"}});
        });
        gym.route("GET", base + QStringLiteral("/available-slots"), [s, nutrition](const GymCall& call) {
            const Professional* p = professionalById(call.param("id"));
            if (!p || isNutritionist(*p) != nutrition || !inDemoGym(call))
                return Reply::detail(404, QStringLiteral("Professionista non trovato"));
            // A missing date becomes an empty text, which does not parse and ends in the 422
            // below. A valid date outside the bookable range is not an error: it gets an empty
            // list.
            const QDate day = QDate::fromString(call.request.queryValue("date").value_or(QString()), Qt::ISODate);
            if (!day.isValid()) return Reply::detail(422, QStringLiteral("Data non valida"));
            const QJsonArray slots = slotsFor(*s, *p, day);
            // The nutritionists' endpoint wraps its list.
            if (nutrition) return Reply::json(QJsonObject{{"date", day.toString(Qt::ISODate)}, {"slots", slots}});
            return Reply::json(slots);
        });
    }
    gym.route("GET", "/api/client/trainers/:id/plans", [s](const GymCall& call) {
        const Professional* p = professionalById(call.param("id"));
        if (!p || isNutritionist(*p) || !inDemoGym(call)) return Reply::detail(404, QStringLiteral("Trainer non trovato"));
        return Reply::json(plansOf(*s, call, *p));
    });
    gym.route("GET", "/api/client/pt-packs/coverage", [s](const GymCall& call) {
        const QString trainer = call.request.queryValue("trainer_id").value_or(QString());
        // Also the answer when trainer_id is missing, since no trainer then matches the pack.
        if (!packCovers(*s, call, trainer)) return Reply::json(QJsonObject{{"covered", false}, {"pack", QJsonValue()}});
        return Reply::json(QJsonObject{{"covered", true}, {"pack", demoPack(*s, call)}});
    });
    gym.route("GET", "/api/client/pt-packs/catalogue", [s](const GymCall& call) {
        if (!inDemoGym(call)) return Reply::json(QJsonArray());
        const QHash<QString, QString> requests = s->packRequests.value(call.account->userId);
        QJsonArray out;
        for (const CataloguePack& p : kCataloguePacks) {
            // The entry itself is the same for all clients; only request_id depends on who asks.
            QJsonObject m = cataloguePackJson(p);
            if (requests.contains(QString::fromLatin1(p.id))) m.insert("request_id", requests.value(QString::fromLatin1(p.id)));
            out.append(m);
        }
        return Reply::json(out);
    });
    gym.route("GET", "/api/client/pt-packs", [s](const GymCall& call) {
        QJsonArray out;
        if (isDemoClient(call)) {
            QJsonObject active = demoPack(*s, call);
            // The owned pack has an id of its own, while pack_id still names the catalogue entry
            // "pk-10".
            active.insert("id", "own-pk-10");
            // Follows the counter, so the sixth pack booking of a run turns the pack from active
            // to exhausted, and cancelling one turns it back.
            active.insert("status", packSessionsLeft(*s, call) > 0 ? "active" : "exhausted");
            active.insert("price_paid", 350);
            out.append(active);
            out.append(QJsonObject{{"id", "own-pk-5"},
                                   {"pack_id", "pk-5"},
                                   {"name", "5 sessioni PT"},
                                   {"status", "expired"},
                                   {"sessions_total", 5},
                                   {"sessions_left", 1},
                                   {"trainer_name", "Marco Bianchi"},
                                   {"expires_at", QString(dayText(-20) + QStringLiteral("T23:59:59Z"))},
                                   {"price_paid", 185}});
        }
        const QHash<QString, QString> requests = s->packRequests.value(call.account->userId);
        // Walks the catalogue instead of the hash, because QHash iteration has no dependable order
        // and the pending rows should come out the same way on every ask.
        for (const CataloguePack& p : kCataloguePacks) {
            const QString id = QString::fromLatin1(p.id);
            if (!requests.contains(id)) continue;
            out.append(QJsonObject{{"id", requests.value(id)},
                                   {"pack_id", id},
                                   {"name", QString::fromUtf8(p.name)},
                                   {"status", "pending"},
                                   {"sessions_total", p.sessions},
                                   {"sessions_left", p.sessions},
                                   {"price_paid", p.price}});
        }
        return Reply::json(out);
    });
    gym.route("POST", "/api/client/pt-packs/:id/request", [s](const GymCall& call) {
        const QString pack = call.param("id");
        const QString trainer = call.request.jsonObject().value("trainer_id").toString();
        // The pack can be asked for again once no sessions are left, as packCovers is false then.
        // Cover depends on the trainer named in the body.
        if (pack == kDemoPackId && packCovers(*s, call, trainer))
            return Reply::detail(409, QStringLiteral("Hai già questo pacchetto attivo"));
        // A reference into the store, so the insert below is kept; operator[] creates the entry
        // for a client's first request.
        QHash<QString, QString>& mine = s->packRequests[call.account->userId];
        if (mine.contains(pack)) return Reply::detail(409, QStringLiteral("Hai già una richiesta aperta per questo pacchetto"));
        const QString id = QStringLiteral("rq-") + QString::number(s->nextRequestId++);
        mine.insert(pack, id);
        return Reply::json(QJsonObject{{"id", id}, {"pack_id", pack}, {"status", "pending"}}, 201);
    });
    gym.route("DELETE", "/api/client/pt-packs/requests/:id", [s](const GymCall& call) {
        QHash<QString, QString>& mine = s->packRequests[call.account->userId];
        // The hash is keyed by pack while the path carries the request id, hence the search by
        // value. Returning right after the erase avoids using the invalidated iterator. The pack
        // can then be requested anew.
        for (auto it = mine.begin(); it != mine.end(); ++it) {
            if (it.value() != call.param("id")) continue;
            mine.erase(it);
            return Reply::empty();
        }
        return Reply::detail(404, QStringLiteral("Richiesta non trovata"));
    });
    gym.route("GET", "/api/client/trainer-subscriptions", [s](const GymCall& call) { return Reply::json(subscriptionsOf(*s, call)); });
    gym.route("DELETE", "/api/client/trainer-subscriptions/:id", [s](const GymCall& call) {
        if (!isDemoClient(call) || (call.param("id") != QLatin1String("ts-21") && call.param("id") != QLatin1String("ts-22")))
            return Reply::detail(404, QStringLiteral("Iscrizione non trovata"));
        // Seeding has to come before the change, so that cancelling "ts-21" as the first call
        // still leaves "ts-22" cancelled as well.
        seedDemoSubscriptions(*s, call);
        // Marks the plan as ending with its period; it stays in the list. Cancelling twice changes
        // nothing and gets the same empty reply.
        s->cancelledSubscriptions[call.account->userId].insert(call.param("id"));
        return Reply::empty();
    });
    gym.route("POST", "/api/client/trainer-subscriptions/:id/resume", [s](const GymCall& call) {
        seedDemoSubscriptions(*s, call);
        // remove is false when the id was not in the set, so resuming a plan that is not cancelled
        // gives 404. For other clients nothing is seeded and the set is empty, with the same
        // result.
        if (!s->cancelledSubscriptions[call.account->userId].remove(call.param("id")))
            return Reply::detail(404, QStringLiteral("Iscrizione non trovata"));
        return Reply::json(QJsonObject{{"status", "active"}});
    });
    gym.route("POST", "/api/client/trainer-subscriptions/checkout", [](const GymCall& call) {
        const QString offering = call.request.jsonObject().value("offering_id").toString();
        if (offering.isEmpty()) return Reply::detail(422, QStringLiteral("offering_id obbligatorio"));
        // The "plan-" prefix is what the checkout page looks for when no appointment has the id.
        // Nothing is stored here, so the subscriptions list does not change.
        return Reply::json(QJsonObject{{"checkout_url", QString(origin(call) + QStringLiteral("/checkout/plan-") + offering)}});
    });
    // The service fee of a card payment: 1.5 % plus 25 cents, paid by the
    // client; the Torino gym ("g2") bears it for its members.
    gym.route("GET", "/api/client/service-fee", [](const GymCall& call) {
        bool ok = false;
        // A missing amount converts as an empty text and leaves ok false, so it is refused
        // together with non-numbers, zero and negative amounts.
        const qint64 amount = call.request.queryValue("amount_cents").value_or(QString()).toLongLong(&ok);
        if (!ok || amount <= 0) return Reply::detail(422, QStringLiteral("amount_cents non valido"));
        if (call.request.queryValue("gym_id") == QStringLiteral("g2"))
            return Reply::json(QJsonObject{{"amount_cents", amount}, {"client_fee_cents", 0}, {"total_cents", amount},
                                           {"payer", "gym"}, {"exempt", false}});
        // In cents, with the percentage rounded to a whole cent: 4000 gives 25 + 60 = 85, and a
        // total of 4085.
        const qint64 fee = 25 + qint64(std::llround(amount * 0.015));
        return Reply::json(QJsonObject{{"amount_cents", amount}, {"client_fee_cents", fee}, {"total_cents", amount + fee},
                                       {"payer", "client"}, {"exempt", false}});
    });
    gym.route("GET", "/api/client/nutrition-appointments", [s](const GymCall& call) {
        QJsonArray rows;
        // The seeded consultation comes first and is not in the store, so cancelBookedAppointment
        // does not find "na-12". The bookings of this run follow it.
        if (isDemoClient(call))
            rows.append(QJsonObject{{"id", "na-12"}, {"nutritionist_id", kFrancescaId}, {"nutritionist_name", "Francesca Ferrari"},
                                    {"date", dayText(4)}, {"start_time", "10:00"}, {"end_time", "10:30"}, {"duration", 30},
                                    {"status", "confirmed"}, {"notes", "Controllo piano alimentare"}});
        for (const QJsonValue& v : bookedOf(*s, call, QStringLiteral("nutrition"))) rows.append(v);
        return Reply::json(rows);
    });
    gym.route("POST", "/api/client/appointments", [s](const GymCall& call) { return book(*s, call, QStringLiteral("trainer")); });
    gym.route("POST", "/api/client/nutrition-appointments",
              [s](const GymCall& call) { return book(*s, call, QStringLiteral("nutrition")); });
    gym.route("POST", "/api/client/appointment-checkout-session",
              [s](const GymCall& call) { return checkout(*s, call, QStringLiteral("trainer")); });
    gym.route("POST", "/api/client/nutrition-checkout-session",
              [s](const GymCall& call) { return checkout(*s, call, QStringLiteral("nutrition")); });
    // The page a checkout link opens: the card is authorised at once.
    gym.route(
        "GET", "/checkout/:id",
        [s](const GymCall& call) {
            const QString id = call.param("id");
            for (BookedAppointment& a : s->appointments) {
                if (a.id != id) continue;
                // Changes the payment status alone, leaving the appointment's own status as it is.
                // Opening the page again has the same result.
                a.paymentStatus = QStringLiteral("authorized");
                return Reply::text(checkoutPage(QStringLiteral("Pagamento autorizzato"),
                                                QStringLiteral("La carta verrà addebitata quando il professionista conferma. "
                                                               "Puoi tornare nell'app.")),
                                   200, "text/html; charset=utf-8");
            }
            // Tested after the appointments, whose ids begin with "a-" or "na-" and so cannot be
            // mistaken for a plan. This page changes no state.
            if (id.startsWith(QLatin1String("plan-")))
                return Reply::text(checkoutPage(QStringLiteral("Pagamento di prova"),
                                                QStringLiteral("Questa pagina sostituisce il pagamento con carta del piano.")),
                                   200, "text/html; charset=utf-8");
            return Reply::text(checkoutPage(QStringLiteral("Pagamento non trovato"), QString()), 404, "text/html; charset=utf-8");
        },
        GymAccess::open);
}

}  // namespace fake
