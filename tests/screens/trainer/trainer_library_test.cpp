// The trainer library screen against the fake backend with the demo trainer:
// desktop and mobile layouts at the 1024 px limit, the remembered column
// widths, the folder tree with its search, membership drops that show at
// once and fall back when the write fails, refused folder moves, folder
// creation with the rename field, workout deletion hidden at once, and a
// workout dropped on a client row. On a narrow window: the tabs turned by a
// sideways drag with the tray following, the split rows that drag only
// after a hold, the split tab's create header and the empty split library.
// "Modifica" opens the quick edit sheet on a narrow window and the editor
// window on a wide one; refused folder renames and deletions say why and
// put the folder back.

#include "screens/trainer/trainer_workouts_screen.h"

#include "config/client_colors.h"
#include "core/json.h"
#include "core/ordered_worker.h"
#include "core/prefs.h"
#include "core/provider_container.h"
#include "core/wall_clock.h"
#include "providers/trainer_data_providers.h"
#include "providers/trainer_service_provider.h"
#include "screens/trainer/library_client_row.h"
#include "screens/trainer/library_stats_panel.h"
#include "screens/trainer/trainer_library_clients.h"
#include "screens/trainer/trainer_library_list.h"
#include "screens/trainer/trainer_library_mobile.h"
#include "screens/trainer/trainer_library_sheets.h"
#include "services/trainer_service.h"
#include "support/fake_backend.h"
#include "support/first_paint_watch.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"
#include "widgets/builder/exercise_catalogue_list.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/elided_text.h"
#include "widgets/shell/home_pager.h"
#include "widgets/library/library_table.h"
#include "widgets/library/library_table_view.h"
#include "widgets/search_field.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QStackedWidget>
#include <QPalette>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <QTimer>

#include <atomic>

namespace {

using testsupport::waitUntil;

// Runs a task on the event loop and marks its end.
void runAndMark(QCoro::Task<void>&& task, bool* done) {
    [](QCoro::Task<void> t, bool* d) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (...) {
        }
        *d = true;
    }(std::move(task), done);
}

class TrainerLibraryTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        if (qEnvironmentVariable("MOVARA_SCREENSHOT_LOOK") == QLatin1String("light")) ClientColors::setLight(true);
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.trainer")));
        window = std::make_unique<QWidget>();
        window->resize(1440, 900);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kWaitMs));
    }
    void TearDown() override {
        window.reset();
        ClientColors::setLight(false);
        SessionTest::TearDown();
    }
    core::ProviderContainer& c() { return session->container(); }

    TrainerWorkoutsScreen* open() {
        screen = new TrainerWorkoutsScreen(c(), window.get());
        screen->setGeometry(window->rect());
        screen->show();
        EXPECT_TRUE(waitUntil([&] { return screen->profile().has_value(); })) << "trainer bundle";
        if (screen->workoutList()) {
            EXPECT_TRUE(waitUntil([&] { return !screen->workoutList()->tree().folders().isEmpty(); })) << "folders";
        }
        QCoreApplication::processEvents();
        return screen;
    }
    // Lets the program go quiet: queued calls, replies and background work done.
    void settle() { ASSERT_TRUE(testsupport::waitUntilQuiet()); }
    // What Qt delivers to a drop target: enter and move; the drop when asked.
    bool dragOnto(QWidget* target, QPoint at, const QJsonObject& payload, bool drop = true) {
        EXPECT_TRUE(target->acceptDrops()) << "Qt delivers drags only to widgets that accept drops";
        std::unique_ptr<QMimeData> mime(LibraryTableView::mimeFor(payload));
        QDragEnterEvent enter(at, Qt::MoveAction | Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        // Entered from the top-left corner too (a drag starts over its own row): the enter is taken.
        QDragEnterEvent corner(QPoint(2, 2), Qt::MoveAction | Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &corner);
        if (!corner.isAccepted()) return false;
        QDragMoveEvent move(at, Qt::MoveAction | Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
        if (!move.isAccepted()) {
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(target, &leave);
            return false;
        }
        if (!drop) return true;
        QDropEvent event(at, Qt::MoveAction | Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
        settle();
        return event.isAccepted();
    }
    QPoint rowCentre(LibraryTableView* view, const QString& key) {
        const QModelIndex index = view->tableModel()->indexOfKey(key);
        EXPECT_TRUE(index.isValid()) << key.toStdString();
        view->scrollTo(index);
        settle();
        return view->visualRect(index).center();
    }
    QStringList folderNames(TrainerLibraryList* list) {
        QStringList out;
        const LibraryTableModel* model = list->view()->tableModel();
        for (int i = 0; i < model->rowCount(); ++i)
            if (model->rowAt(i).type == library::Row::folder) out << model->titleAt(i);
        return out;
    }
    QSet<QString> serverFoldersOf(const QString& workoutId) {
        QSet<QString> out;
        for (const QJsonObject& f : testsupport::run(c().read(trainerServiceProvider)->getWorkoutFolders()))
            if (f.value("workout_ids").toArray().contains(workoutId)) out.insert(f.value("id").toString());
        return out;
    }
    // Picks a menu entry by its label (the menu is open in the window's overlay).
    bool chooseMenu(const QString& label) {
        settle();
        for (QWidget* entry : window->findChildren<QWidget*>(QStringLiteral("menuEntry"))) {
            if (!entry->isVisible()) continue;
            for (QWidget* l : entry->findChildren<QWidget*>(QStringLiteral("menuLabel"))) {
                const auto* plain = qobject_cast<QLabel*>(l);
                const auto* elided = dynamic_cast<ElidedText*>(l);
                const QString text = plain ? plain->text() : (elided ? elided->text() : QString());
                if (text == label) {
                    QTest::mouseClick(entry, Qt::LeftButton, Qt::NoModifier, entry->rect().center());
                    settle();
                    return true;
                }
            }
        }
        return false;
    }

    // A left-button drag with real mouse events, in steps of 20 px of the
    // screen (the widget may move under the pointer, as the pages do).
    void dragBy(QWidget* w, QPoint from, QPoint delta, bool release = true) {
        const QPoint start = w->mapToGlobal(from);
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
        const int steps = std::max(1, std::max(std::abs(delta.x()), std::abs(delta.y())) / 20);
        for (int i = 1; i <= steps; ++i) QTest::mouseMove(w, w->mapFromGlobal(start + delta * i / steps));
        if (release) QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, w->mapFromGlobal(start + delta));
        settle();
    }
    bool actionSheetShown() {
        for (auto* row : window->findChildren<library_sheets::ActionRow*>())
            if (row->isVisible()) return true;
        return false;
    }
    TrainerWorkoutsScreen* openNarrow(int tab) {
        window->resize(1000, 700);
        open();
        EXPECT_FALSE(screen->isDesktop());
        screen->setMobileTab(tab);
        settle();
        if (tab == 2) {
            EXPECT_TRUE(waitUntil([&] { return !screen->mobileSplitList()->tree().folders().isEmpty(); })) << "split folders";
        }
        settle();
        return screen;
    }
    // The first item row shown (every folder opened when all items are filed).
    QString firstItemKey(TrainerLibraryList* list) {
        const LibraryTableModel* model = list->view()->tableModel();
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < model->rowCount(); ++i)
                if (model->rowAt(i).type == library::Row::item && !model->keyAt(i).isEmpty()) return model->keyAt(i);
            if (pass == 0)
                for (const library::Folder& f : list->tree().folders())
                    if (!list->expandedFolders().contains(f.id)) list->_toggleExpand(f.id);
            settle();
        }
        return {};
    }

    // A visible widget by name anywhere (the editor window is a window of its own).
    QWidget* shownAnywhere(const QString& name) {
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == name && w->isVisible()) return w;
        return nullptr;
    }
    QString toastText() {
        QWidget* toast = currentAppToast();
        auto* label = toast ? toast->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
        return label ? label->text() : QString();
    }
    // Confirms the folder deletion question (its danger button).
    bool confirmDeletion() {
        if (!waitUntil([&] { return window->findChild<AppActionButton*>(QStringLiteral("libraryDeleteConfirm")) != nullptr; })) return false;
        auto* confirm = window->findChild<AppActionButton*>(QStringLiteral("libraryDeleteConfirm"));
        QTest::mouseClick(confirm, Qt::LeftButton, Qt::NoModifier, confirm->rect().center());
        settle();
        return true;
    }
    QString folderName(TrainerLibraryList* list, const QString& id) {
        const library::Folder* f = list->tree().folder(id);
        return f ? f->name : QString();
    }
    bool folderRowShown(TrainerLibraryList* list, const QString& id) {
        return list->view()->tableModel()->indexOfKey(QStringLiteral("f:") + id).isValid();
    }

    // The tabs of a tab bar as a screen reader reads them: their names, and the selected one's.
    struct ReadTabs {
        QAccessible::Role role = QAccessible::NoRole;
        QStringList names;
        QString selected;
    };
    ReadTabs readTabs(QWidget* bar) {
        ReadTabs out;
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(bar);
        if (!list) return out;
        out.role = list->role();
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface* tab = list->child(i);
            if (!tab || tab->role() != QAccessible::PageTab) continue;
            out.names << tab->text(QAccessible::Name);
            if (tab->state().selected) out.selected = tab->text(QAccessible::Name);
        }
        return out;
    }
    // Presses the tab of that name through its accessible action, as a screen reader does.
    bool pressTab(QWidget* bar, const QString& name) {
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(bar);
        for (int i = 0; list && i < list->childCount(); ++i) {
            QAccessibleInterface* tab = list->child(i);
            if (!tab || tab->text(QAccessible::Name) != name || !tab->actionInterface()) continue;
            if (!tab->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction())) return false;
            tab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            settle();
            return true;
        }
        return false;
    }

    std::unique_ptr<QWidget> window;
    TrainerWorkoutsScreen* screen = nullptr;
    // The end of a sheet a test opened (it may end while the window goes, after a failed check).
    bool sheetDone = false;
};

