// The library table kit on a shown window: the painted table's zoom
// geometry, column rules, tri-state selection and Shift, rename, long press,
// the marquee with its auto-scroll (over row widgets and over the painted
// rows), the favourites rail, the zoom slider and the stored view
// preferences read back by a new preferences store over the same file.

#include "widgets/library/library_table.h"

#include "models/library_tree.h"
#include "widgets/library/library_table_view.h"

#include "core/prefs.h"
#include "support/test_util.h"
#include "widgets/library/library_favourites.h"
#include "widgets/library/library_marquee.h"
#include "widgets/overlay_fixture.h"

#include <QDrag>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

// Delivers a synthetic enter event at (5, 5) straight to the widget, so hover state can be tested
// without the real cursor. sendEvent() is synchronous: the widget has handled it when this
// returns. The widget hovered before gets no leave event from here.
void hover(QWidget* w) {
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(w, &enter);
}

// A painted table over a small tree: folder "Forza" (w1 "Push A", w2 "Pull B")
// with the subfolder "Massimali" (w3), and the unassigned w4.
class LibraryTableTest : public testsupport::OverlayWindowTest {
protected:
    // The null parent_id puts "Forza" at the root. "w4" appears in no workout_ids list, which is
    // what makes it unassigned, and the depth-0 item the tests measure against.
    void SetUp() override {
        OverlayWindowTest::SetUp();
        tree.setFolders({QJsonObject{{"id", "f1"}, {"name", "Forza"}, {"parent_id", QJsonValue()}, {"workout_ids", QJsonArray{"w1", "w2"}}},
                         QJsonObject{{"id", "f2"}, {"name", "Massimali"}, {"parent_id", "f1"}, {"workout_ids", QJsonArray{"w3"}}}});
        tree.setItems({QJsonObject{{"id", "w1"}, {"title", "Push A"}}, QJsonObject{{"id", "w2"}, {"title", "Pull B"}},
                       QJsonObject{{"id", "w3"}, {"title", "Stacco 5x5"}}, QJsonObject{{"id", "w4"}, {"title", "Mobilità"}}});
    }
    // The last number is the narrowest table width at which the column shows; 0 keeps it at every
    // width. Only index 1, "Assegnato", has such a limit, so the width tests below ask for that
    // index.
    QList<LibraryColumn> columns() {
        return {LibraryColumn{QStringLiteral("Livello"), 110, Qt::AlignLeft, 0},
                LibraryColumn{QStringLiteral("Assegnato"), 130, Qt::AlignLeft, 700},
                LibraryColumn{QStringLiteral("Esercizi"), 70, Qt::AlignRight, 0}};
    }
    // The view under a scale of z, filling the window, every folder open.
    LibraryTableView* table(double z, bool folderGap = false) {
        // Columns, cell reader and tree are in place before setRows() at the end hands over the
        // rows.
        LibraryTableView::Config config;
        config.columns = columns();
        config.folderGap = folderGap;
        auto* view = new LibraryTableView(config);
        // Only w1 gets cells, and just one for three columns; every other item returns an empty
        // list. The tests thus meet both a short row and a row without any cells.
        view->tableModel()->setCellsOf([](const QJsonObject& w) {
            if (w.value("id") == QLatin1String("w1")) return QList<LibraryCellData>{LibraryCellData::ofLevel("Avanzato", Qt::red)};
            return QList<LibraryCellData>{};
        });
        // The model gets a pointer to the fixture's tree. The tree is a member, not a local, so it
        // is still there for lookups made after this method returns.
        view->tableModel()->setTree(&tree);
        scale = new LibraryScale(view, z, window.get());
        scale->setGeometry(0, 0, window->width(), window->height());
        scale->show();
        // Both folders have to be open, or w1, w2 and w3 would have no rows and the geometry
        // lookups by key would find nothing to measure.
        library::ViewState open;
        open.expanded = {"f1", "f2"};
        view->tableModel()->setRows(tree.rows(open));
        settle();
        return view;
    }
    // Items are looked up by their plain id, folders by their id with "f:" in front, as in "f:f1".
    // The rectangle is in viewport coordinates, the same ones the mouse helpers take.
    QRect rowRect(LibraryTableView* view, const QString& key) { return view->visualRect(view->tableModel()->indexOfKey(key)); }
    // A move with no button held, sent to the viewport because an item view receives its mouse
    // events there and not on the view itself.
    void hoverOver(LibraryTableView* view, QPoint at) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), view->viewport()->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &move);
    }
    library::LibraryTree tree;
    // The scale made by the latest table() call, null before the first. A second call overwrites
    // it, so a test that builds another table deletes the old one first.
    LibraryScale* scale = nullptr;
};

