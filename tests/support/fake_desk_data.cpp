#include "support/fake_desk_data.h"

#include "support/fake_staff_roles.h"
#include "support/fake_waiver_templates.h"

#include "core/wall_clock.h"
#include "support/fake_demo_media.h"
#include "support/fake_desk_devices.h"
#include "support/fake_gym.h"
#include "support/fake_nutritionist_data.h"
#include "support/fake_plan_catalogue.h"
#include "support/fake_spreadsheet.h"
#include "support/stable_hash.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QPainterPath>
#include <QDate>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <optional>
#include <QTime>
#include <QUrl>

#include <deque>
#include <memory>

namespace fake {

// File-local helpers, named so that they cannot meet another file's in a unity build.
namespace desk_demo {

const QString kDemoStaff = QStringLiteral("demo.staff");
// The desks' receptionists: demo.staff at Milano, the others' added by addDemoReceptions.
bool isDemoReception(const QString& username) {
    return username == kDemoStaff || username == QLatin1String("demo.staff.torino") || username == QLatin1String("demo.staff.bologna");
}
const char* const kClientUserId = "3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01";
const char* const kTrainerUserId = "7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02";
const char* const kNutritionistUserId = "b5d8e1f3-6a2c-4b9d-8e47-2f1a6c3d5b03";
const char* const kStaffUserId = "e9a4c7d2-3b5f-4a1e-9c86-7d2b0e4f6c04";

QString day(int offset) { return core::currentDate().addDays(offset).toString(Qt::ISODate); }
QString clock(const QDateTime& t) { return t.time().toString(QStringLiteral("HH:mm")); }
QString u8(const char* text) { return QString::fromUtf8(text); }

// One member of a demo gym, before it becomes the desk's JSON.
struct MemberSeed {
    const char* id;
    const char* first;
    const char* last;
    const char* subscription;  // nullptr: no subscription (pays cash)
    const char* plan;
    int planEndsInDays;
    const char* certificate;  // "valid", "expiring", "expired", "pending", "rejected", "missing"
    int certificateExpiresInDays;
    bool waiverSigned;
};

const QList<MemberSeed>& milanoMembers() {
    static const QList<MemberSeed> seeds{
        {kClientUserId, "Giulia", "Rossi", "active", "Open annuale", 214, "valid", 190, true},
        {"m-101", "Matteo", "Colombo", "active", "Open mensile", 18, "valid", 240, true},
        {"m-102", "Sara", "Esposito", "active", "Open trimestrale", 51, "expiring", 12, true},
        {"m-103", "Davide", "Russo", "past_due", "Open mensile", -4, "valid", 160, true},
        {"m-104", "Chiara", "Gallo", "active", "Open annuale", 301, "expired", -9, true},
        {"m-105", "Federico", "Conti", "trialing", "Settimana prova", 5, "pending", 365, false},
        {"m-106", "Elena", "Marino", "active", "Open mensile", 22, "valid", 98, true},
        {"m-107", "Simone", "Greco", "expiring", "Open trimestrale", 3, "expiring", 5, true},
        {"m-108", "Martina", "Bruno", "active", "Studenti mensile", 27, "missing", 0, false},
        {"m-109", "Lorenzo", "Fontana", "canceled", "Open mensile", -20, "expired", -41, true},
        {"m-110", "Alice", "Caruso", "active", "Open annuale", 133, "valid", 212, true},
        {"m-111", "Riccardo", "Moretti", "manual", "Carnet 10 ingressi", 60, "valid", 75, true},
        {"m-112", "Valentina", "Barbieri", "active", "Open trimestrale", 64, "expiring", 20, true},
        {"m-113", "Tommaso", "Lombardi", "active", "Open mensile", 9, "valid", 310, true},
        {"m-114", "Beatrice", "Giordano", "expired", "Open mensile", -2, "rejected", 200, false},
        {"m-115", "Andrea", "Rinaldi", "active", "Open annuale", 250, "valid", 280, true},
        {"m-116", "Giorgia", "Mancini", "active", "Open mensile", 14, "expiring", 3, true},
        {"m-117", "Nicolò", "Serra", "unpaid", "Open mensile", -1, "valid", 120, true},
        {"m-118", "Camilla", "Vitale", "active", "Open trimestrale", 70, "valid", 150, true},
        {"m-119", "Pietro", "Ferri", nullptr, "", 0, "missing", 0, false},
        {"m-120", "Aurora", "Coppola", "active", "Studenti mensile", 11, "valid", 200, true},
        {"m-121", "Gabriele", "De Luca", "active", "Open mensile", 25, "pending", -15, true},
    };
    return seeds;
}

const QList<MemberSeed>& torinoMembers() {
    static const QList<MemberSeed> seeds{
        {"m-201", "Stefano", "Longo", "active", "Open mensile", 16, "valid", 180, true},
        {"m-202", "Irene", "Pellegrini", "active", "Open annuale", 280, "expiring", 8, true},
        {"m-203", "Marco", "Gentile", "past_due", "Open mensile", -6, "valid", 90, true},
        {"m-204", "Francesca", "Villa", "active", "Open trimestrale", 40, "expired", -3, true},
        {"m-205", "Luca", "Farina", nullptr, "", 0, "missing", 0, false},
        {"m-206", "Anna", "Cattaneo", "active", "Open mensile", 21, "valid", 260, true},
    };
    return seeds;
}

// The large gym's members after the demo ones, up to `total` in all: names,
// plans and certificates drawn from the index, so every run lists the same.
// The texts live as long as the process (the seeds point into them).
const QList<MemberSeed>& largeGymMembers(int total) {
    static QHash<int, QList<MemberSeed>> made;
    static std::deque<QByteArray> texts;
    const auto it = made.constFind(total);
    if (it != made.constEnd()) return *it;
    static const char* const first[] = {"Giulia", "Matteo", "Sara", "Davide", "Chiara", "Federico", "Elena", "Simone",
                                        "Martina", "Lorenzo", "Alice", "Riccardo", "Valentina", "Tommaso", "Beatrice",
                                        "Andrea", "Giorgia", "Nicolò", "Camilla", "Pietro", "Aurora", "Gabriele",
                                        "Ludovica", "Edoardo", "Sofia", "Francesco", "Noemi", "Alessio", "Greta", "Filippo"};
    static const char* const last[] = {"Rossi", "Colombo", "Esposito", "Russo", "Gallo", "Conti", "Marino", "Greco",
                                       "Bruno", "Fontana", "Caruso", "Moretti", "Barbieri", "Lombardi", "Giordano",
                                       "Rinaldi", "Mancini", "Serra", "Vitale", "Ferri", "Coppola", "De Luca", "Costa",
                                       "Ricci", "Marchetti", "Galli", "Leone", "Longo", "Martini", "Sala", "Testa"};
    struct Plan {
        const char* subscription;
        const char* name;
        int endsInDays;
    };
    static const Plan plans[] = {{"active", "Open mensile", 18},       {"active", "Open annuale", 214},
                                 {"active", "Open trimestrale", 51},   {"past_due", "Open mensile", -4},
                                 {"trialing", "Settimana prova", 5}, {"expiring", "Open trimestrale", 3},
                                 {"canceled", "Open mensile", -20},    {"manual", "Carnet 10 ingressi", 60},
                                 {"active", "Studenti mensile", 27}, {nullptr, "", 0}};
    struct Cert {
        const char* state;
        int expiresInDays;
    };
    static const Cert certs[] = {{"valid", 190}, {"valid", 240}, {"expiring", 12}, {"expired", -9},
                                 {"pending", 365}, {"missing", 0}, {"valid", 75}};
    QList<MemberSeed> seeds = milanoMembers();
    const auto keep = [](const QByteArray& text) {
        texts.push_back(text);
        return texts.back().constData();
    };
    const int demo = int(seeds.size());
    for (int n = 0; demo + n < total; ++n) {
        const Plan& plan = plans[(n * 7 + n / 10) % std::size(plans)];
        const Cert& cert = certs[(n * 3 + n / 7) % std::size(certs)];
        MemberSeed m{};
        m.id = keep(QByteArray("m-l") + QByteArray::number(n + 1).rightJustified(5, '0'));
        m.first = first[n % std::size(first)];
        m.last = last[(n / std::size(first) + n) % std::size(last)];
        m.subscription = plan.subscription;
        m.plan = plan.name;
        m.planEndsInDays = plan.endsInDays + n % 9;
        m.certificate = cert.state;
        m.certificateExpiresInDays = cert.expiresInDays + n % 11;
        m.waiverSigned = n % 13 != 0;
        seeds.append(m);
    }
    return *made.insert(total, seeds);
}

QString fullName(const MemberSeed& m) { return u8(m.first) + QLatin1Char(' ') + u8(m.last); }
QString usernameOf(const MemberSeed& m) {
    if (QLatin1String(m.id) == QLatin1String(kClientUserId)) return QStringLiteral("demo.client");
    return (u8(m.first) + QLatin1Char('.') + u8(m.last)).toLower().remove(QLatin1Char(' ')).replace(u8("ò"), u8("o"));
}

// A member's picture: the demo account's own, none for the others.
QJsonValue pictureOf(const MemberSeed& m) {
    const QString picture = demoAvatarOf(usernameOf(m));
    return picture.isEmpty() ? QJsonValue() : QJsonValue(picture);
}

// The mutable desk of one gym.
struct Desk {
    QString gymId;
    QString gymName;
    QList<MemberSeed> seeds;
    QList<QJsonObject> checkins;             // newest first
    QHash<QString, QString> certApproval;    // member id -> "approved" | "pending" | "rejected"
    QHash<QString, QString> certExpiry;      // member id -> YYYY-MM-DD
    QHash<QString, QString> certFileName;    // member id -> file name of an upload at the desk
    QHash<QString, QByteArray> certFile;     // member id -> the uploaded bytes
    QHash<QString, QString> certReason;      // member id -> why the certificate was refused
    QSet<QString> removedMembers;
    QList<QJsonObject> transfers;
    QList<QJsonObject> dayPasses;
    QHash<QString, QJsonObject> shiftRequests;  // shift id -> request
    QSet<QString> seededShiftRequests;          // workers whose demo requests are in place
    int nextId = 900;
    QHash<QString, QString> planOf;          // member id -> plan name given at the desk
    QHash<QString, QByteArray> registrationPhotos;  // member id -> image bytes
    QSet<QString> paymentsUsed;              // card payments a plan change consumed
    QList<QJsonObject> packRequests;         // personal-training packs to be paid at the desk
    QList<QJsonObject> packsSold;            // accepted requests, with the cash taken
    QHash<QString, QString> cardStatus;      // member id -> card status set by a reply-file import
    QHash<QString, QString> cardNumber;      // member id -> card number from the reply file

