// The documents desk's rules over rows as the backend sends them:
// certificate classes, ranks, filters and counts (the wide "Mancanti"
// counting pending ones), subscription order and status lines, card classes
// and the further disciplines, the regimes that offer the card mode, the
// search of one and two characters, and the cells of the wide table.

#include "models/staff_documents.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace staff_documents_test {

using namespace staff_docs;

// QJsonValue() is null, not undefined, so a cert passed that way, or a waiver left to its default,
// is written as a key holding null. Passing QJsonValue::Undefined leaves the key out. The username
// is made from the name, "Anna Rossi" giving "anna.rossi"; the search test relies on that dot,
// since a search with a blank can then match in the name alone.
QJsonObject member(const char* id, const char* name, const QJsonValue& cert, const QJsonValue& waiver = QJsonValue()) {
    QJsonObject m{{"id", id}, {"name", name}, {"username", QString::fromLatin1(name).toLower().replace(' ', '.')}};
    if (!cert.isUndefined()) m.insert("medical_certificate", cert);
    if (!waiver.isUndefined()) m.insert("waiver", waiver);
    return m;
}
// A null pointer leaves its field out, which is how the tests build a certificate without an
// approval, a status, a file or a date.
QJsonObject cert(const char* approval, const char* status, const char* file = nullptr, const char* expiry = nullptr) {
    QJsonObject c{{"id", 1}};
    if (approval) c.insert("approval_status", approval);
    if (status) c.insert("status", status);
    if (file) c.insert("filename", file);
    if (expiry) c.insert("expiration_date", expiry);
    return c;
}
// The order of the rows is kept, so comparing the result with a list checks both which rows came
// back and how they were sorted.
QStringList ids(const QList<QJsonObject>& rows) {
    QStringList out;
    for (const QJsonObject& r : rows) out << r.value("id").toString();
    return out;
}

// Class and rank are separate answers: a rejected certificate has the class "missing", as if there
// were none, but rank 0 instead of 3. Expiry wins over a pending review, so pending with status
// "expired" is "expired" at rank 1, while pending with status "valid" is "pending" at rank -1.
// Where the approval does not decide, an unknown status such as "boh", or no status, ends as valid
// at rank 4.
TEST(StaffDocumentsRules, CertificateClassRankAndFilter) {
    const struct {
        const char* label;
        QJsonValue cert;
        const char* cls;
        int rank;
        QStringList filters;  // the filters that list it
    } cases[] = {
        {"no certificate", QJsonValue(), "missing", 3, {"missing"}},
        {"null certificate", QJsonValue(QJsonValue::Null), "missing", 3, {"missing"}},
        {"pending, status expired", cert("pending", "expired"), "expired", 1, {"expired"}},
        {"pending, valid", cert("pending", "valid"), "pending", -1, {"pending"}},
        {"rejected", cert("rejected", "valid"), "missing", 0, {"missing"}},
        {"expired", cert("approved", "expired"), "expired", 1, {"expired"}},
        {"expiring", cert(nullptr, "expiring"), "expiring", 2, {"expiring"}},
        {"valid", cert("approved", "valid"), "valid", 4, {"valid"}},
        {"other status", cert("approved", "boh"), "valid", 4, {"valid"}},
        {"no status", cert(nullptr, nullptr), "valid", 4, {"valid"}},
    };
    for (const auto& c : cases) {
        const QJsonObject m = member("m", "Nome", c.cert);
        EXPECT_EQ(certClass(m), QString::fromLatin1(c.cls)) << c.label;
        EXPECT_EQ(certPriority(certificateOf(m)), c.rank) << c.label;
        // Trying all five filter names makes each row pass the one it lists and fail the other
        // four, so no row here may turn up under two filters.
        for (const char* f : {"valid", "expiring", "expired", "missing", "pending"})
            EXPECT_EQ(docFilterPasses(m, QString::fromLatin1(f)), c.filters.contains(QString::fromLatin1(f))) << c.label << " " << f;
    }
}

