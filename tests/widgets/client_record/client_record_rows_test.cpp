// The record's notes as one painted list: as tall as its cards inside the
// page that scrolls (the list leaves the wheel to the page), the
// pencil and bin of the own notes pressed by a click, by Tab and Enter or
// Space, by Enter and Delete on a note and by a screen reader's "Press";
// other people's notes offer neither; a pressed content turns into
// selectable text and its card follows its height.

#include "widgets/client_record/client_record_rows.h"

#include "widgets/focus_ring.h"
#include "widgets/layout.h"
#include "support/test_util.h"

#include <QAccessible>
#include <QApplication>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <vector>

namespace client_record_rows_test {

// Qt's own comparison of two empty lists hands memcmp a null pointer, which
// the sanitizer build stops at: the pressed rows are compared as vectors.
std::vector<int> asVector(const QList<int>& list) { return {list.begin(), list.end()}; }

using record_rows::NoteList;
using Zone = NoteList::Zone;

constexpr int kNotes = 20;

// Every third note is the user's (0, 3 … 18); note 4 has no content.
QList<QJsonObject> notes() {
    QList<QJsonObject> out;
    for (int i = 0; i < kNotes; ++i) {
        QJsonObject n{{"id", QStringLiteral("n-%1").arg(i)}, {"title", QStringLiteral("Nota %1").arg(i)},
                      {"author_name", "Luca Romano"}, {"author_role", "staff"}, {"created_at", "2026-01-10"}, {"is_own", i % 3 == 0}};
        if (i != 4) n["content"] = QStringLiteral("Chiede di spostare la sessione del martedì alle 19:00, nota %1.").arg(i);
        out.append(n);
    }
    return out;
}

// The list between two fields in a page that scrolls: a window 420 px tall over twenty cards.
class NoteListTest : public ::testing::Test {
protected:
    void SetUp() override { build(false); }

    void build(bool busy) {
        window = std::make_unique<QWidget>();
        window->resize(480, 420);
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        area = new QScrollArea();
        area->setWidgetResizable(true);
        auto* page = new QWidget();
        auto* pageColumn = new QVBoxLayout(page);
        before = new QLineEdit();
        before->setObjectName(QStringLiteral("before"));
        after = new QLineEdit();
        after->setObjectName(QStringLiteral("after"));
        list = new NoteList(notes(), busy, [this](int row) { edits.append(row); }, [this](int row) { deletes.append(row); });
        pageColumn->addWidget(before);
        pageColumn->addWidget(list);
        pageColumn->addWidget(after);
        pageColumn->addStretch();
        area->setWidget(page);
        column->addWidget(area);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_TRUE(testsupport::waitUntilQuiet());
    }

    // Runs the actions the list posted for the next turn.
    void settle() { ASSERT_TRUE(testsupport::waitUntilQuiet()); }

    void clickAt(const QPoint& inList) {
        const QPoint p = inList - list->viewport()->pos();
        QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, p);
        settle();
    }
    // A zone of a row as the page shows it, in the area's viewport; empty when not whole in view.
    QRect shownZone(int row, Zone zone) {
        const QRect r = list->zoneRect(row, zone);
        const QRect inArea(list->mapTo(area->viewport(), r.topLeft()), r.size());
        return area->viewport()->rect().contains(inArea) ? inArea : QRect();
    }

    std::unique_ptr<QWidget> window;
    QScrollArea* area = nullptr;
    QLineEdit* before = nullptr;
    QLineEdit* after = nullptr;
    NoteList* list = nullptr;
    QList<int> edits;
    QList<int> deletes;
};

