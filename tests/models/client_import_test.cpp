// The client import's rules: the toast text of a failure, the picker's row
// test (search, chips, the AI filter's map), the chosen file rows, the plan
// groups, the plans step's defaults and plan map, the result lines.

#include "models/client_import.h"

#include "core/http_types.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <limits>

#include <gtest/gtest.h>

namespace client_import_test {

namespace ci = client_import;

// Text that does not parse gives an empty object with no error, so a typing mistake in a literal
// shows up as a failed expectation further on.
QJsonObject obj(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

// Without a body the error carries no response at all, as when the server was never reached or did
// not answer. With one it carries a 400 whose data is that body, which is where errorText looks
// for a detail.
std::exception_ptr httpFailure(http::ErrorKind kind, std::optional<QJsonValue> body) {
    std::optional<http::HttpResponse> response;
    if (body) {
        http::HttpResponse r;
        r.statusCode = 400;
        r.data = *body;
        response = r;
    }
    return std::make_exception_ptr(http::HttpError(kind, http::RequestOptions(), response, QStringLiteral("boom")));
}

// The kind of error is judged before the body: a send time-out keeps the time-out text even with a
// detail present. A detail is shown only if it is a text; an object there, a lost connection or an
// exception of another type all give the general message.
TEST(ClientImportErrors, TheToastTextOfEachFailure) {
    struct Case {
        const char* name;
        std::exception_ptr error;
        QString expected;
    } cases[] = {
        {"receive time-out", httpFailure(http::ErrorKind::receiveTimeout, std::nullopt),
         "Il server ci sta mettendo troppo. Riprova tra poco: se l'import era partito, i clienti già creati non vengono duplicati."},
        {"send time-out wins over a detail", httpFailure(http::ErrorKind::sendTimeout, QJsonValue(obj(R"({"detail":"x"})"))),
         "Il server ci sta mettendo troppo. Riprova tra poco: se l'import era partito, i clienti già creati non vengono duplicati."},
        {"a detail text", httpFailure(http::ErrorKind::badResponse, QJsonValue(obj(R"({"detail":"Formato .xls non supportato"})"))),
         "Formato .xls non supportato"},
        {"a detail that is no text", httpFailure(http::ErrorKind::badResponse, QJsonValue(obj(R"({"detail":{"m":1}})"))),
         "Importazione non riuscita"},
        {"offline", httpFailure(http::ErrorKind::connectionError, std::nullopt), "Importazione non riuscita"},
        {"not an HTTP error", std::make_exception_ptr(std::runtime_error("x")), "Importazione non riuscita"},
    };
    // The error travels as an exception_ptr, so a std::runtime_error goes through the same call as
    // an HTTP failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ci::errorText(c.error), c.expected);
    }
}

// Today 19/12/2026 at noon.
const QDateTime kNow(QDate(2026, 12, 19), QTime(12, 0));

// The pieces are joined as raw text, so a test can put entries in rows_preview that are not
// objects, or numbers no row could have.
QJsonObject previewWith(const char* rows, const char* fields) {
    const QByteArray text = QByteArray("{\"rows_preview\":") + rows + ",\"fields_mapped\":" + fields + "}";
    return obj(text.constData());
}

TEST(ClientImportPicker, RowsPassTheSearchAndEveryFilter) {
    const QJsonObject preview = previewWith(R"([
        {"row":2,"display_name":"Giulia Rossi","email":"giulia@x.it","status":"Active","gender":"F","cert_expiry":"2026-12-19",
         "expiry_date":"2026-12-19","last_seen":"2026-12-10","join_date":"2026-11-01","existing":true,"adds":["certificato"]},
        {"row":3,"display_name":"Marco Bianchi","phone":"+39 333","status":"Inactive","gender":"m","cert_expiry":"2027-03-01",
         "expiry_date":"2026-12-18","join_date":"2024-01-10","existing":true,"adds":[]},
        {"row":5,"rows":[5,9],"display_name":"Sara Conti","fiscal_code":"CNTSRA90","status":"active","gender":"f",
         "last_seen":"2026-09-01"},
        "not an object"
    ])", R"(["cert_expiry","plan_name","expiry_date","last_seen","status"])");
    const ci::ImportPreview p = ci::ImportPreview::fromJson(preview);
    // The text entry among the rows is skipped, leaving three people. Fatal on failure, because
    // the checks below read rows by position.
    ASSERT_EQ(p.rows.size(), 3);
    EXPECT_EQ(p.existingCount, 2);
    // visibleRows returns positions in p.rows, which are turned into names so that a failure is
    // readable. Each filter goes through filtersFromJson first, so the cases cover both the
    // reading of the map and the row test.
    auto shown = [&](const QString& query, const QJsonObject& filter) {
        QStringList names;
        for (int i : ci::visibleRows(p, query, ci::filtersFromJson(filter), kNow)) names << p.rows.at(i).displayName;
        return names.join(',');
    };
    // A row lacking the value a filter asks about fails it: Sara has no join date and appears
    // neither under registered after nor under registered before. Last seen within 30 days keeps
    // Giulia, seen 9 days before kNow, and drops Sara, last seen on 1 September. Existing
    // incomplete needs a non-empty adds list, so Marco is left out.
    struct Case {
        const char* name;
        QString query;
        const char* filter;
        QString expected;
    } cases[] = {
        {"nothing", "", "{}", "Giulia Rossi,Marco Bianchi,Sara Conti"},
        {"search in the tax code", "  cntsra ", "{}", "Sara Conti"},
        {"search in the phone", "+39", "{}", "Marco Bianchi"},
        {"status active, any case", "", R"({"status":"active"})", "Giulia Rossi,Sara Conti"},
        {"status inactive", "", R"({"status":"inactive"})", "Marco Bianchi"},
        {"gender by first letter", "", R"({"gender":"M"})", "Marco Bianchi"},
        {"a certificate ending today has expired", "", R"({"cert":"expired"})", "Giulia Rossi"},
        {"missing certificate", "", R"({"cert":"missing"})", "Sara Conti"},
        {"existing incomplete", "", R"({"existing":"existing_incomplete"})", "Giulia Rossi"},
        {"only new", "", R"({"existing":"only_new"})", "Sara Conti"},
        {"last seen within 30 days", "", R"({"last_seen_within_days":30})", "Giulia Rossi"},
        {"registered after", "", R"({"registered_after":"2025-01-01"})", "Giulia Rossi"},
        {"registered before", "", R"({"registered_before":"2025-01-01"})", "Marco Bianchi"},
        {"has phone", "", R"({"has_phone":true})", "Marco Bianchi"},
        {"query filter on the name", "", R"({"query":"conti"})", "Sara Conti"},
        {"values of another type are ignored", "",
         R"({"status":3,"cert":"bogus","last_seen_within_days":"30","registered_within_days":2.5,"has_email":"yes","registered_after":"ieri","gender":null})",
         "Giulia Rossi,Marco Bianchi,Sara Conti"},
    };
    // In the last case every value has a type or content its filter cannot use, such as "30" as
    // text or 2.5 days. Each is dropped as if it had not been given, so all three people stay
    // visible instead of none.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shown(c.query, obj(c.filter)), c.expected);
    }
    // The two expiry rules differ on the last day: Giulia's certificate and subscription both end
    // on 19 December, and the certificate counts as expired that day while the subscription does
    // not. Marco's subscription ended the day before.
    EXPECT_FALSE(ci::subExpired(p.rows.at(0), kNow)) << "a subscription ending today has not expired";
    EXPECT_TRUE(ci::subExpired(p.rows.at(1), kNow));
    // A choice holds positions in the preview: Sara (third, rows 5 and 9) and Giulia (first, row 2).
    EXPECT_EQ(ci::selectedFileRows(p, {2, 0}), (QList<int>{2, 5, 9})) << "merged rows, ascending";
    // Of the two chosen people only Giulia is marked as existing, so the count is 1.
    EXPECT_EQ(ci::existingSelected(p, {0, 2}), 1);
    EXPECT_TRUE(ci::filtersFromJson(obj(R"({"filter_that_does_not_exist":1})")).isEmpty());
}