TEST(StaffDocumentsRules, CertificateOrderCountsAndBanner) {
    // The ranks in this list are v 4, n 3, e 2, p 1, x 1, r 0 and p2 -1, given out of order so
    // that the sort has work to do.
    const QList<QJsonObject> members{member("v", "Vale", cert("approved", "valid")), member("n", "Nessuno", QJsonValue()),
                                     member("e", "Esp", cert("approved", "expiring")), member("p", "Pend", cert("pending", "expired")),
                                     member("x", "Scad", cert("approved", "expired")), member("r", "Rif", cert("rejected", nullptr)),
                                     member("p2", "Pend2", cert("pending", "valid"))};
    // Lower ranks come first, which puts what needs staff attention on top: p2 at -1, then r at 0,
    // and v last at 4. The tie at rank 1 between p and x is consistent with both the input order
    // and the order by name.
    EXPECT_EQ(ids(docRows(members, std::nullopt, QString())), (QStringList{"p2", "r", "p", "x", "e", "n", "v"}));
    const DocCounts narrow = docCounts(members);
    EXPECT_EQ(narrow.pending, 1);  // the pending one out of date is expired
    EXPECT_EQ(narrow.missing, 2);  // no certificate and the rejected one
    EXPECT_EQ(narrow.valid, 1);
    // Both p and x count here: p is still pending, but its date has passed.
    EXPECT_EQ(narrow.expired, 2);
    // Each tile counts the rows its filter lists, in both layouts.
    const DocCounts wide = desktopDocCounts(members);
    // For these members the filters list missing 2 (r, n), pending 1 (p2), expired 2 (p, x),
    // expiring 1 (e) and valid 1 (v). That adds up to the seven members, so the wide tiles count
    // each one once.
    const struct {
        const char* filter;
        int count;
    } tiles[] = {{"missing", wide.missing}, {"pending", wide.pending}, {"expired", wide.expired},
                 {"expiring", wide.expiring}, {"valid", wide.valid}};
    for (const auto& t : tiles)
        EXPECT_EQ(docRows(members, QString::fromLatin1(t.filter), QString()).size(), t.count) << t.filter;
    // Both rows have the class "missing"; the rejected one leads because its rank is 0 against 3
    // for no certificate.
    EXPECT_EQ(ids(docRows(members, QStringLiteral("missing"), QString())), (QStringList{"r", "n"}));
    EXPECT_EQ(docCells(members.at(3)).pillLabel, QStringLiteral("Scaduto")) << "dated in the past, still to review";
    EXPECT_EQ(pendingBannerText(1), QStringLiteral("1 certificato da verificare"));
    EXPECT_EQ(pendingBannerText(3), QStringLiteral("3 certificati da verificare"));
}

// The third member has a username and no name, so it can be found and shown through the username
// alone.
TEST(StaffDocumentsRules, SearchAppliesFromTwoCharactersAndIsNotTrimmed) {
    const QList<QJsonObject> members{member("a", "Anna Rossi", QJsonValue()), member("b", "Bruno Verdi", QJsonValue()),
                                     QJsonObject{{"id", "c"}, {"username", "carla88"}}};
    EXPECT_EQ(docRows(members, std::nullopt, QStringLiteral("r")).size(), 3);    // one character: everyone
    EXPECT_EQ(ids(docRows(members, std::nullopt, QStringLiteral("ro"))), QStringList{"a"});
    EXPECT_EQ(ids(docRows(members, std::nullopt, QStringLiteral("CA"))), QStringList{"c"});  // by username, any case
    // Trimming would shorten this to "a", a single character, and the list would then show all
    // three members instead of one.
    EXPECT_EQ(ids(docRows(members, std::nullopt, QStringLiteral("a "))), QStringList{"a"});  // the blank counts
    EXPECT_TRUE(docRows(members, std::nullopt, QStringLiteral("zz")).isEmpty());
    // Without a name the username is shown; with an empty name and no username, as in the next
    // check, a question mark stands in, so a row always has some text.
    EXPECT_EQ(displayName(QJsonObject{{"username", "carla88"}}), QStringLiteral("carla88"));
    EXPECT_EQ(displayName(QJsonObject{{"name", ""}}), QStringLiteral("?"));
    EXPECT_EQ(initialOf(QString()), QStringLiteral("?"));
    // The initial is a whole character put in upper case, accent included; taking the first byte
    // of the UTF-8 text would cut the letter in half.
    EXPECT_EQ(initialOf(QStringLiteral("élodie")), QStringLiteral("É"));
}

