/*
 * Builds a gym member's full record as one JSON object and serves the routes that read and edit
 * it. A request passes a role check, `gymOf` settles the gym, and `Records::record` looks the
 * member up in the demo world, turns the facts into a `Person`, builds a fresh record and merges
 * it into the stored one. Handlers then edit that stored object in place or answer with the copy
 * that `asSeenBy` trims for the caller's role. The handlers that need the store share one
 * `Records`, so a note, card or pack added by one route shows up in the others. Several routes
 * wrap an earlier handler for the same path, so those earlier routes have to be registered before
 * `addClientRecordDemoRoutes` runs.
 */
#include "support/fake_client_record.h"

#include "support/fake_receipts_archive.h"

#include <cmath>

#include "core/wall_clock.h"
#include "support/fake_gym.h"
#include "support/fake_owner_model.h"
#include "support/fake_gym_world.h"
#include "support/fake_plan_catalogue.h"
#include "support/fake_desk_data.h"
#include "support/fake_desk_payments.h"
#include "support/fake_trainer_demo.h"
#include "support/stable_hash.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QTimeZone>
#include <QUrl>
#include <memory>

namespace fake {

// File-local helpers, named so that they cannot meet another file's in a unity build.
namespace record_demo {

// The staff ids below sign the seeded notes. `asSeenBy` compares a note's author with the caller's
// user id, so a note counts as the caller's own only while these match the accounts' ids.
const QString kTrainerId = QStringLiteral("7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02");
const QString kNutritionistId = QStringLiteral("b5d8e1f3-6a2c-4b9d-8e47-2f1a6c3d5b03");
const QString kStaffId = QStringLiteral("e9a4c7d2-3b5f-4a1e-9c86-7d2b0e4f6c04");
const QString kOwnerId = QStringLiteral("g1");  // the owner's brand account, Milano's identity

QString u8(const char* text) { return QString::fromUtf8(text); }
QString dayText(const QDate& d) { return d.toString(Qt::ISODate); }
// The conversion to UTC comes first so that the text carries a "Z": 18:30 in a +01:00 zone becomes
// 17:30:00Z.
QString stampText(const QDateTime& t) { return t.toUTC().toString(Qt::ISODate); }

// A small deterministic generator seeded by the client's id.
class RecordRng {
public:
    // The low bit is forced to 1 because a xorshift generator that starts at zero stays at zero
    // and would return 0 forever.
    explicit RecordRng(const QString& seed) : m_state(testsupport::stableHash(seed, 0x5eed) | 1u) {}
    // One xorshift round. Shifts and xors never turn a nonzero state into zero, so the
    // constructor's guarantee lasts, and the same seed replays the same sequence on every run.
    quint32 next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    // Gives 0 to n - 1. With n of zero or less it returns 0 without drawing, which avoids a modulo
    // by zero but also leaves the sequence where it was.
    int below(int n) { return n <= 0 ? 0 : int(next() % quint32(n)); }
    // Both ends are included: between(2, 8) is 2 + below(7), so 2 to 8. If hi is below lo the
    // result is lo.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // below(100) gives 0 to 99, so chance(35) is true for the 35 values 0 to 34. It costs one draw
    // whatever the outcome.
    bool chance(int percent) { return below(100) < percent; }
    template <class T>
    const T& pick(const QList<T>& list) {
        // The list must not be empty, since below(0) answers 0 and at(0) has nothing to return.
        // The result refers into the list, so with a temporary list it has to be used within the
        // same expression.
        return list.at(below(int(list.size())));
    }

private:
    quint32 m_state;
};

// Who a record is about: the member's facts in the demo world, as the record words them.
struct Person {
    QString id;
    QString first;
    QString last;
    bool female = true;
    QString username;
    QString email;
    QString phone;
    QString picture;
    QDate birth;
    QString gymId = QStringLiteral("g1");
    QString planId;
    QString planName;
    double planPrice = 0;
    int planEndsInDays = 0;  // from today
    int planMonths = 1;
    // Holds the record's wording from `recordStatusOf`, not the desk's. The empty value is what
    // makes `buildRecord` leave the subscriptions list empty.
    QString planStatus;      // "" without a subscription
    QDate periodStart;
    QDate periodEnd;
    int joinedDaysAgo = 400;
    QString churn;           // the gym's word (WorldGym::pipelineStatus)
    // Unset when no last visit is known, which differs from 0, a visit today. The record leaves
    // the matching keys out in the unset case.
    std::optional<int> daysSinceVisit;
    std::optional<QDateTime> lastVisit;
    int visits30 = 0;
    int visitsThisYear = 0;
    int visitsThisMonth = 0;
    QList<int> weekVisits;   // the last four weeks, oldest first
    int bestStreak = 0;
    QString trainerName;
    QString trainerId;
    QString nutritionistName;
    QString nutritionistId;
    qint64 spentCents = 0;
    int paymentsCount = 0;
    std::optional<OwnerDemoPayment> lastPayment;
    qint64 refundedCents = 0;  // the credit notes standing against the member's payments in the gym's book
    int refundedCount = 0;
    bool waiverSigned = true;
    // After `personOf` this is one of "missing", "pending", "expired" or "valid". Only "missing"
    // removes the certificate from the record.
    QString certificate = QStringLiteral("valid");
    // Negative once the certificate has expired; `buildRecord` adds it to today's date to get the
    // expiry date back.
    int certificateExpiresInDays = 180;
    // Unset for a member without measurements: weight and height are then left out and the weight
    // history is empty.
    std::optional<WorldBody> body;
    QString fiscalCode;
    struct Session {
        WorldAppointment a;
        QString proName;
    };
    QList<Session> sessions;  // the member's appointments with the gym's professionals
    QString splitName;
    QString splitDescription;
    int splitDays = 0;
    QDate programEnd;
};

// The desk tells apart states that the record does not: "expiring" and "manual" are both still
// running, so they read "active", and "expired" reads "canceled". Other values pass unchanged,
// among them "past_due", which the wallet block tests for, and the empty text.
QString recordStatusOf(const QString& deskStatus) {
    if (deskStatus == QLatin1String("expiring") || deskStatus == QLatin1String("manual")) return QStringLiteral("active");
    if (deskStatus == QLatin1String("expired")) return QStringLiteral("canceled");
    return deskStatus;
}

// Flattens the world's member into plain values, so that `buildRecord` needs no access to the gym.
// The refund figures stay at zero here because they come from the gym's book, which `People::find`
// consults afterwards.
Person personOf(const WorldGym& g, const WorldMember& m) {
    Person p;
    p.id = m.id;
    p.first = m.firstName;
    p.last = m.lastName;
    p.female = m.female;
    p.username = m.username;
    p.email = m.email;
    p.phone = m.phone;
    p.picture = m.picture;
    p.birth = m.birthDate;
    p.gymId = g.gymId;
    // A member may have no catalogue plan. The plan id then stays empty and becomes null in the
    // record, and the price stays 0.
    if (const CataloguePlan* plan = g.planOf(m)) {
        p.planId = plan->id;
        p.planPrice = plan->priceEuros();
        p.planMonths = plan->months;
    }
    p.planName = m.planName(g.plans);
    // Without a subscription the period dates stay invalid and the status stays empty, so readers
    // have to test the status before they use the dates.
    if (!m.subscription.isEmpty()) {
        p.planEndsInDays = int(g.today.daysTo(m.periodEnd));
        p.planStatus = recordStatusOf(m.subscription);
        p.periodStart = m.periodStart;
        p.periodEnd = m.periodEnd;
    }
    p.joinedDaysAgo = int(m.joined.daysTo(g.today));
    p.churn = g.pipelineStatus(m);
    p.daysSinceVisit = m.daysSinceLastVisit;
    // Today and the 27 days before it make 28 days, exactly the four weeks of seven days counted
    // below. Changing one of the two means changing the other.
    const QList<QDateTime> visits = g.visitsBetween(m, g.today.addDays(-27), g.today);
    // The world gives the last visit as a number of days, so the moment is rebuilt from that day
    // plus the time `visitTime` gives for this member on it.
    if (m.daysSinceLastVisit) {
        const QDate day = g.today.addDays(-*m.daysSinceLastVisit);
        p.lastVisit = QDateTime(day, g.visitTime(m, day));
    }
    p.visits30 = m.visits30;
    p.visitsThisYear = m.visitsThisYear;
    // Only the number of visits since the first of the month is wanted, so the loop variable is
    // deliberately ignored.
    for (const QDateTime& v : g.visitsBetween(m, QDate(g.today.year(), g.today.month(), 1), g.today)) {
        Q_UNUSED(v);
        ++p.visitsThisMonth;
    }
    // These are rolling weeks that end today, not calendar weeks. w = 3 covers 21 to 27 days ago
    // and w = 0 covers 0 to 6, which puts the oldest first. A visit 8 days ago falls under w = 1
    // (7 to 13) and so into the third entry.
    for (int w = 3; w >= 0; --w) {
        int n = 0;
        for (const QDateTime& v : visits) {
            const qint64 ago = v.date().daysTo(g.today);
            if (ago >= w * 7 && ago < w * 7 + 7) ++n;
        }
        p.weekVisits.append(n);
    }
    p.bestStreak = m.bestStreak;
    if (const WorldStaff* t = g.staff(m.trainerId)) {
        p.trainerName = t->name();
        p.trainerId = t->id;
    }
    if (const WorldStaff* n = g.staff(m.nutritionistId)) {
        p.nutritionistName = n->name();
        p.nutritionistId = n->id;
    }
    const int index = g.memberIndex(m.id);
    // Sums stay in whole cents here and become euros only in `buildRecord`. `lastPayment` is
    // overwritten at every match, so it ends up as the member's last entry in ledger order; the
    // payment dates are not compared.
    for (const OwnerDemoPayment& pay : g.payments) {
        if (pay.memberIndex != index) continue;
        p.spentCents += pay.amountCents;
        ++p.paymentsCount;
        p.lastPayment = pay;
    }
    p.waiverSigned = m.waiverSigned;
    // The order of the tests matters: an absent or rejected certificate counts as missing whatever
    // its date, and a pending one stays pending even if its date has passed. A certificate that
    // expires today is still valid, because only an earlier date counts as expired.
    p.certificate = m.certificate.isEmpty() || m.certificate == QLatin1String("rejected") ? QStringLiteral("missing")
                    : m.certificate == QLatin1String("pending")                              ? QStringLiteral("pending")
                    : m.certificateExpiry < g.today                                           ? QStringLiteral("expired")
                                                                                              : QStringLiteral("valid");
    p.certificateExpiresInDays = m.certificateExpiry.isValid() ? int(g.today.daysTo(m.certificateExpiry)) : 0;
    p.body = m.body;
    p.fiscalCode = m.fiscalCode();
    for (const WorldAppointment* a : g.appointmentsOf(m.id)) {
        if (a->memberId != m.id) continue;
        const WorldStaff* pro = g.staff(a->proId);
        // The appointment is copied, so the person does not depend on the world's own list
        // afterwards. The professional's name is empty when the id matches nobody on the staff.
        p.sessions.append({*a, pro ? pro->name() : QString()});
    }
    const QList<trainer_demo::DemoSplitName> splits = trainer_demo::demoSplitNames();
    // An index outside the list means that the member follows no programme. The name then stays
    // empty, and `buildRecord` uses that to leave the "program" block out.
    if (m.splitIndex >= 0 && m.splitIndex < splits.size()) {
        p.splitName = splits.at(m.splitIndex).name;
        p.splitDescription = splits.at(m.splitIndex).description;
        p.splitDays = splits.at(m.splitIndex).daysPerWeek;
        p.programEnd = m.programEnd;
    }
    return p;
}

// The people of the demo data: the members of the caller's gym in the world.
struct People {
    // Has to be set before the first `find`, which dereferences it unchecked; the route setup does
    // so right after creating the store.
    FakeGym* gym = nullptr;

