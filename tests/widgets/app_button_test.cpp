/*
 * Tests the kit's buttons in three ways: by the state they report (opacity, cursor, fill), by the
 * presses that reach their action, and by the pixels they paint. Press tests send a mouse click
 * and key clicks straight to the widget and count how often the action ran. Colour tests ask the
 * static colour functions for a variant or tone, or render a button to an image and read pixels
 * back. The look, the accent hue and the animation switch are program-wide, so a test that changes
 * one has to leave it at its default for the next.
 */
#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/text_inks.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"

#include <QHBoxLayout>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <gtest/gtest.h>

namespace app_button_test {

// The widget painted on a transparent image, as it would appear on screen.
QImage painted(QWidget* w) {
    // The image keeps an alpha channel and starts transparent, so a button drawn at half opacity
    // can be told from one drawn in a paler colour.
    QImage img(w->size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    // Only DrawChildren is passed, without DrawWindowBackground: the widget's window background
    // would otherwise fill the image and hide the alpha the tests read. The widget need not be
    // shown for this.
    w->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

// Holds the program-wide switches steady around each test. Animations are off so that a fill read
// straight after a hover event is the final one, not a step on the way. TearDown also returns to
// the dark look, so a test may leave the light look on, as VariantColours does.
class AppButtonTest : public ::testing::Test {
protected:
    void SetUp() override { AppAnim::setEnabled(false); }
    void TearDown() override {
        AppAnim::setEnabled(true);
        ClientColors::setLight(false);
    }
};

// How many times the action ran for a click, for Return and for Space, kept apart so that a
// failure names the way of pressing.
struct PressCounts {
    int click = 0, enter = 0, space = 0;
};

// `counter` must be the same variable the button's action increments, since the counts are read
// from it. It is set to zero before each press, so each result stands for one press alone, and it
// is zero again on return, ready for another call with the same button.
PressCounts pressEveryWay(KitPressable& button, int& counter) {
    PressCounts out;
    counter = 0;
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, button.rect().center());
    out.click = counter;
    counter = 0;
    QTest::keyClick(&button, Qt::Key_Return);
    out.enter = counter;
    counter = 0;
    QTest::keyClick(&button, Qt::Key_Space);
    out.space = counter;
    counter = 0;
    return out;
}

// The override decides how the button looks and whether it takes presses, but it cannot supply an
// action: with no action and override true the button has full opacity and the hand cursor, yet a
// press runs nothing. Without an override, having an action decides.
TEST_F(AppButtonTest, EnabledStateFollowsActionAndOverride) {
    const struct {
        const char* name;
        bool hasAction;
        std::optional<bool> override;
        double opacity;
        bool clickCursor;
        bool runs;
    } rows[] = {
        {"no action, no override", false, std::nullopt, 0.5, false, false},
        {"action, override false", true, false, 0.5, false, false},
        {"no action, override true", false, true, 1.0, true, false},
        {"action, no override", true, std::nullopt, 1.0, true, true},
        {"action, override true", true, true, 1.0, true, true},
    };
    for (const auto& r : rows) {
        int presses = 0;
        AppActionButton button(QStringLiteral("Salva"));
        if (r.hasAction) button.setOnPressed([&presses] { ++presses; });
        button.setEnabledOverride(r.override);
        button.resize(button.sizeHint());
        button.show();
        EXPECT_DOUBLE_EQ(button.shownOpacity(), r.opacity) << r.name;
        EXPECT_EQ(button.cursor().shape() == Qt::PointingHandCursor, r.clickCursor) << r.name;
        const PressCounts counts = pressEveryWay(button, presses);
        // The count must be exactly 1, so an action run twice by one press fails as well as one
        // not run.
        const int expected = r.runs ? 1 : 0;
        EXPECT_EQ(counts.click, expected) << r.name;
        EXPECT_EQ(counts.enter, expected) << r.name;
        EXPECT_EQ(counts.space, expected) << r.name;
    }
}

// The two buttons differ only in having an action; the second gets an empty one and so counts as
// disabled.
TEST_F(AppButtonTest, DisabledButtonIsPaintedAtHalfOpacity) {
    AppActionButton enabled(QStringLiteral("Conferma"), [] {}, AppActionVariant::primary);
    AppActionButton disabled(QStringLiteral("Conferma"), {}, AppActionVariant::primary);
    for (auto* b : {&enabled, &disabled}) b->resize(b->sizeHint());
    const QPoint fillPoint(enabled.width() / 2, 4);  // inside the fill, above the label
    const QColor full = painted(&enabled).pixelColor(fillPoint);
    const QColor half = painted(&disabled).pixelColor(fillPoint);
    EXPECT_EQ(full.alpha(), 255);
    // Half of 255 is 127.5, so 128 with a margin of 2 allows for rounding in the blend.
    EXPECT_NEAR(half.alpha(), 128, 2);
    EXPECT_EQ(full.rgb(), AppColors::primaryFill().rest.rgb());
}

TEST_F(AppButtonTest, BusyButtonIgnoresEveryPressUntilDone) {
    int presses = 0;
    AppActionButton button(QStringLiteral("Invia"), [&presses] { ++presses; }, AppActionVariant::primary);
    button.resize(button.sizeHint());
    button.show();
    button.setBusy(true);
    const PressCounts busy = pressEveryWay(button, presses);
    // Counts are never negative, so a sum of 0 means that none of the three ways got through.
    EXPECT_EQ(busy.click + busy.enter + busy.space, 0);
    EXPECT_NE(button.cursor().shape(), Qt::PointingHandCursor);

    // The same button is pressed again, which shows that busy only suspends the action and does
    // not drop it.
    button.setBusy(false);
    const PressCounts idle = pressEveryWay(button, presses);
    EXPECT_EQ(idle.click, 1);
    EXPECT_EQ(idle.enter, 1);
    EXPECT_EQ(idle.space, 1);
}

// Covers a label shorter than the minimum, no label at all with an icon, and a label that needs
// more than the minimum.
TEST_F(AppButtonTest, SizeIsControlHeightAndAtLeast96Wide) {
    QWidget host;
    auto* row = new QHBoxLayout(&host);
    row->setContentsMargins(0, 0, 0, 0);
    auto* tiny = new AppActionButton(QStringLiteral("Sì"), [] {});
    auto* iconOnlyLabel = new AppActionButton(QString(), [] {});
    iconOnlyLabel->setIcon(AppIcons::close);
    auto* longLabel = new AppActionButton(QStringLiteral("Salva tutte le modifiche del profilo"), [] {});
    row->addWidget(tiny);
    row->addWidget(iconOnlyLabel);
    row->addWidget(longLabel);
    // The stretch takes the spare width of the 900-pixel row, so the widths measured come from the
    // buttons and not from sharing out the row.
    row->addStretch();
    host.resize(900, 200);
    host.show();
    for (auto* b : {tiny, iconOnlyLabel, longLabel}) {
        EXPECT_GE(b->width(), 96) << b->label().toStdString();
        EXPECT_EQ(b->height(), 34) << b->label().toStdString();
    }
    // More than 146 pixels: 96 is a lower bound, and the width follows the label beyond it.
    EXPECT_GT(longLabel->width(), 96 + 50);
}

TEST_F(AppButtonTest, VariantColours) {
    const auto neutral = AppActionButton::colorsFor(AppActionVariant::neutral, false);
    EXPECT_EQ(neutral.border, AppBorder::controlColor());
    // Only the alpha is checked where nothing should be drawn, since the colour channels of a
    // fully transparent colour don't show.
    EXPECT_EQ(neutral.fill.alpha(), 0);
    EXPECT_EQ(neutral.content, QColor::fromRgba(0xFFF5F5F5));
    EXPECT_EQ(AppActionButton::colorsFor(AppActionVariant::neutral, true).fill, ClientColors::fg(0.05));

    const auto primary = AppActionButton::colorsFor(AppActionVariant::primary, false);
    EXPECT_EQ(primary.fill, AppColors::primaryFill().rest);
    EXPECT_EQ(primary.border.alpha(), 0);
    EXPECT_EQ(primary.content, QColor(Qt::white));
    const auto primaryHover = AppActionButton::colorsFor(AppActionVariant::primary, true);
    EXPECT_NE(primaryHover.fill, primary.fill);
    EXPECT_EQ(primaryHover.fill.alpha(), 255);

    const auto danger = AppActionButton::colorsFor(AppActionVariant::danger, false);
    EXPECT_EQ(danger.border.alpha(), 0);
    EXPECT_NEAR(danger.fill.alphaF(), 0.18, 0.01);
    EXPECT_NEAR(AppActionButton::colorsFor(AppActionVariant::danger, true).fill.alphaF(), 0.28, 0.01);

    // The same call gives a near-black label once the look changes: the colours are worked out at
    // each call, not kept from the first.
    ClientColors::setLight(true);
    EXPECT_EQ(AppActionButton::colorsFor(AppActionVariant::neutral, false).content, QColor::fromRgba(0xFF141414));
}

// A danger button ("Rifiuta", "Elimina") writes its label in the danger hue
// on a tint of it: the label reads at 4.5:1 on that tint over the page, the
// cards and the sidebar, at rest and hovered, in both looks.
TEST_F(AppButtonTest, ADangerButtonsLabelReadsOnItsTintInBothLooks) {
    for (bool light : {false, true}) {
        ClientColors::setLight(light);
        for (bool hovered : {false, true}) {
            const auto c = AppActionButton::colorsFor(AppActionVariant::danger, hovered);
            // 21 is the highest contrast ratio there is, black on white, so the first ground
            // measured always replaces it or equals it.
            double worst = 21;
            // The label colour is laid over each ground before measuring, so a translucent label
            // would be judged by what is seen. The lowest ratio is kept, as the label has to read
            // on every ground.
            for (const QColor& ground : text_inks::underlays(c.fill))
                worst = std::min(worst, colors::contrastRatio(colors::over(c.content, ground), ground));
            EXPECT_GE(worst, text_inks::kTextContrast) << (light ? "light" : "dark") << (hovered ? " hovered" : " at rest");
            // Contrast alone could be met by turning the label white or black; the hue may move by
            // 3 degrees at most, so only its shade can be adjusted.
            EXPECT_LE(std::abs(c.content.hue() - ClientColors::danger().hue()), 3) << "still the danger hue";
        }
        EXPECT_EQ(AppActionButton::colorsFor(AppActionVariant::danger, false).content,
                  AppActionButton::colorsFor(AppActionVariant::danger, true).content) << "the label keeps its shade on hover";
    }
    ClientColors::setLight(false);
}

// Filled puts white on the tone; outlined and text write in the tone itself with no fill at rest,
// and differ from each other only by the border.
TEST_F(AppButtonTest, ToneStylesDrawTheLabelInTheTone) {
    const QColor amber(0xD9, 0x77, 0x06);
    struct Case {
        AppToneStyle style;
        QColor content;
        QColor border;
        double restAlpha;
    };
    for (const Case& c : {Case{AppToneStyle::filled, QColor(Qt::white), QColor(Qt::transparent), 1.0},
                          Case{AppToneStyle::outlined, amber, amber, 0.0}, Case{AppToneStyle::text, amber, QColor(Qt::transparent), 0.0}}) {
        const auto rest = AppActionButton::colorsForTone(amber, false, c.style);
        EXPECT_EQ(rest.content, c.content) << int(c.style);
        EXPECT_EQ(rest.border.alpha(), c.border.alpha()) << int(c.style);
        // The border's colour is compared only when it is visible; otherwise the alpha check above
        // is enough.
        if (c.border.alpha() > 0) { EXPECT_EQ(rest.border, c.border); }
        EXPECT_NEAR(rest.fill.alphaF(), c.restAlpha, 0.01) << int(c.style);
        // Hover must change the fill in every style, including the two whose fill is fully
        // transparent at rest.
        EXPECT_NE(AppActionButton::colorsForTone(amber, true, c.style).fill, rest.fill) << "hover shows " << int(c.style);
    }
    // The checks above use the static function; this part makes sure that setTone carries the
    // style through to a real button.
    AppActionButton button(QStringLiteral("Simula"), [] {});
    button.setTone(amber, AppToneStyle::outlined);
    button.resize(button.sizeHint());
    button.show();
    EXPECT_EQ(button.toneStyle(), AppToneStyle::outlined);
    EXPECT_EQ(button.shownFill().alpha(), 0) << "an outlined button has no fill at rest";
}

TEST_F(AppButtonTest, HoverChangesTheFill) {
    AppActionButton button(QStringLiteral("Modifica"), [] {}, AppActionVariant::danger);
    button.resize(button.sizeHint());
    button.show();
    const QColor rest = button.shownFill();
    // The enter event is sent by hand, so the result doesn't depend on where the pointer is.
    // sendEvent delivers it before returning, and the fill can be read on the next line.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.isHovered());
    EXPECT_NEAR(button.shownFill().alphaF(), 0.28, 0.01);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &leave);
    EXPECT_EQ(button.shownFill(), rest);
}

// Primary beats danger, and danger beats ghost for the colours. Ghost still counts beside danger,
// though: it takes away the border that danger alone keeps.
TEST_F(AppButtonTest, IconButtonLookPrecedence) {
    const struct {
        const char* name;
        AppIconButtonLook look;
        QColor fill;
        QColor icon;
        bool border;
    } rows[] = {
        {"primary wins over danger", {.primary = true, .ghost = false, .danger = true}, AppColors::primaryFill().rest,
         QColor(Qt::white), false},
        {"danger and ghost: danger colours, no border", {.primary = false, .ghost = true, .danger = true},
         QColor(0xEF, 0x44, 0x44, 46), ClientColors::danger(), false},
        {"danger alone keeps the border", {.primary = false, .ghost = false, .danger = true},
         QColor(0xEF, 0x44, 0x44, 46), ClientColors::danger(), true},
        {"ghost", {.primary = false, .ghost = true, .danger = false}, QColor(Qt::transparent),
         ClientColors::textSecondary(), false},
        {"neutral", {}, ClientColors::fg(0.0), ClientColors::textSecondary(), true},
    };
    for (const auto& r : rows) {
        AppActionIconButton button(AppIcons::setting, [] {}, r.look);
        const AppActionColors c = button.colors();
        // Fills are compared through rgba(), which has 8 bits a channel, because QColor's own
        // equality compares 16. An alpha given as 0.18 is 45.9 of 255 and so matches the 46 in the
        // table.
        EXPECT_EQ(c.fill.rgba(), r.fill.rgba()) << r.name;
        EXPECT_EQ(c.content, r.icon) << r.name;
        EXPECT_EQ(c.border.alpha() > 0, r.border) << r.name;
        // The size is 34 x 34 straight from the constructor: nothing here resizes the button or
        // puts it in a layout.
        EXPECT_EQ(button.size(), QSize(34, 34)) << r.name;
    }
}

TEST_F(AppButtonTest, IconButtonWithoutActionIsHalfTransparent) {
    int presses = 0;
    AppActionIconButton inert(AppIcons::trash);
    AppActionIconButton live(AppIcons::trash, [&presses] { ++presses; });
    EXPECT_DOUBLE_EQ(inert.shownOpacity(), 0.5);
    EXPECT_DOUBLE_EQ(live.shownOpacity(), 1.0);
    EXPECT_EQ(live.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_NE(inert.cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(&live, Qt::LeftButton, Qt::NoModifier, QPoint(17, 17));
    EXPECT_EQ(presses, 1);
}

TEST_F(AppButtonTest, CloseButtonTooltip) {
    AppCloseButton plain([] {});
    EXPECT_EQ(plain.toolTip(), QStringLiteral("Chiudi"));
    AppCloseButton named([] {}, QStringLiteral("Chiudi pannello"));
    EXPECT_EQ(named.toolTip(), QStringLiteral("Chiudi pannello"));
}

TEST_F(AppButtonTest, PrimaryButtonWhileLoadingIgnoresTaps) {
    int presses = 0;
    PrimaryButton button(QStringLiteral("Accedi"), [&presses] { ++presses; });
    button.resize(button.sizeHint());
    button.show();
    button.setLoading(true);
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, button.rect().center());
    // Key_Enter is the keypad's key, a different code from the Key_Return that pressEveryWay
    // sends.
    QTest::keyClick(&button, Qt::Key_Enter);
    EXPECT_EQ(presses, 0);
    // The accent fill gives way to the quiet loading fill.
    EXPECT_NE(painted(&button).pixelColor(4, button.height() / 2).rgb(), AppColors::primaryFill().rest.rgb());
    button.setLoading(false);
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, button.rect().center());
    EXPECT_EQ(presses, 1);
    // Sampled near the left edge at mid height, clear of the centred label, so the pixel is fill
    // and not text.
    EXPECT_EQ(painted(&button).pixelColor(6, button.height() / 2).rgb(), AppColors::primaryFill().rest.rgb());
}

// The highest contrast any painted pixel inside `box` keeps with the fill
// sampled at `fillAt`: the core of the label's strokes.
double labelContrast(const QImage& img, const QRect& box, QPoint fillAt) {
    const QColor fill = img.pixelColor(fillAt);
    // 1 is the ratio of a colour with itself, so a box where no label was painted returns 1 and
    // fails the check.
    double best = 1;
    // The bounds are inclusive, since QRect's bottom() and right() are the last row and column
    // inside it. The maximum is taken because smoothed edges of the letters mix with the fill and
    // always score lower than the core of a stroke.
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            best = std::max(best, colors::contrastRatio(img.pixelColor(x, y), fill));
    return best;
}

// What the screen shows: the label painted on the accent fill reads for the
// default orange and for custom accents, light ones included.
TEST_F(AppButtonTest, LabelsPaintedOnTheAccentRead) {
    const struct {
        const char* name;
        std::optional<double> hue;
    } accents[] = {{"default-orange", std::nullopt}, {"yellow", 60.0}, {"cyan", 180.0}, {"magenta", 300.0}};
    for (const bool light : {false, true})
        for (const auto& a : accents) {
            ClientColors::setLight(light);
            AppColors::applyPrimaryHue(a.hue);
            // The strip and its buttons are built anew after the look and the hue are set, so each
            // pass paints with its own pair. The strip's background matters to the kept screenshot
            // only, as painted() renders each button alone.
            QWidget strip;
            strip.setAutoFillBackground(true);
            QPalette ground = strip.palette();
            ground.setColor(QPalette::Window, ClientColors::background());
            strip.setPalette(ground);
            auto* row = new QHBoxLayout(&strip);
            auto* action = new AppActionButton(QStringLiteral("Conferma"), [] {}, AppActionVariant::primary);
            auto* primary = new PrimaryButton(QStringLiteral("Accedi"), [] {});
            row->addWidget(action);
            row->addWidget(primary);
            strip.adjustSize();
            testsupport::keepScreenshot(&strip, QStringLiteral("accent-buttons-%1-%2").arg(light ? "light" : "dark", a.name));
            for (QWidget* w : {static_cast<QWidget*>(action), static_cast<QWidget*>(primary)}) {
                const QImage img = painted(w);
                // The middle half of the button each way, which keeps corners and edges out of the
                // search. A button of 100 x 34 gives a box of 50 x 18 starting at (25, 8), and the
                // fill is sampled above it, at y = 3.
                const QRect label = w->rect().adjusted(w->width() / 4, w->height() / 4, -w->width() / 4, -w->height() / 4);
                EXPECT_GE(labelContrast(img, label, QPoint(w->width() / 2, 3)), text_inks::kTextContrast)
                    << (light ? "light " : "dark ") << a.name << " " << w->objectName().toStdString();
            }
        }
    // TearDown doesn't reset the accent hue, so it is done here. The checks in the loop are
    // EXPECT, which carry on after a failure, so this line is still reached.
    AppColors::applyPrimaryHue(std::nullopt);
}

}  // namespace app_button_test
