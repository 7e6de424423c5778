// What OwnerService answers for the replies it gets: result shapes, the files
// it reads as bytes, the membership-card CSV with its count headers and the
// multipart import.
#include "services/owner_service_fixture.h"

#include "core/json.h"

#include <QJsonArray>

using ownersvc::OwnerServiceTest;
using testsupport::run;

namespace ownertest {

// Feeds the owner service prepared replies and checks what each call returns, or which exception
// it throws. A test first installs the reply for all requests, then runs calls against it, so a
// reply stays in force until the next one is installed. Wrong JSON shapes are expected as
// JsonTypeError and HTTP error statuses as HttpError. The request side is read back from the
// backend's record of requests. This helper sends a body byte for byte with status 200, which also
// allows JSON that is not an object or an array, such as a bare null.
fake::Reply raw(const QByteArray& body, const QByteArray& contentType = "application/json") {
    return fake::Reply::text(body, 200, contentType);
}

}  // namespace ownertest

using ownertest::raw;

TEST_F(OwnerServiceTest, ResultsFollowTheShapeRuleOfEachCall) {
    // Texts and counts read out of a reply object.
    const struct {
        const char* body;
        // An empty QString stands for a call that succeeds without a code: null and a missing key
        // both read as empty text, while a number is refused and not converted.
        std::optional<QString> code;  // none: the call fails on the shape
    } codes[] = {{R"({"gym_code": "MOVA12"})", QStringLiteral("MOVA12")},
                 {R"({"gym_code": null})", QString()},
                 {R"({})", QString()},
                 {R"({"gym_code": 12})", std::nullopt},
                 {R"(["MOVA12"])", std::nullopt}};
    for (const auto& c : codes) {
        SCOPED_TRACE(c.body);
        // Has to come before the call, which would otherwise get the reply of the row before.
        answerAllWith(raw(c.body));
        if (c.code) EXPECT_EQ(run(role->getGymCode()), *c.code);
        else EXPECT_TRUE(clientsvc::failureOf<json::JsonTypeError>([&] { run(role->getGymCode()); }));
    }
    const struct {
        const char* body;
        // A fraction is cut off, so 12.9 reads as 12. Null and a missing key read as 0, but the
        // text "12" is refused and not parsed.
        std::optional<qint64> balance;
    } balances[] = {{R"({"balance": 12.9})", 12}, {R"({})", 0}, {R"({"balance": null})", 0}, {R"({"balance": "12"})", std::nullopt}};
    for (const auto& c : balances) {
        SCOPED_TRACE(c.body);
        answerAllWith(raw(c.body));
        if (c.balance) EXPECT_EQ(run(role->getGymPointsBalance()), *c.balance);
        else EXPECT_TRUE(clientsvc::failureOf<json::JsonTypeError>([&] { run(role->getGymPointsBalance()); }));
    }

    // A map where a map is due; an empty map where the call tolerates anything.
    answerAll(QJsonArray{QJsonObject{{"monthly_revenue", 1}}});
    // The list does hold a fitting map, yet the call does not unwrap it.
    EXPECT_TRUE(clientsvc::failureOf<json::JsonTypeError>([&] { run(role->getDashboardBundle()); }));
    // A 204 has no body. Deleting and updating accept that as an empty map, while creating plan
    // templates needs a real map and fails on the same reply.
    answerAllWith(fake::Reply::empty(204));
    EXPECT_EQ(run(role->deleteGym(QStringLiteral("g2"))), QJsonObject());
    EXPECT_EQ(run(role->updatePlan(QStringLiteral("p1"), QJsonObject{{"is_active", false}})), QJsonObject());
    EXPECT_EQ(run(role->updateOffer(QStringLiteral("of-1"), QJsonObject{{"is_active", false}})), QJsonObject());
    EXPECT_TRUE(clientsvc::failureOf<json::JsonTypeError>([&] { run(role->createPlanTemplates()); }));

    // Lists: strict, tolerant, under a key, nulls and mixed elements.
    const QJsonArray mixed{QJsonObject{{"id", "a"}}, 3, QJsonValue(), QJsonObject{{"id", "b"}}};
    answerAll(mixed);
    EXPECT_EQ(run(role->getFacilityInside(QStringLiteral("f-1"))).size(), 2);
    EXPECT_TRUE(clientsvc::failureOf<json::JsonTypeError>([&] { run(role->getActivityTypes()); }));
    EXPECT_TRUE(clientsvc::failureOf<json::JsonTypeError>([&] { run(role->getFacilitiesFlat()); }));
    EXPECT_EQ(run(role->getFacilityAvailability(QStringLiteral("f-1"))), mixed);  // as received
    // Null is a separate case from a bad element: getFacilitiesFlat refuses the mixed list above
    // but takes null for an empty list, whereas getFacilities refuses null.
    answerAllWith(raw("null"));
    EXPECT_TRUE(run(role->getFacilitiesFlat()).isEmpty());
    EXPECT_TRUE(run(role->getFacilityInside(QStringLiteral("f-1"))).isEmpty());
    EXPECT_TRUE(clientsvc::failureOf<json::JsonTypeError>([&] { run(role->getFacilities(QStringLiteral("at-1"))); }));
    // One reply serves three readers: receipts are found under their key, pipeline clients need a
    // bare list and refuse the map, and pending challenges take their missing key for an empty
    // list.
    answerAll(QJsonObject{{"receipts", QJsonArray()}});
    EXPECT_TRUE(run(role->getReceipts()).isEmpty());
    EXPECT_TRUE(clientsvc::failureOf<json::JsonTypeError>([&] { run(role->getPipelineClients(QStringLiteral("new"))); }));
    EXPECT_TRUE(run(role->getGymChallengePending()).isEmpty());
    // Now the key is there with a number under it, which is refused, unlike a missing key.
    answerAll(QJsonObject{{"requests", 3}});
    EXPECT_TRUE(clientsvc::failureOf<json::JsonTypeError>([&] { run(role->getGymChallengePending()); }));
    answerAll(QJsonObject{{"challenges", QJsonArray{QJsonObject{{"id", "ch-1"}}, QJsonObject{{"id", "ch-2"}}}}});
    EXPECT_EQ(run(role->getAdminGymChallenges()).size(), 2);

    // Errors reach the caller as the HTTP client's.
    answerAll(QJsonObject{{"detail", "Il piano ha abbonamenti attivi"}}, 409);
    EXPECT_TRUE(clientsvc::failureOf<http::HttpError>([&] { run(role->deletePlan(QStringLiteral("p1"), false)); }));
}

