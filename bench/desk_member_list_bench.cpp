// bench: movara-desk-member-list-bench backend
// The narrow desk's list of members ("Utenti" below 1024 px) with the
// members the fake backend's large gym lists, 300 and 5,000 of them, in a
// 1000x700 page that scrolls as the desk's does:
// - one search keystroke: the members filtered by the painted list as the
//   page asks it, the rows set, laid out, and the page in view repainted;
// - opening the page's list: the rows given once, laid out and painted.
// The cards in view only are painted; no widget is made per member.

#include "models/desk_member.h"
#include "support/fake_desk_data.h"
#include "widgets/desk/desk_member_list.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QJsonArray>
#include <QListView>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QList<QJsonObject> deskListMembers(int total) {
    QList<QJsonObject> out;
    for (const QJsonValue& v : fake::largeGymDeskMembers(total)) out.append(v.toObject());
    return out;
}

// The page around the list: a scroll area of 1000x700 holding it in a column.
struct DeskListPage {
    QScrollArea scroll;
    DeskMemberList* list = nullptr;
    QImage frame;
    DeskListPage() {
        auto* host = new QWidget();
        auto* column = new QVBoxLayout(host);
        list = new DeskMemberList();
        column->addWidget(list);
        column->addStretch();
        scroll.setWidgetResizable(true);
        scroll.setWidget(host);
        scroll.resize(1000, 700);
        scroll.show();
        frame = QImage(scroll.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    }
    void paint() {
        QCoreApplication::sendPostedEvents();
        list->view()->doItemsLayout();
        frame.fill(Qt::transparent);
        scroll.viewport()->render(&frame);
        benchmark::DoNotOptimize(frame.bits());
    }
};

void BM_DeskMemberListSearchKeystroke(benchmark::State& state) {
    const QList<QJsonObject> members = deskListMembers(int(state.range(0)));
    DeskListPage page;
    page.list->setMembers(members);
    page.paint();
    // Each keystroke: the page hands the same list again and the new query.
    const QStringList typed{QStringLiteral("ro"), QStringLiteral("ros"), QStringLiteral("ross"), QStringLiteral("rossi"),
                            QStringLiteral("rossi "), QStringLiteral("r")};
    int i = 0;
    std::size_t shown = 0;
    for (auto _ : state) {
        const QString query = typed[i++ % typed.size()];
        page.list->setMembers(members);
        page.list->setFilter(std::nullopt, std::nullopt, query);
        shown = std::size_t(page.list->members().size());
        page.paint();
    }
    state.counters["members"] = double(members.size());
    state.counters["shown"] = double(shown);
}
BENCHMARK(BM_DeskMemberListSearchKeystroke)->Arg(300)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_DeskMemberListOpen(benchmark::State& state) {
    const QList<QJsonObject> members = deskListMembers(int(state.range(0)));
    for (auto _ : state) {
        DeskListPage page;
        page.list->setMembers(members);
        page.paint();
    }
    state.counters["members"] = double(members.size());
}
BENCHMARK(BM_DeskMemberListOpen)->Arg(300)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