TEST_F(TrainerLibraryTest, AFirstLoadThatTimesOutSaysSoWithRiprova) {
    // The trainer's data is never answered, nor its one retry.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/trainer/data"), fake::Reply::silent(), 2);
    screen = new TrainerWorkoutsScreen(c(), window.get());
    screen->setGeometry(window->rect());
    screen->show();
    QLabel* text = nullptr;
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        text = screen->findChild<QLabel*>(QStringLiteral("libraryErrorText"));
        return text && text->isVisible();
    }, 500));
    EXPECT_EQ(text->text(), QStringLiteral("Il server non ha risposto in tempo. Riprova."));
    auto* retry = screen->findChild<QWidget*>(QStringLiteral("libraryRetry"));
    ASSERT_TRUE(retry && retry->isVisible());
    QTest::mouseClick(retry, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return screen->profile().has_value(); })) << "read again";
}

TEST_F(TrainerLibraryTest, TheLayoutFollowsTheWindowAndTheColumnsKeepTheirClampedWidths) {
    session->prefs->setDouble(QStringLiteral("trainer_workouts_left_w"), 500);
    session->prefs->setDouble(QStringLiteral("trainer_workouts_right_w"), 100);
    session->prefs->setBool(QStringLiteral("trainer_workouts_left_open"), false);
    open();
    EXPECT_TRUE(screen->isDesktop());
    EXPECT_EQ(screen->leftWidth(), 380);
    EXPECT_EQ(screen->rightWidth(), 220);
    EXPECT_FALSE(screen->leftOpen());
    auto* peek = screen->findChild<QWidget*>(QStringLiteral("libraryShowExercises"));
    ASSERT_TRUE(peek);
    EXPECT_TRUE(peek->isVisible());
    QTest::mouseClick(peek, Qt::LeftButton, Qt::NoModifier, peek->rect().center());
    EXPECT_TRUE(screen->leftOpen());
    EXPECT_EQ(session->prefs->getBool(QStringLiteral("trainer_workouts_left_open")), true);

    // The overview divider moves the other way: dragging right narrows the column.
    auto* right = screen->findChild<ResizableDivider*>(QStringLiteral("libraryRightDivider"));
    ASSERT_TRUE(right);
    right->onDragStart();
    right->onDrag(-70);
    right->onDragEnd();
    EXPECT_EQ(screen->rightWidth(), 290);
    EXPECT_EQ(session->prefs->getDouble(QStringLiteral("trainer_workouts_right_w")), 290);
    EXPECT_EQ(session->prefs->getDouble(QStringLiteral("trainer_workouts_left_w")), 380);
    EXPECT_EQ(screen->overviewColumn()->width(), 290);

    struct Case {
        int width;
        bool desktop;
    };
    for (const Case& k : {Case{1024, false}, Case{1025, true}, Case{1000, false}, Case{1440, true}}) {
        window->resize(k.width, 800);
        screen->setGeometry(window->rect());
        settle();
        EXPECT_EQ(screen->isDesktop(), k.desktop) << k.width;
        EXPECT_EQ(screen->desktopPage() && screen->desktopPage()->isVisible(), k.desktop) << k.width;
        EXPECT_EQ(screen->mobilePage() && screen->mobilePage()->isVisible(), !k.desktop) << k.width;
    }
    // The mobile workout tab shares the search text with the desktop list.
    screen->setMobileTab(1);
    LibraryWorkoutTab* tab = screen->mobileWorkoutTab();
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->shownWorkouts().size(), screen->profile()->workouts.size());
    QTest::keyClicks(tab->searchField()->input(), QStringLiteral("GAMBE"));
    settle();
    ASSERT_FALSE(tab->shownWorkouts().isEmpty());
    for (const QJsonObject& w : tab->shownWorkouts()) EXPECT_TRUE(w.value("title").toString().contains(QStringLiteral("Gambe")));
    EXPECT_EQ(screen->workoutList()->query(), QStringLiteral("GAMBE"));

    // The wide layout's tabs are tabs to a screen reader too, and its press turns them.
    auto* centre = screen->findChild<QWidget*>(QStringLiteral("libraryCentreTabs"));
    ASSERT_TRUE(centre);
    const ReadTabs read = readTabs(centre);
    EXPECT_EQ(read.role, QAccessible::PageTabList);
    EXPECT_EQ(read.names, QStringList({QStringLiteral("Workout"), QStringLiteral("Split")}));
    EXPECT_EQ(read.selected, QStringLiteral("Workout"));
    ASSERT_TRUE(pressTab(centre, QStringLiteral("Split")));
    EXPECT_EQ(screen->centerTab(), 1);
    EXPECT_EQ(readTabs(centre).selected, QStringLiteral("Split"));
}

// Beside the trainer's 240 px sidebar, at every wide window from 1100 px up,
// the library's search fields show their whole placeholder and the actions
// beside them show whole (the side columns give way, the actions keep their
// icons only where the centre is narrow), and so do the overview's figures
// (their labels in smaller type where they would be cut).
TEST_F(TrainerLibraryTest, TheSearchFieldsShowTheirWholePlaceholderBesideTheSidebar) {
    open();
    int checked = 0;
    for (const int width : {1100, 1150, 1200, 1280, 1440}) {
        SCOPED_TRACE(width);
        window->resize(width, 800);
        screen->setGeometry(240, 0, width - 240, 800);
        settle();
        ASSERT_TRUE(screen->isDesktop());
        for (int tab : {0, 1}) {
            screen->setCenterTab(tab);
            settle();
            for (AppSearchField* field : screen->findChildren<AppSearchField*>()) {
                if (!field->isVisible()) continue;
                SCOPED_TRACE(field->objectName().toStdString());
                QLabel* hint = field->hintLabel();
                const QFontMetricsF fm(hint->font());
                EXPECT_LE(fm.horizontalAdvance(hint->text()), field->input()->width()) << hint->text().toStdString();
                EXPECT_LE(field->mapTo(window.get(), QPoint(field->width(), 0)).x(), width) << "inside the window";
                // Seen whole: no column it sits in cuts it (nor the actions beside it).
                EXPECT_EQ(field->visibleRegion().boundingRect(), field->rect()) << field->visibleRegion().boundingRect().width() << " of " << field->width();
                if (QWidget* row = field->parentWidget())
                    for (QWidget* w : row->findChildren<QWidget*>())
                        if (w->isVisible() && w->focusPolicy() != Qt::NoFocus) {
                            EXPECT_EQ(w->visibleRegion().boundingRect(), w->rect()) << w->metaObject()->className() << " cut";
                        }
                ++checked;
            }
        }
        // The overview's figures beside, however narrow it gave way: every label whole.
        auto* grid = screen->findChild<QWidget*>(QStringLiteral("statsGrid"));
        ASSERT_TRUE(grid && grid->isVisible());
        const QList<QWidget*> tiles = grid->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_EQ(tiles.size(), 4);
        for (QWidget* a : tiles)
            for (QWidget* b : tiles)
                if (a != b) { EXPECT_FALSE(a->geometry().intersects(b->geometry())) << "tiles over each other"; }
        for (QWidget* tile : tiles) EXPECT_GE(tile->height(), tile->minimumSizeHint().height()) << "a tile squeezed";
        for (QLabel* label : grid->findChildren<QLabel*>()) {
            if (!label->isVisible() || label->text().isEmpty()) continue;
            SCOPED_TRACE(label->text().toStdString());
            EXPECT_LE(QFontMetricsF(label->font()).horizontalAdvance(label->text()), label->width() + 0.5);
            EXPECT_EQ(label->visibleRegion().boundingRect(), label->rect()) << label->visibleRegion().boundingRect().width() << " of " << label->width();
        }
    }
    EXPECT_GE(checked, 10);
}

// Beside the 240 px sidebar, from the narrowest wide window (1025 px) up:
// where the window does not hold both side columns at their minimums beside
// the centre's, the exercises kept open step aside by themselves ("Mostra
// esercizi" on the edge) and come back when it widens; opened there by hand
// they stay in the overview's place (it comes back when they close), and at
// every width the centre keeps its minimum and its search row shows its
// field and its actions whole (the actions square with their icon only where
// the centre is narrow, their words for the tooltip and a screen reader).
TEST_F(TrainerLibraryTest, TheExercisesStepAsideWhereBothColumnsDoNotFitAndTheActionsShowWhole) {
    open();
    auto* exercises = screen->findChild<QWidget*>(QStringLiteral("libraryExerciseColumn"));
    auto* peek = screen->findChild<QWidget*>(QStringLiteral("libraryShowExercises"));
    auto* centre = screen->findChild<QWidget*>(QStringLiteral("libraryCentre"));
    QWidget* overview = screen->overviewColumn();
    ASSERT_TRUE(exercises && peek && centre && overview);
    // The whole search row of both tabs, and the figures of the centre's header.
    const auto wholeRow = [&](const char* state) {
        SCOPED_TRACE(state);
        EXPECT_GE(centre->width(), 520) << "the centre under its minimum";
        for (int tab : {0, 1}) {
            screen->setCenterTab(tab);
            settle();
            auto* field = (tab == 0 ? screen->workoutList() : screen->splitList())->findChild<AppSearchField*>(QStringLiteral("librarySearch"));
            ASSERT_TRUE(field && field->isVisible());
            const QFontMetricsF fm(field->hintLabel()->font());
            EXPECT_LE(fm.horizontalAdvance(field->hintLabel()->text()), field->input()->width()) << "the placeholder cut";
            EXPECT_EQ(field->visibleRegion().boundingRect(), field->rect());
            int actions = 0;
            for (AppActionButton* b : field->parentWidget()->findChildren<AppActionButton*>()) {
                if (!b->isVisible()) continue;
                SCOPED_TRACE(b->objectName().toStdString());
                EXPECT_EQ(b->visibleRegion().boundingRect(), b->rect()) << b->visibleRegion().boundingRect().width() << " of " << b->width();
                EXPECT_FALSE(b->accessibleName().isEmpty());
                EXPECT_EQ(b->toolTip(), b->accessibleName());
                if (b->label().isEmpty()) {
                    EXPECT_LE(b->width(), b->height() + 1) << "an icon alone is a square button";
                }
                ++actions;
            }
            EXPECT_EQ(actions, 2) << "Importa and Crea";
            // The table's name column keeps its title whole beside the columns shown.
            auto* header = (tab == 0 ? screen->workoutList() : screen->splitList())->findChild<LibraryHeaderRow*>();
            ASSERT_TRUE(header && header->isVisible());
            const QString title = header->shownNameLabel();
            EXPECT_TRUE(!title.isEmpty() && !title.endsWith(QChar(0x2026))) << "\"" << title.toStdString() << "\" in " << header->width();
        }
    };
    for (const int width : {1025, 1060, 1100, 1156, 1200, 1235, 1236, 1280, 1440}) {
        SCOPED_TRACE(width);
        // From a wide window: the column open as the trainer keeps it.
        window->resize(1440, 800);
        screen->setGeometry(240, 0, 1440 - 240, 800);
        settle();
        screen->_setLeftOpen(true);
        settle();
        window->resize(width, 800);
        screen->setGeometry(240, 0, width - 240, 800);
        settle();
        ASSERT_TRUE(screen->isDesktop());
        // Both side columns at their minimums and the centre's: 16 + 240 + 220 + 520 beside the sidebar.
        const bool room = width - 240 >= 996;
        EXPECT_TRUE(screen->leftOpen()) << "the choice kept";
        EXPECT_EQ(exercises->isVisible(), room);
        EXPECT_EQ(peek->isVisible(), !room);
        EXPECT_TRUE(overview->isVisible());
        wholeRow("as kept");
        if (room) continue;
        QTest::mouseClick(peek, Qt::LeftButton, Qt::NoModifier, peek->rect().center());
        settle();
        ASSERT_TRUE(waitUntil([&] { return exercises->isVisible() && exercises->visibleRegion().boundingRect() == exercises->rect(); }))
            << "opened by hand, shown whole";
        EXPECT_FALSE(peek->isVisible());
        EXPECT_FALSE(overview->isVisible()) << "one side column at a time";
        wholeRow("opened by hand");
        if (const QString dir = qEnvironmentVariable("MOVARA_SCREENSHOT_DIR"); !dir.isEmpty() && width == 1025) {
            QDir().mkpath(dir);
            EXPECT_TRUE(window->grab().save(dir + QStringLiteral("/library-exercises-opened-1025x800.png")));
        }
        // Closed again: the overview back in its place.
        auto* close = exercises->findChild<QWidget*>(QStringLiteral("libraryColumnHide"));
        ASSERT_TRUE(close && close->isVisible());
        QTest::mouseClick(close, Qt::LeftButton, Qt::NoModifier, close->rect().center());
        settle();
        ASSERT_TRUE(waitUntil([&] { return !exercises->isVisible(); }));
        EXPECT_FALSE(screen->leftOpen());
        EXPECT_TRUE(overview->isVisible());
        EXPECT_TRUE(peek->isVisible());
        wholeRow("closed");
    }
}