    const MemberSeed* seed(const QString& id) const {
        for (const MemberSeed& m : seeds)
            if (QLatin1String(m.id) == id) return &m;
        return nullptr;
    }
    bool checkedIn(const QString& id) const {
        for (const QJsonObject& c : checkins)
            if (c.value("member_id").toString() == id) return true;
        return false;
    }
};
using DeskPtr = std::shared_ptr<Desk>;

void addCheckin(Desk& desk, const MemberSeed& m, const QDateTime& at) {
    desk.checkins.prepend(QJsonObject{{"id", QStringLiteral("c-%1").arg(desk.nextId++)},
                                      {"member_id", QString::fromLatin1(m.id)},
                                      {"member_name", fullName(m)},
                                      {"profile_picture", pictureOf(m)},
                                      {"time", clock(at)},
                                      {"method", "qr"}});
}

// A day pass of today as the desk lists it.
QJsonObject dayPassEntry(const char* id, const char* name, const QJsonValue& memberId, const char* optionId,
                         const char* optionName, const char* method, const QString& time) {
    return {{"id", QString::fromLatin1(id)},        {"day_pass_id", QString::fromLatin1(id)},
            {"name", u8(name)},                    {"member_name", u8(name)},
            {"member_id", memberId},               {"profile_picture", QJsonValue()},
            {"option_id", QString::fromLatin1(optionId)}, {"option_name", u8(optionName)},
            {"day_pass_option", u8(optionName)},   {"payment_method", QString::fromLatin1(method)},
            {"time", time}};
}

DeskPtr makeDesk(const QString& gymId, const QString& gymName, int members) {
    auto desk = std::make_shared<Desk>();
    desk->gymId = gymId;
    desk->gymName = gymName;
    desk->seeds = gymId == QLatin1String("g2") ? torinoMembers()
                  : members > 0                ? largeGymMembers(members)
                                               : milanoMembers();
    for (const MemberSeed& m : desk->seeds) {
        const QString id = QString::fromLatin1(m.id);
        const QString state = QLatin1String(m.certificate);
        if (state == QLatin1String("missing")) continue;
        desk->certApproval.insert(id, state == QLatin1String("pending")    ? QStringLiteral("pending")
                                      : state == QLatin1String("rejected") ? QStringLiteral("rejected")
                                                                           : QStringLiteral("approved"));
        desk->certExpiry.insert(id, day(m.certificateExpiresInDays));
    }
    // Today's entrances so far, oldest first: the last one a few minutes ago
    // (before the morning opening, a whole day's entrances up to the evening).
    QDateTime now = core::currentDateTime();
    if (now.time() < QTime(7, 0)) now = QDateTime(now.date(), QTime(21, 30));
    const int minutesAgo[] = {262, 231, 204, 171, 139, 118, 96, 71, 47, 29, 12, 4};
    int i = 0;
    for (int ago : minutesAgo) {
        const MemberSeed& m = desk->seeds.at((i * 3 + 1) % desk->seeds.size());
        ++i;
        const QDateTime at = now.addSecs(-60 * ago);
        if (at.date() != now.date() || desk->checkedIn(QString::fromLatin1(m.id))) continue;
        addCheckin(*desk, m, at);
    }
    if (gymId != QLatin1String("g2")) {
        desk->transfers = {
            QJsonObject{{"id", "tr-31"},
                        {"client_id", "u-tr-31"},
                        {"client_name", "Irene Pellegrini"},
                        {"client_profile_picture", QJsonValue()},
                        {"from_gym", "Movara Fitness Torino"},
                        {"note", u8("Mi sono trasferita a Milano per lavoro, vorrei continuare qui.")},
                        {"requested_at", day(-1)}},
            QJsonObject{{"id", "tr-32"},
                        {"client_id", "u-tr-32"},
                        {"client_name", "Jacopo Sartori"},
                        {"client_profile_picture", QJsonValue()},
                        {"from_gym", "FitLab Monza"},
                        {"note", QString()},
                        {"requested_at", day(0)}}};
        desk->packRequests = {QJsonObject{{"id", "ptr-41"}, {"client_name", "Alice Caruso"}, {"client_id", "m-110"},
                                          {"name", "Pacchetto 10 sessioni"}, {"sessions_total", 10}, {"price_paid", 450.0},
                                          {"requested_at", day(0)}},
                              QJsonObject{{"id", "ptr-42"}, {"client_name", "Matteo Colombo"}, {"client_id", "m-101"},
                                          {"name", "Pacchetto Prova 3"}, {"sessions_total", 3}, {"price_paid", 49.5},
                                          {"requested_at", day(-1)}}};
        desk->dayPasses = {dayPassEntry("dp-71", "Emma Ricciardi", QJsonValue(), "dp-single", "Ingresso singolo", "cash",
                                        clock(now.addSecs(-60 * 55))),
                           dayPassEntry("dp-72", "Leonardo Pace", QJsonValue(), "dp-course", "Ingresso + corso", "pos",
                                        clock(now.addSecs(-60 * 20))),
                           // A member who also bought a day pass: listed once, as the member.
                           dayPassEntry("dp-73", "Tommaso Lombardi", QJsonValue("m-113"), "dp-single", "Ingresso singolo",
                                        "cash", clock(now.addSecs(-60 * 8)))};
    }
    return desk;
}

// The desks of every gym, made on first use.
struct Desks {
    FakeGym* gym = nullptr;
    QHash<QString, DeskPtr> byGym;
    int largeGymMembers = 0;  // setLargeGymMembers

