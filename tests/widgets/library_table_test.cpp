// The library table kit on a shown window: zoom geometry, column rules,
// tri-state selection and Shift, rename, long press, the marquee with its
// auto-scroll, the favourites rail, the zoom slider and the stored view
// preferences read back by a new preferences store over the same file.

#include "widgets/library_table.h"

#include "core/prefs.h"
#include "support/test_util.h"
#include "widgets/library_favourites.h"
#include "widgets/library_marquee.h"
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

void hover(QWidget* w) {
    // The event is sent straight to the widget and the real pointer does not move. Qt therefore
    // has no matching leave to send, and a test that needs the hover to end sends a Leave itself.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(w, &enter);
}

// Puts table rows under a LibraryScale that fills the test window, so sizes and positions can be
// compared in exact pixels.
class LibraryTableTest : public testsupport::OverlayWindowTest {
protected:
    // A scale over a column of rows, filling the window.
    LibraryScale* scaleWith(QList<QWidget*> rows, double z) {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        // Without margins and spacing the rows lie edge to edge, and their positions come from the
        // row sizes and the cascade alone.
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        for (QWidget* r : rows) column->addWidget(r);
        // The stretch takes the spare height; without it the rows could be pulled taller than the
        // zoom asks for.
        column->addStretch();
        // The window owns the scale, and the rows were given a parent when they were added to the
        // column, so the tests delete none of them.
        auto* scale = new LibraryScale(content, z, window.get());
        scale->setGeometry(0, 0, window->width(), window->height());
        scale->show();
        settle();
        return scale;
    }
    void press(QWidget* w, QPointF at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mousePress(w, Qt::LeftButton, mods, at.toPoint());
    }
    void clickAt(QWidget* w, QPointF at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mouseClick(w, Qt::LeftButton, mods, at.toPoint());
    }
    QList<LibraryColumn> columns() {
        // The last number is the table width from which a column is shown, and 0 means it is
        // always shown. Only the middle column, index 1, can hide, at widths below 700.
        return {LibraryColumn{QStringLiteral("Livello"), 110, Qt::AlignLeft, 0},
                LibraryColumn{QStringLiteral("Assegnato"), 130, Qt::AlignLeft, 700},
                LibraryColumn{QStringLiteral("Esercizi"), 70, Qt::AlignRight, 0}};
    }
};

TEST_F(LibraryTableTest, RowsFollowTheZoomAndNestedRowsShiftByTheCascade) {
    auto* bare = new LibraryItemRow(window.get());
    EXPECT_EQ(bare->sizeHint().height(), 40);  // no LibraryScale above: zoom 1

    auto* top = new LibraryItemRow;
    auto* nested = new LibraryItemRow;
    nested->setInFolder(true);
    auto* folder = new LibraryFolderRow;
    LibraryScale* scale = scaleWith({folder, top, libraryCascade({nested})}, 1.7);
    // 40 px at zoom 1 times 1.7 gives 68, the same for items and folders.
    EXPECT_EQ(top->height(), 68);
    EXPECT_EQ(folder->height(), 68);
    const double shift = nested->mapTo(window.get(), QPoint(0, 0)).x() - top->mapTo(window.get(), QPoint(0, 0)).x();
    // The expected values fit 24 px times the zoom plus 1 px that does not scale: 24 × 1.7 + 1 =
    // 41.8 here and 24 + 1 = 25 at zoom 1. The tolerance allows for whole-pixel positions.
    EXPECT_NEAR(shift, 41.8, 0.6);

    // The factor changes on a scale already shown, so the existing rows have to resize and move
    // without being built again.
    scale->setFactor(1.0);
    settle();
    EXPECT_EQ(top->height(), 40);
    EXPECT_NEAR(nested->mapTo(window.get(), QPoint(0, 0)).x() - top->mapTo(window.get(), QPoint(0, 0)).x(), 25, 0.6);
}

