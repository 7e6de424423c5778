/*
 * Checks the search field and the stops slider through real widgets laid out in a window of a
 * chosen width. The field tests look at sizes on both sides of a width limit, the hint, the edit
 * reports and the focus; the slider tests look at colours, drags, taps and label placement.
 * Animations are off throughout, so sizes and colours can be read straight after a change.
 */
#include "config/client_colors.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"
#include "widgets/search_field.h"
#include "widgets/stops_slider.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace search_field_test {

class SearchFieldTest : public ::testing::Test {
protected:
    // Both switches are global to the process, so TearDown() puts them back; the light look is
    // turned on by the last test only, yet it is reset after each one.
    void SetUp() override { AppAnim::setEnabled(false); }
    void TearDown() override {
        AppAnim::setEnabled(true);
        ClientColors::setLight(false);
    }
};

// A window of the given width holding the widget.
std::unique_ptr<QWidget> windowWith(QWidget* content, int width) {
    auto window = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    // The layout makes the window the parent of the content, so the widget is deleted with the
    // window and callers need not free it.
    column->addWidget(content);
    // Takes up the spare height of the 300 pixel window, so that the content is not stretched and
    // its own height can be measured.
    column->addStretch();
    window->resize(width, 300);
    window->show();
    // Lets the pending layout and resize events run, so the sizes are final when the caller reads
    // them.
    QCoreApplication::processEvents();
    return window;
}

