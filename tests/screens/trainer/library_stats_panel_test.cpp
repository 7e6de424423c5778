// The statistics column of the trainer library against the demo backend:
// the week's figures and their fallbacks, the short ages of the activity,
// the sections' open flags kept in the preferences, the client search, and
// a long client list whose rows come in batches after the first ones (one
// after each paint of the window) and measure their texts once.

#include "screens/trainer/library_stats_panel.h"

#include "config/window_metrics.h"
#include "core/prefs.h"
#include "providers/session_providers.h"
#include "screens/trainer/library_client_row.h"
#include "screens/trainer/library_forms_fixture.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/elided_label.h"
#include "widgets/search_field.h"

#include "support/fake_backend.h"
#include "support/fake_desk_data.h"
#include "support/fake_gym.h"

#include <QCoreApplication>

#include <algorithm>
#include <functional>

using testsupport::Pending;
using testsupport::run;
using testsupport::waitUntil;

namespace {

TEST(LibraryStatsTexts, ShortAgesOfActivity) {
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0));
    struct Case {
        qint64 secondsAgo;
        QString expected;
    };
    const Case cases[] = {
        {30, "ora"},        {59 * 60, "59min"},        {90 * 60, "1h fa"},        {25 * 3600, "ieri"},
        {47 * 3600, "ieri"}, {48 * 3600, "2gg fa"},     {6 * 86400 + 23 * 3600, "6gg fa"},
        {7 * 86400, now.addSecs(-7 * 86400).toString(QStringLiteral("dd/MM/yyyy"))}, {-600, "ora"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondsAgo);
        EXPECT_EQ(relativeActivityDate(now.addSecs(-c.secondsAgo).toString(Qt::ISODate), now), c.expected);
    }
    EXPECT_EQ(relativeActivityDate(QString(), now), QString());
    EXPECT_EQ(relativeActivityDate(QStringLiteral("ieri sera tardi"), now), QStringLiteral("ieri sera "));
}

TEST(LibraryStatsTexts, FiguresAreTruncatedAndFallBack) {
    const StatsFigures full = statsFiguresOf(QJsonObject{{"active_clients", 7}, {"workouts_assigned_this_week", 14},
                                                         {"hours_total_this_week", 12.9}, {"completion_pct_avg", 87.6}},
                                             12);
    EXPECT_EQ(full.activeClients, 7);
    EXPECT_EQ(full.clientTotal, 12) << "the given clients stand in for a missing total";
    EXPECT_EQ(full.hours, 12);
    EXPECT_EQ(full.completion, 87);
    const StatsFigures none = statsFiguresOf(std::nullopt, 12);
    EXPECT_EQ(none.activeClients, 0);
    EXPECT_EQ(none.clientTotal, 12);
    EXPECT_EQ(none.workoutsAssigned, 0);
}

class StatsPanelTest : public testsupport::LibraryFormsTest {
protected:
    WorkoutsStatsPanel* panel() {
        auto* p = new WorkoutsStatsPanel(c(), [this] { ++seeAll; }, window.get());
        p->setGeometry(0, 0, 340, 700);
        p->show();
        EXPECT_TRUE(waitUntil([&] { return p->allClientRowsBuilt() && !p->shownClientIds().isEmpty(); }));
        EXPECT_TRUE(waitUntil([&] { return p->figureLabel("assigned") && p->figureLabel("assigned")->text() != QStringLiteral("0"); }));
        return p;
    }
    void toggle(const QString& key) {
        settle();  // a rebuilt section shows on the next turn
        auto* header = shown<CollapsibleHeader>(QStringLiteral("statsHeader_") + key);
        ASSERT_TRUE(header);
        QTest::mouseClick(header->toggleArea(), Qt::LeftButton, Qt::NoModifier, header->toggleArea()->rect().center());
        settle();
    }
    int seeAll = 0;
};