TEST_F(TrainerLibraryTest, TheTreeOpensSearchesAndADroppedWorkoutMovesAtOnceOrComesBack) {
    open();
    TrainerLibraryList* list = screen->workoutList();
    LibraryTableView* view = list->view();
    const QStringList roots = folderNames(list);
    EXPECT_GE(roots.size(), 5);
    EXPECT_TRUE(roots.contains(QStringLiteral("Ipertrofia")));
    QStringList sorted = roots;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
    EXPECT_EQ(roots, sorted);

    // A click on a folder row opens it; its level folders come in.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(view, "f:wf-ipertrofia"));
    settle();
    EXPECT_TRUE(list->expandedFolders().contains("wf-ipertrofia"));
    EXPECT_TRUE(folderNames(list).contains(QStringLiteral("Principianti")));

    // Search: only folders with hits, opened; then no hit at all.
    QTest::keyClicks(list->searchField()->input(), QStringLiteral("schiena"));
    settle();
    const library::Rows& hits = list->shownRows();
    int items = 0;
    for (const library::Row& r : hits.rows)
        if (r.type == library::Row::item) {
            ++items;
            EXPECT_TRUE(list->tree().itemName(r.index).toLower().contains(QStringLiteral("schiena")));
        }
    EXPECT_GT(items, 0);
    list->searchField()->input()->clear();
    list->setQuery(QStringLiteral("nessun workout si chiama così"));
    EXPECT_TRUE(list->shownRows().noMatches);
    auto* note = list->findChild<QLabel*>(QStringLiteral("libraryBodyNote"));
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), QStringLiteral("Nessun workout trovato"));
    list->setQuery(QString());
    settle();

    // Drag a workout of "Principianti" onto "Programmi clienti": shown there at once.
    const QString workoutId = list->tree().folder("wf-ipertrofia-1")->itemIds.first();
    const QSet<QString> before = serverFoldersOf(workoutId);
    ASSERT_TRUE(before.contains("wf-ipertrofia-1"));
    const QString folders = QStringLiteral("/api/trainer/workouts/%1/folders").arg(workoutId);
    QJsonObject payload{{"type", "workout"}, {"id", workoutId}, {"title", "x"}, {"fromFolderId", "wf-ipertrofia-1"}};
    backend.setAnswersHeld(true, folders);
    ASSERT_TRUE(dragOnto(view->viewport(), rowCentre(view, "f:wf-clienti"), payload));
    EXPECT_TRUE(list->hasPending(workoutId));
    EXPECT_TRUE(list->tree().folder("wf-clienti")->itemIds.contains(workoutId));
    EXPECT_FALSE(list->tree().folder("wf-ipertrofia-1")->itemIds.contains(workoutId));
    ASSERT_TRUE(backend.waitForRequests("POST", folders, 1));
    backend.setAnswersHeld(false, folders);
    backend.releaseHeld();
    EXPECT_TRUE(waitUntil([&] { return !list->hasPending(workoutId); }));
    QSet<QString> expected = before;
    expected.remove("wf-ipertrofia-1");
    expected.insert("wf-clienti");
    EXPECT_EQ(serverFoldersOf(workoutId), expected);
    EXPECT_TRUE(list->tree().folder("wf-clienti")->itemIds.contains(workoutId)) << "stays after the re-read";
    const QJsonArray sent = QJsonDocument::fromJson(backend.requests("POST", folders).last().body).object().value("folder_ids").toArray();
    EXPECT_EQ(sent.size(), expected.size());

    // The same drag back fails on the server: the workout returns to where the server has it.
    backend.script("POST", folders, fake::Reply::detail(500, QStringLiteral("Database non disponibile")), 1);
    payload["fromFolderId"] = "wf-clienti";
    backend.setAnswersHeld(true, folders);
    ASSERT_TRUE(dragOnto(view->viewport(), rowCentre(view, "f:wf-ipertrofia"), payload));
    EXPECT_TRUE(list->tree().folder("wf-ipertrofia")->itemIds.contains(workoutId)) << "shown at once";
    ASSERT_TRUE(backend.waitForRequests("POST", folders, 2));
    backend.setAnswersHeld(false, folders);
    backend.releaseHeld();
    EXPECT_TRUE(waitUntil([&] { return !list->hasPending(workoutId); }));
    EXPECT_FALSE(list->tree().folder("wf-ipertrofia")->itemIds.contains(workoutId));
    EXPECT_TRUE(list->tree().folder("wf-clienti")->itemIds.contains(workoutId));
    EXPECT_EQ(serverFoldersOf(workoutId), expected);
}

// A library larger than a frame's work is indexed on the worker: the test
// holds the worker with a job of its own, so the index waits behind it.
TEST_F(TrainerLibraryTest, ALargeLibraryIsIndexedOnTheWorkerWhileTheListSaysItIsLoadingAndTheNewestLoadWins) {
    open();
    TrainerLibraryList* list = screen->workoutList();
    const qsizetype before = list->tree().items().size();
    const int rowsBefore = list->view()->tableModel()->rowCount();
    ASSERT_GT(rowsBefore, 0);
    auto workouts = [](int n, const QString& prefix) {
        QList<QJsonObject> out;
        for (int i = 0; i < n; ++i)
            out.append(QJsonObject{{"id", QStringLiteral("%1-%2").arg(prefix).arg(i)}, {"title", QStringLiteral("%1 %2").arg(prefix).arg(i)}});
        return out;
    };
    const int large = int(TrainerLibraryList::kIndexOnWorkerFrom);
    QSemaphore release;
    bool released = false;
    const auto letGo = qScopeGuard([&] {
        if (!released) release.release();
    });
    std::atomic<bool> holding{false};
    QCoro::Task<int> hold = core::inOrderOffThread([&release, &holding] {
        holding = true;
        release.acquire();
        return 0;
    });
    ASSERT_TRUE(waitUntil([&] { return holding.load(); }));

    list->setItems(workouts(large, QStringLiteral("Vecchio")));
    for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents(QEventLoop::AllEvents);
    EXPECT_TRUE(list->indexing()) << "indexed on the UI thread";
    EXPECT_EQ(list->tree().items().size(), before) << "the tree keeps what it showed until the index is ready";
    auto* note = list->findChild<QLabel*>(QStringLiteral("libraryBodyNote"));
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), QStringLiteral("Caricamento della libreria…"));
    const QString look = ClientColors::isLight() ? QStringLiteral("light") : QStringLiteral("dark");
    QPalette backdrop = window->palette();  // the program's window paints this behind its pages
    backdrop.setColor(QPalette::Window, ClientColors::background());
    window->setPalette(backdrop);
    window->setAutoFillBackground(true);
    for (const QSize size : {QSize(1100, 700), QSize(1440, 900)}) {
        window->resize(size);
        screen->setGeometry(window->rect());
        testsupport::keepScreenshot(window.get(), QStringLiteral("library-loading-%1x%2-%3").arg(size.width()).arg(size.height()).arg(look));
    }
    // The UI thread keeps answering meanwhile: a search typed, a zero timer run.
    bool turned = false;
    QTimer::singleShot(0, list, [&turned] { turned = true; });
    list->setQuery(QStringLiteral("nuovo"));
    ASSERT_TRUE(waitUntil([&] { return turned; }));
    EXPECT_TRUE(list->indexing());
    // A newer load while the first waits: the newest data is what shows.
    list->setItems(workouts(large + 10, QStringLiteral("Nuovo")));

    released = true;
    release.release();
    EXPECT_EQ(testsupport::run(std::move(hold)), 0);
    ASSERT_TRUE(waitUntil([&] { return !list->indexing(); }));
    settle();
    ASSERT_EQ(list->tree().items().size(), large + 10);
    EXPECT_EQ(list->tree().items().first().value("id").toString(), QStringLiteral("Nuovo-0"));
    EXPECT_NE(note->text(), QStringLiteral("Caricamento della libreria…"));
    // The search typed meanwhile runs over the new items: every one matches.
    int items = 0;
    for (const library::Row& r : list->shownRows().rows)
        if (r.type == library::Row::item) ++items;
    EXPECT_EQ(items, large + 10);
}

