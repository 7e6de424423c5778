/*
 * Exercises the accent, date format and interface scale pickers, and the chat font and page
 * scaling wrappers, with simulated clicks and key presses. The display settings live in
 * process-wide notifiers, so the fixture puts them back to their defaults before and after every
 * test and gives each test its own preferences file. The picker tests follow one path: a click
 * reaches a child found by object name, then the notifier, the tick or change signal, and the
 * value read back from the file are checked. Expected texts are Italian, so they hold only while
 * that language is shown.
 */
#include "config/app_style.h"
#include "config/app_colors.h"
#include "config/app_theme.h"
#include "config/chat_font_scale.h"
#include "config/window_metrics.h"
#include "core/prefs.h"
#include "support/test_util.h"
#include "utils/accent_color_pref.h"
#include "utils/date_format_pref.h"
#include "utils/dev_hue_override.h"
#include "utils/ui_scale_pref.h"
#include "widgets/account/accent_color_picker.h"
#include "widgets/account/date_format_picker.h"
#include "widgets/account/ui_scale_picker.h"
#include "widgets/shell/ui_scale_wrapper.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace display_pickers_test {

QString u8(const char* text) { return QString::fromUtf8(text); }

// These values outlive a test because they belong to the process, not to the fixture. The theme is
// applied last, once colours and scales are back, so that it is not applied on top of values left
// by the previous test. Without a QApplication that step is skipped.
void restoreDisplayDefaults() {
    DevHueOverride::notifier().setValue(std::nullopt);
    AppColors::applyPrimaryHue(std::nullopt);
    AccentColorPref::apply(AccentColorPref::byId(u8("orange")));
    DateFormatPref::notifier().setValue(DateDisplayFormat::ddMmYyyy);
    UiScalePref::notifier().setValue(1.0);
    chatFontScale().setValue(1.0);
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) AppTheme::apply(*app);
}

// Each test gets an empty preferences file, so contains() being false proves that the code under
// test wrote nothing.
class DisplayPickersTest : public ::testing::Test {
protected:
    void SetUp() override {
        restoreDisplayDefaults();
        m_path = testsupport::freshDir(QStringLiteral("display_pickers")) + QStringLiteral("/prefs.ini");
        m_prefs = std::make_unique<core::Prefs>(m_path);
    }
    // Also runs after a failed assertion, so a test that stops halfway does not leave its colour
    // or scale to other suites in the process.
    void TearDown() override { restoreDisplayDefaults(); }

    // Opens a second Prefs on the same path. Reading through it shows that a value reached the
    // file, which m_prefs alone could not prove.
    std::unique_ptr<core::Prefs> reopen() const { return std::make_unique<core::Prefs>(m_path); }

    // A missing child is recorded as a failure and null is returned. EXPECT is used because a
    // fatal ASSERT is not allowed in a function that returns a value.
    template <typename W>
    static W* find(QWidget& root, const QString& name) {
        W* w = root.findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }

    // On null the ASSERT leaves only this helper; the calling test goes on with the failure
    // recorded.
    static void click(QWidget* w) {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    }

    QString m_path;
    std::unique_ptr<core::Prefs> m_prefs;
};

// The colour of the ring at the top of a swatch.
QRgb ringPixel(QWidget* swatch) {
    // Renders the widget and reads row 1 at the middle column, where the ring crosses the top
    // edge. Image sizes are in device pixels, so the column comes from the image and not from the
    // widget.
    const QImage image = swatch->grab().toImage();
    return image.pixel(image.width() / 2, 1);
}