// The comparison ignores case, since "ASD" and "ssd" both pass. An empty regime, a map without the
// key and no info at all give false, so the card mode stays hidden until a matching regime is
// known.
TEST(StaffDocumentsRules, RegimesThatOfferTheCardMode) {
    const struct {
        std::optional<QJsonObject> info;
        bool offered;
    } cases[] = {{QJsonObject{{"tax_regime", "ASD"}}, true},  {QJsonObject{{"tax_regime", "ssd"}}, true},
                 {QJsonObject{{"tax_regime", "ordinario"}}, false}, {QJsonObject{{"tax_regime", ""}}, false},
                 {QJsonObject{}, false},                         {std::nullopt, false}};
    for (const auto& c : cases) EXPECT_EQ(cardModeOffered(c.info), c.offered);
}

// Good rows are mixed with broken ones: a string inside "annual" and a string where the "semester"
// list should be. QJsonObject keeps its keys sorted, so the order of the buckets on screen cannot
// come from the reply and has to be set by the code under test.
QJsonObject bucketsReply() {
    const auto item = [](const char* id, const QJsonValue& days) {
        QJsonObject o{{"id", id}, {"name", id}};
        if (!days.isUndefined()) o.insert("days_remaining", days);
        return o;
    };
    return QJsonObject{
        {"buckets", QJsonObject{{"annual", QJsonArray{item("a1", 40), item("a0", QJsonValue()), "not a map"}},
                                {"expired", QJsonArray{QJsonObject{{"id", "x1"}, {"name", "x1"}, {"days_since_cancellation", 12}}}},
                                {"expiring", QJsonArray{item("e5", 5), item("e1", 1)}},
                                {"monthly", QJsonArray{item("m3", 3)}},
                                {"semester", "not a list"}}},
        {"counts", QJsonObject{{"annual", 2.9}, {"expiring", 7}}}};
}

TEST(StaffDocumentsRules, SubscriptionOrderFilterAndCounts) {
    const QJsonObject reply = bucketsReply();
    // The buckets come out as expiring, expired, monthly, annual. Inside "expiring", e1 with 1 day
    // goes before e5 with 5 although the reply lists it second; inside "annual", the row with null
    // days follows the one with 40. The two broken entries are skipped without losing the others.
    EXPECT_EQ(ids(subRows(reply, std::nullopt, QString())), (QStringList{"e1", "e5", "x1", "m3", "a1", "a0"}));
    EXPECT_EQ(ids(subRows(reply, QStringLiteral("annual"), QString())), (QStringList{"a1", "a0"}));
    // The reply says 2.9, and the fraction is dropped, not rounded.
    EXPECT_EQ(bucketCount(reply, QStringLiteral("annual")), 2);
    EXPECT_EQ(bucketCount(reply, QStringLiteral("expiring")), 7);  // from "counts", not the list
    // The "expired" list holds one row, but "counts" has no such key, so the answer is 0 and the
    // list is not used as a fallback.
    EXPECT_EQ(bucketCount(reply, QStringLiteral("expired")), 0);
    EXPECT_EQ(subBannerText(1), QStringLiteral("1 abbonamento in scadenza"));
    EXPECT_EQ(subBannerText(4), QStringLiteral("4 abbonamenti in scadenza"));
    // An array where the map of buckets should be gives no rows and no failure.
    EXPECT_TRUE(flattenBuckets(QJsonObject{{"buckets", QJsonArray{}}}).isEmpty());
}

