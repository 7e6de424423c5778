// What TrainerService answers for the replies it gets, the failures it
// explains, the exercise video upload and the library wipe's password.
#include "services/trainer_service_fixture.h"

#include "core/json.h"
#include "services/api_client.h"
#include "services/upload_service.h"

#include <QJsonArray>

using clientsvc::idsOf;
using testsupport::run;
using trainersvc::TrainerServiceTest;

namespace {

// True when the call fails with an E. The caught error is dropped, so tests that care about the
// text use serviceErrorOf instead.
template <typename E, typename F>
bool failsWith(F&& f) {
    return clientsvc::failureOf<E>(std::forward<F>(f)).has_value();
}

}  // namespace

TEST_F(TrainerServiceTest, SettingsAnswerTheBackendsValueElseTheOneSent) {
    const struct {
        const char* name;
        // An empty optional stands for a setting that the caller does not send.
        std::optional<bool> ask;
        std::optional<bool> enabled;
        QJsonObject reply;
        // The result lists enabled first, while the call takes ask first. A value comes from the
        // reply, else from the call, else from a default: with neither given, enabled is false and
        // ask is true, hence {false, true} in the second case.
        TrainerService::ShareExercises expected;
    } cases[] = {
        {"only ask, empty reply", false, std::nullopt, {}, {false, false}},
        {"neither, empty reply", std::nullopt, std::nullopt, {}, {false, true}},
        {"the backend's values win", true, true, QJsonObject{{"enabled", false}, {"ask", false}}, {false, false}},
        {"enabled sent, ask from the backend", std::nullopt, true, QJsonObject{{"ask", false}}, {true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answerAll(c.reply);
        EXPECT_EQ(run(trainer->setShareExercises(c.ask, c.enabled)), c.expected);
    }
    answerAll(QJsonObject());
    EXPECT_TRUE(run(trainer->setViewAllClients(true)));
    answerAll(QJsonObject{{"enabled", false}});
    EXPECT_FALSE(run(trainer->setViewAllClients(true)));
    // A value that is present but of the wrong type is an error; it does not fall back to the
    // value sent, as a missing one does.
    answerAll(QJsonObject{{"enabled", "yes"}});
    EXPECT_TRUE(failsWith<json::JsonTypeError>([&] { run(trainer->setViewAllClients(true)); }));
    // The number 1 is not taken as true either.
    answerAll(QJsonObject{{"ask", 1}});
    EXPECT_TRUE(failsWith<json::JsonTypeError>([&] { run(trainer->setShareExercises(true)); }));
}

TEST_F(TrainerServiceTest, RepliesTakeTheShapeOfTheirMethod) {
    const QJsonObject member{{"id", "c1"}};
    // The key "altro" is not one of the three groups and is dropped, while the two groups the
    // reply lacks still appear, as empty lists. Callers can therefore look up each group without
    // testing for it first.
    answerAll(QJsonObject{{"attivi", QJsonArray{member}}, {"altro", QJsonArray{member}}});
    const auto stats = run(trainer->getMyClientStatMembers());
    EXPECT_EQ(stats.keys(), (QList<QString>{"allenati", "attivi", "attuali"}));
    EXPECT_TRUE(stats.value("attuali").isEmpty());
    EXPECT_TRUE(stats.value("allenati").isEmpty());
    EXPECT_EQ(idsOf(stats.value("attivi")), QStringList{"c1"});
    // The list itself is fine here, but its element is a number where a member object is needed.
    answerAll(QJsonObject{{"attuali", QJsonArray{3}}});
    EXPECT_TRUE(failsWith<json::JsonTypeError>([&] { run(trainer->getMyClientStatMembers()); }));

    // An object that holds only a title gives both showcase calls an empty result rather than an
    // error.
    answerAll(QJsonObject{{"title", "x"}});
    EXPECT_TRUE(run(trainer->getTrainerShowcase(QStringLiteral("t1"))).isEmpty());
    EXPECT_TRUE(run(trainer->setMyShowcase({})).isEmpty());

    // The assigned split: null is "none", an object is kept, anything else is a type error.
    answerAll(QJsonValue(QJsonValue::Null));
    EXPECT_FALSE(run(trainer->getClientAssignedSplit(QStringLiteral("c1"))).has_value());
    answerAll(QJsonObject{{"name", "PPL"}});
    EXPECT_EQ(run(trainer->getClientAssignedSplit(QStringLiteral("c1")))->value("name"), QJsonValue("PPL"));
    // Even an empty array is a type error: only null means that no split is assigned.
    answerAll(QJsonArray());
    EXPECT_TRUE(failsWith<json::JsonTypeError>([&] { run(trainer->getClientAssignedSplit(QStringLiteral("c1"))); }));

    // Assigning a split takes a reply of any shape.
    for (const QJsonValue& body : {QJsonValue(QJsonArray{1}), QJsonValue(QJsonValue::Null)}) {
        answerAll(body);
        // A reply that is not an object turns into an empty object, so a successful assignment is
        // not reported as failed because of its body.
        EXPECT_TRUE(run(trainer->assignSplit(QJsonObject{{"split_id", "ts-1"}})).isEmpty());
    }
    answerAll(QJsonObject{{"assigned_split", "PPL"}});
    EXPECT_EQ(run(trainer->assignSplit(QJsonObject())).value("assigned_split"), QJsonValue("PPL"));

    // Course exercises: only those of type "Course", in order; a non-object element fails.
    answerAll(QJsonArray{QJsonObject{{"id", "a"}, {"type", "Course"}}, QJsonObject{{"id", "b"}, {"type", "Compound"}},
                         QJsonObject{{"id", "c"}, {"type", "Course"}}});
    EXPECT_EQ(idsOf(run(trainer->getCourseExercises())), (QStringList{"a", "c"}));
    // The type is compared with its case, so "course" is filtered out without an error.
    answerAll(QJsonArray{QJsonObject{{"id", "b"}, {"type", "course"}}});
    EXPECT_TRUE(run(trainer->getCourseExercises()).isEmpty());
    answerAll(QJsonArray{QJsonObject{{"id", "a"}, {"type", "Course"}}, "x"});
    EXPECT_TRUE(failsWith<json::JsonTypeError>([&] { run(trainer->getCourseExercises()); }));

    // Lists of objects reject other elements; reply arrays are kept as they are.
    answerAll(QJsonArray{QJsonObject{{"id", 1}}, 2});
    EXPECT_TRUE(failsWith<json::JsonTypeError>([&] { run(trainer->getWorkouts()); }));
    EXPECT_EQ(run(trainer->getClientNotes(QStringLiteral("c1"))).size(), 2);
    answerAll(QJsonObject());
    EXPECT_TRUE(failsWith<json::JsonTypeError>([&] { run(trainer->getClientWorkoutLog(QStringLiteral("c1"))); }));
    // The same empty object that fails as a workout log is a valid profile, since its fields may
    // be missing. An array in its place is refused below.
    EXPECT_NO_THROW(run(trainer->getTrainerData()));
    answerAll(QJsonArray());
    EXPECT_TRUE(failsWith<json::JsonTypeError>([&] { run(trainer->getTrainerData()); }));
}

TEST_F(TrainerServiceTest, AccountChangesSurfaceTheBackendsExplanation) {
    TrainerService::AccountChanges changes;
    changes.email = QStringLiteral("nuova@example.com");
    const struct {
        const char* name;
        fake::Reply reply;
        // Also selects the check in the loop: a text expects a TrainerServiceError with exactly
        // that message, an empty one expects the HttpError to come through. A detail of 42 is
        // turned into the text "42"; an empty or null detail explains nothing and counts as none.
        QString message;  // the TrainerServiceError's; empty: the HTTP error itself
    } cases[] = {
        {"a detail", fake::Reply::detail(400, QStringLiteral("Password attuale errata")), "Password attuale errata"},
        {"a detail that is a number", fake::Reply::json(QJsonObject{{"detail", 42}}, 409), "42"},
        {"an empty detail", fake::Reply::detail(500, QString()), {}},
        {"a null detail", fake::Reply::json(QJsonObject{{"detail", QJsonValue::Null}}, 400), {}},
        {"no JSON", fake::Reply::text("Bad gateway", 502), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reply is copied into the handler, which stays installed after this pass of the loop
        // has ended.
        backend.setHandler([reply = c.reply](const fake::RecordedRequest&) -> std::optional<fake::Reply> { return reply; });
        if (c.message.isEmpty()) {
            EXPECT_TRUE(failsWith<http::HttpError>([&] { run(trainer->updateAccount(QStringLiteral("x"), changes)); }));
        } else {
            EXPECT_EQ(serviceErrorOf(trainer->updateAccount(QStringLiteral("x"), changes)), c.message);
        }
    }
}

TEST_F(TrainerServiceTest, ScreenshotScanFailuresNameTheStatus) {
    const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a") + QByteArray(32, 'p');
    const struct {
        const char* name;
        fake::Reply reply;
        // The status is part of the text in all cases. The dash and the detail follow only when
        // the reply has a detail to show, so a null detail or a body that is not JSON leaves the
        // status alone.
        QString message;
    } cases[] = {
        {"too many scans", fake::Reply::detail(429, QStringLiteral("Troppe scansioni, riprova tra un minuto")),
         QStringLiteral("scan failed status code of 429 \u2014 Troppe scansioni, riprova tra un minuto")},
        {"not JSON", fake::Reply::text("oops", 500), QStringLiteral("scan failed status code of 500")},
        {"a null detail", fake::Reply::json(QJsonObject{{"detail", QJsonValue::Null}}, 422),
         QStringLiteral("scan failed status code of 422")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend.setHandler([reply = c.reply](const fake::RecordedRequest&) -> std::optional<fake::Reply> { return reply; });
        EXPECT_EQ(serviceErrorOf(trainer->scanWorkoutScreenshot(png, QStringLiteral("image/png"), QStringLiteral("s.png"))),
                  c.message);
    }

    // A workout read from the picture; the file goes as the form field "file".
    answerAll(QJsonObject{{"title", "Push day"}});
    // The failed scans above were recorded too; without this the count of one request below would
    // not hold.
    backend.clearRequests();
    EXPECT_EQ(run(trainer->scanWorkoutScreenshot(png, QStringLiteral("image/png"), QStringLiteral("s.png"))).value("title"),
              QJsonValue("Push day"));
    ASSERT_EQ(backend.requests().size(), 1);
    EXPECT_EQ(backend.requests().first().path, QStringLiteral("/api/trainer/workouts/scan-screenshot"));
    EXPECT_TRUE(backend.requests().first().body.contains("name=\"file\"; filename=\"s.png\""));

    // A content type that is not one fails before anything is sent.
    backend.clearRequests();
    // The line break would end the file part's Content-Type header and begin another one, so the
    // value is refused while the request is being built. The empty request list proves that the
    // check comes before the sending.
    EXPECT_TRUE(failsWith<std::invalid_argument>(
        [&] { run(trainer->scanWorkoutScreenshot(png, QStringLiteral("image/png\r\nX-Evil: 1"), QStringLiteral("s.png"))); }));
    EXPECT_TRUE(backend.requests().isEmpty());
}

TEST_F(TrainerServiceTest, ScreenshotScanWaits150sForTheReply) {
    // The request is accepted but not answered, which leaves the receive time-out as the only way
    // for the scan to end.
    backend.script(QStringLiteral("POST"), QStringLiteral("/api/trainer/workouts/scan-screenshot"), fake::Reply::silent());
    bool receiving = false;
    QObject ctx;
    // The flag latches: once the receiving phase has been seen it stays true, whatever phase is
    // reported next. ctx is declared after the flag, so the connection is gone before the flag is.
    QObject::connect(&api->httpClient(), &http::HttpClient::requestPhase, &ctx,
                     [&receiving](const QString&, http::Phase p) { receiving = receiving || p == http::Phase::receiving; });
    testsupport::Pending<QJsonObject> scan;
    testsupport::start(trainer->scanWorkoutScreenshot("bytes", QStringLiteral("image/jpeg"), QStringLiteral("s.jpg")), scan);
    // The virtual clock may move only once the client is waiting for the reply; time that passes
    // earlier would not count towards the receive time-out.
    ASSERT_TRUE(testsupport::waitUntil([&] { return receiving; }));
    // Stops one second short of the limit. The events are then processed so that a time-out that
    // fired too early would show up as a finished scan.
    clock.advance(TrainerService::kScanReceiveTimeoutMs - 1000);
    QCoreApplication::processEvents();
    EXPECT_FALSE(scan.done);
    clock.advance(1000);
    ASSERT_TRUE(testsupport::waitUntil([&] { return scan.done; }));
    try {
        std::rethrow_exception(scan.error);
    } catch (const TrainerServiceError& e) {
        // No reply arrived, so there is no HTTP status and the text carries 0.
        EXPECT_EQ(e.message(), QStringLiteral("scan failed status code of 0"));
    } catch (...) {
        ADD_FAILURE() << "a time-out must fail with the scan text";
    }
}

TEST_F(TrainerServiceTest, DeletingTheLibrarySendsThePasswordOnceAndNeverLogsIt) {
    const QString password = QStringLiteral("S3gret0-Marco!");
    // Installed before the first call, so that the checks at the end cover the log lines of the
    // whole test.
    testsupport::LogCapture log;

    const struct {
        QJsonObject reply;
        // A missing or null count reads as 0, and the JSON number 12.0 as the integer 12.
        int deleted;
    } counts[] = {{QJsonObject{{"deleted", 12.0}}, 12}, {QJsonObject(), 0}, {QJsonObject{{"deleted", QJsonValue::Null}}, 0}};
    for (const auto& c : counts) {
        answerAll(c.reply);
        backend.clearRequests();
        EXPECT_EQ(run(trainer->deleteAllWorkouts(password)), c.deleted);
        ASSERT_EQ(backend.requests().size(), 1);
        // The typed password goes once, as "password"; it is not sent again as a user name.
        EXPECT_EQ(backend.requests().first().jsonObject(), (QJsonObject{{"password", password}}));
        EXPECT_EQ(backend.requests().first().body.count(password.toUtf8()), 1);
    }
    // A count sent as text is not converted, although it holds digits.
    answerAll(QJsonObject{{"deleted", "12"}});
    EXPECT_TRUE(failsWith<json::JsonTypeError>([&] { run(trainer->deleteAllWorkouts(password)); }));

    // A refusal carries the backend's text; other failures stay HTTP errors.
    backend.setHandler([](const fake::RecordedRequest&) -> std::optional<fake::Reply> {
        return fake::Reply::detail(403, QStringLiteral("Password errata"));
    });
    EXPECT_EQ(serviceErrorOf(trainer->deleteAllWorkouts(password)), QStringLiteral("Password errata"));
    backend.setHandler([](const fake::RecordedRequest&) -> std::optional<fake::Reply> { return fake::Reply::text("x", 500); });
    EXPECT_TRUE(failsWith<http::HttpError>([&] { run(trainer->deleteAllWorkouts(password)); }));

    // Against the demo gym: the demo trainer's password empties the library.
    backend.setHandler({});
    EXPECT_EQ(serviceErrorOf(trainer->deleteAllWorkouts(password)), QStringLiteral("Password errata"));
    // The refused attempt just above must have deleted nothing, otherwise fewer than the full 120
    // workouts would be counted here.
    EXPECT_EQ(run(trainer->deleteAllWorkouts(QStringLiteral("demo1234"))), 120);
    EXPECT_TRUE(run(trainer->getWorkouts()).isEmpty());

    // Must hold first: with an empty log the two checks below would pass without proving anything.
    EXPECT_FALSE(log.lines().isEmpty());  // the failures above were logged
    EXPECT_FALSE(log.joined().contains(password));
    EXPECT_FALSE(log.joined().contains(QStringLiteral("demo1234")));
}

TEST_F(TrainerServiceTest, ExerciseVideoIsStoredThenRegistered) {
    const struct {
        const char* fileName;
        // The extension is put in lower case, and a name without one is treated as mp4. An m4v
        // file keeps its extension but is sent as video/mp4.
        const char* ext;
        const char* contentType;
    } cases[] = {
        {"squat.MOV", "mov", "video/quicktime"},
        {"squat", "mp4", "video/mp4"},
        {"squat.m4v", "m4v", "video/mp4"},
        {"clip.webm", "webm", "video/webm"},
    };
    // Only the final registration is answered here. Returning nullopt leaves the other requests to
    // the fake backend, so the signing and the storing run as usual.
    backend.setHandler([](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
        if (r.path == QLatin1String("/api/exercises/own-1/video/complete")) return fake::Reply::json(QJsonObject{{"video_url", "/v.mp4"}});
        return std::nullopt;
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        // Each case expects exactly one signing and one registration, so the requests of the case
        // before must go.
        backend.clearRequests();
        EXPECT_EQ(run(trainer->uploadExerciseVideo(QStringLiteral("own-1"), QByteArray(256, 'v'), QString::fromLatin1(c.fileName)))
                      .value("video_url"),
                  QJsonValue("/v.mp4"));
        const auto asked = backend.requests(QStringLiteral("POST"), QStringLiteral("/api/uploads/signed-url"));
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked.first().jsonObject().value("kind"), QJsonValue("exercise_video"));
        EXPECT_EQ(asked.first().jsonObject().value("ext"), QJsonValue(QString::fromLatin1(c.ext)));
        bool put = false;
        // The object's name within the bucket is not known to the test, so the upload is
        // recognised by its method and the start of its path.
        for (const auto& r : backend.requests())
            if (r.method == QLatin1String("PUT") && r.path.startsWith(QLatin1String("/storage/v1/object/upload/sign/exercise-videos/"))) {
                put = true;
                EXPECT_EQ(r.header("content-type").value_or(QByteArray()), QByteArray(c.contentType));
            }
        EXPECT_TRUE(put);
        const auto completed = backend.requests(QStringLiteral("POST"), QStringLiteral("/api/exercises/own-1/video/complete"));
        ASSERT_EQ(completed.size(), 1);
        // The registration names the stored object and nothing else. Its path must end in the
        // extension that was asked for, which ties it to the file just uploaded.
        EXPECT_EQ(completed.first().jsonObject().keys(), QStringList{"object_path"});
        EXPECT_TRUE(completed.first().jsonObject().value("object_path").toString().endsWith(QLatin1Char('.') + QLatin1String(c.ext)));
    }

    // A storage that refuses the file: the exercise is not told.
    backend.clearRequests();
    // Both upload routes are refused, since a multipart upload that still worked could store the
    // file after the signed one failed.
    backend.script(QStringLiteral("POST"), QStringLiteral("/api/uploads/signed-url"), fake::Reply::detail(500, QStringLiteral("down")));
    backend.script(QStringLiteral("POST"), QStringLiteral("/api/uploads/multipart"), fake::Reply::detail(500, QStringLiteral("down")));
    // The kind of error is left open; what matters is the count below. Registering before the file
    // is stored would leave the exercise pointing at a video that does not exist.
    EXPECT_ANY_THROW(run(trainer->uploadExerciseVideo(QStringLiteral("own-1"), QByteArray(256, 'v'), QStringLiteral("a.mp4"))));
    EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/api/exercises/own-1/video/complete")), 0);
}
