// The documents desk on the UI thread, at 5,000 members:
// - BM_DocsSearchKeystroke: one keystroke in the wide layout's search (the
//   members sorted, filtered and searched anew, the table's model reset and
//   the rows in view painted into a frame);
// - BM_DocsSubscriptionKeystroke: the same over 5,000 subscriptions in buckets;
// - BM_WaiverPdf: the signed-waiver PDF of six pages with both signatures.
//
//   movara-staff-documents-bench --benchmark_counters_tabular=true

#include "models/staff_documents.h"
#include "screens/desk/staff_documents_list.h"
#include "widgets/app_anim.h"
#include "widgets/client_record/waiver_pdf.h"

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

constexpr int kMembers = 5000;
const QStringList kFirst{"Giulia", "Marco", "Sara", "Luca", "Chiara", "Davide", "Elena", "Matteo", "Anna", "Paolo"};
const QStringList kLast{"Rossi", "Bianchi", "Esposito", "Colombo", "Romano", "Ricci", "Gallo", "Conti", "Greco", "Marino"};
const QStringList kTyped{"m", "ma", "mar", "marc", "marco", "marc", "mar", "ma"};

QList<QJsonObject> benchMembers() {
    static const char* const approvals[] = {"approved", "approved", "pending", "rejected", "approved"};
    static const char* const statuses[] = {"valid", "expiring", "expired", "valid", "valid"};
    QList<QJsonObject> out;
    for (int i = 0; i < kMembers; ++i) {
        QJsonObject m{{"id", QStringLiteral("m-%1").arg(i)},
                      {"name", QString(kFirst.at(i % 10) + QLatin1Char(' ') + kLast.at((i / 10) % 10) + QString::number(i))},
                      {"username", QStringLiteral("user%1").arg(i)}};
        if (i % 7 != 3)
            m.insert("medical_certificate", QJsonObject{{"id", 4000 + i},
                                                        {"approval_status", approvals[i % 5]},
                                                        {"status", statuses[(i / 5) % 5]},
                                                        {"filename", QStringLiteral("certificato_%1.pdf").arg(i)},
                                                        {"expiration_date", "2027-03-31"}});
        if (i % 3) m.insert("waiver", QJsonObject{{"id", QStringLiteral("w-%1").arg(i)}});
        out.append(m);
    }
    return out;
}

QJsonObject benchBuckets() {
    static const char* const keys[] = {"annual", "semester", "trimester", "expiring", "expired"};
    QJsonObject buckets;
    for (int i = 0; i < kMembers; ++i) {
        const QString key = QString::fromLatin1(keys[i % 5]);
        QJsonArray list = buckets.value(key).toArray();
        list.append(QJsonObject{{"id", QStringLiteral("m-%1").arg(i)},
                                {"name", QString(kFirst.at(i % 10) + QLatin1Char(' ') + kLast.at((i / 10) % 10) + QString::number(i))},
                                {"plan_name", "Annuale"},
                                {"days_remaining", i % 90 - 10},
                                {"end_date", "2026-06-30"}});
        buckets.insert(key, list);
    }
    return {{"buckets", buckets}, {"counts", QJsonObject{{"annual", 1000}, {"expiring", 1000}}}};
}

template <typename Rows>
void keystrokes(benchmark::State& state, staff_docs::Mode mode, Rows rows) {
    DocsTable table;
    table.resize(1200, 640);
    table.show();
    table.setContent(mode, rows(QString()));
    QApplication::processEvents();
    QImage frame(1200, 600, QImage::Format_ARGB32_Premultiplied);
    int k = 0;
    for (auto _ : state) {
        table.setContent(mode, rows(kTyped.at(k++ % kTyped.size())));
        table.view()->viewport()->render(&frame);
    }
}

void BM_DocsSearchKeystroke(benchmark::State& state) {
    const QList<QJsonObject> members = benchMembers();
    keystrokes(state, staff_docs::Mode::documents,
               [&members](const QString& search) { return staff_docs::docRows(members, std::nullopt, search); });
}

void BM_DocsSubscriptionKeystroke(benchmark::State& state) {
    const QJsonObject reply = benchBuckets();
    keystrokes(state, staff_docs::Mode::subscriptions,
               [&reply](const QString& search) { return staff_docs::subRows(reply, std::nullopt, search); });
}

QImage benchSignature(int seed) {
    QImage image(360, 120, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::darkBlue, 3));
    for (int i = 0; i < 8; ++i) p.drawLine(20 + i * 40, 60 + (seed * i) % 40, 60 + i * 40, 90 - (seed + i) % 30);
    return image;
}

void BM_WaiverPdf(benchmark::State& state) {
    waiver_pdf::Content c;
    c.name = QStringLiteral("Giulia Rossi");
    c.email = QStringLiteral("giulia.rossi@example.com");
    c.signedAt = QStringLiteral("2026-05-04");
    c.signedAtSecond = QStringLiteral("2026-05-04");
    const QString clause = QStringLiteral("Il sottoscritto dichiara di essere in buono stato di salute e di esonerare la palestra da ogni "
                                          "responsabilità per danni derivanti da un uso improprio delle attrezzature. ");
    for (int i = 0; i < 42; ++i) c.text += QStringLiteral("%1. ").arg(i + 1) + clause + clause + clause + QLatin1Char('\n');
    c.firstSignature = benchSignature(3);
    c.secondSignature = benchSignature(7);
    c.firstDigest = QString(64, QLatin1Char('a'));
    c.secondDigest = QString(64, QLatin1Char('b'));
    int pages = 0;
    for (auto _ : state) {
        const QByteArray pdf = waiver_pdf::build(c);
        benchmark::DoNotOptimize(pdf);
        pages = int(pdf.count("/Type /Page") - pdf.count("/Type /Pages"));
    }
    state.counters["pages"] = pages;
}

}  // namespace

BENCHMARK(BM_DocsSearchKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocsSubscriptionKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WaiverPdf)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppAnim::setEnabled(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
