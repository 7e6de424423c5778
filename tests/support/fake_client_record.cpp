#include "support/fake_client_record.h"

#include "support/fake_receipts_archive.h"

#include <cmath>

#include "core/wall_clock.h"
#include "support/fake_demo_client.h"
#include "support/fake_gym.h"
#include "support/fake_owner_model.h"
#include "support/fake_plan_catalogue.h"
#include "support/fake_desk_data.h"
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

const QString kTrainerId = QStringLiteral("7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02");
const QString kNutritionistId = QStringLiteral("b5d8e1f3-6a2c-4b9d-8e47-2f1a6c3d5b03");
const QString kStaffId = QStringLiteral("e9a4c7d2-3b5f-4a1e-9c86-7d2b0e4f6c04");
const QString kOwnerId = QStringLiteral("g1");  // the owner's brand account, Milano's identity

QString u8(const char* text) { return QString::fromUtf8(text); }
QString dayText(const QDate& d) { return d.toString(Qt::ISODate); }
QString stampText(const QDateTime& t) { return t.toUTC().toString(Qt::ISODate); }

// A small deterministic generator seeded by the client's id.
class RecordRng {
public:
    explicit RecordRng(const QString& seed) : m_state(testsupport::stableHash(seed, 0x5eed) | 1u) {}
    quint32 next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    int below(int n) { return n <= 0 ? 0 : int(next() % quint32(n)); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }
    template <class T>
    const T& pick(const QList<T>& list) {
        return list.at(below(int(list.size())));
    }

private:
    quint32 m_state;
};

// Who a record is about, before the record is made.
struct Person {
    QString id;
    QString first;
    QString last;
    bool female = true;
    QString username;
    QString gymId = QStringLiteral("g1");
    QString planName;
    double planPrice = 0;
    int planEndsInDays = 0;  // from today
    int planMonths = 1;
    QString planStatus;      // "" without a subscription
    int joinedDaysAgo = 400;
    std::optional<int> daysSinceVisit;
    int visits30 = 0;
    QString trainerName = QStringLiteral("Marco Bianchi");
    QString trainerId = kTrainerId;
    qint64 spentCents = 0;
    bool waiverSigned = true;
    QString certificate = QStringLiteral("valid");
    int certificateExpiresInDays = 180;
};

bool recordFemaleName(const QString& first) {
    static const QSet<QString> male{u8("Andrea"), u8("Luca"), u8("Nicola"), u8("Mattia"), u8("Elia")};
    if (male.contains(first)) return false;
    return first.endsWith(QLatin1Char('a')) || first.endsWith(QLatin1Char('e'));
}

// The gym's plan of that name (the desk's and the owner's catalogue); none
// for a trial week, which is not sold.
const CataloguePlan* recordPlan(const QString& gymId, const QString& plan) {
    return gymPlanByName(gymId.isEmpty() ? QStringLiteral("g1") : gymId, plan);
}

double recordPlanPrice(const QString& gymId, const QString& plan) {
    const CataloguePlan* p = recordPlan(gymId, plan);
    return p ? p->priceEuros() : 0;
}

int recordPlanMonths(const QString& gymId, const QString& plan) {
    const CataloguePlan* p = recordPlan(gymId, plan);
    return p ? p->months : 1;
}

QString recordStatusOf(const QString& deskStatus) {
    if (deskStatus == QLatin1String("expiring") || deskStatus == QLatin1String("manual")) return QStringLiteral("active");
    if (deskStatus == QLatin1String("expired")) return QStringLiteral("canceled");
    return deskStatus;
}

// The people of the demo data, by id: the desks of both gyms, the trainer's
// clients and the owner's members of the gym asked for.
struct People {
    FakeGym* gym = nullptr;
    QDate builtOn;
    qsizetype builtWithAccounts = -1;
    QHash<QString, std::shared_ptr<const OwnerDemoGym>> owners;

    std::shared_ptr<const OwnerDemoGym> ownerGym(const QString& gymId) {
        const QDate today = core::currentDate();
        // Built again on a new day and once accounts joined (clients imported by the owner).
        const qsizetype accounts = gym->accounts().size();
        if (builtOn != today || builtWithAccounts != accounts) {
            owners.clear();
            builtOn = today;
            builtWithAccounts = accounts;
        }
        auto it = owners.constFind(gymId);
        if (it != owners.constEnd()) return *it;
        const GymInfo* info = gym->gymById(gymId);
        auto built = buildOwnerDemoGym(gymId, info ? info->name : gymId, core::currentDateTime(), gym->accounts());
        owners.insert(gymId, built);
        return built;
    }