// Expected sizes are the unzoomed ones times the factor: a 40 px row at 1.7 is 68 px. The indent
// is measured between check slots of rows at different depths, which leaves out any offset the
// rows share.
TEST_F(LibraryTableTest, RowsFollowTheZoomAndNestedRowsShiftByTheCascade) {
    LibraryTableView* view = table(1.7);
    EXPECT_EQ(rowRect(view, "w4").height(), 68);
    EXPECT_EQ(rowRect(view, "f:f1").height(), 68);
    const QRect top = rowRect(view, "w4");
    const QRect nested = rowRect(view, "w1");
    // One level of nesting moves the slot by about 41.8 px. The next check goes two levels down,
    // so both the distance (2 × 41.8 = 83.6) and the tolerance double.
    EXPECT_NEAR(view->checkSlot(nested, 1).left() - view->checkSlot(top, 0).left(), 41.8, 0.6);
    EXPECT_NEAR(view->checkSlot(rowRect(view, "w3"), 2).left() - view->checkSlot(top, 0).left(), 83.6, 1.2);

    // The same view is rescaled in place, without new rows. The rectangles are read only after
    // settle(), once the layout has followed the new factor.
    scale->setFactor(1.0);
    settle();
    EXPECT_EQ(rowRect(view, "w4").height(), 40);
    EXPECT_NEAR(view->checkSlot(rowRect(view, "w1"), 1).left() - view->checkSlot(rowRect(view, "w4"), 0).left(), 25, 0.6);
    // Folder headers keep 4 px below them where the list asks for it.
    delete scale;
    LibraryTableView* gapped = table(1.0, true);
    // The gap is part of the header's own rectangle: 40 + 4 = 44. Code that takes a folder row's
    // height for its painted height would be 4 px off.
    EXPECT_EQ(rowRect(gapped, "f:f1").height(), 44);
}

TEST_F(LibraryTableTest, ColumnsHideBelowTheirTableWidthAndMissingCellsShowADash) {
    LibraryTableView* view = table(1.0);
    struct Case {
        int width;
        bool topShows;
        bool nestedShows;
    };
    // A nested row counts its indent (one cascade) in its width, as the table's.
    for (const Case& c : {Case{701, true, true}, Case{700, true, false}, Case{699, false, false}}) {
        // The row is a made-up rectangle, not one on screen: cellRect() works from the rectangle
        // and depth it is given, so the widths around the limit can be tried without resizing the
        // window.
        const QRect row(0, 0, c.width, 40);
        // The limit is inclusive at the top level: 700 shows the column and 699 hides it. At depth
        // 1 a 700 px row already hides it and 701 px shows it.
        EXPECT_EQ(!view->cellRect(row, 0, 1).isEmpty(), c.topShows) << c.width;
        EXPECT_EQ(!view->cellRect(row, 1, 1).isEmpty(), c.nestedShows) << c.width;
        // Columns 0 and 2 have a limit of 0, so they keep a rectangle at all three widths and at
        // whichever side of the limit column 1 falls.
        EXPECT_FALSE(view->cellRect(row, 0, 0).isEmpty());
        EXPECT_FALSE(view->cellRect(row, 0, 2).isEmpty());
        // The title ends where the first shown column starts.
        EXPECT_LT(view->titleRight(row, 0), view->cellRect(row, 0, 0).left());
    }
    // The header applies the same inclusive limit as the top-level rows. If the two disagreed at
    // 700 px, titles and cells would no longer line up.
    LibraryHeaderRow header(QStringLiteral("Nome"), columns());
    header.setFixedWidth(699);
    EXPECT_FALSE(header.shownColumns().contains(1));
    header.setFixedWidth(700);
    EXPECT_TRUE(header.shownColumns().contains(1));
    // Cells: w1 has its level, the two others missing; w2 has none at all.
    const int w1 = view->tableModel()->rowOfKey("w1");
    const QList<LibraryCellData>& cells = view->tableModel()->cellsAt(w1);
    // The model keeps the short list as the reader returned it and does not pad it to three cells.
    // The assertion also guards the cells[0] access that follows.
    ASSERT_EQ(cells.size(), 1);
    EXPECT_EQ(cells[0].shownText(), QStringLiteral("Avanzato"));
    // A default-constructed cell stands for a missing value, and the dash comes from shownText(),
    // not from the stored text.
    EXPECT_EQ(LibraryCellData{}.shownText(), QStringLiteral("—"));
    EXPECT_TRUE(view->tableModel()->cellsAt(view->tableModel()->rowOfKey("w2")).isEmpty());
}