TEST_F(TrainerLibraryTest, AFolderNeverMovesIntoItselfOrItsDescendants) {
    open();
    TrainerLibraryList* list = screen->workoutList();
    LibraryTableView* view = list->view();
    list->_toggleExpand("wf-atletica");
    list->_toggleExpand("wf-atletica-3");
    settle();
    const std::optional<QJsonObject> payload = list->dragPayloadOf("f:wf-atletica");
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->value("type"), QJsonValue("folder"));
    EXPECT_EQ(payload->value("folderIds").toArray(), QJsonArray{"wf-atletica"});
    backend.clearRequests();
    struct Case {
        const char* target;
        bool accepted;
    };
    // Itself, a child, a grandchild: refused; another top-level folder: accepted.
    for (const Case& k : {Case{"f:wf-atletica", false}, Case{"f:wf-atletica-3", false}, Case{"f:wf-atletica-3-squadra", false}}) {
        EXPECT_EQ(dragOnto(view->viewport(), rowCentre(view, k.target), *payload), k.accepted) << k.target;
        EXPECT_FALSE(list->_acceptsOnFolder(*payload, QString::fromLatin1(k.target).mid(2))) << k.target;
    }
    EXPECT_EQ(backend.count("PUT", "/api/trainer/workout-folders/wf-atletica"), 0);
    // The move dialog leaves the folder and its subtree out, keeps the root.
    QStringList offered;
    for (const library::MoveEntry& e : list->tree().moveEntries({"wf-atletica"})) offered << e.id.value_or("root");
    EXPECT_TRUE(offered.contains("root"));
    EXPECT_FALSE(offered.contains("wf-atletica"));
    EXPECT_FALSE(offered.contains("wf-atletica-3-squadra"));
    EXPECT_TRUE(offered.contains("wf-clienti"));

    ASSERT_TRUE(dragOnto(view->viewport(), rowCentre(view, "f:wf-clienti"), *payload));
    ASSERT_TRUE(backend.waitForRequests("PUT", "/api/trainer/workout-folders/wf-atletica", 1));
    const QJsonObject body = QJsonDocument::fromJson(backend.requests("PUT", "/api/trainer/workout-folders/wf-atletica").first().body).object();
    EXPECT_EQ(body.value("parent_id"), QJsonValue("wf-clienti"));
    EXPECT_TRUE(waitUntil([&] {
        const library::Folder* f = list->tree().folder("wf-atletica");
        return f && f->parentId == QStringLiteral("wf-clienti");
    }));
}

TEST_F(TrainerLibraryTest, CreatingAFolderOpensItsRenameFieldAndADeletedWorkoutHidesAtOnce) {
    open();
    TrainerLibraryList* list = screen->workoutList();
    auto* create = list->findChild<AppActionButton*>(QStringLiteral("libraryCreate"));
    ASSERT_TRUE(create);
    QTest::mouseClick(create, Qt::LeftButton, Qt::NoModifier, create->rect().center());
    ASSERT_TRUE(chooseMenu(QStringLiteral("Cartella")));
    ASSERT_TRUE(backend.waitForRequests("POST", "/api/trainer/workout-folders", 1));
    EXPECT_EQ(QJsonDocument::fromJson(backend.requests("POST", "/api/trainer/workout-folders").first().body).object(),
              (QJsonObject{{"name", "Nuova cartella"}}));
    ASSERT_TRUE(waitUntil([&] { return list->view()->renameField() && list->view()->renameField()->isVisible(); }));
    const QString newId = *list->renamingFolder();
    QLineEdit* field = list->view()->renameField();
    field->setText(QStringLiteral("Preparazione estiva"));
    QTest::keyClick(field, Qt::Key_Return);
    const QString path = QStringLiteral("/api/trainer/workout-folders/") + newId;
    ASSERT_TRUE(backend.waitForRequests("PUT", path, 1));
    EXPECT_EQ(QJsonDocument::fromJson(backend.requests("PUT", path).first().body).object(), (QJsonObject{{"name", "Preparazione estiva"}}));
    EXPECT_TRUE(waitUntil([&] { return folderNames(list).contains(QStringLiteral("Preparazione estiva")); }));
    EXPECT_FALSE(list->renamingFolder());

    // Deleting a workout hides it at once; a failed deletion brings it back.
    list->_toggleExpand("wf-forza");
    const QString victim = list->tree().folder("wf-forza-1")->itemIds.first();
    backend.script("DELETE", QStringLiteral("/api/trainer/workouts/") + victim, fake::Reply::detail(500, QStringLiteral("no")), 1);
    bool done = false;
    runAndMark(list->_deleteIds({victim}), &done);
    EXPECT_TRUE(list->hiddenItems().contains(victim));
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_FALSE(list->hiddenItems().contains(victim));
    bool again = false;
    runAndMark(list->_deleteIds({victim}), &again);
    ASSERT_TRUE(waitUntil([&] { return again; }));
    EXPECT_TRUE(waitUntil([&] { return list->tree().itemIndex(victim) < 0; })) << "gone after the bundle's re-read";
    EXPECT_FALSE(list->hiddenItems().contains(victim));
}

TEST_F(TrainerLibraryTest, TheOverviewIsMadeAfterThePagesFirstTurn) {
    // The trainer bundle is known: the desktop layout is made with the page.
    ASSERT_TRUE(waitUntil([&] { return c().read(trainerDataProvider).hasValue(); }));
    screen = new TrainerWorkoutsScreen(c(), window.get());
    screen->setGeometry(window->rect());
    screen->show();
    ASSERT_TRUE(screen->isDesktop());
    ASSERT_TRUE(screen->workoutList() && screen->overviewColumn());
    // Its column is there, empty: no statistics, no client rows yet.
    EXPECT_FALSE(screen->overviewFilled());
    EXPECT_EQ(screen->overviewColumn()->findChild<WorkoutsStatsPanel*>(), nullptr);
    EXPECT_TRUE(screen->overviewColumn()->findChildren<CompactClientRow*>().isEmpty());
    EXPECT_TRUE(screen->overviewColumn()->findChildren<QLabel*>(QStringLiteral("statsNoClients")).isEmpty());
    // It comes on the following turns, once.
    ASSERT_TRUE(waitUntil([&] { return screen->overviewFilled(); }));
    auto* panel = screen->overviewColumn()->findChild<WorkoutsStatsPanel*>();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(waitUntil([&] { return panel->allClientRowsBuilt() && !panel->shownClientIds().isEmpty(); }));
    settle();
    EXPECT_EQ(screen->overviewColumn()->findChildren<WorkoutsStatsPanel*>().size(), 1);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->shownClientIds().size(), c().read(trainerDataProvider).value().clients.size());
}

// The router makes the page ahead, before it is placed in the window and
// while it is hidden: it makes the one layout the window's width asks for,
// once it is in the window (never the narrow one first), and leaves the
// overview's content until the page is shown and painted.
TEST_F(TrainerLibraryTest, APageMadeAheadBuildsOnlyTheWideLayoutAndTheOverviewWhenShown) {
    ASSERT_TRUE(waitUntil([&] { return c().read(trainerDataProvider).hasValue(); }));
    screen = new TrainerWorkoutsScreen(c());
    const auto orphan = qScopeGuard([&] {
        if (screen && !screen->parent()) delete screen;
    });
    ASSERT_TRUE(screen->profile().has_value()) << "the bundle is known when the page is made";
    EXPECT_EQ(screen->mobilePage(), nullptr) << "a layout made before the page knows its window";
    EXPECT_EQ(screen->desktopPage(), nullptr);

    // Placed in the wide window, still hidden: the wide layout is made after the window's next paint, the narrow one never.
    screen->setParent(window.get());
    screen->setGeometry(window->rect());
    ASSERT_FALSE(screen->isVisible());
    window->update();
    ASSERT_TRUE(waitUntil([&] { return screen->desktopPage() != nullptr; }));
    EXPECT_EQ(screen->mobilePage(), nullptr);
    EXPECT_TRUE(screen->isDesktop());
    // Turns go by (and the window paints) while the page stays hidden: no overview yet.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    window->repaint();
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen->overviewFilled());
    ASSERT_NE(screen->overviewColumn(), nullptr);
    EXPECT_TRUE(screen->overviewColumn()->findChildren<CompactClientRow*>().isEmpty());

    // Shown: not in the turn it shows, after its first paint, then every client's row.
    screen->show();
    EXPECT_FALSE(screen->overviewFilled());
    ASSERT_TRUE(waitUntil([&] { return screen->overviewFilled(); }));
    EXPECT_EQ(screen->mobilePage(), nullptr);
    auto* panel = screen->overviewColumn()->findChild<WorkoutsStatsPanel*>();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(waitUntil([&] { return panel->allClientRowsBuilt(); }));
    EXPECT_EQ(panel->shownClientIds().size(), c().read(trainerDataProvider).value().clients.size());
}