    std::optional<Person> find(const QString& id, const QString& gymId) {
        for (const QString& g : {QStringLiteral("g1"), QStringLiteral("g2")}) {
            for (const DeskDemoMember& m : deskDemoMembers(g)) {
                if (m.id != id) continue;
                Person p;
                p.id = id;
                p.first = m.firstName;
                p.last = m.lastName;
                p.female = recordFemaleName(m.firstName);
                p.username = m.username;
                p.gymId = g;
                p.planName = m.plan;
                p.planPrice = recordPlanPrice(g, m.plan);
                p.planMonths = recordPlanMonths(g, m.plan);
                p.planEndsInDays = m.planEndsInDays;
                p.planStatus = recordStatusOf(m.subscription);
                p.waiverSigned = m.waiverSigned;
                p.certificate = m.certificate;
                p.certificateExpiresInDays = m.certificateExpiresInDays;
                RecordRng rng(id);
                p.joinedDaysAgo = rng.between(60, 900);
                const int idle = rng.chance(15) ? rng.between(15, 60) : rng.between(0, 6);
                p.daysSinceVisit = idle;
                p.visits30 = idle > 30 ? 0 : rng.between(3, 16);
                p.spentCents = qint64(p.planPrice * 100) * rng.between(1, 6);
                if (g == QLatin1String("g2")) {
                    p.trainerName = QStringLiteral("Paolo Santoro");
                    p.trainerId = QStringLiteral("t-202");
                }
                return p;
            }
        }
        for (const trainer_demo::DemoClientPerson& c : trainer_demo::demoClientPeople()) {
            if (c.id != id) continue;
            Person p;
            p.id = id;
            p.first = c.firstName;
            p.last = c.lastName;
            p.female = c.sex == 'f';
            p.username = (c.firstName + QLatin1Char('.') + c.lastName).toLower().remove(QLatin1Char(' '));
            RecordRng rng(id);
            const QStringList plans{QStringLiteral("Open mensile"), QStringLiteral("Open trimestrale"), QStringLiteral("Open annuale")};
            p.planName = rng.pick(plans);
            p.planPrice = recordPlanPrice(p.gymId, p.planName);
            p.planMonths = recordPlanMonths(p.gymId, p.planName);
            p.planEndsInDays = rng.between(-10, 200);
            p.planStatus = p.planEndsInDays < 0 ? QStringLiteral("past_due") : QStringLiteral("active");
            p.joinedDaysAgo = rng.between(90, 700);
            p.daysSinceVisit = rng.chance(20) ? rng.between(12, 45) : rng.between(0, 5);
            p.visits30 = *p.daysSinceVisit > 30 ? 0 : rng.between(4, 15);
            p.spentCents = qint64(p.planPrice * 100) * rng.between(2, 5) + 17500;
            return p;
        }
        const auto fromOwner = [&](const QString& g) -> std::optional<Person> {
            const std::shared_ptr<const OwnerDemoGym> og = ownerGym(g);
            for (const OwnerDemoMember& m : og->members) {
                if (m.id != id) continue;
                Person p;
                p.id = id;
                p.first = m.firstName;
                p.last = m.lastName;
                p.female = recordFemaleName(m.firstName);
                p.username = m.username();
                p.gymId = g;
                if (m.planIndex >= 0 && m.planIndex < og->plans.size()) {
                    const OwnerDemoPlan& plan = og->plans.at(m.planIndex);
                    p.planName = plan.name;
                    p.planPrice = double(plan.priceCents) / 100.0;
                    p.planMonths = plan.months;
                    p.planEndsInDays = int(og->today.daysTo(m.periodEnd));
                    p.planStatus = m.periodEnd >= og->today ? QStringLiteral("active") : QStringLiteral("canceled");
                }
                p.joinedDaysAgo = int(m.joined.daysTo(og->today));
                p.daysSinceVisit = m.daysSinceLastVisit;
                p.visits30 = m.visits30;
                p.spentCents = m.spentCents;
                if (m.trainerIndex >= 0 && m.trainerIndex < og->team.size()) {
                    p.trainerName = og->team.at(m.trainerIndex).name();
                    p.trainerId = og->team.at(m.trainerIndex).id;
                }
                p.certificateExpiresInDays = m.certificateExpiry.isValid() ? int(og->today.daysTo(m.certificateExpiry)) : 0;
                p.certificate = !m.certificateExpiry.isValid() ? QStringLiteral("missing")
                                : p.certificateExpiresInDays < 0 ? QStringLiteral("expired")
                                                                 : QStringLiteral("valid");
                return p;
            }
            return std::nullopt;
        };
        if (id.startsWith(gymId + QStringLiteral("-m-"))) return fromOwner(gymId);
        for (const QString& g : {QStringLiteral("g1"), QStringLiteral("g2")})
            if (id.startsWith(g + QStringLiteral("-m-"))) return fromOwner(g);
        // A member with an account of its own, such as a client the owner just imported.
        return fromOwner(gymId);
    }
};

// ---- Pictures ----

