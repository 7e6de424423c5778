// The sign-in frame kit: reveals and swaps measured as shown (after the
// style sheet sized their children, without room for a child that hides
// itself), the button's states, and keyboard focus on the painted controls.

#include "screens/auth/auth_frame.h"

#include "support/test_util.h"
#include "widgets/app_anim.h"
#include "widgets/focus_ring.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

class AuthFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppAnim::setEnabled(false);
        window = std::make_unique<QWidget>();
        window->resize(420, 600);
        column = new QVBoxLayout(window.get());
        column->setSpacing(12);
    }
    void TearDown() override {
        window.reset();
        AppAnim::setEnabled(true);
    }
    void show() {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kWaitMs));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), testsupport::kWaitMs));
        settle();
    }
    // Lets the program go quiet: queued calls, replies and background work done.
    static void settle() { ASSERT_TRUE(testsupport::waitUntilQuiet()); }
    // What a control paints, alone.
    static QImage grab(QWidget* w) { return w->grab().toImage(); }

    std::unique_ptr<QWidget> window;
    QVBoxLayout* column = nullptr;
};

TEST_F(AuthFrameTest, ASwapIsAsTallAsItsStyledFieldsOnFirstShow) {
    // The style sheet (as the card's) sizes the line edits only once they are polished, at first show.
    window->setStyleSheet(QStringLiteral("QLineEdit { min-height: 46px; padding: 0 14px; font-size: 15px; }"));
    auto* first = new QLineEdit;
    auto* second = new QLineEdit;
    first->setPlaceholderText(QStringLiteral("Username"));
    auto* swap = new AuthSwap(first, second, false);
    column->addWidget(swap);
    column->addStretch();
    show();
    ASSERT_GE(first->sizeHint().height(), 46);
    // The field is drawn whole: its bottom border lies inside the swap.
    EXPECT_EQ(first->height(), first->sizeHint().height());
    EXPECT_GE(swap->height(), first->height());
    EXPECT_EQ(first->visibleRegion().boundingRect().height(), first->height());

    // Later changes of style are measured again.
    window->setStyleSheet(QStringLiteral("QLineEdit { min-height: 60px; }"));
    settle();
    EXPECT_GE(swap->height(), 60);
    EXPECT_EQ(first->height(), first->sizeHint().height());
}

TEST_F(AuthFrameTest, ARevealTakesNoRoomForAChildThatHidesItself) {
    auto* banner = new QLabel(QStringLiteral("Ti registri come utente di Marco\nAppena creato l'account entri tra i suoi utenti."));
    ASSERT_GT(banner->sizeHint().height(), 20);
    banner->hide();  // nothing to show, as the invite banner without an invite
    auto* reveal = new AuthReveal(banner, true);
    auto* below = new QLineEdit;
    column->addWidget(new QLineEdit);
    column->addWidget(reveal);
    column->addWidget(below);
    column->addStretch();
    show();
    EXPECT_EQ(reveal->height(), 0);
    const int belowTop = below->y();

    banner->show();
    settle();
    EXPECT_EQ(reveal->height(), banner->sizeHint().height());
    EXPECT_GT(below->y(), belowTop);

    banner->hide();
    settle();
    EXPECT_EQ(reveal->height(), 0);
    EXPECT_EQ(below->y(), belowTop);
}

// A label that counts how often it is measured (its text laid out).
class MeasuredLabel : public QLabel {
public:
    using QLabel::QLabel;
    QSize sizeHint() const override {
        ++measured;
        return QLabel::sizeHint();
    }
    int heightForWidth(int width) const override {
        ++measured;
        return QLabel::heightForWidth(width);
    }
    mutable int measured = 0;
};

