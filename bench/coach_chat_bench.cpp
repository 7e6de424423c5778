// The AI coach's chat on the UI thread: reading a 4,000-character Markdown
// reply into blocks and laying it out in a bubble, and restoring a stored
// 60-message conversation with 30 action cards and building the chat's first
// screen (the newest rows with their bubbles and cards, laid out at the side
// panel's width; the older rows are built in the event turns after it); and
// the Markdown reader over long runs of one mark.

#include "config/api_config.h"
#include "core/prefs.h"
#include "core/provider_container.h"
#include "models/coach_message.h"
#include "models/user.h"
#include "providers/auth_provider.h"
#include "providers/coach_chat_notifier.h"
#include "providers/session_providers.h"
#include "screens/client/home/coach_chat_screen.h"
#include "utils/coach_markdown.h"
#include "widgets/coach/coach_bubbles.h"
#include "widgets/coach/coach_text_view.h"

#include "bench_profile.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLayout>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A reply as the coach writes them: headings, lists, rules, bold, italic and code.
QString longReply(int chars) {
    const QString block = QStringLiteral(
        "## Settimana %1\n"
        "Obiettivo: **forza** e *tecnica*, con `RPE 7` sulle serie principali.\n"
        "1. Squat al bilanciere 4×6, recupero 2 minuti\n"
        "2. Panca piana 4×8 con fermo al petto\n"
        "- Core: plank 3×40s e *dead bug* 3×10\n"
        "- Defaticamento: 8 minuti di cyclette\n"
        "---\n"
        "Se un carico ti sembra **troppo**, scala del 5%% e tieni la tecnica pulita.\n\n");
    QString text;
    for (int i = 1; text.size() < chars; ++i) text += block.arg(i);
    return text.left(chars);
}

QJsonObject user(const QString& text) { return {{"role", "user"}, {"text", text}}; }

// 60 stored messages, 30 of them replies with one action each (every kind in turn).
QByteArray storedConversation(const QString& uid) {
    static const char* const kinds[] = {"send_message", "create_workout", "create_post", "schedule_lesson", "move_lesson",
                                        "cancel_lesson", "assign_workout", "send_bulk_message", "navigate", "create_offer"};
    QJsonArray msgs;
    for (int i = 0; i < 30; ++i) {
        msgs.append(user(QStringLiteral("Domanda numero %1 sul programma della settimana").arg(i + 1)));
        QJsonObject action{{"type", kinds[i % 10]}, {"client_id", "c-1"}, {"client_name", "Giulia Rossi"},
                           {"text", "Ciao Giulia, ci vediamo domani alle 18:30 per gambe e core."},
                           {"course_name", "Functional training"}, {"date", "2025-03-07"}, {"time", "18:30"},
                           {"workout", QJsonObject{{"title", "Full body"},
                                                   {"exercises", QJsonArray{QJsonObject{{"name", "Squat"}, {"sets", 3}, {"reps", "10"}, {"rest", 90}},
                                                                            QJsonObject{{"name", "Panca"}, {"sets", 3}, {"reps", "8"}, {"rest", 90}}}}}},
                           {"recipients", QJsonArray{QJsonObject{{"id", "a"}, {"name", "Sara Conti"}}, QJsonObject{{"id", "b"}, {"name", "Luca Moretti"}}}},
                           {"clients", QJsonArray{QJsonObject{{"id", "a"}, {"name", "Sara Conti"}}}},
                           {"offer_data", QJsonObject{{"title", "Porta un amico"}, {"discount_type", "percent"}, {"discount_value", 50}}}};
        msgs.append(QJsonObject{{"role", "model"},
                                {"text", longReply(600)},
                                {"actions", QJsonArray{action}},
                                {"actionStates", QJsonArray{i % 3 == 0 ? "sent" : "pending"}}});
    }
    return QJsonDocument(QJsonObject{{"uid", uid}, {"msgs", msgs}}).toJson(QJsonDocument::Compact);
}

void BM_MarkdownReply4000(benchmark::State& state) {
    const QString reply = longReply(4000);
    CoachTextView view;
    for (auto _ : state) {
        view.setMarkdown(reply);
        benchmark::DoNotOptimize(view.heightForWidth(560));  // parsed and laid out at a bubble's width
    }
    state.SetLabel("parse and layout of 4,000 characters");
}
BENCHMARK(BM_MarkdownReply4000)->Unit(benchmark::kMicrosecond);