// A hand-drawn signature of a name, as a PNG data URL.
QString recordSignature(const QString& name, quint32 seed, bool shortForm) {
    QImage image(560, 170, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1B, 0x2A, 0x6B), 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    double x = 24;
    double y = 110;
    path.moveTo(x, y);
    const int strokes = shortForm ? 7 : 11 + int(name.size() % 5);
    quint32 s = seed | 1u;
    for (int i = 0; i < strokes; ++i) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        const double rise = 30 + double(s % 60);
        const double step = 22 + double((s >> 8) % 26);
        path.cubicTo(x + step * 0.3, y - rise, x + step * 0.7, y - rise * 0.4, x + step, y - (i % 3 == 0 ? 4 : -6));
        x += step;
        y = 110 + double((s >> 4) % 18) - 9;
    }
    path.cubicTo(x + 40, y + 18, x + 90, y - 30, x + 150, y + 6);
    p.drawPath(path);
    p.setPen(QPen(QColor(0x1B, 0x2A, 0x6B), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(30, 138), QPointF(std::min(520.0, x + 130), 132));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

QString recordSha256(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

const char* const kRecordWaiverText =
    "Art. 1 – Il sottoscritto dichiara di essere in buono stato di salute e di aver consegnato un certificato medico valido "
    "per l'attività sportiva non agonistica.\n"
    "Art. 4 – La palestra non risponde di oggetti lasciati negli spogliatoi fuori dagli armadietti chiusi.\n"
    "Art. 7 – L'abbonamento è personale e non cedibile; l'accesso avviene con il QR personale o la tessera.\n"
    "Art. 10 – Il sottoscritto accetta integralmente il regolamento interno e l'informativa sul trattamento dei dati personali.\n"
    "Art. 12 – Ai sensi degli artt. 1341 e 1342 c.c. il sottoscritto approva specificamente le clausole degli artt. 4, 7 e 9.";

// ---- The record ----

QString recordFiscalCode(const Person& p, const QDate& birth) {
    const auto consonants = [](const QString& word) {
        QString out;
        QString vowels;
        for (const QChar c : word.toUpper()) {
            if (!c.isLetter() || c.unicode() > 127) continue;
            if (QStringLiteral("AEIOU").contains(c)) vowels += c;
            else out += c;
        }
        return QString(out + vowels + QStringLiteral("XXX")).left(3);
    };
    static const QString months = QStringLiteral("ABCDEHLMPRST");
    const int day = birth.day() + (p.female ? 40 : 0);
    const QString place = p.gymId == QLatin1String("g2") ? QStringLiteral("L219") : QStringLiteral("F205");
    QString code = consonants(p.last) + consonants(p.first) + QString::number(birth.year() % 100).rightJustified(2, QLatin1Char('0')) +
                   months.at(birth.month() - 1) + QString::number(day).rightJustified(2, QLatin1Char('0')) + place;
    int sum = 0;
    for (int i = 0; i < code.size(); ++i) sum += code.at(i).unicode();
    return code + QChar(QLatin1Char('A' + sum % 26));
}

QJsonObject buildRecord(const Person& p, const QDate& today) {
    RecordRng rng(p.id + QStringLiteral("/record"));
    const bool torino = p.gymId == QLatin1String("g2");
    const QString name = p.first + QLatin1Char(' ') + p.last;
    const QDate drawn = today.addYears(-rng.between(19, 58)).addDays(-rng.below(360));
    const QDate birth = p.id == demo_client::kId ? QDate::fromString(demo_client::kBirthDate, Qt::ISODate) : drawn;
    const QString email = p.username + QStringLiteral("@example.com");
    const QString phone = QStringLiteral("+39 3%1 %2 %3").arg(rng.between(20, 49)).arg(rng.between(100, 999)).arg(rng.between(1000, 9999));
    QJsonObject r;
    r.insert("identity", QJsonObject{{"display_name", name},
                                     {"username", p.username},
                                     {"email", email},
                                     {"phone", phone},
                                     {"profile_picture", QJsonValue()},
                                     {"registration_photo", QJsonValue()},
                                     {"must_change_password", rng.chance(35)}});
    const int idle = p.daysSinceVisit.value_or(999);
    const QString churn = p.joinedDaysAgo < 30 ? QStringLiteral("new")
                          : idle > 30          ? QStringLiteral("churning")
                          : idle > 10          ? QStringLiteral("at_risk")
                                               : QStringLiteral("active");
    QJsonObject churnBlock{{"status", churn}, {"is_new", p.joinedDaysAgo < 45}};
    if (p.daysSinceVisit && *p.daysSinceVisit >= 2) churnBlock.insert("days_inactive", *p.daysSinceVisit);
    r.insert("churn", churnBlock);

    // Payments: the plan's periods and a pack.
    const qint64 lifetime = std::max<qint64>(p.spentCents, qint64(p.planPrice * 100));
    const int paid = std::max(1, int(lifetime / std::max<qint64>(1, qint64(p.planPrice * 100 + 1))));
    r.insert("payments", QJsonObject{{"lifetime_revenue", double(lifetime) / 100.0},
                                     {"succeeded_count", paid + 1},
                                     {"total_refunded", rng.chance(25) ? 27.5 : 0.0},
                                     {"refunded_count", 1},
                                     {"last_payment", QJsonObject{{"amount", p.planPrice > 0 ? p.planPrice : 12.0},
                                                                  {"paid_at", stampText(QDateTime(today.addDays(-rng.between(3, 28)), QTime(18, 12), QTimeZone::utc()))},
                                                                  {"description", p.planName.isEmpty() ? u8("Ingresso singolo")
                                                                                                       : u8("Rinnovo ") + p.planName}}},
                                     {"payment_method_on_file", rng.chance(60) ? u8("Visa •••• 4242") : u8("Contanti alla reception")},
                                     {"stripe_customer_id", QStringLiteral("cus_Q%1").arg(rng.next(), 8, 16, QLatin1Char('0'))}});

    // Visits.
    QJsonArray weeks;
    for (int i = 0; i < 4; ++i) weeks.append(idle > 21 - i * 7 ? 0 : rng.between(1, 5));
    QJsonObject visits{{"total_all_time", std::max(0, p.joinedDaysAgo / 4 + p.visits30)},
                       {"this_month", std::min(p.visits30, today.day())},
                       {"by_week", weeks},
                       {"current_week_streak", idle > 7 ? 0 : rng.between(1, 9)},
                       {"best_week_streak", rng.between(4, 22)}};
    if (p.daysSinceVisit) {
        visits.insert("days_since_last_checkin", *p.daysSinceVisit);
        visits.insert("last_checkin_at",
                      stampText(QDateTime(today.addDays(-*p.daysSinceVisit), QTime(7 + rng.below(13), rng.below(4) * 15), QTimeZone::utc())));
    }
    r.insert("visits", visits);

    const QString nutritionistName = u8("Francesca Ferrari");
    r.insert("crm_meta", QJsonObject{{"plan", p.planName},
                                     {"tags", QString((rng.chance(50) ? u8("sala pesi") : u8("corsi")) + QStringLiteral(", ") + (rng.chance(40) ? u8("mattina") : u8("sera")))},
                                     {"notes", rng.chance(50) ? u8("Preferisce essere contattata via WhatsApp.") : QString()},
                                     {"join_date", dayText(today.addDays(-p.joinedDaysAgo))},
                                     {"acquisition_source", rng.pick(QList<QString>{u8("Passaparola"), u8("Instagram"), u8("Open day"), u8("Sito web")})},
                                     {"trainer_name", p.trainerName},
                                     {"nutritionist_name", rng.chance(50) ? nutritionistName : QString()},
                                     {"external_id", QStringLiteral("GST-%1").arg(10000 + rng.below(89999))},
                                     {"trainer_id", p.trainerId},
                                     {"nutritionist_id", kNutritionistId},
                                     {"best_workout_streak", rng.between(3, 41)}});

    // Appointments with professionals.
    QJsonArray upcoming;
    for (int i = 0; i < 2; ++i)
        upcoming.append(QJsonObject{{"date", dayText(today.addDays(2 + i * 5))},
                                    {"start_time", i == 0 ? "18:30" : "07:45"},
                                    {"trainer_name", i == 0 ? p.trainerName : nutritionistName},
                                    {"session_type", i == 0 ? u8("Personal training") : u8("Consulenza nutrizionale")},
                                    {"price", i == 0 ? 35.0 : 45.0},
                                    {"payment_status", i == 0 ? u8("incluso nel pacchetto") : u8("da pagare")}});
    QJsonArray recent;
    const char* outcomes[] = {"completed", "completed", "NO_SHOW", "completed", "cancelled"};
    for (int i = 0; i < 5; ++i) {
        QJsonObject a{{"date", dayText(today.addDays(-6 - i * 9))},
                      {"start_time", "18:30"},
                      {"trainer_name", p.trainerName},
                      {"session_type", u8("Personal training")},
                      {"status", outcomes[i]},
                      {"price", 35.5}};
        if (i == 0) a.insert("trainer_notes", u8("Buoni progressi sullo squat, aumentare il carico di 2,5 kg."));
        recent.append(a);
    }
    r.insert("appointments", QJsonObject{{"upcoming", upcoming}, {"recent", recent}, {"upcoming_count", 2}, {"completed_count", 3},
                                         {"no_show_count", 1}});

    if (p.waiverSigned)
        r.insert("waiver", QJsonObject{{"id", QString(QStringLiteral("wv-") + p.id)},
                                       {"signed_at", stampText(QDateTime(today.addDays(-p.joinedDaysAgo), QTime(10, 15), QTimeZone::utc()))},
                                       {"file_path", QString(QStringLiteral("/files/liberatorie/") + p.id + QStringLiteral(".pdf"))},
                                       {"has_signature", true}});

    const QStringList streets = torino ? QStringList{u8("Via Nizza"), u8("Corso Francia"), u8("Via Po"), u8("Via Madama Cristina")}
                                       : QStringList{u8("Via Tortona"), u8("Corso Buenos Aires"), u8("Via Padova"), u8("Viale Monza"), u8("Via Savona")};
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
                                   {"fiscal_code", recordFiscalCode(p, birth)},
                                   {"tax_regime_personal", u8("Persona fisica")}});
    r.insert("document", QJsonObject{{"id_document_type", "carta_identita"},
                                     {"id_document_number", QStringLiteral("CA%1%2").arg(rng.between(10000, 99999)).arg(QStringLiteral("AB"))},
                                     {"id_document_expiry", dayText(today.addYears(rng.between(1, 8)).addDays(rng.below(200)))}});
    r.insert("wallet", QJsonObject{{"wallet_balance", rng.chance(50) ? 15.0 : 0.0},
                                   {"outstanding_balance", p.planStatus == QLatin1String("past_due") ? QJsonValue(p.planPrice) : QJsonValue(0)},
                                   {"iban", QStringLiteral("IT60 X054 2811 1010 0000 %1 %2").arg(rng.between(1000, 9999)).arg(rng.between(100, 999))}});

    const double drawnHeight = p.female ? rng.between(156, 176) : rng.between(168, 192);
    const double drawnWeight = (p.female ? 55 : 70) + rng.between(0, 20) + rng.below(10) / 10.0;
    const bool demoMember = p.id == demo_client::kId;
    const double height = demoMember ? demo_client::kHeightCm : drawnHeight;
    const double weight = demoMember ? demo_client::kWeightKg : drawnWeight;
    QJsonObject medical{{"weight", weight},
                        {"height_cm", height},
                        {"body_fat_pct", (p.female ? 22 : 15) + rng.below(90) / 10.0},
                        {"allergies", rng.chance(40) ? u8("Lattice") : QString()},
                        {"medical_conditions", rng.chance(30) ? u8("Lieve scoliosi, evitare carichi assiali pesanti") : QString()}};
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
    for (int i = 0; i < 6; ++i)
        history.append(QJsonObject{{"weight", demoMember ? demo_client::weightOn(i * 14 + 2) : weight + i * 0.6},
                                   {"body_fat_pct", (p.female ? 22 : 15) + i * 0.4},
                                   {"lean_mass", weight * 0.72},
                                   {"recorded_at", dayText(today.addDays(-i * 14 - 2))}});
    r.insert("body_progress", QJsonObject{{"weight_history", history},
                                          {"physique_photos", QJsonArray{QJsonObject{{"photo_date", dayText(today.addDays(-3))}, {"title", u8("Fronte")}},
                                                                         QJsonObject{{"photo_date", dayText(today.addDays(-3))}, {"title", u8("Profilo")}},
                                                                         QJsonObject{{"photo_date", dayText(today.addDays(-60))}, {"title", u8("Inizio percorso")}}}}});
    r.insert("program", QJsonObject{{"name", rng.pick(QList<QString>{u8("Ipertrofia 4 giorni"), u8("Forza base"), u8("Tonificazione total body")})},
                                    {"description", u8("Scheda a split con progressione settimanale dei carichi.")},
                                    {"days_per_week", rng.between(3, 5)},
                                    {"expiry_date", dayText(today.addDays(rng.between(10, 70)))}});
    const QString season = QStringLiteral("%1/%2").arg(today.month() >= 9 ? today.year() : today.year() - 1).arg(today.month() >= 9 ? today.year() + 1 : today.year());
    const QString lastSeason = QStringLiteral("%1/%2").arg(season.left(4).toInt() - 1).arg(season.left(4).toInt());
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
    if (!p.planName.isEmpty()) {
        const CataloguePlan* sold = recordPlan(p.gymId, p.planName);
        // Everyone started on the monthly plan.
        const CataloguePlan* first = recordPlan(p.gymId, QStringLiteral("Open mensile"));
        const QDate end = today.addDays(p.planEndsInDays);
        const QDate start = end.addMonths(-p.planMonths);
        subscriptions.append(QJsonObject{{"id", QString(QStringLiteral("sub-") + p.id + QStringLiteral("-2"))},
                                         {"plan_id", sold ? QJsonValue(sold->id) : QJsonValue()},
                                         {"plan_name_snapshot", p.planName},
                                         {"plan_price_snapshot", p.planPrice},
                                         {"status", p.planStatus.isEmpty() ? QStringLiteral("active") : p.planStatus},
                                         {"current_period_start", stampText(QDateTime(start, QTime(0, 0), QTimeZone::utc()))},
                                         {"current_period_end", stampText(QDateTime(end, QTime(22, 59), QTimeZone::utc()))},
                                         {"cancel_at_period_end", false},
                                         {"stripe_subscription_id", rng.chance(50) ? QStringLiteral("sub_1P%1").arg(rng.next(), 8, 16, QLatin1Char('0')) : QString()}});
        subscriptions.append(QJsonObject{{"id", QString(QStringLiteral("sub-") + p.id + QStringLiteral("-1"))},
                                         {"plan_id", first ? QJsonValue(first->id) : QJsonValue()},
                                         {"plan_name_snapshot", first ? first->name : QString()},
                                         {"plan_price_snapshot", first ? first->priceEuros() : 0.0},
                                         {"status", "canceled"},
                                         {"start_date", dayText(start.addMonths(-1))},
                                         {"current_period_end", dayText(start.addDays(-1))}});
    }
    r.insert("subscriptions", subscriptions);
    QJsonArray lessons;
    const QList<QPair<QString, QString>> courses{{u8("Yoga Flow"), "yoga"}, {u8("HIIT 45"), "hiit"}, {u8("Pilates Matwork"), "pilates"},
                                                 {u8("Spinning"), "spin"}, {u8("Zumba"), "Zumba"}};
    for (int i = 0; i < 3; ++i)
        lessons.append(QJsonObject{{"lesson_date", dayText(today.addDays(1 + i * 2))},
                                   {"lesson_time", i % 2 ? "19:00" : "12:30"},
                                   {"course_name", courses.at(i).first},
                                   {"course_type", courses.at(i).second},
                                   {"status", i == 2 ? "waitlist" : "confirmed"}});
    QJsonArray pastLessons;
    const char* lessonOutcomes[] = {"attended", "attended", "no_show", "attended", "cancelled"};
    for (int i = 0; i < 5; ++i)
        pastLessons.append(QJsonObject{{"lesson_date", dayText(today.addDays(-2 - i * 4))},
                                       {"lesson_time", "18:00"},
                                       {"course_name", courses.at((i + 2) % courses.size()).first},
                                       {"course_type", courses.at((i + 2) % courses.size()).second},
                                       {"status", lessonOutcomes[i]}});
    r.insert("course_enrollments", QJsonObject{{"upcoming", lessons}, {"recent", pastLessons}, {"upcoming_count", 3}, {"total_count", 8}});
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
    if (p.id.endsWith(QLatin1String("7")))
        r.insert("guardian", QJsonObject{{"name", QString(u8("Roberta ") + p.last)}, {"fiscal_code", QStringLiteral("RSSRRT70A41F205Q")}, {"phone", phone}});
    return r;
}

