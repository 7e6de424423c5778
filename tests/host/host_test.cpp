// The Movara program itself: started against the fake backend, it opens its
// window and warms the connection with GET "/health".

#include "support/fake_backend.h"
#include "support/test_util.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

TEST(HostProgram, StartsAndWarmsUpTheBackendConnection) {
    fake::FakeBackend backend;
    ASSERT_TRUE(backend.listen());
    backend.loadDemoData();

    QProcess movara;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MOVARA_BACKEND_URL"), backend.baseUrl());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    movara.setProcessEnvironment(env);
    movara.setProcessChannelMode(QProcess::MergedChannels);
    movara.start(QStringLiteral(MOVARA_BINARY), {});
    ASSERT_TRUE(movara.waitForStarted(10000)) << movara.errorString().toStdString();

    const bool sawHealth = backend.waitForRequests(QStringLiteral("GET"), QStringLiteral("/health"), 1, 20000);
    // The program logs the answer it got.
    QByteArray output;
    testsupport::waitUntil([&] {
        output += movara.readAllStandardOutput();
        return output.contains("[WarmUp] /health 200 in") || movara.state() != QProcess::Running;
    }, 5000);
    const bool stillRunning = movara.state() == QProcess::Running;
    movara.terminate();
    if (!movara.waitForFinished(5000)) movara.kill();
    EXPECT_TRUE(sawHealth);
    EXPECT_TRUE(stillRunning);
    // The start-up steps ran in their order; this machine has neither Firebase nor a hosted database.
    const qsizetype firebase = output.indexOf("[MAIN] Firebase init failed: ");
    const qsizetype supabase = output.indexOf("[MAIN] Supabase init failed: ");
    const qsizetype boxes = output.indexOf("[LocalDb] Initialized");
    EXPECT_GE(firebase, 0) << output.toStdString();
    EXPECT_GT(supabase, firebase);
    EXPECT_GT(boxes, supabase);
}