TEST_F(NoteListTest, ShowsEveryNoteStackedAsTallAsItsCardsAndThePageScrollsIt) {
    ASSERT_EQ(list->rowCount(), kNotes);
    EXPECT_EQ(list->height(), list->heightForWidth(list->width()));
    int previousBottom = -1;
    for (int i = 0; i < kNotes; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list->noteId(i), QStringLiteral("n-%1").arg(i));
        EXPECT_EQ(list->title(i), QStringLiteral("Nota %1").arg(i));
        EXPECT_EQ(list->footer(i), QString::fromUtf8("Luca Romano · staff · 10/01/2026"));
        EXPECT_EQ(list->isOwn(i), i % 3 == 0);
        const QRect card = list->zoneRect(i, Zone::card);
        EXPECT_GT(card.top(), previousBottom) << "overlaps the card above";
        previousBottom = card.bottom();
        EXPECT_EQ(list->zoneRect(i, Zone::content).isEmpty(), i == 4);
        for (Zone z : {Zone::edit, Zone::remove}) {
            const QRect button = list->zoneRect(i, z);
            EXPECT_EQ(button.isEmpty(), i % 3 != 0) << "only own notes have buttons";
            if (!button.isEmpty()) { EXPECT_TRUE(card.contains(button)) << "a button outside its card"; }
        }
        EXPECT_EQ(list->contentLabel(i), nullptr);
    }
    EXPECT_LE(previousBottom, list->height() - 1) << "the list is shorter than its cards";
    EXPECT_EQ(list->verticalScrollBar()->maximum(), 0) << "the list scrolls by itself";

    // The list leaves the wheel alone, so the window system's wheel goes on up to the page.
    ASSERT_GT(area->verticalScrollBar()->maximum(), 0);
    const QPoint at = list->viewport()->rect().center();
    QWheelEvent wheel(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list->viewport(), &wheel);
    EXPECT_FALSE(wheel.isAccepted());
    EXPECT_EQ(list->verticalScrollBar()->value(), 0);
}

TEST_F(NoteListTest, TabReachesTheOwnNotesButtonsAndKeysActOnTheNoteTheyAreOn) {
    struct Case {
        const char* what;
        Qt::FocusReason in;  // how the list gets the focus
        std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
        int row;             // where the keyboard ends (-1: it left the list)
        Zone zone;
        QList<int> edits;
        QList<int> deletes;
        const char* leftTo = "";  // the field the focus went to
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const std::vector<Case> cases{
        {"Tab in: the first pencil", Qt::TabFocusReason, {}, 0, Zone::edit, {}, {}},
        {"Tab again: its bin", Qt::TabFocusReason, {{Qt::Key_Tab, none}}, 0, Zone::remove, {}, {}},
        {"and on to the next own note, past the others", Qt::TabFocusReason, {{Qt::Key_Tab, none}, {Qt::Key_Tab, none}}, 3, Zone::edit, {}, {}},
        {"Shift+Tab in: the last bin", Qt::BacktabFocusReason, {}, 18, Zone::remove, {}, {}},
        {"Shift+Tab from the first pencil leaves", Qt::TabFocusReason, {{Qt::Key_Backtab, Qt::ShiftModifier}}, -1, Zone::none, {}, {}, "before"},
        {"Tab from the last bin leaves", Qt::BacktabFocusReason, {{Qt::Key_Tab, none}}, -1, Zone::none, {}, {}, "after"},
        {"Enter on a pencil edits", Qt::TabFocusReason, {{Qt::Key_Return, none}}, 0, Zone::edit, {0}, {}},
        {"Space on a bin deletes", Qt::TabFocusReason, {{Qt::Key_Tab, none}, {Qt::Key_Space, none}}, 0, Zone::remove, {}, {0}},
        {"down to the next note's card", Qt::TabFocusReason, {{Qt::Key_Down, none}}, 1, Zone::card, {}, {}},
        {"Enter, F2 and Delete on another's note do nothing", Qt::TabFocusReason,
         {{Qt::Key_Down, none}, {Qt::Key_Return, none}, {Qt::Key_F2, none}, {Qt::Key_Delete, none}}, 1, Zone::card, {}, {}},
        {"Enter and Delete on an own note", Qt::TabFocusReason,
         {{Qt::Key_Down, none}, {Qt::Key_Down, none}, {Qt::Key_Down, none}, {Qt::Key_Enter, Qt::KeypadModifier}, {Qt::Key_Delete, none}},
         3, Zone::card, {3}, {3}},
        {"End: the last note, far below the fold", Qt::TabFocusReason, {{Qt::Key_End, none}, {Qt::Key_F2, none}}, 19, Zone::card, {}, {}},
        {"End then Home", Qt::TabFocusReason, {{Qt::Key_End, none}, {Qt::Key_Home, none}, {Qt::Key_Delete, none}}, 0, Zone::card, {}, {0}},
        {"from a card Tab goes to the next pencil", Qt::TabFocusReason, {{Qt::Key_End, none}, {Qt::Key_Up, none}, {Qt::Key_Backtab, Qt::ShiftModifier}},
         15, Zone::remove, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        edits.clear();
        deletes.clear();
        area->verticalScrollBar()->setValue(0);
        before->setFocus(Qt::OtherFocusReason);
        list->setFocus(c.in);
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }));
        for (const auto& [key, modifiers] : c.keys) QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        settle();
        EXPECT_EQ(asVector(edits), asVector(c.edits));
        EXPECT_EQ(asVector(deletes), asVector(c.deletes));
        if (c.row < 0) {
            EXPECT_FALSE(list->hasFocus());
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromUtf8(c.leftTo));
            continue;
        }
        ASSERT_TRUE(list->hasFocus());
        EXPECT_EQ(list->keyboardSpot(), std::make_pair(c.row, c.zone));
        EXPECT_TRUE(focus_ring::visible(list));
        EXPECT_FALSE(shownZone(c.row, c.zone).isEmpty()) << "the page scrolled to where the keyboard is";
    }
    // A click moves the keyboard's place and shows no ring.
    clickAt(list->zoneRect(6, Zone::card).topLeft() + QPoint(2, 2));
    EXPECT_EQ(list->keyboardSpot(), std::make_pair(6, Zone::card));
    EXPECT_FALSE(focus_ring::visible(list));
}