TEST_F(StatsPanelTest, TheWeekTheActivityAndTheClientsOfTheDemoTrainer) {
    WorkoutsStatsPanel* p = panel();
    const QJsonObject overview = run(service->getWorkoutsOverview());
    EXPECT_EQ(p->figureLabel("active")->text(), QString::number(overview.value("active_clients").toInt()));
    EXPECT_EQ(p->figureLabel("hours")->text(), QStringLiteral("38"));
    EXPECT_EQ(p->figureLabel("completion")->text(), QStringLiteral("84"));
    EXPECT_EQ(window->findChildren<QWidget*>(QStringLiteral("activityRow")).size(), 5) << "the first five of the activity";
    EXPECT_EQ(p->shownClientIds().size(), profile.clients.size());
    shot(QStringLiteral("library-stats-panel"));

    auto* search = shown<AppSearchField>(QStringLiteral("statsClientSearch"));
    type(search, QStringLiteral("ross"));
    EXPECT_EQ(p->shownClientIds(), QStringList{testsupport::kGiuliaId});
    type(search, QStringLiteral("nessuno qui"));
    EXPECT_TRUE(p->shownClientIds().isEmpty());
    EXPECT_EQ(shown<QLabel>(QStringLiteral("statsNoClients"))->text(), QStringLiteral("Nessun cliente trovato"));

    // Closing the clients clears the search; the flag is stored.
    toggle(QStringLiteral("clients"));
    EXPECT_FALSE(p->isOpen(QStringLiteral("clients")));
    EXPECT_EQ(p->clientQuery(), QString());
    EXPECT_EQ(c().read(prefsProvider)->getBool(WorkoutsStatsPanel::prefPrefix + "clients"), std::optional<bool>(false));
    toggle(QStringLiteral("clients"));
    EXPECT_EQ(p->shownClientIds().size(), profile.clients.size());

    QTest::mouseClick(shown<QLabel>(QStringLiteral("statsSeeAll")), Qt::LeftButton);
    EXPECT_EQ(seeAll, 1);
}

TEST_F(StatsPanelTest, StoredClosedSectionsStartClosedAndAnAssignmentRefreshesTheFigures) {
    c().read(prefsProvider)->setBool(WorkoutsStatsPanel::prefPrefix + "week", false);
    c().read(prefsProvider)->setBool(WorkoutsStatsPanel::prefPrefix + "activity", false);
    WorkoutsStatsPanel* p = nullptr;
    {
        auto* made = new WorkoutsStatsPanel(c(), {}, window.get());
        made->setGeometry(0, 0, 340, 700);
        made->show();
        p = made;
    }
    ASSERT_TRUE(waitUntil([&] { return !p->shownClientIds().isEmpty(); }));
    EXPECT_FALSE(p->isOpen(QStringLiteral("week")));
    EXPECT_FALSE(p->isOpen(QStringLiteral("activity")));
    EXPECT_EQ(p->figureLabel("active"), nullptr);
    toggle(QStringLiteral("week"));
    ASSERT_TRUE(p->figureLabel("assigned"));
    ASSERT_TRUE(waitUntil([&] { return p->figureLabel("assigned") && p->figureLabel("assigned")->text() != QStringLiteral("0"); }));
    const int before = p->figureLabel("assigned")->text().toInt();

    // An assignment from a row reloads the trainer data and the overview.
    CompactClientRow* giulia = nullptr;
    for (CompactClientRow* r : window->findChildren<CompactClientRow*>())
        if (r->client().id == testsupport::kGiuliaId) giulia = r;
    ASSERT_TRUE(giulia);
    Pending<bool> done;
    testsupport::start(giulia->dropPlan(QJsonObject{{"type", "workout"}, {"id", profile.workouts.at(1).value("id")},
                                                    {"title", profile.workouts.at(1).value("title")}}),
                       done);
    ASSERT_TRUE(waitShown(QStringLiteral("assignConfirm")));
    press(QStringLiteral("assignConfirm"));
    ASSERT_TRUE(waitUntil([&] { return done.done; }));
    ASSERT_TRUE(waitUntil([&] { return p->figureLabel("assigned") && p->figureLabel("assigned")->text().toInt() == before + 1; }));
}

class LargeGymStatsPanelTest : public StatsPanelTest {
protected:
    void beforeSignIn() override { fake::setLargeGymMembers(backend.gym(), fake::kLargeGymMembers); }
};

