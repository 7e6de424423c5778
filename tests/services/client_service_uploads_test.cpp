// The ClientService calls that store a file first, against the fake storage.
#include "services/client_service_fixture.h"

#include "services/upload_service.h"

#include <stdexcept>

using clientsvc::ClientServiceTest;
using testsupport::run;

namespace {

// The upload calls ask this path for a place to store a file, so its last recorded request shows
// the kind and extension they chose.
const QString kSignedUrl = QStringLiteral("/api/uploads/signed-url");

// Answers the registration paths; everything else goes to the demo gym (and its storage).
class ClientUploadsTest : public ClientServiceTest {
protected:
    // Path and reply are captured by copy because the handler runs after this function has
    // returned.
    void registrationAnswers(QString path, QJsonObject reply) {
        backend.setHandler([path, reply](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
            if (r.path == path) return fake::Reply::json(reply);
            return std::nullopt;
        });
    }
    // Looks at the latest request only, so read it right after the upload under test. With nothing
    // recorded it returns an empty object, and the comparisons then fail on an empty string
    // instead of calling last() on an empty list.
    QJsonObject signedUrlRequest() {
        const auto asked = backend.requests(QStringLiteral("POST"), kSignedUrl);
        return asked.isEmpty() ? QJsonObject() : asked.last().jsonObject();
    }
};

}  // namespace

// Takes a cover, a certificate and a physique photo through the same two steps: ask for a signed
// URL, then register the stored object. A new registration answer is set before each upload, and
// the signed URL request is checked before the next upload replaces it as the latest.
TEST_F(ClientUploadsTest, StoredFilesAreRegisteredWithTheirObjectPath) {
    const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a") + QByteArray(64, 'x');

    registrationAnswers(QStringLiteral("/api/uploads/plan-cover/complete"), QJsonObject{{"image_url", "https://cdn/c.png"}});
    // The upper-case ending of cover.PNG must reach the signed URL request as png.
    EXPECT_EQ(run(service->uploadPlanCover(png, QStringLiteral("cover.PNG"))), QStringLiteral("https://cdn/c.png"));
    EXPECT_EQ(signedUrlRequest().value("kind").toString(), QStringLiteral("plan_cover"));
    EXPECT_EQ(signedUrlRequest().value("ext").toString(), QStringLiteral("png"));
    const auto cover = backend.requests(QStringLiteral("POST"), QStringLiteral("/api/uploads/plan-cover/complete"));
    // Stops the test here if the registration is missing, since first() below needs an element.
    ASSERT_EQ(cover.size(), 1);
    const QString objectPath = cover.first().jsonObject().value("object_path").toString();
    EXPECT_TRUE(objectPath.endsWith(QLatin1String(".png"))) << objectPath.toStdString();

    // Registration succeeds here but gives an empty URL, which the call must turn into an
    // UploadError.
    registrationAnswers(QStringLiteral("/api/uploads/plan-cover/complete"), QJsonObject{{"image_url", ""}});
    try {
        run(service->uploadPlanCover(QByteArray(64, 'x'), QStringLiteral("cover")));
        ADD_FAILURE() << "an empty cover URL must fail";
    } catch (const UploadError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cover upload did not return a URL"));
    }
    // A name without an extension is requested as jpg. The request is on record even though the
    // call threw, because the failure came only after registration.
    EXPECT_EQ(signedUrlRequest().value("ext").toString(), QStringLiteral("jpg"));

    registrationAnswers(QStringLiteral("/api/medical/certificate/complete"), QJsonObject{{"status", "pending"}});
    EXPECT_EQ(run(service->uploadCertificate("%PDF-1.4", QStringLiteral("certificato"), QStringLiteral("2027-01-31")))
                  .value("status"),
              QJsonValue("pending"));
    // The name certificato has no extension, yet pdf is requested, while the registration keeps
    // the name unchanged.
    EXPECT_EQ(signedUrlRequest().value("kind").toString(), QStringLiteral("medical_certificate"));
    EXPECT_EQ(signedUrlRequest().value("ext").toString(), QStringLiteral("pdf"));
    const QJsonObject certificate =
        backend.requests(QStringLiteral("POST"), QStringLiteral("/api/medical/certificate/complete")).last().jsonObject();
    EXPECT_EQ(certificate.value("original_filename").toString(), QStringLiteral("certificato"));
    EXPECT_EQ(certificate.value("expiration_date").toString(), QStringLiteral("2027-01-31"));
    EXPECT_FALSE(certificate.value("object_path").toString().isEmpty());

    registrationAnswers(QStringLiteral("/api/physique/photo/complete"), QJsonObject{{"id", 3}});
    run(service->uploadPhysiquePhotoBytes(png, QStringLiteral("front.png"), QStringLiteral("2026-03-05")));
    const QJsonObject photo =
        backend.requests(QStringLiteral("POST"), QStringLiteral("/api/physique/photo/complete")).last().jsonObject();
    // QJsonObject returns its keys sorted, so this comparison is exact: an extra or missing field
    // in the registration fails it.
    EXPECT_EQ(photo.keys(), (QStringList{"object_path", "photo_date"}));
    EXPECT_EQ(signedUrlRequest().value("kind").toString(), QStringLiteral("physique"));
}

