// The sports body's membership cards at the desk on the fake backend: each
// member's current card for a gym under a sports regime, the reply file of
// the sports body (members matched by fiscal code, e-mail or name and birth
// date) that makes cards active, the members exported for the body's bulk
// upload, new and changed cards, and the bodies' registry.
#include "support/fake_desk_demo.h"

#include "core/wall_clock.h"
#include "support/fake_spreadsheet.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <initializer_list>
#include <optional>

namespace fake::desk_demo {

// A member's fiscal code and birth date as the desk holds them (the reply
// file of the sports body matches members by them).
QString fiscalCodeOf(const WorldMember& m) { return m.fiscalCode(); }
// The ISO form matches what importDate returns, so importCardReply can compare the two as plain
// text.
QString birthDateOf(const WorldMember& m) { return m.birthDate.toString(Qt::ISODate); }

// The sports-body cards of a gym under a sports regime (Torino is an ASD):
// each member's current card, by its status code, with the number of cards
// the record sheet lists.
QJsonObject tesseramento(const Desk& desk) {
    // The flag only informs the reader: the rows are built for every gym, whether it is eligible
    // or not.
    const bool eligible = desk.gymId == QLatin1String("g2");
    QJsonArray rows;
    int index = 0;
    const QDate today = core::currentDate();
    // A season starts on 1 September. In August 2025 seasonStart is 2024 and the season reads
    // 2024/2025; from September 2025 it reads 2025/2026.
    const int seasonStart = today.month() >= 9 ? today.year() : today.year() - 1;
    const QString season = QStringLiteral("%1/%2").arg(seasonStart).arg(seasonStart + 1);
    static const char* const kPattern[] = {"valid", "expiring", "expired", "pending", "none", "valid"};
    for (const WorldMember* member : desk.listed()) {
        const WorldMember& m = *member;
        // The member's place drives all the made-up values below, and it must be at least 1, since
        // the pattern is read at place minus one. Place 1 gives "valid", place 5 "none", and place
        // 7 starts the pattern again. The 6 must stay equal to the pattern's length.
        index = desk.placeOf(m);
        const QString id = m.id;
        QString status = QString::fromLatin1(kPattern[(index - 1) % 6]);
        // A status written by importCardReply wins over the pattern, which is how an import shows
        // up in later lists and exports.
        if (desk.cardStatus.contains(id)) status = desk.cardStatus.value(id);
        QJsonObject row{{"id", id},
                        {"name", fullName(m)},
                        {"username", usernameOf(m)},
                        {"email", m.email},
                        {"trainer_name", desk.world->staff(m.trainerId) ? QJsonValue(desk.world->staff(m.trainerId)->name()) : QJsonValue()},
                        {"plan_name", m.subscription.isEmpty() ? QJsonValue() : QJsonValue(m.planName(desk.world->plans))}};
        // Both keys are present even without a card, with null and 0. The import and the export
        // rely on this, testing whether tessera is an object.
        if (status == QLatin1String("none")) {
            row.insert("tessera", QJsonValue());
            row.insert("tessera_count", 0);
        } else {
            // A card runs to the end of its season, so season 2025/2026 gives 2026-08-31. The next
            // two lines count from today instead, which keeps "expiring" ahead and "expired"
            // behind on whatever day the tests run.
            QString expiry = QStringLiteral("%1-08-31").arg(seasonStart + 1);
            if (status == QLatin1String("expiring")) expiry = today.addDays(12).toString(Qt::ISODate);
            if (status == QLatin1String("expired")) expiry = today.addDays(-20).toString(Qt::ISODate);
            // An imported card number takes precedence; otherwise it is made from the season's
            // first year and the place, so place 3 ends in 10403. A pending card has a null expiry
            // date, and place 2 has missing insurance whatever its status.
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
            // Every third place lists 3 cards, the other odd places 2 and the other even ones 1:
            // place 3 gives 3, place 4 gives 1 and place 7 gives 2.
            row.insert("tessera_count", index % 3 == 0 ? 3 : (index % 2 ? 2 : 1));
        }
        rows.append(row);
    }
    return {{"tessere_eligible", eligible}, {"members", rows}, {"default_eps_code", "CSEN"}, {"current_season", season}};
}

// Makes header spellings comparable: "Codice_Fiscale" becomes "codice fiscale" and "E-Mail"
// becomes "e mail". The names passed to column must therefore be lower case, without underscores
// or hyphens.
QString normalizedHeader(const QString& h) {
    QString out = h.trimmed().toLower();
    out.replace(QLatin1Char('_'), QLatin1Char(' '));
    out.replace(QLatin1Char('-'), QLatin1Char(' '));
    return out.simplified();
}

// A date cell as YYYY-MM-DD (also from DD/MM/YYYY); the text itself otherwise.
QString importDate(const QString& cell) {
    const QString t = cell.trimmed();
    // The day comes first: 05/03/1990 becomes 1990-03-05. Text already in ISO form does not fit
    // this format and is returned trimmed but otherwise unchanged.
    const QDate it = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    if (it.isValid()) return it.toString(Qt::ISODate);
    return t;
}

// Applies the sheet row by row to the desk's card status and number, and reports what became of
// each row. The sheet must have at least its header row, because first() is called at once; the
// import route refuses an empty one beforehand.
QJsonObject importCardReply(Desk& desk, const QList<QStringList>& sheet) {
    const QStringList header = sheet.first();
    // Finds the leftmost header that equals any of the given names; the order of the names does
    // not matter. A column that is not there gives -1, which the cell lambda below turns into
    // empty text.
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
    // Taken before the loop because the loop changes the card status. Whether a row counts as
    // created or updated depends on the state before the import, so two rows for a member without
    // a card are both listed as created.
    const QJsonObject before = tesseramento(desk);
    QHash<QString, QString> statusBefore;
    for (const QJsonValue& v : before.value("members").toArray()) {
        const QJsonObject m = v.toObject();
        statusBefore.insert(m.value("id").toString(), m.value("tessera").isObject() ? m.value("tessera").toObject().value("status").toString()
                                                                                     : QString());
    }
    QJsonArray updated, created, skipped, errors;
    // Row 0 is the header. Reported row numbers are r + 1, so the first data row is number 2, as a
    // spreadsheet shows it.
    for (int r = 1; r < sheet.size(); ++r) {
        const QStringList& row = sheet.at(r);
        // Both an absent column and a row shorter than the header give an empty string, since
        // QList::value returns a default beyond the end.
        auto cell = [&row](int c) { return c >= 0 ? row.value(c).trimmed() : QString(); };
        const QString cardNumber = cell(number);
        // A row without a card number is an error even if its member could be found, and leaves
        // the desk unchanged.
        if (cardNumber.isEmpty()) {
            errors.append(QJsonObject{{"row", r + 1}, {"detail", u8("Numero tessera mancante")}});
            continue;
        }
        const WorldMember* match = nullptr;
        QString by;
        for (const WorldMember* member : desk.listed()) {
            const WorldMember& m = *member;
            // All three tests run on one member before the next is tried, so the first listed
            // member that passes any of them is taken. Empty cells are ruled out first, or a blank
            // code or e-mail could match a member who has none.
            if (!cell(cf).isEmpty() && cell(cf).compare(fiscalCodeOf(m), Qt::CaseInsensitive) == 0) {
                match = &m;
                by = QStringLiteral("fiscal_code");
                break;
            }
            if (!cell(mail).isEmpty() && cell(mail).compare(m.email, Qt::CaseInsensitive) == 0) {
                match = &m;
                by = QStringLiteral("email");
                break;
            }
            // The name alone is not enough: last name, first name and birth date must all agree.
            // The date cell goes through importDate, so both date forms are accepted.
            if (!cell(last).isEmpty() && cell(last).compare(m.lastName, Qt::CaseInsensitive) == 0 &&
                cell(first).compare(m.firstName, Qt::CaseInsensitive) == 0 && importDate(cell(dob)) == birthDateOf(m)) {
                match = &m;
                by = QStringLiteral("name_dob");
                break;
            }
        }
        if (!match) {
            skipped.append(QJsonObject{{"row", r + 1}, {"reason", u8("Nessun socio corrispondente")}});
            continue;
        }
        const QString id = match->id;
        // The expiry date is only reported back, as null when the sheet has no such column. The
        // desk does not keep it, and tesseramento goes on showing the season's end for the card.
        const QJsonObject entry{{"member_name", fullName(*match)},
                                {"tessera_number", cardNumber},
                                {"expiry_date", expiry >= 0 ? QJsonValue(importDate(cell(expiry))) : QJsonValue()},
                                {"match_by", by}};
        (statusBefore.value(id).isEmpty() ? created : updated).append(entry);
        // These two entries are all that an import leaves behind. If a member appears in several
        // rows, the last card number stays.
        desk.cardStatus.insert(id, QStringLiteral("valid"));
        desk.cardNumber.insert(id, cardNumber);
    }
    // The header is not counted: a sheet of four lines has total_rows 3. Each data row ends in
    // exactly one of updated, created, skipped and errors, so their sizes add up to that total.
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

// The import changes the desk, and the member list and the export both read it through
// tesseramento, so they reflect an import at once. The routes that add or change a single card
// only echo it and leave those lists as they were.
void addSportsCardRoutes(FakeGym& gym, const DesksPtr& desks) {
    gym.route("GET", "/api/staff/members/tesseramento",
              [desks](const GymCall& call) { return Reply::json(tesseramento(desks->of(call))); });
    // The sports body's reply file: members matched by fiscal code, e-mail or
    // name and birth date; their cards become active.
    gym.route("POST", "/api/owner/tesseramento/import-csv", [desks](const GymCall& call) {
        if (!call.account || call.account->role != QLatin1String("owner")) return Reply::detail(403, QStringLiteral("Owners only"));
        std::optional<FormPart> file;
        // The loop does not stop at a match, so the last part named "file" is the one used.
        for (const FormPart& part : call.request.multipartParts())
            if (part.name == QLatin1String("file")) file = part;
        if (!file) return Reply::detail(400, QStringLiteral("Nessun file ricevuto"));
        const std::optional<QList<QStringList>> sheet = readSpreadsheet(file->bytes, file->filename);
        // The empty sheet has to be caught here as well as the unreadable one, because
        // importCardReply reads the first row without checking.
        if (!sheet || sheet->isEmpty()) return Reply::detail(400, QStringLiteral("File non leggibile: carica un CSV o un XLSX"));
        return Reply::json(importCardReply(desks->of(call), *sheet));
    });
    // The members for the sports body's bulk upload, as the portal wants them;
    // members without a signed waiver lack data the portal needs.
    gym.route("GET", "/api/owner/tesseramento/export-csv", [desks](const GymCall& call) {
        if (!call.account || call.account->role != QLatin1String("owner")) return Reply::detail(403, QStringLiteral("Owners only"));
        // The body's code is compared exactly and in lower case: "csen" is accepted while "CSEN",
        // the form used on the cards, gets a 400. Without parameters the export covers pending
        // cards for the default body.
        const QString eps = call.request.queryValue("eps_code").value_or(QStringLiteral("csen"));
        const QString filter = call.request.queryValue("filter").value_or(QStringLiteral("pending"));
        static const QStringList bodies{"csen", "uisp", "opes", "csi", "generic"};
        static const QStringList filters{"pending", "renewals", "all"};
        if (!bodies.contains(eps)) return Reply::detail(400, QStringLiteral("Ente non supportato: ") + eps);
        if (!filters.contains(filter)) return Reply::detail(400, QStringLiteral("Filtro non valido"));
        const Desk& desk = desks->of(call);
        const QJsonArray rows = tesseramento(desk).value("members").toArray();
        // The generic layout has two more columns, plan and card status. This header and the cells
        // appended in the loop must change together, or the columns shift.
        QByteArray csv = eps == QLatin1String("generic") ? "Cognome;Nome;Codice Fiscale;Data Nascita;Email;Piano;Stato tessera\r\n"
                                                          : "Cognome;Nome;Codice Fiscale;Data Nascita;Email\r\n";
        int count = 0;
        int incomplete = 0;
        for (const WorldMember* member : desk.listed()) {
            const WorldMember& m = *member;
            const QString id = m.id;
            QString status;
            for (const QJsonValue& v : rows) {
                const QJsonObject row = v.toObject();
                if (row.value("id").toString() != id) continue;
                const QJsonValue card = row.value("tessera");
                // A null tessera means the member has no card and counts as "none". The status
                // stays empty only when no row has the member's id, and such a member is left out.
                status = card.isObject() ? card.toObject().value("status").toString() : QStringLiteral("none");
            }
            if (status.isEmpty()) continue;
            // "pending" also takes members without any card, and "renewals" takes expired and
            // expiring ones. Valid cards are exported only with "all".
            const bool wanted = filter == QLatin1String("all") ||
                                (filter == QLatin1String("pending") && (status == QLatin1String("pending") || status == QLatin1String("none"))) ||
                                (filter == QLatin1String("renewals") && (status == QLatin1String("expired") || status == QLatin1String("expiring")));
            if (!wanted) continue;
            ++count;
            // Incomplete members are still exported and are part of count as well; their fiscal
            // code and birth date cells stay empty, so the row keeps its number of columns.
            if (!m.waiverSigned) ++incomplete;
            // Without the signed registration the desk holds no fiscal data to send.
            const QString fiscal = m.waiverSigned ? m.fiscalCode() : QString();
            QStringList cells{m.lastName, m.firstName, fiscal, m.waiverSigned ? m.birthDate.toString(Qt::ISODate) : QString(), m.email};
            if (eps == QLatin1String("generic")) cells << m.planName(desk.world->plans) << status;
            csv += cells.join(QLatin1Char(';')).toUtf8() + "\r\n";
        }
        Reply reply = Reply::text(csv, 200, "text/csv; charset=utf-8");
        // The body is pure CSV, so the totals travel in headers. With five exported members, two
        // of them without a waiver, these read 5 and 2.
        reply.headers.append({"x-tesseramento-rows", QByteArray::number(count)});
        reply.headers.append({"x-tesseramento-incomplete", QByteArray::number(incomplete)});
        return reply;
    });
    // Returns the posted card with a fresh id from the desk's counter, which the shift requests
    // also draw on. An id sent in the body is overwritten.
    gym.route("POST", "/api/staff/tessera", [desks](const GymCall& call) {
        QJsonObject card = call.request.jsonObject();
        card.insert("id", QStringLiteral("ts-%1").arg(desks->of(call).nextId++));
        return Reply::json(card);
    });
    // The reply holds just the fields that were sent plus the id from the path, not a full card,
    // and an unknown id is not refused.
    gym.route("PATCH", "/api/staff/tessera/:id", [](const GymCall& call) {
        QJsonObject card = call.request.jsonObject();
        card.insert("id", call.param("id"));
        return Reply::json(card);
    });
    gym.route("GET", "/api/staff/eps-registry", [](const GymCall&) { return Reply::json(epsRegistry()); });
}

}  // namespace fake::desk_demo