// An item's cells are read when its row first asks, once: a library of
// thousands of items costs the table nothing until rows show.
TEST_F(LibraryTableTest, AnItemsCellsAreReadWhenItsRowFirstAsksAndOnlyOnce) {
    // Uses a tree and a model of its own, with no view, so no painting can ask for cells behind
    // the test's back.
    library::LibraryTree large;
    QList<QJsonObject> items;
    for (int i = 0; i < 3000; ++i) items.append(QJsonObject{{"id", QStringLiteral("w%1").arg(i)}, {"title", QStringLiteral("Workout %1").arg(i)}});
    large.setItems(items);
    LibraryTableModel model;
    QStringList read;
    // Every call of the reader leaves the item's id in the list, so the list gives both the number
    // of reads and their order.
    model.setCellsOf([&read](const QJsonObject& w) {
        read.append(w.value("id").toString());
        return QList<LibraryCellData>{LibraryCellData::ofText(w.value("title").toString())};
    });
    model.setTree(&large);
    model.setRows(large.rows({}));
    // Neither setTree() nor setRows() may call the reader. Doing so would put up to 3000 ids in
    // the list before anything is shown.
    EXPECT_TRUE(read.isEmpty()) << read.size() << " items read before any row asked";
    const int row = model.rowOfKey("w7");
    ASSERT_GE(row, 0);
    // The first pass fills the model's stored cells and the other two are answered from them, so
    // three asks leave a single "w7" in the list.
    for (int ask = 0; ask < 3; ++ask) {
        const QList<LibraryCellData>& cells = model.cellsAt(row);
        ASSERT_EQ(cells.size(), 1);
        EXPECT_EQ(cells[0].text, QStringLiteral("Workout 7"));
    }
    EXPECT_EQ(read, QStringList{"w7"});
    // New items are read again, when asked.
    items[7].insert("title", "Rinominato");
    large.setItems(items);
    // The row number stays valid because setRows() is not called again. itemsChanged() makes the
    // model forget the stored cells; the next ask then reads w7 a second time and finds the new
    // title.
    model.itemsChanged();
    EXPECT_EQ(model.cellsAt(row).value(0).text, QStringLiteral("Rinominato"));
    EXPECT_EQ(read, (QStringList{"w7", "w7"}));
}

// Covers plain functions only, so no table is built. The range includes both ends and comes back
// in list order whichever end is given first: id7 to id3 and id3 to id7 both give the five ids
// from id3 to id7.
TEST_F(LibraryTableTest, RangesAndAssignedNamesFollowTheirRules) {
    QStringList ids;
    for (int i = 0; i < 10; ++i) ids << QStringLiteral("id%1").arg(i);
    EXPECT_EQ(libraryRangeBetween(ids, QStringLiteral("id7"), QStringLiteral("id3")), ids.mid(3, 5));
    EXPECT_EQ(libraryRangeBetween(ids, QStringLiteral("id3"), QStringLiteral("id7")), ids.mid(3, 5));
    EXPECT_EQ(libraryRangeBetween(ids, QStringLiteral("id4"), QStringLiteral("id4")), QStringList{QStringLiteral("id4")});
    // An end that is not in the list gives an empty range, not a range reaching to the start or
    // end of the list.
    EXPECT_TRUE(libraryRangeBetween(ids, QStringLiteral("id4"), QStringLiteral("x")).isEmpty());

    // The double space is deliberate input: the tooltip repeats full names as they are, while the
    // short form splits on any run of spaces.
    const QStringList names{QStringLiteral("Giulia Rossi"), QStringLiteral("Luca  Bianchi")};
    struct Case {
        int count;
        QString label;
        QString tooltip;
    };
    // The count may exceed the names at hand. With 3 assigned and 2 names, the label shows one
    // name and +2 (3 − 1), while the tooltip lists both and adds +1 (3 − 2). With a count of 1 the
    // tooltip is empty, since the label already says it all.
    for (const Case& c : {Case{0, QString(), QString()}, Case{1, QStringLiteral("Giulia R."), QString()},
                          Case{3, QStringLiteral("Giulia R. +2"), QStringLiteral("Giulia Rossi\nLuca  Bianchi\n+1")},
                          Case{5, QStringLiteral("Giulia R. +4"), QStringLiteral("Giulia Rossi\nLuca  Bianchi\n+3")}}) {
        EXPECT_EQ(LibraryAssignedCell::label(names, c.count), c.label);
        EXPECT_EQ(LibraryAssignedCell::tooltipText(names, c.count), c.tooltip);
        // The cell shows the label, or the table's dash without one.
        EXPECT_EQ(LibraryCellData::ofAssigned(names, c.count).shownText(), c.count == 0 ? QStringLiteral("—") : c.label);
    }
    // Outer spaces are dropped and a single word stays whole. With more words the first is kept
    // and the last gives its initial, so the middle name in "Anna Maria Verdi" disappears.
    EXPECT_EQ(LibraryAssignedCell::shortName(QStringLiteral("  Marco  ")), QStringLiteral("Marco"));
    EXPECT_EQ(LibraryAssignedCell::shortName(QStringLiteral("Anna   Maria   Verdi")), QStringLiteral("Anna V."));
}

