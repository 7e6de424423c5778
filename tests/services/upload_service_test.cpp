/*
 * Drives UploadService against a fake backend that plays both the API and the storage. An upload
 * first asks the API for a signed URL, then PUTs the bytes there through a separate storage
 * client, and may fall back to a multipart POST to the API when that route fails. The tests read
 * the recorded requests to see which route was taken, fetch the stored bytes back through their
 * public URL, and use a watch on the storage client for its options and progress. Time is moved by
 * hand, so timeouts are exact and need no real waiting.
 */
#include "services/upload_service.h"

#include "core/http_client.h"
#include "core/prefs.h"
#include "services/api_client.h"
#include "services/storage_service.h"
#include "support/backend_test.h"
#include "support/fake_gym.h"
#include "support/memory_secure_store.h"
#include "support/test_util.h"

#include <QJsonObject>
#include <gtest/gtest.h>

using testsupport::Pending;
using testsupport::run;

namespace {

// The two routes are told apart by these paths: the first is asked on each upload through
// uploadToStorage, the second is hit when it falls back.
const QString kUploadSignedUrlPath = QStringLiteral("/api/uploads/signed-url");
const QString kUploadMultipartPath = QStringLiteral("/api/uploads/multipart");

// The length is given explicitly, so the array's size does not depend on where a zero byte would
// end the literal.
const QByteArray kUploadPngMagic("\x89PNG\r\n\x1a\n", 8);
const QByteArray kUploadJpegMagic("\xFF\xD8\xFF\xE0", 4);

// Makes a body that opens with the given signature and is filled up to the wanted size. A size
// smaller than the signature returns the signature whole, not cut.
QByteArray uploadImageBytes(const QByteArray& magic, qsizetype size) {
    QByteArray bytes = magic;
    bytes.reserve(size);
    // The filler depends on the position and repeats every 23 bytes, so lost or shifted data shows
    // in a comparison. After an 8-byte signature it starts at 'a' + 8, which is 'i'.
    for (qsizetype i = magic.size(); i < size; ++i) bytes.append(char('a' + i % 23));
    return bytes;
}

// What one storage client was made with, and where its requests are on the wire.
struct StorageWatch {
    // One entry per storage client made, so the size of the list also tells how many were created.
    QList<http::BaseOptions> options;
    QList<size_t> interceptorCounts;
    // Phases of storage clients alone; requests of the API client do not appear here, so a phase
    // found in this list belongs to a PUT to storage.
    QList<http::Phase> phases;
    // Context object of the connections: when the watch is destroyed they are cut, and a late
    // signal cannot write into a dead list.
    QObject ctx;

    // Replaces whatever callback the service had. The callback keeps a pointer to this watch, so
    // the watch must outlive the uploads made while it is attached.
    void attach(UploadService& service) {
        service.onStorageClient = [this](http::HttpClient& client) {
            options.append(client.options());
            // Copied at the moment of the callback, because the client may be gone by the time the
            // test looks.
            interceptorCounts.append(client.interceptors().size());
            QObject::connect(&client, &http::HttpClient::requestPhase, &ctx,
                             [this](const QString&, http::Phase p) { phases.append(p); });
        };
    }
};

class UploadServiceTest : public testsupport::BackendTest {
protected:
    // Builds the chain from the bottom up, since each object is constructed from the one before
    // it: preferences, token storage, API client, upload service.
    void SetUp() override {
        BackendTest::SetUp();
        // A fatal failure in the base set-up returns from that function but does not stop this
        // one, so it has to be checked before the backend is used.
        if (HasFatalFailure()) return;
        backend.loadDemoData();
        prefs = std::make_unique<core::Prefs>(testsupport::freshDir(QStringLiteral("prefs")) + QStringLiteral("/p.ini"));
        storage = std::make_unique<StorageService>(secure, *prefs);
        // The token is issued by the same fake gym that will receive it, and is saved before any
        // call so that the signed-URL request can carry an authorization header.
        run(storage->saveToken(backend.gym().issueToken(QStringLiteral("demo.client"))));
        // The client gets the test clock, the one that clock.advance() moves.
        api = std::make_unique<ApiClient>(*storage, &clock);
        service = std::make_unique<UploadService>(*api);
        watch.attach(*service);
    }
    // Takes down the users before what they use: the service refers to the API client, and both go
    // before the base class dismantles the backend.
    void TearDown() override {
        service.reset();
        api.reset();
        BackendTest::TearDown();
    }

