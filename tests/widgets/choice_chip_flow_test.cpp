// The painted chip flow on its own: rows wrap at the width and the height
// follows, long texts are cut but named in full, a chosen chip widens for
// its tick, the owner decides each toggle, Up and Down move between rows,
// and a read-only flow toggles nothing.

#include "widgets/choice_chip_flow.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace choice_chip_flow_test {

// Checks the chip flow against its own geometry rather than fixed pixel positions, with this
// struct as the harness for the tests. The model is declared before the flow that holds its
// address, so it is built first and destroyed last. The flow only emits toggled; the lambda plays
// the owner and writes the opposite state to the model, which would cancel out if the flow flipped
// the chip too. Chips are set before the resize because heightForWidth depends on them.
struct Flow {
    ChoiceChipModel model;
    ChoiceChipFlow flow{&model};
    explicit Flow(int chips, int width) {
        QList<ChoiceChip> list;
        for (int i = 0; i < chips; ++i) list.append({QStringLiteral("p%1").arg(i), QStringLiteral("Piano %1").arg(i), false});
        model.setChips(list);
        flow.resize(width, flow.heightForWidth(width));
        QObject::connect(&flow, &ChoiceChipFlow::toggled, &flow, [this](int row) { model.setChosen(row, !model.chosen(row)); });
    }
};

TEST(ChoiceChipFlow, RowsWrapAtTheWidthAndTheHeightFollows) {
    Flow f(40, 300);
    const QRect first = f.flow.chipRect(0);
    EXPECT_EQ(first.topLeft(), QPoint(0, 0));
    int rows = 1;
    for (int r = 1; r < f.flow.count(); ++r) {
        const QRect box = f.flow.chipRect(r);
        EXPECT_LE(box.right(), 299) << r;
        if (box.top() > f.flow.chipRect(r - 1).top()) {
            ++rows;
            EXPECT_EQ(box.left(), 0) << "a new row starts at the left";
        }
    }
    EXPECT_GT(rows, 3);
    // QRect::bottom() is the last pixel row inside the rectangle: a chip with top 0 and height 30
    // has bottom 29 and needs a flow 30 high, hence the + 1.
    EXPECT_EQ(f.flow.heightForWidth(300), f.flow.chipRect(39).bottom() + 1);
    EXPECT_LT(f.flow.heightForWidth(900), f.flow.heightForWidth(300)) << "wider: fewer rows";
    EXPECT_EQ(ChoiceChipFlow(nullptr).heightForWidth(300), 0);
}

TEST(ChoiceChipFlow, LongTextsAreCutAndATickWidensTheChip) {
    Flow f(2, 600);
    f.model.setChips({{"a", QString(80, QLatin1Char('x')), false}, {"b", QStringLiteral("Breve"), false}});
    EXPECT_TRUE(f.flow.shownText(0).endsWith(QString::fromUtf8("…")));
    EXPECT_EQ(f.flow.fullText(0), QString(80, QLatin1Char('x')));
    EXPECT_EQ(f.flow.shownText(1), QStringLiteral("Breve"));
    const int plain = f.flow.chipRect(1).width();
    // The state changes through the model alone, with no resize or click, so the new width shows
    // that the flow measures its chips again when the model changes.
    f.model.setChosen(1, true);
    EXPECT_GT(f.flow.chipRect(1).width(), plain);
}

TEST(ChoiceChipFlow, TheOwnerTogglesAndReadOnlyTogglesNothing) {
    Flow f(12, 260);
    QSignalSpy asked(&f.flow, &ChoiceChipFlow::toggled);
    QTest::mouseClick(&f.flow, Qt::LeftButton, {}, f.flow.chipRect(3).center());
    EXPECT_EQ(asked.count(), 1);
    EXPECT_TRUE(f.flow.isChosen(3));
    // Down goes to the chip below; Up back.
    f.flow.setCurrentRow(0);
    QTest::keyClick(&f.flow, Qt::Key_Down);
    EXPECT_GT(f.flow.chipRect(f.flow.currentRow()).top(), f.flow.chipRect(0).top());
    QTest::keyClick(&f.flow, Qt::Key_Up);
    EXPECT_EQ(f.flow.currentRow(), 0);
    QTest::keyClick(&f.flow, Qt::Key_End);
    EXPECT_EQ(f.flow.currentRow(), 11);
    QTest::keyClick(&f.flow, Qt::Key_Right);
    EXPECT_EQ(f.flow.currentRow(), 11) << "the last stays the last";

    f.flow.setReadOnly(true);
    QTest::mouseClick(&f.flow, Qt::LeftButton, {}, f.flow.chipRect(4).center());
    // Space acts on the current row, which is still 11 unless the click just moved it to 4; both
    // rows are checked below, so either case is covered.
    QTest::keyClick(&f.flow, Qt::Key_Space);
    EXPECT_EQ(asked.count(), 1);
    EXPECT_FALSE(f.flow.isChosen(4));
    EXPECT_FALSE(f.flow.isChosen(11));
    QTest::mouseClick(&f.flow, Qt::LeftButton, {}, QPoint(-5, -5));
    EXPECT_EQ(f.flow.rowAt(QPoint(-5, -5)), -1);
}

}  // namespace choice_chip_flow_test