// Goes through one view step by step, and later steps build on the earlier ones: the recorded
// lists are not cleared, so the sizes checked are running totals.
TEST_F(LibraryTableTest, SelectionBoxesShiftClicksAndPartlySelectedFolders) {
    LibraryTableView* view = table(1.0);
    QStringList toggles, taps, opens;
    view->onToggleSelect = [&](QString key) { toggles << key; };
    view->onItemTap = [&](QString id, bool shift) { taps << id + (shift ? "+shift" : ""); };
    view->onOpenFolder = [&](QString id) { opens << id; };
    QWidget* vp = view->viewport();
    const QRect item = rowRect(view, "w4");
    const int r4 = view->tableModel()->rowOfKey("w4");

    // Nothing is hovered or selected yet, so the row keeps its box hidden.
    EXPECT_FALSE(view->showsCheck(r4));
    hoverOver(view, QPoint(200, item.center().y()));
    EXPECT_TRUE(view->showsCheck(r4));
    EXPECT_FALSE(view->showsCheck(view->tableModel()->rowOfKey("w1")));  // only the hovered row
    // The box is a target of its own: a click in its slot goes to onToggleSelect and not to
    // onItemTap. The slot depends on the depth, 0 here because w4 is at the root.
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, view->checkSlot(item, 0).center().toPoint());
    EXPECT_EQ(toggles, QStringList{"w4"});
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, QPoint(200, item.center().y()));  // the title: the list's gesture
    EXPECT_EQ(toggles.size(), 1);
    EXPECT_EQ(taps, QStringList{"w4"});
    // Selection mode and the selected entries are both set from outside; the earlier click only
    // reported a key. The first set holds item ids, the second folder ids without the "f:" prefix.
    view->setSelecting(true);
    view->setSelectedEntries({"w4"}, {});
    // A selected row is tinted at 10 % opacity. The tolerance absorbs the rounding of the alpha
    // value.
    EXPECT_NEAR(view->rowBackground(r4).alphaF(), 0.10, 0.005);

    const QRect folder = rowRect(view, "f:f1");
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, QPoint(200, folder.center().y()));
    EXPECT_EQ(toggles.size(), 2) << "in selection mode a folder click selects";
    // Outside selection mode the same click on the same spot opens the folder instead of selecting
    // it.
    view->setSelecting(false);
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, QPoint(200, folder.center().y()));
    EXPECT_EQ(opens, QStringList{"f1"});
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, QPoint(200, folder.center().y()));  // Shift selects, outside selection mode too
    // Selection callbacks get the row key, "f:f1", while onOpenFolder gets the bare id, "f1". The
    // two forms are not interchangeable.
    EXPECT_EQ(toggles.last(), QStringLiteral("f:f1"));
    EXPECT_EQ(opens.size(), 1);

    // A workout of the subtree selected: the partial mark, no tint of the folder's own.
    const int f1 = view->tableModel()->rowOfKey("f:f1");
    view->setSelectedEntries({"w3"}, {});
    // The three states are true for a selected folder, false for a partly selected one and nullopt
    // for none. w3 sits in "Massimali", so the partial mark reaches "Forza" through the subfolder.
    EXPECT_EQ(view->folderSelection(f1), LibraryTriState(false));
    // Puts the hover on w4 first, so any colour found on the folder's row would come from the
    // selection and not from the pointer.
    hoverOver(view, QPoint(200, item.center().y()));
    EXPECT_EQ(view->rowBackground(f1).alpha(), 0);
    view->setSelectedEntries({}, {"f1"});
    EXPECT_EQ(view->folderSelection(f1), LibraryTriState(true));
    EXPECT_GT(view->rowBackground(f1).alpha(), 0);
    view->setSelectedEntries({}, {});
    EXPECT_EQ(view->folderSelection(f1), std::nullopt);
}

// Each confirmed or abandoned edit ends in exactly one callback, either onRename or
// onRenameCancel.
TEST_F(LibraryTableTest, RenamingSubmitsATrimmedNewNameAndEverythingElseCancelsOnce) {
    LibraryTableView* view = table(1.0);
    QStringList submitted;
    int cancels = 0;
    view->onRename = [&](QString id, QString name) { submitted << id + ":" + name; };
    view->onRenameCancel = [&] { ++cancels; };
    struct Case {
        QString typed;
        Qt::Key key;
        QStringList submitted;
        int cancels;
    };
    // The folder is already called "Forza", so confirming that name counts as a cancel, as do
    // blank and empty text. A real change is trimmed before it is reported, and Escape discards
    // even a valid new name.
    const QList<Case> cases{{QStringLiteral("Forza"), Qt::Key_Return, {}, 1},
                            {QStringLiteral("   "), Qt::Key_Return, {}, 1},
                            {QString(), Qt::Key_Return, {}, 1},
                            {QStringLiteral("  Forza massima "), Qt::Key_Return, {QStringLiteral("f1:Forza massima")}, 0},
                            {QStringLiteral("Altro"), Qt::Key_Escape, {}, 1}};
    for (const Case& c : cases) {
        submitted.clear();
        cancels = 0;
        view->setRenaming(QStringLiteral("f1"));
        // Moves no time forward, but lets work that is due at once run, so that the field has its
        // focus and selection when they are checked below.
        clock.advance(0);
        settle();
        QLineEdit* field = view->renameField();
        ASSERT_TRUE(field);
        EXPECT_TRUE(field->isVisible());
        EXPECT_TRUE(rowRect(view, "f:f1").contains(field->geometry().center())) << "over the folder's row";
        // The old name is selected in full, so that typing replaces it.
        EXPECT_EQ(field->selectedText(), QStringLiteral("Forza"));
        EXPECT_TRUE(field->hasFocus());
        field->setText(c.typed);
        // The key ends the edit but the field stays alive: the next line still uses the pointer.
        QTest::keyClick(field, c.key);
        field->clearFocus();  // the focus loss that follows does nothing more
        settle();
        EXPECT_EQ(submitted, c.submitted) << c.typed.toStdString();
        EXPECT_EQ(cancels, c.cancels) << c.typed.toStdString();
        // Closing the field is the parent's step. After nullopt renameField() is null, and the
        // next case starts from a fresh field.
        view->setRenaming(std::nullopt);
        settle();
        EXPECT_FALSE(view->renameField());
    }
}