TEST_F(NoteListTest, TheMouseGetsTipsAndPressesOnlyTheOwnNotesButtons) {
    struct Case {
        const char* what;
        int row;
        Zone zone;
        QList<int> edits;
        QList<int> deletes;
        Qt::CursorShape cursor;
        QString tip;
    };
    const std::vector<Case> cases{
        {"an own note's pencil", 3, Zone::edit, {3}, {}, Qt::PointingHandCursor, QStringLiteral("Modifica")},
        {"an own note's bin", 6, Zone::remove, {}, {6}, Qt::PointingHandCursor, QStringLiteral("Elimina")},
        {"where another's pencil would be", 1, Zone::edit, {}, {}, Qt::ArrowCursor, QString()},
        {"an own note's card", 0, Zone::card, {}, {}, Qt::ArrowCursor, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        edits.clear();
        deletes.clear();
        // Another's note has no buttons: aim where the own ones have theirs.
        QRect r = list->zoneRect(c.row, c.zone);
        if (r.isEmpty()) {
            const QRect ownButton = list->zoneRect(0, c.zone);
            r = QRect(ownButton.left(), list->zoneRect(c.row, Zone::card).top() + ownButton.top() - list->zoneRect(0, Zone::card).top(),
                      ownButton.width(), ownButton.height());
        }
        if (c.zone == Zone::card) r = QRect(r.topLeft() + QPoint(2, 2), QSize(2, 2));
        area->ensureVisible(0, list->mapTo(area->widget(), r.center()).y(), 0, r.height());
        settle();
        const QPoint inViewport = r.center() - list->viewport()->pos();
        QTest::mouseMove(list->viewport(), inViewport);
        EXPECT_EQ(list->viewport()->cursor().shape(), c.cursor);
        QHelpEvent help(QEvent::ToolTip, inViewport, list->viewport()->mapToGlobal(inViewport));
        QApplication::sendEvent(list->viewport(), &help);
        EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(), c.tip);
        QToolTip::hideText();
        clickAt(r.center());
        EXPECT_EQ(asVector(edits), asVector(c.edits));
        EXPECT_EQ(asVector(deletes), asVector(c.deletes));
    }
}

