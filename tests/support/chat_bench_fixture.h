#pragma once
// What the chat benchmarks share: the fake backend on 127.0.0.1 with its
// demo data, a virtual clock, the demo client signed in over real stores in
// a temporary folder, one conversation's messages written to the local
// store, and the opening of that conversation in a window on screen up to
// its first frame (MOVARA_BENCH_FRAME=x.png keeps that frame).

#include "../../bench/bench_profile.h"
#include "config/api_config.h"
#include "core/clock.h"
#include "providers/session_providers.h"
#include "services/local_db.h"
#include "support/demo_client_run.h"
#include "support/fake_backend.h"
#include "support/session_harness.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"
#include "widgets/chat/chat_conversation.h"

#include <QApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace chat_bench {

inline const QString kGiulia = QStringLiteral("3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01");
inline const QString kMarco = QStringLiteral("7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02");
constexpr qint64 kStartMs = 1767225600000;  // 2026-01-01T00:00:00Z

inline QString isoAt(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs); }

// The demo client signed in, with `count` messages of one conversation stored
// (message i from makeMessage(i)); the clock stands 90 s after the last.
struct Fixture : testsupport::DemoClientRun {
    QString conversationId;

    Fixture(const QString& conversation, int count, const std::function<QJsonObject(int)>& makeMessage)
        : DemoClientRun(kStartMs + qint64(count) * 90000), conversationId(conversation) {
        QJsonArray stored;
        for (int i = 0; i < count; ++i) stored.append(makeMessage(i));
        LocalDb* db = session->container().read(localDbProvider);
        testsupport::run(db->saveMessages(conversationId, stored));
    }
    // Opens the conversation with Marco in an on-screen window once per
    // iteration, up to its first frame: the view built, the posted layout
    // work done (the server cannot answer: its socket is not read), the rows
    // in view built and the window painted into its backing store. `before`
    // runs untimed ahead of each opening; `measure` untimed after it, with the view.
    void openToFirstFrame(benchmark::State& state, const std::function<void()>& before,
                          const std::function<void(ChatConversationView*)>& measure) {
        QWidget window;
        window.resize(560, 900);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) {
            state.SkipWithError("the window was not shown");
            return;
        }
        const QJsonObject conversation{{"id", conversationId}, {"other_user_id", kMarco}, {"other_user_name", "Marco Bianchi"}};
        const QString framePath = qEnvironmentVariable("MOVARA_BENCH_FRAME");
        int round = 0;
        for (auto _ : state) {
            if (before) {
                state.PauseTiming();
                before();
                state.ResumeTiming();
            }
            bench_profile::Section timed(round++ > 0);
            auto* view = new ChatConversationView(session->container(), conversation, false, &window);
            view->setGeometry(window.rect());
            view->show();
            QCoreApplication::sendPostedEvents();
            window.repaint();
            timed.end();
            state.PauseTiming();
            if (measure) measure(view);
            if (!framePath.isEmpty()) window.grab().save(framePath);
            delete view;
            // The refresh started by each opening finds the view gone.
            testsupport::waitUntilQuiet();
            state.ResumeTiming();
        }
    }
};

// The program around the benchmarks: an offscreen application with a home
// of its own and motion off; the fixture made after the application and
// gone before it.
template <typename F>
int run(int argc, char** argv, std::unique_ptr<F>& fixture, const std::function<std::unique_ptr<F>()>& make) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    AppAnim::setEnabled(false);
    fixture = make();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fixture.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}

}  // namespace chat_bench