TEST_F(LargeGymStatsPanelTest, ALongClientListComesInBatchesAndTheSearchReachesTheLaterRows) {
    QList<TrainerClient> clients;
    ASSERT_TRUE(waitUntil([&] {
        const auto data = c().read(trainerDataProvider);
        if (data.hasValue()) clients = data.value().clients;
        return clients.size() > WorkoutsStatsPanel::kFirstClientRows + 2 * WorkoutsStatsPanel::kClientRowBatch;
    })) << "the large gym's trainer has " << clients.size() << " clients";
    QStringList ids;
    for (const TrainerClient& client : clients) ids << client.id;

    // The trainer data is known: the panel comes with its first rows only.
    auto* p = new WorkoutsStatsPanel(c(), {}, window.get());
    p->setGeometry(0, 0, 340, 700);
    p->show();
    // The page goes on building after the panel (its other controls come later in Tab order).
    auto* later = new QWidget(window.get());
    later->setFocusPolicy(Qt::StrongFocus);
    EXPECT_EQ(window->findChildren<CompactClientRow*>().size(), WorkoutsStatsPanel::kFirstClientRows);
    EXPECT_FALSE(p->allClientRowsBuilt());

    // A search for the last client finds nothing yet and says nothing yet; its row comes.
    const TrainerClient last = clients.last();
    p->setClientQuery(last.name);
    EXPECT_FALSE(p->shownClientIds().contains(last.id));
    EXPECT_FALSE(window->findChild<QLabel*>(QStringLiteral("statsNoClients"))->isVisibleTo(p));
    ASSERT_TRUE(waitUntil([&] { return p->allClientRowsBuilt(); }));
    EXPECT_TRUE(p->shownClientIds().contains(last.id));
    // Found in the last batch: "no client found" is not said under it, then or later.
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_FALSE(window->findChild<QLabel*>(QStringLiteral("statsNoClients"))->isVisibleTo(p));
    for (CompactClientRow* row : window->findChildren<CompactClientRow*>())
        EXPECT_EQ(!row->isHidden(), row->client().name.toLower().contains(last.name.toLower())) << row->client().name.toStdString();

    // Every client has one row, in the trainer's order, and Tab goes through them in it.
    p->setClientQuery(QString());
    EXPECT_EQ(p->shownClientIds(), ids);
    const QList<CompactClientRow*> rows = window->findChildren<CompactClientRow*>();
    for (int i = 0; i + 1 < rows.size(); ++i) {
        QWidget* next = rows.at(i)->nextInFocusChain();
        while (next && next != rows.at(i + 1) && (rows.at(i)->isAncestorOf(next) || next->focusPolicy() == Qt::NoFocus))
            next = next->nextInFocusChain();
        EXPECT_EQ(next, rows.at(i + 1)) << i;
    }
}

// Each later batch of rows comes in the turn after a paint of the window,
// never in the same pass of the event loop as the paint the batch before
// asked for: while the window paints nothing no batch comes, however many
// turns go by, and each paint lets at most one come.
TEST_F(LargeGymStatsPanelTest, EachLaterBatchOfRowsWaitsForAPaintOfTheWindow) {
    ASSERT_TRUE(waitUntil([&] {
        const auto data = c().read(trainerDataProvider);
        return data.hasValue() && data.value().clients.size() > WorkoutsStatsPanel::kFirstClientRows + 2 * WorkoutsStatsPanel::kClientRowBatch;
    }));
    const auto rows = [&] { return int(window->findChildren<CompactClientRow*>().size()); };
    ASSERT_TRUE(window->isVisible());
    // The window paints nothing for now.
    window->setUpdatesEnabled(false);
    auto* p = new WorkoutsStatsPanel(c(), {}, window.get());
    p->setGeometry(0, 0, 340, 700);
    p->show();
    const int before = rows();
    EXPECT_EQ(before, WorkoutsStatsPanel::kFirstClientRows);
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(rows(), before) << "rows came while the window painted nothing";
    ASSERT_FALSE(p->allClientRowsBuilt());

    struct PaintCount : QObject {
        QWidget* window = nullptr;
        std::function<int()> rows;
        int paints = 0;
        int worst = 0;  // the most rows added between two paints
        int atLastPaint = 0;
        bool eventFilter(QObject* watched, QEvent* e) override {
            if (watched == window && e->type() == QEvent::UpdateRequest) {
                ++paints;
                worst = std::max(worst, rows() - atLastPaint);
                atLastPaint = rows();
            }
            return false;
        }
    } count;
    count.window = window.get();
    count.rows = rows;
    count.atLastPaint = before;
    window->installEventFilter(&count);
    window->setUpdatesEnabled(true);
    ASSERT_TRUE(waitUntil([&] { return p->allClientRowsBuilt(); }));
    window->removeEventFilter(&count);
    EXPECT_LE(count.worst, WorkoutsStatsPanel::kClientRowBatch) << "more than one batch between two paints";
    // A turn makes a few rows only, the panel's first turn too.
    EXPECT_LE(before, 4) << "rows made with the panel";
    EXPECT_LE(count.worst, 4) << "rows made between two paints";
    const int batches = (rows() - before + WorkoutsStatsPanel::kClientRowBatch - 1) / WorkoutsStatsPanel::kClientRowBatch;
    EXPECT_GE(count.paints, batches) << "a batch came without a paint before it";
}