    // Counts by path prefix, so a PUT sent to a scripted address such as "/blob/put" is not
    // included and has to be counted separately.
    QList<fake::RecordedRequest> storagePuts() const {
        QList<fake::RecordedRequest> puts;
        for (const auto& r : backend.requests())
            if (r.method == QLatin1String("PUT") && r.path.startsWith(QLatin1String("/storage/"))) puts.append(r);
        return puts;
    }
    // The stored file behind a public URL, read back from the fake storage.
    QByteArray readBack(const QString& publicUrl) {
        // A bare client with no base URL and no session: the public URL must be absolute and
        // readable without logging in.
        http::HttpClient reader(http::BaseOptions{}, &clock);
        auto o = reader.makeRequest(QStringLiteral("GET"), publicUrl);
        // Asks for raw bytes, so the body is not decoded as text or JSON before the comparison.
        o.responseType = http::ResponseType::bytes;
        return run(reader.fetch(o)).bytes;
    }
    // Turns a stored exception back into a typed one. The pointer must not be null, so callers
    // assert the error first; an exception of another type passes through and fails the test.
    static http::HttpError httpErrorOf(const std::exception_ptr& e) {
        try {
            std::rethrow_exception(e);
        } catch (const http::HttpError& err) {
            return err;
        }
    }

    testsupport::MemorySecureStore secure;
    std::unique_ptr<core::Prefs> prefs;
    std::unique_ptr<StorageService> storage;
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<UploadService> service;
    StorageWatch watch;
};

}  // namespace

// The limits are checked both on the plain function and on the options built from it, so the two
// cannot drift apart.
TEST(UploadServiceTimeouts, SendTimeOutGrowsWithTheSize) {
    struct Case {
        qint64 bytes;
        int expectedMs;
    };
    // The rows fit one second for each 51'200 bytes, rounded up and held between 90 s and 900 s.
    // So 4'608'000 bytes are exactly 90 s, one byte more makes 91 s, and 10'000'000 / 51'200 =
    // 195.3 gives 196 s. At 46'080'000 the upper limit is reached, and 100'000'000 stays there.
    const Case cases[] = {
        {0, 90'000},          {1'000'000, 90'000},     {1'048'576, 90'000},    {4'608'000, 90'000},
        {4'608'001, 91'000},  {10'000'000, 196'000},   {46'080'000, 900'000},  {100'000'000, 900'000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UploadService::sendTimeoutMsFor(c.bytes), c.expectedMs) << c.bytes;
        const http::BaseOptions o = UploadService::storageClientOptions(c.bytes);
        EXPECT_EQ(o.sendTimeoutMs, c.expectedMs);
        EXPECT_EQ(o.receiveTimeoutMs, 30'000);
        EXPECT_EQ(o.connectTimeoutMs, 0);
        // No base URL, because the signed address is already complete.
        EXPECT_TRUE(o.baseUrl.isEmpty());
    }
}

// The type is decided in order: a given type that is not an image stands, apart from the generic
// octet-stream; otherwise recognised bytes win, then the given image type, then the extension,
// then octet-stream.
TEST(UploadServiceContentTypes, RealImageTypeFromTheBytesOrTheName) {
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* given;
        const char* ext;
        const char* expected;
    };
    // The WebP and HEIC signatures contain zero bytes, so they need the explicit length of 12;
    // without it the array would end at the first zero. The HEIC literal is written in two pieces
    // because "f" is a hex digit and would otherwise be read as part of the \x18 escape.
    const Case cases[] = {
        {"PNG passed as JPEG", uploadImageBytes(kUploadPngMagic, 64), "image/jpeg", "jpg", "image/png"},
        {"JPEG stays JPEG", uploadImageBytes(kUploadJpegMagic, 64), "image/jpeg", "jpg", "image/jpeg"},
        {"GIF passed as JPEG", uploadImageBytes("GIF89a", 64), "image/jpeg", "jpg", "image/gif"},
        {"WebP", uploadImageBytes(QByteArray("RIFF\x10\0\0\0WEBP", 12), 64), "image/jpeg", "jpg", "image/webp"},
        {"HEIC", uploadImageBytes(QByteArray("\0\0\0\x18" "ftypheic", 12), 64), "image/jpeg", "heic", "image/heic"},
        {"no type given: the bytes", uploadImageBytes(kUploadPngMagic, 64), "", "bin", "image/png"},
        {"no type given, unknown bytes: the extension", "plain bytes", "application/octet-stream", "png", "image/png"},
        {"unknown bytes keep the given image type", "plain bytes", "image/jpeg", "png", "image/jpeg"},
        {"non-image types are left alone", uploadImageBytes(kUploadPngMagic, 64), "application/pdf", "pdf", "application/pdf"},
        {"video stays video", "....ftypisom", "video/mp4", "mp4", "video/mp4"},
        {"nothing known", "plain bytes", "", "bin", "application/octet-stream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UploadService::effectiveContentType(c.bytes, QString::fromLatin1(c.given), QString::fromLatin1(c.ext)),
                  QByteArray(c.expected));
    }
}

