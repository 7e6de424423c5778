// The client's profile editor: the picture picked, cropped, sent as a JPEG
// whatever file was picked, and the bundle then carrying the stored picture;
// the name and bio saved trimmed, an empty name refused before sending, and
// a refused or lost save that says why and keeps what was typed.

#include "core/navigator_key.h"
#include "core/router.h"
#include "providers/auth_provider.h"
#include "providers/client_data_providers.h"
#include "screens/client/settings/client_settings_sheets.h"
#include "support/fake_backend.h"
#include "widgets/account_sheets_fixture.h"
#include "widgets/file_pickers.h"
#include "widgets/media/image_crop_sheet.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>

using fake::Reply;
using testsupport::waitUntil;

namespace {

// The home is shown and signed in before each test, and the tests open the editor over it
// themselves. The session's user and the client bundle can then be compared before and after a
// save.
class ProfilePictureTest : public testsupport::NavigatorHomeTest {
protected:
    void SetUp() override {
        NavigatorHomeTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(showHome(QStringLiteral("demo.client"), QSize(1000, 700)));
        c().read(clientDataProvider);
        settle();
    }
    void TearDown() override {
        // The dialog replacement is set through a free function and would outlive the fixture, so
        // it is cleared for the tests that follow.
        setFileDialogForTesting({});
        NavigatorHomeTest::TearDown();
    }
};

TEST_F(ProfilePictureTest, APickedPngGoesUpAsTheCroppedJpeg) {
    // The folder is deleted with this object, so it is declared at test level and lasts until the
    // upload has read the file.
    QTemporaryDir dir;
    // Deliberately not square: the largest square in 800x600 has a side of 600, which is the size
    // expected of the stored picture.
    QImage image(800, 600, QImage::Format_ARGB32);
    image.fill(QColor(10, 150, 90));
    const QString path = dir.filePath(QStringLiteral("ritratto.png"));
    ASSERT_TRUE(image.save(path, "PNG"));
    setFileDialogForTesting([path](const FileDialogRequest&) { return QStringList{path}; });

    showClientProfileEditor(home, c());
    ASSERT_TRUE(waitShown<QWidget>(QStringLiteral("profileEditorAvatar")));
    QTest::mouseClick(shown<QWidget>(QStringLiteral("profileEditorAvatar")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !window->findChildren<ImageCropSheet*>().isEmpty(); }));
    ImageCropSheet* crop = window->findChildren<ImageCropSheet*>().first();
    // Finishing the crop needs the decoded pixels, and the sheet appears before they are known to
    // be ready.
    ASSERT_TRUE(waitUntil([&] { return crop->isDecoded(); }));
    crop->finish();
    // The completion request closes the upload, so the signed-url request and the PUT are looked
    // for in the record only after it.
    ASSERT_TRUE(backend.waitForRequests("POST", "/api/profile/picture/complete"));
    // value(0) yields an empty request when none was recorded, so a missing one fails the two
    // comparisons below instead of reading past the end.
    const QJsonObject signedUrl = backend.requests("POST", "/api/uploads/signed-url").value(0).jsonObject();
    EXPECT_EQ(signedUrl.value("kind").toString(), QStringLiteral("profile_picture"));
    EXPECT_EQ(signedUrl.value("ext").toString(), QStringLiteral("jpg"));
    QByteArray stored, type;
    // The upload is recognised by its method and a part of its path, since the full path is not
    // known here. With several matches the last one counts.
    for (const fake::RecordedRequest& r : backend.requests())
        if (r.method == QLatin1String("PUT") && r.path.contains(QLatin1String("/avatars/"))) {
            stored = r.body;
            type = r.header("content-type").value_or(QByteArray());
        }
    EXPECT_EQ(type, QByteArray("image/jpeg"));
    // The format is named so that only JPEG data decodes: PNG bytes sent under a JPEG content type
    // would give a null image of size 0x0.
    EXPECT_EQ(QImage::fromData(stored, "JPEG").size(), QSize(600, 600));
    // The bundle is read again and carries the new picture.
    ASSERT_TRUE(waitUntil([&] {
        // The provider is read afresh on each poll, and the value and its optional picture are
        // checked before use because the bundle may be reloading.
        const auto bundle = c().read(clientDataProvider);
        return bundle.hasValue() && bundle.value().profilePicture && bundle.value().profilePicture->contains(QLatin1String("/avatars/"));
    }));
}