void BM_MarkdownParse4000(benchmark::State& state) {
    const QString reply = longReply(4000);
    for (auto _ : state) benchmark::DoNotOptimize(coach_md::parse(reply));
}
BENCHMARK(BM_MarkdownParse4000)->Unit(benchmark::kMicrosecond);

void BM_RestoreAndBuildFirstScreen(benchmark::State& state) {
    QTemporaryDir dir;
    auto prefs = std::make_shared<core::Prefs>(dir.filePath(QStringLiteral("p.ini")));
    User trainer;
    trainer.id = QStringLiteral("t-bench");
    trainer.username = QStringLiteral("marco.bianchi");
    trainer.role = QStringLiteral("trainer");
    prefs->setString(CoachChatNotifier::storageKey(trainer.id), QString::fromUtf8(storedConversation(trainer.id)));
    // A returning user: the disclaimer was accepted with the first question.
    prefs->setBool(QStringLiteral("coach_disclaimer_accepted_v1_") + trainer.id, true);
    // The side panel the chat opens in is on screen already.
    QWidget window;
    window.resize(420, 860);
    window.show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    const QString framePath = qEnvironmentVariable("MOVARA_BENCH_FRAME");
    std::size_t rows = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        core::ProviderContainer container{{core::override(currentUserProvider, std::optional<User>(trainer)),
                                           core::override(prefsProvider, prefs)}};
        state.ResumeTiming();
        bench_profile::Section timed(round++ > 0);
        auto* screen = new CoachChatScreen(container, true, &window);  // reads the conversation: the restore runs here
        screen->setGeometry(window.rect());
        screen->show();
        // What the event loop does before the first frame (layouts, polish,
        // queued calls), then the frame itself, into the window's backing store.
        QCoreApplication::sendPostedEvents();
        window.repaint();
        timed.end();
        state.PauseTiming();
        if (container.read(coachChatProvider)->state().messages.size() != 60) state.SkipWithError("not restored");
        rows = std::size_t(screen->findChildren<CoachBubble*>().size());
        if (!framePath.isEmpty()) window.grab().save(framePath);
        delete screen;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows_built"] = double(rows);
    state.SetLabel("60 messages, 30 cards: shown and painted once");
}
BENCHMARK(BM_RestoreAndBuildFirstScreen)->Unit(benchmark::kMillisecond)->Iterations(20);

// The restore alone (the notifier reading and decoding the stored conversation),
// to tell its share of the first screen from the rows'.
void BM_RestoreConversationOnly(benchmark::State& state) {
    QTemporaryDir dir;
    auto prefs = std::make_shared<core::Prefs>(dir.filePath(QStringLiteral("p.ini")));
    User trainer;
    trainer.id = QStringLiteral("t-bench");
    trainer.role = QStringLiteral("trainer");
    prefs->setString(CoachChatNotifier::storageKey(trainer.id), QString::fromUtf8(storedConversation(trainer.id)));
    for (auto _ : state) {
        state.PauseTiming();
        auto container = std::make_unique<core::ProviderContainer>(std::initializer_list<core::Override>{
           
            core::override(currentUserProvider, std::optional<User>(trainer)), core::override(prefsProvider, prefs)});
        state.ResumeTiming();
        benchmark::DoNotOptimize(container->read(coachChatProvider)->state().messages.size());
        state.PauseTiming();
        container.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RestoreConversationOnly)->Unit(benchmark::kMillisecond);

// coach_md::parse of one line of 1,000 to 32,000 repeats of a mark: the time
// per character stays flat (linear) for every mark.
void BM_MarkdownRunOfMarks(benchmark::State& state) {
    const char marks[] = {'*', '_', '`', '[', '#'};
    const QChar mark = QLatin1Char(marks[state.range(0)]);
    const QString text = QStringLiteral("x") + QString(state.range(1), mark) + QStringLiteral("y");
    for (auto _ : state) benchmark::DoNotOptimize(coach_md::parse(text).size());
    state.SetComplexityN(state.range(1));
    state.SetLabel(QStringLiteral("'%1' x %2").arg(mark).arg(state.range(1)).toStdString());
}
BENCHMARK(BM_MarkdownRunOfMarks)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {1000, 8000, 32000}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ApiConfig::setBaseUrl(QStringLiteral("http://127.0.0.1:9"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