// The sign-in page holds the registration's fields folded away: a folded
// reveal takes no room and leaves its child unmeasured, through the page's
// show and a change of style, until it unfolds; then it is as tall as its
// child, and folded again it takes no room.
TEST_F(AuthFrameTest, AFoldedRevealMeasuresItsChildOnlyOnceItUnfolds) {
    auto* consent = new MeasuredLabel(QStringLiteral("Accetto i termini del servizio\ne l'informativa sulla privacy"));
    auto* reveal = new AuthReveal(consent, false);
    auto* below = new QLineEdit;
    column->addWidget(new QLineEdit);
    column->addWidget(reveal);
    column->addWidget(below);
    column->addStretch();
    show();
    window->setStyleSheet(QStringLiteral("QLabel { padding: 4px; }"));
    settle();
    EXPECT_EQ(consent->measured, 0);
    EXPECT_EQ(reveal->height(), 0);
    const int belowTop = below->y();

    reveal->setRevealed(true);
    settle();
    EXPECT_GT(consent->measured, 0);
    const int full = consent->sizeHint().height();
    ASSERT_GT(full, 20);
    EXPECT_EQ(reveal->height(), full);
    EXPECT_EQ(consent->height(), full);
    EXPECT_GT(below->y(), belowTop);

    reveal->setRevealed(false);
    settle();
    EXPECT_EQ(reveal->height(), 0);
    EXPECT_EQ(below->y(), belowTop);
}

// The shell's scroll area is hinted at its content alone: Qt's own hint asks
// the area's font for its height (bounding the hint by lines of it), which
// opens the font before the page has drawn any text with it.
TEST_F(AuthFrameTest, TheShellIsMeasuredWithoutAskingItsFont) {
    auto* shell = new AuthShell;
    column->addWidget(shell);
    show();
    auto* scroll = shell->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    ASSERT_TRUE(scroll->widget());
    const int frame = 2 * scroll->frameWidth();
    const QSize content = scroll->widget()->sizeHint() + QSize(frame, frame);
    for (const int pixelSize : {1, 15, 200}) {
        SCOPED_TRACE(pixelSize);
        QFont font = scroll->font();
        font.setPixelSize(pixelSize);
        scroll->setFont(font);
        EXPECT_EQ(scroll->sizeHint(), content);
    }
}

TEST_F(AuthFrameTest, AHiddenRevealAndAnInactiveButtonAreSkippedByTab) {
    auto* top = new QLineEdit;
    auto* hiddenField = new QLineEdit;
    auto* reveal = new AuthReveal(hiddenField, false);
    auto* inactive = new AuthButton(QStringLiteral("Registrati"));
    auto* bottom = new QLineEdit;
    for (QWidget* w : std::initializer_list<QWidget*>{top, reveal, inactive, bottom}) column->addWidget(w);
    show();
    top->setFocus(Qt::TabFocusReason);
    QTest::keyClick(top, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), bottom);
    // Once it has an action the button takes the focus, in its place in the order.
    inactive->setAction([] {});
    top->setFocus(Qt::TabFocusReason);
    QTest::keyClick(top, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), inactive);
}

TEST_F(AuthFrameTest, KeyboardFocusIsMarkedOnEveryPaintedControl) {
    int taps = 0;
    QString chosen = QStringLiteral("client");
    auto* button = new AuthButton(QStringLiteral("Accedi"));
    button->setAction([&] { ++taps; });
    auto* segmented = new AuthSegmented({{QStringLiteral("client"), QStringLiteral("Cliente")},
                                         {QStringLiteral("trainer"), QStringLiteral("Trainer")}},
                                        chosen, [&](const QString& v) { chosen = v; });
    auto* link = new AuthSwitchLink(QStringLiteral("Non hai un account? "), QStringLiteral("Registrati"), [&] { ++taps; });
    for (QWidget* w : std::initializer_list<QWidget*>{button, segmented, link}) column->addWidget(w);
    column->addStretch();
    show();

    for (QWidget* control : std::initializer_list<QWidget*>{button, segmented, link}) {
        SCOPED_TRACE(control->metaObject()->className());
        const QImage plain = grab(control);
        // A click gives the focus without the mark; Tab gives it with the mark.
        control->setFocus(Qt::MouseFocusReason);
        settle();
        EXPECT_FALSE(focus_ring::visible(control));
        EXPECT_EQ(grab(control), plain);
        control->clearFocus();
        control->setFocus(Qt::TabFocusReason);
        settle();
        EXPECT_TRUE(focus_ring::visible(control));
        EXPECT_NE(grab(control), plain);
        control->clearFocus();
        settle();
        EXPECT_EQ(grab(control), plain);
    }

    // The keyboard works them: Enter on the button and the link, arrows on the chooser.
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, Qt::Key_Return);
    link->setFocus(Qt::TabFocusReason);
    QTest::keyClick(link, Qt::Key_Space);
    EXPECT_EQ(taps, 2);
    segmented->setFocus(Qt::TabFocusReason);
    QTest::keyClick(segmented, Qt::Key_Right);
    EXPECT_EQ(chosen, QStringLiteral("trainer"));
}

