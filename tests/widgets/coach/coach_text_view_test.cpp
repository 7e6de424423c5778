// The coach's text view: markup in a reply stays text, heights follow the
// width (and come back the same when a width is asked again), a short text
// stays narrow, and selecting with the mouse or Ctrl+A copies exactly what
// is shown.

#include "widgets/coach/coach_text_view.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <gtest/gtest.h>

namespace {

CoachTextView::Look coachViewCardLook(int pixels, bool wrap = true) {
    CoachTextView::Look look;
    QFont font = QApplication::font();
    font.setPixelSize(pixels);
    look.font = font;
    look.lineHeight = 0;
    look.color = Qt::black;
    look.wrap = wrap;
    return look;
}

}  // namespace

TEST(CoachTextView, MarkupInAReplyIsShownAsTyped) {
    CoachTextView view;
    view.setMarkdown(QStringLiteral("Vedi <b>qui</b> <img src=\"https://example.com/x.png\"> e [link](https://example.com)\n**forte** e `codice`"));
    const QString shown = view.text();
    EXPECT_TRUE(shown.contains(QStringLiteral("<b>qui</b>"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("<img src=\"https://example.com/x.png\">"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("[link](https://example.com)"))) << shown.toStdString();
    // Bold and code lose their marks, keep their words.
    EXPECT_TRUE(shown.endsWith(QStringLiteral("forte e codice"))) << shown.toStdString();
}

TEST(CoachTextView, HeightFollowsTheWidthAndAShortTextStaysNarrow) {
    CoachTextView reply;
    reply.setMarkdown(QStringLiteral("## Piano\nSquat al bilanciere quattro serie da sei ripetizioni con due minuti di recupero tra le serie.\n"
                                     "- Core: plank tre serie da quaranta secondi\n---\nA domani!"));
    const int wide = reply.heightForWidth(600);
    const int narrow = reply.heightForWidth(160);
    EXPECT_GT(narrow, wide);
    // Asked again after other widths, a width gives the same answer.
    EXPECT_EQ(reply.heightForWidth(600), wide);
    EXPECT_EQ(reply.heightForWidth(160), narrow);
    EXPECT_EQ(reply.heightForWidth(333), reply.heightForWidth(333));

    // Its natural width holds every block on one line: as high as any wider width.
    const int natural = reply.naturalWidth();
    EXPECT_EQ(reply.heightForWidth(natural), reply.heightForWidth(natural + 200));
    EXPECT_LT(reply.heightForWidth(natural), narrow);

    CoachTextView hello;
    hello.setPlainText(QStringLiteral("Ciao!"));
    EXPECT_LT(hello.naturalWidth(), 80);
    EXPECT_EQ(hello.sizeHint().width(), hello.naturalWidth());

    // A label that does not wrap keeps one line at any width.
    CoachTextView price;
    price.setLook(coachViewCardLook(26, false));
    price.setPlainText(QStringLiteral("-50% sul primo mese"));
    EXPECT_EQ(price.heightForWidth(40), price.heightForWidth(400));
    // In a taller row it sits in the middle, as a label does.
    const int own = price.heightForWidth(400);
    price.resize(400, own + 40);
    EXPECT_NEAR(price.blockRect(0).center().y(), price.height() / 2.0, 1.0);
    price.resize(400, own);
    EXPECT_NEAR(price.blockRect(0).top(), 0, 0.5);
}

TEST(CoachTextView, SelectingWithTheMouseAndSelectAllCopyWhatIsShown) {
    QWidget window;
    window.resize(320, 400);
    auto* view = new CoachTextView(&window);
    view->setLook(coachViewCardLook(14));
    const QString text = QStringLiteral("Ciao Giulia,\nci vediamo domani alle 18:30 per gambe e core.");
    view->setPlainText(text);
    view->setGeometry(10, 10, 300, view->heightForWidth(300));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    view->selectAll();
    EXPECT_EQ(view->selectedText(), text);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), text);

    // A drag from the very start to the far right of the first line: its words only.
    view->clearSelection();
    const QRectF block = view->blockRect(0);
    const int firstLineY = int(block.top()) + 4;
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(0, firstLineY));
    QMouseEvent move(QEvent::MouseMove, QPointF(view->width() - 1, firstLineY), view->mapToGlobal(QPointF(view->width() - 1, firstLineY)),
                     Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(view->width() - 1, firstLineY));
    EXPECT_EQ(view->selectedText(), QStringLiteral("Ciao Giulia,"));
}
