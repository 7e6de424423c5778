// The program's files on a computer several accounts share. A signed-in run
// of the whole program under a HOME of its own, with the umask a desktop
// session usually has (022), leaves every folder it made 0700 and every file
// 0600 (preferences, boxes, response cache, image cache); the body-progress
// photo the home shows is kept in memory only; after the sign-out no cached
// picture remains on disk.

#include "app_flow_fixture.h"
#include "core/box_store.h"
#include "providers/auth_notifier.h"
#include "services/image_cache.h"
#include "widgets/network_image.h"

#include <QDir>
#include <QDirIterator>
#include <QStandardPaths>

#include <sys/stat.h>

namespace private_files_test {

// The variables that place the program's files, set for the test and put back.
const char* const kPlaceVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"};

class PrivateFilesTest : public testsupport::AppFlowTest {
protected:
    void SetUp() override {
        m_umask = ::umask(022);
        AppFlowTest::SetUp();
        home = testsupport::freshDir(QStringLiteral("private-home"));
        for (const char* name : kPlaceVariables) m_saved.append(qgetenv(name));
        qputenv("HOME", QFile::encodeName(home));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/.local/share")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(home + QStringLiteral("/.cache")));
        qputenv("XDG_STATE_HOME", QFile::encodeName(home + QStringLiteral("/.local/state")));
        m_imageFolder = ImageCache::instance().diskFolder();
        ImageCache::instance().setDiskFolder(ImageCache::defaultDiskFolder());
        // The run over the program's own places under this HOME.
        session.reset();
        testsupport::SessionHarness::Places places;
        places.prefsPath = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                           QStringLiteral("/Movara/Movara.ini");
        places.boxDir = core::BoxStore::defaultFolder();
        session = std::make_unique<testsupport::SessionHarness>(backend, &clock, places);
        session->settled();
    }
    void TearDown() override {
        AppFlowTest::TearDown();
        ImageCache::instance().clearAll();
        ImageCache::instance().setDiskFolder(m_imageFolder);
        for (int i = 0; i < int(std::size(kPlaceVariables)); ++i) qputenv(kPlaceVariables[i], m_saved.at(i));
        ::umask(m_umask);
    }

    // Every entry under the HOME (the HOME itself is the test's) whose mode
    // lets another account in, with that mode.
    QStringList openToOthers() const {
        QStringList out;
        QDirIterator it(home, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Caches of the libraries the process loads (fonts, shaders) are theirs, not the
            // program's: in the real program its umask (077, host/main.cpp) closes them too.
            const QString inside = path.mid(home.size());
            if (inside.startsWith(QLatin1String("/.cache/fontconfig")) || inside.startsWith(QLatin1String("/.cache/mesa_shader_cache")))
                continue;
            struct stat st {};
            if (::lstat(QFile::encodeName(path).constData(), &st) != 0) continue;
            if (S_ISLNK(st.st_mode)) continue;
            if ((st.st_mode & 077) != 0) out.append(QStringLiteral("%1 %2").arg(st.st_mode & 0777, 3, 8).arg(path.mid(home.size())));
        }
        return out;
    }
    QStringList filesUnder(const QString& folder) const {
        QStringList out;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) out.append(it.next().mid(home.size()));
        return out;
    }

    QString home;

private:
    mode_t m_umask = 022;
    QList<QByteArray> m_saved;
    QString m_imageFolder;
};

TEST_F(PrivateFilesTest, ASignedInRunLeavesOnlyOwnerOnlyFilesAndNoPictureAfterTheSignOut) {
    ASSERT_TRUE(openAppAs(QStringLiteral("demo.client"), QSize(1440, 900), [](const QString& at) { return at == QStringLiteral("/home"); }));
    // The home's body-progress photo on screen, and the other pictures of the home loaded.
    NetImage* photo = waitShown<NetImage>(QStringLiteral("homePhotoImage"));
    ASSERT_TRUE(photo);
    ASSERT_TRUE(until([&] { return photo->shown() == NetImage::Shown::image; }));
    const QString photoUrl = photo->imageUrl().value_or(QString());
    ASSERT_FALSE(photoUrl.isEmpty());
    const QString images = ImageCache::instance().diskFolder();
    ASSERT_TRUE(images.startsWith(home));
    ASSERT_TRUE(until([&] { return !filesUnder(images).isEmpty(); })) << "no picture of the home reached the disk cache";
    quiet();
    // The boxes are written on the store's writer thread.
    ASSERT_TRUE(core::BoxStore::waitForLaterWrites());

    EXPECT_TRUE(ImageCache::instance().contains(photoUrl));
    EXPECT_FALSE(ImageCache::instance().onDisk(photoUrl)) << photoUrl.toStdString();
    // What the run wrote: the preferences, the boxes (response cache and local data), the pictures.
    const QStringList written = filesUnder(home);
    EXPECT_TRUE(written.contains(QStringLiteral("/.config/Movara/Movara.ini"))) << written.join(u' ').toStdString();
    EXPECT_FALSE(filesUnder(core::BoxStore::defaultFolder()).isEmpty()) << written.join(u' ').toStdString();
    EXPECT_EQ(openToOthers(), QStringList());

    testsupport::run(session->notifier().logout());
    quiet();
    EXPECT_EQ(filesUnder(images), QStringList());
    EXPECT_FALSE(ImageCache::instance().contains(photoUrl));
    EXPECT_EQ(openToOthers(), QStringList());
}

}  // namespace private_files_test
