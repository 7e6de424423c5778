/*
 * Checks the functions that decide what a client record shows and what its forms send. Replies are
 * built from JSON text by recordJson, and fullReply supplies one that fills the sections a role
 * may see. The checks run from the choice of sections through the wording of rows, amounts, badges
 * and dates to the request bodies for cards and personal data. Many tests are tables of input and
 * expected result, looped over with the input printed on failure.
 */
#include "models/client_record.h"
#include "models/client_record_sections.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <ctime>

namespace client_record_test {

using namespace client_record;
using S = Section;

// Parse errors are not reported: malformed text gives an empty object.
QJsonObject recordJson(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

// One reply that calls for every section some role may see.
QJsonObject fullReply() {
    // The values are the least that makes a section appear. A wallet balance of 0 is enough, an
    // empty "notes" list does not hide the notes, and "medical_health_visible" must be true or
    // body progress would go missing.
    return recordJson(R"({
        "identity": {"display_name": "Sara Esposito", "username": "sara.e"},
        "churn": {"status": "active", "days_inactive": 3},
        "payments": {"lifetime_revenue": 120.5, "succeeded_count": 3},
        "visits": {"total_all_time": 40},
        "appointments": {"upcoming_count": 1, "completed_count": 0, "no_show_count": 0},
        "waiver": {"id": "w-1", "signed_at": "2025-03-01T10:15:00Z"},
        "anagrafica": {"city": "Milano"},
        "fiscal": {"fiscal_code": "SPSSRA90C47F205X"},
        "document": {"id_document_type": "patente"},
        "guardian": {"name": "Anna Esposito"},
        "wallet": {"wallet_balance": 0},
        "medical": {"weight": 62.5},
        "medical_health_visible": true,
        "body_progress": {"weight_history": []},
        "program": {"name": "Forza"},
        "tessere": [{"id": "t-1"}],
        "subscriptions": [{"id": "s-1", "status": "active"}],
        "course_enrollments": {"total_count": 2},
        "crm_meta": {"plan": "Annuale"},
        "notes": []
    })");
}

// The lists are compared in order, so this fixes the position of the sections on the page as well
// as their presence.
TEST(ClientRecordSections, EachRoleSeesItsSectionsOfOneReply) {
    const QJsonObject reply = fullReply();
    const QList<S> everyone{S::identity, S::payments, S::activity, S::appointments, S::waiver, S::anagrafica,
                            S::fiscal, S::document, S::guardian, S::wallet, S::medical, S::bodyProgress, S::program,
                            S::tessere, S::subscriptions};
    // The three flags are the only differences between roles here: managers get credentials and
    // the danger zone, packs add ptPacks, notes add the notes. A trainer has packs and notes
    // without being a manager, and an empty role sees what a client sees.
    const struct {
        const char* role;
        bool manager, packs, notes;
    } cases[] = {
        {"owner", true, true, true},       {"staff", true, true, true},     {"trainer", false, true, true},
        {"nutritionist", false, false, true}, {"client", false, false, false}, {"", false, false, false},
    };
    for (const auto& c : cases) {
        QList<S> expected{S::identity};
        // Credentials stand directly after identity, which is why identity is placed first and the
        // loop below starts at mid(1).
        if (c.manager) expected << S::credentials;
        for (S s : everyone.mid(1)) expected << s;
        if (c.packs) expected << S::ptPacks;
        // Consents are expected although the reply has no block of that name: the section does not
        // depend on the data.
        expected << S::courseEnrollments << S::consents << S::crm;
        if (c.notes) expected << S::notes;
        if (c.manager) expected << S::dangerZone;
        EXPECT_EQ(sectionsFor(reply, QString::fromLatin1(c.role)), expected) << c.role;
    }
}

// Body progress is health data: without the reply's health flag (off, or not
// said) the section is left out for every role.
TEST(ClientRecordSections, BodyProgressNeedsTheHealthFlag) {
    for (const char* flag : {"false", "null", "absent"}) {
        QJsonObject reply = fullReply();
        // A missing key and an explicit null are different replies, so both are tried next to
        // false.
        if (QByteArray(flag) == "absent") reply.remove("medical_health_visible");
        else reply.insert("medical_health_visible", QByteArray(flag) == "false" ? QJsonValue(false) : QJsonValue(QJsonValue::Null));
        for (const char* role : {"owner", "staff", "trainer", "nutritionist"})
            EXPECT_FALSE(sectionsFor(reply, QString::fromLatin1(role)).contains(S::bodyProgress)) << flag << " " << role;
    }
    // The counter-check: with the flag on, the same reply does show the section, so the absences
    // above come from the flag alone.
    EXPECT_TRUE(sectionsFor(fullReply(), QStringLiteral("trainer")).contains(S::bodyProgress));
}

TEST(ClientRecordSections, EmptyAndMistypedBlocksLeaveTheirSectionsOut) {
    // Nothing but an empty reply: a manager still sees the blocks that take new data.
    EXPECT_EQ(sectionsFor({}, QStringLiteral("owner")),
              (QList<S>{S::identity, S::credentials, S::activity, S::anagrafica, S::document, S::medicalPlaceholder,
                        S::tessere, S::subscriptions, S::ptPacks, S::consents, S::notes, S::dangerZone}));
    // With the same empty reply a trainer loses credentials, document, tessere, subscriptions and
    // the danger zone. The medical section is replaced by its placeholder for both roles.
    EXPECT_EQ(sectionsFor({}, QStringLiteral("trainer")),
              (QList<S>{S::identity, S::activity, S::anagrafica, S::medicalPlaceholder, S::ptPacks, S::consents, S::notes}));
    // Blocks of another JSON type count as missing.
    const QJsonObject mistyped = recordJson(R"({
        "payments": [1, 2], "appointments": "3", "waiver": [], "fiscal": "x", "guardian": 1,
        "wallet": ["€ 10"], "medical": [], "body_progress": true, "program": "Forza",
        "tessere": {"id": "t"}, "subscriptions": "s", "course_enrollments": [{"total_count": 3}],
        "crm_meta": ["plan"], "document": "patente"
    })");
    // The same sections a trainer gets from an empty reply, less ptPacks: none of the mistyped
    // blocks brings its section in or disturbs the others.
    EXPECT_EQ(sectionsFor(mistyped, QStringLiteral("nutritionist")),
              (QList<S>{S::identity, S::activity, S::anagrafica, S::medicalPlaceholder, S::consents, S::notes}));
    // Counters at zero, a revenue of 0 with nothing else, a fiscal block without a code.
    const QJsonObject quiet = recordJson(R"({
        "payments": {"lifetime_revenue": 0}, "appointments": {"upcoming_count": 0, "completed_count": 0},
        "course_enrollments": {"total_count": 0}, "fiscal": {"fiscal_code": null, "has_business_block": false}
    })");
    const QList<S> quietSections = sectionsFor(quiet, QStringLiteral("trainer"));
    EXPECT_TRUE(quietSections.contains(S::payments)) << "0 counts as a value";
    // Zero is judged by block: a revenue of 0 shows the payments, but counters that are all 0 hide
    // the appointments and the course enrollments.
    EXPECT_FALSE(quietSections.contains(S::appointments));
    EXPECT_FALSE(quietSections.contains(S::courseEnrollments));
    EXPECT_FALSE(quietSections.contains(S::fiscal));
    const QJsonObject blank = recordJson(R"({"payments": {"a": null, "b": "  ", "c": false}})");
    // Null, blank text and false do not count as values, so a block holding only these is hidden
    // even from an owner.
    EXPECT_FALSE(sectionsFor(blank, QStringLiteral("owner")).contains(S::payments));
    // The business flag alone is enough for the fiscal section, without a fiscal code and for a
    // client too.
    EXPECT_TRUE(sectionsFor(recordJson(R"({"fiscal": {"has_business_block": true}})"), QStringLiteral("client")).contains(S::fiscal));
}