TEST_F(AuthFrameTest, TheVeilCanLeaveTheSpinnerToTheButton) {
    auto* shell = new AuthShell;
    column->addWidget(shell);
    show();
    shell->setLoading(true);
    EXPECT_TRUE(shell->veilShowsSpinner());
    shell->setLoading(true, false);
    EXPECT_TRUE(shell->isLoading());
    EXPECT_FALSE(shell->veilShowsSpinner());
    shell->setLoading(false);
    EXPECT_FALSE(shell->isLoading());
}

}  // namespace

TEST(AuthBackdropTest, TheStampedBackdropMatchesTheDrawnOne) {
    // Sizes whose grid starts on and off a whole pixel, at one and two
    // device pixels per px, in both looks.
    struct Case {
        QSize size;
        double dpr;
        QColor glow, dots, background;
    };
    const QList<Case> cases = {
        {QSize(1200, 800), 1.0, QColor(255, 106, 0), QColor(255, 255, 255, 23), QColor(0xFF0A0A0A)},
        {QSize(375, 700), 1.0, QColor(255, 106, 0, 153), QColor(0, 0, 0, 36), QColor(0xFFF6F6F3)},
        {QSize(375, 700), 2.0, QColor(255, 106, 0), QColor(255, 255, 255, 23), QColor(0xFF0A0A0A)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2@%3").arg(c.size.width()).arg(c.size.height()).arg(c.dpr).toStdString());
        const AuthBackdropPainter painter(c.glow, c.dots);
        const QSize device(int(c.size.width() * c.dpr), int(c.size.height() * c.dpr));
        QImage stamped(device, QImage::Format_ARGB32_Premultiplied);
        stamped.setDevicePixelRatio(c.dpr);
        stamped.fill(c.background);
        {
            QPainter p(&stamped);
            painter.paintStamped(p, QSizeF(c.size), c.dpr);
        }
        QImage drawn(stamped.size(), QImage::Format_ARGB32_Premultiplied);
        drawn.setDevicePixelRatio(c.dpr);
        drawn.fill(c.background);
        {
            QPainter p(&drawn);
            painter.paint(p, QSizeF(c.size));
        }
        ASSERT_EQ(stamped.size(), drawn.size());
        int worst = 0;
        int dotPixels = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QRgb a = stamped.pixel(x, y), b = drawn.pixel(x, y);
                const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
                worst = std::max(worst, d);
            }
        }
        // The dots are there (the background alone differs from the drawn page).
        QImage bare(drawn.size(), QImage::Format_ARGB32_Premultiplied);
        bare.fill(c.background);
        for (int y = 0; y < drawn.height(); y += 1)
            for (int x = 0; x < drawn.width(); x += 1) dotPixels += drawn.pixel(x, y) != bare.pixel(x, y);
        EXPECT_GT(dotPixels, 1000);
        EXPECT_LE(worst, 3) << "a rounding step at most";

        // A repaint of a part: the dots within it are all there.
        const QRect part(101, 57, 160, 130);
        QImage partial(stamped.size(), QImage::Format_ARGB32_Premultiplied);
        partial.setDevicePixelRatio(c.dpr);
        partial.fill(c.background);
        {
            QPainter p(&partial);
            p.setClipRect(part);
            painter.paintStamped(p, QSizeF(c.size), c.dpr);
        }
        int partWorst = 0;
        const QRect devicePart(part.topLeft() * c.dpr, part.size() * c.dpr);
        for (int y = devicePart.top(); y <= devicePart.bottom(); ++y)
            for (int x = devicePart.left(); x <= devicePart.right(); ++x) {
                const QRgb a = partial.pixel(x, y), b = stamped.pixel(x, y);
                partWorst = std::max({partWorst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                      std::abs(qBlue(a) - qBlue(b))});
            }
        EXPECT_LE(partWorst, 1) << "a dot missing from the part";
    }
}
