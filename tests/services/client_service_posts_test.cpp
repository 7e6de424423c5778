// New community posts and comment images: the files go to the fake storage
// first, then one form names them.
#include "services/client_service_fixture.h"

#include "services/upload_service.h"

using clientsvc::ClientServiceTest;
using testsupport::run;

namespace {

// Shared by the handler in SetUp and by the readers of the sent form. Both must match the same
// path, or postFields() would look for a post that the handler never answered.
const QString kNewPostPath = QStringLiteral("/api/community/posts");
// Each upload that goes straight to storage starts with a POST here, so counting these requests
// counts the files, and scripting a 503 on this path makes direct upload fail.
const QString kPostSignedUrl = QStringLiteral("/api/uploads/signed-url");

// Eight fixed leading bytes and 48 copies of fill, 56 bytes in all. A different fill per image
// keeps the contents of two files distinct.
QByteArray postPngBytes(char fill) { return QByteArray::fromHex("89504e470d0a1a0a") + QByteArray(48, fill); }

// Reads the community post back from the requests the backend recorded, so a test can check the
// form as it was sent and not just the reply that came back.
class CommunityPostsTest : public ClientServiceTest {
protected:
    // The base SetUp must run first: it loads the demo data, signs in and builds the service. A
    // fatal failure there only returns from that function, so it is checked again here before the
    // handler is installed.
    void SetUp() override {
        ClientServiceTest::SetUp();
        if (HasFatalFailure()) return;
        // The post itself is answered here; uploads go to the demo gym's storage.
        backend.setHandler([](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
            // Both method and path must match. Any other request gets std::nullopt, which hands it
            // on to the demo gym, so signed URLs and file uploads still work as usual.
            if (r.method == QLatin1String("POST") && r.path == kNewPostPath)
                return fake::Reply::json(QJsonObject{{"id", "p-new"}, {"post_type", "text"}});
            // A reply here, even an empty one, would take the place of the demo gym's own answer
            // and cut the uploads off from its storage.
            return std::nullopt;
        });
    }

    // The parts of the last post sent, in wire order and with repeated names kept. A map would
    // lose both, and the tests check both. The list is empty when no post was sent.
    QList<QPair<QString, QString>> postFields() {
        const auto posts = backend.requests(QStringLiteral("POST"), kNewPostPath);
        if (posts.isEmpty()) return {};
        QList<QPair<QString, QString>> fields;
        for (const fake::FormPart& p : posts.last().multipartParts()) fields.append({p.name, p.text()});
        return fields;
    }
    // Names with their repeats: a form with two additional images lists
    // additional_image_object_paths twice.
    QStringList postFieldNames() {
        QStringList names;
        for (const auto& f : postFields()) names.append(f.first);
        return names;
    }
    // Gives the first field of that name. A missing field and an empty one both come back as an
    // empty string, so absence is checked through postFieldNames() instead.
    QString postField(const QString& name) {
        for (const auto& f : postFields())
            if (f.first == name) return f.second;
        return {};
    }
    // The JSON bodies of the signed URL requests in the order they were made; their "kind" and
    // "ext" show how each file was classified.
    QList<QJsonObject> signedUrlRequests() {
        QList<QJsonObject> out;
        for (const auto& r : backend.requests(QStringLiteral("POST"), kPostSignedUrl)) out.append(r.jsonObject());
        return out;
    }
};

}  // namespace

// The first image fills image_object_path, and each further one adds another
// additional_image_object_paths part, so three images give one and two.
TEST_F(CommunityPostsTest, ThreeImagesMakeOneObjectPathAndTwoAdditionalOnes) {
    ClientService::CommunityPostOptions o;
    // "due.PNG" has an upper-case extension on purpose: the request for it must carry "png".
    o.images = QList<ClientService::NamedFile>{{postPngBytes('a'), "uno.png"}, {postPngBytes('b'), "due.PNG"},
                                               {QByteArray(40, 'j'), "tre.jpg"}};
    // False is expressed by leaving posted_as_gym out of the form, not by sending "false".
    o.postedAsGym = false;
    const QJsonObject reply = run(service->createCommunityPost(QStringLiteral("Nuova sala pesi!"), "text", o));
    EXPECT_EQ(reply.value("id").toString(), QStringLiteral("p-new"));

    const QStringList names = postFieldNames();
    // The whole list is compared, so a field that is added, lost or moved fails here. The scope
    // was not set in the options and comes out as "local".
    EXPECT_EQ(names, (QStringList{"post_type", "scope", "content", "image_object_path", "additional_image_object_paths",
                                  "additional_image_object_paths"}));
    EXPECT_EQ(postField("scope"), QStringLiteral("local"));
    EXPECT_FALSE(names.contains("posted_as_gym"));
    const QList<QJsonObject> stored = signedUrlRequests();
    // Fatal, because the lines below index into the list.
    ASSERT_EQ(stored.size(), 3);
    for (const QJsonObject& s : stored) EXPECT_EQ(s.value("kind").toString(), QStringLiteral("community_post"));
    EXPECT_EQ(stored.at(1).value("ext").toString(), QStringLiteral("png"));
    EXPECT_EQ(stored.at(2).value("ext").toString(), QStringLiteral("jpg"));
    // The object paths named in the form are the ones the storage handed out, in upload order.
    const auto fields = postFields();
    // Index 3 is image_object_path, after post_type, scope and content; index 5 is the second
    // additional image, the .jpg one.
    EXPECT_TRUE(fields.at(3).second.endsWith(QLatin1String(".png")));
    EXPECT_TRUE(fields.at(5).second.endsWith(QLatin1String(".jpg")));
}