TEST_F(LibraryTableTest, ColumnsHideBelowTheirTableWidthAndMissingCellsShowADash) {
    auto* header = new LibraryHeaderRow(QStringLiteral("Nome"), columns());
    auto* top = new LibraryItemRow;
    // One cell for three columns: it fills the first, and the other two get a dash.
    top->setColumns(columns(), {new LibraryLevelCell(QStringLiteral("Avanzato"), Qt::red)});  // two cells missing
    auto* inFolder = new LibraryItemRow;
    inFolder->setInFolder(true);
    inFolder->setColumns(columns(), {});
    scaleWith({header, top, inFolder}, 1.0);
    struct Case {
        int width;
        bool topShows;
        bool folderRowShows;
    };
    // The widths lie on both sides of each limit. A row in a folder is 24 px narrower than its
    // table, so it adds that back before comparing: 676 + 24 = 700 still shows the column, 675 +
    // 24 = 699 does not. Without this, header and nested rows would hide the column at different
    // table widths.
    for (const Case& c : {Case{700, true, true}, Case{699, false, true}, Case{676, false, true}, Case{675, false, false}}) {
        header->setFixedWidth(c.width);
        top->setFixedWidth(c.width);
        inFolder->setFixedWidth(c.width);
        settle();
        EXPECT_EQ(header->shownColumns().contains(1), c.topShows) << c.width;
        EXPECT_EQ(top->shownColumns().contains(1), c.topShows) << c.width;
        EXPECT_EQ(inFolder->shownColumns().contains(1), c.folderRowShows) << c.width;
        // Columns with a limit of 0 stay at every width, so hiding the middle one must not shift
        // the indexes of the others.
        EXPECT_TRUE(top->shownColumns().contains(0) && top->shownColumns().contains(2));
    }
    // The loop ended at 675, where the middle column is hidden, yet both dashes are still there. A
    // hidden column keeps its cell and can show it again when the table widens.
    EXPECT_EQ(top->findChildren<LibraryDash*>().size(), 2);
    EXPECT_EQ(top->findChildren<LibraryLevelCell*>().size(), 1);
}

TEST_F(LibraryTableTest, RangesAndAssignedNamesFollowTheirRules) {
    QStringList ids;
    for (int i = 0; i < 10; ++i) ids << QStringLiteral("id%1").arg(i);
    // The range includes both ends and keeps the list's order whichever end was clicked first: id7
    // to id3 gives id3, id4, id5, id6, id7.
    EXPECT_EQ(libraryRangeBetween(ids, QStringLiteral("id7"), QStringLiteral("id3")), ids.mid(3, 5));
    EXPECT_EQ(libraryRangeBetween(ids, QStringLiteral("id3"), QStringLiteral("id7")), ids.mid(3, 5));
    EXPECT_EQ(libraryRangeBetween(ids, QStringLiteral("id4"), QStringLiteral("id4")), QStringList{QStringLiteral("id4")});
    // An id that is not in the list gives an empty range, as can happen when the row is no longer
    // shown.
    EXPECT_TRUE(libraryRangeBetween(ids, QStringLiteral("id4"), QStringLiteral("x")).isEmpty());

    const QStringList names{QStringLiteral("Giulia Rossi"), QStringLiteral("Luca  Bianchi")};
    struct Case {
        int count;
        QString label;
        QString tooltip;
    };
    // The count may be larger than the list of names. For 3 the label counts everyone after the
    // first (+2), while the tooltip lists both known names and counts just the rest (+1). A single
    // name needs no tooltip, and none at all shows a dash.
    for (const Case& c : {Case{0, QString(), QString()}, Case{1, QStringLiteral("Giulia R."), QString()},
                          Case{3, QStringLiteral("Giulia R. +2"), QStringLiteral("Giulia Rossi\nLuca  Bianchi\n+1")},
                          Case{5, QStringLiteral("Giulia R. +4"), QStringLiteral("Giulia Rossi\nLuca  Bianchi\n+3")}}) {
        EXPECT_EQ(LibraryAssignedCell::label(names, c.count), c.label);
        LibraryAssignedCell cell(names, c.count);
        EXPECT_EQ(cell.toolTip(), c.tooltip);
        EXPECT_EQ(qobject_cast<LibraryDash*>(cell.shownCell()) != nullptr, c.count == 0);
    }
    EXPECT_EQ(LibraryAssignedCell::shortName(QStringLiteral("  Marco  ")), QStringLiteral("Marco"));
    // Repeated spaces do not count as words, and middle names are skipped: the first word stays
    // whole and the last gives its initial. A single word, as above, is left whole after trimming.
    EXPECT_EQ(LibraryAssignedCell::shortName(QStringLiteral("Anna   Maria   Verdi")), QStringLiteral("Anna V."));
}