    Desk& of(const GymCall& call) {
        QString gymId;
        if (const auto header = call.request.header("x-gym-id")) gymId = QString::fromUtf8(*header);
        if (gymId.isEmpty() && call.account) {
            // An owner's gym identity carries the gym's id as its user id.
            gymId = gym->gymById(call.account->userId) ? call.account->userId : call.account->gymIds.value(0);
        }
        if (gymId.isEmpty()) gymId = QStringLiteral("g1");
        DeskPtr& desk = byGym[gymId];
        if (!desk) {
            const GymInfo* info = gym->gymById(gymId);
            desk = makeDesk(gymId, info ? info->name : gymId, largeGymMembers);
        }
        return *desk;
    }
};
using DesksPtr = std::shared_ptr<Desks>;

// The desks of each gym whose routes are in place (gone with its routes).
QHash<const FakeGym*, std::weak_ptr<Desks>>& desksOfGyms() {
    static QHash<const FakeGym*, std::weak_ptr<Desks>> all;
    return all;
}

QString certState(const Desk& desk, const MemberSeed& m) {
    const QString id = QString::fromLatin1(m.id);
    const QString approval = desk.certApproval.value(id);
    if (approval.isEmpty() || approval == QLatin1String("rejected")) return QStringLiteral("missing");
    if (approval == QLatin1String("pending")) return QStringLiteral("pending");
    const int daysLeft = int(core::currentDate().daysTo(QDate::fromString(desk.certExpiry.value(id), Qt::ISODate)));
    if (daysLeft < 0) return QStringLiteral("expired");
    if (daysLeft <= 30) return QStringLiteral("expiring");
    return QStringLiteral("valid");
}

QJsonObject memberRecord(const Desk& desk, const MemberSeed& m) {
    const QString id = QString::fromLatin1(m.id);
    // A plan given at the desk is active from today for a month.
    const bool given = desk.planOf.contains(id);
    return {{"id", id},
            {"name", fullName(m)},
            {"username", usernameOf(m)},
            {"email", QString(usernameOf(m) + QStringLiteral("@example.com"))},
            {"profile_picture", pictureOf(m)},
            {"subscription_status", given ? QJsonValue(QStringLiteral("active"))
                                    : m.subscription ? QJsonValue(QString::fromLatin1(m.subscription))
                                                     : QJsonValue()},
            {"plan_name", desk.planOf.value(id, u8(m.plan))},
            {"subscription_end", given ? QJsonValue(day(30)) : m.subscription ? QJsonValue(day(m.planEndsInDays)) : QJsonValue()},
            {"cert_state", certState(desk, m)},
            {"checked_in_today", desk.checkedIn(id)}};
}

QJsonArray members(const Desk& desk) {
    QJsonArray out;
    for (const MemberSeed& m : desk.seeds)
        if (!desk.removedMembers.contains(QString::fromLatin1(m.id))) out.append(memberRecord(desk, m));
    return out;
}

QJsonValue certificateOf(const Desk& desk, const MemberSeed& m, int index) {
    const QString id = QString::fromLatin1(m.id);
    const QString approval = desk.certApproval.value(id);
    if (approval.isEmpty()) return QJsonValue();
    const QString state = certState(desk, m);
    QString status = state == QLatin1String("pending") || state == QLatin1String("missing") ? QStringLiteral("valid") : state;
    // A certificate awaiting review can already be out of date.
    if (approval == QLatin1String("pending") && QDate::fromString(desk.certExpiry.value(id), Qt::ISODate) < core::currentDate())
        status = QStringLiteral("expired");
    const QString fileName = desk.certFileName.value(
        id, QString(QStringLiteral("certificato_medico_") + fullName(m).toLower().replace(' ', '_') + (index % 5 == 2 ? QStringLiteral(".jpg") : QStringLiteral(".pdf"))));
    QJsonObject cert{{"id", 4000 + index},
                     {"approval_status", approval},
                     {"status", status},
                     {"filename", fileName},
                     {"expiration_date", desk.certExpiry.value(id)},
                     {"kind", "non_agonistico"},
                     // One certificate lives at an outside https address; the rest on the backend.
                     {"file_url", index == 4 && !desk.certFile.contains(id)
                                      ? QString(QStringLiteral("https://files.movara.it/certificati/") + id + QStringLiteral(".pdf"))
                                      : QString(QStringLiteral("/api/staff/certificate-file/") + id)}};
    if (approval == QLatin1String("rejected"))
        cert.insert("rejection_reason", desk.certReason.value(id, u8("Il certificato non riporta il timbro del medico")));
    return cert;
}

// A one-page PDF the certificate-file route serves for a seeded certificate.
QByteArray certificatePdf(const QString& name) {
    const QString text = QStringLiteral("Certificato medico non agonistico - ") + name;
    const QByteArray stream = "BT /F1 14 Tf 60 760 Td (" + text.toLatin1() + ") Tj ET";
    QByteArray pdf = "%PDF-1.4\n";
    QList<int> offsets;
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    for (int i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const int xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (int o : offsets) pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) +
           "\n%%EOF\n";
    return pdf;
}

// A signature drawn on a pad: a PNG of a few strokes, different per member.
QByteArray drawnSignature(int index, bool second) {
    QImage image(360, 120, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1B, 0x2A, 0x4A), 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path(QPointF(24, 80));
    for (int i = 0; i < 7; ++i) {
        const double x = 40 + i * 44;
        path.cubicTo(QPointF(x - 10, 20 + (index * 7 + i * 13) % 40), QPointF(x + 10, 110 - (index * 5 + i * 11) % 30),
                     QPointF(x + 24, 60 + (second ? -10 : 10)));
    }
    p.drawPath(path);
    p.drawLine(QPointF(30, 100), QPointF(330, 100 - (second ? 8 : 0)));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Whether a member's waiver carries the second signature (the onerous clauses).
bool hasSecondSignature(int index) { return index % 4 != 3; }

QJsonArray membersWithDocuments(const Desk& desk) {
    QJsonArray out;
    int index = 0;
    for (const MemberSeed& m : desk.seeds) {
        ++index;
        if (desk.removedMembers.contains(QString::fromLatin1(m.id))) continue;
        QJsonObject row{{"id", QString::fromLatin1(m.id)}, {"name", fullName(m)}, {"username", usernameOf(m)},
                        {"medical_certificate", certificateOf(desk, m, index)}};
        row.insert("waiver", m.waiverSigned ? QJsonValue(QJsonObject{{"id", QStringLiteral("w-%1").arg(index)},
                                                                     {"signed_at", QString(day(-30 - index * 7) + QStringLiteral("T09:40:00Z"))},
                                                                     {"has_signature_vessatorie", hasSecondSignature(index)}})
                                            : QJsonValue());
        out.append(row);
    }
    return out;
}

QJsonObject memberCard(const Desk& desk, const MemberSeed& m) {
    QJsonObject card = memberRecord(desk, m);
    int index = 1;
    for (const MemberSeed& s : desk.seeds) {
        if (&s == &m) break;
        ++index;
    }
    const QString id = QString::fromLatin1(m.id);
    card.insert("phone", QStringLiteral("+39 3%1 %2").arg(20 + index).arg(4455000 + index * 137));
    const QString plan = desk.planOf.value(id, u8(m.plan));
    const bool subscribed = m.subscription || desk.planOf.contains(id);
    const QString status = desk.planOf.contains(id) ? QStringLiteral("active") : QString::fromLatin1(m.subscription ? m.subscription : "");
    const QString ends = desk.planOf.contains(id) ? day(30) : day(m.planEndsInDays);
    card.insert("subscription", subscribed ? QJsonValue(QJsonObject{{"status", status}, {"plan_name", plan}, {"plan", plan},
                                                                    {"end_date", ends}, {"expires", ends}})
                                           : QJsonValue());
    QJsonValue certificate = certificateOf(desk, m, index);
    if (certificate.isObject() && certState(desk, m) == QLatin1String("pending")) {
        QJsonObject c = certificate.toObject();
        c.insert("status", "pending");
        certificate = c;
    }
    card.insert("medical_certificate", certificate);
    card.insert("status", m.subscription && QLatin1String(m.subscription) != QLatin1String("canceled") ? "active" : "inactive");
    card.insert("member_since", day(-40 - index * 23));
    card.insert("trainer_name", index % 3 == 0 ? QJsonValue() : QJsonValue(index % 2 ? u8("Marco Bianchi") : u8("Paolo Santoro")));
    card.insert("total_checkins", 12 + index * 7);
    card.insert("registration_photo", desk.registrationPhotos.contains(id)
                                          ? QJsonValue(QStringLiteral("/api/staff/registration-photo/") + id)
                                          : QJsonValue());
    QDateTime last = core::currentDateTime().addDays(-2);
    for (const QJsonObject& c : desk.checkins)
        if (c.value("member_id").toString() == id) {
            last = QDateTime(core::currentDate(), QTime::fromString(c.value("time").toString(), QStringLiteral("HH:mm")));
            break;
        }
    card.insert("last_checkin", last.toUTC().toString(Qt::ISODate));
    return card;
}

QJsonObject checkinsReply(const Desk& desk, std::optional<int> limit) {
    QJsonArray recent;
    for (const QJsonObject& c : desk.checkins) {
        if (limit && *limit > 0 && recent.size() >= *limit) break;
        recent.append(c);
    }
    return {{"count", desk.checkins.size()}, {"recent", recent}};
}

QJsonArray trainers() {
    return {QJsonObject{{"id", QString::fromLatin1(kTrainerUserId)},
                        {"name", "Marco Bianchi"},
                        {"username", "demo.trainer"},
                        {"profile_picture", demoAvatarOf(QStringLiteral("demo.trainer"))},
                        {"sub_role", "trainer"},
                        {"specialties", "Forza, Powerlifting"}},
            QJsonObject{{"id", "t-202"},
                        {"name", "Paolo Santoro"},
                        {"username", "paolo.santoro"},
                        {"profile_picture", QJsonValue()},
                        {"sub_role", "trainer"},
                        {"specialties", "Functional, Mobilità"}},
            QJsonObject{{"id", "t-203"},
                        {"name", "Silvia Marchetti"},
                        {"username", "silvia.marchetti"},
                        {"profile_picture", QJsonValue()},
                        {"sub_role", "instructor"},
                        {"specialties", "Pilates, Yoga"}},
            QJsonObject{{"id", QString::fromLatin1(kNutritionistUserId)},
                        {"name", "Francesca Ferrari"},
                        {"username", "demo.nutri"},
                        {"profile_picture", demoAvatarOf(QStringLiteral("demo.nutri"))},
                        {"sub_role", "nutritionist"}}};
}

// The professional's week from Monday: sessions seeded from the id, the days
// before today completed, today's from the desk's appointments of the day.
// What the phone's capture page uploads: a portrait JPEG as a data URL.
QString phonePhotoData() {
    QImage image(480, 640, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient wall(0, 0, 0, 640);
    wall.setColorAt(0, QColor(0xD9, 0xDE, 0xE6));
    wall.setColorAt(1, QColor(0xB8, 0xC0, 0xCC));
    p.fillRect(image.rect(), wall);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3B, 0x4A, 0x5E));
    p.drawEllipse(QPointF(240, 250), 95, 110);
    p.drawRoundedRect(QRectF(90, 390, 300, 300), 140, 140);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 82);
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(bytes.toBase64());
}

QJsonObject trainerWeek(const QString& trainerId) {
    const QDate today = core::currentDate();
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    const bool nutri = trainerId == QLatin1String(kNutritionistUserId);
    const bool pilates = trainerId == QLatin1String("t-203");
    static const char* const clients[] = {"Giulia Rossi",  "Matteo Colombo", "Sara Esposito", "Elena Marino",  "Alice Caruso",
                                          "Chiara Gallo",  "Davide Russo",   "Simone Greco",  "Martina Bruno", "Federico Conti",
                                          "Tommaso Lombardi", "Anna Cattaneo"};
    static const char* const times[] = {"07:30", "09:00", "10:30", "12:15", "15:00", "17:00", "18:30", "19:45"};
    const char* const types[] = {nutri ? "Consulenza nutrizionale" : pilates ? "Pilates individuale" : "Personal training",
                                 nutri ? "Controllo mensile" : pilates ? "Mobilità" : "Valutazione iniziale",
                                 nutri ? "Piano alimentare" : pilates ? "Postura" : "Forza"};
    uint seed = testsupport::stableHash(trainerId);
    const auto next = [&seed](uint n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    QJsonArray sessions;
    for (int d = 0; d < 7; ++d) {
        const QDate date = monday.addDays(d);
        const int count = d == 6 ? 0 : int(next(d == 5 ? 2 : 4));
        uint slot = next(3);
        for (int i = 0; i < count && slot < 8; ++i, slot += 1 + next(2)) {
            const QTime start = QTime::fromString(QString::fromLatin1(times[slot]), QStringLiteral("HH:mm"));
            QJsonObject s{{"date", date.toString(Qt::ISODate)},
                          {"time", start.toString(QStringLiteral("HH:mm"))},
                          {"end_time", start.addSecs(nutri ? 45 * 60 : 60 * 60).toString(QStringLiteral("HH:mm"))},
                          {"client_name", u8(clients[next(12)])},
                          {"session_type", u8(types[next(3)])},
                          {"status", date < today ? "completed" : "scheduled"}};
            sessions.append(s);
        }
    }
    return {{"trainer_id", trainerId},
            {"week_start", monday.toString(Qt::ISODate)},
            {"week_end", monday.addDays(6).toString(Qt::ISODate)},
            {"sub_role", nutri ? "nutritionist" : "trainer"},
            {"week_appointments", sessions}};
}

QJsonObject appointment(const char* id, const char* time, const char* client, const char* trainer, const char* status) {
    return {{"id", QString::fromLatin1(id)}, {"time", QString::fromLatin1(time)},     {"client_name", u8(client)},
            {"trainer_name", u8(trainer)},  {"status", QString::fromLatin1(status)}, {"date", day(0)},
            {"duration", 60}};
}

QJsonArray appointmentsToday(const Desk& desk) {
    if (desk.gymId == QLatin1String("g2"))
        return {appointment("ap-21", "18:00", "Anna Cattaneo", "Paolo Santoro", "scheduled")};
    return {appointment("ap-11", "07:30", "Matteo Colombo", "Marco Bianchi", "completed"),
            appointment("ap-12", "09:30", "Giulia Rossi", "Marco Bianchi", "completed"),
            appointment("ap-13", "12:15", "Elena Marino", "Silvia Marchetti", "confirmed"),
            appointment("ap-14", "17:00", "Sara Esposito", "Francesca Ferrari", "pending_trainer"),
            appointment("ap-15", "18:30", "Alice Caruso", "Paolo Santoro", "scheduled"),
            appointment("ap-16", "19:45", "Tommaso Lombardi", "Marco Bianchi", "canceled")};
}

// The plans the desk sells: the gym's catalogue, the owner's own prices.
QJsonArray subscriptionPlans(const QString& gymId) {
    QJsonArray out;
    for (const CataloguePlan& p : gymPlansOnSale(gymId)) out.append(deskPlanJson(p));
    return out;
}

QJsonObject subscriptionBuckets(const Desk& desk) {
    QJsonObject lists;
    QJsonObject counts;
    int index = 0;
    for (const MemberSeed& m : desk.seeds) {
        ++index;
        const QString id = QString::fromLatin1(m.id);
        if (!m.subscription || desk.removedMembers.contains(id)) continue;
        const QString plan = desk.planOf.value(id, u8(m.plan));
        const int days = desk.planOf.contains(id) ? 30 : m.planEndsInDays;
        const CataloguePlan* sold = gymPlanByName(desk.gymId, plan);
        const int months = sold ? sold->months : 1;
        QString bucket = months == 12 ? QStringLiteral("annual") : months == 6 ? QStringLiteral("semester")
                         : months == 3 ? QStringLiteral("trimester") : QStringLiteral("monthly");
        if (days < 0) bucket = QStringLiteral("expired");
        else if (days <= 14) bucket = QStringLiteral("expiring");
        QJsonObject row{{"id", id},
                        {"name", fullName(m)},
                        {"username", usernameOf(m)},
                        {"email", QString(usernameOf(m) + QStringLiteral("@example.com"))},
                        {"phone", index % 5 == 4 ? QJsonValue() : QJsonValue(QStringLiteral("+39 3%1 %2").arg(20 + index).arg(4455000 + index * 137))},
                        {"profile_picture", pictureOf(m)},
                        {"plan_id", sold ? QJsonValue(sold->id) : QJsonValue()},
                        {"plan_name", plan},
                        {"plan_duration_months", months},
                        {"subscription_status", days < 0 ? QStringLiteral("canceled") : QString::fromLatin1(m.subscription)},
                        {"start_date", day(days - months * 30)},
                        {"current_period_end", QString(day(days) + QStringLiteral("T23:30:00Z"))},
                        {"end_date", day(days)}};
        if (days < 0) {
            row.insert("canceled_at", day(days));
            row.insert("days_since_cancellation", -days);
        } else {
            row.insert("days_remaining", days);
        }
        QJsonArray list = lists.value(bucket).toArray();
        list.append(row);
        lists.insert(bucket, list);
        counts.insert(bucket, counts.value(bucket).toInt() + 1);
    }
    for (const char* key : {"annual", "semester", "trimester", "expiring", "expired"})
        if (!counts.contains(QLatin1String(key))) counts.insert(QLatin1String(key), 0);
    return {{"buckets", lists}, {"counts", counts}};
}

// A member's fiscal code and birth date as the desk holds them (the reply
// file of the sports body matches members by them).
QString fiscalCodeOf(const MemberSeed& m, int index) {
    const QString letters = (u8(m.last).remove(QLatin1Char(' ')).left(3) + u8(m.first).left(3)).toUpper();
    return letters.leftJustified(6, QLatin1Char('X')) + QStringLiteral("%1%2%3F205%4").arg(80 + index % 19).arg(QChar(u'A' + index % 12))
                                                                                        .arg(10 + index % 18, 2, 10, QLatin1Char('0'))
                                                                                        .arg(QChar(u'A' + index % 26));
}
QString birthDateOf(int index) { return QDate(1980 + index % 19, 1 + index % 12, 10 + index % 18).toString(Qt::ISODate); }

// The sports-body cards of a gym under a sports regime (Torino is an ASD):
// each member's current card, by its status code, with the number of cards
// the record sheet lists.
QJsonObject tesseramento(const Desk& desk) {
    const bool eligible = desk.gymId == QLatin1String("g2");
    QJsonArray rows;
    int index = 0;
    const QDate today = core::currentDate();
    const int seasonStart = today.month() >= 9 ? today.year() : today.year() - 1;
    const QString season = QStringLiteral("%1/%2").arg(seasonStart).arg(seasonStart + 1);
    static const char* const kPattern[] = {"valid", "expiring", "expired", "pending", "none", "valid"};
    for (const MemberSeed& m : desk.seeds) {
        ++index;
        const QString id = QString::fromLatin1(m.id);
        if (desk.removedMembers.contains(id)) continue;
        QString status = QString::fromLatin1(kPattern[(index - 1) % 6]);
        if (desk.cardStatus.contains(id)) status = desk.cardStatus.value(id);
        QJsonObject row{{"id", id},
                        {"name", fullName(m)},
                        {"username", usernameOf(m)},
                        {"email", QString(usernameOf(m) + QStringLiteral("@example.com"))},
                        {"trainer_name", index % 3 == 0 ? QJsonValue() : QJsonValue(index % 2 ? u8("Marco Bianchi") : u8("Paolo Santoro"))},
                        {"plan_name", m.subscription ? QJsonValue(u8(m.plan)) : QJsonValue()}};
        if (status == QLatin1String("none")) {
            row.insert("tessera", QJsonValue());
            row.insert("tessera_count", 0);
        } else {
            QString expiry = QStringLiteral("%1-08-31").arg(seasonStart + 1);
            if (status == QLatin1String("expiring")) expiry = today.addDays(12).toString(Qt::ISODate);
            if (status == QLatin1String("expired")) expiry = today.addDays(-20).toString(Qt::ISODate);
            QJsonObject card{{"id", QStringLiteral("ts-%1-1").arg(id)},
                             {"eps_code", "CSEN"},
                             {"eps_name", u8("CSEN Centro Sportivo Educativo Nazionale")},
                             {"tessera_number", desk.cardNumber.value(id, QStringLiteral("CSEN-%1-%2").arg(seasonStart).arg(10400 + index))},
                             {"discipline", index % 2 ? u8("Fitness") : u8("Pilates")},
                             {"season", season},
                             {"expiry_date", status == QLatin1String("pending") ? QJsonValue() : QJsonValue(expiry)},
                             {"status", status},
                             {"insurance_status", index == 2 ? "missing" : (status == QLatin1String("expired") ? "expired" : "valid")}};
            row.insert("tessera", card);
            row.insert("tessera_count", index % 3 == 0 ? 3 : (index % 2 ? 2 : 1));
        }
        rows.append(row);
    }
    return {{"tessere_eligible", eligible}, {"members", rows}, {"default_eps_code", "CSEN"}, {"current_season", season}};
}

QString normalizedHeader(const QString& h) {
    QString out = h.trimmed().toLower();
    out.replace(QLatin1Char('_'), QLatin1Char(' '));
    out.replace(QLatin1Char('-'), QLatin1Char(' '));
    return out.simplified();
}

// A date cell as YYYY-MM-DD (also from DD/MM/YYYY); the text itself otherwise.
QString importDate(const QString& cell) {
    const QString t = cell.trimmed();
    const QDate it = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    if (it.isValid()) return it.toString(Qt::ISODate);
    return t;
}

QJsonObject importCardReply(Desk& desk, const QList<QStringList>& sheet) {
    const QStringList header = sheet.first();
    auto column = [&header](std::initializer_list<const char*> names) {
        for (int i = 0; i < header.size(); ++i)
            for (const char* n : names)
                if (normalizedHeader(header.at(i)) == QLatin1String(n)) return i;
        return -1;
    };
    const int cf = column({"codice fiscale", "cf", "fiscal code"});
    const int mail = column({"email", "e mail", "mail"});
    const int last = column({"cognome", "last name"});
    const int first = column({"nome", "first name"});
    const int dob = column({"data di nascita", "data nascita", "date of birth", "nato il"});
    const int number = column({"numero tessera", "tessera", "tessera number", "n tessera"});
    const int expiry = column({"scadenza", "data scadenza", "expiry date"});
    const QJsonObject before = tesseramento(desk);
    QHash<QString, QString> statusBefore;
    for (const QJsonValue& v : before.value("members").toArray()) {
        const QJsonObject m = v.toObject();
        statusBefore.insert(m.value("id").toString(), m.value("tessera").isObject() ? m.value("tessera").toObject().value("status").toString()
                                                                                     : QString());
    }
    QJsonArray updated, created, skipped, errors;
    for (int r = 1; r < sheet.size(); ++r) {
        const QStringList& row = sheet.at(r);
        auto cell = [&row](int c) { return c >= 0 ? row.value(c).trimmed() : QString(); };
        const QString cardNumber = cell(number);
        if (cardNumber.isEmpty()) {
            errors.append(QJsonObject{{"row", r + 1}, {"detail", u8("Numero tessera mancante")}});
            continue;
        }
        const MemberSeed* match = nullptr;
        QString by;
        int index = 0;
        for (const MemberSeed& m : desk.seeds) {
            ++index;
            if (!cell(cf).isEmpty() && cell(cf).compare(fiscalCodeOf(m, index), Qt::CaseInsensitive) == 0) {
                match = &m;
                by = QStringLiteral("fiscal_code");
                break;
            }
            if (!cell(mail).isEmpty() && cell(mail).compare(usernameOf(m) + QStringLiteral("@example.com"), Qt::CaseInsensitive) == 0) {
                match = &m;
                by = QStringLiteral("email");
                break;
            }
            if (!cell(last).isEmpty() && cell(last).compare(u8(m.last), Qt::CaseInsensitive) == 0 &&
                cell(first).compare(u8(m.first), Qt::CaseInsensitive) == 0 && importDate(cell(dob)) == birthDateOf(index)) {
                match = &m;
                by = QStringLiteral("name_dob");
                break;
            }
        }
        if (!match) {
            skipped.append(QJsonObject{{"row", r + 1}, {"reason", u8("Nessun socio corrispondente")}});
            continue;
        }
        const QString id = QString::fromLatin1(match->id);
        const QJsonObject entry{{"member_name", fullName(*match)},
                                {"tessera_number", cardNumber},
                                {"expiry_date", expiry >= 0 ? QJsonValue(importDate(cell(expiry))) : QJsonValue()},
                                {"match_by", by}};
        (statusBefore.value(id).isEmpty() ? created : updated).append(entry);
        desk.cardStatus.insert(id, QStringLiteral("valid"));
        desk.cardNumber.insert(id, cardNumber);
    }
    return {{"total_rows", int(sheet.size() - 1)},
            {"updated", updated.size()},
            {"created", created.size()},
            {"updated_clients", updated},
            {"created_clients", created},
            {"skipped", skipped},
            {"errors", errors}};
}

QJsonObject epsRegistry() {
    return {{"registry",
             QJsonArray{QJsonObject{{"code", "CSEN"}, {"name", "Centro Sportivo Educativo Nazionale"}},
                        QJsonObject{{"code", "ASI"}, {"name", "Associazioni Sportive e Sociali Italiane"}},
                        QJsonObject{{"code", "UISP"}, {"name", "Unione Italiana Sport Per tutti"}}}},
            {"default_eps_code", "CSEN"},
            {"current_season", "2025/2026"}};
}

QJsonObject gymInfo(const Desk& desk) {
    const bool torino = desk.gymId == QLatin1String("g2");
    return {{"id", desk.gymId},
            {"name", desk.gymName},
            {"gym_name", desk.gymName},
            {"gym_code", desk.gymId.toUpper()},
            {"address", torino ? u8("Corso Vittorio Emanuele II 88, Torino") : u8("Via Tortona 27, Milano")},
            {"phone", torino ? "+39 011 812 4470" : "+39 02 4851 2290"},
            {"email", torino ? "reception@movara-torino.it" : "reception@movara-milano.it"},
            {"logo", QJsonValue()},
            {"tax_regime", torino ? "asd" : "ordinario"},
            {"payment_mode", torino ? "manual" : "stripe"},
            {"members_count", desk.seeds.size()}};
}

QJsonObject dayPassConfig() {
    return {{"enabled", true},
            {"options", QJsonArray{QJsonObject{{"id", "dp-single"}, {"name", "Ingresso singolo"}, {"price", 12}},
                                   QJsonObject{{"id", "dp-course"}, {"name", "Ingresso + corso"}, {"price", 18}},
                                   QJsonObject{{"id", "dp-week"}, {"name", "Settimana di prova"}, {"price", 35}}}},
            {"requires_waiver", true}};
}

const char* const kWaiverText =
    "Il sottoscritto dichiara di essere in buono stato di salute e di esonerare la palestra da ogni responsabilità "
    "per danni derivanti da un uso improprio delle attrezzature. Dichiara inoltre di aver letto il regolamento "
    "interno e l'informativa sul trattamento dei dati personali.";

QJsonObject myPermissions(const FakeGym& gym, const GymCall& call) {
    // The rights the owner's roles give the member: a change in the role editor takes effect here.
    if (const std::optional<QJsonObject> fromRoles = staffMemberRights(gym, call.account->username)) return *fromRoles;
    if (!isDemoReception(call.account->username))
        return {{"permissions", QJsonObject{{"clients", "view"}, {"checkin", "edit"}}}, {"roles", QJsonArray()}};
    return {{"permissions", QJsonObject{{"clients", "edit"},
                                        {"documents", "edit"},
                                        {"sales", "edit"},
                                        {"payments", "view"},
                                        {"checkin", "edit"},
                                        {"courses", "view"},
                                        {"community", "none"},
                                        {"gym_profile", "none"}}},
            {"roles", QJsonArray{QJsonObject{{"name", "Reception"}, {"color", "#4F8EF7"}}}}};
}

// The worker's shift of a day, or none: the desk's reception shifts (one
// late shift a week ends after midnight) and the trainer's weight-room shifts.
std::optional<QJsonObject> shiftOfDay(const Desk& desk, const GymCall& call, const QDate& d) {
    const bool staff = call.account->role == QLatin1String("staff");
    if (d.dayOfWeek() == 7) return std::nullopt;  // the gym is closed on Sunday
    QJsonObject shift;
    if (staff) {
        const bool morning = d.day() % 2 == 0;
        const bool late = !morning && d.dayOfWeek() == 5;
        shift.insert("id", QString(QStringLiteral("sh-") + d.toString(Qt::ISODate)));
        shift.insert("start_time", QString::fromLatin1(morning ? "06:30" : "16:00"));
        shift.insert("end_time", QString::fromLatin1(morning ? "14:00" : (late ? "00:30" : "22:00")));
        shift.insert("ends_next_day", late);
        shift.insert("label", QString::fromLatin1(morning ? "Reception mattina" : (late ? "Reception sera e chiusura" : "Reception sera")));
        shift.insert("area", QStringLiteral("Reception"));
        if (late) shift.insert("note", QStringLiteral("Chiusura cassa e allarme a fine turno."));
    } else {
        const int dow = d.dayOfWeek();
        if (dow != 1 && dow != 3 && dow != 5 && dow != 6) return std::nullopt;
        const bool saturday = dow == 6;
        shift.insert("id", QString(QStringLiteral("tsh-") + d.toString(Qt::ISODate)));
        shift.insert("start_time", QString::fromLatin1(saturday ? "09:00" : "16:00"));
        shift.insert("end_time", QString::fromLatin1(saturday ? "13:00" : "20:00"));
        shift.insert("ends_next_day", false);
        shift.insert("label", QStringLiteral("Sala pesi"));
        shift.insert("area", QStringLiteral("Assistenza in sala"));
    }
    shift.insert("date", d.toString(Qt::ISODate));
    // The worker's own shift carries no free-text name: the card is theirs.
    shift.insert("assignee_name", QString());
    shift.insert("gym_name", desk.gymName);
    shift.insert("is_recurring", true);
    shift.insert("gym_owner_id", desk.gymId);
    return shift;
}

QJsonObject myShifts(Desk& desk, const GymCall& call) {
    const QDate from = QDate::fromString(call.request.queryValue("from").value_or(QString()), Qt::ISODate);
    const QDate to = QDate::fromString(call.request.queryValue("to").value_or(QString()), Qt::ISODate);
    const QString role = call.account->role;
    const bool worker = role == QLatin1String("staff") || role == QLatin1String("trainer");
    // The demo starts with a pending swap on the next shift and an approved
    // absence on a later one.
    if (worker && !desk.seededShiftRequests.contains(call.account->userId)) {
        desk.seededShiftRequests.insert(call.account->userId);
        QList<QJsonObject> ahead;
        for (QDate d = core::currentDate().addDays(1); ahead.size() < 3 && d <= core::currentDate().addDays(6); d = d.addDays(1))
            if (const std::optional<QJsonObject> shift = shiftOfDay(desk, call, d)) ahead.append(*shift);
        const bool staff = role == QLatin1String("staff");
        if (!ahead.isEmpty())
            desk.shiftRequests.insert(ahead.first().value("id").toString(),
                                      QJsonObject{{"id", QStringLiteral("rq-%1").arg(desk.nextId++)},
                                                  {"status", "pending"},
                                                  {"kind", "swap"},
                                                  {"target_username", staff ? "chiara.fabbri" : "sara.colombo"}});
        if (ahead.size() >= 3)
            desk.shiftRequests.insert(ahead.at(2).value("id").toString(),
                                      QJsonObject{{"id", QStringLiteral("rq-%1").arg(desk.nextId++)},
                                                  {"status", "approved"},
                                                  {"kind", "absence"}});
    }
    QJsonArray shifts;
    for (QDate d = from; worker && d.isValid() && to.isValid() && d <= to; d = d.addDays(1)) {
        std::optional<QJsonObject> shift = shiftOfDay(desk, call, d);
        if (!shift) continue;
        const QString id = shift->value("id").toString();
        if (desk.shiftRequests.contains(id)) shift->insert("request", desk.shiftRequests.value(id));
        shifts.append(*shift);
    }
    QJsonArray colleagues;
    if (role == QLatin1String("staff")) {
        colleagues = {QJsonObject{{"id", "st-302"}, {"name", "Chiara Fabbri"}, {"username", "chiara.fabbri"},
                                  {"gym_ids", QJsonArray{desk.gymId}}},
                      QJsonObject{{"id", "st-303"}, {"name", "Roberto Sala"}, {"username", "roberto.sala"},
                                  {"gym_ids", QJsonArray{desk.gymId}}},
                      // Works only at the other gym: not offered for a swap here.
                      QJsonObject{{"id", "st-404"}, {"name", "Elisa Neri"}, {"username", "elisa.neri"},
                                  {"gym_ids", QJsonArray{desk.gymId == QLatin1String("g2") ? "g1" : "g2"}}}};
    } else if (role == QLatin1String("trainer")) {
        colleagues = {QJsonObject{{"id", "g1-team-1"}, {"name", "Sara Colombo"}, {"username", "sara.colombo"},
                                  {"gym_ids", QJsonArray{desk.gymId}}},
                      QJsonObject{{"id", "g1-team-2"}, {"name", "Davide Marino"}, {"username", "davide.marino"},
                                  {"gym_ids", QJsonArray{desk.gymId}}},
                      QJsonObject{{"id", "g1-team-4"}, {"name", "Matteo Conti"}, {"username", "matteo.conti"}}};
    }
    return {{"shifts", shifts}, {"colleagues", colleagues}, {"can_manage", false}, {"in_team", worker}};
}

QJsonArray formerMembers(const QString& query) {
    const QJsonArray all{
        QJsonObject{{"id", "fm-1"}, {"name", "Roberta Fiore"}, {"username", "roberta.fiore"}, {"left_at", day(-120)}},
        QJsonObject{{"id", "fm-2"}, {"name", "Daniele Orlando"}, {"username", "daniele.orlando"}, {"left_at", day(-45)}},
        QJsonObject{{"id", "fm-3"}, {"name", "Paola Ruggiero"}, {"username", "paola.ruggiero"}, {"left_at", day(-300)}}};
    QJsonArray out;
    for (const QJsonValue& v : all)
        if (v.toObject().value("name").toString().contains(query, Qt::CaseInsensitive)) out.append(v);
    return out;
}

Reply ok(const QJsonObject& extra = {}) {
    QJsonObject body{{"success", true}};
    for (auto it = extra.begin(); it != extra.end(); ++it) body.insert(it.key(), it.value());
    return Reply::json(body);
}

QJsonObject planById(const QString& gymId, const QString& id) {
    for (const QJsonValue& p : subscriptionPlans(gymId))
        if (p.toObject().value("id").toString() == id) return p.toObject();
    return {};
}

// A plan change in cents: the new price, what is left of the current plan, what is due.
struct PreviewCents {
    qint64 price = 0;
    qint64 credit = 0;
    qint64 due = 0;
};

PreviewCents previewCents(const Desk& desk, const MemberSeed& m, const QJsonObject& plan) {
    PreviewCents p;
    p.price = qRound64(plan.value("price").toDouble() * 100);
    const QString current = desk.planOf.value(QString::fromLatin1(m.id), u8(m.plan));
    qint64 currentPrice = 0;
    int currentDays = 30;
    for (const QJsonValue& v : subscriptionPlans(desk.gymId))
        if (v.toObject().value("name").toString() == current) {
            currentPrice = qRound64(v.toObject().value("price").toDouble() * 100);
            currentDays = v.toObject().value("duration_days").toInt(30);
        }
    const int left = desk.planOf.contains(QString::fromLatin1(m.id)) ? currentDays : qBound(0, m.planEndsInDays, currentDays);
    p.credit = currentDays > 0 ? currentPrice * left / currentDays : 0;
    p.due = qMax<qint64>(0, p.price - p.credit);
    return p;
}

void addMemberRoutes(FakeGym& gym, const DesksPtr& desks) {
    gym.route("GET", "/api/staff/members", [desks](const GymCall& call) { return Reply::json(members(desks->of(call))); });
    gym.route("GET", "/api/staff/member/:id", [desks](const GymCall& call) {
        Desk& desk = desks->of(call);
        const MemberSeed* m = desk.seed(call.param("id"));
        if (!m) return Reply::detail(404, QStringLiteral("Membro non trovato"));
        return Reply::json(memberCard(desk, *m));
    });
    gym.route("GET", "/api/staff/search-former-members", [](const GymCall& call) {
        return Reply::json(formerMembers(call.request.queryValue("q").value_or(QString())));
    });
    gym.route("POST", "/api/staff/reactivate-member", [](const GymCall& call) {
        return ok({{"member_id", call.request.jsonObject().value("member_id")}, {"status", "reactivated"}});
    });
    gym.route("POST", "/api/staff/kick-client/:id", [desks](const GymCall& call) {
        desks->of(call).removedMembers.insert(call.param("id"));
        return ok({{"subscription_canceled", call.request.queryValue("cancel_subscription").has_value()}});
    });
    gym.route("POST", "/api/staff/change-member-username", [](const GymCall& call) {
        return ok({{"username", call.request.jsonObject().value("new_username")}});
    });
    gym.route("POST", "/api/staff/reset-member-password",
              [](const GymCall&) { return ok({{"temporary_password", "Movara-4821"}}); });
    gym.route("POST", "/api/staff/send-credentials", [](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        const QString method = body.value("method").toString();
        if (method == QLatin1String("email")) return ok({{"message", "Credenziali inviate via e-mail"}});
        const QString text = QStringLiteral("Benvenuto in palestra! Utente: %1 Password: %2")
                                 .arg(body.value("username").toString(), body.value("temporary_password").toString());
        return ok({{"link", QString(QStringLiteral("https://wa.me/?text=") + QString::fromLatin1(QUrl::toPercentEncoding(text)))}});
    });
    gym.route("PUT", "/api/staff/member/:id/phone",
              [](const GymCall& call) { return ok({{"phone", call.request.jsonObject().value("phone")}}); });
    gym.route("PATCH", "/api/staff/clients/:id/anagrafica",
              [](const GymCall& call) { return ok({{"anagrafica", call.request.jsonObject()}}); });
    gym.route("POST", "/api/staff/update-registration-photo", [desks](const GymCall& call) {
        Desk& desk = desks->of(call);
        const QJsonObject body = call.request.jsonObject();
        const QString id = body.value("member_id").toString();
        if (!desk.seed(id)) return Reply::detail(404, QStringLiteral("Membro non trovato"));
        const QString data = body.value("photo_data").toString();
        const qsizetype comma = data.indexOf(QLatin1Char(','));
        const QByteArray bytes = comma > 0 && data.startsWith(QLatin1String("data:image/"))
                                     ? QByteArray::fromBase64(data.mid(comma + 1).toLatin1())
                                     : QByteArray();
        if (bytes.isEmpty()) return Reply::detail(422, QStringLiteral("Foto non valida"));
        desk.registrationPhotos.insert(id, bytes);
        return ok({{"registration_photo", QString(QStringLiteral("/api/staff/registration-photo/") + id)}});
    });
    gym.route("GET", "/api/staff/registration-photo/:id", [desks](const GymCall& call) {
        const QByteArray bytes = desks->of(call).registrationPhotos.value(call.param("id"));
        if (bytes.isEmpty()) return Reply::detail(404, QStringLiteral("Nessuna foto"));
        return Reply::text(bytes, 200, bytes.startsWith("\x89PNG") ? "image/png" : "image/jpeg");
    }, GymAccess::open);
    gym.route("GET", "/api/staff/gym-info", [desks](const GymCall& call) {
        QJsonObject info = gymInfo(desks->of(call));
        info.insert(QStringLiteral("gym_id"), desks->of(call).gymId);
        if (desk_demo::isDemoReception(call.account->username) && call.account->username != kDemoStaff)
            info.insert(QStringLiteral("staff_name"), call.account->fullName());
        if (call.account->username == kDemoStaff) {
            info.insert(QStringLiteral("staff_name"), QStringLiteral("Luca Romano"));
            info.insert(QStringLiteral("member_since"), QStringLiteral("2024-09-02"));
            // The desk's own gym runs as an amateur sports company: its cards are followed at the desk.
            info.insert(QStringLiteral("tax_regime"), QStringLiteral("ssd"));
        }
        return Reply::json(info);
    });
    gym.route("GET", "/api/staff/trainers", [](const GymCall&) { return Reply::json(trainers()); });
    gym.route("GET", "/api/staff/trainer/:id/schedule", [](const GymCall& call) { return Reply::json(trainerWeek(call.param("id"))); });
    gym.route("GET", "/api/staff/appointments/today",
              [desks](const GymCall& call) { return Reply::json(appointmentsToday(desks->of(call))); });
}

void addEntranceRoutes(FakeGym& gym, const DesksPtr& desks) {
    gym.route("GET", "/api/staff/checkins/today", [desks](const GymCall& call) {
        std::optional<int> limit;
        if (const auto l = call.request.queryValue("limit")) limit = l->toInt();
        return Reply::json(checkinsReply(desks->of(call), limit));
    });
    gym.route("POST", "/api/staff/checkin", [desks](const GymCall& call) {
        Desk& desk = desks->of(call);
        const QString id = call.request.jsonObject().value("member_id").toString();
        const MemberSeed* m = desk.seed(id);
        if (!m) return Reply::detail(404, QStringLiteral("Membro non trovato"));
        const bool already = desk.checkedIn(id);
        if (!already) addCheckin(desk, *m, core::currentDateTime());
        return ok({{"member_name", fullName(*m)}, {"already_checked_in", already}, {"time", clock(core::currentDateTime())}});
    });
    gym.route("GET", "/api/staff/day-pass/today", [desks](const GymCall& call) {
        QJsonArray entries;
        for (const QJsonObject& p : desks->of(call).dayPasses) entries.append(p);
        return Reply::json(QJsonObject{{"entries", entries}});
    });
    gym.route("GET", "/api/staff/day-pass/config", [](const GymCall&) { return Reply::json(dayPassConfig()); });
    gym.route("POST", "/api/staff/day-pass", [desks](const GymCall& call) {
        Desk& desk = desks->of(call);
        const QJsonObject body = call.request.jsonObject();
        const QString passId = QStringLiteral("dp-%1").arg(desk.nextId++);
        const QString passName = body.value("first_name").toString() + QLatin1Char(' ') + body.value("last_name").toString();
        const QJsonObject pass{{"id", passId},
                               {"day_pass_id", passId},
                               {"name", passName},
                               {"member_name", passName},
                               {"member_id", QJsonValue()},
                               {"profile_picture", QJsonValue()},
                               {"option_id", body.value("option_id")},
                               {"option_name", body.value("option_name")},
                               {"day_pass_option", body.value("option_name")},
                               {"payment_method", body.value("payment_method")},
                               {"time", clock(core::currentDateTime())}};
        desk.dayPasses.append(pass);
        return Reply::json(pass);
    });
    gym.route("GET", "/api/staff/day-pass/visitors", [](const GymCall& call) {
        const QString q = call.request.queryValue("q").value_or(QString());
        QJsonArray out;
        if (u8("Emma Ricciardi").contains(q, Qt::CaseInsensitive))
            out.append(QJsonObject{{"user_id", "v-71"}, {"first_name", "Emma"}, {"last_name", "Ricciardi"},
                                   {"phone", "+39 347 551 2093"}, {"last_visit", day(-12)}});
        return Reply::json(out);
    });
}

// The desk member whose certificate has the id (4000 + its place in the list).
const MemberSeed* memberOfCertificate(const Desk& desk, const QString& certificateId) {
    const int index = certificateId.toInt() - 4000;
    if (index < 1 || index > desk.seeds.size()) return nullptr;
    return &desk.seeds.at(index - 1);
}

void addDocumentRoutes(FakeGym& gym, const DesksPtr& desks) {
    gym.route("POST", "/api/staff/upload-certificate/:id", [desks](const GymCall& call) {
        Desk& desk = desks->of(call);
        const QString id = call.param("id");
        if (!desk.seed(id)) return Reply::detail(404, QStringLiteral("Membro non trovato"));
        const QJsonObject body = call.request.jsonObject();
        const QString data = body.value("file_data").toString();
        const qsizetype comma = data.indexOf(QLatin1Char(','));
        const QByteArray bytes = data.startsWith(QLatin1String("data:")) && comma > 0 ? QByteArray::fromBase64(data.mid(comma + 1).toLatin1())
                                                                                       : QByteArray();
        if (bytes.isEmpty()) return Reply::detail(400, QStringLiteral("File del certificato mancante o non leggibile"));
        desk.certApproval.insert(id, QStringLiteral("pending"));
        desk.certExpiry.insert(id, body.value("expiration_date").toString(day(365)));
        desk.certFileName.insert(id, body.value("filename").toString());
        desk.certFile.insert(id, bytes);
        return ok({{"filename", body.value("filename")}, {"approval_status", "pending"}});
    });
    const auto decide = [desks](const GymCall& call, const QString& approval) {
        Desk& desk = desks->of(call);
        const MemberSeed* m = memberOfCertificate(desk, call.param("id"));
        if (!m) return Reply::detail(404, QStringLiteral("Certificato non trovato"));
        desk.certApproval.insert(QString::fromLatin1(m->id), approval);
        if (approval == QLatin1String("rejected")) desk.certReason.insert(QString::fromLatin1(m->id), call.request.jsonObject().value("reason").toString());
        return Reply::empty(204);
    };
    gym.route("POST", "/api/staff/approve-certificate/:id", [decide](const GymCall& call) { return decide(call, "approved"); });
    gym.route("POST", "/api/staff/reject-certificate/:id", [decide](const GymCall& call) { return decide(call, "rejected"); });
    // Expiry and deletion are keyed by the client.
    gym.route("PUT", "/api/staff/update-certificate/:id", [desks](const GymCall& call) {
        Desk& desk = desks->of(call);
        const QString id = call.param("id");
        if (!desk.seed(id) || !desk.certApproval.contains(id)) return Reply::detail(404, QStringLiteral("Certificato non trovato"));
        const QString date = call.request.jsonObject().value("expiration_date").toString();
        if (!QDate::fromString(date, Qt::ISODate).isValid()) return Reply::detail(400, QStringLiteral("Data di scadenza non valida"));
        desk.certExpiry.insert(id, date);
        return ok({{"expiration_date", date}});
    });
    gym.route("DELETE", "/api/staff/delete-certificate/:id", [desks](const GymCall& call) {
        Desk& desk = desks->of(call);
        const QString id = call.param("id");
        if (!desk.seed(id) || !desk.certApproval.contains(id)) return Reply::detail(404, QStringLiteral("Certificato non trovato"));
        desk.certApproval.remove(id);
        desk.certFile.remove(id);
        desk.certFileName.remove(id);
        return Reply::empty(204);
    });
    // The certificate's file: health data, for a signed-in desk only (401 without the token), never cached.
    gym.route("GET", "/api/staff/certificate-file/:id", [desks](const GymCall& call) {
        Desk& desk = desks->of(call);
        const QString id = call.param("id");
        const MemberSeed* m = desk.seed(id);
        if (!m || !desk.certApproval.contains(id)) return Reply::detail(404, QStringLiteral("Certificato non trovato"));
        if (desk.certFile.contains(id)) {
            const QByteArray bytes = desk.certFile.value(id);
            return Reply::text(bytes, 200, bytes.startsWith("%PDF") ? "application/pdf" : bytes.startsWith("\x89PNG") ? "image/png" : "image/jpeg");
        }
        return Reply::text(certificatePdf(fullName(*m)), 200, "application/pdf");
    });
    gym.route("GET", "/api/staff/members/documents",
              [desks](const GymCall& call) { return Reply::json(membersWithDocuments(desks->of(call))); });
    gym.route("GET", "/api/staff/waiver-template", [](const GymCall&) {
        return Reply::json(QJsonObject{{"id", 1}, {"title", "Liberatoria e consenso informato"}, {"text", u8(kWaiverText)}});
    });
    gym.route("GET", "/api/staff/waiver/:id", [desks](const GymCall& call) {
        Desk& desk = desks->of(call);
        const QString wid = call.param("id");
        const int index = wid.startsWith(QLatin1String("w-")) ? wid.mid(2).toInt() : 0;
        if (index < 1 || index > desk.seeds.size() || !desk.seeds.at(index - 1).waiverSigned)
            return Reply::detail(404, QStringLiteral("Liberatoria non trovata"));
        const MemberSeed& m = desk.seeds.at(index - 1);
        const QByteArray first = drawnSignature(index, false);
        const QString signedAt = day(-30 - index * 7) + QStringLiteral("T09:40:00Z");
        QJsonObject w{{"id", wid},
                      {"client_name", fullName(m)},
                      {"client_email", QString(usernameOf(m) + QStringLiteral("@example.com"))},
                      {"signed_at", signedAt},
                      {"waiver_text", u8(kWaiverText)},
                      // Drawn on the desk's pad: a data URL.
                      {"signature_data", QString(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(first.toBase64()))},
                      {"signature_hash", QString::fromLatin1(QCryptographicHash::hash(first, QCryptographicHash::Sha256).toHex())},
                      {"vessatorie_accepted", hasSecondSignature(index)}};
        // The backend's verdict: one tampered record, one without a verdict, the rest intact.
        if (index % 7 == 6) w.insert("hash_valid", false);
        else if (index % 7 != 5) w.insert("hash_valid", true);
        if (hasSecondSignature(index)) {
            const QByteArray second = drawnSignature(index, true);
            // Stored bare (without the data URL's head) by an older signing page.
            w.insert("signature_data_vessatorie", QString::fromLatin1(second.toBase64()));
            w.insert("signed_at_vessatorie", signedAt);
            w.insert("signature_hash_vessatorie", QString::fromLatin1(QCryptographicHash::hash(second, QCryptographicHash::Sha256).toHex()));
        }
        return Reply::json(w);
    });
    // Remote sessions: the phone "finishes" on the second poll.
    const auto polls = std::make_shared<QHash<QString, int>>();
    gym.route("POST", "/api/staff/signing-session", [desks](const GymCall& call) {
        const QString token = QStringLiteral("sig-%1").arg(desks->of(call).nextId++);
        return Reply::json(QJsonObject{{"url", QString(QStringLiteral("https://app.movara.it/firma/") + token)}, {"token", token}});
    });
    gym.route("GET", "/api/staff/signing-session/:id/status", [polls](const GymCall& call) {
        const int n = ++(*polls)[call.param("id")];
        if (n < 2) return Reply::json(QJsonObject{{"status", "waiting"}});
        return Reply::json(QJsonObject{{"status", "signed"}, {"signature_data", "data:image/png;base64,iVBORw0KGgo="}});
    });
    const auto snaps = std::make_shared<QSet<QString>>();
    gym.route("POST", "/api/staff/photo-snap-session", [desks, snaps](const GymCall& call) {
        const QString token = QStringLiteral("snap-%1").arg(desks->of(call).nextId++);
        snaps->insert(token);
        return Reply::json(QJsonObject{{"url", QString(QStringLiteral("https://app.movara.it/foto/") + token)}, {"token", token}});
    });
    gym.route("GET", "/api/staff/photo-snap-session/:id/status", [polls, snaps](const GymCall& call) {
        if (!snaps->contains(call.param("id"))) return Reply::detail(404, QStringLiteral("Sessione non trovata"));
        const int n = ++(*polls)[call.param("id")];
        if (n < 2) return Reply::json(QJsonObject{{"status", "waiting"}});
        return Reply::json(QJsonObject{{"status", "uploaded"}, {"photo_data", phonePhotoData()}});
    });
    gym.route("GET", "/api/staff/members/tesseramento",
              [desks](const GymCall& call) { return Reply::json(tesseramento(desks->of(call))); });
    // The sports body's reply file: members matched by fiscal code, e-mail or
    // name and birth date; their cards become active.
    gym.route("POST", "/api/owner/tesseramento/import-csv", [desks](const GymCall& call) {
        if (!call.account || call.account->role != QLatin1String("owner")) return Reply::detail(403, QStringLiteral("Owners only"));
        std::optional<FormPart> file;
        for (const FormPart& part : call.request.multipartParts())
            if (part.name == QLatin1String("file")) file = part;
        if (!file) return Reply::detail(400, QStringLiteral("Nessun file ricevuto"));
        const std::optional<QList<QStringList>> sheet = readSpreadsheet(file->bytes, file->filename);
        if (!sheet || sheet->isEmpty()) return Reply::detail(400, QStringLiteral("File non leggibile: carica un CSV o un XLSX"));
        return Reply::json(importCardReply(desks->of(call), *sheet));
    });
    // The members for the sports body's bulk upload, as the portal wants them;
    // members without a signed waiver lack data the portal needs.
    gym.route("GET", "/api/owner/tesseramento/export-csv", [desks](const GymCall& call) {
        if (!call.account || call.account->role != QLatin1String("owner")) return Reply::detail(403, QStringLiteral("Owners only"));
        const QString eps = call.request.queryValue("eps_code").value_or(QStringLiteral("csen"));
        const QString filter = call.request.queryValue("filter").value_or(QStringLiteral("pending"));
        static const QStringList bodies{"csen", "uisp", "opes", "csi", "generic"};
        static const QStringList filters{"pending", "renewals", "all"};
        if (!bodies.contains(eps)) return Reply::detail(400, QStringLiteral("Ente non supportato: ") + eps);
        if (!filters.contains(filter)) return Reply::detail(400, QStringLiteral("Filtro non valido"));
        const Desk& desk = desks->of(call);
        const QJsonArray rows = tesseramento(desk).value("members").toArray();
        QByteArray csv = eps == QLatin1String("generic") ? "Cognome;Nome;Codice Fiscale;Data Nascita;Email;Piano;Stato tessera\r\n"
                                                          : "Cognome;Nome;Codice Fiscale;Data Nascita;Email\r\n";
        int count = 0;
        int incomplete = 0;
        for (const MemberSeed& m : desk.seeds) {
            const QString id = QString::fromLatin1(m.id);
            QString status;
            for (const QJsonValue& v : rows) {
                const QJsonObject row = v.toObject();
                if (row.value("id").toString() != id) continue;
                const QJsonValue card = row.value("tessera");
                status = card.isObject() ? card.toObject().value("status").toString() : QStringLiteral("none");
            }
            if (status.isEmpty()) continue;
            const bool wanted = filter == QLatin1String("all") ||
                                (filter == QLatin1String("pending") && (status == QLatin1String("pending") || status == QLatin1String("none"))) ||
                                (filter == QLatin1String("renewals") && (status == QLatin1String("expired") || status == QLatin1String("expiring")));
            if (!wanted) continue;
            ++count;
            if (!m.waiverSigned) ++incomplete;
            const QString fiscal = m.waiverSigned ? QStringLiteral("%1%2%3").arg(QString::fromUtf8(m.last).left(3).toUpper(),
                                                                                 QString::fromUtf8(m.first).left(3).toUpper(),
                                                                                 QStringLiteral("90A01F205X"))
                                                  : QString();
            QStringList cells{QString::fromUtf8(m.last), QString::fromUtf8(m.first), fiscal, m.waiverSigned ? QStringLiteral("1990-01-01") : QString(),
                              usernameOf(m) + QStringLiteral("@example.com")};
            if (eps == QLatin1String("generic")) cells << (m.plan ? QString::fromUtf8(m.plan) : QString()) << status;
            csv += cells.join(QLatin1Char(';')).toUtf8() + "\r\n";
        }
        Reply reply = Reply::text(csv, 200, "text/csv; charset=utf-8");
        reply.headers.append({"x-tesseramento-rows", QByteArray::number(count)});
        reply.headers.append({"x-tesseramento-incomplete", QByteArray::number(incomplete)});
        return reply;
    });
    gym.route("POST", "/api/staff/tessera", [desks](const GymCall& call) {
        QJsonObject card = call.request.jsonObject();
        card.insert("id", QStringLiteral("ts-%1").arg(desks->of(call).nextId++));
        return Reply::json(card);
    });
    gym.route("PATCH", "/api/staff/tessera/:id", [](const GymCall& call) {
        QJsonObject card = call.request.jsonObject();
        card.insert("id", call.param("id"));
        return Reply::json(card);
    });
    gym.route("GET", "/api/staff/eps-registry", [](const GymCall&) { return Reply::json(epsRegistry()); });
}

void addSalesRoutes(FakeGym& gym, const DesksPtr& desks) {
    gym.route("POST", "/api/staff/onboard-client", [desks](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        const QString username = body.value("username").toString(
            (body.value("first_name").toString() + QLatin1Char('.') + body.value("last_name").toString()).toLower());
        return ok({{"client_id", QStringLiteral("m-%1").arg(desks->of(call).nextId++)},
                   {"username", username},
                   {"temporary_password", "Movara-7315"},
                   {"name", QString(body.value("first_name").toString() + QLatin1Char(' ') + body.value("last_name").toString())}});
    });
    gym.route("GET", "/api/staff/subscription-plans",
              [desks](const GymCall& call) { return Reply::json(subscriptionPlans(desks->of(call).gymId)); });
    gym.route("GET", "/api/staff/subscription-buckets",
              [desks](const GymCall& call) { return Reply::json(subscriptionBuckets(desks->of(call))); });
    gym.route("POST", "/api/staff/subscribe-client", [desks](const GymCall& call) {
        Desk& desk = desks->of(call);
        const QJsonObject body = call.request.jsonObject();
        const QJsonObject plan = planById(desk.gymId, body.value("plan_id").toString());
        if (plan.isEmpty()) return Reply::detail(404, QStringLiteral("Piano non trovato"));
        const QString id = body.value("client_id").toString();
        if (!desk.seed(id)) return Reply::detail(404, QStringLiteral("Cliente non trovato"));
        desk.planOf.insert(id, plan.value("name").toString());
        return ok({{"plan_id", body.value("plan_id")}, {"status", "active"}});
    });
    gym.route("POST", "/api/staff/change-subscription/preview", [desks](const GymCall& call) {
        Desk& desk = desks->of(call);
        const QJsonObject body = call.request.jsonObject();
        const QJsonObject plan = planById(desk.gymId, body.value("plan_id").toString());
        if (plan.isEmpty()) return Reply::detail(404, QStringLiteral("Piano non trovato"));
        const MemberSeed* m = desk.seed(body.value("client_id").toString());
        if (!m) return Reply::detail(404, QStringLiteral("Cliente non trovato"));
        const PreviewCents p = previewCents(desk, *m, plan);
        return Reply::json(QJsonObject{{"old_plan_name", desk.planOf.value(QString::fromLatin1(m->id), u8(m->plan))},
                                       {"new_plan_id", plan.value("id")},
                                       {"new_plan_name", plan.value("name")},
                                       {"new_plan_price", p.price / 100.0},
                                       {"credit", p.credit / 100.0},
                                       {"amount_due", p.due / 100.0}});
    });
    gym.route("GET", "/api/staff/pt-packs/requests", [desks](const GymCall& call) {
        QJsonArray out;
        for (const QJsonObject& r : desks->of(call).packRequests) out.append(r);
        return Reply::json(out);
    });
    gym.route("POST", "/api/staff/pt-packs/requests/:id/accept", [desks](const GymCall& call) {
        Desk& desk = desks->of(call);
        if (call.request.jsonObject().value("method").toString() != QLatin1String("cash"))
            return Reply::detail(422, QStringLiteral("Metodo di incasso non valido"));
        for (int i = 0; i < desk.packRequests.size(); ++i) {
            if (desk.packRequests[i].value("id").toString() != call.param("id")) continue;
            QJsonObject sold = desk.packRequests.takeAt(i);
            sold.insert("paid_at", day(0));
            sold.insert("method", "cash");
            desk.packsSold.append(sold);
            return ok({{"pack_id", QString(QStringLiteral("pk-") + call.param("id"))}, {"sessions_left", sold.value("sessions_total")}});
        }
        return Reply::detail(404, QStringLiteral("Richiesta non trovata"));
    });
    gym.route("POST", "/api/staff/pt-packs/requests/:id/decline", [desks](const GymCall& call) {
        Desk& desk = desks->of(call);
        const qsizetype before = desk.packRequests.size();
        desk.packRequests.removeIf([&](const QJsonObject& r) { return r.value("id").toString() == call.param("id"); });
        if (desk.packRequests.size() == before) return Reply::detail(404, QStringLiteral("Richiesta non trovata"));
        return Reply::empty(204);
    });
    // A change paid on the reader needs a payment the reader confirmed for
    // this client and plan, not used by an earlier change.
    gym.route("POST", "/api/staff/change-subscription", [desks](const GymCall& call) {
        Desk& desk = desks->of(call);
        const QJsonObject body = call.request.jsonObject();
        const QString id = body.value("client_id").toString();
        const QJsonObject plan = planById(desk.gymId, body.value("plan_id").toString());
        const MemberSeed* m = desk.seed(id);
        if (!m || plan.isEmpty()) return Reply::detail(404, QStringLiteral("Cliente o piano non trovato"));
        const QString method = body.value("payment_method").toString();
        if (method != QLatin1String("cash") && method != QLatin1String("pos"))
            return Reply::detail(422, QStringLiteral("Metodo di pagamento non valido"));
        const PreviewCents p = previewCents(desk, *m, plan);
        if (method == QLatin1String("pos") && p.due > 0) {
            QString paid;
            for (const TerminalPayment& t : terminalPayments(*desks->gym))
                if (t.status == QLatin1String("succeeded") && !desk.paymentsUsed.contains(t.id) &&
                    t.metadata.value("client_id").toString() == id && t.metadata.value("plan_id").toString() == plan.value("id").toString() &&
                    t.amountCents == p.due)
                    paid = t.id;
            if (paid.isEmpty()) return Reply::detail(402, QStringLiteral("Nessun pagamento POS confermato per questo cambio"));
            desk.paymentsUsed.insert(paid);
        }
        desk.planOf.insert(id, plan.value("name").toString());
        return ok({{"plan_id", body.value("plan_id")}, {"payment_method", method}, {"amount_due", p.due / 100.0}});
    });
}

void addTransferAndShiftRoutes(FakeGym& gym, const DesksPtr& desks) {
    gym.route("GET", "/api/staff/pending-transfers", [desks](const GymCall& call) {
        QJsonArray out;
        for (const QJsonObject& t : desks->of(call).transfers) out.append(t);
        return Reply::json(out);
    });
    const auto decideTransfer = [desks](const GymCall& call) {
        Desk& desk = desks->of(call);
        desk.transfers.removeIf([&](const QJsonObject& t) { return t.value("id").toString() == call.param("id"); });
        return Reply::empty(204);
    };
    gym.route("POST", "/api/staff/approve-transfer/:id", decideTransfer);
    gym.route("POST", "/api/staff/reject-transfer/:id", decideTransfer);
    gym.route("GET", "/api/staff/my-shifts", [desks](const GymCall& call) { return Reply::json(myShifts(desks->of(call), call)); });
    gym.route("POST", "/api/staff/my-shifts/:id/request", [desks](const GymCall& call) {
        Desk& desk = desks->of(call);
        const QJsonObject body = call.request.jsonObject();
        const QString kind = body.value("kind").toString();
        if (kind != QLatin1String("swap") && kind != QLatin1String("absence"))
            return Reply::detail(422, QStringLiteral("Tipo di richiesta non valido"));
        if (kind == QLatin1String("swap") && body.value("target_user_id").toString().isEmpty())
            return Reply::detail(422, QStringLiteral("Scegli chi copre il turno"));
        const QJsonValue pending = desk.shiftRequests.value(call.param("id")).value("status");
        if (pending.toString() == QLatin1String("pending"))
            return Reply::detail(409, QStringLiteral("C'è già una richiesta in attesa per questo turno"));
        QString target;
        for (const QJsonValue& c : myShifts(desk, call).value("colleagues").toArray())
            if (c.toObject().value("id").toString() == body.value("target_user_id").toString())
                target = c.toObject().value("username").toString();
        QJsonObject request{{"id", QStringLiteral("rq-%1").arg(desk.nextId++)}, {"status", "pending"}, {"kind", kind}};
        if (kind == QLatin1String("swap")) request.insert("target_username", target);
        desk.shiftRequests.insert(call.param("id"), request);
        return Reply::json(request);
    });
    gym.route("DELETE", "/api/staff/my-shifts/requests/:id", [desks](const GymCall& call) {
        Desk& desk = desks->of(call);
        for (auto it = desk.shiftRequests.begin(); it != desk.shiftRequests.end(); ++it) {
            if (it.value().value("id").toString() != call.param("id")) continue;
            desk.shiftRequests.erase(it);
            return Reply::empty(204);
        }
        return Reply::detail(404, QStringLiteral("Richiesta non trovata"));
    });
    gym.route("GET", "/api/staff/my-permissions", [&gym](const GymCall& call) {
        if (call.account->role != QLatin1String("staff")) return Reply::detail(403, QStringLiteral("Solo per lo staff"));
        return Reply::json(myPermissions(gym, call));
    });
}

}  // namespace desk_demo

void addDemoReceptions(FakeGym& gym) {
    const struct {
        const char* userId;
        const char* username;
        const char* first;
        const char* last;
        const char* gymId;
    } people[] = {{"c4e2a7d1-6f3b-4d8e-a519-2b7c0e9f3d07", "demo.staff.torino", "Sara", "Colombo", "g2"},
                  {"d8b1f5e3-2a6c-4e9d-b734-5c0a1e7f4b08", "demo.staff.bologna", "Giorgio", "Marchetti", "g3"}};
    for (const auto& p : people) {
        GymAccount a;
        a.userId = QString::fromLatin1(p.userId);
        a.username = QString::fromLatin1(p.username);
        a.password = QStringLiteral("demo1234");
        a.role = QStringLiteral("staff");
        a.firstName = QString::fromUtf8(p.first);
        a.lastName = QString::fromUtf8(p.last);
        a.email = a.firstName.toLower() + QLatin1Char('.') + a.lastName.toLower() + QStringLiteral("@example.com");
        a.gymIds = {QString::fromLatin1(p.gymId)};
        gym.addAccount(a);
    }
}

bool staffMayEdit(const FakeGym& gym, const GymCall& call, const QString& area) {
    if (!call.account) return false;
    if (call.account->role == QLatin1String("owner")) return true;
    if (call.account->role != QLatin1String("staff")) return false;
    return desk_demo::myPermissions(gym, call).value("permissions").toObject().value(area).toString() == QLatin1String("edit");
}

void setLargeGymMembers(FakeGym& gym, int members) {
    if (const desk_demo::DesksPtr desks = desk_demo::desksOfGyms().value(&gym).lock()) desks->largeGymMembers = std::max(0, members);
}

QJsonArray largeGymDeskMembers(int total) {
    const desk_demo::DeskPtr desk = desk_demo::makeDesk(QStringLiteral("g1"), QStringLiteral("Movara Fitness Milano"), total);
    return desk_demo::members(*desk);
}

QList<DeskDemoMember> deskDemoMembers(const QString& gymId) {
    using namespace desk_demo;
    QList<DeskDemoMember> out;
    for (const MemberSeed& m : gymId == QLatin1String("g2") ? torinoMembers() : milanoMembers()) {
        DeskDemoMember d;
        d.id = QString::fromLatin1(m.id);
        d.firstName = u8(m.first);
        d.lastName = u8(m.last);
        d.username = usernameOf(m);
        d.subscription = m.subscription ? QString::fromLatin1(m.subscription) : QString();
        d.plan = u8(m.plan);
        d.planEndsInDays = m.planEndsInDays;
        d.certificate = QString::fromLatin1(m.certificate);
        d.certificateExpiresInDays = m.certificateExpiresInDays;
        d.waiverSigned = m.waiverSigned;
        out.append(d);
    }
    return out;
}

void addDeskAndPracticeDemoRoutes(FakeGym& gym) {
    using namespace desk_demo;
    const auto desks = std::make_shared<Desks>();
    desks->gym = &gym;
    desksOfGyms().insert(&gym, desks);
    addMemberRoutes(gym, desks);
    addEntranceRoutes(gym, desks);
    addDocumentRoutes(gym, desks);
    addSalesRoutes(gym, desks);
    addTransferAndShiftRoutes(gym, desks);
    addStaffRoleRoutes(gym);
    addWaiverTemplateRoutes(gym);
    addDeskDeviceRoutes(gym);
    addNutritionistDemoRoutes(gym);
}

}  // namespace fake