// Sets nearly every text option and pins down the complete form: field order, how numbers are
// written, and which options leave no trace.
TEST_F(CommunityPostsTest, TextBannerAndEventFieldsKeepTheirOrder) {
    ClientService::CommunityPostOptions o;
    o.scope = QStringLiteral("gym");
    o.eventTitle = QStringLiteral("Open day");
    o.eventDate = QStringLiteral("2026-04-11");
    o.eventTime = QStringLiteral("10:00");
    o.eventLocation = QStringLiteral("Sala corsi");
    o.expiresAt = QStringLiteral("2026-04-12");
    o.postedAsGym = true;
    o.sourceType = QStringLiteral("workout");
    o.sourceId = QStringLiteral("w-push");
    o.prefilledImageUrl = QString();  // empty: not sent
    o.bannerHeadline = QStringLiteral("Porte aperte");
    o.bannerSubhead = QStringLiteral("Prova gratuita");
    o.bannerCtaLabel = QStringLiteral("Prenota");
    o.bannerCtaTarget = QStringLiteral("/courses");
    o.bannerTextColor = QStringLiteral("#FFFFFF");
    // The four banner numbers cover the ways of writing a double: 0.5, 0.25 and 1.2 go as they
    // are, while the whole number 1 must arrive as "1.0".
    o.bannerOverlayOpacity = 0.5;
    o.bannerImageFocalX = 1;
    o.bannerImageFocalY = 0.25;
    o.bannerImageZoom = 1.2;
    o.imageBytes = postPngBytes('x');  // without a file name: no image at all
    // std::nullopt as the content leaves the content field out altogether, so scope is followed
    // directly by event_title.
    run(service->createCommunityPost(std::nullopt, "event", o));
    EXPECT_EQ(postFields(), (QList<QPair<QString, QString>>{
                                {"post_type", "event"},
                                {"scope", "gym"},
                                {"event_title", "Open day"},
                                {"event_date", "2026-04-11"},
                                {"event_time", "10:00"},
                                {"event_location", "Sala corsi"},
                                {"expires_at", "2026-04-12"},
                                {"posted_as_gym", "true"},
                                {"source_type", "workout"},
                                {"source_id", "w-push"},
                                {"banner_headline", "Porte aperte"},
                                {"banner_subhead", "Prova gratuita"},
                                {"banner_cta_label", "Prenota"},
                                {"banner_cta_target", "/courses"},
                                {"banner_text_color", "#FFFFFF"},
                                {"banner_overlay_opacity", "0.5"},
                                {"banner_image_focal_x", "1.0"},
                                {"banner_image_focal_y", "0.25"},
                                {"banner_image_zoom", "1.2"},
                            }));
    // No signed URL was asked for, so the image bytes without a file name were dropped before any
    // upload began.
    EXPECT_TRUE(signedUrlRequests().isEmpty());
}