// The whole store of records, made on first use.
struct Records {
    People people;
    QHash<QString, QJsonObject> byId;
    QHash<QString, QList<QJsonObject>> packs;  // client id -> packs
    QHash<QString, QJsonObject> packReceipts;  // payment id of a pack sold here -> its receipt
    QSet<QString> removed;
    int nextId = 1;

    QJsonObject* record(const QString& id, const QString& gymId) {
        auto it = byId.find(id);
        if (it != byId.end()) return &it.value();
        const std::optional<Person> person = people.find(id, gymId);
        if (!person) return nullptr;
        byId.insert(id, buildRecord(*person, core::currentDate()));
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
        if (rng.chance(50))
            list.append(QJsonObject{{"id", QStringLiteral("cp-%1").arg(nextId++)},
                                    {"name", u8("5 sessioni PT")},
                                    {"sessions_total", 5},
                                    {"sessions_left", 0},
                                    {"status", "exhausted"},
                                    {"purchased_at", stampText(QDateTime(core::currentDate().addDays(-150), QTime(10, 0), QTimeZone::utc()))}});
        return &byId[id];
    }
};
using RecordsPtr = std::shared_ptr<Records>;

QString gymOf(const GymCall& call) {
    const QString asked = QString::fromUtf8(call.request.header("x-gym-id").value_or(QByteArray()));
    if (!asked.isEmpty()) return asked;
    return call.account ? call.account->gymIds.value(0, QStringLiteral("g1")) : QStringLiteral("g1");
}