// A page made ahead and placed hidden in its window makes no layout in the
// turn that places it (the router places it in a turn the window often
// paints in): the layout the window's width asks for comes in a turn after
// the window's next paint, wide or narrow, and only that one. Shown before
// then, the show makes it at once.
TEST_F(TrainerLibraryTest, APagePlacedHiddenMakesItsLayoutInATurnAfterTheWindowsNextPaint) {
    ASSERT_TRUE(waitUntil([&] { return c().read(trainerDataProvider).hasValue(); }));
    struct Case {
        QSize size;
        bool wide;
    };
    for (const Case& k : {Case{{1440, 900}, true}, Case{{1000, 700}, false}}) {
        SCOPED_TRACE(k.size.width());
        window->resize(k.size);
        settle();
        screen = new TrainerWorkoutsScreen(c());
        auto* stack = screen->findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_TRUE(stack);
        // The window's paints, and how many had come when a layout was put in the page's stack.
        struct Watch : QObject {
            QWidget* window = nullptr;
            QObject* stack = nullptr;
            int paints = 0;
            // Each page put in the stack (named only after it is put there) and the paints before it.
            QList<QPair<QPointer<QObject>, int>> added;
            bool eventFilter(QObject* watched, QEvent* event) override {
                if (watched == window && event->type() == QEvent::UpdateRequest) ++paints;
                if (watched == stack && event->type() == QEvent::ChildAdded)
                    added.append({static_cast<QChildEvent*>(event)->child(), paints});
                return false;
            }
            QList<int> madeAt() const {
                QList<int> out;
                for (const auto& [child, at] : added)
                    if (child && (child->objectName() == QLatin1String("libraryDesktop") || child->objectName() == QLatin1String("libraryMobile")))
                        out.append(at);
                return out;
            }
        } watch;
        watch.window = window.get();
        watch.stack = stack;
        window->installEventFilter(&watch);
        stack->installEventFilter(&watch);

        screen->setParent(window.get());
        screen->setGeometry(window->rect());
        ASSERT_FALSE(screen->isVisible());
        EXPECT_EQ(screen->desktopPage(), nullptr) << "made in the turn that places it";
        EXPECT_EQ(screen->mobilePage(), nullptr) << "made in the turn that places it";
        for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(watch.madeAt().isEmpty()) << "made before the window painted";
        window->update();
        ASSERT_TRUE(waitUntil([&] { return !watch.madeAt().isEmpty(); }));
        settle();
        ASSERT_EQ(watch.madeAt().size(), 1) << "one layout, once";
        EXPECT_GE(watch.madeAt().first(), 1) << "in a turn after the window's paint";
        EXPECT_EQ(screen->desktopPage() != nullptr, k.wide);
        EXPECT_EQ(screen->mobilePage() != nullptr, !k.wide);
        EXPECT_EQ(screen->isDesktop(), k.wide);
        if (k.wide) {
            // The centre's workout list comes in a turn after the paint that follows, with its items.
            EXPECT_EQ(screen->workoutList(), nullptr) << "made with the rest of the page";
            const int paintsBefore = watch.paints;
            window->update();
            ASSERT_TRUE(waitUntil([&] { return screen->workoutList() != nullptr; }));
            EXPECT_GT(watch.paints, paintsBefore);
            settle();
            EXPECT_EQ(screen->workoutList()->tree().items().size(), c().read(trainerDataProvider).value().workouts.size());
            auto* centre = screen->workoutList()->parentWidget();
            auto* centreStack = qobject_cast<QStackedWidget*>(centre);
            ASSERT_TRUE(centreStack);
            EXPECT_EQ(centreStack->indexOf(screen->workoutList()), 0);
            EXPECT_EQ(centreStack->currentWidget(), screen->workoutList());
            // Shown: Tab from the centre's tabs goes into the list.
            screen->show();
            settle();
            auto* tabs = screen->findChild<QWidget*>(QStringLiteral("libraryCentreTabs"));
            ASSERT_TRUE(tabs);
            QWidget* next = tabs->nextInFocusChain();
            while (next != tabs && !(next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus))) next = next->nextInFocusChain();
            EXPECT_TRUE(screen->workoutList()->isAncestorOf(next))
                << "Tab from the centre's tabs goes to " << next->metaObject()->className() << " " << next->objectName().toStdString();
        }
        window->removeEventFilter(&watch);
        stack->removeEventFilter(&watch);
        delete screen;
        screen = nullptr;
    }

    // Shown before the window paints: the show makes the layout.
    window->resize(1440, 900);
    settle();
    screen = new TrainerWorkoutsScreen(c());
    screen->setParent(window.get());
    screen->setGeometry(window->rect());
    EXPECT_EQ(screen->desktopPage(), nullptr);
    screen->show();
    EXPECT_NE(screen->desktopPage(), nullptr) << "made by the show";
    ASSERT_TRUE(screen->workoutList());
    settle();
    EXPECT_EQ(screen->findChildren<QWidget*>(QStringLiteral("libraryDesktop")).size(), 1);
    EXPECT_EQ(screen->mobilePage(), nullptr);
}

// Shown, the wide page made while it was hidden lays out its list's rows no
// more: the profile went to it when it was made, and a resize or a show
// that changes nothing sets no list again.
TEST_F(TrainerLibraryTest, ShowingTheWidePageLaysOutItsListNoMore) {
    ASSERT_TRUE(waitUntil([&] { return c().read(trainerDataProvider).hasValue(); }));
    screen = new TrainerWorkoutsScreen(c(), window.get());
    screen->setGeometry(window->rect());
    ASSERT_TRUE(screen->workoutList()) << "the wide layout is made with the page in its window";
    ASSERT_TRUE(waitUntil([&] { return !screen->workoutList()->tree().folders().isEmpty(); }));
    settle();
    int resets = 0;
    QObject::connect(screen->workoutList()->view()->tableModel(), &QAbstractItemModel::modelReset, screen, [&] { ++resets; });
    screen->show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(resets, 0) << "rows set again by the show";
    screen->resize(window->width() - 40, window->height());
    QCoreApplication::processEvents();
    EXPECT_EQ(resets, 0) << "rows set again by a resize";
    // A new profile still reaches the list.
    c().invalidate(trainerDataProvider);
    ASSERT_TRUE(waitUntil([&] { return resets >= 1; }));
}

// The split tab's list is not on the wide page's first screen: it is made
// in a turn after the page's first paint (at once when its tab is chosen
// first), with its items, and its controls come in the Tab order where it
// stands: after the centre's tabs, before the overview.
TEST_F(TrainerLibraryTest, TheSplitListIsMadeAfterTheFirstPaintInItsPlaceInTheTabOrder) {
    ASSERT_TRUE(waitUntil([&] { return c().read(trainerDataProvider).hasValue(); }));
    screen = new TrainerWorkoutsScreen(c(), window.get());
    screen->setGeometry(window->rect());
    // A control of the window made after the page (as the side bar is):
    // what is made later goes after it in Qt's Tab order.
    auto* after = new AppActionButton(QStringLiteral("Dopo"));
    after->setParent(window.get());
    after->setObjectName(QStringLiteral("controlAfterThePage"));
    after->setGeometry(0, 0, 80, 30);
    after->show();
    screen->show();
    ASSERT_TRUE(screen->workoutList());
    EXPECT_EQ(screen->splitList(), nullptr) << "made with the page's first screen";
    ASSERT_TRUE(waitUntil([&] { return screen->splitList() != nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return screen->overviewFilled(); }));
    settle();
    EXPECT_EQ(screen->splitList()->tree().items().size(), c().read(trainerDataProvider).value().splits.size());

    screen->setCenterTab(1);
    settle();
    auto* tabs = screen->findChild<QWidget*>(QStringLiteral("libraryCentreTabs"));
    ASSERT_TRUE(tabs);
    QWidget* next = tabs->nextInFocusChain();
    while (next != tabs && !(next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus))) next = next->nextInFocusChain();
    ASSERT_NE(next, tabs);
    EXPECT_TRUE(screen->splitList()->isAncestorOf(next)) << "Tab from the centre's tabs goes to " << next->metaObject()->className() << " "
                                                         << next->objectName().toStdString();
    auto* field = screen->splitList()->findChild<AppSearchField*>(QStringLiteral("librarySearch"));
    ASSERT_TRUE(field && field->isVisible());

    // Chosen before it is made: made at once.
    delete screen;
    screen = new TrainerWorkoutsScreen(c(), window.get());
    screen->setGeometry(window->rect());
    screen->setCenterTab(1);
    ASSERT_TRUE(screen->splitList());
    screen->show();
    settle();
    EXPECT_TRUE(screen->splitList()->isVisible());
}

// The window's first paint of the wide page draws the title and the
// centre's list; the exercise column and the overview are drawn on later
// paints, each on its own.
TEST_F(TrainerLibraryTest, TheSideColumnsArePaintedAfterTheCentre) {
    ASSERT_TRUE(waitUntil([&] { return c().read(trainerDataProvider).hasValue(); }));
    screen = new TrainerWorkoutsScreen(c(), window.get());
    screen->setGeometry(window->rect());
    ASSERT_TRUE(screen->workoutList() && screen->overviewColumn());
    QWidget* title = screen->findChild<QWidget*>(QStringLiteral("libraryTitle"));
    QWidget* list = screen->workoutList()->view()->viewport();
    QWidget* exercises = screen->findChild<QWidget*>(QStringLiteral("libraryExerciseColumn"));
    QWidget* overview = screen->overviewColumn();
    ASSERT_TRUE(title && exercises);
    // Which paint of the window first drew each.
    testsupport::FirstPaintWatch watch;
    watch.window = window.get();
    for (QWidget* w : {window.get(), title, list, exercises, overview}) w->installEventFilter(&watch);
    screen->show();
    ASSERT_TRUE(waitUntil([&] { return watch.firstAt.contains(overview) && watch.firstAt.contains(exercises); }));
    ASSERT_TRUE(watch.firstAt.contains(title));
    const int first = watch.firstAt.value(title);
    EXPECT_EQ(watch.firstAt.value(list, -1), first);
    EXPECT_GT(watch.firstAt.value(exercises), first);
    EXPECT_GT(watch.firstAt.value(overview), watch.firstAt.value(exercises));
    // Their names and places are there before their pixels.
    ASSERT_TRUE(screen->catalogue());
    EXPECT_TRUE(screen->catalogue()->isVisible());
}