TEST(ClientRecordSections, RowFunctionsDropBlankValuesAndKeepTheRest) {
    // Null, undefined and blank text drop their row, while 0 and false are kept and shown. Text is
    // trimmed, and a list is written in brackets, so ["p", 2] reads "[p, 2]".
    EXPECT_EQ(rows({{"a", QJsonValue()}, {"b", "  x  "}, {"c", "   "}, {"d", 0}, {"e", false}, {"f", QJsonArray{"p", 2}},
                    {"g", QJsonValue(QJsonValue::Undefined)}, {"h", 12.5}}),
              (QList<Row>{{"b", "x"}, {"d", "0"}, {"e", "false"}, {"f", "[p, 2]"}, {"h", "12.5"}}));
    // A null part takes its separator with it, so there is no trailing ", " after "Roma".
    EXPECT_EQ(joinNonNull({"Roma", QJsonValue()}, ", "), QJsonValue("Roma"));
    EXPECT_EQ(joinNonNull({" Via Po ", "12"}, " "), QJsonValue("Via Po 12"));
    // With nothing to join the result is null and not empty text; rows drops a null value.
    EXPECT_TRUE(joinNonNull({"  ", QJsonValue()}, ", ").isNull());

    // hasAny is stricter than rows about false: a block with only {"x": false} holds nothing,
    // while rows would print it. Zero counts as a value in both.
    const struct {
        const char* json;
        bool any;
    } blocks[] = {
        {R"({"x": 0})", true},          {R"({"x": "a"})", true},         {R"({"x": true})", true},
        {R"({"x": false})", false},     {R"({"x": null, "y": " "})", false}, {R"({})", false},
        {R"({"x": ["a"]})", true},      {R"([1])", false},
    };
    for (const auto& b : blocks) {
        const QJsonDocument doc = QJsonDocument::fromJson(b.json);
        // A JSON document has an array or an object at its root, so bare text and null cannot come
        // from this table and are checked after the loop. Of these inputs only an object can hold
        // a value: [1] gives false.
        const QJsonValue v = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
        EXPECT_EQ(hasAny(v), b.any) << b.json;
    }
    EXPECT_FALSE(hasAny(QJsonValue("text")));
    EXPECT_FALSE(hasAny(QJsonValue()));
}

