// DeepLinkService: which link becomes which action, and the launch link that
// the link source repeats on its stream.

#include "services/deep_link_service.h"
#include "services/link_source.h"
#include "support/test_util.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A link source the test drives.
class ScriptedLinkSource : public LinkSource {
public:
    // Left empty it plays a start without a link. It is read when getInitialLink() runs, so a test
    // has to set it before service.init().
    std::optional<QUrl> initial;
    bool failInitial = false;
    // The co_return makes this a coroutine, so the exception is kept in the task and comes out
    // where the task is awaited, not at the call itself. That is how a failed request reaches the
    // code inside init().
    QCoro::Task<std::optional<QUrl>> getInitialLink() override {
        if (failInitial) throw std::runtime_error("no channel");
        std::optional<QUrl> link = initial;
        co_return link;
    }
    // The tests compare the recorded calls directly after this returns, so they rely on the signal
    // being handled within the emit, with no event loop turn between.
    void emitLink(const QString& link) { Q_EMIT linkReceived(QUrl(link)); }
};

// What the installed actions were called with, one text per call.
struct Recorder {
    QStringList calls;
    // The installed actions hold a pointer to this recorder, so it must stay alive and in place as
    // long as the service may call them.
    void install(DeepLinkService& service) {
        service.onOneTimeLogin = [this](const QString& token, bool verified) {
            // Both values go into one arg() call, which fills the places in a single pass, so a
            // token that itself held "%1" would not be expanded. Token tok123 with verified set
            // gives "login:tok123:verified".
            calls.append(QStringLiteral("login:%1:%2").arg(token, verified ? QStringLiteral("verified") : QStringLiteral("plain")));
        };
        service.onOpenPost = [this](const QString& id) { calls.append(QStringLiteral("post:") + id); };
        service.onOpenSharedPlan = [this](const QString& token) { calls.append(QStringLiteral("plan:") + token); };
        service.onOpenTrainerInvite = [this](const QString& code) { calls.append(QStringLiteral("invite:") + code); };
    }
};

}  // namespace

TEST(DeepLinkService, EachLinkBecomesItsActionOrIsIgnored) {
    // The https cases expect the default host. A value left in the environment would turn them
    // into ignored links.
    qunsetenv("MOVARA_WEB_HOST");
    struct Case {
        const char* link;
        const char* expected;  // "" = ignored
    };
    const std::vector<Case> cases = {
        // custom scheme, kind in the host, value the last segment
        {"movarafit://post/42", "post:42"},
        {"movarafit://p/42", "post:42"},
        {"movarafit://plan/abc", "plan:abc"},
        {"movarafit://t/CODE9", "invite:CODE9"},
        {"movarafit://post/x/y/77", "post:77"},
        {"movarafit://post", ""},
        {"movarafit://post/", ""},
        // custom scheme with an empty host: the kind is the first segment
        {"movarafit:///plan/abc", "plan:abc"},
        {"movarafit:/t/zz", "invite:zz"},
        {"movarafit:///post", "post:post"},
        // web links on the app's web host: kind and value as two segments
        {"https://movara.fit/post/42", "post:42"},
        {"http://movara.fit/p/42", "post:42"},
        {"https://MOVARA.fit/plan/tok/extra", "plan:tok"},
        {"https://movara.fit/t/ABC", "invite:ABC"},
        {"https://movara.fit/post", ""},
        {"https://movara.fit/", ""},
        {"https://other.example/post/42", ""},
        {"https://www.movara.fit/post/42", ""},
        {"ftp://movara.fit/post/42", ""},
        {"otherapp://post/42", ""},
        // kinds nobody knows
        {"movarafit://profile/1", ""},
        {"https://movara.fit/user/1", ""},
        // one-time sign-in
        {"movarafit://login?one_time=tok123&verified=1", "login:tok123:verified"},
        {"movarafit://login?one_time=tok123&verified=true", "login:tok123:plain"},
        {"movarafit://login?one_time=tok123", "login:tok123:plain"},
        {"https://movara.fit/login?one_time=ab-9_Z&verified=1", "login:ab-9_Z:verified"},
        {"movarafit://login?one_time=", ""},
        {"movarafit://login?verified=1", ""},
        // Encoded and hostile links: the path is cut before it is decoded, and
        // a value outside [A-Za-z0-9_-] drops the link.
        {"movarafit://t/ABC%3Fauto%3D1", ""},
        {"movarafit://t/ABC?auto=1", "invite:ABC"},
        {"movarafit://post/1%2F..%2F..%2Fowner", ""},
        {"movarafit://post/..%2Fowner", ""},
        {"https://movara.fit/post/1%2F..%2Fowner/x", ""},
        {"https://movara.fit/t/AB%2FCD", ""},
        {"movarafit://plan/tok%20en", ""},
        {"movarafit://plan/tok%23frag", ""},
        {"movarafit://plan/%41bc", "plan:Abc"},
        {"movarafit://post/%E2%82%AC", ""},
        {"movarafit://post/42%00", ""},
        {"movarafit://p/caf%C3%A9", ""},
        {"https://movara.fit/login?one_time=a%20b&verified=1", ""},
        {"movarafit://login?one_time=tok%2F..%2Fx", ""},
        {"movarafit://login?one_time=tok%26verified%3D1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        // A new service for each link keeps one case from influencing the next. It needs no link
        // source, because _handle() is called directly.
        DeepLinkService service(nullptr);
        Recorder recorder;
        recorder.install(service);
        testsupport::LogCapture log;
        service._handle(QUrl(QString::fromUtf8(c.link)));
        const QString expected = QString::fromUtf8(c.expected);
        // An ignored link must leave no call at all, so the empty text is turned into an empty
        // list and not into a list holding one empty text.
        EXPECT_EQ(recorder.calls, expected.isEmpty() ? QStringList{} : QStringList{expected});
        // Every link is logged as received, and nothing else is said.
        const QStringList lines = log.linesContaining(QStringLiteral("[DeepLink]"));
        // This has to stop the test on a mismatch, since first() below needs a non-empty list. The
        // count of 1 holds for ignored links too, so a message about why a link was dropped would
        // fail here.
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines.first().contains(QStringLiteral("[DeepLink] received: ")));
    }
}