// The exercise catalogue (its search, its filter and a model of every
// exercise) is not made in the turn that opens the wide page: the window's
// first paint goes without it, and it comes on a turn after that paint, in
// its column, its controls in the Tab order where the column stands (after
// the column's own close, before the centre's search), with their names.
TEST_F(TrainerLibraryTest, TheExerciseCatalogueIsMadeAfterTheFirstPaintInItsPlaceInTheTabOrder) {
    ASSERT_TRUE(waitUntil([&] { return c().read(trainerExercisesProvider).hasValue() && c().read(trainerDataProvider).hasValue(); }));
    screen = new TrainerWorkoutsScreen(c(), window.get());
    screen->setGeometry(window->rect());
    // A control of the window made after the page (as the side bar is).
    auto* after = new AppActionButton(QStringLiteral("Dopo"));
    after->setParent(window.get());
    after->setGeometry(0, 0, 80, 30);
    after->show();
    auto* column = screen->findChild<QWidget*>(QStringLiteral("libraryExerciseColumn"));
    ASSERT_TRUE(column && screen->workoutList());
    testsupport::FirstPaintWatch watch;
    watch.window = window.get();
    window->installEventFilter(&watch);
    // How many paints of the window had gone when a catalogue joined the column.
    int paintsWhenMade = -1, made = 0;
    bool splitsWhenMade = true, overviewWhenSplits = true;
    int paintsWhenSplits = -1;
    struct Joins : QObject {
        std::function<void(QObject*)> onChild;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::ChildAdded) onChild(static_cast<QChildEvent*>(e)->child());
            return false;
        }
    } filter;
    QWidget* centreStack = screen->workoutList()->parentWidget();
    filter.onChild = [&](QObject* child) {
        if (qobject_cast<TrainerLibraryList*>(child) && child->parent() == centreStack && paintsWhenSplits < 0) {
            paintsWhenSplits = watch.windowPaints;
            overviewWhenSplits = screen->overviewFilled();
        }
        if (!qobject_cast<DraggableExerciseList*>(child)) return;
        ++made;
        if (paintsWhenMade < 0) paintsWhenMade = watch.windowPaints;
        splitsWhenMade = screen->splitList() != nullptr;
    };
    column->installEventFilter(&filter);
    centreStack->installEventFilter(&filter);
    screen->show();
    EXPECT_EQ(screen->catalogue(), nullptr) << "made in the turn the page opens";
    EXPECT_TRUE(screen->findChildren<DraggableExerciseList*>().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return screen->catalogue() != nullptr; }));
    EXPECT_GE(paintsWhenMade, 1) << "made before the window's first paint";
    EXPECT_FALSE(splitsWhenMade) << "the split list was made before it, in the same turn";
    // The split list comes after a paint that follows the catalogue, the overview after it.
    ASSERT_TRUE(waitUntil([&] { return screen->splitList() != nullptr; }));
    EXPECT_GT(paintsWhenSplits, paintsWhenMade) << "the split list was made in the catalogue's turn";
    EXPECT_FALSE(overviewWhenSplits);
    ASSERT_TRUE(waitUntil([&] { return screen->overviewFilled(); }));
    settle();
    column->removeEventFilter(&filter);
    centreStack->removeEventFilter(&filter);
    window->removeEventFilter(&watch);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(screen->findChildren<DraggableExerciseList*>().size(), 1);
    EXPECT_TRUE(column->isAncestorOf(screen->catalogue()));
    EXPECT_TRUE(screen->catalogue()->isVisible());
    EXPECT_EQ(screen->catalogue()->model()->rowCount(), c().read(trainerExercisesProvider).value().size());

    // Tab: from the last control before the catalogue into it, and out of it into the centre.
    const auto tabbable = [](QWidget* w) { return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus); };
    QWidget* input = screen->catalogue()->searchField()->input();
    ASSERT_TRUE(tabbable(input));
    EXPECT_FALSE(input->accessibleName().isEmpty() && screen->catalogue()->searchField()->accessibleName().isEmpty());
    QWidget* before = input->previousInFocusChain();
    while (before != input && !tabbable(before)) before = before->previousInFocusChain();
    ASSERT_NE(before, input);
    EXPECT_TRUE(column->isAncestorOf(before) && !screen->catalogue()->isAncestorOf(before))
        << "Tab into the catalogue comes from " << before->metaObject()->className() << " " << before->objectName().toStdString();
    EXPECT_NE(before, after) << "the catalogue's controls come after the side bar";
    QWidget* next = input->nextInFocusChain();
    while (next != input && (!tabbable(next) || screen->catalogue()->isAncestorOf(next))) next = next->nextInFocusChain();
    ASSERT_NE(next, input);
    EXPECT_NE(next, after) << "Tab out of the catalogue leaves the page";
    EXPECT_TRUE(screen->isAncestorOf(next)) << "Tab out of the catalogue goes to " << next->metaObject()->className() << " "
                                            << next->objectName().toStdString();
}

TEST_F(TrainerLibraryTest, AWorkoutDroppedOnAClientRowOpensTheAssignmentForThatClient) {
    open();
    WorkoutsStatsPanel* panel = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (panel = screen->overviewColumn()->findChild<WorkoutsStatsPanel*>()) != nullptr; }))
        << "the statistics column holds the client rows";
    ASSERT_TRUE(waitUntil([&] { return !panel->shownClientIds().isEmpty(); }));
    settle();
    CompactClientRow* row = screen->overviewColumn()->findChildren<CompactClientRow*>().value(0);
    ASSERT_TRUE(row);
    const TrainerClient client = row->client();
    const QJsonObject workout = screen->profile()->workouts.first();
    const QJsonObject payload{{"type", "workout"}, {"id", workout.value("id")}, {"title", workout.value("title")}, {"fromFolderId", QJsonValue()}};
    const QPoint at = row->rect().center();
    EXPECT_FALSE(dragOnto(row, at, QJsonObject{{"type", "folder"}, {"id", "wf-forza"}})) << "folders are not assigned";
    ASSERT_TRUE(dragOnto(row, at, payload));
    // The assignment dialog for that one client; confirming sends the workout.
    ASSERT_TRUE(waitUntil([&] { return window->findChild<QWidget*>(QStringLiteral("assignConfirm")) != nullptr; }));
    auto* fixed = window->findChild<QLabel*>(QStringLiteral("assignFixedClient"));
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->text(), QStringLiteral("a ") + client.name);
    auto* confirm = window->findChild<AppActionButton*>(QStringLiteral("assignConfirm"));
    QTest::mouseClick(confirm, Qt::LeftButton, Qt::NoModifier, confirm->rect().center());
    ASSERT_TRUE(backend.waitForRequests("POST", "/api/trainer/assign_workout", 1));
    const QJsonObject body = QJsonDocument::fromJson(backend.requests("POST", "/api/trainer/assign_workout").first().body).object();
    EXPECT_EQ(body.value("client_id"), QJsonValue(client.id));
    EXPECT_EQ(body.value("workout_id"), workout.value("id"));
    EXPECT_EQ(body.value("date"), QJsonValue(core::currentDate().toString(Qt::ISODate)));
}

TEST_F(TrainerLibraryTest, OnANarrowWindowASidewaysDragTurnsTheTabsAndTheTrayFollows) {
    openNarrow(1);
    HomePager* pager = screen->mobilePager();
    ASSERT_TRUE(pager);
    LibraryWorkoutTab* tab = screen->mobileWorkoutTab();
    ASSERT_TRUE(tab->list()->viewport()->isVisible());
    QWidget* cards = tab->list()->viewport();
    const QPoint onCard = tab->list()->visualRect(tab->list()->model()->index(0, 0)).center();

    // Midway through a drag to the left the pages and the tray's fill stand between "Workout" and "Split".
    dragBy(cards, onCard, QPoint(-300, 0), false);
    EXPECT_NEAR(pager->position(), 1.0 + 300.0 / pager->width(), 0.01);
    EXPECT_DOUBLE_EQ(screen->mobileTabIndicator(), pager->position());
    EXPECT_TRUE(screen->mobileSplitList()->isVisible()) << "the next tab slides in";
    QTest::mouseRelease(cards, Qt::LeftButton, Qt::NoModifier, onCard - QPoint(300, 0));
    settle();
    EXPECT_EQ(screen->mobileTab(), 2);
    EXPECT_DOUBLE_EQ(screen->mobileTabIndicator(), 2.0);
    EXPECT_FALSE(tab->isVisible());
    EXPECT_FALSE(actionSheetShown()) << "the press under the swipe is no tap on the card";

    // A short drag falls back; a drag up or down scrolls and leaves the tab.
    LibraryTableView* splits = screen->mobileSplitList()->view();
    const QPoint onRow = rowCentre(splits, firstItemKey(screen->mobileSplitList()));
    struct Case {
        const char* what;
        QPoint delta;
    };
    for (const Case& k : {Case{"a tenth of a page", QPoint(100, 0)}, Case{"downwards", QPoint(30, 160)}}) {
        dragBy(splits->viewport(), onRow, k.delta);
        EXPECT_EQ(screen->mobileTab(), 2) << k.what;
        EXPECT_DOUBLE_EQ(pager->position(), 2.0) << k.what;
    }
    // Pulling past the last tab keeps the pages at their end.
    dragBy(splits->viewport(), onRow, QPoint(-240, 0));
    EXPECT_DOUBLE_EQ(pager->position(), 2.0);

    // A tap on the tray goes to that tab; back by a drag to the right.
    auto* tray = screen->findChild<QWidget*>(QStringLiteral("libraryMobileTabs"));
    ASSERT_TRUE(tray);
    QTest::mouseClick(tray, Qt::LeftButton, Qt::NoModifier, QPoint(tray->width() / 6, tray->height() / 2));
    settle();
    EXPECT_EQ(screen->mobileTab(), 0);
    EXPECT_DOUBLE_EQ(screen->mobileTabIndicator(), 0.0);
    QWidget* exercises = screen->mobilePager()->page(0);
    dragBy(exercises, exercises->rect().center(), QPoint(-260, 0));
    EXPECT_EQ(screen->mobileTab(), 1);
    EXPECT_TRUE(tab->isVisible());
    // A sideways drag in the search field selects its text, the tabs stay.
    QLineEdit* input = tab->searchField()->input();
    QTest::keyClicks(input, QStringLiteral("Gambe"));
    dragBy(input, QPoint(input->width() - 8, input->height() / 2), QPoint(-260, 0));
    EXPECT_EQ(screen->mobileTab(), 1);
    EXPECT_DOUBLE_EQ(pager->position(), 1.0);

    // A screen reader finds the tray's tabs by their names, the current one
    // selected; pressing one turns the pages to it, as a tap does.
    const ReadTabs read = readTabs(tray);
    EXPECT_EQ(read.role, QAccessible::PageTabList);
    EXPECT_EQ(read.names, QStringList({QStringLiteral("Esercizi"), QStringLiteral("Workout"), QStringLiteral("Split")}));
    EXPECT_EQ(read.selected, QStringLiteral("Workout"));
    ASSERT_TRUE(pressTab(tray, QStringLiteral("Split")));
    EXPECT_EQ(screen->mobileTab(), 2);
    EXPECT_DOUBLE_EQ(pager->position(), 2.0);
    EXPECT_EQ(readTabs(tray).selected, QStringLiteral("Split"));
}

