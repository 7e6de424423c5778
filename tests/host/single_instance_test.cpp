// One program per user: a later launch's arguments reach the running one
// over a local socket that only the same user can open.

#include "single_instance.h"
#include "support/test_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

QString uniqueKey() {
    return QStringLiteral("movara-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(12);
}

// Runs the second launch's blocking hand-over on a thread of its own, so that
// the listening instance keeps serving on this one.
struct SecondLaunch {
    SecondLaunch(const QString& key, const QStringList& arguments) {
        thread.reset(QThread::create([this, key, arguments] { delivered = SingleInstance::forwardArguments(key, arguments, 3000); }));
        thread->start();
    }
    ~SecondLaunch() { thread->wait(); }
    bool finish() {
        testsupport::waitUntil([this] { return thread->isFinished(); });
        return thread->isFinished() && delivered;
    }
    std::unique_ptr<QThread> thread;
    std::atomic<bool> delivered{false};
};

}  // namespace

TEST(SingleInstance, ASecondLaunchsArgumentsReachTheFirstInstance) {
    SingleInstance first(uniqueKey());
    ASSERT_TRUE(first.listen());
    QList<QStringList> received;
    QObject::connect(&first, &SingleInstance::argumentsReceived, &first,
                     [&](const QStringList& args) { received.append(args); });

    const QStringList sent{QStringLiteral("/home/u/Libreria è.mvdoc"), QStringLiteral("movarafit://post/42")};
    SecondLaunch second(first.key(), sent);
    EXPECT_TRUE(second.finish());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received, QList<QStringList>{sent});

    // A launch without arguments is confirmed too (the first one comes to the front).
    SecondLaunch bare(first.key(), {});
    EXPECT_TRUE(bare.finish());
    ASSERT_TRUE(testsupport::waitUntil([&] { return received.size() == 2; }));
    EXPECT_TRUE(received.at(1).isEmpty());
}

TEST(SingleInstance, NobodyListeningMeansTheLaunchIsTheFirstAndOnlyTheUserMayConnect) {
    const QString key = uniqueKey();
    EXPECT_FALSE(SingleInstance::forwardArguments(key, {QStringLiteral("/x.mvdoc")}, 500));

    SingleInstance first(key);
    ASSERT_TRUE(first.listen());
    const QFileInfo socket(first.serverName());
    ASSERT_TRUE(socket.exists()) << first.serverName().toStdString();
    EXPECT_EQ(socket.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions{});

    // A second server on the same name sees the running one and stays out.
    SingleInstance rival(key);
    EXPECT_FALSE(rival.listen());
    EXPECT_TRUE(first.isListening());
}

TEST(SingleInstance, ASocketFileLeftBehindIsRemoved) {
    const QString key = uniqueKey();
    const QString path = QDir(QDir::tempPath()).filePath(key);
    {
        QFile stale(path);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("left behind");
    }
    SingleInstance first(key);
    ASSERT_TRUE(first.listen());
    QList<QStringList> received;
    QObject::connect(&first, &SingleInstance::argumentsReceived, &first,
                     [&](const QStringList& args) { received.append(args); });
    SecondLaunch second(key, {QStringLiteral("/y.mvdoc")});
    EXPECT_TRUE(second.finish());
    EXPECT_TRUE(testsupport::waitUntil([&] { return received.size() == 1; }));
}

TEST(SingleInstance, TheSocketNameComesFromTheUserUnlessOverridden) {
    const QByteArray saved = qgetenv("MOVARA_INSTANCE_KEY");
    qunsetenv("MOVARA_INSTANCE_KEY");
    const QString fromUser = SingleInstance::defaultKey();
    EXPECT_TRUE(fromUser.startsWith(QStringLiteral("movara-")));
    EXPECT_GT(fromUser.size(), 7);
    qputenv("MOVARA_INSTANCE_KEY", "movara-test-override");
    EXPECT_EQ(SingleInstance::defaultKey(), QStringLiteral("movara-test-override"));
    if (saved.isNull()) {
        qunsetenv("MOVARA_INSTANCE_KEY");
    } else {
        qputenv("MOVARA_INSTANCE_KEY", saved);
    }
}