    // The member of that id in the gym, or none (another gym's member is none).
    std::optional<Person> find(const QString& id, const QString& gymId) {
        WorldGym& g = gym->world().gym(gymId.isEmpty() ? QStringLiteral("g1") : gymId);
        const WorldMember* m = g.member(id);
        // A member who has left is still in the world's list, so the flag is tested as well as the
        // pointer. Callers cannot tell this case from an unknown id.
        if (!m || m->left) return std::nullopt;
        Person p = personOf(g, *m);
        // Read on each lookup, so that a credit note issued in the meantime shows in the next
        // record.
        const BookRefunds refunds = memberRefundsInBook(*gym, g.gymId, m->id);
        p.refundedCents = refunds.cents;
        p.refundedCount = refunds.count;
        return p;
    }
};

// ---- Pictures ----

// A hand-drawn signature of a name, as a PNG data URL.
QString recordSignature(const QString& name, quint32 seed, bool shortForm) {
    // The picture depends only on the arguments, so the same name and seed give the same strokes
    // each time. The letters are not drawn: the name contributes its length alone, and only in the
    // long form.
    QImage image(560, 170, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it must be filled before painting; the alpha format
    // keeps the background see-through.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1B, 0x2A, 0x6B), 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    double x = 24;
    double y = 110;
    path.moveTo(x, y);
    // Seven strokes in the short form, otherwise 11 to 15. A name of 12 characters gives 11 + 12 %
    // 5 = 13.
    const int strokes = shortForm ? 7 : 11 + int(name.size() % 5);
    // Kept nonzero for the same reason as the state of `RecordRng`, whose shifts are repeated in
    // the loop.
    quint32 s = seed | 1u;
    for (int i = 0; i < strokes; ++i) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // Different bits of one random value shape each stroke: the height runs from 30 to 89, the
        // width from 22 to 47, and the next baseline lies between 101 and 118.
        const double rise = 30 + double(s % 60);
        const double step = 22 + double((s >> 8) % 26);
        // A curve starts where the last one ended, so the line never breaks although y is chosen
        // anew after each stroke. As y grows downwards, every third stroke ends 4 above the
        // baseline and the others 6 below it.
        path.cubicTo(x + step * 0.3, y - rise, x + step * 0.7, y - rise * 0.4, x + step, y - (i % 3 == 0 ? 4 : -6));
        x += step;
        y = 110 + double((s >> 4) % 18) - 9;
    }
    path.cubicTo(x + 40, y + 18, x + 90, y - 30, x + 150, y + 6);
    p.drawPath(path);
    p.setPen(QPen(QColor(0x1B, 0x2A, 0x6B), 2.2, Qt::SolidLine, Qt::RoundCap));
    // The underline follows the length of the signature but stops at 520, inside the 560 pixel
    // image, however far x has run.
    p.drawLine(QPointF(30, 138), QPointF(std::min(520.0, x + 130), 132));
    // Painting has to be finished before the image is saved below.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The result includes the data URL prefix, and the waiver route hashes it in that form.
    // Changing the prefix or the image format changes the hashes too.
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// Hashes the UTF-8 bytes and returns 64 lower-case hex digits.
QString recordSha256(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Both signature hashes of the waiver route start with this text, so editing a single character
// changes them. The accents and dashes make it UTF-8, to be decoded with `u8`.
const char* const kRecordWaiverText =
    "Art. 1 – Il sottoscritto dichiara di essere in buono stato di salute e di aver consegnato un certificato medico valido "
    "per l'attività sportiva non agonistica.\n"
    "Art. 4 – La palestra non risponde di oggetti lasciati negli spogliatoi fuori dagli armadietti chiusi.\n"
    "Art. 7 – L'abbonamento è personale e non cedibile; l'accesso avviene con il QR personale o la tessera.\n"
    "Art. 10 – Il sottoscritto accetta integralmente il regolamento interno e l'informativa sul trattamento dei dati personali.\n"
    "Art. 12 – Ai sensi degli artt. 1341 e 1342 c.c. il sottoscritto approva specificamente le clausole degli artt. 4, 7 e 9.";

// ---- The record ----

QJsonObject buildRecord(const Person& p, const QDate& today) {
    // All draws below come from one sequence, so adding, removing or moving a draw changes every
    // later value of the record. The same id gives the same draws on each call, which keeps drawn
    // fields steady although `Records::record` rebuilds the object every time.
    RecordRng rng(p.id + QStringLiteral("/record"));
    // Gym "g2" gets Torino's addresses and codes; any other gym gets Milano's.
    const bool torino = p.gymId == QLatin1String("g2");
    const QString name = p.first + QLatin1Char(' ') + p.last;
    const QDate birth = p.birth;
    const QString email = p.email;
    const QString phone = p.phone;
    QJsonObject r;
    // The drawn password flag counts only when the record is first stored. Later refreshes keep
    // the stored flag, which the password reset sets to true.
    r.insert("identity", QJsonObject{{"display_name", name},
                                     {"username", p.username},
                                     {"email", email},
                                     {"phone", phone},
                                     {"profile_picture", p.picture.isEmpty() ? QJsonValue() : QJsonValue(p.picture)},
                                     {"registration_photo", QJsonValue()},
                                     {"must_change_password", rng.chance(35)}});
    const QString churn = p.churn;
    // A member counts as new for the first 44 days; from day 45 on the flag is false.
    QJsonObject churnBlock{{"status", churn}, {"is_new", p.joinedDaysAgo < 45}};
    // A visit today or yesterday is not reported as inactivity, and neither is an unknown last
    // visit; in both cases the key is absent.
    if (p.daysSinceVisit && *p.daysSinceVisit >= 2) churnBlock.insert("days_inactive", *p.daysSinceVisit);
    r.insert("churn", churnBlock);

    // Payments: the member's payments of the year in the gym's ledger.
    QJsonObject last;
    // Without a payment `last` stays empty and the block below sends null in its place, so a
    // reader can tell no payment from a payment of 0.
    if (p.lastPayment)
        last = QJsonObject{{"amount", double(p.lastPayment->amountCents) / 100.0},
                           {"paid_at", stampText(p.lastPayment->paidAt)},
                           {"description", p.lastPayment->description}};
    // Cents become euros here, 4990 giving 49.9. The payment method and the customer id are drawn,
    // the id padded to eight hex digits.
    r.insert("payments", QJsonObject{{"lifetime_revenue", double(p.spentCents) / 100.0},
                                     {"succeeded_count", p.paymentsCount},
                                     {"total_refunded", double(p.refundedCents) / 100.0},
                                     {"refunded_count", p.refundedCount},
                                     {"last_payment", p.lastPayment ? QJsonValue(last) : QJsonValue()},
                                     {"payment_method_on_file", rng.chance(60) ? u8("Visa •••• 4242") : u8("Contanti alla reception")},
                                     {"stripe_customer_id", QStringLiteral("cus_Q%1").arg(rng.next(), 8, 16, QLatin1Char('0'))}});

    // Visits.
    QJsonArray weeks;
    // Counts the weeks in a row with a visit, ending with the current one. Weeks of 2, 0, 1 and 3
    // visits take it through 1, 0, 1 and 2, so the streak is 2; an empty current week makes it 0.
    int weekRun = 0;
    for (int n : p.weekVisits) {
        weeks.append(n);
        weekRun = n > 0 ? weekRun + 1 : 0;
    }
    // The best streak in weeks is the member's best streak divided by 3 without remainder, and
    // never less than the current run: a best of 10 with a run of 2 gives 3, with a run of 4 it
    // gives 4.
    QJsonObject visits{{"total_all_time", p.visitsThisYear},
                       {"this_month", p.visitsThisMonth},
                       {"by_week", weeks},
                       {"current_week_streak", weekRun},
                       {"best_week_streak", std::max(weekRun, p.bestStreak / 3)}};
    if (p.daysSinceVisit) {
        visits.insert("days_since_last_checkin", *p.daysSinceVisit);
        if (p.lastVisit) visits.insert("last_checkin_at", stampText(*p.lastVisit));
    }
    r.insert("visits", visits);

    const QString nutritionistName = p.nutritionistName;
    // The tags travel as one comma-separated text, not as an array. The external id runs from
    // GST-10000 to GST-99998, because `below(89999)` stops at 89998.
    r.insert("crm_meta", QJsonObject{{"plan", p.planName},
                                     {"tags", QString((rng.chance(50) ? u8("sala pesi") : u8("corsi")) + QStringLiteral(", ") + (rng.chance(40) ? u8("mattina") : u8("sera")))},
                                     {"notes", rng.chance(50) ? u8("Preferisce essere contattata via WhatsApp.") : QString()},
                                     {"join_date", dayText(today.addDays(-p.joinedDaysAgo))},
                                     {"acquisition_source", rng.pick(QList<QString>{u8("Passaparola"), u8("Instagram"), u8("Open day"), u8("Sito web")})},
                                     {"trainer_name", p.trainerName},
                                     {"nutritionist_name", nutritionistName},
                                     {"external_id", QStringLiteral("GST-%1").arg(10000 + rng.below(89999))},
                                     {"trainer_id", p.trainerId},
                                     {"nutritionist_id", p.nutritionistId},
                                     {"best_workout_streak", p.bestStreak}});

    // Appointments with professionals: the ones in their agendas.
    QJsonArray upcoming;
    QJsonArray recent;
    int completed = 0, noShow = 0;
    // Sorts each appointment into one of the two lists or into none. Declined ones are dropped,
    // open ones from today on are upcoming, and earlier ones are recent. One dated today or later
    // that is already canceled or completed appears in neither list.
    for (const Person::Session& s : p.sessions) {
        const WorldAppointment& a = s.a;
        if (a.status == QLatin1String("declined")) continue;
        const QString session = a.kind == QLatin1String("nutrition") ? u8("Consulenza nutrizionale") : a.sessionType;
        if (a.date >= today && a.status != QLatin1String("canceled") && a.status != QLatin1String("completed")) {
            // Being paid wins over the method: a session settled through a pack reads "pagato"
            // once it is marked paid, and "incluso nel pacchetto" only before that.
            upcoming.append(QJsonObject{{"date", dayText(a.date)},
                                        {"start_time", a.startTime},
                                        {"trainer_name", s.proName},
                                        {"session_type", session},
                                        {"price", a.price},
                                        {"payment_status", a.paymentStatus == QLatin1String("paid") ? u8("pagato")
                                                           : a.paymentMethod == QLatin1String("pt_pack") ? u8("incluso nel pacchetto")
                                                                                                         : u8("da pagare")}});
        } else if (a.date < today) {
            // Whatever is past and neither missed nor canceled counts as completed, including an
            // appointment whose status was never closed. The two counters below compare these
            // exact spellings, so a changed word has to change there as well.
            const QString status = a.status == QLatin1String("no_show") ? QStringLiteral("NO_SHOW")
                                   : a.status == QLatin1String("canceled") ? QStringLiteral("cancelled")
                                                                           : QStringLiteral("completed");
            completed += status == QLatin1String("completed");
            noShow += status == QLatin1String("NO_SHOW");
            // Prepending turns the order of the member's sessions around, while the upcoming list
            // keeps it.
            recent.prepend(QJsonObject{{"date", dayText(a.date)},
                                       {"start_time", a.startTime},
                                       {"trainer_name", s.proName},
                                       {"session_type", session},
                                       {"status", status},
                                       {"price", a.price}});
        }
    }
    r.insert("appointments", QJsonObject{{"upcoming", upcoming}, {"recent", recent}, {"upcoming_count", upcoming.size()},
                                         {"completed_count", completed}, {"no_show_count", noShow}});

    // The id is "wv-" plus the member's id, and the waiver route cuts those three characters off
    // to find the record again. The signing moment is the day of joining at 10:15 UTC. Without a
    // signature the key is absent and that route answers 404.
    if (p.waiverSigned)
        r.insert("waiver", QJsonObject{{"id", QString(QStringLiteral("wv-") + p.id)},
                                       {"signed_at", stampText(QDateTime(today.addDays(-p.joinedDaysAgo), QTime(10, 15), QTimeZone::utc()))},
                                       {"file_path", QString(QStringLiteral("/files/liberatorie/") + p.id + QStringLiteral(".pdf"))},
                                       {"has_signature", true}});

    // Either list costs exactly one draw, as does either postal code below, so the city does not
    // shift the values drawn later.
    const QStringList streets = torino ? QStringList{u8("Via Nizza"), u8("Corso Francia"), u8("Via Po"), u8("Via Madama Cristina")}
                                       : QStringList{u8("Via Tortona"), u8("Corso Buenos Aires"), u8("Via Padova"), u8("Viale Monza"), u8("Via Savona")};
    // The postal codes come out with five digits: 10120 to 10128 for Torino and 20121 to 20162 for
    // Milano.
    r.insert("anagrafica", QJsonObject{{"date_of_birth", dayText(birth)},
                                       {"gender", p.female ? "F" : "M"},
                                       {"place_of_birth", torino ? u8("Torino") : u8("Milano")},
                                       {"province_of_birth", torino ? "TO" : "MI"},
                                       {"country_of_birth", u8("Italia")},
                                       {"nationality", u8("Italiana")},
                                       {"address", rng.pick(streets)},
                                       {"street_number", QString::number(rng.between(2, 180))},
                                       {"city", torino ? u8("Torino") : u8("Milano")},
                                       {"postal_code", torino ? QStringLiteral("1012%1").arg(rng.below(9)) : QStringLiteral("201%1").arg(rng.between(21, 62))},
                                       {"province", torino ? "TO" : "MI"},
                                       {"country", u8("Italia")},
                                       {"email", email}});
    r.insert("fiscal", QJsonObject{{"has_business_block", false},
                                   {"fiscal_code", p.fiscalCode},
                                   {"tax_regime_personal", u8("Persona fisica")}});
    // The expiry lies one to eight years plus up to 199 days ahead, so a newly built record never
    // shows an expired document.
    r.insert("document", QJsonObject{{"id_document_type", "carta_identita"},
                                     {"id_document_number", QStringLiteral("CA%1%2").arg(rng.between(10000, 99999)).arg(QStringLiteral("AB"))},
                                     {"id_document_expiry", dayText(today.addYears(rng.between(1, 8)).addDays(rng.below(200)))}});
    // A member whose subscription is past due owes one full plan price; for everyone else the
    // balance is 0.
    r.insert("wallet", QJsonObject{{"wallet_balance", rng.chance(50) ? 15.0 : 0.0},
                                   {"outstanding_balance", p.planStatus == QLatin1String("past_due") ? QJsonValue(p.planPrice) : QJsonValue(0)},
                                   {"iban", QStringLiteral("IT60 X054 2811 1010 0000 %1 %2").arg(rng.between(1000, 9999)).arg(rng.between(100, 999))}});

    // The body as measured: the member's own figures.
    QJsonObject medical{{"allergies", rng.chance(40) ? u8("Lattice") : QString()},
                        {"medical_conditions", rng.chance(30) ? u8("Lieve scoliosi, evitare carichi assiali pesanti") : QString()}};
    // A body fat of 0 stands for not measured, so the key is left out; the history below follows
    // the same rule.
    if (p.body) {
        medical.insert("weight", p.body->weightKg);
        medical.insert("height_cm", p.body->heightCm);
        if (p.body->bodyFatPct > 0) medical.insert("body_fat_pct", p.body->bodyFatPct);
    }
    // The issue date is set 365 days before the expiry: with 180 days left the certificate was
    // issued 185 days ago. An expired one is still "approved" here, and only its date shows that
    // it has run out.
    if (p.certificate != QLatin1String("missing"))
        medical.insert("certificate", QJsonObject{{"certificate_type", u8("Non agonistico")},
                                                  {"issue_date", dayText(today.addDays(p.certificateExpiresInDays - 365))},
                                                  {"expiration_date", dayText(today.addDays(p.certificateExpiresInDays))},
                                                  {"approval_status", p.certificate == QLatin1String("pending") ? "pending" : "approved"},
                                                  {"filename", QString(QStringLiteral("certificato_") + p.username + QStringLiteral(".pdf"))},
                                                  {"file_url", QString(QStringLiteral("/files/certificati/") + p.id + QStringLiteral(".pdf"))}});
    r.insert("medical", medical);
    r.insert("medical_certificate_visible", true);

    QJsonArray history;
    // The body is tested in the loop condition, so without measurements the history is an empty
    // array. Otherwise it has six points 14 days apart, 2, 16, 30, 44, 58 and 72 days ago, newest
    // first.
    for (int i = 0; p.body && i < 6; ++i) {
        const int ago = i * 14 + 2;
        QJsonObject point{{"weight", p.body->weightOn(ago)}, {"recorded_at", dayText(today.addDays(-ago))}};
        if (p.body->bodyFatPct > 0) {
            point.insert("body_fat_pct", p.body->bodyFatOn(ago));
            point.insert("lean_mass", p.body->leanMassOn(ago));
        }
        history.append(point);
    }
    r.insert("body_progress", QJsonObject{{"weight_history", history},
                                          {"physique_photos", QJsonArray{QJsonObject{{"photo_date", dayText(today.addDays(-3))}, {"title", u8("Fronte")}},
                                                                         QJsonObject{{"photo_date", dayText(today.addDays(-3))}, {"title", u8("Profilo")}},
                                                                         QJsonObject{{"photo_date", dayText(today.addDays(-60))}, {"title", u8("Inizio percorso")}}}}});
    // The trainer's programme the member follows (none while waiting for one).
    if (!p.splitName.isEmpty())
        r.insert("program", QJsonObject{{"name", p.splitName},
                                        {"description", p.splitDescription},
                                        {"days_per_week", p.splitDays},
                                        {"expiry_date", dayText(p.programEnd)}});
    // A season runs from September to August. March 2025 and September 2024 both give "2024/2025",
    // while September 2025 gives "2025/2026".
    const QString season = QStringLiteral("%1/%2").arg(today.month() >= 9 ? today.year() : today.year() - 1).arg(today.month() >= 9 ? today.year() + 1 : today.year());
    // Derived from the first year of the current season, so "2024/2025" gives "2023/2024".
    const QString lastSeason = QStringLiteral("%1/%2").arg(season.left(4).toInt() - 1).arg(season.left(4).toInt());
    // A card expires on 31 August of its season's second year, the last four characters. The
    // current card is therefore never past its date when built, and last season's always is. The
    // card ids include the member's id because the PATCH route searches all stored records by card
    // id alone.
    r.insert("tessere", QJsonArray{QJsonObject{{"id", QString(QStringLiteral("ts-") + p.id + QStringLiteral("-1"))},
                                               {"tessera_number", QStringLiteral("CSEN-%1-%2").arg(season.left(4)).arg(10400 + rng.below(500))},
                                               {"eps_code", "CSEN"},
                                               {"eps_name", u8("Centro Sportivo Educativo Nazionale")},
                                               {"season", season},
                                               {"discipline", u8("Fitness")},
                                               {"expiry_date", QStringLiteral("%1-08-31").arg(season.right(4))},
                                               {"insurance_policy", QStringLiteral("POL-%1").arg(rng.between(100000, 999999))},
                                               {"insurance_expiry", QStringLiteral("%1-08-31").arg(season.right(4))},
                                               {"status", "Attiva"},
                                               {"source_platform", "manual"}},
                                   QJsonObject{{"id", QString(QStringLiteral("ts-") + p.id + QStringLiteral("-0"))},
                                               {"tessera_number", QStringLiteral("ASI-%1-%2").arg(lastSeason.left(4)).arg(3300 + rng.below(400))},
                                               {"eps_code", "ASI"},
                                               {"eps_name", u8("Associazioni Sportive e Sociali Italiane")},
                                               {"season", lastSeason},
                                               {"discipline", u8("Functional training")},
                                               {"expiry_date", QStringLiteral("%1-08-31").arg(lastSeason.right(4))},
                                               {"status", "Scaduta"},
                                               {"source_platform", "golee"}}});
    QJsonArray subscriptions;
    // The subscription id is drawn only inside this branch, so whether a member has a subscription
    // shifts the draw for the image consent further down.
    if (!p.planStatus.isEmpty()) {
        // Everyone started on the monthly plan.
        const CataloguePlan* first = gymPlanByName(p.gymId, QStringLiteral("Open mensile"));
        subscriptions.append(QJsonObject{{"id", QString(QStringLiteral("sub-") + p.id + QStringLiteral("-2"))},
                                         {"plan_id", p.planId.isEmpty() ? QJsonValue() : QJsonValue(p.planId)},
                                         {"plan_name_snapshot", p.planName},
                                         {"plan_price_snapshot", p.planPrice},
                                         {"status", p.planStatus},
                                         {"current_period_start", stampText(QDateTime(p.periodStart, QTime(0, 0), QTimeZone::utc()))},
                                         {"current_period_end", stampText(QDateTime(p.periodEnd, QTime(22, 59), QTimeZone::utc()))},
                                         {"cancel_at_period_end", false},
                                         {"stripe_subscription_id", rng.chance(50) ? QStringLiteral("sub_1P%1").arg(rng.next(), 8, 16, QLatin1Char('0')) : QString()}});
        // The earlier monthly subscription appears only if it would have begun no sooner than the
        // member joined. Joined on 1 March with a period from 1 April, it starts on 1 March and is
        // listed; with a period from 15 March it would start on 15 February and is left out. It
        // also needs "Open mensile" in the gym's catalogue.
        if (first && p.periodStart.addMonths(-1) > today.addDays(-p.joinedDaysAgo).addDays(-1))
            subscriptions.append(QJsonObject{{"id", QString(QStringLiteral("sub-") + p.id + QStringLiteral("-1"))},
                                             {"plan_id", first->id},
                                             {"plan_name_snapshot", first->name},
                                             {"plan_price_snapshot", first->priceEuros()},
                                             {"status", "canceled"},
                                             {"start_date", dayText(p.periodStart.addMonths(-1))},
                                             {"current_period_end", dayText(p.periodStart.addDays(-1))}});
    }
    r.insert("subscriptions", subscriptions);
    QJsonArray lessons;
    const QList<QPair<QString, QString>> courses{{u8("Yoga Flow"), "yoga"}, {u8("HIIT 45"), "hiit"}, {u8("Pilates Matwork"), "pilates"},
                                                 {u8("Spinning"), "spin"}, {u8("Zumba"), "Zumba"}};
    // No draws here, so the lessons are alike for everyone and move with today's date: 1, 3 and 5
    // days ahead, with the last one on the waiting list.
    for (int i = 0; i < 3; ++i)
        lessons.append(QJsonObject{{"lesson_date", dayText(today.addDays(1 + i * 2))},
                                   {"lesson_time", i % 2 ? "19:00" : "12:30"},
                                   {"course_name", courses.at(i).first},
                                   {"course_type", courses.at(i).second},
                                   {"status", i == 2 ? "waitlist" : "confirmed"}});
    QJsonArray pastLessons;
    // Indexed by the loop below, so the array must keep at least as many entries as the loop has
    // rounds.
    const char* lessonOutcomes[] = {"attended", "attended", "no_show", "attended", "cancelled"};
    // The past lessons lie 2, 6, 10, 14 and 18 days back. The course index is shifted by two and
    // wraps round, so they run Pilates, Spinning, Zumba, Yoga, HIIT.
    for (int i = 0; i < 5; ++i)
        pastLessons.append(QJsonObject{{"lesson_date", dayText(today.addDays(-2 - i * 4))},
                                       {"lesson_time", "18:00"},
                                       {"course_name", courses.at((i + 2) % courses.size()).first},
                                       {"course_type", courses.at((i + 2) % courses.size()).second},
                                       {"status", lessonOutcomes[i]}});
    // The counts are written out rather than computed: 3 upcoming, and 3 + 5 = 8 in total. They
    // have to change along with the two loops.
    r.insert("course_enrollments", QJsonObject{{"upcoming", lessons}, {"recent", pastLessons}, {"upcoming_count", 3}, {"total_count", 8}});
    // The scope of a grant comes in three forms, an array, a comma-separated text and no key at
    // all, so whoever reads the record meets each of them.
    r.insert("consent", QJsonObject{{"migration_consent", QJsonObject{{"privacy", true},
                                                                      {"marketing_email", true},
                                                                      {"marketing_sms", false},
                                                                      {"images", rng.chance(60)},
                                                                      {"profiling", false},
                                                                      {"privacy_date", dayText(today.addDays(-p.joinedDaysAgo))}}},
                                    {"professional_grants", QJsonArray{QJsonObject{{"status", "active"},
                                                                                   {"professional_role", "trainer"},
                                                                                   {"consent_scope", QJsonArray{"weight", "body_composition", "training_data"}}},
                                                                       QJsonObject{{"status", "active"},
                                                                                   {"professional_role", "nutritionist"},
                                                                                   {"consent_scope", "diet, weight, health_data"}},
                                                                       QJsonObject{{"status", "revoked"}, {"professional_role", "trainer"}}}}});
    // The author's id and role are for `asSeenBy`: the id becomes the "is_own" flag, and the role
    // decides whether the desk sees the note. Of these three, the desk does not get the trainer's
    // note about the knee.
    r.insert("notes", QJsonArray{QJsonObject{{"id", QString(QStringLiteral("rn-") + p.id + QStringLiteral("-1"))},
                                             {"title", u8("Telefonata: cambio orario")},
                                             {"content", u8("Chiede di spostare i PT del martedì alle 19:00 da febbraio.")},
                                             {"author_id", kStaffId},
                                             {"author_name", u8("Luca Romano")},
                                             {"author_role", "staff"},
                                             {"created_at", dayText(today.addDays(-12))}},
                                 QJsonObject{{"id", QString(QStringLiteral("rn-") + p.id + QStringLiteral("-2"))},
                                             {"title", u8("Dolore al ginocchio sinistro")},
                                             {"content", u8("Riferisce fastidio dopo gli affondi: sostituiti con step-up bassi per due settimane.")},
                                             {"author_id", kTrainerId},
                                             {"author_name", u8("Marco Bianchi")},
                                             {"author_role", "trainer"},
                                             {"created_at", dayText(today.addDays(-30))},
                                             {"updated_at", dayText(today.addDays(-9))}},
                                 QJsonObject{{"id", QString(QStringLiteral("rn-") + p.id + QStringLiteral("-3"))},
                                             {"title", u8("Rinnovo annuale")},
                                             {"content", u8("Interessata all'annuale con sconto famiglia: richiamare a fine mese.")},
                                             {"author_id", kOwnerId},
                                             {"author_name", u8("Alessandro Ricci")},
                                             {"author_role", "owner"},
                                             {"created_at", dayText(today.addDays(-4))}}});
    // Only members whose id ends in 7 have a guardian, which gives the demo data both cases. The
    // guardian shares the member's surname and phone number.
    if (p.id.endsWith(QLatin1String("7")))
        r.insert("guardian", QJsonObject{{"name", QString(u8("Roberta ") + p.last)}, {"fiscal_code", QStringLiteral("RSSRRT70A41F205Q")}, {"phone", phone}});
    return r;
}

// The whole store of records, made on first use.
struct Records {
    People people;
    // Filled as records are asked for, one entry per member id. Searches by card, note or username
    // walk this map, so they cover just the members already loaded.
    QHash<QString, QJsonObject> byId;
    QHash<QString, QList<QJsonObject>> packs;  // client id -> packs
    // Lets the receipt route recognise payments made by the pack sale; ids not found here belong
    // to the earlier route.
    QHash<QString, QJsonObject> packReceipts;  // payment id of a pack sold here -> its receipt
    // Ids of the members removed at the desk; the full-details route answers 404 for them.
    QSet<QString> removed;
    // One counter serves packs, cards, notes and pack payments, so numbers within one kind are
    // unique but have gaps. Pack ids also depend on the order in which members are first opened.
    int nextId = 1;

    // The record of a member of the gym: the world's facts as they stand,
    // with what the record keeps itself (notes, cards, the document, edited
    // personal data, the credentials' state).
    QJsonObject* record(const QString& id, const QString& gymId) {
        // The member is looked up on every call, so someone who has left, or who belongs to
        // another gym, gives null even when a record is already stored.
        const std::optional<Person> person = people.find(id, gymId);
        if (!person) return nullptr;
        const QJsonObject fresh = buildRecord(*person, core::currentDate());
        auto it = byId.find(id);
        if (it != byId.end()) {
            // These blocks stay as first built or as the routes have edited them. A route that
            // writes into any other block loses its change at the next call, unless the key is
            // added here or the change is made in the world as well.
            static const QStringList kept{"notes", "tessere", "document", "guardian", "consent", "wallet", "waiver"};
            for (auto f = fresh.begin(); f != fresh.end(); ++f) {
                if (kept.contains(f.key())) continue;
                if (f.key() == QLatin1String("identity")) {
                    QJsonObject identity = f.value().toObject();
                    // Name, username and contacts follow the world, while the password flag exists
                    // only in the record and would otherwise fall back to its drawn value.
                    identity.insert("must_change_password", it->value("identity").toObject().value("must_change_password"));
                    it->insert("identity", identity);
                } else if (f.key() == QLatin1String("anagrafica")) {
                    // Edited personal data stays; the birth date and e-mail are the member's.
                    QJsonObject anagrafica = it->value("anagrafica").toObject();
                    anagrafica.insert("date_of_birth", f.value().toObject().value("date_of_birth"));
                    anagrafica.insert("email", f.value().toObject().value("email"));
                    it->insert("anagrafica", anagrafica);
                } else {
                    it->insert(f.key(), f.value());
                }
            }
            // The pointer leads into the hash, so handlers edit the stored record directly.
            // Loading another member may move the entries, so it must not be kept across such a
            // call.
            return &it.value();
        }
        byId.insert(id, fresh);
        // Packs get their own seed, so their draws do not depend on how many `buildRecord` makes.
        // They are created only on this first load and are not rebuilt afterwards, which is why
        // sold packs survive.
        QList<QJsonObject>& list = packs[id];
        RecordRng rng(id + QStringLiteral("/packs"));
        if (rng.chance(70))
            list.append(QJsonObject{{"id", QStringLiteral("cp-%1").arg(nextId++)},
                                    {"name", u8("10 sessioni PT")},
                                    {"sessions_total", 10},
                                    {"sessions_left", rng.between(2, 8)},
                                    {"status", "active"},
                                    {"trainer_name", person->trainerName},
                                    {"expires_at", stampText(QDateTime(core::currentDate().addDays(rng.between(20, 80)), QTime(22, 0), QTimeZone::utc()))},
                                    {"purchased_at", stampText(QDateTime(core::currentDate().addDays(-rng.between(20, 60)), QTime(17, 30), QTimeZone::utc()))}});
        // Drawn independently of the pack above, so a member starts with no pack, either one, or
        // both.
        if (rng.chance(50))
            list.append(QJsonObject{{"id", QStringLiteral("cp-%1").arg(nextId++)},
                                    {"name", u8("5 sessioni PT")},
                                    {"sessions_total", 5},
                                    {"sessions_left", 0},
                                    {"status", "exhausted"},
                                    {"purchased_at", stampText(QDateTime(core::currentDate().addDays(-150), QTime(10, 0), QTimeZone::utc()))}});
        // Looked up again because `it` was taken before the insertion and still marks the end of
        // the hash.
        return &byId[id];
    }
};
using RecordsPtr = std::shared_ptr<Records>;

// The gym named by "X-Gym-Id" when it is one of the caller's, else the caller's first.
QString gymOf(const GymCall& call) {
    // The header counts only if the account belongs to that gym; otherwise it is ignored without
    // an error. A missing account, or one without gyms, ends up at "g1".
    const QString asked = QString::fromUtf8(call.request.header("x-gym-id").value_or(QByteArray()));
    if (!asked.isEmpty() && call.account && call.account->gymIds.contains(asked)) return asked;
    return call.account ? call.account->gymIds.value(0, QStringLiteral("g1")) : QStringLiteral("g1");
}

// False without a signed-in account, so a handler that has passed this check, or `isProRole`, may
// use `call.account` without testing it again.
bool isDeskRole(const GymCall& call) {
    return call.account && (call.account->role == QLatin1String("owner") || call.account->role == QLatin1String("staff"));
}

// Includes the desk: owner and staff pass here as well as trainers and nutritionists.
bool isProRole(const GymCall& call) {
    return isDeskRole(call) || (call.account && (call.account->role == QLatin1String("trainer") ||
                                                 call.account->role == QLatin1String("nutritionist")));
}

// The record as the caller sees it: notes marked as the caller's own, clinical data by role.
QJsonObject asSeenBy(QJsonObject record, const GymCall& call) {
    // The record arrives by value, so what is removed here is missing only from the answer; the
    // store keeps the author ids and the clinical data. The caller must have an account, which the
    // role check of the route ensures.
    const bool desk = isDeskRole(call);
    QJsonArray notes;
    for (const QJsonValue& v : record.value("notes").toArray()) {
        QJsonObject n = v.toObject();
        // A professional's notes may speak of health (an injury, a diet): not for the desk.
        const QString author = n.value("author_role").toString();
        if (desk && (author == QLatin1String("trainer") || author == QLatin1String("nutritionist"))) continue;
        // The comparison has to come before the id is removed on the next line.
        n.insert("is_own", n.value("author_id").toString() == call.account->userId);
        n.remove("author_id");
        notes.append(n);
    }
    record.insert("notes", notes);
    record.insert("medical_health_visible", !desk);
    if (desk) {
        // Health data is the client's and the professionals' only: the desk gets the certificate, no more.
        QJsonObject medical = record.value("medical").toObject();
        for (const char* key : {"weight", "height_cm", "body_fat_pct", "allergies", "medical_conditions"}) medical.remove(QLatin1String(key));
        record.insert("medical", medical);
        // The weight history and the photos go as a whole, since the block holds nothing that the
        // desk may see.
        record.remove("body_progress");
    }
    return record;
}

// Prices are in euros. A validity of 0 days means that the pack does not expire, because the sale
// adds an expiry only above 0. "pk-old" is listed but inactive, so the sale refuses it.
QJsonArray deskCatalogue() {
    return {QJsonObject{{"id", "pk-5"}, {"name", u8("5 sessioni PT")}, {"sessions", 5}, {"price", 175}, {"validity_days", 60},
                        {"trainer_ids", QJsonArray()}, {"is_active", true}},
            QJsonObject{{"id", "pk-10"}, {"name", u8("10 sessioni PT")}, {"sessions", 10}, {"price", 320}, {"validity_days", 120},
                        {"trainer_ids", QJsonArray{kTrainerId, "g1-team-2"}}, {"is_active", true}},
            QJsonObject{{"id", "pk-yoga"}, {"name", u8("Yoga privato · 4 lezioni")}, {"sessions", 4}, {"price", 140}, {"validity_days", 0},
                        {"trainer_ids", QJsonArray{"g1-team-1"}}, {"is_active", true}},
            QJsonObject{{"id", "pk-old"}, {"name", u8("Pacchetto estate 2024")}, {"sessions", 8}, {"price", 199}, {"is_active", false}}};
}

// The gym's trainers in the demo world.
QJsonArray gymTrainers(FakeGym& gym, const QString& gymId) {
    QJsonArray out;
    for (const WorldStaff& t : gym.world().gym(gymId).team)
        if (t.role == QLatin1String("trainer")) out.append(QJsonObject{{"id", t.id}, {"username", t.username}, {"name", t.name()}});
    return out;
}

// Calls the handler registered before this file's, or answers 404.
Reply recordFallback(const FakeGym::RouteHandler& before, const GymCall& call) {
    // The earlier handler is empty when nobody had registered the path, and calling an empty
    // function would throw.
    if (before) return before(call);
    return Reply::detail(404, QStringLiteral("Non trovato"));
}

}  // namespace record_demo

void addClientRecordDemoRoutes(FakeGym& gym) {
    using namespace record_demo;
    // The handlers hold this pointer by value, so the store lives as long as one of them does.
    const auto records = std::make_shared<Records>();
    records->people.gym = &gym;

    gym.route("GET", "/api/clients/:id/full-details", [records](const GymCall& call) {
        if (!isProRole(call)) return Reply::detail(403, QStringLiteral("Non autorizzato"));
        const QString id = call.param("id");
        // The member is fetched directly because `Records::record` gives null both for someone who
        // has left and for an unknown id, while the answer words the two cases differently.
        const WorldMember* member = records->people.gym->world().gym(gymOf(call)).member(id);
        if (records->removed.contains(id) || (member && member->left))
            return Reply::detail(404, QStringLiteral("Il cliente non fa più parte della palestra"));
        QJsonObject* record = records->record(id, gymOf(call));
        if (!record) return Reply::detail(404, QStringLiteral("Cliente non trovato"));
        return Reply::json(asSeenBy(*record, call));
    });

    // Personal data: the changed keys go into the personal data or the document.
    gym.route("PATCH", "/api/staff/clients/:id/anagrafica", [records](const GymCall& call) {
        if (!isDeskRole(call)) return Reply::detail(403, QStringLiteral("Solo per la reception"));
        QJsonObject* record = records->record(call.param("id"), gymOf(call));
        if (!record) return Reply::detail(404, QStringLiteral("Cliente non trovato"));
        // These are copies of the stored blocks, so nothing changes in the record until they are
        // inserted again after the loop.
        QJsonObject anagrafica = record->value("anagrafica").toObject();
        QJsonObject document = record->value("document").toObject();
        const QJsonObject body = call.request.jsonObject();
        // The birth date and e-mail are the member's for every role.
        if (WorldMember* m = records->people.gym->world().gym(gymOf(call)).member(call.param("id"))) {
            // The new values have to reach the world, because `Records::record` copies the birth
            // date and e-mail from there at each call and would undo a change made only in the
            // record. An absent or unreadable date parses as invalid and leaves the world's date
            // alone.
            const QDate birth = QDate::fromString(body.value("date_of_birth").toString(), Qt::ISODate);
            if (birth.isValid()) m->birthDate = birth;
            if (body.value("email").isString() && body.value("email").toString().contains(QLatin1Char('@'))) m->email = body.value("email").toString();
        }
        for (auto it = body.begin(); it != body.end(); ++it) {
            // The key's prefix picks the block: "id_document_number" goes to the document, "city"
            // to the personal data.
            QJsonObject& target = it.key().startsWith(QLatin1String("id_document_")) ? document : anagrafica;
            // An empty text clears the field to null. `toString()` is also empty for numbers,
            // booleans and null, so these clear it too; values have to arrive as text.
            if (it.value().toString().isEmpty()) target.insert(it.key(), QJsonValue());
            else target.insert(it.key(), it.value());
        }
        record->insert("anagrafica", anagrafica);
        record->insert("document", document);
        return Reply::json(QJsonObject{{"success", true}, {"anagrafica", anagrafica}, {"document", document}});
    });

    // Sports-body cards.
    const FakeGym::RouteHandler patchBefore = gym.routeHandler("PATCH", "/api/staff/tessera/:id");
    gym.route("POST", "/api/staff/tessera", [records](const GymCall& call) {
        if (!isDeskRole(call)) return Reply::detail(403, QStringLiteral("Solo per la reception"));
        QJsonObject card = call.request.jsonObject();
        if (card.value("eps_code").toString().isEmpty()) return Reply::detail(400, QStringLiteral("EPS mancante"));
        QJsonObject* record = records->record(card.value("user_id").toString(), gymOf(call));
        if (!record) return Reply::detail(404, QStringLiteral("Cliente non trovato"));
        // The server's id replaces any id in the body, and "user_id" is removed further down,
        // since the card is stored under its member already.
        card.insert("id", QStringLiteral("ts-new-%1").arg(records->nextId++));
        card.insert("source_platform", "manual");
        // Only ASI and UISP are tested by code; any other code gets the CSEN name.
        card.insert("eps_name", card.value("eps_code") == QJsonValue("ASI") ? u8("Associazioni Sportive e Sociali Italiane")
                                : card.value("eps_code") == QJsonValue("UISP") ? u8("Unione Italiana Sport Per tutti")
                                                                              : u8("Centro Sportivo Educativo Nazionale"));
        card.remove("user_id");
        QJsonArray cards = record->value("tessere").toArray();
        cards.prepend(card);
        record->insert("tessere", cards);
        return Reply::json(card);
    });
    gym.route("PATCH", "/api/staff/tessera/:id", [records, patchBefore](const GymCall& call) {
        if (!isDeskRole(call)) return Reply::detail(403, QStringLiteral("Solo per la reception"));
        // The path carries the card's id but not the member's, so all loaded records are searched.
        // A card found in none of them goes to the earlier handler.
        for (auto it = records->byId.begin(); it != records->byId.end(); ++it) {
            QJsonArray cards = it.value().value("tessere").toArray();
            for (qsizetype i = 0; i < cards.size(); ++i) {
                QJsonObject card = cards.at(i).toObject();
                if (card.value("id").toString() != call.param("id")) continue;
                const QJsonObject body = call.request.jsonObject();
                // These five fields are replaced as a set: one that the body leaves out is removed
                // from the card. A body with only "discipline" therefore drops the number, the
                // expiry and the insurance data, while the season and status remain.
                for (const char* key : {"tessera_number", "discipline", "expiry_date", "insurance_policy", "insurance_expiry"})
                    if (!body.contains(QLatin1String(key))) card.remove(QLatin1String(key));
                for (auto b = body.begin(); b != body.end(); ++b) card.insert(b.key(), b.value());
                cards.replace(i, card);
                it.value().insert("tessere", cards);
                return Reply::json(card);
            }
        }
        return recordFallback(patchBefore, call);
    });

    // Notes, in the professionals' notes store.
    const FakeGym::RouteHandler putBefore = gym.routeHandler("PUT", "/api/trainer/notes/:id");
    // Fetched before the new route is registered further down, so that it is the earlier handler
    // and not the one about to take its place.
    const FakeGym::RouteHandler deleteBefore = gym.routeHandler("DELETE", "/api/trainer/notes/:id");
    // The trainer's client panel lists the same notes: a note written here is
    // handed to its route as well (its answer is this one's).
    const FakeGym::RouteHandler postBefore = gym.routeHandler("POST", "/api/trainer/client/:id/notes");
    gym.route("POST", "/api/trainer/client/:id/notes", [records, postBefore](const GymCall& call) {
        if (!isProRole(call)) return Reply::detail(403, QStringLiteral("Non autorizzato"));
        QJsonObject* record = records->record(call.param("id"), gymOf(call));
        // A member unknown to this store may still be known to the trainer's panel, so the call
        // goes on instead of ending in a 404.
        if (!record) return recordFallback(postBefore, call);
        const QJsonObject body = call.request.jsonObject();
        if (body.value("title").toString().trimmed().isEmpty()) return Reply::detail(400, QStringLiteral("Il titolo è obbligatorio"));
        const QJsonObject note{{"id", QStringLiteral("rn-new-%1").arg(records->nextId++)},
                               {"title", body.value("title")},
                               {"content", body.value("content")},
                               {"author_id", call.account->userId},
                               {"author_name", call.account->fullName()},
                               {"author_role", call.account->role},
                               {"created_at", stampText(core::currentDateTime())}};
        QJsonArray notes = record->value("notes").toArray();
        notes.prepend(note);
        record->insert("notes", notes);
        // Called only after the title has been accepted, so a refused note reaches neither list.
        // Its answer is dropped.
        if (postBefore) postBefore(call);
        // The stored note keeps the author's id for later ownership checks; the copy sent out has
        // "is_own" instead, as in `asSeenBy`.
        QJsonObject shown = note;
        shown.insert("is_own", true);
        shown.remove("author_id");
        return Reply::json(shown);
    });
    // Returns the stored record and the note's position in it, or null and -1. Both hold only
    // until the store or that notes array changes, so callers use them at once.
    const auto findNote = [records](const QString& id) -> std::pair<QJsonObject*, qsizetype> {
        for (auto it = records->byId.begin(); it != records->byId.end(); ++it) {
            const QJsonArray notes = it.value().value("notes").toArray();
            for (qsizetype i = 0; i < notes.size(); ++i)
                if (notes.at(i).toObject().value("id").toString() == id) return {&it.value(), i};
        }
        return {nullptr, -1};
    };
    gym.route("PUT", "/api/trainer/notes/:id", [findNote, putBefore](const GymCall& call) {
        auto [record, index] = findNote(call.param("id"));
        if (!record) return recordFallback(putBefore, call);
        QJsonArray notes = record->value("notes").toArray();
        QJsonObject note = notes.at(index).toObject();
        // Only the author may edit a note, whatever the caller's role; the delete route keeps the
        // same rule.
        if (note.value("author_id").toString() != call.account->userId) return Reply::detail(403, QStringLiteral("Puoi modificare solo le tue note"));
        const QJsonObject body = call.request.jsonObject();
        note.insert("title", body.value("title"));
        note.insert("content", body.value("content"));
        note.insert("updated_at", stampText(core::currentDateTime()));
        notes.replace(index, note);
        record->insert("notes", notes);
        QJsonObject shown = note;
        shown.insert("is_own", true);
        shown.remove("author_id");
        return Reply::json(shown);
    });
    gym.route("DELETE", "/api/trainer/notes/:id", [findNote, deleteBefore](const GymCall& call) {
        auto [record, index] = findNote(call.param("id"));
        if (!record) return recordFallback(deleteBefore, call);
        QJsonArray notes = record->value("notes").toArray();
        if (notes.at(index).toObject().value("author_id").toString() != call.account->userId)
            return Reply::detail(403, QStringLiteral("Puoi eliminare solo le tue note"));
        notes.removeAt(index);
        record->insert("notes", notes);
        return Reply::empty(204);
    });

    // The waiver of a record: its text, two signatures and their hashes.
    const FakeGym::RouteHandler waiverBefore = gym.routeHandler("GET", "/api/staff/waiver/:id");
    gym.route("GET", "/api/staff/waiver/:id", [records, waiverBefore](const GymCall& call) {
        const QString id = call.param("id");
        // Ids without the prefix belong to waivers kept by the earlier handler. For "wv-abc" the
        // member's id is "abc".
        if (!id.startsWith(QLatin1String("wv-"))) return recordFallback(waiverBefore, call);
        const QString clientId = id.mid(3);
        QJsonObject* record = records->record(clientId, gymOf(call));
        if (!record || !record->contains("waiver")) return Reply::detail(404, QStringLiteral("Liberatoria non trovata"));
        const QJsonObject summary = record->value("waiver").toObject();
        const QString name = record->value("identity").toObject().value("display_name").toString();
        const QString text = u8(kRecordWaiverText);
        // The seeds come from the member's id, so repeated requests return the same pictures and
        // hashes. The second seed is derived from the first, so the short signature gets strokes
        // of its own.
        const QString first = recordSignature(name, testsupport::stableHash(clientId), false);
        const QString second = recordSignature(name, testsupport::stableHash(clientId) * 7u + 3u, true);
        // Each hash covers the waiver text followed directly by that signature's data URL, so a
        // reader can compute it again from the fields sent here.
        return Reply::json(QJsonObject{{"id", id},
                                       {"signed_at", summary.value("signed_at")},
                                       {"waiver_text", text},
                                       {"signature_data", first},
                                       {"signature_hash", recordSha256(text + first)},
                                       {"hash_valid", true},
                                       {"signature_data_vessatorie", second},
                                       {"signed_at_vessatorie", summary.value("signed_at")},
                                       {"signature_hash_vessatorie", recordSha256(text + second)},
                                       {"hash_valid_vessatorie", true},
                                       {"vessatorie_accepted", true}});
    });

    // Credentials and removal change the record too; the desk's routes answer.
    const FakeGym::RouteHandler usernameBefore = gym.routeHandler("POST", "/api/staff/change-member-username");
    gym.route("POST", "/api/staff/change-member-username", [records, usernameBefore](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        const QString username = body.value("new_username").toString().trimmed();
        // Measured after trimming, so spaces do not help to reach three characters.
        if (username.size() < 3) return Reply::detail(400, QStringLiteral("Username troppo corto"));
        for (auto it = records->byId.begin(); it != records->byId.end(); ++it) {
            // The member's own record is skipped, so sending the current username again is no
            // conflict.
            if (it.key() == body.value("member_id").toString()) continue;
            if (it.value().value("identity").toObject().value("username").toString() == username)
                return Reply::detail(409, QStringLiteral("Username già in uso"));
        }
        // Changed in the world and not in the record: the next `Records::record` call copies the
        // username from there and would overwrite a change made here.
        if (WorldMember* m = records->people.gym->world().gym(gymOf(call)).member(body.value("member_id").toString())) m->username = username;
        return recordFallback(usernameBefore, call);
    });
    const FakeGym::RouteHandler resetBefore = gym.routeHandler("POST", "/api/staff/reset-member-password");
    gym.route("POST", "/api/staff/reset-member-password", [records, resetBefore](const GymCall& call) {
        // Sets the flag that `Records::record` preserves on refresh, so the record shows the
        // pending password change from now on. An unknown member is left to the earlier handler.
        if (QJsonObject* record = records->record(call.request.jsonObject().value("member_id").toString(), gymOf(call))) {
            QJsonObject identity = record->value("identity").toObject();
            identity.insert("must_change_password", true);
            record->insert("identity", identity);
        }
        return recordFallback(resetBefore, call);
    });
    const FakeGym::RouteHandler sendBefore = gym.routeHandler("POST", "/api/staff/send-credentials");
    gym.route("POST", "/api/staff/send-credentials", [sendBefore](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        // Only the text message is answered here; the other methods go on to the earlier handler.
        if (body.value("method").toString() != QLatin1String("sms")) return recordFallback(sendBefore, call);
        const QString text = QStringLiteral("Benvenuto in palestra! Utente: %1 Password: %2")
                                 .arg(body.value("username").toString(), body.value("temporary_password").toString());
        // The text is percent-encoded so that its spaces, colons and any "&" or "#" in the
        // password stay part of the message instead of breaking the link.
        return Reply::json(QJsonObject{{"success", true},
                                       {"link", QString(QStringLiteral("sms:+393331112222?body=") + QString::fromLatin1(QUrl::toPercentEncoding(text)))}});
    });
    const FakeGym::RouteHandler kickBefore = gym.routeHandler("POST", "/api/staff/kick-client/:id");
    gym.route("POST", "/api/staff/kick-client/:id", [records, kickBefore](const GymCall& call) {
        if (!isDeskRole(call)) return Reply::detail(403, QStringLiteral("Solo per la reception"));
        // Marked here as well because the full-details route consults this set in addition to the
        // world's own flag.
        records->removed.insert(call.param("id"));
        return recordFallback(kickBefore, call);
    });

    // Personal-training packs at the desk.
    gym.route("GET", "/api/staff/pt-packs", [](const GymCall& call) {
        if (!isDeskRole(call)) return Reply::detail(403, QStringLiteral("Solo per la reception"));
        return Reply::json(deskCatalogue());
    });
    gym.route("GET", "/api/staff/clients/:id/pt-packs", [records](const GymCall& call) {
        if (!isProRole(call)) return Reply::detail(403, QStringLiteral("Non autorizzato"));
        // The call is needed for more than its test: the first load of a record also creates the
        // member's starting packs, and without it the list below would be empty.
        if (!records->record(call.param("id"), gymOf(call))) return Reply::detail(404, QStringLiteral("Cliente non trovato"));
        QJsonArray out;
        for (const QJsonObject& p : records->packs.value(call.param("id"))) out.append(p);
        return Reply::json(out);
    });
    gym.route("POST", "/api/staff/pt-packs/:id/sell", [records](const GymCall& call) {
        if (!isDeskRole(call)) return Reply::detail(403, QStringLiteral("Solo per la reception"));
        const QJsonObject body = call.request.jsonObject();
        const QString clientId = body.value("client_id").toString();
        if (!records->record(clientId, gymOf(call))) return Reply::detail(404, QStringLiteral("Cliente non trovato"));
        QJsonObject pack;
        for (const QJsonValue& v : deskCatalogue())
            if (v.toObject().value("id").toString() == call.param("id")) pack = v.toObject();
        // An unknown pack leaves the object empty, and it gets the same answer as one no longer on
        // sale.
        if (pack.isEmpty() || pack.value("is_active") == QJsonValue(false)) return Reply::detail(404, QStringLiteral("Pacchetto non in vendita"));
        const QString method = body.value("method").toString();
        if (method != QLatin1String("cash") && method != QLatin1String("pos") && method != QLatin1String("bank_transfer"))
            return Reply::detail(400, QStringLiteral("Metodo di pagamento non valido"));
        // The amount is optional and overrides the list price. It must be a JSON number, so "50"
        // as text is refused, while 0 is accepted.
        if (body.contains("amount") && (!body.value("amount").isDouble() || body.value("amount").toDouble() < 0))
            return Reply::detail(400, QStringLiteral("Importo non valido"));
        const int days = pack.value("validity_days").toInt();
        // The name stays empty when the trainer id is missing or matches no trainer of this gym.
        // The sale still goes through, and the pack then has no "trainer_name".
        QString trainerName;
        for (const QJsonValue& t : gymTrainers(*records->people.gym, gymOf(call)))
            if (t.toObject().value("id") == body.value("trainer_id")) trainerName = t.toObject().value("name").toString();
        QJsonObject sold{{"id", QStringLiteral("cp-%1").arg(records->nextId++)},
                         {"name", pack.value("name")},
                         {"sessions_total", pack.value("sessions")},
                         {"sessions_left", pack.value("sessions")},
                         {"status", "active"},
                         {"purchased_at", stampText(core::currentDateTime())}};
        if (!trainerName.isEmpty()) sold.insert("trainer_name", trainerName);
        // A validity of 0 leaves the key out, which marks a pack without expiry; "pk-10" expires
        // 120 days after the sale.
        if (days > 0) sold.insert("expires_at", stampText(core::currentDateTime().addDays(days)));
        records->packs[clientId].prepend(sold);
        const QString paymentId = QStringLiteral("pay-pt-%1").arg(records->nextId++);
        const double euros = body.contains("amount") ? body.value("amount").toDouble() : pack.value("price").toDouble();
        // The receipt code reads the counter after the payment id has advanced it, so payment
        // "pay-pt-8" has receipt "PT-9". The cents are rounded rather than cut off: 19.99 * 100 is
        // slightly below 1999 in floating point and would lose a cent.
        records->packReceipts.insert(paymentId, QJsonObject{{"receipt_code", QStringLiteral("PT-%1").arg(records->nextId)},
                                                           {"created", core::currentDateTimeUtc().toSecsSinceEpoch()},
                                                           {"client_name", records->record(clientId, gymOf(call))->value("identity").toObject().value("display_name").toString()},
                                                           {"description", pack.value("name").toString()},
                                                           {"amount_cents", qint64(std::llround(euros * 100))}});
        return Reply::json(QJsonObject{{"sessions_total", pack.value("sessions")},
                                       {"receipt_url", ""},
                                       {"payment_id", paymentId},
                                       {"amount", body.contains("amount") ? body.value("amount") : pack.value("price")}});
    });
    // The receipt of a pack sold here; any other payment goes to the earlier route.
    const QString receiptPattern = QStringLiteral("/api/owner/payments/:paymentId/ricevuta-pdf");
    FakeGym::RouteHandler earlierReceipt = gym.routeHandler("GET", receiptPattern);
    gym.route("GET", receiptPattern, [records, earlierReceipt](const GymCall& call) {
        const auto it = records->packReceipts.constFind(call.param("paymentId"));
        if (it != records->packReceipts.constEnd()) {
            // The role is checked only for receipts found here; for any other payment the earlier
            // route decides who may read it.
            if (!isDeskRole(call)) return Reply::detail(403, QStringLiteral("Solo per la reception"));
            return Reply::text(receiptArchivePdf(*it), 200, "application/pdf");
        }
        return earlierReceipt ? earlierReceipt(call) : Reply::detail(404, QStringLiteral("Pagamento non trovato"));
    });
    // The gym is captured by reference, so it has to outlive this handler.
    gym.route("GET", "/api/gym-challenges/trainers", [&gym](const GymCall& call) {
        if (!isProRole(call)) return Reply::detail(403, QStringLiteral("Non autorizzato"));
        return Reply::json(QJsonObject{{"trainers", gymTrainers(gym, gymOf(call))}});
    });
    gym.route("GET", "/api/owner/gym-settings", [](const GymCall& call) {
        if (!isDeskRole(call)) return Reply::detail(403, QStringLiteral("Solo per il titolare"));
        return Reply::json(QJsonObject{{"payment_mode", gymOf(call) == QLatin1String("g2") ? "manual" : "stripe"}});
    });
}

}  // namespace fake