TEST_F(LibraryTableTest, SelectionBoxesShiftClicksAndPartlySelectedFolders) {
    int itemToggles = 0, folderToggles = 0, opens = 0;
    auto* item = new LibraryItemRow;
    item->setTitle(QStringLiteral("Push A"));
    auto* plain = new LibraryItemRow;  // no toggle action: never a box
    // A folder has two competing actions on a click, open and toggle. The separate counters show
    // which one ran.
    auto* folder = new LibraryFolderRow;
    folder->setName(QStringLiteral("Forza"));
    folder->setCount(12);
    folder->setOnOpen([&] { ++opens; });
    folder->setOnToggleSelect([&] { ++folderToggles; });
    item->setOnToggleSelect([&] { ++itemToggles; });
    scaleWith({folder, item, plain}, 1.0);

    // A row that can be selected hides its box until the pointer is over it.
    EXPECT_FALSE(item->showsCheck());
    hover(item);
    hover(plain);
    EXPECT_TRUE(item->showsCheck());
    EXPECT_FALSE(plain->showsCheck());
    // The slot is asked for its centre, so the click follows the box if the row's layout changes.
    clickAt(item, item->leadingSlot().center());
    EXPECT_EQ(itemToggles, 1);
    clickAt(item, QPointF(200, 20));  // the title: the library's own gesture, not the box
    EXPECT_EQ(itemToggles, 1);
    item->setSelected(true);
    EXPECT_EQ(item->checkState(), LibraryTriState(true));
    // The selected tint has an opacity of 10%; the small tolerance covers rounding of the stored
    // colour.
    EXPECT_NEAR(item->shownBackground().alphaF(), 0.10, 0.005);

    clickAt(folder, QPointF(200, 20));
    EXPECT_EQ(opens, 1);
    clickAt(folder, QPointF(200, 20), Qt::ShiftModifier);  // Shift selects, even outside selection mode
    EXPECT_EQ(folderToggles, 1);
    EXPECT_EQ(opens, 1);
    // In selection mode a plain click on a folder toggles it, as Shift did before.
    folder->setSelectMode(true);
    clickAt(folder, QPointF(200, 20));
    EXPECT_EQ(folderToggles, 2);

    // In this three-state value false means "some", not "unselected"; true means that the whole
    // folder is selected.
    folder->setSelection(false);  // some items selected: minus box, no tint of its own
    EXPECT_TRUE(folder->showsCheck());
    QEvent leave(QEvent::Leave);
    // Ends any hover first, since a hover tint would make the background visible and hide what the
    // selection itself paints.
    QCoreApplication::sendEvent(folder, &leave);
    EXPECT_EQ(folder->checkState(), LibraryTriState(false));
    EXPECT_EQ(folder->shownBackground().alpha(), 0);
    folder->setSelection(true);
    EXPECT_GT(folder->shownBackground().alpha(), 0);
    folder->setDropHover(true);
    folder->setAccent(QColor(Qt::blue));
    // The drop highlight in the accent colour wins over the selection tint set just before. rgb()
    // ignores the opacity, so only the colour is compared.
    EXPECT_EQ(folder->shownBackground().rgb(), QColor(Qt::blue).rgb());
}

