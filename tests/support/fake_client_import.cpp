/*
 * Turns a table of text cells into people and previews them as JSON against a gym's members and
 * plans, and can also make up such a table. readImportTable reads the header row and folds the
 * rows of one person together; its result goes to importPreview with the members and plans to
 * compare. importSampleTable builds a table that importSampleCsv and writeImportSampleXlsx put
 * into file form. importAiFilter stands apart and turns an Italian sentence into filter values.
 * Names and headers are compared through importFold, and no state is kept between calls.
 */
#include "support/fake_client_import.h"

#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

#include <xlsxwriter.h>

#include <algorithm>

namespace fake {

namespace {

// Brings text to one comparable form, so "E-mail" and "e_mail" both give "e mail" and "Nicolò"
// gives "nicolo". Lower-casing comes first because the accent table holds small letters only. The
// two strings pair up by position and must keep the same length.
QString importFold(QString s) {
    s = s.trimmed().toLower();
    const QString from = QString::fromUtf8("àáèéìíòóùú");
    const QString to = QStringLiteral("aaeeiioouu");
    for (int i = 0; i < from.size(); ++i) s.replace(from[i], to[i]);
    s.replace(QLatin1Char('_'), QLatin1Char(' '));
    s.replace(QLatin1Char('-'), QLatin1Char(' '));
    return s.simplified();
}

// The field a header names (Italian or English), or empty.
QString importField(const QString& header) {
    // The keys are looked up after importFold, so a new one must be written in folded form: small
    // letters, no accents, spaces for hyphens and underscores. "E-Mail" is found through "e mail".
    static const QHash<QString, QString> names{
        {"nome", "first_name"}, {"first name", "first_name"}, {"name", "first_name"},
        {"cognome", "last_name"}, {"last name", "last_name"}, {"surname", "last_name"},
        {"e mail", "email"}, {"email", "email"}, {"mail", "email"},
        {"cellulare", "phone"}, {"telefono", "phone"}, {"phone", "phone"}, {"mobile", "phone"},
        {"codice fiscale", "fiscal_code"}, {"cf", "fiscal_code"}, {"tax code", "fiscal_code"}, {"fiscal code", "fiscal_code"},
        {"sesso", "gender"}, {"genere", "gender"}, {"gender", "gender"},
        {"stato", "status"}, {"status", "status"},
        {"abbonamento", "plan_name"}, {"piano", "plan_name"}, {"plan", "plan_name"}, {"membership", "plan_name"},
        {"prezzo", "price"}, {"price", "price"},
        {"durata mesi", "duration_months"}, {"mesi", "duration_months"}, {"months", "duration_months"},
        {"scadenza", "expiry_date"}, {"scadenza abbonamento", "expiry_date"}, {"expiry", "expiry_date"}, {"expiry date", "expiry_date"},
        {"certificato", "cert_expiry"}, {"scadenza certificato", "cert_expiry"}, {"certificate", "cert_expiry"},
        {"ultimo accesso", "last_seen"}, {"last seen", "last_seen"}, {"last visit", "last_seen"},
        {"iscrizione", "join_date"}, {"data iscrizione", "join_date"}, {"joined", "join_date"}, {"join date", "join_date"},
    };
    return names.value(importFold(header));
}

// "31/12/2026", "2026-12-31": the ISO date, else the text as it is.
QString importDate(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    // The first format that gives a valid date wins; "d/M/yyyy" takes days and months without a
    // leading zero, such as "5/3/2026".
    for (const char* format : {"yyyy-MM-dd", "dd/MM/yyyy", "d/M/yyyy", "dd.MM.yyyy"}) {
        const QDate d = QDate::fromString(t, QLatin1String(format));
        if (d.isValid()) return d.toString(Qt::ISODate);
    }
    return t;
}

// Spellings that fold alike share a key: "Annuale Open Gold" and "annuale_open gold" both give
// "annuale-open-gold".
QString importPlanKey(const QString& name) { return importFold(name).replace(QLatin1Char(' '), QLatin1Char('-')); }

// Shared words of two plan names (a "similar" plan).
int importCommonWords(const QString& a, const QString& b) {
    // Words of three letters or fewer don't count, so numbers such as "10" or "1" make no
    // likeness. "Open 1 mese" and "Open 5 mesi" share one word, "open", since "mese" and "mesi"
    // differ.
    const QStringList wa = importFold(a).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QStringList words = importFold(b).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QSet<QString> wb(words.begin(), words.end());
    int n = 0;
    for (const QString& w : wa)
        if (w.size() > 3 && wb.contains(w)) ++n;
    return n;
}

}  // namespace

// The first row must be the header. An empty table, or one with neither a first-name nor a
// last-name column, gives an empty result rather than an error.
ImportFile readImportTable(const QList<QStringList>& table) {
    ImportFile out;
    if (table.isEmpty()) return out;
    QHash<QString, int> columns;
    for (int c = 0; c < table.first().size(); ++c) {
        const QString f = importField(table.first().at(c));
        // When two headers name the same field, the leftmost column is kept.
        if (!f.isEmpty() && !columns.contains(f)) columns.insert(f, c);
    }
    if (!columns.contains(QStringLiteral("first_name")) && !columns.contains(QStringLiteral("last_name"))) return out;
    // The mapped fields come out in this fixed order, whatever the order in the file. The name
    // columns are left out, and price and duration are read below without being listed here.
    for (const QString& f : QStringList{"first_name", "last_name", "email", "phone", "fiscal_code", "gender", "status", "plan_name",
                                        "expiry_date", "cert_expiry", "last_seen", "join_date"})
        if (columns.contains(f) && f != QLatin1String("first_name") && f != QLatin1String("last_name")) out.fieldsMapped << f;
    // Maps a person's key to an index in out.people; an index stays good when the list grows,
    // where a pointer might not.
    QHash<QString, int> byKey;
    for (int r = 1; r < table.size(); ++r) {
        const QStringList& cells = table.at(r);
        // A missing column and a row shorter than the header both read as an empty cell.
        const auto cell = [&](const char* field) {
            const int c = columns.value(QLatin1String(field), -1);
            return c >= 0 && c < cells.size() ? cells.at(c).trimmed() : QString();
        };
        ImportPerson p;
        p.firstName = cell("first_name");
        p.lastName = cell("last_name");
        // A row without any name is dropped, but the rows after it keep their own numbers.
        if (p.firstName.isEmpty() && p.lastName.isEmpty()) continue;
        p.email = cell("email").toLower();
        p.phone = cell("phone");
        p.fiscalCode = cell("fiscal_code").toUpper();
        p.gender = cell("gender");
        p.status = cell("status");
        p.planName = cell("plan_name");
        p.expiry = importDate(cell("expiry_date"));
        p.cert = importDate(cell("cert_expiry"));
        p.lastSeen = importDate(cell("last_seen"));
        p.joined = importDate(cell("join_date"));
        // A decimal comma becomes a point, so "129,90" reads as 129.9; text that isn't a number
        // gives 0, which importPreview treats as no price.
        p.planPrice = QString(cell("price")).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
        // Empty or unreadable text converts to 0 and is raised to 1, so a plan lasts at least one
        // month.
        p.planMonths = std::max(1, cell("duration_months").toInt());
        // Row numbers count from 1 with the header as row 1, as a spreadsheet shows them: r = 1 is
        // row 2.
        p.rows = {r + 1};
        // The fiscal code identifies a person first, then the e-mail, then the folded name. Rows
        // merge only when this one key is equal, which is why the code and e-mail were brought to
        // one letter case above.
        const QString key = !p.fiscalCode.isEmpty() ? p.fiscalCode
                            : !p.email.isEmpty()    ? p.email
                                                    : importFold(QString(p.firstName + QLatin1Char(' ') + p.lastName));
        auto it = byKey.constFind(key);
        if (it == byKey.constEnd()) {
            byKey.insert(key, int(out.people.size()));
            out.people.append(p);
            continue;
        }
        // A later row of the same person: its subscription is the newest.
        ImportPerson& first = out.people[*it];
        first.rows.append(r + 1);
        // Later rows only fill gaps; a value already there stays. Plan and expiry are absent
        // because they're decided together below.
        for (QString ImportPerson::*f : {&ImportPerson::email, &ImportPerson::phone, &ImportPerson::gender, &ImportPerson::status,
                                         &ImportPerson::cert, &ImportPerson::lastSeen, &ImportPerson::joined})
            if ((first.*f).isEmpty()) first.*f = p.*f;
        // The expiry decides, not the row order: "2027-01-10" stays when a later row says
        // "2026-01-10", and a tie goes to the later row. Comparing as text works because ISO dates
        // sort by time. The four values move together so that price and duration stay with their
        // plan.
        if (!p.planName.isEmpty() && p.expiry >= first.expiry) {
            first.planName = p.planName;
            first.expiry = p.expiry;
            first.planPrice = p.planPrice;
            first.planMonths = p.planMonths;
        }
    }
    return out;
}

// Builds one preview row per person and one entry per distinct plan name in the file. The inputs
// are only read; nothing is imported here.
QJsonObject importPreview(const ImportFile& file, const QList<ImportMember>& members, const QList<ImportPlan>& plans) {
    QHash<QString, QJsonObject> filePlans;
    QStringList planOrder;
    QJsonArray rows;
    int existing = 0;
    for (const ImportPerson& p : file.people) {
        const QString name = QString(p.firstName + QLatin1Char(' ') + p.lastName).trimmed();
        const ImportMember* member = nullptr;
        // The first member in list order that fits on fiscal code, e-mail or name is taken, even
        // if a later one fits on more. The checks for empty values keep two people without a code
        // or an e-mail from matching on that.
        for (const ImportMember& m : members)
            if ((!p.fiscalCode.isEmpty() && m.fiscalCode == p.fiscalCode) || (!p.email.isEmpty() && m.email.toLower() == p.email) ||
                importFold(m.name) == importFold(name)) {
                member = &m;
                break;
            }
        QJsonArray fileRows;
        for (int r : p.rows) fileRows.append(r);
        QJsonObject row{{"row", p.rows.first()}, {"rows", fileRows}, {"display_name", name}, {"email", p.email},
                        {"phone", p.phone}, {"fiscal_code", p.fiscalCode}, {"gender", p.gender}, {"status", p.status},
                        {"plan_name", p.planName}, {"existing", member != nullptr}};
        // Dates are left out when empty, while the text fields above are always present, even as
        // "".
        for (const auto& [key, value] : {std::pair{"expiry_date", p.expiry}, std::pair{"cert_expiry", p.cert},
                                          std::pair{"last_seen", p.lastSeen}, std::pair{"join_date", p.joined}})
            if (!value.isEmpty()) row.insert(QLatin1String(key), value);
        if (member) {
            ++existing;
            // What the file would bring to a member: a fiscal code only if the member has none, a
            // certificate whenever the file gives one, and a subscription only when several rows
            // were merged.
            QJsonArray adds;
            if (member->fiscalCode.isEmpty() && !p.fiscalCode.isEmpty()) adds.append("codice fiscale");
            if (!p.cert.isEmpty()) adds.append("certificato");
            if (!p.planName.isEmpty() && p.rows.size() > 1) adds.append("abbonamento più recente");
            row.insert("adds", adds);
        }
        if (!p.planName.isEmpty()) {
            const QString key = importPlanKey(p.planName);
            row.insert("plan_key", key);
            // The first person with a plan sets its name, price and duration; later people with
            // the same key only refer to it.
            if (!filePlans.contains(key)) {
                QJsonObject plan{{"key", key}, {"name", p.planName}, {"duration_months", p.planMonths}};
                if (p.planPrice > 0) plan.insert("price", p.planPrice);
                int bestShared = 0;
                for (const ImportPlan& g : plans) {
                    if (importFold(g.name) == importFold(p.planName)) {
                        plan.insert("match", QJsonObject{{"id", g.id}, {"name", g.name}});
                        break;
                    }
                    const int shared = importCommonWords(p.planName, g.name);
                    // Strictly greater, so at least one shared word is needed and the earlier gym
                    // plan wins a tie.
                    if (shared > bestShared) {
                        bestShared = shared;
                        plan.insert("suggestion", QJsonObject{{"id", g.id}, {"name", g.name}});
                    }
                }
                // A suggestion may have been stored before the loop reached the exact match; the
                // two never go out together.
                if (plan.contains("match")) plan.remove("suggestion");
                filePlans.insert(key, plan);
                planOrder.append(key);
            }
        }
        rows.append(row);
    }
    QJsonArray planList;
    // planOrder keeps the order of first appearance, which a QHash doesn't.
    for (const QString& k : planOrder) planList.append(filePlans.value(k));
    QJsonArray gymPlans;
    for (const ImportPlan& g : plans)
        gymPlans.append(QJsonObject{{"id", g.id}, {"name", g.name}, {"duration_months", g.months}, {"price", g.price},
                                    {"is_active", g.active}});
    QJsonArray mapped;
    for (const QString& f : file.fieldsMapped) mapped.append(f);
    // "total_rows" counts people after merging, not lines of the file.
    return QJsonObject{{"total_rows", int(rows.size())}, {"existing_count", existing}, {"rows_preview", rows},
                       {"fields_mapped", mapped}, {"plans", planList}, {"existing_plans", gymPlans}};
}

// Looks for fixed Italian phrases in the folded sentence. A phrase it doesn't know adds nothing,
// so the object may be empty.
QJsonObject importAiFilter(const QString& sentence, const QDate& today) {
    const QString s = importFold(sentence);
    QJsonObject f;
    // The negative forms are tested first because "inattivi" and "non attivi" also contain
    // "attiv".
    if (s.contains(QLatin1String("non attiv")) || s.contains(QLatin1String("inattiv"))) f.insert("status", "inactive");
    else if (s.contains(QLatin1String("attiv"))) f.insert("status", "active");
    if (s.contains(QLatin1String("certificato scadut"))) f.insert("cert", "expired");
    else if (s.contains(QLatin1String("certificato valid"))) f.insert("cert", "valid");
    else if (s.contains(QLatin1String("senza certificato"))) f.insert("cert", "missing");
    if (s.contains(QLatin1String("non ancora nell")) || s.contains(QLatin1String("solo nuovi"))) f.insert("existing", "only_new");
    if (s.contains(QLatin1String("donne"))) f.insert("gender", "F");
    else if (s.contains(QLatin1String("uomini"))) f.insert("gender", "M");
    static const QRegularExpression lastDays(QStringLiteral("ultimi (\\d+) giorni"));
    static const QRegularExpression lastMonths(QStringLiteral("ultimi (\\d+) mesi"));
    const QRegularExpressionMatch days = lastDays.match(s), months = lastMonths.match(s);
    const bool registered = s.contains(QLatin1String("iscritt"));
    // Days win over months when both appear, and "iscritt" anywhere in the sentence turns the
    // period into a registration one. "ultimi 3 mesi" gives last_seen_within_days 90, while
    // "iscritti negli ultimi 3 mesi" gives the date three calendar months before today.
    if (days.hasMatch())
        f.insert(registered ? "registered_within_days" : "last_seen_within_days", days.captured(1).toInt());
    else if (months.hasMatch())
        f.insert(registered ? "registered_after" : "last_seen_within_days",
                 registered ? QJsonValue(today.addMonths(-months.captured(1).toInt()).toString(Qt::ISODate))
                            : QJsonValue(months.captured(1).toInt() * 30));
    // Folding turns "e-mail" into "e mail", hence the second spelling.
    if (s.contains(QLatin1String("con email")) || s.contains(QLatin1String("con e mail"))) f.insert("has_email", true);
    return f;
}

// Every value comes from the row index, the members and today, with no randomness, so equal inputs
// give an equal table: a header, 120 people and 12 older rows.
QList<QStringList> importSampleTable(const QList<ImportMember>& members, const QDate& today) {
    QList<QStringList> t;
    t << QStringList{"Nome", "Cognome", "E-mail", "Cellulare", "Codice fiscale", "Sesso", "Stato", "Abbonamento", "Prezzo",
                     "Durata mesi", "Scadenza", "Certificato", "Ultimo accesso", "Iscrizione"};
    // Female and male names alternate, and the even length keeps that in step with the i % 2 test
    // for gender below.
    const QStringList first{"Giulia", "Marco", "Chiara", "Luca", "Francesca", "Andrea", "Sara", "Matteo", "Elena", "Davide",
                            "Martina", "Simone", "Alessia", "Nicolò", "Federica", "Lorenzo", "Noemi", "Tommaso", "Beatrice", "Gabriele"};
    const QStringList last{"Rossi", "Ferrari", "Esposito", "Bianchi", "Romano", "Colombo", "Ricci", "Marino", "Greco", "Bruno",
                           "Gallo", "Conti", "De Luca", "Mancini", "Costa", "Giordano", "Rizzo", "Lombardi", "Moretti", "Barbieri"};
    // Plans: named like the gym's, similar to them, and new.
    struct Plan {
        const char* name;
        const char* price;
        int months;
    };
    const QList<Plan> planNames{{"Open 1 mese", "49", 1},          {"Open Trimestrale", "129,90", 3},
                                {"Annuale Open Gold", "449", 12},  {"Pilates 10 ingressi", "90", 1},
                                {"Corsi Serali", "39,50", 1},      {"Open 5 mesi", "210", 5}};
    const auto day = [](const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); };
    for (int i = 0; i < 120; ++i) {
        QString name = first.at(i % first.size());
        // The i / 20 shift changes the surname each time the first names start over: i = 0 is
        // Giulia Rossi, i = 20 is Giulia Ferrari. No full name repeats among the 120 before
        // members are put in.
        QString surname = last.at((i * 7 + i / 20) % last.size());
        QString email = QStringLiteral("%1.%2%3@esempio.it").arg(importFold(name).remove(' '), importFold(surname).remove(' ')).arg(i);
        // One in eight is already a member of the gym (same e-mail and name).
        if (i % 8 == 3 && !members.isEmpty()) {
            const ImportMember& m = members.at((i * 13) % members.size());
            // The first word is taken as the first name and the rest as the surname.
            const QStringList parts = m.name.split(QLatin1Char(' '));
            name = parts.value(0);
            surname = parts.mid(1).join(QLatin1Char(' '));
            email = m.email;
        }
        const bool woman = i % 2 == 0;
        const Plan& plan = planNames.at(i % planNames.size());
        // Every fifth person expired 1 to 36 days ago, in line with the "Inactive" status below;
        // the others have 10 to 309 days left. For i = 45 it's 6 days ago, for i = 4 it's 54 days
        // ahead.
        const QDate expiry = today.addDays((i % 5 == 0) ? -(i % 40) - 1 : 10 + (i * 11) % 300);
        // Every sixth person has no certificate, and that test comes first: i = 12 is blank
        // although it also divides by 4, while i = 4 expired 6 days ago.
        const QString cert = i % 6 == 0 ? QString() : day(today.addDays((i % 4 == 0) ? -(i % 30) - 2 : 20 + (i * 17) % 330));
        QStringList row{name, surname, email, QStringLiteral("+39 3%1").arg(100000000 + i * 7919, 9, 10, QLatin1Char('0')),
                        QStringLiteral("%1%2%3X%4").arg(importFold(surname).remove(' ').left(3).toUpper(), importFold(name).left(3).toUpper())
                            .arg(80 + i % 20).arg(i, 3, 10, QLatin1Char('0')),
                        woman ? "F" : "M", (i % 5 == 0) ? "Inactive" : "Active", plan.name, plan.price,
                        QString::number(plan.months), day(expiry), cert, day(today.addDays(-((i * 3) % 90))),
                        day(today.addDays(-30 - (i * 23) % 900))};
        t << row;
        // Every tenth person has an older subscription row too.
        if (i % 10 == 4) {
            // Positions 7 to 10 are plan, price, months and expiry in the header above and must
            // follow any change to it. The copy keeps the fiscal code, so readImportTable merges
            // both rows, and the expiry a year earlier makes the first row's plan win.
            QStringList older = row;
            older[7] = QStringLiteral("Open 1 mese");
            older[8] = QStringLiteral("49");
            older[9] = QStringLiteral("1");
            older[10] = day(expiry.addYears(-1));
            t << older;
        }
    }
    return t;
}