TEST_F(TrainerLibraryTest, OnTheMobileSplitTabARowDragsOnlyAfterAHoldAndAHeldReleaseSelects) {
    openNarrow(2);
    TrainerLibraryList* list = screen->mobileSplitList();
    LibraryTableView* view = list->view();
    const QString key = firstItemKey(list);
    ASSERT_FALSE(key.isEmpty());
    const QPoint at = rowCentre(view, key);
    QWidget* vp = view->viewport();
    testsupport::LogCapture log;
    const QString dragLine = QStringLiteral("[Library] drag ") + key;

    // Moved before the hold is over: no drag, then or later.
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, at);
    clock.advance(LibraryTableView::kLongPressMs - 1);
    EXPECT_TRUE(view->armedKey().isEmpty());
    QTest::mouseMove(vp, at + QPoint(0, 30));
    clock.advance(200);
    EXPECT_TRUE(view->armedKey().isEmpty());
    QTest::mouseMove(vp, at + QPoint(0, 60));
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, at + QPoint(0, 60));
    settle();
    EXPECT_TRUE(log.linesContaining(dragLine).isEmpty());
    EXPECT_FALSE(list->selecting());

    // Held still for the whole hold: a sideways move drags the split, the tabs stay.
    const QPoint again = rowCentre(view, key);
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, again);
    clock.advance(LibraryTableView::kLongPressMs);
    EXPECT_EQ(view->armedKey(), key);
    EXPECT_FALSE(list->selecting()) << "the hold alone selects nothing yet";
    for (int dx = 20; dx <= 80; dx += 20) QTest::mouseMove(vp, again - QPoint(dx, 0));
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, again - QPoint(80, 0));
    settle();
    EXPECT_EQ(log.linesContaining(dragLine).size(), 1);
    EXPECT_DOUBLE_EQ(screen->mobilePager()->position(), 2.0) << "the held row keeps the pointer from the tabs";
    EXPECT_FALSE(list->selecting());

    // Held and let go without moving: the long press, selection mode with that split.
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, again);
    clock.advance(LibraryTableView::kLongPressMs);
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, again);
    settle();
    EXPECT_TRUE(list->selecting());
    EXPECT_EQ(list->selectedItems(), QSet<QString>{key});
    EXPECT_EQ(log.linesContaining(dragLine).size(), 1);
}

TEST_F(TrainerLibraryTest, TheMobileSplitTabStartsWithTheCreateHeaderAndAnEmptySplitLibraryShowsItsState) {
    openNarrow(2);
    TrainerLibraryList* list = screen->mobileSplitList();
    ASSERT_TRUE(list->createHeader());
    EXPECT_TRUE(list->createHeader()->isVisible());
    EXPECT_FALSE(list->emptyState()->isVisible());
    QTest::mouseClick(list->createHeader(), Qt::LeftButton, Qt::NoModifier, list->createHeader()->rect().center());
    ASSERT_TRUE(chooseMenu(QStringLiteral("Crea cartella")));
    ASSERT_TRUE(backend.waitForRequests("POST", "/api/trainer/split-folders", 1));
    ASSERT_TRUE(waitUntil([&] { return list->view()->renameField() && list->view()->renameField()->isVisible(); }));
    QTest::keyClick(list->view()->renameField(), Qt::Key_Escape);
    settle();
    QTest::mouseClick(list->createHeader(), Qt::LeftButton, Qt::NoModifier, list->createHeader()->rect().center());
    ASSERT_TRUE(chooseMenu(QStringLiteral("Crea split")));
    EXPECT_TRUE(waitUntil([&] {
        auto* form = window->findChild<QWidget*>(QStringLiteral("createSplitForm"));
        return form && form->isVisible();
    })) << "the create-split form";
    auto* cancel = window->findChild<QWidget*>(QStringLiteral("createSplitCancel"));
    ASSERT_TRUE(cancel);
    QTest::mouseClick(cancel, Qt::LeftButton, Qt::NoModifier, cancel->rect().center());
    settle();
    screen->deleteLater();
    screen = nullptr;
    settle();

    // Neither splits nor split folders: the calendar and its note only; "Crea" on the tab, not on the desktop.
    TrainerService& service = *c().read(trainerServiceProvider);
    for (const QJsonObject& split : testsupport::run(service.getTrainerData()).splits)
        testsupport::run(service.deleteSplit(json::textOf(split.value("id"))));
    for (const QJsonObject& folder : testsupport::run(service.getSplitFolders()))
        testsupport::run(service.deleteSplitFolder(json::textOf(folder.value("id"))));
    c().invalidate(trainerDataProvider);
    c().invalidate(splitFoldersProvider);
    struct Case {
        int width;
        bool create;
    };
    for (const Case& k : {Case{1000, true}, Case{1440, false}}) {
        window->resize(k.width, 800);
        open();
        if (k.width > 1024) screen->setCenterTab(1);
        else screen->setMobileTab(2);
        TrainerLibraryList* empty = k.width > 1024 ? screen->splitList() : screen->mobileSplitList();
        ASSERT_TRUE(waitUntil([&] { return empty->emptyState()->isVisible(); })) << k.width;
        auto* icon = dynamic_cast<AppGlyphIcon*>(empty->emptyState()->findChild<QWidget*>(QStringLiteral("librarySplitEmptyIcon")));
        ASSERT_TRUE(icon);
        EXPECT_TRUE(icon->isVisible());
        EXPECT_TRUE(icon->glyph() == AppIcons::calendar);
        auto* create = empty->emptyState()->findChild<AppActionButton*>(QStringLiteral("librarySplitEmptyCreate"));
        EXPECT_EQ(create != nullptr && create->isVisible(), k.create) << k.width;
        EXPECT_FALSE(empty->createHeader() && empty->createHeader()->isVisible()) << k.width;
        EXPECT_FALSE(empty->searchField()->isVisible()) << k.width;
        testsupport::keepScreenshot(window.get(), QStringLiteral("split-library-empty-%1").arg(k.width));
        if (k.width > 1024) {
            auto* actions = empty->findChild<AppActionButton*>(QStringLiteral("libraryCreate"));
            ASSERT_TRUE(actions);
            EXPECT_TRUE(actions->isVisible()) << "the desktop keeps the library actions";
        }
        screen->deleteLater();
        screen = nullptr;
        settle();
    }
}

TEST_F(TrainerLibraryTest, OnTheMobileWorkoutTabATapOpensTheCardsActionsAndEliminaDeletesAtOnce) {
    openNarrow(1);
    LibraryWorkoutTab* tab = screen->mobileWorkoutTab();
    QListView* cards = tab->list();
    ASSERT_FALSE(tab->shownWorkouts().isEmpty());
    const QString id = json::textOf(tab->shownWorkouts().first().value("id"));
    EXPECT_EQ(cards->model()->rowCount(), tab->shownWorkouts().size() + 1) << "room below the last card";
    QTest::mouseClick(cards->viewport(), Qt::LeftButton, Qt::NoModifier, cards->visualRect(cards->model()->index(0, 0)).center());
    settle();
    QStringList labels;
    library_sheets::ActionRow* remove = nullptr;
    for (auto* row : window->findChildren<library_sheets::ActionRow*>())
        if (row->isVisible()) {
            labels << row->label();
            if (row->label() == QStringLiteral("Elimina")) remove = row;
        }
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Modifica"), QStringLiteral("Assegna a un cliente"), QStringLiteral("Elimina")}));
    ASSERT_TRUE(remove);
    QTest::mouseClick(remove, Qt::LeftButton, Qt::NoModifier, QPoint(remove->width() - 4, remove->height() / 2));
    ASSERT_TRUE(backend.waitForRequests("DELETE", QStringLiteral("/api/trainer/workouts/") + id, 1)) << "no question first";
    EXPECT_FALSE(actionSheetShown());
    EXPECT_TRUE(waitUntil([&] {
        for (const QJsonObject& w : tab->shownWorkouts())
            if (json::textOf(w.value("id")) == id) return false;
        return true;
    })) << "gone after the reload";

    // Nothing matches: the note in a list that still scrolls.
    QTest::keyClicks(tab->searchField()->input(), QStringLiteral("  nessun workout ha questo nome"));
    settle();
    auto* none = tab->findChild<QLabel*>(QStringLiteral("libraryNoWorkouts"));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isVisible());
    EXPECT_FALSE(cards->isVisible());
}