bool isDeskRole(const GymCall& call) {
    return call.account && (call.account->role == QLatin1String("owner") || call.account->role == QLatin1String("staff"));
}

bool isProRole(const GymCall& call) {
    return isDeskRole(call) || (call.account && (call.account->role == QLatin1String("trainer") ||
                                                 call.account->role == QLatin1String("nutritionist")));
}

// The record as the caller sees it: notes marked as the caller's own, clinical data by role.
QJsonObject asSeenBy(QJsonObject record, const GymCall& call) {
    const bool desk = isDeskRole(call);
    QJsonArray notes;
    for (const QJsonValue& v : record.value("notes").toArray()) {
        QJsonObject n = v.toObject();
        // A professional's notes may speak of health (an injury, a diet): not for the desk.
        const QString author = n.value("author_role").toString();
        if (desk && (author == QLatin1String("trainer") || author == QLatin1String("nutritionist"))) continue;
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
        record.remove("body_progress");
    }
    return record;
}

QJsonArray deskCatalogue() {
    return {QJsonObject{{"id", "pk-5"}, {"name", u8("5 sessioni PT")}, {"sessions", 5}, {"price", 175}, {"validity_days", 60},
                        {"trainer_ids", QJsonArray()}, {"is_active", true}},
            QJsonObject{{"id", "pk-10"}, {"name", u8("10 sessioni PT")}, {"sessions", 10}, {"price", 320}, {"validity_days", 120},
                        {"trainer_ids", QJsonArray{kTrainerId, "t-202"}}, {"is_active", true}},
            QJsonObject{{"id", "pk-yoga"}, {"name", u8("Yoga privato · 4 lezioni")}, {"sessions", 4}, {"price", 140}, {"validity_days", 0},
                        {"trainer_ids", QJsonArray{"t-203"}}, {"is_active", true}},
            QJsonObject{{"id", "pk-old"}, {"name", u8("Pacchetto estate 2024")}, {"sessions", 8}, {"price", 199}, {"is_active", false}}};
}