// Time comes from the test clock, so the threshold can be checked to the millisecond without
// waiting.
TEST_F(LibraryTableTest, ALongPressRunsItsActionAndTheReleaseDoesNotOpenTheFolder) {
    LibraryTableView* view = table(1.0);
    QStringList longPresses, opens;
    QList<QPoint> secondary;
    view->onLongPress = [&](QString key, QPoint) { longPresses << key; };
    view->onOpenFolder = [&](QString id) { opens << id; };
    view->onContextMenu = [&](QString, QPoint p) { secondary << p; };
    QWidget* vp = view->viewport();
    const QPoint at(100, rowRect(view, "f:f1").center().y());
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, at);
    // One millisecond short of the threshold nothing may happen; the single millisecond added next
    // has to trigger the action while the button is still down.
    clock.advance(LibraryTableView::kLongPressMs - 1);
    EXPECT_TRUE(longPresses.isEmpty());
    clock.advance(1);
    EXPECT_EQ(longPresses, QStringList{"f:f1"});
    // Press and release share one point, which would otherwise be a click that opens the folder.
    // The long press has used up the gesture.
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(opens.isEmpty());
    const QPoint right(50, rowRect(view, "w2").top() + 10);
    QTest::mouseClick(vp, Qt::RightButton, Qt::NoModifier, right);
    ASSERT_EQ(secondary.size(), 1);
    // The context menu callback receives global coordinates, ready for placing a popup, whereas
    // the click was given in viewport coordinates.
    EXPECT_EQ(secondary.first(), vp->mapToGlobal(right));
}

// A marquee over real row widgets: 20 rows of 40 px make 800 px of content in a 300 px high view,
// so the list can scroll by 500 px. Row n covers 40n to 40n + 40, which is the arithmetic behind
// the expected sets.
class LibraryMarqueeTest : public testsupport::OverlayWindowTest {
protected:
    void SetUp() override {
        OverlayWindowTest::SetUp();
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        // Without margins, spacing or a frame, content, viewport and marquee coordinates agree
        // while the list is unscrolled. Anything added here shifts every row number expected
        // below.
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        QHash<QString, QPointer<QWidget>> keys;
        for (int i = 0; i < 20; ++i) {
            auto* row = new QWidget;
            row->setFixedHeight(40);
            column->addWidget(row);
            keys.insert(QStringLiteral("w%1").arg(i), row);
            rows << row;
        }
        auto* list = new QScrollArea;
        list->setWidgetResizable(true);
        list->setFrameShape(QFrame::NoFrame);
        list->setWidget(content);
        marquee = new LibraryMarquee(list, window.get());
        marquee->setGeometry(0, 0, 400, 300);
        marquee->setRowKeys(keys);
        // Keeps every report in order. A set, even an empty one, belongs to a running drag;
        // nullopt says the drag has ended.
        marquee->setOnSelection([this](const std::optional<QSet<QString>>& ids) { reports.append(ids); });
        marquee->show();
        settle();
    }
    QScrollBar* bar() { return marquee->list()->verticalScrollBar(); }
    // Turns row numbers into the keys used at set-up: set({5, 6}) gives "w5" and "w6".
    QSet<QString> set(std::initializer_list<int> rows) {
        QSet<QString> out;
        for (int r : rows) out.insert(QStringLiteral("w%1").arg(r));
        return out;
    }
    LibraryMarquee* marquee = nullptr;
    QList<QWidget*> rows;
    QList<std::optional<QSet<QString>>> reports;
};

TEST_F(LibraryMarqueeTest, ADragReportsTheRowsItTouchesAndNoneOnceWhenReleased) {
    QWidget* viewport = marquee->list()->viewport();
    // A real mouse drag inside row 1 (40..80 px).
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(100, 45));
    // Built by hand to state that the left button is held during the move: the button that changed
    // is NoButton, the buttons held are LeftButton.
    QMouseEvent move(QEvent::MouseMove, QPointF(140, 70), viewport->mapToGlobal(QPointF(140, 70)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    ASSERT_TRUE(marquee->isDragging());
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(reports.last(), std::optional<QSet<QString>>(set({1})));
    ASSERT_TRUE(marquee->shownRect());
    // The rectangle runs from the press point to the current pointer position.
    EXPECT_EQ(*marquee->shownRect(), QRectF(QPointF(100, 45), QPointF(140, 70)));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(140, 70));
    EXPECT_EQ(reports.last(), std::nullopt);
    const qsizetype n = reports.size();
    marquee->_end();  // a second end reports nothing
    EXPECT_EQ(reports.size(), n);
    EXPECT_FALSE(marquee->shownRect());

    // Along the boundary between rows 2 and 3: neither; straight through row 3: that row.
    marquee->_start(QPointF(10, 120));
    // This drag has no height and lies at y = 120, where row 2 ends and row 3 begins. Merely
    // touching an edge does not count, so the report is an empty set and not nullopt.
    marquee->_move(QPointF(300, 120));
    EXPECT_EQ(reports.last(), std::optional<QSet<QString>>(QSet<QString>{}));
    marquee->_move(QPointF(300, 120));
    marquee->_end();
    marquee->_start(QPointF(10, 140));
    marquee->_move(QPointF(300, 140));
    // Still a rectangle without height, but inside row 3 (120 to 160). The hit test must not
    // discard flat rectangles as empty.
    EXPECT_EQ(reports.last(), std::optional<QSet<QString>>(set({3})));
    marquee->_end();
    // From below the last visible row upwards: every row crossed, the rectangle clipped.
    marquee->_start(QPointF(50, 299));
    // Covers y from 205 to 299: the lower part of row 5 (200 to 240), all of row 6 and the visible
    // part of row 7 (280 to 320). The upward direction makes no difference.
    marquee->_move(QPointF(60, 205));
    EXPECT_EQ(reports.last(), std::optional<QSet<QString>>(set({5, 6, 7})));
    marquee->_end();
}