TEST_F(LibraryTableTest, RenamingSubmitsATrimmedNewNameAndEverythingElseCancelsOnce) {
    auto* folder = new LibraryFolderRow;
    folder->setName(QStringLiteral("Forza"));
    QStringList submitted;
    int cancels = 0;
    folder->setOnRename([&](QString name) { submitted << name; });
    folder->setOnRenameCancel([&] { ++cancels; });
    scaleWith({folder}, 1.0);
    struct Case {
        QString typed;
        Qt::Key key;
        QStringList submitted;
        int cancels;
    };
    // An unchanged, blank or empty name counts as a cancel, not as a rename. Spaces around a new
    // name are removed, and Escape cancels even when the text has changed.
    const QList<Case> cases{{QStringLiteral("Forza"), Qt::Key_Return, {}, 1},
                            {QStringLiteral("   "), Qt::Key_Return, {}, 1},
                            {QString(), Qt::Key_Return, {}, 1},
                            {QStringLiteral("  Forza massima "), Qt::Key_Return, {QStringLiteral("Forza massima")}, 0},
                            {QStringLiteral("Altro"), Qt::Key_Escape, {}, 1}};
    for (const Case& c : cases) {
        // Both records start afresh in each round, so a late report from one case can't be counted
        // for the next.
        submitted.clear();
        cancels = 0;
        folder->setRenaming(true);
        // Runs whatever is due at once on the test clock before the field's focus and selection
        // are checked.
        clock.advance(0);
        settle();
        QLineEdit* field = folder->renameField();
        ASSERT_TRUE(field);
        // The old name is selected in full, so typing replaces it.
        EXPECT_EQ(field->selectedText(), QStringLiteral("Forza"));
        EXPECT_TRUE(field->hasFocus());
        field->setText(c.typed);
        QTest::keyClick(field, c.key);
        // The field is still used after the key, so ending the edit must not delete it on the
        // spot. Losing the focus would normally end an edit too; here it must not add a second
        // submit or cancel.
        field->clearFocus();  // the focus loss that follows does nothing more
        settle();
        EXPECT_EQ(submitted, c.submitted) << c.typed.toStdString();
        EXPECT_EQ(cancels, c.cancels) << c.typed.toStdString();
        // The caller ends the renaming, whatever the outcome. It is switched off so that the next
        // round opens a new edit.
        folder->setRenaming(false);
        settle();
    }
}

TEST_F(LibraryTableTest, ALongPressRunsItsActionAndTheReleaseDoesNotOpenTheFolder) {
    auto* folder = new LibraryFolderRow;
    int longPresses = 0, opens = 0;
    QList<QPoint> secondary;
    folder->setOnLongPress([&] { ++longPresses; });
    folder->setOnOpen([&] { ++opens; });
    folder->setOnSecondaryTapDown([&](QPoint p) { secondary << p; });
    scaleWith({folder}, 1.0);
    press(folder, QPointF(100, 20));
    // Stops one millisecond short of the limit; the single step that follows shows the press fires
    // exactly at it, while the button is still down.
    clock.advance(LibraryFolderRow::kLongPressMs - 1);
    EXPECT_EQ(longPresses, 0);
    clock.advance(1);
    EXPECT_EQ(longPresses, 1);
    // Press and release together would count as a click and open the folder. Once the long press
    // has run, the release must be swallowed.
    QTest::mouseRelease(folder, Qt::LeftButton, Qt::NoModifier, QPoint(100, 20));
    EXPECT_EQ(opens, 0);
    QTest::mouseClick(folder, Qt::RightButton, Qt::NoModifier, QPoint(50, 10));
    ASSERT_EQ(secondary.size(), 1);
    // The callback gets a global position, which is what a context menu needs to open under the
    // pointer.
    EXPECT_EQ(secondary.first(), folder->mapToGlobal(QPoint(50, 10)));
}

