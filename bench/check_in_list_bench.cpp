// bench: movara-check-in-list-bench backend
// The rows of the desk's manual check-in with the members the fake
// backend's large gym lists, 300 and 5,000 of them, in the sheet's body of
// 520x600:
// - one search keystroke: the members filtered as the sheet filters them
//   (over their search texts made once per load), the rows set, laid out
//   and the rows in view painted;
// - opening the list: the rows given once, laid out and painted.
// The rows in view only are painted; no widget is made per member.

#include "screens/desk/staff_check_in_list.h"
#include "screens/desk/staff_manual_check_in.h"
#include "support/fake_desk_data.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QJsonArray>
#include <QListView>

namespace {

QList<QJsonObject> checkInMembers(int total) {
    QList<QJsonObject> out;
    for (const QJsonValue& v : fake::largeGymDeskMembers(total)) out.append(v.toObject());
    return out;
}

struct CheckInBody {
    CheckInList list;
    QImage frame;
    CheckInBody() {
        list.resize(520, 600);
        list.show();
        frame = QImage(list.size(), QImage::Format_ARGB32_Premultiplied);
    }
    void paint() {
        QCoreApplication::sendPostedEvents();
        list.view()->doItemsLayout();
        frame.fill(Qt::transparent);
        list.render(&frame);
        benchmark::DoNotOptimize(frame.bits());
    }
};

void BM_CheckInListSearchKeystroke(benchmark::State& state) {
    const QList<QJsonObject> members = checkInMembers(int(state.range(0)));
    QStringList texts;
    for (const QJsonObject& m : members) texts.append(ManualCheckInSheet::sheetSearchText(m));
    CheckInBody body;
    body.list.setRows(members, false, {});
    body.paint();
    const QStringList typed{QStringLiteral("r"), QStringLiteral("ro"), QStringLiteral("ros"), QStringLiteral("ross"),
                            QStringLiteral("rossi"), QString()};
    int i = 0;
    std::size_t shown = 0;
    for (auto _ : state) {
        const QString query = typed[i++ % typed.size()];
        QList<QJsonObject> rows;
        if (query.isEmpty()) rows = members;
        else
            for (qsizetype k = 0; k < members.size(); ++k)
                if (texts.at(k).contains(query)) rows.append(members.at(k));
        shown = std::size_t(rows.size());
        body.list.setRows(std::move(rows), false, {});
        body.paint();
    }
    state.counters["members"] = double(members.size());
    state.counters["shown"] = double(shown);
}
BENCHMARK(BM_CheckInListSearchKeystroke)->Arg(300)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_CheckInListOpen(benchmark::State& state) {
    const QList<QJsonObject> members = checkInMembers(int(state.range(0)));
    for (auto _ : state) {
        CheckInBody body;
        body.list.setRows(members, false, {});
        body.paint();
    }
    state.counters["members"] = double(members.size());
}
BENCHMARK(BM_CheckInListOpen)->Arg(300)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