// Each clock step of kFrameMs is one scroll step, and the pointer does not have to move for the
// list to keep scrolling.
TEST_F(LibraryMarqueeTest, HoldingThePointerNearTheEdgeScrollsAndKeepsRowsThatLeftTheView) {
    marquee->_start(QPointF(50, 10));
    marquee->_move(QPointF(60, 280));  // 20 px above the bottom edge
    clock.advance(LibraryMarquee::kFrameMs);
    EXPECT_EQ(bar()->value(), 3);  // 16/36 × 6 ≈ 2.7 px per frame
    clock.advance(LibraryMarquee::kFrameMs * 2);
    // Three frames of about 2.67 px make 8. Fractions are carried over from frame to frame:
    // rounding each step to 3 would give 9.
    EXPECT_EQ(bar()->value(), 8);
    settle();
    EXPECT_TRUE(reports.last()->contains(QStringLiteral("w0")));
    // The pointer at 280 plus a scroll of 8 is 288 in the content, inside row 7. Unscrolled, 280
    // would only touch that row's edge. The start point moves with the content, so row 0 stays
    // covered.
    EXPECT_TRUE(reports.last()->contains(QStringLiteral("w7")));
    // Far below the edge the step stops at 18 px per frame, and the end of the list stops it.
    marquee->_move(QPointF(60, 400));
    clock.advance(LibraryMarquee::kFrameMs);
    // One capped step on top of the earlier position: 8 + 18 = 26.
    EXPECT_EQ(bar()->value(), 26);
    // More frames than needed: 40 × 18 = 720 px, with only 474 left before the end at 500.
    for (int i = 0; i < 40; ++i) clock.advance(LibraryMarquee::kFrameMs);
    EXPECT_EQ(bar()->value(), bar()->maximum());
    settle();
    EXPECT_TRUE(reports.last()->contains(QStringLiteral("w0")));  // scrolled out, still covered
    EXPECT_TRUE(reports.last()->contains(QStringLiteral("w19")));
    // Above the top edge: up 18 px per frame.
    marquee->_move(QPointF(60, -100));
    const int before = bar()->value();
    clock.advance(LibraryMarquee::kFrameMs);
    EXPECT_EQ(bar()->value(), before - 18);
    marquee->_end();
    const int stopped = bar()->value();
    // Ending the drag must also stop the scrolling, or these five frames would go on moving the
    // list.
    clock.advance(LibraryMarquee::kFrameMs * 5);
    EXPECT_EQ(bar()->value(), stopped);
}