TEST_F(UploadServiceTest, DirectUploadPutsTheBytesToTheSignedUrl) {
    // 1'000'000 bytes would need about 20 s at the rate used for the limit, so this upload gets
    // the lower bound of 90 s.
    const QByteArray bytes = uploadImageBytes(kUploadJpegMagic, 1'000'000);
    const DirectUploadResult result = run(
        service->uploadToStorage(bytes, QStringLiteral("image/jpeg"), QStringLiteral("jpg"), QStringLiteral("chat_image")));

    EXPECT_TRUE(result.direct);
    EXPECT_FALSE(result.thumbPublicUrl);
    EXPECT_TRUE(result.objectPath.endsWith(QLatin1String(".jpg")));
    EXPECT_TRUE(result.publicUrl.endsWith(result.objectPath));

    // The session belongs on this request, the one that goes to the API; the PUT further down must
    // go without it.
    const auto signedUrl = backend.requests(QStringLiteral("POST"), kUploadSignedUrlPath);
    ASSERT_EQ(signedUrl.size(), 1);
    EXPECT_EQ(signedUrl[0].jsonObject(),
              (QJsonObject{{"kind", "chat_image"}, {"ext", "jpg"}}));  // no "with_thumb" without a thumbnail
    EXPECT_TRUE(signedUrl[0].header("authorization").has_value());

    const auto puts = storagePuts();
    ASSERT_EQ(puts.size(), 1);
    EXPECT_EQ(puts[0].body, bytes);
    EXPECT_EQ(puts[0].header("content-type"), QByteArray("image/jpeg"));
    // The exact size is announced up front, so storage knows how much to expect.
    EXPECT_EQ(puts[0].header("content-length"), QByteArray::number(bytes.size()));
    EXPECT_EQ(puts[0].header("x-upsert"), QByteArray("true"));
    EXPECT_FALSE(puts[0].header("authorization").has_value());  // storage never sees the session
    EXPECT_FALSE(puts[0].header("x-request-id").has_value());
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kUploadMultipartPath), 0);
    // Closes the circle: the address handed to the caller really leads to the bytes that were
    // sent.
    EXPECT_EQ(readBack(result.publicUrl), bytes);

    // A client of its own: 1 MB gets 90 s to send and 30 s to answer, no interceptors.
    ASSERT_EQ(watch.options.size(), 1);
    EXPECT_EQ(watch.options[0].sendTimeoutMs, 90'000);
    EXPECT_EQ(watch.options[0].receiveTimeoutMs, 30'000);
    EXPECT_TRUE(watch.options[0].baseUrl.isEmpty());
    EXPECT_EQ(watch.interceptorCounts[0], 0u);
}

// Shows that the size of the actual upload reaches the timeout calculation, with a file large
// enough to leave the lower bound.
TEST_F(UploadServiceTest, TenMegabytesGetALongerSendTimeOut) {
    const QByteArray bytes = uploadImageBytes(kUploadJpegMagic, 10'000'000);
    // The bytes start like a JPEG, yet the label stays video/mp4, because a type that is not an
    // image is not corrected from the bytes.
    const DirectUploadResult result = run(service->uploadToStorage(bytes, QStringLiteral("video/mp4"),
                                                                   QStringLiteral("mp4"), QStringLiteral("chat_video")));
    EXPECT_TRUE(result.direct);
    ASSERT_EQ(watch.options.size(), 1);
    EXPECT_EQ(watch.options[0].sendTimeoutMs, 196'000);
    const auto puts = storagePuts();
    ASSERT_EQ(puts.size(), 1);
    EXPECT_EQ(puts[0].body.size(), bytes.size());
    EXPECT_EQ(puts[0].header("content-type"), QByteArray("video/mp4"));
}

// The corrected type has to reach four places: the extension asked for, the object path, the PUT's
// header and the form part of the fallback.
TEST_F(UploadServiceTest, PngIsLabelledAsPngWhicheverWayItGoes) {
    const QByteArray png = uploadImageBytes(kUploadPngMagic, 4096);
    const DirectUploadResult direct = run(service->uploadToStorage(png, QStringLiteral("image/jpeg"), QStringLiteral("jpg"),
                                                                   QStringLiteral("profile_picture")));
    EXPECT_TRUE(direct.direct);
    EXPECT_TRUE(direct.objectPath.endsWith(QLatin1String(".png")));
    // The request already says "png" although the caller passed "jpg", so the extension is
    // corrected before the signed URL is asked for.
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), kUploadSignedUrlPath).last().jsonObject().value("ext").toString(),
              QStringLiteral("png"));
    ASSERT_EQ(storagePuts().size(), 1);
    EXPECT_EQ(storagePuts()[0].header("content-type"), QByteArray("image/png"));

    // Fails the signing step, which sends the same picture through the backend instead.
    backend.script(QStringLiteral("POST"), kUploadSignedUrlPath, fake::Reply::detail(503, QStringLiteral("busy")), 1);
    const DirectUploadResult viaBackend = run(service->uploadToStorage(
        png, QStringLiteral("image/jpeg"), QStringLiteral("jpg"), QStringLiteral("profile_picture")));
    EXPECT_FALSE(viaBackend.direct);
    const auto multipart = backend.requests(QStringLiteral("POST"), kUploadMultipartPath);
    ASSERT_EQ(multipart.size(), 1);
    // File name and type sit in adjacent lines of one part, so a single search shows that both
    // were corrected together.
    EXPECT_TRUE(multipart[0].body.contains("filename=\"upload.png\"\r\nContent-Type: image/png\r\n"));
    EXPECT_FALSE(multipart[0].body.contains("image/jpeg"));
}