// Twenty rows of 40 px make 800 px of content in a view 300 px high, so the list can scroll by 500
// px and row n covers 40n to 40n + 40.
class LibraryMarqueeTest : public testsupport::OverlayWindowTest {
protected:
    void SetUp() override {
        // Has to come first: the marquee below is placed in the window that the base fixture
        // provides.
        OverlayWindowTest::SetUp();
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        QHash<QString, QPointer<QWidget>> keys;
        for (int i = 0; i < 20; ++i) {
            auto* row = new LibraryItemRow;
            row->setTitle(QStringLiteral("Workout %1").arg(i));
            column->addWidget(row);
            // The marquee knows rows by key. The guarded pointers turn null if a row is deleted
            // while its key is still listed.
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
        // Three kinds of report matter: a set with ids, an empty set for a drag that touches no
        // row, and no set at all once the drag has ended.
        marquee->setOnSelection([this](const std::optional<QSet<QString>>& ids) { reports.append(ids); });
        marquee->show();
        settle();
    }
    QScrollBar* bar() { return marquee->list()->verticalScrollBar(); }
    QSet<QString> set(std::initializer_list<int> rows) {
        QSet<QString> out;
        for (int r : rows) out.insert(QStringLiteral("w%1").arg(r));
        return out;
    }
    LibraryMarquee* marquee = nullptr;
    QList<LibraryItemRow*> rows;
    QList<std::optional<QSet<QString>>> reports;
};

TEST_F(LibraryMarqueeTest, ADragReportsTheRowsItTouchesAndNoneOnceWhenReleased) {
    QWidget* viewport = marquee->list()->viewport();
    // A real mouse drag inside row 1 (40..80 px).
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(100, 45));
    // Built by hand so that the event names the left button as held during the move, which is what
    // makes it a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(140, 70), viewport->mapToGlobal(QPointF(140, 70)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    ASSERT_TRUE(marquee->isDragging());
    ASSERT_FALSE(reports.isEmpty());
    // The rectangle runs from y 45 to 70, inside the 40 to 80 of row 1, so no neighbour is
    // reported.
    EXPECT_EQ(reports.last(), std::optional<QSet<QString>>(set({1})));
    ASSERT_TRUE(marquee->shownRect());
    EXPECT_EQ(*marquee->shownRect(), QRectF(QPointF(100, 45), QPointF(140, 70)));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(140, 70));
    EXPECT_EQ(reports.last(), std::nullopt);
    // Ending is reported once. The count is kept so that a further end can be shown to add
    // nothing.
    const qsizetype n = reports.size();
    marquee->_end();  // a second end reports nothing
    EXPECT_EQ(reports.size(), n);
    EXPECT_FALSE(marquee->shownRect());

    // Along the boundary between rows 2 and 3: neither; straight through row 3: that row.
    marquee->_start(QPointF(10, 120));
    marquee->_move(QPointF(300, 120));
    // y = 120 is both the bottom of row 2 and the top of row 3, and touching an edge does not
    // count. The report is an empty set, not a missing one, because the drag is still on.
    EXPECT_EQ(reports.last(), std::optional<QSet<QString>>(QSet<QString>{}));
    marquee->_move(QPointF(300, 120));
    marquee->_end();
    marquee->_start(QPointF(10, 140));
    marquee->_move(QPointF(300, 140));
    // The rectangle has no height, yet y = 140 lies inside row 3 (120 to 160). A plain rectangle
    // intersection would treat it as empty and miss the row.
    EXPECT_EQ(reports.last(), std::optional<QSet<QString>>(set({3})));
    marquee->_end();
    // From below the last visible row upwards: every row crossed, the rectangle clipped.
    marquee->_start(QPointF(50, 299));
    marquee->_move(QPointF(60, 205));
    // The drag spans y 205 to 299: row 5 starts at 200, row 6 at 240 and row 7 at 280. Direction
    // does not matter, and partly covered rows count.
    EXPECT_EQ(reports.last(), std::optional<QSet<QString>>(set({5, 6, 7})));
    marquee->_end();
}

TEST_F(LibraryMarqueeTest, HoldingThePointerNearTheEdgeScrollsAndKeepsRowsThatLeftTheView) {
    marquee->_start(QPointF(50, 10));
    marquee->_move(QPointF(60, 280));  // 20 px above the bottom edge
    clock.advance(LibraryMarquee::kFrameMs);
    // The scroll zone is 36 px deep and the pointer is 16 px into it. The bar holds whole pixels,
    // so 2.67 shows as 3.
    EXPECT_EQ(bar()->value(), 3);  // 16/36 × 6 ≈ 2.7 px per frame
    clock.advance(LibraryMarquee::kFrameMs * 2);
    // Three frames make 3 × 2.67 = 8. The fraction is carried from frame to frame; rounding each
    // step to 3 would give 9.
    EXPECT_EQ(bar()->value(), 8);
    settle();
    EXPECT_TRUE(reports.last()->contains(QStringLiteral("w0")));
    // The pointer has not moved, but with the list scrolled by 8 it now lies at 280 + 8 = 288 in
    // the content, inside row 7. The selection therefore has to be worked out again after
    // scrolling, not just on mouse moves.
    EXPECT_TRUE(reports.last()->contains(QStringLiteral("w7")));
    // Far below the edge the step stops at 18 px per frame, and the end of the list stops it.
    marquee->_move(QPointF(60, 400));
    clock.advance(LibraryMarquee::kFrameMs);
    // 100 px below the edge the same rule would give 136/36 × 6 ≈ 22.7, which is cut to 18, so 8 +
    // 18 = 26.
    EXPECT_EQ(bar()->value(), 26);
    // 474 px are left, which 27 frames at 18 px cover; 40 frames go well past the end to show that
    // the bar stays at its maximum.
    for (int i = 0; i < 40; ++i) clock.advance(LibraryMarquee::kFrameMs);
    EXPECT_EQ(bar()->value(), bar()->maximum());
    settle();
    // The start point is tied to the content, not to the view, so row 0 stays in the selection
    // although it is far above the visible part.
    EXPECT_TRUE(reports.last()->contains(QStringLiteral("w0")));  // scrolled out, still covered
    EXPECT_TRUE(reports.last()->contains(QStringLiteral("w19")));
    // Above the top edge: up 18 px per frame.
    marquee->_move(QPointF(60, -100));
    const int before = bar()->value();
    clock.advance(LibraryMarquee::kFrameMs);
    EXPECT_EQ(bar()->value(), before - 18);
    marquee->_end();
    const int stopped = bar()->value();
    // Ending the drag has to stop the frame timer as well; otherwise the list would keep scrolling
    // up after the release.
    clock.advance(LibraryMarquee::kFrameMs * 5);
    EXPECT_EQ(bar()->value(), stopped);
}