TEST_F(ClientUploadsTest, ChatMediaFormFollowsHowTheBytesWereStored) {
    registrationAnswers(QStringLiteral("/api/messages/upload-media"), QJsonObject{{"conversation_id", "c-1"}});
    const QByteArray voice(2048, 'v');
    ClientService::MediaExtras extras;
    extras.duration = 14;

    // Straight to storage: the form names the stored object.
    run(service->uploadMediaBytes(voice, QStringLiteral("nota"), QStringLiteral("audio/mp3"), QStringLiteral("u-2"), extras));
    // The name nota has no extension, so mp3 can only come from the content type audio/mp3.
    EXPECT_EQ(signedUrlRequest().value("ext").toString(), QStringLiteral("mp3"));
    EXPECT_EQ(signedUrlRequest().value("kind").toString(), QStringLiteral("chat_audio"));
    QByteArray form = backend.requests(QStringLiteral("POST"), QStringLiteral("/api/messages/upload-media")).last().body;
    EXPECT_TRUE(form.contains("name=\"object_path\""));
    // The line breaks on both sides pin the whole value: 2048 matches, 20480 would not.
    EXPECT_TRUE(form.contains("name=\"file_size\"\r\n\r\n2048\r\n"));
    EXPECT_TRUE(form.contains("name=\"media_type_hint\"\r\n\r\nvoice\r\n"));
    EXPECT_TRUE(form.contains("name=\"duration\"\r\n\r\n14\r\n"));
    EXPECT_FALSE(form.contains("name=\"file\""));
    // A voice note's length keeps its milliseconds.
    extras.duration = 3.456;
    run(service->uploadMediaBytes(voice, QStringLiteral("nota"), QStringLiteral("audio/mp4"), QStringLiteral("u-2"), extras));
    form = backend.requests(QStringLiteral("POST"), QStringLiteral("/api/messages/upload-media")).last().body;
    EXPECT_TRUE(form.contains("name=\"duration\"\r\n\r\n3.456\r\n"));
    extras.duration = 14;

    // No signed URL: the multipart fallback stores it, and the form carries the bytes again.
    backend.script(QStringLiteral("POST"), kSignedUrl, fake::Reply::detail(503, QStringLiteral("down")));
    // With the signed URL refused, the form must drop object_path and name the file upload.m4a for
    // audio/aac.
    run(service->uploadMediaBytes(voice, QStringLiteral("nota"), QStringLiteral("audio/aac"), QStringLiteral("u-2"), extras));
    form = backend.requests(QStringLiteral("POST"), QStringLiteral("/api/messages/upload-media")).last().body;
    EXPECT_TRUE(form.contains("filename=\"upload.m4a\""));
    EXPECT_FALSE(form.contains("name=\"object_path\""));
    EXPECT_TRUE(form.contains("name=\"receiver_id\"\r\n\r\nu-2\r\n"));

    // A document needs an extension, checked before anything is sent.
    backend.clearRequests();
    // One name ends in a bare dot and the other has no dot; both count as lacking an extension,
    // and application/pdf does not make up for it.
    for (const char* name : {"report.", "report"}) {
        try {
            run(service->uploadMediaBytes("x", QString::fromLatin1(name), QStringLiteral("application/pdf"), std::nullopt));
            ADD_FAILURE() << name;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(QString::fromStdString(e.what()),
                      QStringLiteral("Document filename needs an extension: ") + QString::fromLatin1(name));
        }
    }
    EXPECT_TRUE(backend.requests().isEmpty());
}