TEST_F(UploadServiceTest, ThumbnailsGoBesideTheFile) {
    // The two bodies differ in length, which lets each PUT be recognised by its content.
    const QByteArray bytes = uploadImageBytes(kUploadJpegMagic, 20'000);
    const QByteArray thumb = uploadImageBytes(kUploadJpegMagic, 900);
    UploadService::Options withThumb;
    withThumb.thumbBytes = thumb;
    const DirectUploadResult result = run(service->uploadToStorage(
        bytes, QStringLiteral("video/mp4"), QStringLiteral("mp4"), QStringLiteral("community_post"), withThumb));
    EXPECT_TRUE(result.direct);
    ASSERT_TRUE(result.thumbPublicUrl);
    EXPECT_TRUE(backend.requests(QStringLiteral("POST"), kUploadSignedUrlPath).last().jsonObject().value("with_thumb").toBool());
    const auto puts = storagePuts();
    ASSERT_EQ(puts.size(), 2);
    EXPECT_EQ(readBack(*result.thumbPublicUrl), thumb);
    EXPECT_EQ(readBack(result.publicUrl), bytes);
    // The order of the two PUTs is not assumed. The thumbnail is labelled image/jpeg whatever the
    // main file is.
    for (const auto& put : puts) {
        const bool isThumb = put.body == thumb;
        EXPECT_EQ(put.header("content-type"), isThumb ? QByteArray("image/jpeg") : QByteArray("video/mp4"));
    }

    // An empty thumbnail is no thumbnail.
    UploadService::Options emptyThumb;
    // Set, but with no bytes in it: this must act like leaving the option alone, so "with_thumb"
    // is missing from the request.
    emptyThumb.thumbBytes = QByteArray();
    run(service->uploadToStorage(bytes, QStringLiteral("video/mp4"), QStringLiteral("mp4"),
                                 QStringLiteral("community_post"), emptyThumb));
    EXPECT_FALSE(backend.requests(QStringLiteral("POST"), kUploadSignedUrlPath).last().jsonObject().contains("with_thumb"));
}

// The thumbnail is an extra: losing it must neither fail the upload nor send the main file again
// through the backend.
TEST_F(UploadServiceTest, AFailedOrMissingThumbnailLeavesTheUploadGood) {
    const QByteArray bytes = uploadImageBytes(kUploadJpegMagic, 5000);
    UploadService::Options withThumb;
    withThumb.thumbBytes = uploadImageBytes(kUploadJpegMagic, 300);

    // The thumbnail's PUT fails: the result still names the thumbnail's URL.
    backend.setHandler([](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
        if (r.method == QLatin1String("PUT") && r.path.endsWith(QLatin1String("_thumb.jpg")))
            return fake::Reply::json(QJsonObject{{"error", "boom"}}, 500);
        return std::nullopt;
    });
    const DirectUploadResult failedThumb = run(service->uploadToStorage(
        bytes, QStringLiteral("video/mp4"), QStringLiteral("mp4"), QStringLiteral("chat_video"), withThumb));
    EXPECT_TRUE(failedThumb.direct);
    EXPECT_TRUE(failedThumb.thumbPublicUrl);
    EXPECT_EQ(storagePuts().size(), 2);
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kUploadMultipartPath), 0);
    backend.setHandler({});

    // No thumbnail URL in the reply: only the main PUT, and the reply's thumbnail URL as given.
    struct Case {
        const char* name;
        // Goes into the scripted reply as it is, so a row can send a JSON null as well as a text.
        QJsonValue thumbPublicUrl;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"no thumbnail URL at all", QJsonValue(QJsonValue::Null), std::nullopt},
        {"a public URL without an upload URL", QJsonValue(QStringLiteral("https://cdn/t.jpg")),
         QStringLiteral("https://cdn/t.jpg")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearRequests();
        // Absolute, because the storage client has no base URL to complete it with.
        const QString uploadUrl = backend.baseUrl() + QStringLiteral("/blob/put");
        backend.script(QStringLiteral("POST"), kUploadSignedUrlPath,
                       fake::Reply::json(QJsonObject{{"upload_url", uploadUrl},
                                                     {"object_path", "u/x.mp4"},
                                                     {"public_url", "https://cdn/x.mp4"},
                                                     {"bucket", "chat-media"},
                                                     {"thumb_public_url", c.thumbPublicUrl}}),
                       1);
        backend.script(QStringLiteral("PUT"), QStringLiteral("/blob/put"), fake::Reply::json(QJsonObject{}), 1);
        const DirectUploadResult r = run(service->uploadToStorage(bytes, QStringLiteral("video/mp4"), QStringLiteral("mp4"),
                                                                  QStringLiteral("chat_video"), withThumb));
        EXPECT_TRUE(r.direct);
        // The reply's public URL is passed on unchanged even though nothing was uploaded for it; a
        // null becomes no URL.
        EXPECT_EQ(r.thumbPublicUrl, c.expected);
        EXPECT_EQ(backend.count(QStringLiteral("PUT"), QStringLiteral("/blob/put")), 1);
        // Signed URL and main PUT make two; a third request would mean that a thumbnail or a
        // fallback was sent.
        EXPECT_EQ(backend.requests().size(), 2);
    }
}