// A person's file rows go into the import request only when their numbers can be read and belong
// to nobody else. One bad number rules out the whole person, so faults are expected per person and
// the rows sent are those of people without a fault.
TEST(ClientImportPicker, RowNumbersMissingUnreadableOrRepeatedAreFlaggedAndNeverSent) {
    // A repeated number flags everyone who claims it, not just the later one: with rows 2, 2 and 3
    // only row 3 is sent. When A holds 2 and 7 and B holds 7, both are flagged, and A's row 2 is
    // held back as well.
    struct Case {
        const char* name;
        const char* rows;
        QList<ci::RowFault> faults;
        // These are positions in the preview, not row numbers. Most cases choose everybody, so
        // what is missing from fileRows is missing because of its fault; -1 and 99 check that
        // positions outside the list are skipped.
        QSet<int> chosen;  // positions
        QList<int> fileRows;
    } cases[] = {
        {"three people without a row", R"([{"display_name":"A"},{"display_name":"B"},{"display_name":"C"}])",
         {ci::RowFault::unreadable, ci::RowFault::unreadable, ci::RowFault::unreadable}, {0, 1, 2}, {}},
        {"rows 2, 2 and 3", R"([{"row":2,"display_name":"A"},{"row":2,"display_name":"B"},{"row":3,"display_name":"C"}])",
         {ci::RowFault::repeated, ci::RowFault::repeated, ci::RowFault::none}, {0, 1, 2}, {3}},
        {"a merged row claimed again", R"([{"row":2,"rows":[2,7],"display_name":"A"},{"row":7,"display_name":"B"},{"row":4}])",
         {ci::RowFault::repeated, ci::RowFault::repeated, ci::RowFault::none}, {0, 1, 2}, {4}},
        {"one person's own rows repeated stay one person", R"([{"row":2,"rows":[2,2]}])", {ci::RowFault::none}, {0}, {2}},
        {"numbers no row holds", R"([{"row":1e300},{"row":-3},{"row":0},{"row":2.5},{"row":"sei"},{"row":null},{"row":"8"}])",
         {ci::RowFault::unreadable, ci::RowFault::unreadable, ci::RowFault::unreadable, ci::RowFault::unreadable,
          ci::RowFault::unreadable, ci::RowFault::unreadable, ci::RowFault::none},
         {0, 1, 2, 3, 4, 5, 6}, {8}},
        {"an unreadable merged row", R"([{"row":2,"rows":[2,1e300]},{"row":3}])", {ci::RowFault::unreadable, ci::RowFault::none}, {0, 1}, {3}},
        {"positions beyond the preview count for nothing", R"([{"row":5}])", {ci::RowFault::none}, {0, 1, -1, 99}, {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The number must be whole, at least 1 and within range, so 0, -3, 2.5 and 1e300 are
        // unreadable. The text "8" is accepted as 8, while "sei" is not.
        const ci::ImportPreview p = ci::ImportPreview::fromJson(previewWith(c.rows, "[]"));
        QList<ci::RowFault> faults;
        for (const ci::ImportRow& r : p.rows) faults << r.rowFault;
        EXPECT_EQ(faults, c.faults);
        EXPECT_EQ(ci::selectedFileRows(p, c.chosen), c.fileRows);
    }
}

TEST(ClientImportPlans, GroupsFollowTheChosenPeopleAndTheirAdditions) {
    // The people differ in what the import would do for them. Carla exists and gains only a
    // certificate, Dario exists and gains a subscription, Elio's key matches no plan, and the last
    // row has no name.
    const QJsonObject preview = obj(R"({
        "rows_preview":[
          {"row":2,"display_name":"Zeno","plan_key":"open"},
          {"row":3,"display_name":"Anna","plan_key":"open"},
          {"row":4,"display_name":"Bruno","plan_key":"pilates"},
          {"row":5,"display_name":"Carla","plan_key":"open","existing":true,"adds":["certificato"]},
          {"row":6,"display_name":"Dario","plan_key":"pilates","existing":true,"adds":["abbonamento più recente"]},
          {"row":7,"display_name":"Elio","plan_key":"sconosciuto"},
          {"row":8,"plan_key":"pilates"}
        ],
        "plans":[{"key":"open","name":"Open","price":50,"duration_months":1,"match":{"id":7,"name":"Open Mensile"}},
                 {"key":"pilates","name":"Pilates","price":49.9,"duration_months":5,"suggestion":{"id":"p9","name":"Pilates Base"}}]})");
    const ci::ImportPreview p = ci::ImportPreview::fromJson(preview);
    const QSet<int> all{0, 1, 2, 3, 4, 5, 6};
    // The last argument says whether people already present also receive their additions. With it
    // on, pilates has three people (Bruno, Dario and the nameless row) against two for open, so it
    // comes first.
    QList<ci::ImportPlanGroup> groups = ci::planGroups(p, all, true);
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups.at(0).key, QStringLiteral("pilates")) << "most clients first";
    EXPECT_EQ(groups.at(0).clients, (QStringList{"Bruno", "Dario", "—"}));
    EXPECT_EQ(groups.at(1).clients, (QStringList{"Anna", "Zeno"})) << "Carla adds no subscription";
    // With the switch off both groups hold two people, so their order is not taken for granted:
    // the open group is looked up by its key below.
    groups = ci::planGroups(p, all, false);
    EXPECT_EQ(groups.at(0).clients.size(), 2) << "switch off: Dario joins no group";
    EXPECT_TRUE(ci::planGroups(p, {5}, true).isEmpty()) << "a key the plans do not hold";

    // Defaults: matched plans link, others create with the file's name, price and a known duration.
    const ci::PlanChoice open = ci::initialChoice(groups.at(1).key == "open" ? groups.at(1) : groups.at(0));
    // A match preselects the link to the existing plan, and its numeric id 7 is held as the text
    // "7".
    EXPECT_EQ(open.mode, QStringLiteral("existing"));
    EXPECT_EQ(open.existingId, QStringLiteral("7"));
    EXPECT_EQ(open.price, QStringLiteral("50"));
    const ci::ImportPlanGroup pilates = ci::planGroups(p, all, true).at(0);
    // A suggestion is not a match: pilates suggests p9, yet the choice starts as a new plan. The
    // price 49.9 is written with a decimal comma and two digits, ready for editing.
    const ci::PlanChoice create = ci::initialChoice(pilates);
    EXPECT_EQ(create.mode, QStringLiteral("create"));
    EXPECT_EQ(create.price, QStringLiteral("49,90"));
    EXPECT_EQ(create.months, 1) << "5 months is no choice: Mensile";
    EXPECT_EQ(ci::durationLabel(create.months), QStringLiteral("Mensile"));
}