class LibraryFavouritesTest : public testsupport::OverlayWindowTest {};

TEST_F(LibraryFavouritesTest, FavouritesAndZoomAreKeptPerLibraryAcrossRestarts) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("prefs.ini"));
    {
        // The inner scope destroys the first store before the second opens the same file, so the
        // values below come from disk and not from memory.
        core::Prefs prefs(file);
        EXPECT_TRUE(LibraryFavourites::load(prefs, QStringLiteral("workout")).isEmpty());
        EXPECT_EQ(LibraryFavourites::loadZoom(prefs), 1.0);
        // The repeated "wf-b" is dropped and the first occurrence keeps its place, so the result
        // is "wf-b", "wf-a", not sorted.
        LibraryFavourites::save(prefs, QStringLiteral("workout"), {QStringLiteral("wf-b"), QStringLiteral("wf-a"), QStringLiteral("wf-b")});
        LibraryFavourites::saveZoom(prefs, 1.35);
        prefs.sync();
    }
    core::Prefs again(file);  // the next run
    EXPECT_EQ(LibraryFavourites::load(again, QStringLiteral("workout")), (QStringList{QStringLiteral("wf-b"), QStringLiteral("wf-a")}));
    // Favourites are stored under a key for each library, so "split" stays empty. The zoom takes
    // no library name and is one value for all.
    EXPECT_TRUE(LibraryFavourites::load(again, QStringLiteral("split")).isEmpty());
    EXPECT_EQ(LibraryFavourites::loadZoom(again), 1.35);
    // The key name is part of the stored format: changing it would lose the favourites users
    // already have.
    EXPECT_TRUE(again.contains(QStringLiteral("library_favourite_folders_workout")));
    LibraryFavourites::saveZoom(again, 2.0);  // written by another build: used as it is
    EXPECT_EQ(LibraryFavourites::loadZoom(again), 2.0);
    LibraryZoomSlider slider(LibraryFavourites::loadZoom(again), {});
    // The stored zoom is not limited on loading; the slider limits what it shows, so 2.0 appears
    // as 1.7.
    EXPECT_EQ(slider.shownValue(), 1.7);
}