// Server errors and lost connections may be cured by the other route, so they fall back when
// allowed. A 403 or 422 is a decision about this upload, and reaches the caller even with the
// fallback allowed.
TEST_F(UploadServiceTest, SignedUrlFailuresFallBackOrReachTheCaller) {
    struct Case {
        const char* name;
        fake::Reply reply;
        bool allowFallback;
        bool expectMultipart;
        std::optional<int> expectedStatus;  // of the error that reaches the caller
        // Not looked at in rows that fall back, since no error comes out of them.
        http::ErrorKind expectedKind;
    };
    const Case cases[] = {
        {"503 falls back", fake::Reply::detail(503, QStringLiteral("storage down")), true, true, std::nullopt,
         http::ErrorKind::unknown},
        {"500 falls back", fake::Reply::detail(500, QStringLiteral("boom")), true, true, std::nullopt,
         http::ErrorKind::unknown},
        {"no connection falls back", fake::Reply::dropped(), true, true, std::nullopt, http::ErrorKind::unknown},
        {"403 reaches the caller", fake::Reply::detail(403, QStringLiteral("Tipo non consentito")), true, false, 403,
         http::ErrorKind::badResponse},
        {"422 reaches the caller", fake::Reply::detail(422, QStringLiteral("ext")), true, false, 422,
         http::ErrorKind::badResponse},
        {"503 without fallback reaches the caller", fake::Reply::detail(503, QStringLiteral("down")), false, false, 503,
         http::ErrorKind::badResponse},
        {"no connection without fallback reaches the caller", fake::Reply::dropped(), false, false, std::nullopt,
         http::ErrorKind::connectionError},
    };
    const QByteArray bytes = uploadImageBytes(kUploadJpegMagic, 2048);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearRequests();
        // Drops a scripted reply that an earlier row might have left, so each row meets its own.
        backend.clearScripts();
        backend.script(QStringLiteral("POST"), kUploadSignedUrlPath, c.reply, 1);
        UploadService::Options options;
        options.allowMultipartFallback = c.allowFallback;
        // A thumbnail is offered in each row, so the fallback's result can be shown to come back
        // without one.
        options.thumbBytes = uploadImageBytes(kUploadJpegMagic, 100);
        // Keeps either the value or the error, so one loop can handle both outcomes; run() would
        // throw on the failing rows.
        Pending<DirectUploadResult> p;
        testsupport::start(service->uploadToStorage(bytes, QStringLiteral("image/jpeg"), QStringLiteral("jpg"),
                                                    QStringLiteral("chat_image"), options),
                           p);
        ASSERT_TRUE(testsupport::waitUntil([&] { return p.done; }));
        // Without a signed URL there is no place to PUT to, whichever way the row ends.
        EXPECT_TRUE(storagePuts().isEmpty());
        EXPECT_EQ(backend.count(QStringLiteral("POST"), kUploadMultipartPath), c.expectMultipart ? 1 : 0);
        if (c.expectMultipart) {
            ASSERT_TRUE(p.value) << "failed instead of falling back";
            EXPECT_FALSE(p.value->direct);
            EXPECT_FALSE(p.value->thumbPublicUrl);
            EXPECT_EQ(readBack(p.value->publicUrl), bytes);
            const auto form = backend.requests(QStringLiteral("POST"), kUploadMultipartPath).first();
            EXPECT_TRUE(form.body.contains("name=\"kind\"\r\n\r\nchat_image\r\n"));
            EXPECT_TRUE(form.body.contains("name=\"file\"; filename=\"upload.jpg\"\r\nContent-Type: image/jpeg"));
            continue;
        }
        // Must hold before the next line, which cannot rethrow an empty pointer.
        ASSERT_TRUE(p.error);
        const http::HttpError e = httpErrorOf(p.error);
        // A dropped connection has no status, so the optional is expected to be empty there.
        EXPECT_EQ(e.statusCode(), c.expectedStatus);
        EXPECT_EQ(e.kind(), c.expectedKind);
    }
}

