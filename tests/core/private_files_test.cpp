// The program's own files and folders on a computer several accounts share,
// with the umask a desktop session usually has (022): folders made 0700
// (the missing parents too, an existing parent left as it is), files 0600,
// the boxes' LMDB files and the preferences file owner-only, and the
// private temporary folder refusing a place somebody could have prepared.

#include "core/box_store.h"
#include "core/prefs.h"
#include "core/private_files.h"
#include "support/test_util.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace private_files_test {

int modeOf(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return int(st.st_mode & 0777);
}

class PrivateFilesTest : public ::testing::Test {
protected:
    void SetUp() override { m_umask = ::umask(022); }
    void TearDown() override {
        ::umask(m_umask);
        if (m_runtimeSet) qputenv("XDG_RUNTIME_DIR", m_runtime);
        else qunsetenv("XDG_RUNTIME_DIR");
        if (m_tmpSet) qputenv("TMPDIR", m_tmp);
        else qunsetenv("TMPDIR");
    }
    void keepEnvironment() {
        m_runtimeSet = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        m_runtime = qgetenv("XDG_RUNTIME_DIR");
        m_tmpSet = qEnvironmentVariableIsSet("TMPDIR");
        m_tmp = qgetenv("TMPDIR");
    }

private:
    mode_t m_umask = 022;
    bool m_runtimeSet = false, m_tmpSet = false;
    QByteArray m_runtime, m_tmp;
};

TEST_F(PrivateFilesTest, FoldersAreMadeOwnerOnlyAndAnExistingParentIsLeftAlone) {
    const QString root = testsupport::freshDir(QStringLiteral("private-folders"));
    ASSERT_EQ(::chmod(QFile::encodeName(root).constData(), 0755), 0);
    const QString leaf = root + QStringLiteral("/a/b/c");
    ASSERT_TRUE(core::makePrivateFolder(leaf));
    EXPECT_EQ(modeOf(root), 0755) << "a parent that was there stays as it was";
    for (const QString& made : QStringList{root + QStringLiteral("/a"), root + QStringLiteral("/a/b"), leaf})
        EXPECT_EQ(modeOf(made), 0700) << made.toStdString();
    // A folder of the program's own left wide by an older run is narrowed.
    ASSERT_EQ(::chmod(QFile::encodeName(leaf).constData(), 0755), 0);
    ASSERT_TRUE(core::makePrivateFolder(leaf));
    EXPECT_EQ(modeOf(leaf), 0700);
    // A file where the folder should be: refused.
    QFile blocker(root + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(core::makePrivateFolder(root + QStringLiteral("/file")));
    EXPECT_EQ(modeOf(root + QStringLiteral("/file")), 0644);
    EXPECT_TRUE(core::makePrivateFile(root + QStringLiteral("/file")));
    EXPECT_EQ(modeOf(root + QStringLiteral("/file")), 0600);
    EXPECT_FALSE(core::makePrivateFile(root + QStringLiteral("/missing")));
}

TEST_F(PrivateFilesTest, TheBoxesAndThePreferencesAreReadableByTheirUserOnly) {
    const QString root = testsupport::freshDir(QStringLiteral("private-stores"));
    {
        core::BoxStore store(root + QStringLiteral("/data/boxes"));
        store.initFolder();
        const auto box = store.open(QStringLiteral("response_cache"));
        box->put(QStringLiteral("k"), QJsonValue(QStringLiteral("phone 333 1234567")));
    }
    {
        core::Prefs prefs(root + QStringLiteral("/config/Movara/Movara.ini"));
        prefs.setString(QStringLiteral("last_username"), QStringLiteral("desk.anna"));
    }
    QStringList seen;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        seen << path.mid(root.size());
        EXPECT_EQ(modeOf(path) & 077, 0) << path.toStdString() << " " << QString::number(modeOf(path), 8).toStdString();
    }
    EXPECT_TRUE(seen.contains(QStringLiteral("/data/boxes/response_cache/data.mdb"))) << seen.join(u' ').toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("/data/boxes/response_cache/lock.mdb"))) << seen.join(u' ').toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("/config/Movara/Movara.ini"))) << seen.join(u' ').toStdString();
}

TEST_F(PrivateFilesTest, TheTemporaryFolderIsTheUsersOwnAndAPreparedPlaceIsRefused) {
    keepEnvironment();
    const QString root = testsupport::freshDir(QStringLiteral("private-temp"));
    // No runtime folder: "<temp>/movara-<uid>/<leaf>", made 0700.
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(root + QStringLiteral("/tmp")));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/tmp")));
    const QString base = root + QStringLiteral("/tmp/movara-") + QString::number(::getuid());
    EXPECT_EQ(core::privateTempFolder(QStringLiteral("voice")), base + QStringLiteral("/voice"));
    EXPECT_EQ(modeOf(base), 0700);
    EXPECT_EQ(modeOf(base + QStringLiteral("/voice")), 0700);
    // The same folder left open by someone: narrowed, since it is ours.
    ASSERT_EQ(::chmod(QFile::encodeName(base).constData(), 0777), 0);
    EXPECT_EQ(core::privateTempFolder(QStringLiteral("voice")), base + QStringLiteral("/voice"));
    EXPECT_EQ(modeOf(base), 0700);
    // A link put where the folder goes (it could lead to a folder another account reads): never used.
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/elsewhere")));
    ASSERT_TRUE(QDir(base).removeRecursively());
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/elsewhere"), base));
    EXPECT_EQ(core::privateTempFolder(QStringLiteral("open")), QString());
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/elsewhere/open")));
    // A runtime folder of this user's own, closed to others, is preferred.
    const QString runtime = root + QStringLiteral("/run");
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    EXPECT_EQ(core::privateTempFolder(QStringLiteral("open")), runtime + QStringLiteral("/movara/open"));
    // One others may enter is not.
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0755), 0);
    EXPECT_EQ(core::privateTempFolder(QStringLiteral("open")), QString()) << "falls back to the temp folder's link, refused";
    // Names that would leave the folder are refused.
    EXPECT_EQ(core::privateTempFolder(QStringLiteral("../x")), QString());
    EXPECT_EQ(core::privateTempFolder(QString()), QString());
}

}  // namespace private_files_test