TEST_F(NoteListTest, APressedContentBecomesSelectableTextAndItsCardFollowsIt) {
    const int row = 7;
    const QRect content = list->zoneRect(row, Zone::content);
    ASSERT_FALSE(content.isEmpty());
    area->ensureVisible(0, list->mapTo(area->widget(), content.center()).y(), 0, content.height());
    settle();
    const QPoint start = content.topLeft() + QPoint(1, content.height() / 2) - list->viewport()->pos();
    QTest::mouseMove(list->viewport(), start);
    EXPECT_EQ(list->viewport()->cursor().shape(), Qt::IBeamCursor);
    QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, start);
    settle();
    QLabel* label = list->contentLabel(row);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->objectName(), QStringLiteral("noteContent"));
    EXPECT_EQ(label->text(), list->content(row));
    EXPECT_TRUE(label->isVisible());
    EXPECT_TRUE(edits.isEmpty() && deletes.isEmpty());
    const int middle = label->height() / 2;
    QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, QPoint(1, middle));
    QTest::mouseMove(label, QPoint(label->width() / 2, middle));
    QTest::mouseMove(label, QPoint(label->width() - 1, middle));
    QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, QPoint(label->width() - 1, middle));
    EXPECT_TRUE(label->hasSelectedText());
    // The label sits on the content's place, whole inside its card, and the list is as tall as its cards.
    const QRect onList(label->mapTo(list, QPoint()), label->size());
    EXPECT_EQ(onList, list->zoneRect(row, Zone::content));
    EXPECT_TRUE(list->zoneRect(row, Zone::card).contains(onList)) << "the selectable text is cut off";
    EXPECT_EQ(label->height(), label->heightForWidth(label->width()));
    EXPECT_LT(list->zoneRect(row, Zone::card).bottom(), list->zoneRect(row + 1, Zone::card).top());
    EXPECT_EQ(list->height(), list->heightForWidth(list->width()));
    // Only that note changed.
    for (int i = 0; i < kNotes; ++i)
        if (i != row) { EXPECT_EQ(list->contentLabel(i), nullptr) << i; }
}

TEST_F(NoteListTest, AScreenReaderReadsEachNoteWithItsNamedButtonsAndPressesThem) {
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(read, nullptr);
    // The painted items follow the list's own widgets (its viewport and bars).
    std::vector<QAccessibleInterface*> items;
    for (int i = 0; i < read->childCount(); ++i)
        if (QAccessibleInterface* child = read->child(i); child && !child->object()) items.push_back(child);
    std::vector<std::pair<QString, QAccessible::Role>> expected;
    for (int i = 0; i < kNotes; ++i) {
        QString name = QStringLiteral("Nota %1").arg(i);
        if (i != 4) name += QStringLiteral(", Chiede di spostare la sessione del martedì alle 19:00, nota %1.").arg(i);
        expected.emplace_back(name + QString::fromUtf8(", Luca Romano · staff · 10/01/2026"), QAccessible::ListItem);
        if (i % 3 == 0) {
            expected.emplace_back(QStringLiteral("Modifica"), QAccessible::Button);
            expected.emplace_back(QStringLiteral("Elimina"), QAccessible::Button);
        }
    }
    ASSERT_EQ(items.size(), expected.size());
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i]->text(QAccessible::Name), expected[i].first);
        EXPECT_EQ(items[i]->role(), expected[i].second);
        EXPECT_EQ(items[i]->actionInterface() && !items[i]->actionInterface()->actionNames().isEmpty(),
                  expected[i].second == QAccessible::Button);
    }
    // Note 3's bin, then note 18's pencil (the last note with buttons).
    const auto press = [&](size_t i) {
        items[i]->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        settle();
    };
    press(3 + 4);
    press(items.size() - 3);
    EXPECT_EQ(deletes, QList<int>{3});
    EXPECT_EQ(edits, QList<int>{18});
}