// A reply that arrives but cannot be used is an UploadError, not a transport failure, and is not
// hidden by the fallback, although no option here turns the fallback off.
TEST_F(UploadServiceTest, AReplyWithoutItsFieldsFailsWithoutFallback) {
    const char* required[] = {"upload_url", "object_path", "public_url", "bucket"};
    for (const char* missing : required) {
        SCOPED_TRACE(missing);
        backend.clearRequests();
        QJsonObject reply{{"upload_url", QString(backend.baseUrl() + "/blob/put")},
                          {"object_path", "u/a.jpg"},
                          {"public_url", "https://cdn/a.jpg"},
                          {"bucket", "avatars"}};
        // insert() overwrites the good value. A number is harsher than a missing key, as it would
        // slip past a check that looks for the key alone.
        reply.insert(QString::fromLatin1(missing), 17);  // present, but not text
        backend.script(QStringLiteral("POST"), kUploadSignedUrlPath, fake::Reply::json(reply), 1);
        EXPECT_THROW(run(service->uploadToStorage(uploadImageBytes(kUploadJpegMagic, 100), QStringLiteral("image/jpeg"),
                                                  QStringLiteral("jpg"), QStringLiteral("profile_picture"))),
                     UploadError);
        EXPECT_EQ(backend.count(QStringLiteral("POST"), kUploadMultipartPath), 0);
        EXPECT_TRUE(storagePuts().isEmpty());
    }
}