// Cells are separated by semicolons, so prices such as "129,90" need no quotes.
QByteArray importSampleCsv(const QList<QStringList>& table) {
    QByteArray out;
    for (const QStringList& row : table) {
        QStringList cells;
        for (QString c : row) {
            // A quote inside a cell is doubled and the cell wrapped: a"b becomes "a""b". The loop
            // variable is a copy, so the table itself isn't changed.
            if (c.contains(QLatin1Char(';')) || c.contains(QLatin1Char('"'))) c = QLatin1Char('"') + c.replace("\"", "\"\"") + QLatin1Char('"');
            cells << c;
        }
        out += cells.join(QLatin1Char(';')).toUtf8() + "\r\n";
    }
    return out;
}

// Every cell is written as a string, so dates and prices reach the sheet as the same text the CSV
// holds.
bool writeImportSampleXlsx(const QList<QStringList>& table, const QString& path) {
    lxw_workbook* book = workbook_new(path.toUtf8().constData());
    if (!book) return false;
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Clienti");
    for (int r = 0; r < table.size(); ++r)
        for (int c = 0; c < table.at(r).size(); ++c)
            worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), table.at(r).at(c).toUtf8().constData(), nullptr);
    // Closing is what writes the file and frees the workbook, so an unwritable path shows up here
    // as false.
    return workbook_close(book) == LXW_NO_ERROR;
}

}  // namespace fake