TEST_F(NoteListTest, WhileTheSectionIsBusyNothingIsPressed) {
    build(true);
    clickAt(list->zoneRect(0, Zone::edit).center());
    clickAt(list->zoneRect(0, Zone::remove).center());
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }));
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClick(list, Qt::Key_Delete);
    settle();
    EXPECT_TRUE(edits.isEmpty());
    EXPECT_TRUE(deletes.isEmpty());
    for (int i = 0; i < list->accessibleItemCount(); ++i) EXPECT_FALSE(list->accessibleItem(i).pressable) << i;
}

// ---- texts at their own width ----

// A text given its natural width (in fractions of a pixel) stays on one
// line; a pixel less breaks one of two words. Each case in the size and
// weight the appointment cards draw it with.
TEST(RowTextTest, ATextAtItsNaturalWidthStaysOnOneLine) {
    const struct {
        const char* text;
        double size;
        int weight;
    } cases[] = {
        {"da pagare", 9.5, 400},  {"incluso nel pacchetto", 9.5, 400}, {"36 €", 12.5, 700},
        {"1.250 €", 12.5, 700},   {"Marco Bianchi", 12, 600},          {"Personal training", 10.5, 400},
        {"Completato", 10, 700},
    };
    record_rows::RowTextShop shop;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const record_rows::RowText t = shop.text(QString::fromUtf8(c.text), ui::TextStyle::of(c.size, c.weight).font(), Qt::black);
        const double oneLine = t.heightAt(std::nullopt);
        ASSERT_GT(oneLine, 0);
        EXPECT_EQ(t.heightAt(t.naturalWidth()), oneLine) << "natural width " << t.naturalWidth();
        EXPECT_EQ(t.heightAt(t.naturalWidth() + 0.5), oneLine);
        EXPECT_EQ(t.heightAt(t.naturalWidth() - 1), 2 * oneLine);
    }
}

// An appointment's price column is as wide as its widest text: the price and
// its payment state each take one line, so the card is no taller than the
// same card without a price (its date and time are two lines too), upcoming
// and past, at the record's compact and wide widths. The day reads as people
// write it.
TEST(AppointmentListTest, ThePriceAndItsPaymentStateEachTakeOneLine) {
    const auto appointment = [](const char* id, bool priced, const char* payment) {
        QJsonObject a{{"id", id},
                      {"date", "2026-02-01"},
                      {"start_time", "18:30"},
                      {"trainer_name", "Marco Bianchi"},
                      {"session_type", "Personal training"},
                      {"status", "completed"}};
        if (priced) {
            a.insert("price", 36);
            a.insert("payment_status", QString::fromUtf8(payment));
        }
        return a;
    };
    const char* payments[] = {"da pagare", "incluso nel pacchetto", "pagato"};
    for (const bool past : {false, true}) {
        for (const int width : {440, 560, 900}) {
            for (const char* payment : payments) {
                SCOPED_TRACE(testing::Message() << (past ? "past" : "upcoming") << " at " << width << ", " << payment);
                record_rows::AppointmentList list({appointment("a", true, payment), appointment("b", false, "")}, past);
                list.resize(width, list.heightForWidth(width));
                ASSERT_EQ(list.rowCount(), 2);
                EXPECT_EQ(list.rowTexts(0).value(0), QStringLiteral("01/02/2026")) << "the day as people read it";
                EXPECT_TRUE(list.rowTexts(0).contains(QString::fromUtf8(payment)));
                EXPECT_EQ(list.rowRect(0).height(), list.rowRect(1).height());
            }
        }
    }
}

}  // namespace client_record_rows_test