// The receive limit of 30'000 ms is hit to the millisecond: nothing may happen at 29'999, and the
// next one ends the wait.
TEST_F(UploadServiceTest, AStalledPutTimesOutIntoTheFallback) {
    struct Case {
        const char* name;
        bool allowFallback;
    };
    const Case cases[] = {{"with fallback", true}, {"without fallback", false}};
    const QByteArray bytes = uploadImageBytes(kUploadJpegMagic, 4096);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearRequests();
        // Without this the second row would find "receiving" left by the first and move the clock
        // before its own PUT had got that far.
        watch.phases.clear();
        // The storage reads the PUT and never answers.
        backend.setHandler([](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
            // Silences PUTs alone, so the signed URL before and the multipart POST after are still
            // answered.
            if (r.method == QLatin1String("PUT")) return fake::Reply::silent();
            return std::nullopt;
        });
        UploadService::Options options;
        options.allowMultipartFallback = c.allowFallback;
        Pending<DirectUploadResult> p;
        testsupport::start(service->uploadToStorage(bytes, QStringLiteral("image/jpeg"), QStringLiteral("jpg"),
                                                    QStringLiteral("physique"), options),
                           p);
        // The limit for the answer counts from the end of sending. Moving the clock earlier would
        // use up the 90 s allowed for sending instead.
        ASSERT_TRUE(testsupport::waitUntil([&] { return watch.phases.contains(http::Phase::receiving); }));
        clock.advance(29'999);
        // Whatever that moment set going has run: the PUT still waits for its answer.
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        EXPECT_FALSE(p.done);
        EXPECT_EQ(backend.count(QStringLiteral("POST"), kUploadMultipartPath), 0);
        // 29'999 + 1 = 30'000 ms, the whole receive limit.
        clock.advance(1);
        ASSERT_TRUE(testsupport::waitUntil([&] { return p.done; }));
        EXPECT_EQ(storagePuts().size(), 1);
        if (c.allowFallback) {
            ASSERT_TRUE(p.value);
            EXPECT_FALSE(p.value->direct);
            EXPECT_EQ(backend.count(QStringLiteral("POST"), kUploadMultipartPath), 1);
        } else {
            ASSERT_TRUE(p.error);
            // The caller gets the cause itself, a receive timeout, and not a general upload error.
            EXPECT_EQ(httpErrorOf(p.error).kind(), http::ErrorKind::receiveTimeout);
            EXPECT_EQ(backend.count(QStringLiteral("POST"), kUploadMultipartPath), 0);
        }
        backend.setHandler({});
    }
}