TEST_F(SearchFieldTest, HeightFollowsTheWindowWidth) {
    // The limit lies between 1024 and 1025: a window of 1024 still gets the tall field of 44, and
    // one pixel more gives the compact one of 34.
    const struct {
        int windowWidth;
        int height;
        int glyphSlot;
        int fontPx;
    } rows[] = {{1025, 34, 32, 13}, {1024, 44, 44, 14}, {600, 44, 44, 14}, {1400, 34, 32, 13}};
    for (const auto& r : rows) {
        auto* field = new AppSearchField(QStringLiteral("Cerca cliente"));
        auto window = windowWith(field, r.windowWidth);
        EXPECT_EQ(AppSearchField::heightFor(field), r.height) << r.windowWidth;
        EXPECT_EQ(field->height(), r.height) << r.windowWidth;
        EXPECT_EQ(field->findChild<QWidget*>(QStringLiteral("searchGlyphSlot"))->width(), r.glyphSlot) << r.windowWidth;
        EXPECT_EQ(field->input()->font().pixelSize(), r.fontPx) << r.windowWidth;
    }
    // A resize of the window re-sizes the field.
    auto* field = new AppSearchField(QStringLiteral("Cerca"));
    auto window = windowWith(field, 1200);
    EXPECT_EQ(field->height(), 34);
    // Goes from 1200 to 800, across the limit, so the existing field has to change from 34 to 44.
    window->resize(800, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(field->height(), 44);
}

TEST_F(SearchFieldTest, SpaceRightOfTheTrailingView) {
    // The space is measured from the last widget in the field to its right edge. Without a
    // trailing view that widget is the input, and the space is 6 larger at both widths: 14 against
    // 8, and 10 against 4.
    const struct {
        int windowWidth;
        bool trailing;
        int space;
    } rows[] = {{800, true, 8}, {1200, true, 4}, {800, false, 14}, {1200, false, 10}};
    for (const auto& r : rows) {
        QWidget* trailing = r.trailing ? new QPushButton(QStringLiteral("Filtri")) : nullptr;
        auto* field = new AppSearchField(QStringLiteral("Cerca"), {}, trailing);
        auto window = windowWith(field, r.windowWidth);
        const QWidget* last = trailing ? trailing : static_cast<QWidget*>(field->input());
        // The point at the widget's full width is its right edge; mapping it to the field also
        // covers a widget nested deeper than one level.
        const int right = last->mapTo(field, QPoint(last->width(), 0)).x();
        EXPECT_EQ(field->width() - right, r.space) << r.windowWidth << " trailing=" << r.trailing;
    }
}

TEST_F(SearchFieldTest, TypingReportsEveryEditAndHidesTheHint) {
    QStringList seen;
    auto* field = new AppSearchField(QStringLiteral("Cerca esercizio"), [&seen](const QString& t) { seen << t; });
    auto window = windowWith(field, 800);
    ASSERT_NE(field->hintLabel(), nullptr);
    EXPECT_EQ(field->hintLabel()->text(), QStringLiteral("Cerca esercizio"));
    EXPECT_TRUE(field->hintLabel()->isVisible());
    // Kept to show that hiding the hint does not change the height of the input, which would make
    // the field jump at the first letter.
    const int heightBefore = field->input()->height();

    QTest::keyClicks(field->input(), QStringLiteral("pan"));
    // One report for each key, with the whole text so far and not just the new letter.
    EXPECT_EQ(seen, (QStringList{"p", "pa", "pan"}));
    EXPECT_FALSE(field->hintLabel()->isVisible());
    EXPECT_EQ(field->input()->height(), heightBefore);
    QTest::keyClick(field->input(), Qt::Key_Backspace);
    EXPECT_EQ(seen.last(), QStringLiteral("pa"));

    field->input()->clear();
    EXPECT_TRUE(field->hintLabel()->isVisible());
    EXPECT_EQ(field->input()->palette().color(QPalette::Text), QColor::fromRgba(0xFFF5F5F5));
}

TEST_F(SearchFieldTest, AutofocusTakesTheKeyboard) {
    auto* field = new AppSearchField(QStringLiteral("Cerca"), {}, nullptr, true);
    auto window = windowWith(field, 800);
    window->activateWindow();
    // The window system may activate the window late, so the focus is read only after that.
    ASSERT_TRUE(testsupport::waitUntil([&] { return window->isActiveWindow(); }));
    EXPECT_EQ(window->focusWidget(), field->input());
}

// ---------------------------------------------------------------------------

AppStopsSlider::Options stops(std::optional<double> value, std::optional<int> selected, QList<int>* reports) {
    AppStopsSlider::Options o;
    o.labels = {QStringLiteral("Breve"), QStringLiteral("Media"), QStringLiteral("Lunga"), QStringLiteral("Maratona")};
    // Two emojis for four labels: the lists need not be equally long.
    o.emojis = {QStringLiteral("⚡"), QStringLiteral("⏱")};
    o.colors = {QColor(0x22C55E), QColor(0xFACC15), QColor(0xF97316), QColor(0xEF4444)};
    o.value = value;
    o.selected = selected;
    // The slider keeps this pointer, so the list must outlive it; the tests declare the list
    // before the window for that reason.
    o.onChanged = [reports](int i) { reports->append(i); };
    return o;
}

TEST_F(SearchFieldTest, SliderWithoutValueLooksEmpty) {
    QList<int> reports;
    auto* slider = new AppStopsSlider(stops(std::nullopt, std::nullopt, &reports));
    auto window = windowWith(slider, 400);
    // Without a value the thumb and the active track are fully transparent, though activeColor()
    // still answers with the first stop's colour.
    EXPECT_EQ(slider->thumbColor().alpha(), 0);
    EXPECT_EQ(slider->activeTrackColor().alpha(), 0);
    EXPECT_EQ(slider->activeColor(), QColor(0x22C55E));  // the first stop's
    EXPECT_FALSE(slider->selectedStop().has_value());
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(slider->labelShownSelected(i)) << i;
        EXPECT_EQ(slider->labelColor(i), ClientColors::textTertiary()) << i;
    }

    // No selection is given, so the position decides: 2.0 stands for the third stop, and that
    // stop's label and colour become active.
    slider->setValue(2.0);
    EXPECT_EQ(slider->thumbColor(), QColor(Qt::white));
    EXPECT_EQ(slider->activeColor(), QColor(0xF97316));
    EXPECT_EQ(slider->shownActiveColor(), QColor(0xF97316));  // motion off: no fade
    EXPECT_TRUE(slider->labelShownSelected(2));
    EXPECT_EQ(slider->labelColor(2), QColor(0xF97316));
    EXPECT_FALSE(slider->labelShownSelected(0));

    // The selection, when given, wins over the position.
    slider->setSelected(3);
    EXPECT_EQ(slider->activeColor(), QColor(0xEF4444));
    EXPECT_TRUE(slider->labelShownSelected(3));
    EXPECT_FALSE(slider->labelShownSelected(2));
}

TEST_F(SearchFieldTest, DraggingReportsEverySnappedStop) {
    const struct {
        const char* name;
        bool callerFollows;  // the caller moves the value and selection as reported
        // A stop is reported when the drag reaches it. On release at stop 3 a caller that followed
        // already holds 3, so nothing is added; one that ignored the reports still holds 0, so 3
        // is reported again.
        QList<int> expected;
    } rows[] = {
        {"caller follows: release adds nothing", true, {1, 2, 3}},
        {"caller ignores: release reports once more", false, {1, 2, 3, 3}},
    };
    for (const auto& r : rows) {
        QList<int> reports;
        auto* slider = new AppStopsSlider(stops(0.0, 0, &reports));
        auto window = windowWith(slider, 400);
        AppStopsSlider* s = slider;
        // Plays the part of the caller: it hands the last report back as value and selection, as a
        // form that stores the choice would.
        auto follow = [&] {
            if (r.callerFollows && !reports.isEmpty()) {
                s->setValue(reports.last());
                s->setSelected(reports.last());
            }
        };
        const int y = 16;
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(int(slider->stopX(0)), y));
        for (int stop = 1; stop <= 3; ++stop) {
            const double from = slider->stopX(stop - 1);
            const double to = slider->stopX(stop);
            // Quarter steps give several moves between two stops. More than one of them snaps to
            // the same stop, so the expected list also proves that a stop is not reported twice
            // during the drag.
            for (double x = from; x <= to; x += (to - from) / 4) {
                // A move has no button of its own; the held left button goes in the argument after
                // it, which is what makes this a drag.
                QMouseEvent move(QEvent::MouseMove, QPointF(x, y), slider->mapToGlobal(QPointF(x, y)), Qt::NoButton,
                                 Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(slider, &move);
                follow();
            }
        }
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(int(slider->stopX(3)), y));
        EXPECT_EQ(reports, r.expected) << r.name;
    }
}