QJsonArray gymTrainers() {
    return {QJsonObject{{"id", kTrainerId}, {"username", "demo.trainer"}, {"name", u8("Marco Bianchi")}},
            QJsonObject{{"id", "t-202"}, {"username", "paolo.santoro"}, {"name", u8("Paolo Santoro")}},
            QJsonObject{{"id", "t-203"}, {"username", "silvia.marchetti"}, {"name", u8("Silvia Marchetti")}}};
}

// Calls the handler registered before this file's, or answers 404.
Reply recordFallback(const FakeGym::RouteHandler& before, const GymCall& call) {
    if (before) return before(call);
    return Reply::detail(404, QStringLiteral("Non trovato"));
}

}  // namespace record_demo

void addClientRecordDemoRoutes(FakeGym& gym) {
    using namespace record_demo;
    const auto records = std::make_shared<Records>();
    records->people.gym = &gym;

    gym.route("GET", "/api/clients/:id/full-details", [records](const GymCall& call) {
        if (!isProRole(call)) return Reply::detail(403, QStringLiteral("Non autorizzato"));
        const QString id = call.param("id");
        if (records->removed.contains(id)) return Reply::detail(404, QStringLiteral("Il cliente non fa più parte della palestra"));
        QJsonObject* record = records->record(id, gymOf(call));
        if (!record) return Reply::detail(404, QStringLiteral("Cliente non trovato"));
        return Reply::json(asSeenBy(*record, call));
    });

    // Personal data: the changed keys go into the personal data or the document.
    gym.route("PATCH", "/api/staff/clients/:id/anagrafica", [records](const GymCall& call) {
        if (!isDeskRole(call)) return Reply::detail(403, QStringLiteral("Solo per la reception"));
        QJsonObject* record = records->record(call.param("id"), gymOf(call));
        if (!record) return Reply::detail(404, QStringLiteral("Cliente non trovato"));
        QJsonObject anagrafica = record->value("anagrafica").toObject();
        QJsonObject document = record->value("document").toObject();
        const QJsonObject body = call.request.jsonObject();
        for (auto it = body.begin(); it != body.end(); ++it) {
            QJsonObject& target = it.key().startsWith(QLatin1String("id_document_")) ? document : anagrafica;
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
        card.insert("id", QStringLiteral("ts-new-%1").arg(records->nextId++));
        card.insert("source_platform", "manual");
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
        for (auto it = records->byId.begin(); it != records->byId.end(); ++it) {
            QJsonArray cards = it.value().value("tessere").toArray();
            for (qsizetype i = 0; i < cards.size(); ++i) {
                QJsonObject card = cards.at(i).toObject();
                if (card.value("id").toString() != call.param("id")) continue;
                const QJsonObject body = call.request.jsonObject();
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
    const FakeGym::RouteHandler deleteBefore = gym.routeHandler("DELETE", "/api/trainer/notes/:id");
    // The trainer's client panel lists the same notes: a note written here is
    // handed to its route as well (its answer is this one's).
    const FakeGym::RouteHandler postBefore = gym.routeHandler("POST", "/api/trainer/client/:id/notes");
    gym.route("POST", "/api/trainer/client/:id/notes", [records, postBefore](const GymCall& call) {
        if (!isProRole(call)) return Reply::detail(403, QStringLiteral("Non autorizzato"));
        QJsonObject* record = records->record(call.param("id"), gymOf(call));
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
        if (postBefore) postBefore(call);
        QJsonObject shown = note;
        shown.insert("is_own", true);
        shown.remove("author_id");
        return Reply::json(shown);
    });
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
        if (!id.startsWith(QLatin1String("wv-"))) return recordFallback(waiverBefore, call);
        const QString clientId = id.mid(3);
        QJsonObject* record = records->record(clientId, gymOf(call));
        if (!record || !record->contains("waiver")) return Reply::detail(404, QStringLiteral("Liberatoria non trovata"));
        const QJsonObject summary = record->value("waiver").toObject();
        const QString name = record->value("identity").toObject().value("display_name").toString();
        const QString text = u8(kRecordWaiverText);
        const QString first = recordSignature(name, testsupport::stableHash(clientId), false);
        const QString second = recordSignature(name, testsupport::stableHash(clientId) * 7u + 3u, true);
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
        if (username.size() < 3) return Reply::detail(400, QStringLiteral("Username troppo corto"));
        for (auto it = records->byId.begin(); it != records->byId.end(); ++it) {
            if (it.key() == body.value("member_id").toString()) continue;
            if (it.value().value("identity").toObject().value("username").toString() == username)
                return Reply::detail(409, QStringLiteral("Username già in uso"));
        }
        if (QJsonObject* record = records->record(body.value("member_id").toString(), gymOf(call))) {
            QJsonObject identity = record->value("identity").toObject();
            identity.insert("username", username);
            record->insert("identity", identity);
        }
        return recordFallback(usernameBefore, call);
    });
    const FakeGym::RouteHandler resetBefore = gym.routeHandler("POST", "/api/staff/reset-member-password");
    gym.route("POST", "/api/staff/reset-member-password", [records, resetBefore](const GymCall& call) {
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
        if (body.value("method").toString() != QLatin1String("sms")) return recordFallback(sendBefore, call);
        const QString text = QStringLiteral("Benvenuto in palestra! Utente: %1 Password: %2")
                                 .arg(body.value("username").toString(), body.value("temporary_password").toString());
        return Reply::json(QJsonObject{{"success", true},
                                       {"link", QString(QStringLiteral("sms:+393331112222?body=") + QString::fromLatin1(QUrl::toPercentEncoding(text)))}});
    });
    const FakeGym::RouteHandler kickBefore = gym.routeHandler("POST", "/api/staff/kick-client/:id");
    gym.route("POST", "/api/staff/kick-client/:id", [records, kickBefore](const GymCall& call) {
        if (!isDeskRole(call)) return Reply::detail(403, QStringLiteral("Solo per la reception"));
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
        if (pack.isEmpty() || pack.value("is_active") == QJsonValue(false)) return Reply::detail(404, QStringLiteral("Pacchetto non in vendita"));
        const QString method = body.value("method").toString();
        if (method != QLatin1String("cash") && method != QLatin1String("pos") && method != QLatin1String("bank_transfer"))
            return Reply::detail(400, QStringLiteral("Metodo di pagamento non valido"));
        if (body.contains("amount") && (!body.value("amount").isDouble() || body.value("amount").toDouble() < 0))
            return Reply::detail(400, QStringLiteral("Importo non valido"));
        const int days = pack.value("validity_days").toInt();
        QString trainerName;
        for (const QJsonValue& t : gymTrainers())
            if (t.toObject().value("id") == body.value("trainer_id")) trainerName = t.toObject().value("name").toString();
        QJsonObject sold{{"id", QStringLiteral("cp-%1").arg(records->nextId++)},
                         {"name", pack.value("name")},
                         {"sessions_total", pack.value("sessions")},
                         {"sessions_left", pack.value("sessions")},
                         {"status", "active"},
                         {"purchased_at", stampText(core::currentDateTime())}};
        if (!trainerName.isEmpty()) sold.insert("trainer_name", trainerName);
        if (days > 0) sold.insert("expires_at", stampText(core::currentDateTime().addDays(days)));
        records->packs[clientId].prepend(sold);
        const QString paymentId = QStringLiteral("pay-pt-%1").arg(records->nextId++);
        const double euros = body.contains("amount") ? body.value("amount").toDouble() : pack.value("price").toDouble();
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
            if (!isDeskRole(call)) return Reply::detail(403, QStringLiteral("Solo per la reception"));
            return Reply::text(receiptArchivePdf(*it), 200, "application/pdf");
        }
        return earlierReceipt ? earlierReceipt(call) : Reply::detail(404, QStringLiteral("Pagamento non trovato"));
    });
    gym.route("GET", "/api/gym-challenges/trainers", [](const GymCall& call) {
        if (!isProRole(call)) return Reply::detail(403, QStringLiteral("Non autorizzato"));
        return Reply::json(QJsonObject{{"trainers", gymTrainers()}});
    });
    gym.route("GET", "/api/owner/gym-settings", [](const GymCall& call) {
        if (!isDeskRole(call)) return Reply::detail(403, QStringLiteral("Solo per il titolare"));
        return Reply::json(QJsonObject{{"payment_mode", gymOf(call) == QLatin1String("g2") ? "manual" : "stripe"}});
    });
}

}  // namespace fake