TEST(StaffDocumentsRules, SubscriptionStatusLines) {
    const auto line = [](const char* bucket, const QJsonValue& days, const QJsonValue& since = QJsonValue()) {
        QJsonObject o{{"bucket", bucket}};
        if (!days.isUndefined()) o.insert("days_remaining", days);
        if (!since.isUndefined()) o.insert("days_since_cancellation", since);
        return subStatusLine(o);
    };
    // A negative number of days means already past; the text shows it without the sign, so -2
    // becomes "2g".
    EXPECT_EQ(line("annual", -2), QStringLiteral("Annuali · scaduto da 2g"));
    EXPECT_EQ(line("annual", 0), QStringLiteral("Annuali · scade oggi"));
    EXPECT_EQ(line("annual", 1), QStringLiteral("Annuali · 1 giorno rimasto"));
    EXPECT_EQ(line("annual", 3), QStringLiteral("Annuali · 3 giorni rimasti"));
    EXPECT_EQ(line("annual", QJsonValue()), QStringLiteral("Annuali"));
    // In the "expired" bucket the line tells how long ago the subscription ended, and null values
    // read as 0. The next check shows that days_since_cancellation decides there: 12 is printed,
    // not the 5 days remaining.
    EXPECT_EQ(line("expired", QJsonValue()), QStringLiteral("Scaduti · scaduto da 0g"));
    EXPECT_EQ(line("expired", 5, 12), QStringLiteral("Scaduti · scaduto da 12g"));
    // The fraction is cut, so 2.7 days read as 2. The "monthly" bucket shows the general word
    // "Abbonamento" instead of a label such as "Annuali".
    EXPECT_EQ(line("monthly", 2.7), QStringLiteral("Abbonamento · 2 giorni rimasti"));
    EXPECT_EQ(bucketLook(QStringLiteral("monthly")).color, QColor(0xFFFB923C));
}

TEST(StaffDocumentsRules, SubscriptionTableCells) {
    // Taking the item as a QJsonObject lets each check pass a plain brace list.
    const auto cells = [](QJsonObject item) { return subCells(item); };
    // An end date wins the cell and is cut to its day. Without one the cell falls back to the days
    // remaining, and with neither it shows a dash.
    EXPECT_EQ(cells({{"bucket", "annual"}, {"ends_at", "2026-05-04T10:00:00Z"}}).expiry, QStringLiteral("2026-05-04"));
    const TableCells twelve = cells({{"bucket", "annual"}, {"days_remaining", 12}});
    EXPECT_EQ(twelve.expiry, QStringLiteral("12 g rimasti"));
    // At 12 days the cell already warns, while at 45 it keeps the quiet tone, so the limit lies
    // somewhere between the two.
    EXPECT_EQ(twelve.expiryTone, Tone::warning);
    EXPECT_EQ(cells({{"bucket", "annual"}, {"days_remaining", 45}}).expiryTone, Tone::secondary);
    EXPECT_EQ(cells({{"bucket", "annual"}, {"days_remaining", 0}}).expiry, QStringLiteral("scade oggi"));
    EXPECT_EQ(cells({{"bucket", "expired"}}).expiry, QStringLiteral("scaduto da 0g"));
    EXPECT_EQ(cells({{"bucket", "annual"}}).expiry, QStringLiteral("—"));
    EXPECT_EQ(cells({{"bucket", "annual"}}).details, QStringLiteral("Nessun piano"));
}