TEST_F(SearchFieldTest, TappingALabelReportsItsStopWithoutMovingTheSlider) {
    QList<int> reports;
    auto* slider = new AppStopsSlider(stops(0.0, 0, &reports));
    auto window = windowWith(slider, 400);
    QWidget* label = slider->findChild<QWidget*>(QStringLiteral("stopLabel2"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, label->rect().center());
    EXPECT_EQ(reports, QList<int>{2});
    // The value is still the 0.0 it started with: a tap only reports, and moving the slider is
    // left to the caller.
    EXPECT_EQ(slider->trackPosition(), std::optional<double>(0.0));
}

TEST_F(SearchFieldTest, LongLabelsNeverOverlapNorLeaveTheRow) {
    QList<int> reports;
    AppStopsSlider::Options o = stops(1.0, 1, &reports);
    o.labels = {QStringLiteral("Principiante assoluto"), QStringLiteral("Intermedio avanzato"),
                QStringLiteral("Esperto di lungo corso"), QStringLiteral("Atleta professionista")};
    // The same long labels are laid out in a very narrow, a narrow and a wide row.
    for (const int width : {200, 320, 700}) {
        auto* slider = new AppStopsSlider(o);
        auto window = windowWith(slider, width);
        const auto labels = slider->labelWidgets();
        for (int i = 0; i < labels.size(); ++i) {
            const QRect g = labels[i]->geometry();
            EXPECT_GE(g.left(), 0) << width;
            EXPECT_LE(g.right(), slider->width()) << width;
            // The first label has no left neighbour to be compared with.
            if (i > 0) {
                EXPECT_GE(g.left(), labels[i - 1]->geometry().right()) << width << " label " << i;
            }
        }
    }
}

TEST_F(SearchFieldTest, StopsLayoutPlacement) {
    // Small labels sit centred on their stops.
    const auto centred = StopsLayout::place(238, 22, {{20, 16}, {20, 16}, {20, 16}});
    // In a row 238 wide the stops lie at 19, 119 and 219: 19 is left free at each end, and the 200
    // between is split into two gaps of 100. The top follows from the heights, (22 - 16) / 2 = 3.
    ASSERT_EQ(centred.size(), 3);
    EXPECT_DOUBLE_EQ(centred[0].center().x(), 19);
    EXPECT_DOUBLE_EQ(centred[1].center().x(), 119);
    EXPECT_DOUBLE_EQ(centred[2].center().x(), 219);
    EXPECT_DOUBLE_EQ(centred[1].top(), 3);  // vertically centred
    // Wide labels are capped at W / n and kept apart and inside.
    const auto wide = StopsLayout::place(120, 22, {{90, 16}, {90, 16}, {90, 16}});
    // The cap is 120 / 3 = 40, so each label shrinks from 90 to 40. Three of them fill the row
    // exactly, which leaves 0, 40 and 80 as the only left edges that neither overlap nor run out.
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(wide[i].width(), 40);
        EXPECT_GE(wide[i].left(), 0);
        EXPECT_LE(wide[i].right(), 120);
        if (i) {
            EXPECT_GE(wide[i].left(), wide[i - 1].right());
        }
    }
}

TEST_F(SearchFieldTest, ReadableDarkensLightColoursInTheLightLook) {
    // SetUp() leaves the dark look in place, and there white is returned as it is.
    EXPECT_EQ(AppStopsSlider::readable(Qt::white), QColor(Qt::white));
    ClientColors::setLight(true);
    const QColor grey = AppStopsSlider::readable(Qt::white);
    // White turns into a grey of about 166 in the light look; the margin of 1 allows for rounding.
    // The equal channels below show that no tint is added.
    EXPECT_NEAR(grey.red(), 166, 1);
    EXPECT_EQ(grey.red(), grey.green());
    EXPECT_EQ(grey.green(), grey.blue());
    // A colour that is already dark enough passes through unchanged, even in the light look.
    const QColor dark(0x1E3A8A);
    EXPECT_EQ(AppStopsSlider::readable(dark), dark);
}

}  // namespace search_field_test