TEST_F(LibraryFavouritesTest, TheSliderSnapsBackToOneNearItAndTheRailShowsItsEntries) {
    QList<double> changes;
    auto* slider = new LibraryZoomSlider(1.0, [&](double v) { changes << v; });
    // Starts with a text no folder has, so an empty value later proves that the callback ran and
    // passed "no folder".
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
    // Turns a zoom value into its x position on the track, so the mouse can be aimed at a value
    // whatever the slider's width.
    auto xFor = [&](double v) { return track.left() + (v - LibraryZoomSlider::kMin) / (LibraryZoomSlider::kMax - LibraryZoomSlider::kMin) * track.width(); };
    // Values within a small distance of 1 snap to it from either side, while 1.3 is far enough
    // away to stay.
    for (const auto& [release, final] : {std::pair{1.03, 1.0}, std::pair{0.97, 1.0}, std::pair{1.3, 1.3}}) {
        changes.clear();
        const int y = int(track.center().y());
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(int(xFor(1.5)), y));
        QMouseEvent move(QEvent::MouseMove, QPointF(xFor(release), y), slider->mapToGlobal(QPointF(xFor(release), y)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(slider, &move);
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(int(xFor(release)), y));
        // The press at 1.5 and the move each report a change, so the slider reports while dragging
        // and not just on release.
        ASSERT_GE(changes.size(), 2);
        EXPECT_NEAR(changes.last(), final, 0.02) << release;
        // The tolerance above allows for whole-pixel mouse positions. A snapped value must be
        // exactly 1, not merely close to it.
        if (final == 1.0) EXPECT_EQ(changes.last(), 1.0);
    }

    const QList<QWidget*> entries = rail->findChildren<QWidget*>(QStringLiteral("libraryRailRow"));
    // Row 0 is the entry for everything and reports no folder; row 1 is the single favourite.
    ASSERT_EQ(entries.size(), 2);
    QTest::mouseClick(entries[0], Qt::LeftButton, Qt::NoModifier, QPoint(30, 10));
    EXPECT_EQ(selected, std::nullopt);
    // The remove button shows only while the pointer is over a favourite.
    const QPoint removeAt(entries[1]->width() - 14, 16);
    // Without a hover the same spot belongs to the row, so the click selects the folder and
    // removes nothing.
    QTest::mouseClick(entries[1], Qt::LeftButton, Qt::NoModifier, removeAt);
    EXPECT_TRUE(removed.isEmpty());
    EXPECT_EQ(selected, QStringLiteral("wf-a"));
    hover(entries[1]);
    QTest::mouseClick(entries[1], Qt::LeftButton, Qt::NoModifier, removeAt);
    EXPECT_EQ(removed, QStringList{QStringLiteral("wf-a")});
    hover(entries[0]);
    // The first entry is no favourite and has no remove button, even when hovered, so the count
    // stays at 1.
    QTest::mouseClick(entries[0], Qt::LeftButton, Qt::NoModifier, QPoint(entries[0]->width() - 14, 16));
    EXPECT_EQ(removed.size(), 1);

    // Drops: folders only.
    struct DragCase {
        QJsonObject payload;
        QStringList ids;
    };
    // An empty "folderIds" falls back to the single "id", a filled one is used as it is, and a
    // payload of another type gives no folders.
    const QList<DragCase> drags{{{{"type", "folder"}, {"id", "a"}, {"folderIds", QJsonArray()}}, {QStringLiteral("a")}},
                                {{{"type", "folder"}, {"folderIds", QJsonArray{"a", "b"}}}, {QStringLiteral("a"), QStringLiteral("b")}},
                                {{{"type", "workout"}, {"id", "w"}}, {}}};
    for (const DragCase& d : drags) EXPECT_EQ(LibraryFavouritesRail::draggedFolders(d.payload), d.ids);
    for (const DragCase& d : drags) {
        QMimeData mime;
        mime.setData(QLatin1String(kLibraryDragMime), QJsonDocument(d.payload).toJson());
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(rail, &enter);
        // The rail lights up only for a payload it can take. The workout case comes last, after a
        // drop has cleared the highlight, so a leftover highlight would fail here.
        EXPECT_EQ(rail->isDropHighlighted(), !d.ids.isEmpty());
        if (!d.ids.isEmpty()) {
            // The drop passes on the same ids that draggedFolders reads and has to clear the
            // highlight itself, as no leave event follows a drop.
            QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(rail, &drop);
            EXPECT_EQ(dropped, d.ids);
            EXPECT_FALSE(rail->isDropHighlighted());
        }
    }
}

TEST_F(LibraryFavouritesTest, AnEmptyRailShowsTheHintAndASplitRailTakesNoDrops) {
    LibraryFavouritesRail::Config config;
    config.allLabel = QStringLiteral("Tutte le split");
    auto* rail = new LibraryFavouritesRail(config, window.get());
    rail->show();
    auto* hint = rail->findChild<QLabel*>(QStringLiteral("libraryRailHint"));
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->text(), QStringLiteral("Tasto destro su una cartella → \"Aggiungi ai preferiti\""));
    // With no drop callback in the configuration the rail does not accept drops at all, so nothing
    // lights up under a dragged folder.
    EXPECT_FALSE(rail->acceptDrops());
    EXPECT_EQ(rail->findChild<QLabel*>(QStringLiteral("libraryRailCaption"))->text(), QStringLiteral("PREFERITI"));
}

}  // namespace
