// The trainer's console frame on the UI thread: a tab switch of the narrow
// pager with four live branch pages (each a scrolling page of 40 rows) —
// the branch change, the pager's layout and the first frame of the window
// at 1000 × 700 — and the sidebar's update after an unread count changed
// (the entry's new badge and the painted 240 × 900 sidebar of the kit's
// rows: menu, "Crea", three quick conversations, the fixed entries, the AI
// coach and the account card).

#include "core/router.h"
#include "screens/trainer/trainer_branch_container.h"
#include "widgets/app_anim.h"
#include "widgets/shell/home_pager.h"
#include "widgets/shell/sidebar_kit.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Makes one branch's page and hands it back without a parent, for the shell to place. The rows are
// at least 44 px high, so 40 of them need 1,760 px or more and overflow the 700 px window. The
// location in each text makes the branches paint different content.
QWidget* benchBranchPage(const core::RouteState& s) {
    auto* scroll = new QScrollArea();
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    for (int i = 0; i < 40; ++i) {
        auto* row = new QLabel(QStringLiteral("%1 · riga %2 · Giulia Rossi, scheda Ipertrofia 4 giorni").arg(s.location).arg(i));
        row->setMinimumHeight(44);
        column->addWidget(row);
    }
    // The scroll area takes ownership of the body, and the body owns the labels through its
    // layout, so deleting the returned widget frees the whole page.
    scroll->setWidget(body);
    scroll->setWidgetResizable(true);
    return scroll;
}

void BM_NarrowPagerTabSwitchFirstFrame(benchmark::State& state) {
    AppAnim::setEnabled(false);  // the switch and its first frame, not the wait for the next ones
    using namespace core;
    // Filled in by the shell builder below, which captures it by reference. It is usable once the
    // router has built its shell, and it is declared before the router so that it outlives the
    // lambda that writes to it.
    core::StatefulNavigationShell* shell = nullptr;
    std::vector<RouteNode> routes;
    const char* paths[] = {"/trainer", "/trainer/workouts", "/trainer/courses", "/trainer/community", "/trainer/profile"};
    std::vector<Branch> branches;
    // The branch at index 2 is the one made with false, and the switching order below leaves that
    // index out.
    for (int i = 0; i < 5; ++i) branches.push_back(branch({route(QString::fromLatin1(paths[i]), benchBranchPage)}, i != 2));
    routes.push_back(statefulShellRoute(
        [&shell](StatefulNavigationShell& s) -> QWidget* {
            shell = &s;
            auto* w = new QWidget();
            auto* l = new QVBoxLayout(w);
            l->setContentsMargins(0, 0, 0, 0);
            l->addWidget(s.branchContainer());
            return w;
        },
        std::move(branches), [](StatefulNavigationShell& s) -> QWidget* { return new TrainerBranchContainer(s); }));
    RouterOptions options;
    options.initialLocation = QStringLiteral("/trainer");
    Router router(std::move(routes), options);
    router.resize(1000, 700);
    router.show();
    // Lets the window finish its first layout and pending events before timing, so the loop
    // measures switches and not the start.
    QCoreApplication::processEvents();
    // One image serves all iterations, which keeps its allocation out of the measurement.
    QImage frame(router.size(), QImage::Format_ARGB32_Premultiplied);
    // The order ends on 0, the branch the router starts on, so each step leaves the current
    // branch: 0 to 1, 3, 4, back to 0, then 1 again. A repeated index would measure a switch that
    // changes nothing.
    const int order[] = {1, 3, 4, 0};
    int k = 0;
    for (auto _ : state) {
        shell->goBranch(order[k++ % 4]);
        // Rendering paints over what the image holds, so the previous branch's frame is wiped
        // first.
        frame.fill(Qt::transparent);
        router.render(&frame);
        benchmark::DoNotOptimize(frame.bits());
    }
    // The cast relies on the container builder above, which returns a TrainerBranchContainer.
    state.counters["live_pages"] = double(qobject_cast<TrainerBranchContainer*>(shell->branchContainer())->pager()->count());
    AppAnim::setEnabled(true);
}
BENCHMARK(BM_NarrowPagerTabSwitchFirstFrame)->Unit(benchmark::kMillisecond);

// The sidebar lives on the stack and its layout makes it the parent of the added rows, so they are
// all freed when the function returns.
void BM_SidebarUnreadCountUpdate(benchmark::State& state) {
    QWidget sidebar;
    sidebar.resize(240, 900);
    auto* column = new QVBoxLayout(&sidebar);
    column->addWidget(new SidebarSectionLabel(QStringLiteral("MENU")));
    const char* labels[] = {"Utenti", "Allenamenti", "Corsi", "Community", "Profilo"};
    for (const char* l : labels) column->addWidget(new SidebarNavItem(QString::fromLatin1(l), false, [] {}));
    SidebarNavItem::Options crea;
    crea.glyph = AppIcons::add;
    crea.circled = true;
    column->addWidget(new SidebarNavItem(QStringLiteral("Crea"), false, [] {}, crea));
    column->addWidget(new SidebarSectionLabel(QStringLiteral("MESSAGGI RAPIDI")));
    // The index doubles as the unread count, so the three conversations show 0, 1 and 2 unread
    // messages.
    for (int i = 0; i < 3; ++i)
        column->addWidget(new SidebarMessageRow(QJsonObject{{"id", QStringLiteral("c-%1").arg(i)},
                                                            {"name", QStringLiteral("Cliente %1").arg(i)},
                                                            {"last_message", QStringLiteral("Ci vediamo giovedì alle 18:30")},
                                                            {"unread_count", i}},
                                                [] {}));
    // The stretch takes up the spare height and pushes the entries added after it to the bottom of
    // the 900 px column.
    column->addStretch();
    SidebarNavItem::Options counted;
    counted.iconName = QStringLiteral("notification");
    counted.fullCount = true;
    auto* notifications = new SidebarNavItem(QStringLiteral("Notifiche"), false, [] {}, counted);
    column->addWidget(notifications);
    for (const char* l : {"Messaggi", "Richieste", "Turni"}) column->addWidget(new SidebarNavItem(QString::fromLatin1(l), false, [] {}));
    column->addWidget(new VeylaSidebarItem([] {}));
    column->addWidget(new SidebarAccountCard(std::nullopt, QStringLiteral("Trainer"), QStringLiteral("Trainer"), [] {}));
    sidebar.show();
    QCoreApplication::processEvents();
    QImage frame(sidebar.size(), QImage::Format_ARGB32_Premultiplied);
    int n = 0;
    for (auto _ : state) {
        // The count goes 1, 2, up to 159, then 0 and round again. It differs from the last one in
        // each iteration, so no update is a repeat, and the badge passes through one, two and
        // three digits as well as zero.
        notifications->setCount(++n % 160);
        frame.fill(Qt::transparent);
        // Draws the sidebar straight into the image, without waiting for the event loop to deliver
        // a paint event.
        sidebar.render(&frame);
        benchmark::DoNotOptimize(frame.bits());
    }
}
BENCHMARK(BM_SidebarUnreadCountUpdate)->Unit(benchmark::kMillisecond);

}  // namespace

// The application object comes first because widgets can't be created without it. It also takes
// Qt's own options out of argc and argv before the benchmark library reads the rest.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