TEST(DeepLinkService, TheWebHostIsASettingAndActionsNotInstalledAreSkipped) {
    qputenv("MOVARA_WEB_HOST", "app.example.test");
    DeepLinkService service(nullptr);
    Recorder recorder;
    recorder.install(service);
    service._handle(QUrl(QStringLiteral("https://app.example.test/post/5")));
    service._handle(QUrl(QStringLiteral("https://movara.fit/post/6")));
    EXPECT_EQ(recorder.calls, QStringList{QStringLiteral("post:5")});
    // The custom scheme does not depend on the host setting, so this holds while another web host
    // is set.
    EXPECT_TRUE(DeepLinkService::isAppLink(QUrl(QStringLiteral("movarafit://t/1"))));
    EXPECT_FALSE(DeepLinkService::isAppLink(QUrl(QStringLiteral("https://movara.fit/t/1"))));
    // The check below gives the opposite answer to the one above for the same link, so isAppLink()
    // must read the variable on each call. The variable belongs to the whole process, and a later
    // test also counts on the default host.
    qunsetenv("MOVARA_WEB_HOST");
    EXPECT_TRUE(DeepLinkService::isAppLink(QUrl(QStringLiteral("https://movara.fit/t/1"))));

    // The link for the missing action is dropped without a call, and the service goes on working:
    // plan:1 follows post:5 in the list, with no post:1 between them.
    service.onOpenPost = nullptr;
    EXPECT_NO_FATAL_FAILURE(service._handle(QUrl(QStringLiteral("movarafit://post/1"))));
    service._handle(QUrl(QStringLiteral("movarafit://plan/1")));
    EXPECT_EQ(recorder.calls, (QStringList{QStringLiteral("post:5"), QStringLiteral("plan:1")}));
}