// The rows of a workout card's action sheet are push buttons a screen reader
// names by their label and presses as a tap does.
TEST_F(TrainerLibraryTest, TheActionSheetsRowsArePressedByAScreenReaderAsATapDoes) {
    QString id;
    struct Case {
        const char* label;
        std::function<bool()> happened;
    };
    const QList<Case> cases{
        {"Modifica", [&] { return shownAnywhere(QStringLiteral("editWorkoutSheet")) != nullptr; }},
        {"Assegna a un cliente", [&] { return shownAnywhere(QStringLiteral("assignForm")) != nullptr; }},
        {"Elimina", [&] { return backend.count("DELETE", QStringLiteral("/api/trainer/workouts/") + id) == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A window of its own each time: what the last press opened goes with the old one.
        window = std::make_unique<QWidget>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kWaitMs));
        openNarrow(1);
        LibraryWorkoutTab* tab = screen->mobileWorkoutTab();
        QListView* cards = tab->list();
        ASSERT_FALSE(tab->shownWorkouts().isEmpty());
        id = json::textOf(tab->shownWorkouts().first().value("id"));
        QTest::mouseClick(cards->viewport(), Qt::LeftButton, Qt::NoModifier, cards->visualRect(cards->model()->index(0, 0)).center());
        settle();
        QAccessibleInterface* chosen = nullptr;
        QStringList names;
        for (auto* row : window->findChildren<library_sheets::ActionRow*>()) {
            if (!row->isVisible()) continue;
            QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(row);
            ASSERT_TRUE(a11y && a11y->actionInterface());
            EXPECT_EQ(a11y->role(), QAccessible::Button);
            EXPECT_FALSE(a11y->state().disabled);
            EXPECT_TRUE(a11y->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
            names << a11y->text(QAccessible::Name);
            if (row->label() == QString::fromUtf8(c.label)) chosen = a11y;
        }
        EXPECT_EQ(names, (QStringList{QStringLiteral("Modifica"), QStringLiteral("Assegna a un cliente"), QStringLiteral("Elimina")}));
        ASSERT_TRUE(chosen);
        chosen->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_TRUE(waitUntil(c.happened));
        settle();
        EXPECT_FALSE(actionSheetShown()) << "the sheet closes as on a tap";
    }
}

// A pick sheet's lines are check boxes a screen reader reads and presses, and
// Space ticks from the keyboard; "Salva" sends the lines ticked.
TEST_F(TrainerLibraryTest, APickSheetsLinesAreCheckBoxesForAScreenReaderAndTheKeyboard) {
    open();
    ASSERT_TRUE(waitUntil([&] { return screen->splitList() != nullptr; }));
    TrainerLibraryList* list = screen->splitList();
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitUntil([&] { return !list->tree().folders().isEmpty(); }));
    const QString folderId = list->tree().folders().first().id;
    runAndMark(list->_editFolderContents(folderId), &sheetDone);
    ASSERT_TRUE(waitUntil([&] { return shownAnywhere(QStringLiteral("libraryPickSplits")) != nullptr; }));
    settle();
    QList<QWidget*> lines;
    for (QWidget* w : shownAnywhere(QStringLiteral("libraryPickSplits"))->findChildren<QWidget*>(QStringLiteral("libraryPickLine")))
        if (w->isVisible()) lines << w;
    ASSERT_GE(lines.size(), 2);
    int ticked = 0;
    for (QWidget* line : lines) {
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(line);
        ASSERT_TRUE(box && box->actionInterface());
        EXPECT_EQ(box->role(), QAccessible::CheckBox);
        EXPECT_FALSE(box->text(QAccessible::Name).isEmpty());
        EXPECT_TRUE(box->state().checkable);
        ticked += box->state().checked ? 1 : 0;
    }
    struct Case {
        int line;
        bool byReader;  // else Space with the focus
    };
    for (const Case& c : {Case{0, true}, Case{1, false}}) {
        SCOPED_TRACE(c.line);
        QWidget* line = lines.at(c.line);
        const bool before = QAccessible::queryAccessibleInterface(line)->state().checked;
        if (c.byReader) {
            QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(line)->actionInterface();
            ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
            actions->doAction(QAccessibleActionInterface::pressAction());
        } else {
            line->setFocus(Qt::TabFocusReason);
            QTest::keyClick(line, Qt::Key_Space);
        }
        ASSERT_TRUE(waitUntil([&] { return bool(QAccessible::queryAccessibleInterface(line)->state().checked) != before; }));
        ticked += before ? -1 : 1;
    }
    auto* confirm = shownAnywhere(QStringLiteral("libraryPickConfirm"));
    ASSERT_TRUE(confirm);
    QTest::mouseClick(confirm, Qt::LeftButton, Qt::NoModifier, confirm->rect().center());
    const QString path = QStringLiteral("/api/trainer/split-folders/") + folderId;
    ASSERT_TRUE(backend.waitForRequests("PUT", path, 1));
    EXPECT_EQ(backend.requests("PUT", path).first().jsonObject().value("split_ids").toArray().size(), ticked);
    EXPECT_TRUE(waitUntil([&] { return sheetDone; }));
}

TEST_F(TrainerLibraryTest, ModificaOpensTheQuickSheetOnANarrowWindowAndItsSaveRenamesTheCard) {
    openNarrow(1);
    LibraryWorkoutTab* tab = screen->mobileWorkoutTab();
    QListView* cards = tab->list();
    ASSERT_FALSE(tab->shownWorkouts().isEmpty());
    const QJsonObject workout = tab->shownWorkouts().first();
    const QString id = json::textOf(workout.value("id"));
    QTest::mouseClick(cards->viewport(), Qt::LeftButton, Qt::NoModifier, cards->visualRect(cards->model()->index(0, 0)).center());
    settle();
    library_sheets::ActionRow* edit = nullptr;
    for (auto* row : window->findChildren<library_sheets::ActionRow*>())
        if (row->isVisible() && row->label() == QStringLiteral("Modifica")) edit = row;
    ASSERT_TRUE(edit);
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(edit->width() - 4, edit->height() / 2));
    ASSERT_TRUE(waitUntil([&] { return shownAnywhere(QStringLiteral("editWorkoutSheet")) != nullptr; })) << "the quick sheet";
    settle();
    EXPECT_FALSE(shownAnywhere(QStringLiteral("workoutEditorWindow"))) << "not the full editor";
    auto* title = window->findChild<QLineEdit*>(QStringLiteral("editWorkoutTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), workout.value("title").toString());
    title->selectAll();
    QTest::keyClicks(title, QStringLiteral("Forza estiva A"));
    auto* save = window->findChild<QWidget*>(QStringLiteral("editWorkoutSave"));
    ASSERT_TRUE(save);
    QTest::mouseClick(save, Qt::LeftButton, Qt::NoModifier, save->rect().center());
    const QString path = QStringLiteral("/api/trainer/workouts/") + id;
    ASSERT_TRUE(backend.waitForRequests("PUT", path, 1));
    const QJsonObject body = QJsonDocument::fromJson(backend.requests("PUT", path).first().body).object();
    EXPECT_EQ(body.value("title"), QJsonValue("Forza estiva A"));
    EXPECT_EQ(body.value("exercises").toArray().size(), workout.value("exercises").toArray().size());
    EXPECT_EQ(QStringList(body.keys()), (QStringList{"difficulty", "duration", "exercises", "title"}));
    // The sheet closes and the tab, read again, shows the new title on the card.
    EXPECT_TRUE(waitUntil([&] { return shownAnywhere(QStringLiteral("editWorkoutSheet")) == nullptr; }));
    EXPECT_TRUE(waitUntil([&] {
        for (int row = 0; row < cards->model()->rowCount(); ++row)
            if (cards->model()->index(row, 0).data().toString() == QStringLiteral("Forza estiva A")) return true;
        return false;
    })) << "the card shows the saved title";

    // On a wide window the same entry of the row's menu opens the editor window.
    window->resize(1440, 900);
    screen->setGeometry(window->rect());
    settle();
    ASSERT_TRUE(screen->isDesktop());
    TrainerLibraryList* list = screen->workoutList();
    bool menuDone = false;
    runAndMark(list->_showItemActions(id, list->mapToGlobal(QPoint(200, 200))), &menuDone);
    ASSERT_TRUE(chooseMenu(QStringLiteral("Modifica")));
    ASSERT_TRUE(waitUntil([&] { return menuDone; }));
    EXPECT_TRUE(waitUntil([&] { return shownAnywhere(QStringLiteral("workoutEditorWindow")) != nullptr; }));
    EXPECT_FALSE(shownAnywhere(QStringLiteral("editWorkoutSheet")));
}

TEST_F(TrainerLibraryTest, ARefusedRenameOrFolderDeletionSaysWhyAndPutsTheFolderBack) {
    open();
    struct Case {
        library::Kind kind;
        const char* base;
    };
    for (const Case& k : {Case{library::Kind::workouts, "/api/trainer/workout-folders/"}, Case{library::Kind::splits, "/api/trainer/split-folders/"}}) {
        if (k.kind == library::Kind::splits) {
            screen->setCenterTab(1);
            ASSERT_TRUE(waitUntil([&] { return !screen->splitList()->tree().folders().isEmpty(); }));
        }
        TrainerLibraryList* list = k.kind == library::Kind::workouts ? screen->workoutList() : screen->splitList();
        settle();
        const QString id = list->tree().folders()[list->tree().childFolders(std::nullopt).first()].id;
        const QString before = folderName(list, id);
        const QString path = QString::fromLatin1(k.base) + id;
        SCOPED_TRACE(path.toStdString());

        // A rename the server refuses: the new name shows at once, then the old one with the reason.
        backend.script("PUT", path, fake::Reply::detail(409, QStringLiteral("Esiste già una cartella con questo nome")), 1);
        bool renamed = false;
        runAndMark(list->_renameFolderTo(id, QStringLiteral("  Nome doppio ")), &renamed);
        EXPECT_EQ(folderName(list, id), QStringLiteral("Nome doppio")) << "shown at once";
        ASSERT_TRUE(waitUntil([&] { return renamed; }));
        EXPECT_EQ(folderName(list, id), before);
        EXPECT_TRUE(waitUntil([&] { return toastText() == QStringLiteral("Esiste già una cartella con questo nome"); })) << toastText().toStdString();
        EXPECT_EQ(QJsonDocument::fromJson(backend.requests("PUT", path).last().body).object(), (QJsonObject{{"name", "Nome doppio"}}));

        // A deletion the server refuses: the row goes at once, comes back with the reason, nothing else is deleted.
        backend.script("DELETE", path, fake::Reply::detail(409, QStringLiteral("Cartella condivisa con lo staff")), 1);
        backend.clearRequests();
        bool deleted = false;
        runAndMark(list->_confirmDeleteFolder(id), &deleted);
        settle();
        ASSERT_TRUE(confirmDeletion());
        EXPECT_TRUE(waitUntil([&] { return !folderRowShown(list, id) || backend.count("DELETE", path) > 0; }));
        ASSERT_TRUE(waitUntil([&] { return deleted; }));
        EXPECT_TRUE(waitUntil([&] { return folderRowShown(list, id); })) << "the folder is back";
        EXPECT_FALSE(list->hiddenFolders().contains(id));
        EXPECT_TRUE(waitUntil([&] { return toastText() == QStringLiteral("Cartella condivisa con lo staff"); })) << toastText().toStdString();
        EXPECT_EQ(backend.count("DELETE", path), 1);
        EXPECT_TRUE(list->tree().folder(id)) << "still on the server after the re-read";
        EXPECT_EQ(folderName(list, id), before);
        // The same deletion accepted: the folder leaves for good.
        bool again = false;
        runAndMark(list->_confirmDeleteFolder(id), &again);
        settle();
        ASSERT_TRUE(confirmDeletion());
        EXPECT_FALSE(folderRowShown(list, id)) << "hidden at once";
        ASSERT_TRUE(waitUntil([&] { return again; }));
        EXPECT_TRUE(waitUntil([&] { return !list->tree().folder(id); }));
        EXPECT_FALSE(folderRowShown(list, id));
    }
}

}  // namespace