TEST(ClientImportPlans, ThePlanMapReadsPricesToTheCentAndStopsOnTheFirstFault) {
    // One group is enough for every case, since what varies is the choice made for it. Its name is
    // what the error texts quote, even when the name typed for the new plan is blank.
    ci::ImportPlanGroup g;
    g.key = "k";
    g.name = "Pilates";
    // In a price the dot separates thousands and the comma decimals, so "1.234,50" is sent as
    // 1234.5. Three digits after the comma, as in "12,345", go past the cent and are refused
    // instead of rounded. The name is trimmed before it is sent, and a name of spaces counts as
    // missing.
    struct Case {
        const char* name;
        ci::PlanChoice choice;
        QString json;
        QString error;
    } cases[] = {
        {"thousands and a decimal comma", {"create", std::nullopt, "  Pilates  ", "1.234,50", 3},
         R"({"k":{"action":"create","duration_months":3,"name":"Pilates","price":1234.5}})", ""},
        {"a typed 49,90", {"create", std::nullopt, "Pilates", "49,90", 1},
         R"({"k":{"action":"create","duration_months":1,"name":"Pilates","price":49.9}})", ""},
        {"an empty price sends 0", {"create", std::nullopt, "Pilates", " ", 1},
         R"({"k":{"action":"create","duration_months":1,"name":"Pilates","price":0}})", ""},
        {"an unreadable price stops", {"create", std::nullopt, "Pilates", "12,345", 1}, "", "Prezzo non valido per \"Pilates\""},
        {"no name", {"create", std::nullopt, "   ", "10", 1}, "", "Dai un nome al piano nuovo al posto di \"Pilates\""},
        {"a link without a plan", {"existing", std::nullopt, "", "", 1}, "", "Scegli a quale piano collegare \"Pilates\""},
        {"a link", {"existing", QStringLiteral("p9"), "", "", 1}, R"({"k":{"action":"existing","plan_id":"p9"}})", ""},
        {"none: an empty map", {"none", std::nullopt, "", "", 1}, "{}", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A link sends the plan id and nothing about name, price or months. A choice of none adds
        // no entry for the group, so the map is empty and there is still no error.
        const ci::PlanMapResult r = ci::planMap({g}, {{"k", c.choice}});
        EXPECT_EQ(r.error.value_or(QString()), c.error);
        // The map is compared only where no error is expected; in the other cases the error text
        // is the whole result under test.
        if (c.error.isEmpty()) { EXPECT_EQ(r.map, obj(c.json.toUtf8().constData())); }
    }
    // fmtPrice drops the decimals of a whole amount, while planLabel below writes both digits even
    // for 399.
    EXPECT_EQ(ci::fmtPrice(50), QStringLiteral("50"));
    EXPECT_EQ(ci::fmtPrice(49.9), QStringLiteral("49,90"));
    EXPECT_EQ(ci::planLabel(obj(R"({"name":"Open","duration_months":12,"price":399,"is_active":false})")),
              QStringLiteral("Open · Annuale · 399,00 € · non in vendita"));
    // Parts the plan does not give are left out of the label. A missing is_active does not mark
    // the plan as not for sale; an explicit false does.
    EXPECT_EQ(ci::planLabel(obj(R"({"name":"Open"})")), QStringLiteral("Open"));
    // Prices no cent count holds: a dash, never a wrapped figure; a duration beyond every month is no choice.
    struct Label {
        const char* plan;
        QString text;
    } hostile[] = {
        {R"({"name":"Open","price":1e300})", "Open · \u2014"},
        {R"({"name":"Open","price":-1e300})", "Open · \u2014"},
        {R"({"name":"Open","price":9223372036854775807})", "Open · \u2014"},
        {R"({"name":"Open","duration_months":1e300,"price":49})", "Open · 49,00 €"},
    };
    // The largest 64-bit whole number is a valid JSON price, but in cents it would need a hundred
    // times that range. The absurd duration, by contrast, only drops its own part of the label and
    // leaves the price in place.
    for (const Label& c : hostile) EXPECT_EQ(ci::planLabel(obj(c.plan)), c.text) << c.plan;
    // Read into an int, 1e300 is held at the largest int, because converting a double outside the
    // range of int is undefined behaviour in C++.
    EXPECT_EQ(ci::ImportPlanGroup::fromPreview(obj(R"({"duration_months":1e300})"), {}).durationMonths, std::numeric_limits<int>::max());
}

// The line for created clients appears even at zero, so the result is not an empty list. Every
// other line needs a count above zero and has its own singular and plural form.
TEST(ClientImportResult, LinesAppearOnlyWithSomethingToSay) {
    struct Case {
        const char* json;
        QStringList lines;
    } cases[] = {
        {"{}", {"0 clienti creati"}},
        {R"({"created":12,"updated":1,"skipped":2,"plans_created":[{}],"plans_linked":9,"errors":[{},{}]})",
         {"12 clienti creati", "1 già presente completato", "2 saltati (già presenti)", "1 piano nuovo, già nella lista piani",
          "9 abbonamenti collegati a un piano", "2 righe con errori"}},
        {R"({"created":3,"updated":4,"plans_created":[{},{}]})",
         {"3 clienti creati", "4 già presenti completati", "2 piani nuovi, già nella lista piani"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // plans_created and errors are arrays counted by their length, which is why empty objects
        // are enough here; created, updated, skipped and plans_linked are plain numbers.
        EXPECT_EQ(ci::resultLines(obj(c.json)), c.lines);
    }
}

// The people of a plan are listed by name as an Italian reader expects
// (accents and case beside their letter, never after "Z"), the rows
// without a name last.
TEST(ClientImportPlans, ThePeopleOfAPlanAreInTheLanguagesOrder) {
    // The nameless row is second in the file, so finding it last shows that the order comes from
    // sorting and not from the input.
    const ci::ImportPreview p = ci::ImportPreview::fromJson(obj(R"({
        "rows_preview":[
          {"row":2,"display_name":"Zeno","plan_key":"open"},
          {"row":3,"plan_key":"open"},
          {"row":4,"display_name":"Élodie","plan_key":"open"},
          {"row":5,"display_name":"elena","plan_key":"open"},
          {"row":6,"display_name":"Enrico","plan_key":"open"}
        ],
        "plans":[{"key":"open","name":"Open","price":50,"duration_months":1}]})"));
    const QList<ci::ImportPlanGroup> groups = ci::planGroups(p, {0, 1, 2, 3, 4}, true);
    ASSERT_EQ(groups.size(), 1);
    // A comparison by character code would give Enrico, Zeno, elena, Élodie, because capitals come
    // before small letters and É after both. Here the letters decide first: "el" comes before
    // "en", and within "el" the third letter puts elena before Élodie.
    EXPECT_EQ(groups.at(0).clients, (QStringList{"elena", "Élodie", "Enrico", "Zeno", "—"}));
}

}  // namespace client_import_test