// The marquee over the painted rows: their boxes come from the view, and a
// press that a row takes (a drag source) starts no rectangle.
TEST_F(LibraryTableTest, TheMarqueeOverThePaintedRowsReportsTheirKeys) {
    // Builds the view directly instead of through table(), because here the view goes into a
    // marquee and needs neither a scale nor cells.
    LibraryTableView::Config config;
    config.columns = columns();
    auto* view = new LibraryTableView(config);
    view->tableModel()->setTree(&tree);
    view->setInsets(QMargins(0, 0, 0, 140));
    auto* marquee = new LibraryMarquee(view, window.get());
    marquee->setGeometry(0, 0, 500, 500);
    QList<std::optional<QSet<QString>>> reports;
    // Painted rows have no widgets to register, so the marquee asks the view for its boxes through
    // a function. That also picks up rows set after this line.
    marquee->setRowRects([view] { return view->rowRects(); });
    marquee->setPressTaken([view](QPointF at) { return view->rowTakesPress(at); });
    marquee->setOnSelection([&](const std::optional<QSet<QString>>& keys) { reports << keys; });
    // Only w4 offers something to drag. This answer decides which rows keep a press for
    // themselves, so w4 and w1 give the two opposite cases below.
    view->dragPayload = [](QString key) -> std::optional<QJsonObject> {
        if (key == QLatin1String("w4")) return QJsonObject{{"type", "workout"}, {"id", key}};
        return std::nullopt;
    };
    marquee->show();
    library::ViewState open;
    open.expanded = {"f1"};
    view->tableModel()->setRows(tree.rows(open));
    settle();
    QWidget* vp = view->viewport();
    // Presses and moves but leaves the button down, so the running drag can be examined; the
    // caller sends the release.
    auto drag = [&](QPoint from, QPoint to) {
        QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), vp->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(vp, &move);
    };
    // From the empty space below the rows up into the last two.
    const QRect w4 = view->visualRect(view->tableModel()->indexOfKey("w4"));
    const QRect w1 = view->visualRect(view->tableModel()->indexOfKey("w1"));
    drag(QPoint(300, w4.bottom() + 60), QPoint(320, w1.center().y()));
    ASSERT_TRUE(marquee->isDragging());
    ASSERT_FALSE(reports.isEmpty());
    // The drag ends halfway up w1 and yet w2 is not reported: w1 is the row directly above w4
    // here, and w2 lies further up.
    EXPECT_EQ(reports.last(), std::optional<QSet<QString>>(QSet<QString>{"w1", "w4"}));
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, QPoint(320, w1.center().y()));
    EXPECT_EQ(reports.last(), std::nullopt);
    // A press on a row that drags draws nothing.
    reports.clear();
    EXPECT_TRUE(view->rowTakesPress(QPointF(300, w4.center().y())));
    EXPECT_FALSE(view->rowTakesPress(QPointF(300, w1.center().y())));
    // The press comes while the payload function is still set, since the marquee decides at the
    // press whether to start. Clearing the function before this line would let a rectangle begin.
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, QPoint(300, w4.center().y()));
    view->dragPayload = nullptr;  // the row's own drag is not under test here
    QMouseEvent move(QEvent::MouseMove, QPointF(320, w1.center().y()), vp->mapToGlobal(QPointF(320, w1.center().y())), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(vp, &move);
    EXPECT_FALSE(marquee->isDragging());
    EXPECT_TRUE(reports.isEmpty());
    marquee->_end();
}

class LibraryFavouritesTest : public testsupport::OverlayWindowTest {};

TEST_F(LibraryFavouritesTest, FavouritesAndZoomAreKeptPerLibraryAcrossRestarts) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("prefs.ini"));
    {
        // The inner block ends the life of this store before a second one opens the same file, so
        // what is read later has been through the disk. A missing file gives the defaults: no
        // favourites and a zoom of 1.
        core::Prefs prefs(file);
        EXPECT_TRUE(LibraryFavourites::load(prefs, QStringLiteral("workout")).isEmpty());
        EXPECT_EQ(LibraryFavourites::loadZoom(prefs), 1.0);
        // The repeated "wf-b" is dropped when the list is read back; the first occurrence keeps
        // its place, so the user's order survives.
        LibraryFavourites::save(prefs, QStringLiteral("workout"), {QStringLiteral("wf-b"), QStringLiteral("wf-a"), QStringLiteral("wf-b")});
        LibraryFavourites::saveZoom(prefs, 1.35);
        prefs.sync();
    }
    core::Prefs again(file);  // the next run
    EXPECT_EQ(LibraryFavourites::load(again, QStringLiteral("workout")), (QStringList{QStringLiteral("wf-b"), QStringLiteral("wf-a")}));
    // Favourites are stored under a key that ends in the library's kind, so the workout list does
    // not show up for splits.
    EXPECT_TRUE(LibraryFavourites::load(again, QStringLiteral("split")).isEmpty());
    EXPECT_EQ(LibraryFavourites::loadZoom(again), 1.35);
    EXPECT_TRUE(again.contains(QStringLiteral("library_favourite_folders_workout")));
    LibraryFavourites::saveZoom(again, 2.0);  // written by another build: used as it is
    EXPECT_EQ(LibraryFavourites::loadZoom(again), 2.0);
    LibraryZoomSlider slider(LibraryFavourites::loadZoom(again), {});
    // The stored zoom is not clamped on reading; the slider limits only what it shows, so 2.0
    // appears as its maximum, 1.7.
    EXPECT_EQ(slider.shownValue(), 1.7);
}

