// The owner CRM's lists on the UI thread, at 5,000 clients and 5,000
// subscriptions:
// - BM_CrmApplyBundle: the bundle's lists copied into the screen's caches
//   (rows copied as they are: a row's bucket is its list's key, read when
//   shown) and the Clienti list shown from them (sort keys worked out once,
//   on a worker thread at this size: the time includes the hand-over; then
//   filter, model rows, one painted frame of the rows in view);
// - BM_CrmSearchKeystroke / BM_CrmSubscriptionKeystroke: one keystroke in
//   the list's search bar with a 90-day window set (search, window, sort,
//   model reset, the rows in view painted);
// - BM_CrmCertificates: counts and the sorted list of 5,000 certificates.
// Figures per 1k rows: the time divided by 5.
//
//   movara-owner-crm-bench --benchmark_counters_tabular=true

#include "core/wall_clock.h"
#include "screens/owner/crm/owner_crm_documents.h"
#include "screens/owner/crm/owner_crm_lists.h"
#include "widgets/app_anim.h"
#include "widgets/client_record/crm_kit.h"
#include "widgets/search_field.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QJsonArray>
#include <QLineEdit>
#include <QListView>
#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 5000;
const QStringList kFirst{"Giulia", "Marco", "Sara", "Luca", "Chiara", "Davide", "Elena", "Matteo", "Anna", "Paolo"};
const QStringList kLast{"Rossi", "Bianchi", "Esposito", "Colombo", "Romano", "Ricci", "Gallo", "Conti", "Greco", "Marino"};
const QStringList kStatuses{"new", "active", "at_risk", "churning", "guest", "day"};
const QStringList kBuckets{"annual", "semester", "trimester", "expiring", "expired"};

QJsonArray benchClients() {
    QJsonArray rows;
    const QDate today = core::currentDate();
    for (int i = 0; i < kRows; ++i)
        rows.append(QJsonObject{{"id", QStringLiteral("m-%1").arg(i)},
                                {"name", QString(kFirst.at(i % 10) + QLatin1Char(' ') + kLast.at((i / 10) % 10) + QString::number(i))},
                                {"username", QStringLiteral("user%1").arg(i)},
                                {"email", QStringLiteral("user%1@example.com").arg(i)},
                                {"phone", QStringLiteral("+39 333 %1").arg(100000 + i)},
                                {"trainer_name", i % 3 ? "Marco Bianchi" : "Paolo Santoro"},
                                {"plan_name", i % 2 ? "Annuale Gold" : "Mensile"},
                                {"pipeline_status", kStatuses.at(i % 4)},
                                {"days_inactive", i % 60},
                                {"streak", i % 20},
                                {"visits", i % 12},
                                {"current_period_end", QString(today.addDays(i % 200 - 20).toString(Qt::ISODate) + QStringLiteral("T23:59:59"))}});
    return rows;
}

QJsonArray benchSubscriptions() {
    QJsonArray rows;
    const QDate today = core::currentDate();
    for (int i = 0; i < kRows; ++i) {
        QJsonObject r{{"id", QStringLiteral("m-%1").arg(i)},
                      {"name", QString(kFirst.at(i % 10) + QLatin1Char(' ') + kLast.at((i / 10) % 10) + QString::number(i))},
                      {"email", QStringLiteral("user%1@example.com").arg(i)},
                      {"plan_name", i % 2 ? "Annuale Gold" : "Trimestrale"},
                      {"bucket", kBuckets.at(i % 5)},
                      {"current_period_end", today.addDays(i % 200 - 20).toString(Qt::ISODate)}};
        if (i % 5 == 4) r.insert("days_since_cancellation", i % 40);
        else r.insert("days_remaining", i % 200 - 20);
        rows.append(r);
    }
    return rows;
}

QList<QJsonObject> benchRows(const QJsonArray& a) {
    QList<QJsonObject> out;
    out.reserve(a.size());
    for (const QJsonValue& v : a) out.append(v.toObject());
    return out;
}

