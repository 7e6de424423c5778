// The settings window on the UI thread, with a content of 12 sections of 8
// rows on its page:
// - a scroll update of the page pane: the anchor highlight found again
//   (one position query per anchor) and the window painted;
// - a search keystroke: the navigation filtered and rebuilt, and painted.
// Targets: under 2 ms of UI-thread work each (argument 0: without the
// window's paint, 1: with it).
//
//   movara-settings-frame-bench --benchmark_counters_tabular=true

#include "core/provider_container.h"
#include "widgets/app_anim.h"
#include "widgets/shell/settings_frame.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

namespace {

class BenchContent : public SettingsContent {
public:
    QList<SettingsGroupSpec> settingsGroups() override {
        QList<SettingsPageSpec> pages;
        for (int p = 0; p < 10; ++p) {
            SettingsPageSpec page;
            page.key = QStringLiteral("p%1").arg(p);
            page.title = QStringLiteral("Pagina %1").arg(p);
            page.icon = AppIcons::profile;
            for (int s = 0; s < (p == 0 ? 12 : 3); ++s) page.sectionTitles.append(QStringLiteral("Sezione %1.%2").arg(p).arg(s));
            pages.append(page);
        }
        return {{std::nullopt, pages.mid(0, 7)}, {QStringLiteral("Assistenza"), pages.mid(7)}};
    }
    SettingsIdentity settingsIdentity() override { return {QStringLiteral("Giulia Rossi"), std::nullopt, [] {}}; }
    QList<QList<SettingsRow>> settingsRowLists(const QString&) override {
        QList<QList<SettingsRow>> lists;
        for (int s = 0; s < 12; ++s) {
            QList<SettingsRow> rows;
            for (int r = 0; r < 8; ++r) {
                SettingsRow row;
                row.label = QStringLiteral("Voce %1").arg(r);
                row.value = QStringLiteral("valore %1").arg(s * 8 + r);
                row.navigates = r % 2 == 0;
                row.onTap = [] {};
                rows.append(row);
            }
            lists.append(rows);
        }
        return lists;
    }
};

struct Window {
    core::ProviderContainer container;
    QWidget host;
    SettingsDesktopView* view;
    Window() {
        host.resize(1180, 828);
        view = new SettingsDesktopView(container, [] { return std::make_unique<BenchContent>(); }, &host);
        view->resize(host.size());
        host.show();
        if (!QTest::qWaitForWindowExposed(&host)) qFatal("the window was not shown");
        QCoreApplication::processEvents();
    }
};

void BM_ScrollUpdateOfA12SectionPage(benchmark::State& state) {
    Window w;
    QScrollBar* bar = w.view->pageScroll()->verticalScrollBar();
    const int max = bar->maximum();
    int step = 0;
    for (auto _ : state) {
        bar->setValue((step++ * 37) % std::max(1, max));
        if (state.range(0)) w.host.repaint();
    }
    state.counters["scroll_max"] = max;
    state.counters["active"] = w.view->activeSection();
}
// Argument 1: with the window painted; 0: the frame's own work (the scroll and the highlight).
BENCHMARK(BM_ScrollUpdateOfA12SectionPage)->Unit(benchmark::kMicrosecond)->Iterations(300)->Arg(0)->Arg(1);

void BM_SearchKeystroke(benchmark::State& state) {
    Window w;
    QLineEdit* input = nullptr;
    for (QLineEdit* e : w.view->findChildren<QLineEdit*>()) input = e;
    const QString word = QStringLiteral("sezione 0.1");
    int i = 0;
    for (auto _ : state) {
        const int n = i++ % (word.size() + 1);
        input->setText(word.left(n));
        Q_EMIT input->textEdited(input->text());
        if (state.range(0)) w.host.repaint();
        state.PauseTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMicrosecond)->Iterations(300)->Arg(0)->Arg(1);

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