TEST_F(LibraryFavouritesTest, TheSliderSnapsBackToOneNearItAndTheRailShowsItsEntries) {
    QList<double> changes;
    auto* slider = new LibraryZoomSlider(1.0, [&](double v) { changes << v; });
    // Starts with a text no entry has. The entry for all folders reports nullopt, which could not
    // be told from "never called" if this began empty.
    std::optional<QString> selected = QStringLiteral("none yet");
    QStringList removed;
    LibraryFavouritesRail::Config config;
    config.allLabel = QStringLiteral("Tutti i workout");
    config.favourites = {{QColor(Qt::green), QStringLiteral("wf-a"), QStringLiteral("Forza")}};
    config.activeFolderId = QStringLiteral("wf-a");
    config.onSelectFolder = [&](std::optional<QString> id) { selected = id; };
    config.onToggleFavourite = [&](QString id) { removed << id; };
    config.footer = slider;
    QStringList dropped;
    config.onDropFolders = [&](QStringList ids) { dropped = ids; };
    auto* rail = new LibraryFavouritesRail(config, window.get());
    rail->setGeometry(0, 0, rail->sizeHint().width(), 400);
    rail->show();
    settle();
    EXPECT_FALSE(rail->findChild<QLabel*>(QStringLiteral("libraryRailHint")));

    const QRectF track = slider->trackRect();
    // The inverse of the slider's own mapping: the value's share of the range from kMin to kMax
    // becomes the same share of the track width. Converting to whole pixels costs some precision,
    // hence the 0.02 tolerance further down.
    auto xFor = [&](double v) { return track.left() + (v - LibraryZoomSlider::kMin) / (LibraryZoomSlider::kMax - LibraryZoomSlider::kMin) * track.width(); };
    // Values near 1 on either side are pulled to 1, while 1.3 is far enough away to stay. Each
    // drag starts at 1.5, so the snap is seen on arriving near 1.
    for (const auto& [release, final] : {std::pair{1.03, 1.0}, std::pair{0.97, 1.0}, std::pair{1.3, 1.3}}) {
        changes.clear();
        const int y = int(track.center().y());
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(int(xFor(1.5)), y));
        QMouseEvent move(QEvent::MouseMove, QPointF(xFor(release), y), slider->mapToGlobal(QPointF(xFor(release), y)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(slider, &move);
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(int(xFor(release)), y));
        ASSERT_GE(changes.size(), 2);
        EXPECT_NEAR(changes.last(), final, 0.02) << release;
        // The tolerance above would accept 1.01 as well; a snapped value has to be exactly 1.
        if (final == 1.0) { EXPECT_EQ(changes.last(), 1.0); }
    }

    const QList<QWidget*> entries = rail->findChildren<QWidget*>(QStringLiteral("libraryRailRow"));
    // The entry for all folders comes first, followed by the single favourite.
    ASSERT_EQ(entries.size(), 2);
    QTest::mouseClick(entries[0], Qt::LeftButton, Qt::NoModifier, QPoint(30, 10));
    EXPECT_EQ(selected, std::nullopt);
    // The remove button shows only while the pointer is over a favourite.
    const QPoint removeAt(entries[1]->width() - 14, 16);
    // Without hover, the spot where the remove button would be belongs to the row, so this click
    // selects the folder and removes nothing.
    QTest::mouseClick(entries[1], Qt::LeftButton, Qt::NoModifier, removeAt);
    EXPECT_TRUE(removed.isEmpty());
    EXPECT_EQ(selected, QStringLiteral("wf-a"));
    hover(entries[1]);
    QTest::mouseClick(entries[1], Qt::LeftButton, Qt::NoModifier, removeAt);
    EXPECT_EQ(removed, QStringList{QStringLiteral("wf-a")});
    hover(entries[0]);
    QTest::mouseClick(entries[0], Qt::LeftButton, Qt::NoModifier, QPoint(entries[0]->width() - 14, 16));
    // The entry for all folders has no remove button even under the pointer, so the count stays at
    // 1.
    EXPECT_EQ(removed.size(), 1);

    // Drops: folders only.
    struct DragCase {
        QJsonObject payload;
        QStringList ids;
    };
    // A filled folderIds list is taken as it is, and an empty one falls back to the single id. Any
    // ids in a workout payload are ignored.
    const QList<DragCase> drags{{{{"type", "folder"}, {"id", "a"}, {"folderIds", QJsonArray()}}, {QStringLiteral("a")}},
                                {{{"type", "folder"}, {"folderIds", QJsonArray{"a", "b"}}}, {QStringLiteral("a"), QStringLiteral("b")}},
                                {{{"type", "workout"}, {"id", "w"}}, {}}};
    for (const DragCase& d : drags) EXPECT_EQ(LibraryFavouritesRail::draggedFolders(d.payload), d.ids);
    for (const DragCase& d : drags) {
        QMimeData mime;
        // The payload travels as JSON text under the library's own mime type, the form in which
        // the rail reads it from the drag events.
        mime.setData(QLatin1String(kLibraryDragMime), QJsonDocument(d.payload).toJson());
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(rail, &enter);
        // The workout case comes last, after two drops that each cleared the highlight, so a false
        // here is not left over from an earlier drag.
        EXPECT_EQ(rail->isDropHighlighted(), !d.ids.isEmpty());
        if (!d.ids.isEmpty()) {
            QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(rail, &drop);
            EXPECT_EQ(dropped, d.ids);
            EXPECT_FALSE(rail->isDropHighlighted());
        }
    }
}

TEST_F(LibraryFavouritesTest, AnEmptyRailShowsTheHintAndASplitRailTakesNoDrops) {
    // Neither favourites nor onDropFolders are set: the first brings up the hint, and without the
    // second the rail does not accept drops.
    LibraryFavouritesRail::Config config;
    config.allLabel = QStringLiteral("Tutte le split");
    auto* rail = new LibraryFavouritesRail(config, window.get());
    rail->show();
    auto* hint = rail->findChild<QLabel*>(QStringLiteral("libraryRailHint"));
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->text(), QStringLiteral("Tasto destro su una cartella → \"Aggiungi ai preferiti\""));
    EXPECT_FALSE(rail->acceptDrops());
    EXPECT_EQ(rail->findChild<QLabel*>(QStringLiteral("libraryRailCaption"))->text(), QStringLiteral("PREFERITI"));
}

}  // namespace