// Until an input put in order off the UI thread (as a long one is) is shown.
void untilShown(crm_lists::ListSection& section) {
    if (!section.sorting()) return;
    QEventLoop loop;
    QObject::connect(&section, &crm_lists::ListSection::sortedInputShown, &loop, &QEventLoop::quit);
    loop.exec();
}

// One frame of the rows in view, painted into an image.
void paintRows(QListView* view, QImage& frame) {
    view->viewport()->render(&frame);
}

void BM_CrmApplyBundle(benchmark::State& state) {
    const QJsonArray clients = benchClients();
    const QJsonArray subs = benchSubscriptions();
    crm_lists::ClientListSection section([](const QJsonObject&) {});
    section.resize(1100, 600);
    section.show();
    QApplication::processEvents();
    QImage frame(1100, 440, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        crm_lists::ListInput in;
        in.key = QStringLiteral("all");
        in.rowsByKey.insert(QStringLiteral("all"), benchRows(clients));
        QList<QJsonObject> subscriptions = benchRows(subs);
        benchmark::DoNotOptimize(subscriptions);
        section.setInput(std::move(in));
        untilShown(section);
        paintRows(section.panel()->listView(), frame);
    }
}

template <typename Section>
void keystrokes(benchmark::State& state, Section& section, crm_lists::ListInput in) {
    section.resize(1100, 600);
    section.show();
    section.setInput(std::move(in));
    untilShown(section);
    QApplication::processEvents();
    QImage frame(1100, 440, QImage::Format_ARGB32_Premultiplied);
    QLineEdit* input = section.panel()->searchField()->input();
    const QStringList typed{"m", "ma", "mar", "marc", "marco", "marc", "mar", "ma"};
    int k = 0;
    for (auto _ : state) {
        // As typed: an edit (setText alone is not one, and the list would not search).
        input->selectAll();
        input->insert(typed.at(k++ % typed.size()));
        paintRows(section.panel()->listView(), frame);
    }
}

void BM_CrmSearchKeystroke(benchmark::State& state) {
    crm_lists::ClientListSection section([](const QJsonObject&) {});
    crm_lists::ListInput in;
    in.key = QStringLiteral("all");
    in.expiryDays = 90;
    in.rowsByKey.insert(QStringLiteral("all"), benchRows(benchClients()));
    keystrokes(state, section, std::move(in));
}

void BM_CrmSubscriptionKeystroke(benchmark::State& state) {
    crm_lists::SubscriptionListSection section([](const QJsonObject&) {}, [](const QJsonObject&) {});
    crm_lists::ListInput in;
    in.key = QStringLiteral("all");
    in.expiryDays = 90;
    in.rowsByKey.insert(QStringLiteral("all"), benchRows(benchSubscriptions()));
    keystrokes(state, section, std::move(in));
}

void BM_CrmCertificates(benchmark::State& state) {
    QList<QJsonObject> members;
    const QStringList statuses{"valid", "expiring", "expired"};
    const QStringList approvals{"approved", "approved", "pending", "rejected", "approved"};
    for (int i = 0; i < kRows; ++i) {
        QJsonObject m{{"id", QStringLiteral("m-%1").arg(i)}, {"name", QString(kFirst.at(i % 10) + QString::number(i))}};
        if (i % 7 != 0)
            m.insert("medical_certificate", QJsonObject{{"approval_status", approvals.at(i % 5)},
                                                        {"status", statuses.at(i % 3)},
                                                        {"expiration_date", "2026-09-30"}});
        members.append(m);
    }
    for (auto _ : state) {
        // What the section does on every rebuild: the counts and the sorted list in one reading.
        const crm_docs::CertListing listing = crm_docs::certListing(members, std::nullopt);
        benchmark::DoNotOptimize(listing.counts);
        benchmark::DoNotOptimize(listing.rows.size());
    }
}

}  // namespace

BENCHMARK(BM_CrmApplyBundle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrmSearchKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrmSubscriptionKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrmCertificates)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppAnim::setEnabled(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