// Numbers and numeric text are both accepted, and anything else gives no amount. In binary
// floating point 0.29 * 100 is slightly below 29, so cutting off the fraction would lose a cent.
// 1e300 has no count of cents that fits 64 bits and gives no amount either. The shown text has a
// decimal comma and no thousands separator, as in "1234,00 €".
TEST(ClientRecordSections, AmountsAreShownFromIntegerCents) {
    const struct {
        QJsonValue value;
        std::optional<QString> shown;
        std::optional<qint64> cents;
    } cases[] = {
        {12.5, QStringLiteral("12,50 €"), 1250},
        {1234, QStringLiteral("1234,00 €"), 123400},
        {0.29, QStringLiteral("0,29 €"), 29},  // never 28 through a float
        {"45.5", QStringLiteral("45,50 €"), 4550},
        {" 7 ", QStringLiteral("7,00 €"), 700},
        {-3.1, QStringLiteral("-3,10 €"), -310},
        {"abc", std::nullopt, std::nullopt},
        {QJsonValue(), std::nullopt, std::nullopt},
        {true, std::nullopt, std::nullopt},
        {1e300, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(money(c.value), c.shown) << c.value.toVariant().toString().toStdString();
        EXPECT_EQ(centsOf(c.value), c.cents) << c.value.toVariant().toString().toStdString();
    }
}

TEST(ClientRecordSections, FiguresNoIntegerHoldsAreShownWithoutWrapping) {
    // Prices are rounded to the nearest euro: 49.6 gives 50 and -3.4 gives -3. Beyond the integer
    // range the number is written in scientific form. 8999999999999999 lies just below 2^53, so a
    // double holds it exactly and its digits must all appear.
    struct Euros {
        double price;
        QString text;
    } euros[] = {{49.6, "50 €"}, {-3.4, "-3 €"}, {1e300, "1e+300 €"}, {-1e300, "-1e+300 €"}, {8999999999999999.0, "8999999999999999 €"}};
    for (const Euros& c : euros) EXPECT_EQ(wholeEuros(c.price), c.text) << c.price;
    // Here the fraction is cut, not rounded: 3.7 days read as 3, and 0.5 is still today. A huge
    // figure stops at the largest 64-bit integer, and no figure gives a dash.
    struct Days {
        std::optional<double> days;
        QString text;
    } days[] = {{3.7, "3g fa"}, {0.5, "oggi"}, {1, "ieri"}, {1e300, "9223372036854775807g fa"}, {std::nullopt, "—"}};
    // The -1 only labels the case without days in a failure message.
    for (const Days& c : days) EXPECT_EQ(relativeDays(c.days), c.text) << c.days.value_or(-1);
}

TEST(ClientRecordSections, PlainSectionRows) {
    // The null province leaves the birthplace alone, the address is trimmed and joined with the
    // street number, and the empty gender has no row.
    EXPECT_EQ(anagraficaRows(recordJson(R"({"place_of_birth": "Roma", "province_of_birth": null, "address": " Via Tortona ",
                                            "street_number": "27", "city": "Milano", "gender": ""})")),
              (QList<Row>{{"Luogo di nascita", "Roma"}, {"Indirizzo", "Via Tortona 27"}, {"Comune", "Milano"}}));
    EXPECT_TRUE(anagraficaRows(recordJson(R"({"place_of_birth": " ", "province_of_birth": ""})")).isEmpty());
    // Days read the way the desk writes them; a text that is not a day stays as sent.
    EXPECT_EQ(anagraficaRows(recordJson(R"({"date_of_birth": "1985-01-10"})")), (QList<Row>{{"Data di nascita", "10/01/1985"}}));
    EXPECT_EQ(anagraficaRows(recordJson(R"({"date_of_birth": "gennaio 1985"})")), (QList<Row>{{"Data di nascita", "gennaio 1985"}}));
    // The time part is dropped and only the day is shown.
    EXPECT_EQ(documentRows(recordJson(R"({"id_document_expiry": "2028-03-26T00:00:00"})")),
              (QList<Row>{{"Scadenza documento", "26/03/2028"}}));
    // The last pair is a type without a label of its own; it is shown as sent.
    for (const auto& [type, shown] : QList<QPair<QString, QString>>{{"carta_identita", QString::fromUtf8("Carta d'Identità")},
                                                                   {"passaporto", "Passaporto"},
                                                                   {"patente", "Patente"},
                                                                   {"tessera", "tessera"}})
        EXPECT_EQ(documentRows(QJsonObject{{"id_document_type", type}}), (QList<Row>{{"Tipo documento", shown}}));
    // A balance of 0 is still a row, and the text "12.5" is read as an amount.
    EXPECT_EQ(walletRows(recordJson(R"({"wallet_balance": 0, "outstanding_balance": "12.5", "iban": "IT60X"})")),
              (QList<Row>{{"Borsellino", QString::fromUtf8("0,00 €")}, {"Saldo dovuto", QString::fromUtf8("12,50 €")}, {"IBAN", "IT60X"}}));
    // Passes hasAny, yet its only row is dropped: the card draws nothing.
    const QJsonObject oddWallet = recordJson(R"({"wallet_balance": "abc"})");
    EXPECT_TRUE(hasAny(oddWallet));
    EXPECT_TRUE(walletRows(oddWallet).isEmpty());
    const QJsonObject crm = recordJson(R"({"external_id": "X-9", "tags": ["vip", "mattina"]})");
    // The external id is left out of these rows; crmExtraRows below returns it separately. Tags go
    // through the same bracket form as other lists.
    EXPECT_EQ(crmRows(crm), (QList<Row>{{"Tag", "[vip, mattina]"}}));
    EXPECT_EQ(crmRows(recordJson(R"({"join_date": "2025-01-02"})")), (QList<Row>{{"Data iscrizione", "02/01/2025"}}));
    EXPECT_EQ(crmExtraRows(crm), (QList<Row>{{"ID esterno (gestionale precedente)", "X-9"}}));
}

TEST(ClientRecordIdentity, NamesInitialsAndChurnBadges) {
    EXPECT_EQ(clientName({}), "il cliente");
    // The username stands in when there is no display name. With neither, or with an identity that
    // is not an object, the name is "il cliente", which also fits inside a sentence.
    EXPECT_EQ(clientName(recordJson(R"({"identity": {"username": "sara.e"}})")), "sara.e");
    EXPECT_EQ(clientName(recordJson(R"({"identity": ["Sara"]})")), "il cliente");
    EXPECT_EQ(initials("   "), "?");
    // Only the first and last word count: "maria" is skipped. A single word gives one letter, and
    // blank text gives "?".
    EXPECT_EQ(initials("sara maria esposito"), "SE");
    EXPECT_EQ(initials(QString::fromUtf8("élise")), QString::fromUtf8("É"));

    // The pair 999 and 998 marks an edge: at 999 the days are left out of the text, at 998 they
    // are shown. "is_new" adds "Nuovo" to an active client but changes nothing when the status is
    // already "new". Without a status there is no badge, even if the days are known.
    const struct {
        const char* json;
        std::optional<Badge> badge;
    } cases[] = {
        {R"({"status": "churning", "days_inactive": 999})", Badge{"In abbandono", Tone::danger}},
        {R"({"status": "churning", "days_inactive": 998})", Badge{QString::fromUtf8("In abbandono · inattivo da 998 giorni"), Tone::danger}},
        {R"({"status": "active", "is_new": true})", Badge{QString::fromUtf8("Attivo · Nuovo"), Tone::success}},
        {R"({"status": "active", "days_inactive": 3})", Badge{"Attivo (visto 3 giorni fa)", Tone::success}},
        {R"({"status": "new", "is_new": true})", Badge{"Nuovo cliente", Tone::accent}},
        {R"({"status": "at_risk", "days_inactive": 21})", Badge{QString::fromUtf8("A rischio · inattivo da 21 giorni"), Tone::amber}},
        {R"({"status": "dormant"})", Badge{"Inattivo", Tone::muted}},
        {R"({"days_inactive": 4})", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(churnBadge(recordJson(c.json)), c.badge) << c.json;
    EXPECT_EQ(churnBadge(QJsonArray{}), std::nullopt);
}

TEST(ClientRecordIdentity, CredentialButtonsFollowTheirWidth) {
    // Both edges belong to the wider layout: 409 is still short and 410 is long, 559 is still
    // stacked and 560 is a row.
    const struct {
        int width;
        CredentialsLayout kind;
    } cases[] = {{409, CredentialsLayout::stackedShort}, {410, CredentialsLayout::stackedLong},
                 {559, CredentialsLayout::stackedLong},  {560, CredentialsLayout::row},
                 {900, CredentialsLayout::row}};
    for (const auto& c : cases) EXPECT_EQ(credentialsLayoutFor(c.width), c.kind) << c.width;
    EXPECT_EQ(credentialsClipboardText("sara.e", "Kx7-pq"), "Username: sara.e\nPassword: Kx7-pq");
}

TEST(ClientRecordPacks, DeskAmountsAreReadToTheCent) {
    // The comma is the decimal sign, and points may group thousands before it, in threes:
    // "1.234,50" is 123450 cents, but "12.34,50" is refused. Without a comma a point is read as
    // decimal, as in "45.5". "1.234" could mean either, so it is refused and not guessed. Zero is
    // a valid amount; a negative one is not.
    const struct {
        const char* typed;
        std::optional<qint64> cents;
    } typed[] = {
        {"45,50", 4550}, {" 45.5 ", 4550}, {"12,5", 1250}, {"1.234,50", 123450}, {"12.345.678,00", 1234567800},
        {"0", 0},        {"-3", std::nullopt}, {"", std::nullopt}, {"abc", std::nullopt}, {"45.004", std::nullopt},
        {"1.234", std::nullopt}, {"1,234.50", std::nullopt}, {"12.34,50", std::nullopt},
    };
    for (const auto& t : typed) EXPECT_EQ(saleAmountCents(QString::fromLatin1(t.typed)), t.cents) << t.typed;

    // The list price as the catalogue sends it, compared to the cent.
    const struct {
        // An amount is sent only when it differs from the list price in whole cents. 45.004 and
        // 44.996 both round to 4500, so a typed 4500 sends nothing, while 45.01 is 4501 and the
        // typed 4500 goes out. A missing list price behaves like zero: 0 is not sent, 4500 is.
        qint64 typedCents;
        QJsonValue listPrice;
        std::optional<qint64> sent;
    } prices[] = {
        {4500, 45, std::nullopt},   {4501, 45, 4501},           {4499, 45, 4499},
        {4500, 45.004, std::nullopt}, {4500, 45.01, 4500},      {4500, 44.996, std::nullopt},
        {4500, "45.00", std::nullopt}, {0, QJsonValue(), std::nullopt}, {4500, QJsonValue(), 4500},
    };
    for (const auto& p : prices)
        EXPECT_EQ(saleAmountToSend(p.typedCents, p.listPrice), p.sent) << p.typedCents << " vs " << p.listPrice.toVariant().toString().toStdString();
    // The editable field takes a point and no currency sign; the catalogue text takes a comma and
    // the sign.
    EXPECT_EQ(amountFieldText(45), "45.00");
    EXPECT_EQ(catalogueEuros(45), QString::fromUtf8("45,00 €"));
}

TEST(ClientRecordPacks, CatalogueAndTrainers) {
    const QList<QJsonObject> trainers{recordJson(R"({"id": 3, "username": "anna"})"), recordJson(R"({"id": 5, "username": ""})"),
                                      recordJson(R"({"id": 7, "username": "luca"})")};
    const QJsonObject locked = recordJson(R"({"id": "p1", "trainer_ids": [3, 5], "sessions": 10, "validity_days": 90})");
    // The pack allows trainers 3 and 5, but 5 has an empty username, so only "anna" is named. The
    // next line shows that 5 can still be chosen.
    EXPECT_EQ(packTrainerText(locked, trainers), "anna");
    EXPECT_EQ(allowedTrainers(locked, trainers).size(), 2);
    // A pack without "trainer_ids" is open to all trainers.
    EXPECT_EQ(allowedTrainers(recordJson(R"({"id": "p2"})"), trainers).size(), 3);
    // Only an explicit false takes a pack off sale: the one without "is_active" stays.
    EXPECT_EQ(packsOnSale({recordJson(R"({"id": "a", "is_active": false})"), recordJson(R"({"id": "b"})")}).size(), 1);
    EXPECT_EQ(packDate("yesterday"), "");
}

// A pack's expiry is the local day: read in Italian summer time.
TEST(ClientRecordPacks, ExpiryIsTheLocalDay) {
    // Whether TZ was set is kept apart from its value, because an unset variable and an empty one
    // must be restored differently.
    const bool hadTz = qEnvironmentVariableIsSet("TZ");
    const QByteArray tz = qgetenv("TZ");
    qputenv("TZ", "Europe/Rome");
    // The C library reads TZ again only after this call, so it follows both the change and the
    // restore.
    tzset();
    // Rome is two hours ahead of UTC in June. 22:00Z is therefore midnight of 1 July, and one
    // minute earlier is still 30 June.
    EXPECT_EQ(packDate("2025-06-30T22:00:00Z"), "01/07/2025");
    EXPECT_EQ(packDate("2025-06-30T21:59:00Z"), "30/06/2025");
    // The variable belongs to the whole process, so later tests would otherwise run in Rome time.
    // The checks above are EXPECTs, which do not return early and let this run even when they
    // fail.
    if (hadTz) qputenv("TZ", tz);
    else qunsetenv("TZ");
    tzset();
}

TEST(ClientRecordWaiver, SummaryAndSignatureLimits) {
    // The empty file path adds nothing to the summary; only the date and the signature are
    // mentioned.
    EXPECT_EQ(waiverSummary(recordJson(R"({"signed_at": "2025-03-01T10:15:00Z", "file_path": "", "has_signature": true})")),
              QString::fromUtf8("Firmata il 01/03/2025 · firma digitale presente"));
    EXPECT_EQ(waiverSummary({}), "");
    const QByteArray png("\x89PNG\r\n\x1a\nrest", 12);
    // The signature may arrive as a data URL or as bare base64, and both must decode to the same
    // bytes.
    EXPECT_EQ(signatureBytes(QString::fromLatin1("data:image/png;base64," + png.toBase64())), png);
    EXPECT_EQ(signatureBytes(QString::fromLatin1(png.toBase64())), png);
    EXPECT_EQ(signatureBytes("not base64!"), std::nullopt);
    EXPECT_EQ(signatureBytes(""), std::nullopt);
    // The limit is inclusive and counts decoded bytes: exactly kMaxSignatureBytes passes below
    // although its base64 text is about a third longer, and one byte more is refused.
    const QByteArray big(kMaxSignatureBytes + 1, 'x');
    EXPECT_EQ(signatureBytes(QString::fromLatin1(big.toBase64())), std::nullopt);
    const QByteArray limit(kMaxSignatureBytes, 'x');
    EXPECT_EQ(signatureBytes(QString::fromLatin1(limit.toBase64())), limit);
}

TEST(ClientRecordMedical, CertificateAddressesAndLinks) {
    const QString base = "http://127.0.0.1:8123";
    const struct {
        const char* sent;
        const char* address;
    } cases[] = {
        {"/files/c.pdf", "http://127.0.0.1:8123/files/c.pdf"},
        {"files/c.pdf", "http://127.0.0.1:8123/files/c.pdf"},  // resolved under the base, never glued to the host
        {"c.pdf", "http://127.0.0.1:8123/c.pdf"},
        {"http://docs.example.org/c.pdf", "http://docs.example.org/c.pdf"},
        {"https://docs.example.org/c.pdf", "https://docs.example.org/c.pdf"},
        {"  ", ""},
    };
    // Full http and https addresses pass unchanged, and a blank one stays empty, so it does not
    // turn into the base address.
    for (const auto& c : cases) EXPECT_EQ(certificateAddress(QString::fromLatin1(c.sent), base), c.address) << c.sent;
    // A base that already ends in a slash must not produce a double one.
    EXPECT_EQ(certificateAddress("/files/c.pdf", base + "/"), "http://127.0.0.1:8123/files/c.pdf");
    for (const char* opens : {"https://docs.example.org/c.pdf", "http://docs.example.org/c.pdf"})
        EXPECT_TRUE(certificateLinkOpens(QUrl(QString::fromLatin1(opens)))) << opens;
    for (const char* stays : {"file:///etc/passwd", "javascript:alert(1)", "ftp://x.org/c.pdf", "https:///c.pdf", "sms:123"})
        EXPECT_FALSE(certificateLinkOpens(QUrl(QString::fromLatin1(stays)))) << stays;
    // Weights keep one decimal, with a comma; heights are rounded to whole centimetres, so 179.6
    // shows 180.
    EXPECT_EQ(kilograms(72), "72,0 kg");
    EXPECT_EQ(centimetres(179.6), "180 cm");
}

TEST(ClientRecordTessere, CardBodiesByMode) {
    // The spaces around the number are to be trimmed, and the blank policy must not appear in any
    // body below.
    TesseraForm form;
    form.epsCode = QStringLiteral("CSEN");
    form.number = QStringLiteral(" 12345 ");
    form.discipline = QStringLiteral("Pesistica");
    form.expiry = QStringLiteral("31/12/2026");
    form.insurancePolicy = QStringLiteral("  ");
    // A new card already issued: the client, the number, the typed expiry as typed.
    EXPECT_EQ(tesseraBody(form, QStringLiteral("m-102")),
              recordJson(R"({"eps_code": "CSEN", "user_id": "m-102", "tessera_number": "12345", "discipline": "Pesistica",
                              "expiry_date": "31/12/2026", "status": "Attiva"})"));
    // Waiting for its number: no number even when one was typed before switching.
    form.pending = true;
    EXPECT_EQ(tesseraBody(form, QStringLiteral("m-102")),
              recordJson(R"({"eps_code": "CSEN", "user_id": "m-102", "discipline": "Pesistica", "expiry_date": "31/12/2026",
                              "status": "Da emettere"})"));
    // An edit never names the client; an unknown stored status is sent back unchanged.
    form.pending = false;
    // "Revocata" is not a dropdown choice: further down tesseraStatusForDropdown shows "Attiva"
    // for it. The body must still carry the stored status, or saving an unrelated edit would
    // change the card's state.
    form.status = QStringLiteral("Revocata");
    form.discipline.clear();
    // Without a client id there is no "user_id" key, and the cleared discipline is left out as
    // well.
    EXPECT_EQ(tesseraBody(form, std::nullopt),
              recordJson(R"({"eps_code": "CSEN", "tessera_number": "12345", "expiry_date": "31/12/2026", "status": "Revocata"})"));
    form.epsCode.reset();
    // The key is sent with an explicit null. For a missing key value() returns undefined, and
    // isNull() is false for that.
    EXPECT_TRUE(tesseraBody(form, std::nullopt).value("eps_code").isNull());
    // The status is matched without regard to case and with further text after it.
    EXPECT_TRUE(tesseraIsPending("DA EMETTERE (in attesa)"));
    EXPECT_FALSE(tesseraIsPending("Attiva"));
    EXPECT_EQ(tesseraStatusForDropdown("Revocata"), "Attiva");
    EXPECT_EQ(tesseraStatusForDropdown("Sospesa"), "Sospesa");
    // Without a name the code is shown, and without a code a dash.
    EXPECT_EQ(tesseraEpsName(recordJson(R"({"eps_code": "UISP"})")), "UISP");
    EXPECT_EQ(tesseraEpsName({}), QString::fromUtf8("—"));
}

TEST(ClientRecordAnagrafica, OnlyChangedKeysAreSent) {
    const QJsonObject anagrafica = recordJson(R"({"city": "Milano", "gender": "M", "address": " Via Po ", "country": null})");
    const QJsonObject document = recordJson(R"({"id_document_number": "CA123"})");
    // Two blocks of the reply are merged into one map of field texts. A null becomes empty text,
    // so an untouched empty field compares equal later and is not sent.
    const QHash<QString, QString> initial = anagraficaInitial(anagrafica, document);
    EXPECT_EQ(initial.value("city"), "Milano");
    EXPECT_EQ(initial.value("id_document_number"), "CA123");
    EXPECT_EQ(initial.value("country"), "");
    EXPECT_EQ(anagraficaKeys().size(), 15);
    QHash<QString, QString> current = initial;
    // The initial text keeps its outer spaces, so trimming " Via Po " counts as a change and is
    // sent.
    current["address"] = initial.value("address").trimmed();
    EXPECT_EQ(anagraficaChanges(initial, current), recordJson(R"({"address": "Via Po"})"));
    current = initial;
    // A cleared field is sent as empty text. Leaving the key out would mean it had not changed.
    current["city"] = "";
    current["gender"] = "";
    EXPECT_EQ(anagraficaChanges(initial, current), recordJson(R"({"city": "", "gender": ""})"));
    EXPECT_TRUE(anagraficaChanges(initial, initial).isEmpty());
}

TEST(ClientRecordAnagrafica, CountrySuggestionsAndLists) {
    // The typed text may match anywhere in a name, as "ia" does inside "Azerbaigian". The list
    // stops at eight, which is why "Italia" is absent here although it also matches.
    EXPECT_EQ(countrySuggestions(countryNames(), "ia"),
              (QStringList{"Albania", "Algeria", "Arabia Saudita", "Armenia", "Australia", "Austria", "Azerbaigian", "Bielorussia"}));
    // Case is ignored: "ITA" is found in "Saudita" and "Mauritania".
    EXPECT_EQ(countrySuggestions(countryNames(), "ITA"), (QStringList{"Arabia Saudita", "Italia", "Mauritania"}));
    // Blank text suggests nothing, where a plain substring search would match every country.
    EXPECT_TRUE(countrySuggestions(countryNames(), "   ").isEmpty());
    EXPECT_EQ(provinceCodes().size(), 111);
    EXPECT_TRUE(provinceCodes().contains("SU"));
    EXPECT_TRUE(provinceCodes().contains("VS"));
}

TEST(ClientRecordSubscriptions, PlanToRenewAndDates) {
    // The active subscription wins although it comes second, and its numeric plan id 7 is returned
    // as text.
    EXPECT_EQ(currentPlanId({recordJson(R"({"status": "canceled", "plan_id": "3"})"), recordJson(R"({"status": "active", "plan_id": 7})")}),
              "7");
    // Only "active" is preferred: with "past_due" instead, the plan of the first entry is taken
    // even though that one is canceled.
    EXPECT_EQ(currentPlanId({recordJson(R"({"status": "canceled", "plan_id": "3"})"), recordJson(R"({"status": "past_due", "plan_id": 7})")}),
              "3");
    EXPECT_EQ(currentPlanId({recordJson(R"({"status": "canceled"})")}), std::nullopt);
    EXPECT_EQ(currentPlanId({}), std::nullopt);
    // The day is taken from the text without a time zone shift. Packs differ: there 23:00Z would
    // already be the next day in Rome.
    EXPECT_EQ(cleanDate("2025-12-28T23:00:00Z"), "2025-12-28");
    // The seven days cross both month and year: 28 December plus 7 is 4 January. On the next line
    // a date in another format comes back unchanged.
    EXPECT_EQ(addSevenDays("2025-12-28T23:00:00Z"), "2026-01-04");
    EXPECT_EQ(addSevenDays("28/12/2025"), "28/12/2025");
    // What the record shows: the day as written, in the date format in use.
    EXPECT_EQ(shownDate("2025-12-28T23:00:00Z"), "28/12/2025");
    EXPECT_EQ(shownDate("2026-01-04"), "04/01/2026");
    // Text that is no date is shown as it came, unlike packDate, which returns empty text for it.
    EXPECT_EQ(shownDate("domani"), "domani");
    EXPECT_EQ(shownDate(""), "");
    // The status is matched regardless of case.
    EXPECT_EQ(appointmentBadge("NO_SHOW"), (Badge{"Assente", Tone::danger}));
    EXPECT_EQ(appointmentBadge("rescheduled").tone, Tone::accent);
    EXPECT_EQ(wholeEuros(0), QString::fromUtf8("0 €"));
    // A price halfway between two whole euros, 35.5, goes up to 36.
    EXPECT_EQ(wholeEuros(35.5), QString::fromUtf8("36 €"));
}

}  // namespace client_record_test