// Calls the fallback step directly, since uploadToStorage would first settle on a type of its own.
TEST_F(UploadServiceTest, MultipartFallbackRefusesAnUnreadableContentType) {
    // "not a type" has no type/subtype form; it is refused while the form is being built, so no
    // request goes out.
    EXPECT_THROW(run(service->_uploadViaMultipart(QByteArray("x"), QStringLiteral("not a type"), QStringLiteral("bin"),
                                                  QStringLiteral("chat_document"))),
                 UploadError);
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kUploadMultipartPath), 0);
    // Same kind of upload with a readable type goes through, which shows that the type alone
    // caused the refusal.
    const DirectUploadResult ok = run(service->_uploadViaMultipart(
        QByteArray("%PDF-1.7"), QStringLiteral("application/pdf"), QStringLiteral("pdf"), QStringLiteral("chat_document")));
    EXPECT_FALSE(ok.direct);
    EXPECT_TRUE(ok.objectPath.endsWith(QLatin1String(".pdf")));
    EXPECT_EQ(readBack(ok.publicUrl), QByteArray("%PDF-1.7"));
}

// A signed address in clear text to another computer: the bytes never go
// there (the storage client refuses it before connecting); the upload falls
// back to the backend, which the program reaches over its own channel.
TEST_F(UploadServiceTest, AClearTextStorageAddressElsewhereIsNeverUsed) {
    // All four fields are present and are text, so the reply passes the field check and it is the
    // address that stops the direct route.
    const QJsonObject reply{{"upload_url", "http://192.0.2.10:8080/storage/put"},
                            {"object_path", "u/a.jpg"},
                            {"public_url", "https://cdn.example.test/a.jpg"},
                            {"bucket", "chat"}};
    backend.script(QStringLiteral("POST"), kUploadSignedUrlPath, fake::Reply::json(reply), 1);
    // Hides the fixture's watch and takes over the callback, so its lists hold this upload alone.
    StorageWatch watch;
    watch.attach(*service);
    const DirectUploadResult result = run(service->uploadToStorage(uploadImageBytes(kUploadJpegMagic, 2000), QStringLiteral("image/jpeg"),
                                                                   QStringLiteral("jpg"), QStringLiteral("chat_image")));
    EXPECT_FALSE(result.direct);
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kUploadMultipartPath), 1);
    EXPECT_TRUE(storagePuts().isEmpty());
    // Refused before the storage client even connected: nothing of the picture went out in clear.
    EXPECT_EQ(watch.options.size(), 1);
    // One client was made, so the missing phases mean that it refused the address, not that nobody
    // was watching.
    EXPECT_FALSE(watch.phases.contains(http::Phase::connecting));
    EXPECT_FALSE(watch.phases.contains(http::Phase::sending));
}
