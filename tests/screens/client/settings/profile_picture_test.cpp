// The profile editor's picture: picked, cropped, sent as a JPEG whatever
// file was picked, and the bundle then carries the stored picture.

#include "core/navigator_key.h"
#include "core/router.h"
#include "providers/client_data_providers.h"
#include "screens/client/settings/client_settings_sheets.h"
#include "support/fake_backend.h"
#include "widgets/account_sheets_fixture.h"
#include "widgets/file_pickers.h"
#include "widgets/media/image_crop_sheet.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QVBoxLayout>

using fake::Reply;
using testsupport::waitUntil;

namespace {

class ProfilePictureTest : public testsupport::NavigatorHomeTest {
protected:
    void SetUp() override {
        NavigatorHomeTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(showHome(QStringLiteral("demo.client"), QSize(1000, 700)));
        c().read(clientDataProvider);
        settle();
    }
    void TearDown() override {
        setFileDialogForTesting({});
        NavigatorHomeTest::TearDown();
    }
};

TEST_F(ProfilePictureTest, APickedPngGoesUpAsTheCroppedJpeg) {
    QTemporaryDir dir;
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
    ASSERT_TRUE(waitUntil([&] { return crop->isDecoded(); }));
    crop->finish();
    ASSERT_TRUE(backend.waitForRequests("POST", "/api/profile/picture/complete"));
    const QJsonObject signedUrl = backend.requests("POST", "/api/uploads/signed-url").value(0).jsonObject();
    EXPECT_EQ(signedUrl.value("kind").toString(), QStringLiteral("profile_picture"));
    EXPECT_EQ(signedUrl.value("ext").toString(), QStringLiteral("jpg"));
    QByteArray stored, type;
    for (const fake::RecordedRequest& r : backend.requests())
        if (r.method == QLatin1String("PUT") && r.path.contains(QLatin1String("/avatars/"))) {
            stored = r.body;
            type = r.header("content-type").value_or(QByteArray());
        }
    EXPECT_EQ(type, QByteArray("image/jpeg"));
    EXPECT_EQ(QImage::fromData(stored, "JPEG").size(), QSize(600, 600));
    // The bundle is read again and carries the new picture.
    ASSERT_TRUE(waitUntil([&] {
        const auto bundle = c().read(clientDataProvider);
        return bundle.hasValue() && bundle.value().profilePicture && bundle.value().profilePicture->contains(QLatin1String("/avatars/"));
    }));
}

}  // namespace
