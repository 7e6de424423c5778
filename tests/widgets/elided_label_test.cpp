// The measures the one-line labels share: a text measured lately is still
// known after the cache has had to make room for newer ones.

#include "widgets/elided_label.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

namespace {

// A label of a given width showing `text` (measured or found known).
int measuresOf(const QString& text, int width) {
    ElidedLabel label;
    label.resize(width, 20);
    label.setFullText(text);
    EXPECT_EQ(label.text(), QFontMetrics(label.font()).elidedText(text, Qt::ElideRight, label.contentsRect().width()));
    return label.measurements();
}

// Other texts measured until the cache holds at least `kept` measures.
void measureOthersUntil(qsizetype kept, int& counter) {
    ElidedLabel other;
    other.resize(40, 20);
    while (ElidedLabel::measuresKept() < kept) other.setFullText(QStringLiteral("Un altro testo, il numero %1").arg(++counter));
}

}  // namespace

TEST(ElidedLabelMeasures, ATextMeasuredLatelyOutlivesTheOldestWhenTheCacheIsFull) {
    // Texts of their own on every run of the test in one program.
    static int run = 0;
    ++run;
    int counter = 0;
    const QString text = QStringLiteral("Giulia Rossi — scheda di forza, settimana %1").arg(run);
    // Nearly full of other measures, then the text, then more others than
    // the room that was left: the oldest make room, the text stays.
    measureOthersUntil(ElidedLabel::kMeasuresKept - 16, counter);
    EXPECT_EQ(measuresOf(text, 60), 2) << "its whole width and its cut";
    ElidedLabel more;
    more.resize(40, 20);
    for (int i = 0; i < 200; ++i) more.setFullText(QStringLiteral("Ancora un testo, il numero %1.%2").arg(run).arg(i));
    EXPECT_EQ(more.measurements(), 400);
    EXPECT_LE(ElidedLabel::measuresKept(), ElidedLabel::kMeasuresKept);
    EXPECT_EQ(measuresOf(text, 60), 0) << "found known, though the cache was full";
    // A cut to a width not seen before is measured; its whole width is known.
    EXPECT_EQ(measuresOf(text, 70), 1);
}
