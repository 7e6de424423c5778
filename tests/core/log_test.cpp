#include "core/log.h"

#include "support/test_util.h"

#include <gtest/gtest.h>

TEST(Log, SecretsAreRedactedInEveryLine) {
    struct Case {
        QString in;
        QString secret;
    } cases[] = {
        {QStringLiteral("Authorization: Bearer eyJhbGciOi.abc.def"), QStringLiteral("eyJhbGciOi.abc.def")},
        {QStringLiteral("[WS] connect ws://h/ws/123?token=tok_abcdef&x=1"), QStringLiteral("tok_abcdef")},
        {QStringLiteral("open https://h/login?one_time=OTT123&verified=1"), QStringLiteral("OTT123")},
        {QStringLiteral(R"(body {"username":"u","password":"hunter2"})"), QStringLiteral("hunter2")},
        {QStringLiteral(R"(reply {"access_token": "tok_999", "user_id": 1})"), QStringLiteral("tok_999")},
        {QStringLiteral("username=mario&password=p%40ss"), QStringLiteral("p%40ss")},
        {QStringLiteral(R"(settings {"gate_duration": 5, "device_api_key": "dk_live_42"})"), QStringLiteral("dk_live_42")},
        {QStringLiteral(R"(staff {"username": "desk.anna", "temporary_password": "Tq7-x"})"), QStringLiteral("Tq7-x")},
        // Payment and session pages: whoever holds the address acts with it.
        {QStringLiteral(R"(>>> RESULT: {"checkout_url":"https://pay.example/s/cs_live_a1","session_id":"cs_live_a1"})"),
         QStringLiteral("https://pay.example/s/cs_live_a1")},
        {QStringLiteral(R"(reply {"payment_link": "https://buy.example/l/PL9"})"), QStringLiteral("buy.example/l/PL9")},
        {QStringLiteral(R"(renewal {"payment_url":"https://p.example/x?k=7"})"), QStringLiteral("p.example/x?k=7")},
        {QStringLiteral(R"(onboarding {"onboarding_url": "https://connect.example/setup/e/AB"})"), QStringLiteral("connect.example/setup/e/AB")},
        {QStringLiteral("[Booking] opening https://checkout.stripe.com/c/pay/cs_test_b2#fid"), QStringLiteral("cs_test_b2")},
        {QStringLiteral("[Pay] link https://pay.example.com/pay/inv_77"), QStringLiteral("inv_77")},
        // The user information of any address (a password written into the backend's address).
        {QStringLiteral("[MAIN] backend http://desk:Pw0rd!@10.0.0.5:8000"), QStringLiteral("Pw0rd!")},
        {QStringLiteral("[MAIN] backend https://anna:s3cr3t@api.example.com/base"), QStringLiteral("s3cr3t")},
        {QStringLiteral("[DeepLink] received: https://anna:hunter4@movara.fit/post/1"), QStringLiteral("hunter4")},
        {QStringLiteral("[WS] connected to wss://admin:Xy9%40z@h.example/ws"), QStringLiteral("Xy9%40z")},
        {QStringLiteral("[VIDEO] Playing: https://tok_only@cdn.example/v.mp4 (video_id=3)"), QStringLiteral("tok_only")},
    };
    testsupport::LogCapture capture;
    for (const auto& c : cases) {
        core::logLine(c.in);
        EXPECT_FALSE(core::redactSecrets(c.in).contains(c.secret)) << c.in.toStdString();
    }
    ASSERT_EQ(capture.lines().size(), int(std::size(cases)));
    for (const auto& c : cases) EXPECT_FALSE(capture.joined().contains(c.secret));
    // What is not secret stays readable.
    EXPECT_EQ(core::redactSecrets(QStringLiteral("[API] ERROR rid=abc GET /api/x status=500 type=badResponse")),
              QStringLiteral("[API] ERROR rid=abc GET /api/x status=500 type=badResponse"));
    EXPECT_TRUE(capture.joined().contains(QStringLiteral("x=1")));
    EXPECT_EQ(core::redactSecrets(QStringLiteral("[Booking] checkout session: status=open id=cs_1")),
              QStringLiteral("[Booking] checkout session: status=open id=cs_1"));
    EXPECT_EQ(core::redactSecrets(QStringLiteral(R"(post {"image_url": "https://cdn.example/a.jpg"})")),
              QStringLiteral(R"(post {"image_url": "https://cdn.example/a.jpg"})")) << "a picture's address is no capability";
    // An address keeps its host, port and path; an e-mail address or an "@" in a path is no user information.
    EXPECT_EQ(core::redactSecrets(QStringLiteral("[MAIN] backend http://desk:Pw0rd!@10.0.0.5:8000/api")),
              QStringLiteral("[MAIN] backend http://***@10.0.0.5:8000/api"));
    for (const char* kept : {"[Mail] sent to anna@example.com", "[Router] at https://movara.fit/u/@anna", "[Chat] mailto:anna@example.com"})
        EXPECT_EQ(core::redactSecrets(QString::fromLatin1(kept)), QString::fromLatin1(kept));
}

#include "core/log_categories.h"
#include "core/log_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <sys/stat.h>

namespace {

// Logging rules changed for one test, and put back.
struct LoggingRules {
    explicit LoggingRules(const QString& rules) { QLoggingCategory::setFilterRules(rules); }
    ~LoggingRules() { QLoggingCategory::setFilterRules(QString()); }
};

// The message handler for one test.
struct MessageHandler {
    MessageHandler() { core::installMessageHandler(); }
    ~MessageHandler() { core::uninstallMessageHandler(); }
};

int modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return int(st.st_mode & 0777);
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

TEST(Log, TagsNameTheirAreasCategoryAndARuleSilencesOneArea) {
    struct Case {
        const char* line;
        const char* category;
    } cases[] = {
        {"[API] ERROR rid=1 GET /x status=500 type=badResponse", "movara.network"},
        {"[WS] connected", "movara.network"},
        {"[SyncQueue] replayed 3", "movara.sync"},
        {"[fiscal] printer answered", "movara.fiscal"},
        {"[RECEIPT] printed", "movara.fiscal"},
        {"[DESK] member found", "movara.desk"},
        {"[Chat] sent", "movara.chat"},
        {"[MAIN] backend http://x", "movara.main"},
        {"[AUTH] signed in", "movara.auth"},
        {"[NoSuchArea] hello", "movara.app"},
        {"no tag at all", "movara.app"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(core::categoryOfLine(QString::fromLatin1(c.line)).categoryName(), c.category) << c.line;

    testsupport::LogCapture capture;
    {
        LoggingRules rules(QStringLiteral("movara.network.info=false"));
        core::logLine(QStringLiteral("[API] ERROR rid=1 GET /x status=500 type=badResponse"));
        core::logLine(QStringLiteral("[MAIN] still here"));
        // A warning of a silenced area's info still goes out.
        core::logLine(core::lcNetwork(), QStringLiteral("[API] certificate refused"), true);
    }
    core::logLine(QStringLiteral("[API] back on"));
    EXPECT_EQ(capture.lines(), QStringList({QStringLiteral("[MAIN] still here"), QStringLiteral("[API] certificate refused"),
                                            QStringLiteral("[API] back on")}));
}

TEST(Log, QtsOwnMessagesGoTheSameRedactedWay) {
    testsupport::LogCapture capture;
    {
        MessageHandler handler;
        qWarning("QNetworkReply: open https://h/login?one_time=OTT-77 failed");
        qCWarning(core::lcDesk) << "[DESK] turnstile did not answer";
        qCInfo(core::lcDesk).noquote() << "[DESK] an info line";
        QLoggingCategory qtCategory("qt.example.thing");
        qCDebug(qtCategory) << "Qt's debug chatter";
        qCWarning(qtCategory) << "a Qt warning";
        qCDebug(core::lcDesk) << "our debug is off unless a rule turns it on";
    }
    qWarning("after the handler is gone");  // back to Qt's own handler
    EXPECT_EQ(capture.lines(),
              QStringList({QStringLiteral("[Qt] warning: QNetworkReply: open https://h/login?one_time=*** failed"),
                           QStringLiteral("[DESK] turnstile did not answer"), QStringLiteral("[DESK] an info line"),
                           QStringLiteral("[Qt] qt.example.thing warning: a Qt warning")}));
}

TEST(Log, TheLogFileIsTheUsersAloneCappedAndRotated) {
    const QString folder = testsupport::freshDir(QStringLiteral("log-file")) + QStringLiteral("/state/movara");
    const QString path = folder + QStringLiteral("/movara.log");
    ASSERT_TRUE(core::openLogFile({path, 1000, 2}));
    EXPECT_EQ(core::logFilePath(), path);
    EXPECT_EQ(modeOf(path), 0600);
    EXPECT_EQ(modeOf(folder), 0700);
    core::logLine(QStringLiteral("[AUTH] header Authorization: Bearer sekret-token-1"));
    EXPECT_TRUE(contents(path).contains("[AUTH] header Authorization: Bearer ***\n"));
    EXPECT_FALSE(contents(path).contains("sekret-token-1"));
    // 100 lines of 50 bytes: five files' worth; three are kept.
    for (int i = 0; i < 100; ++i) core::logLine(QStringLiteral("[MAIN] line %1 ").arg(i, 3, 10, QLatin1Char('0')).leftJustified(49, '.'));
    core::closeLogFile();
    EXPECT_TRUE(core::logFilePath().isEmpty());
    for (const QString& file : QStringList{path, path + QStringLiteral(".1"), path + QStringLiteral(".2")}) {
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
        EXPECT_LE(QFileInfo(file).size(), 1000) << file.toStdString();
        EXPECT_EQ(modeOf(file), 0600) << file.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".3")));
    EXPECT_TRUE(contents(path).contains("[MAIN] line 099 "));
    EXPECT_TRUE(contents(path + QStringLiteral(".1")).contains("[MAIN] line 0"));
    // A file left with a wider mode is narrowed when opened again; lines append.
    ::chmod(QFile::encodeName(path).constData(), 0644);
    ASSERT_TRUE(core::openLogFile({path, 1000, 2}));
    core::logLine(QStringLiteral("[MAIN] reopened"));
    core::closeLogFile();
    EXPECT_EQ(modeOf(path), 0600);
    EXPECT_TRUE(contents(path).contains("[MAIN] line 099 ") && contents(path).endsWith("[MAIN] reopened\n"));
    // A folder that cannot be made leaves the file closed.
    EXPECT_FALSE(core::openLogFile({QStringLiteral("/proc/no-such/movara.log")}));
}

TEST(Log, TheLastLinesAreKeptForACrashReport) {
    for (int i = 0; i < core::recentLineCapacity + 5; ++i) core::logLine(QStringLiteral("[MAIN] recent %1").arg(i));
    const QStringList recent = core::recentLogLines();
    ASSERT_EQ(recent.size(), core::recentLineCapacity);
    EXPECT_EQ(recent.first(), QStringLiteral("[MAIN] recent 5"));
    EXPECT_EQ(recent.last(), QStringLiteral("[MAIN] recent %1").arg(core::recentLineCapacity + 4));
    char small[40];
    const int n = core::copyRecentLogLines(small, int(sizeof small));
    EXPECT_LE(n, int(sizeof small));
    EXPECT_TRUE(QByteArray(small, n).startsWith("[MAIN] recent 5\n")) << QByteArray(small, n).toStdString();
    char big[8192];
    const QByteArray all(big, core::copyRecentLogLines(big, int(sizeof big)));
    EXPECT_EQ(all.count('\n'), core::recentLineCapacity);
    EXPECT_TRUE(all.endsWith(QStringLiteral("[MAIN] recent %1\n").arg(core::recentLineCapacity + 4).toUtf8()));
}