TEST_F(ProfilePictureTest, TheNameAndBioAreSavedTrimmedAndARefusedSaveKeepsWhatWasTyped) {
    const QString path = QStringLiteral("/api/client/profile");
    showClientProfileEditor(home, c());
    ASSERT_TRUE(waitShown<QLineEdit>(QStringLiteral("profileNameField")));
    auto* name = shown<QLineEdit>(QStringLiteral("profileNameField"));
    auto* bio = shown<QPlainTextEdit>(QStringLiteral("profileBioField"));
    ASSERT_TRUE(name && bio);
    EXPECT_EQ(name->text(), QStringLiteral("demo.client"));
    // An empty name goes nowhere.
    name->setText(QStringLiteral("   "));
    press(QStringLiteral("profileEditorSave"));
    ASSERT_TRUE(waitToast(QStringLiteral("Il nome non può essere vuoto")));
    EXPECT_EQ(backend.count(QStringLiteral("PUT"), path), 0);

    // The first refusal must show the server's own words. For the other two an empty "says"
    // accepts any message, as long as it is not the one for success.
    const struct {
        const char* what;
        fake::Reply reply;
        QString says;  // empty: any text
    } refusals[] = {
        {"a taken name", Reply::detail(409, QStringLiteral("Username già in uso")), QStringLiteral("Username già in uso")},
        {"a refusal of the server", Reply::detail(500, QStringLiteral("boom")), QString()},
        {"a lost answer", Reply::dropped(), QString()},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.what);
        // Forgets the previous round's PUT, which would otherwise satisfy the wait below before
        // this save was sent.
        backend.clearRequests();
        backend.script(QStringLiteral("PUT"), path, r.reply, 1);
        name->setText(QStringLiteral("  giulia.corre "));
        bio->setPlainText(QStringLiteral("  Corro al parco  "));
        press(QStringLiteral("profileEditorSave"));
        ASSERT_TRUE(backend.waitForRequests(QStringLiteral("PUT"), path));
        // The message about the empty name may still be on screen from the step above, so it does
        // not count as this save's answer.
        ASSERT_TRUE(waitUntil([&] { return !toastText().isEmpty() && toastText() != QStringLiteral("Il nome non può essere vuoto"); }));
        if (!r.says.isEmpty()) { EXPECT_EQ(toastText(), r.says); }
        EXPECT_NE(toastText(), QStringLiteral("Profilo aggiornato"));
        // The sheet stays, with what was typed, and can save again.
        EXPECT_TRUE(shown<QWidget>(QStringLiteral("profileEditorSheet")));
        EXPECT_EQ(name->text(), QStringLiteral("  giulia.corre "));
        EXPECT_EQ(bio->toPlainText(), QStringLiteral("  Corro al parco  "));
        // A refused save must not reach the session either: the user keeps the old name.
        EXPECT_EQ(c().read(currentUserProvider)->username, QStringLiteral("demo.client"));
        backend.clearScripts();
    }

    // Nothing is typed again: this save sends what the last refusal left in the fields. "
    // giulia.corre " therefore goes out as "giulia.corre", and clearing the record makes it the
    // first request.
    backend.clearRequests();
    press(QStringLiteral("profileEditorSave"));
    ASSERT_TRUE(waitToast(QStringLiteral("Profilo aggiornato")));
    EXPECT_EQ(backend.requests(QStringLiteral("PUT"), path).value(0).jsonObject(),
              (QJsonObject{{"name", "giulia.corre"}, {"bio", "Corro al parco"}}));
    ASSERT_TRUE(waitUntil([&] { return !shown<QWidget>(QStringLiteral("profileEditorSheet")); })) << "closed once saved";
    // The session reads the new name from the backend.
    ASSERT_TRUE(waitUntil([&] { return c().read(currentUserProvider)->username == QLatin1String("giulia.corre"); }));
}

}  // namespace