TEST(DeepLinkService, TheLaunchLinkIsHandledOnceAndItsRepeatOnTheStreamIsIgnored) {
    struct Case {
        const char* name;
        std::optional<QString> launch;
        bool failInitial;
        QStringList expected;
    };
    // With a launch link, init() gives post:1 and the stream's post/a is swallowed, although its
    // address differs, so three calls remain. Without one, nothing is swallowed and all four
    // stream links arrive. A failed request counts as having no launch link.
    const std::vector<Case> cases = {
        {"launch link", QStringLiteral("movarafit://post/1"), false,
         {QStringLiteral("post:1"), QStringLiteral("plan:b"), QStringLiteral("invite:c")}},
        {"no launch link", std::nullopt, false,
         {QStringLiteral("post:1"), QStringLiteral("post:a"), QStringLiteral("plan:b"), QStringLiteral("invite:c")}},
        {"asking fails", std::nullopt, true,
         {QStringLiteral("post:1"), QStringLiteral("post:a"), QStringLiteral("plan:b"), QStringLiteral("invite:c")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedLinkSource source;
        if (c.launch) source.initial = QUrl(*c.launch);
        source.failInitial = c.failInitial;
        DeepLinkService service(&source);
        Recorder recorder;
        recorder.install(service);
        testsupport::LogCapture log;
        testsupport::run(service.init());
        EXPECT_EQ(service.launchLinkHandled(), c.launch.has_value());
        // This makes post:1 the first call in every case, so the expected lists differ only in
        // whether post:a is present.
        if (!c.launch) source.emitLink(QStringLiteral("movarafit://post/1"));
        // Whatever the first stream link is, it is the repeat after a launch link.
        source.emitLink(QStringLiteral("movarafit://post/a"));
        source.emitLink(QStringLiteral("movarafit://plan/b"));
        source.emitLink(QStringLiteral("movarafit://t/c"));
        EXPECT_EQ(recorder.calls, c.expected);
        // The exception must end in this one log line. If it left init(), the run above would
        // throw and the stream links would not be reached.
        EXPECT_EQ(log.linesContaining(QStringLiteral("[DeepLink] getInitialLink failed: no channel")).size(),
                  c.failInitial ? 1 : 0);
    }
}

TEST(DeepLinkService, StreamErrorsAreLoggedAndDisposeStopsListening) {
    ScriptedLinkSource source;
    DeepLinkService service(&source);
    Recorder recorder;
    recorder.install(service);
    testsupport::run(service.init());
    testsupport::LogCapture log;
    Q_EMIT source.streamError(QStringLiteral("broken pipe"));
    // Sent after the error on purpose: an error on the stream must not end the listening.
    source.emitLink(QStringLiteral("movarafit://post/9"));
    EXPECT_EQ(log.linesContaining(QStringLiteral("[DeepLink] stream error: broken pipe")).size(), 1);
    EXPECT_EQ(recorder.calls, QStringList{QStringLiteral("post:9")});

    // The source outlives the service's interest in it and keeps emitting, so an unchanged list
    // shows that the service no longer reacts.
    testsupport::run(service.dispose());
    source.emitLink(QStringLiteral("movarafit://post/10"));
    EXPECT_EQ(recorder.calls, QStringList{QStringLiteral("post:9")});
}

TEST(DeepLinkService, TheProgramsSourceRepeatsItsLaunchLinkAndKeepsEarlyLinks) {
    ProgramLinkSource source;
    source.setInitialLink(QUrl(QStringLiteral("movarafit://post/launch")));
    // Both links are handed over before the service exists, so the source itself has to hold them
    // until someone listens.
    source.pushLink(QUrl(QStringLiteral("https://movara.fit/plan/early")));  // forwarded before anybody listened
    DeepLinkService service(&source);
    Recorder recorder;
    recorder.install(service);
    testsupport::run(service.init());
    // When init() ends only the launch link has been handled; the early link arrives later, which
    // is why the next step waits.
    EXPECT_EQ(recorder.calls, QStringList{QStringLiteral("post:launch")});
    // The source must send the launch link again ahead of the early one. Otherwise the service
    // would swallow plan/early as the repeat, and the list would never reach two calls.
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.calls.size() >= 2; }));
    // With a listener present the link is passed on at once, so the list is compared without
    // waiting.
    source.pushLink(QUrl(QStringLiteral("movarafit://t/later")));
    EXPECT_EQ(recorder.calls, (QStringList{QStringLiteral("post:launch"), QStringLiteral("plan:early"),
                                           QStringLiteral("invite:later")}));
}
