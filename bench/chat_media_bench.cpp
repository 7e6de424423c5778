// The chat's media and polls:
// - a 12-megapixel photo (4000 x 3000, a camera's noise in it, as a
//   high-quality JPEG of several MiB) shrunk for sending by the function
//   the worker thread runs, here on the benchmark's one thread: the UI
//   thread of the program never runs it;
// - a poll bubble with 10 options and 500 voters rebuilt as a new vote
//   arrives: the tally of the poll map and the bubble laid out anew.
//
//   movara-chat-media-bench --benchmark_counters_tabular=true

#include "models/chat_polls.h"
#include "utils/chat_image_compression.h"
#include "widgets/app_anim.h"
#include "widgets/chat/chat_poll_bubble.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QByteArray cameraPhoto() {
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 4000, 3000);
    g.setColorAt(0, QColor(220, 120, 60));
    g.setColorAt(0.5, QColor(70, 140, 90));
    g.setColorAt(1, QColor(40, 70, 190));
    p.fillRect(image.rect(), g);
    p.end();
    // Sensor noise: what keeps a real photo large as a JPEG.
    QRandomGenerator random(45);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = int(random.bounded(48)) - 24;
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255), std::clamp(qBlue(c) + n, 0, 255));
        }
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return jpeg;
}

void BM_CompressTwelveMegapixelPhoto(benchmark::State& state) {
    const QByteArray photo = cameraPhoto();
    qint64 out = 0;
    for (auto _ : state) {
        const QByteArray sent = chat_image::compressImageForChat(photo);
        out = sent.size();
        benchmark::DoNotOptimize(sent);
    }
    state.counters["in_MiB"] = double(photo.size()) / 1048576.0;
    state.counters["out_KiB"] = double(out) / 1024.0;
}
BENCHMARK(BM_CompressTwelveMegapixelPhoto)->Unit(benchmark::kMillisecond)->Iterations(5);

QJsonObject bigPoll() {
    QJsonArray options;
    for (int i = 0; i < 10; ++i) options.append(QJsonObject{{"id", i}, {"text", QStringLiteral("Orario %1:00 del sabato").arg(8 + i)}});
    QJsonObject votes;
    for (int v = 0; v < 500; ++v) {
        const QString who = QStringLiteral("user-%1").arg(v);
        if (v % 3 == 0)
            votes.insert(who, QJsonArray{v % 10, (v + 3) % 10});
        else
            votes.insert(who, v % 10);
    }
    return QJsonObject{{"question", QStringLiteral("Quando facciamo il circuito a coppie?")},
                       {"options", options},
                       {"multiple", true},
                       {"votes", votes}};
}

void BM_PollBubbleRebuild(benchmark::State& state) {
    QJsonObject poll = bigPoll();
    QWidget window;
    window.resize(400, 800);
    window.show();
    QCoreApplication::processEvents();
    ChatPollBlock* block = nullptr;
    qint64 option = 0;
    for (auto _ : state) {
        // A vote arrives: the poll map changes and the bubble is built again.
        poll = chat_polls::withVote(poll, QStringLiteral("user-7"), option++ % 10);
        const chat_polls::PollView view = chat_polls::pollViewOf(poll, QStringLiteral("user-7"));
        delete block;
        block = new ChatPollBlock(view, QColor(20, 20, 20), QColor(110, 110, 110), QColor(255, 77, 0), 300, nullptr, [](qint64) {}, &window);
        benchmark::DoNotOptimize(block->sizeHint());
    }
    delete block;
    state.counters["options"] = 10;
    state.counters["voters"] = double(chat_polls::pollViewOf(poll, QString()).voters);
}
BENCHMARK(BM_PollBubbleRebuild)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    AppAnim::setEnabled(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