TEST_F(LargeGymStatsPanelTest, TheRowsMeasureTheirTextsOnceAndARebuiltListMeasuresNothing) {
    ASSERT_TRUE(waitUntil([&] {
        const auto data = c().read(trainerDataProvider);
        return data.hasValue() && data.value().clients.size() > WorkoutsStatsPanel::kFirstClientRows + 2 * WorkoutsStatsPanel::kClientRowBatch;
    }));
    // Earlier work (other pages, other lists) kept nearly as many measures
    // as the labels keep: the list's own push the oldest of them out.
    {
        ElidedLabel earlier;
        earlier.resize(px(40), px(20));
        for (int i = 0; ElidedLabel::measuresKept() < ElidedLabel::kMeasuresKept - 16; ++i)
            earlier.setFullText(QStringLiteral("Un testo misurato prima, numero %1").arg(i));
    }
    WorkoutsStatsPanel* p = panel();
    settle();
    // Each row's name and plan line: the whole text's width, and its cut to
    // the width the list gives it (the list narrows once, when its scroll
    // bar comes, before most rows are there).
    const auto rowTexts = [&] {
        QList<ElidedLabel*> texts;
        for (CompactClientRow* row : window->findChildren<CompactClientRow*>())
            for (ElidedLabel* text : row->findChildren<ElidedLabel*>()) texts << text;
        return texts;
    };
    const QList<ElidedLabel*> first = rowTexts();
    ASSERT_EQ(first.size(), 2 * p->shownClientIds().size());
    int measured = 0;
    for (const ElidedLabel* text : first) {
        EXPECT_LE(text->measurements(), 3) << text->fullText().toStdString();
        measured += text->measurements();
        // Measured once or not, the text shown is its cut to its width.
        EXPECT_EQ(text->text(), QFontMetrics(text->font()).elidedText(text->fullText(), Qt::ElideRight, text->contentsRect().width()))
            << text->fullText().toStdString();
    }
    EXPECT_LE(measured, 2 * first.size() + 2 * WorkoutsStatsPanel::kFirstClientRows);
    ASSERT_LT(measured, ElidedLabel::kMeasuresKept) << "the list's measures fit in what the labels keep";

    // The list made again (a section folded: its rows may come at widths
    // not seen yet, while the scroll bar comes later), then again as it was
    // first made (the section open again) finds every measure already
    // known: none of its own made room for another.
    toggle(QStringLiteral("week"));
    ASSERT_TRUE(waitUntil([&] { return p->allClientRowsBuilt(); }));
    settle();
    toggle(QStringLiteral("week"));
    ASSERT_TRUE(waitUntil([&] { return p->allClientRowsBuilt(); }));
    settle();
    ASSERT_TRUE(p->isOpen(QStringLiteral("week")));
    const QList<ElidedLabel*> again = rowTexts();
    ASSERT_EQ(again.size(), first.size());
    int remeasured = 0;
    for (const ElidedLabel* text : again) {
        EXPECT_EQ(text->measurements(), 0) << text->fullText().toStdString();
        remeasured += text->measurements();
    }
    EXPECT_EQ(remeasured, 0);
}

}  // namespace