// When direct upload fails, the fallback yields a URL and not an object path. It travels in
// prefilled_image_url, the same field the caller had already filled.
TEST_F(CommunityPostsTest, AFallenBackFirstImageReplacesTheCallersPrefilledUrl) {
    ClientService::CommunityPostOptions o;
    o.prefilledImageUrl = QStringLiteral("https://cdn/old.jpg");
    o.imageBytes = postPngBytes('s');
    o.imageFilename = QStringLiteral("solo.png");
    // No signed URL: the bytes go through the backend's multipart fallback.
    backend.script(QStringLiteral("POST"), kPostSignedUrl, fake::Reply::detail(503, QStringLiteral("storage down")), 1);
    run(service->createCommunityPost(QStringLiteral("Ciao"), "text", o));
    const QStringList names = postFieldNames();
    // One prefilled_image_url and no image_object_path: the uploaded image takes over the field
    // and the caller's value is not sent beside it.
    EXPECT_EQ(names, (QStringList{"post_type", "scope", "content", "prefilled_image_url"}));
    EXPECT_NE(postField("prefilled_image_url"), QStringLiteral("https://cdn/old.jpg"));
    EXPECT_TRUE(postField("prefilled_image_url").startsWith(QLatin1String("http")));
}

// Images may fall back to a multipart upload, videos may not: either storage takes the video or
// the call fails before the post is sent.
TEST_F(CommunityPostsTest, AVideoGoesStraightToStorageOrThePostIsNotSent) {
    ClientService::CommunityPostOptions o;
    // The extension of "CLIP.MOV" is lowered to "mov", which in turn selects video/quicktime as
    // the content type of the PUT.
    o.video = ClientService::NamedFile{QByteArray(4096, 'v'), QStringLiteral("CLIP.MOV")};
    o.videoCoverBytes = QByteArray(64, 'c');
    run(service->createCommunityPost(QStringLiteral("Nuovo record"), "text", o));
    const QList<QJsonObject> stored = signedUrlRequests();
    ASSERT_FALSE(stored.isEmpty());
    // The video asks for its signed URL first, ahead of the cover that goes with it.
    EXPECT_EQ(stored.first().value("kind").toString(), QStringLiteral("community_video"));
    EXPECT_EQ(stored.first().value("ext").toString(), QStringLiteral("mov"));
    QList<QByteArray> putTypes;
    // Collects the type of each PUT, since the cover may add one of its own; the check below
    // therefore asks whether the video's type is among them.
    for (const auto& r : backend.requests())
        if (r.method == QLatin1String("PUT")) putTypes.append(r.header("content-type").value_or(QByteArray()));
    EXPECT_TRUE(putTypes.contains("video/quicktime")) << putTypes.join(", ").toStdString();
    EXPECT_EQ(postFieldNames().last(), QStringLiteral("video_object_path"));
    EXPECT_TRUE(postField("video_object_path").endsWith(QLatin1String(".mov")));

    // The storage refuses: no multipart fallback for videos, and no post.
    backend.clearRequests();
    // The refusal is scripted for one request, the one the video makes first.
    backend.script(QStringLiteral("POST"), kPostSignedUrl, fake::Reply::detail(503, QStringLiteral("storage down")), 1);
    o.video = ClientService::NamedFile{QByteArray(4096, 'v'), QStringLiteral("clip.mkv")};
    EXPECT_THROW(run(service->createCommunityPost(QStringLiteral("x"), "text", o)), http::HttpError);
    // The recorded requests were cleared before this second call, so a zero count speaks for the
    // refused attempt alone.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kNewPostPath), 0);
    EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/api/uploads/multipart")), 0);

    // The extension stays "mkv" while the type is given as video/mp4; the two are not derived from
    // each other.
    EXPECT_EQ(ClientService::postVideoFileType(QStringLiteral("clip.mkv")),
              (ClientService::FileType{QStringLiteral("mkv"), QStringLiteral("video/mp4")}));
}

// A comment image shares the "community_post" kind with post images but not their fallback: the
// call must return an object path or fail.
TEST_F(CommunityPostsTest, ACommentImageMustGoStraightToStorage) {
    const QString path = run(service->uploadCommentImage(postPngBytes('c'), QStringLiteral("commento.png")));
    EXPECT_TRUE(path.endsWith(QLatin1String(".png"))) << path.toStdString();
    EXPECT_EQ(signedUrlRequests().last().value("kind").toString(), QStringLiteral("community_post"));

    backend.script(QStringLiteral("POST"), kPostSignedUrl, fake::Reply::detail(503, QStringLiteral("storage down")), 1);
    // A try block instead of EXPECT_THROW, because the message is checked too. An error of another
    // type is not caught here and fails the test.
    try {
        run(service->uploadCommentImage(postPngBytes('c'), QStringLiteral("commento.png")));
        // Reached only if the call returned normally, which would mean that a fallback result was
        // accepted as an object path.
        ADD_FAILURE() << "a fallen-back comment image must fail";
    } catch (const UploadError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Storage non configurato per le immagini nei commenti"));
    }
}