TEST(StaffDocumentsRules, CardClassesOrderAndTexts) {
    // The status picks one of three shapes: undefined leaves the "tessera" key out, null gives a
    // card without a status, and a string gives a card with it. A count of 0 leaves out
    // "tessera_count".
    const auto m = [](const char* id, const QJsonValue& status, int count = 0) {
        QJsonObject o{{"id", id}, {"name", id}};
        if (!status.isUndefined()) {
            QJsonObject t{{"eps_code", "CSEN"}, {"discipline", "Fitness"}};
            if (!status.isNull()) t.insert("status", status);
            o.insert("tessera", t);
        }
        if (count) o.insert("tessera_count", count);
        return o;
    };
    const QJsonObject reply{{"members", QJsonArray{m("v", "valid", 2), m("none", QJsonValue(QJsonValue::Undefined)), m("miss", "missing"), m("exp", "expired"),
                                                   m("ing", "expiring"), m("pend", "pending", 4), m("abs", QJsonValue(QJsonValue::Null))}}};
    // Neither the input order nor the names alone give this result: "miss" goes before "none"
    // although it is listed later, and "v" goes before "abs" although "abs" sorts first by name.
    EXPECT_EQ(ids(cardRows(reply, std::nullopt, QString())), (QStringList{"pend", "exp", "ing", "miss", "none", "v", "abs"}));
    // A pending card is listed with the missing ones, so the count below is 3: pend, miss and
    // none. A card without a status counts as valid, which makes that count 2.
    EXPECT_EQ(ids(cardRows(reply, QStringLiteral("missing"), QString())), (QStringList{"pend", "miss", "none"}));
    EXPECT_EQ(ids(cardRows(reply, QStringLiteral("valid"), QString())), (QStringList{"v", "abs"}));
    const CardCounts n = cardCounts(reply);
    EXPECT_EQ(n.missing, 3);
    EXPECT_EQ(n.valid, 2);
    EXPECT_EQ(cardBannerText(1), QStringLiteral("1 tessera in scadenza"));
    EXPECT_EQ(cardBannerText(2), QStringLiteral("2 tessere in scadenza"));
    // The argument is the total number of disciplines, and the text counts those beyond the first:
    // 2 gives "+1", 4 gives "+3", and 1 gives an empty text.
    EXPECT_EQ(moreDisciplines(2), QStringLiteral("+1 altra disciplina"));
    EXPECT_EQ(moreDisciplines(4), QStringLiteral("+3 altre discipline"));
    EXPECT_TRUE(moreDisciplines(1).isEmpty());
    EXPECT_EQ(cardTileLine(QJsonObject{{"eps_code", "CSEN"}, {"season", "2025/2026"}}), QStringLiteral("CSEN · 2025/2026"));
    // With no parts to join, the line is empty and leaves no stray separator.
    EXPECT_EQ(cardTileLine(QJsonObject{}), QString());
    // The pill still tells a pending card from a missing one, although the filter and the count
    // put them together.
    EXPECT_EQ(cardCells(m("pend", "pending")).pillLabel, QStringLiteral("Da verificare"));
    EXPECT_EQ(cardCells(m("miss", "missing")).pillLabel, QStringLiteral("Mancante"));
    EXPECT_EQ(cardCells(m("v", "valid", 3)).under, QStringLiteral("+2 altre discipline"));
    EXPECT_EQ(cardCells(m("none", QJsonValue(QJsonValue::Undefined))).details, QStringLiteral("Nessuna tessera"));
    EXPECT_TRUE(cardMembers(QJsonObject{}).isEmpty());
}

TEST(StaffDocumentsRules, CertificateTableCells) {
    const TableCells pending = docCells(member("p", "P", cert("pending", "valid", "scan.pdf", "2027-01-01")));
    EXPECT_EQ(pending.details, QStringLiteral("scan.pdf"));
    EXPECT_EQ(pending.pillLabel, QStringLiteral("Da verificare"));
    const TableCells rejected = docCells(member("r", "R", cert("rejected", "valid", "scan.pdf", "2027-01-01")));
    // The row carries a file name and a date, but a rejected certificate is shown as if there were
    // none, so neither may appear. Comparing three cells as one list prints them together when a
    // check fails.
    EXPECT_EQ((QStringList{rejected.details, rejected.expiry, rejected.pillLabel}),
              (QStringList{"Nessun certificato", "—", "Mancante"}));
    const TableCells valid = docCells(member("v", "V", cert("approved", "valid")));
    EXPECT_EQ((QStringList{valid.details, valid.expiry, valid.pillLabel}), (QStringList{"—", "—", "Valido"}));
    EXPECT_EQ(valid.expiryTone, Tone::secondary);
    // An unknown status counts as valid, and its pill says what the count says.
    EXPECT_EQ(docCells(member("o", "O", cert("approved", "other"))).pillLabel, QStringLiteral("Valido"));
    // The pill follows the same order as the class: a certificate past its date reads "Scaduto"
    // even while its review is pending.
    EXPECT_EQ(docCells(member("pe", "PE", cert("pending", "expired", "scan.pdf", "2025-01-01"))).pillLabel, QStringLiteral("Scaduto"));
    EXPECT_EQ(docCells(member("x", "X", cert("approved", "expired"))).expiryTone, Tone::danger);
}

}  // namespace staff_documents_test