TEST_F(OwnerServiceTest, FilesArriveAsBytesWithTheirContentType) {
    // The four high bytes are not valid UTF-8, so decoding the file to text on the way would
    // change it and fail the comparison.
    const QByteArray pdf = QByteArray("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<<>>\nendobj\ntrailer\n<<>>\n%%EOF\n");
    answerAllWith(raw(pdf, "application/pdf"));
    const http::BytesReply receipt = run(role->getReceiptPdfBytes(QStringLiteral("pay-1")));
    EXPECT_EQ(receipt.bytes, pdf);
    EXPECT_EQ(receipt.mimeType(), QStringLiteral("application/pdf"));
    EXPECT_EQ(backend.requests().last().header("accept"), QByteArray("*/*"));

    // An empty file is a valid answer here, unlike for the CSV export in the next test.
    answerAllWith(fake::Reply::empty(200));
    EXPECT_TRUE(run(role->getReceiptPdfBytes(QStringLiteral("pay-1"))).bytes.isEmpty());

    // Bytes that happen to be JSON stay bytes.
    const QByteArray sheet = QByteArray("PK\x03\x04") + QByteArray(200, '\x01');
    answerAllWith(raw(sheet, "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet; charset=binary"));
    const http::BytesReply xlsx = run(role->fiscalExportXlsx(QDate(2026, 2, 1), QDate(2026, 2, 28)));
    EXPECT_EQ(xlsx.bytes, sheet);
    // The content type was sent with a charset parameter; mimeType() gives only the part before
    // the semicolon.
    EXPECT_EQ(xlsx.mimeType(), QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"));

    // An error's JSON body must not be handed over as if it were the file.
    answerAll(QJsonObject{{"detail", "Nessun pagamento"}}, 404);
    EXPECT_TRUE(clientsvc::failureOf<http::HttpError>([&] { run(role->getReceiptPdfBytes(QStringLiteral("nope"))); }));
}

TEST_F(OwnerServiceTest, MembershipCardExportReadsItsCountHeaders) {
    const QByteArray csv = "codice_fiscale;nome;cognome\nRSSGLI90A41F205X;Giulia;Rossi\n";
    const struct {
        const char* name;
        QList<QPair<QByteArray, QByteArray>> headers;
        // Expected counts. A missing header and one that is not an integer both give 0, so "12a"
        // does not become 12, nor "3.5" 3. The mixed case in the second row shows that names match
        // regardless of case.
        int rows, incomplete;
    } cases[] = {
        {"no count headers", {}, 0, 0},
        {"both counts", {{"X-Tesseramento-Rows", "120"}, {"x-tesseramento-incomplete", "7"}}, 120, 7},
        {"a count that is not an integer", {{"x-tesseramento-rows", "12a"}, {"x-tesseramento-incomplete", "3.5"}}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake::Reply reply = raw(csv, "text/csv; charset=utf-8");
        // Headers go on before answerAllWith, because its handler keeps its own copy of the reply
        // and would not see later changes.
        for (const auto& [name, value] : c.headers) reply.withHeader(name, value);
        answerAllWith(reply);
        const TesseramentoCsvDownload download =
            run(role->tesseramentoExportCsv(QStringLiteral("CSEN"), QStringLiteral("all")));
        // The bytes stay whole even when a count header is unreadable.
        EXPECT_EQ(download.bytes, csv);
        EXPECT_EQ(download.rows, c.rows);
        EXPECT_EQ(download.incomplete, c.incomplete);
    }
    // Without a body the export fails, even though the status is 200.
    answerAllWith(fake::Reply::empty(200));
    EXPECT_TRUE(clientsvc::failureOf<json::JsonTypeError>(
        [&] { run(role->tesseramentoExportCsv(QStringLiteral("CSEN"), QStringLiteral("all"))); }));
}

TEST_F(OwnerServiceTest, MembershipCardImportSendsOneFilePartWithoutAType) {
    const QByteArray csv = "codice_fiscale;tessera\nRSSGLI90A41F205X;CSEN-0001\n";
    answerAll(QJsonObject{{"imported", 1}, {"skipped", 0}});
    EXPECT_EQ(run(role->tesseramentoImportCsv(csv, QStringLiteral("tesserati marzo.csv"))),
              (QJsonObject{{"imported", 1}, {"skipped", 0}}));
    // The last recorded request is the upload made just above, so no other call may come between
    // them.
    const fake::RecordedRequest r = backend.requests().last();
    EXPECT_EQ(r.method, QStringLiteral("POST"));
    EXPECT_EQ(r.path, QStringLiteral("/api/owner/tesseramento/import-csv"));
    const QByteArray type = r.header("content-type").value_or(QByteArray());
    // The boundary is cut out of this header next, so a different type has to stop the test. The
    // first equals sign is the one after the word boundary.
    ASSERT_TRUE(type.startsWith("multipart/form-data; boundary=")) << type.toStdString();
    const QByteArray boundary = type.mid(type.indexOf('=') + 1);
    // Each part opens with the boundary and a line break. The closing boundary is followed by two
    // dashes instead, so it is not counted.
    EXPECT_EQ(r.body.count(QByteArray("--" + boundary + "\r\n")), 1);  // one part
    EXPECT_TRUE(r.body.contains(
        QByteArray("Content-Disposition: form-data; name=\"file\"; filename=\"tesserati marzo.csv\"\r\n\r\n" + csv + "\r\n")));
    // Looks at the body alone; the request's own content type is a header and was checked above.
    EXPECT_FALSE(r.body.contains("Content-Type:"));
    // Sent through the REST client like every other call: the session and the gym go with it.
    EXPECT_EQ(r.header("authorization").value_or(QByteArray()).left(7), QByteArray("Bearer "));
    // The gym the fixture signs in to, which this test leaves unchanged.
    EXPECT_EQ(r.header("x-gym-id"), QByteArray("g1"));
}