TEST_F(DisplayPickersTest, AccentSwatchesSwitchAndShowTheCurrentOne) {
    AccentColorPicker picker(*m_prefs);
    picker.resize(400, 200);
    picker.show();
    ASSERT_EQ(picker.findChildren<QWidget*>(QRegularExpression(u8("^accentSwatch_"))).size(), 8);
    EXPECT_EQ(find<QLabel>(picker, u8("accentPickerTitle"))->text(), u8("Colore dell'app"));
    EXPECT_EQ(find<QLabel>(picker, u8("accentPickerCurrent"))->text(), u8("Arancione"));
    QWidget* green = find<QWidget>(picker, u8("accentSwatch_green"));
    EXPECT_EQ(green->size(), QSize(34, 34));
    EXPECT_EQ(green->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(green->toolTip(), u8("Verde"));
    // The mask drops the alpha byte: 0xFF009C41 becomes 0x009C41, so only the colour is compared.
    EXPECT_NE(ringPixel(green) & 0xFFFFFF, 0x009C41u);  // not current: a clear ring

    click(green);
    EXPECT_EQ(AccentColorPref::notifier().value(), u8("green"));
    EXPECT_EQ(AppColors::primary().rgba(), 0xFF009C41u);
    EXPECT_EQ(reopen()->getString(u8("accent_color")), u8("green"));
    EXPECT_EQ(find<QLabel>(picker, u8("accentPickerCurrent"))->text(), u8("Verde"));
    EXPECT_EQ(ringPixel(green) & 0xFFFFFF, 0x009C41u);  // current: ring in its colour

    // The current swatch has no tap action.
    m_prefs->remove(u8("accent_color"));
    // The stored key was removed first, so a second write of the same value would show up as the
    // key coming back.
    QSignalSpy ticks(&AppColors::primaryTick(), &core::Tick::changed);
    click(green);
    EXPECT_EQ(ticks.count(), 0);
    EXPECT_FALSE(m_prefs->contains(u8("accent_color")));
}

TEST_F(DisplayPickersTest, DateFormatRowsSwitchOnlyToTheOtherFormat) {
    DateFormatPicker picker(*m_prefs);
    picker.resize(420, 300);
    picker.show();
    QWidget* dd = find<QWidget>(picker, u8("dateFormatRow_ddMmYyyy"));
    QWidget* mm = find<QWidget>(picker, u8("dateFormatRow_mmDdYyyy"));
    ASSERT_TRUE(dd && mm);
    EXPECT_EQ(dd->width(), picker.width());  // stretched to the full width
    EXPECT_LT(dd->geometry().bottom(), mm->geometry().top());
    EXPECT_TRUE(find<QLabel>(picker, u8("dateFormatNote"))->text().contains(u8("Vale per tutte le date dell'app")));

    // The tick is a running count, so it is compared with its value before the clicks and not with
    // zero.
    const int before = DateFormatPref::tick().value();
    click(dd);  // current: nothing
    EXPECT_EQ(DateFormatPref::tick().value(), before);
    EXPECT_FALSE(m_prefs->contains(u8("date_display_format")));

    click(mm);
    EXPECT_EQ(DateFormatPref::current(), DateDisplayFormat::mmDdYyyy);
    EXPECT_EQ(DateFormatPref::tick().value(), before + 1);
    EXPECT_EQ(reopen()->getString(u8("date_display_format")), u8("mmDdYyyy"));
    // This row is current now, so a second click must not move the tick again.
    click(mm);
    EXPECT_EQ(DateFormatPref::tick().value(), before + 1);
}

TEST_F(DisplayPickersTest, UiScalePillsSetTheirStep) {
    UiScalePicker picker(*m_prefs);
    picker.resize(500, 200);
    picker.show();
    for (const char* name : {"uiScalePill_0.9", "uiScalePill_1.0", "uiScalePill_1.1", "uiScalePill_1.2", "uiScalePill_1.3"}) {
        EXPECT_NE(picker.findChild<QWidget*>(u8(name)), nullptr) << name;
    }
    QSignalSpy changes(&UiScalePref::notifier(), &UiScaleValue::changed);
    // The defaults set 1.0, so this pill is the current one and must emit nothing.
    click(find<QWidget>(picker, u8("uiScalePill_1.0")));
    EXPECT_EQ(changes.count(), 0);

    click(find<QWidget>(picker, u8("uiScalePill_1.2")));
    // Compared exactly: the pill has to set the same double as the literal 1.2, and that double
    // has to survive the trip through the file.
    EXPECT_EQ(UiScalePref::current(), 1.2);
    EXPECT_EQ(reopen()->getDouble(u8("ui_scale")), 1.2);
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(DisplayPickersTest, ChatShortcutsWhileTheFocusIsInside) {
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* input = new QLineEdit;
    auto* wrapper = new ChatFontScale(input, *m_prefs);
    auto* outside = new QLineEdit;
    row->addWidget(wrapper);
    row->addWidget(outside);
    window.show();

    // One press moves the scale by 0.1 within 0.85 to 1.6. Three presses up from 1.5 would give
    // 1.8 and stop at 1.6; four down from 1.1 would give 0.7 and stop at 0.85. Rows whose expected
    // value equals the start are the key combinations that must do nothing.
    const struct {
        const char* name;
        double start;
        QWidget* target;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int times;
        double expected;
    } rows[] = {
        {"command plus x3 clamps", 1.5, input, Qt::Key_Plus, Qt::MetaModifier, 3, 1.6},
        {"control equal", 1.0, input, Qt::Key_Equal, Qt::ControlModifier, 2, 1.2},
        {"control shift plus", 1.0, input, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, 1, 1.1},
        {"keypad plus", 1.1, input, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, 1, 1.2},
        {"command minus x4 clamps", 1.1, input, Qt::Key_Minus, Qt::MetaModifier, 4, 0.85},
        {"keypad minus", 1.3, input, Qt::Key_Minus, Qt::MetaModifier | Qt::KeypadModifier, 1, 1.2},
        {"control zero", 1.4, input, Qt::Key_0, Qt::ControlModifier, 1, 1.0},
        {"control and command", 1.2, input, Qt::Key_Plus, Qt::ControlModifier | Qt::MetaModifier, 1, 1.2},
        {"no modifier", 1.2, input, Qt::Key_Minus, Qt::NoModifier, 1, 1.2},
        {"alt held", 1.2, input, Qt::Key_0, Qt::ControlModifier | Qt::AltModifier, 1, 1.2},
        {"focus outside", 1.2, outside, Qt::Key_0, Qt::ControlModifier, 1, 1.2},
    };
    for (const auto& r : rows) {
        chatFontScale().setValue(r.start);
        // Clears what the previous row stored, so the check below sees only this row's write.
        m_prefs->remove(u8("chat_font_scale"));
        for (int i = 0; i < r.times; ++i) QTest::keyClick(r.target, r.key, r.mods);
        EXPECT_NEAR(chatFontScale().value(), r.expected, 1e-9) << r.name;
        if (r.expected != r.start) {
            // The stored value is compared without tolerance. Plain addition would fail here,
            // since 1.1 + 0.1 gives 1.2000000000000002 in doubles.
            EXPECT_EQ(reopen()->getDouble(u8("chat_font_scale")), r.expected) << r.name;
            EXPECT_TRUE(input->text().isEmpty()) << r.name;  // the key went to the shortcut, not the field
        } else {
            EXPECT_FALSE(m_prefs->contains(u8("chat_font_scale"))) << r.name;
        }
        // The row without a modifier types a minus into the field; it must not stay there for
        // later rows.
        input->clear();
    }
    EXPECT_EQ(chatFontScale().value(), 1.2);  // exactly, after all those steps
}

TEST_F(DisplayPickersTest, ChatTextIsTheApplicationFontTimesTheScale) {
    auto* input = new QLineEdit;  // drawn by the application style
    auto* column = new QWidget;
    auto* inner = new QVBoxLayout(column);
    auto* title = new QLabel(u8("titolo"));
    // A font sized in pixels reports a point size of -1, so this label covers the branch where the
    // scale must act on pixels.
    QFont big = title->font();
    big.setPixelSize(20);
    big.setBold(true);
    title->setFont(big);
    inner->addWidget(input);
    inner->addWidget(title);
    ChatFontScale wrapper(column, *m_prefs);
    wrapper.show();
    const double base = QApplication::font().pointSizeF();
    // A pixel-sized application font would give -1 here and make the products below meaningless.
    ASSERT_GT(base, 0);
    EXPECT_DOUBLE_EQ(input->font().pointSizeF(), base);
    EXPECT_EQ(title->font().pixelSize(), 20);

    chatFontScale().setValue(1.5);
    EXPECT_DOUBLE_EQ(input->font().pointSizeF(), base * 1.5);
    EXPECT_EQ(title->font().pixelSize(), 30);  // its own size, scaled too
    EXPECT_TRUE(title->font().bold());
    // Added while the scale is already 1.5, so no change signal follows to help it; it must pick
    // up the scale on arrival.
    auto* late = new QLabel(u8("arrivato dopo"));
    inner->addWidget(late);
    late->show();
    EXPECT_DOUBLE_EQ(late->font().pointSizeF(), base * 1.5);

    chatFontScale().setValue(0.85);
    EXPECT_DOUBLE_EQ(input->font().pointSizeF(), base * 0.85);
    EXPECT_DOUBLE_EQ(late->font().pointSizeF(), base * 0.85);
    // 20 × 0.85 is 17. Scaling the current 30 instead would give 25.5, so the original size has to
    // be kept as the base.
    EXPECT_EQ(title->font().pixelSize(), 17);
}

// Counts the scale-change events it receives.
class ScaleProbe : public QWidget {
public:
    using QWidget::QWidget;
    QList<double> seen;

protected:
    // The event is recorded and still passed to the base class, so the probe otherwise behaves as
    // a plain widget.
    bool event(QEvent* e) override {
        if (e->type() == UiScaleChangeEvent::eventType()) seen.append(static_cast<UiScaleChangeEvent*>(e)->scale());
        return QWidget::event(e);
    }
};

TEST_F(DisplayPickersTest, UiScaleWrapperKeepsThePageAndScalesItsMetrics) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    AppTheme::apply(*app);
    // Read while the scale is 1.0, so it is the unscaled size that later checks multiply.
    const double basePoint = QApplication::font().pointSizeF();
    auto* page = new ScaleProbe;
    auto* nested = new ScaleProbe(page);
    auto* field = new QLineEdit(page);
    field->setText(u8("stato della pagina"));
    UiScaleWrapper wrapper(page);
    wrapper.resize(1100, 700);
    wrapper.show();
    ASSERT_EQ(page->width(), 1100);
    EXPECT_EQ(WindowMetrics::logicalWidth(page), 1100);

    UiScalePref::set(1.1, *m_prefs);
    EXPECT_EQ(wrapper.child(), page);  // the same page, with its state
    EXPECT_EQ(field->text(), u8("stato della pagina"));
    EXPECT_EQ(WindowMetrics::logicalWidth(page), 1000);
    // The logical size is the real size divided by the scale: 1100 / 1.1 is 1000, and 700 / 1.1 is
    // 636.36, which becomes 636.
    EXPECT_EQ(WindowMetrics::logicalSize(&wrapper), QSize(1000, 636));
    EXPECT_EQ(px(10), 11);
    // The list must hold exactly one entry: a page or nested widget told twice would do its
    // relayout work twice.
    EXPECT_EQ(page->seen, QList<double>{1.1});
    EXPECT_EQ(nested->seen, QList<double>{1.1});
    ASSERT_TRUE(qobject_cast<AppStyle*>(QApplication::style()));
    // The radius is 23 at scale 1.0, and 23 × 1.1 is 25.3, rounded to 25. The style is fetched
    // anew for each check, because QApplication deletes its old style when another is set.
    EXPECT_EQ(qobject_cast<AppStyle*>(QApplication::style())->measures().inputRadius, 25);
    EXPECT_DOUBLE_EQ(QApplication::font().pointSizeF(), basePoint * 1.1);

    // Going back must give the starting numbers exactly, which fails if sizes are derived from
    // already scaled ones.
    UiScalePref::set(1.0, *m_prefs);
    EXPECT_EQ(WindowMetrics::logicalWidth(page), 1100);
    EXPECT_EQ(qobject_cast<AppStyle*>(QApplication::style())->measures().inputRadius, 23);
    EXPECT_DOUBLE_EQ(QApplication::font().pointSizeF(), basePoint);
}

}  // namespace display_pickers_test
