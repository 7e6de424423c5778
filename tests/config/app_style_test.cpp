// The application style: slim scroll bars without arrows whose handle
// follows the range and the pointer, rounded fields with the theme's padding
// and focus colour, the theme's push buttons (a disabled default one still
// readable in both looks) — and widgets with a style
// sheet of their own keep it above the style.

#include "config/app_style.h"
#include "config/app_theme.h"
#include "config/client_colors.h"
#include "config/text_inks.h"
#include "support/ink_probe.h"
#include "support/test_util.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOption>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

class AppStyleTest : public ::testing::Test {
protected:
    void SetUp() override {
        style = std::make_unique<AppStyle>();
        style->setTheme(AppTheme::darkTheme());
        m = style->measures();
    }
    // What the style draws for one primitive or control, on a clear picture.
    template <class Draw>
    QImage paint(QSize size, Draw draw) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        draw(p);
        p.end();
        return image.convertToFormat(QImage::Format_ARGB32);
    }
    static bool near(QColor a, QColor b) {
        return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
               std::abs(a.blue() - b.blue()) <= 3 && std::abs(a.alpha() - b.alpha()) <= 3;
    }
    std::unique_ptr<AppStyle> style;
    AppStyle::Measures m;
};

TEST_F(AppStyleTest, ScrollBarsHaveNoArrowsAndAHandleSizedByThePage) {
    QScrollBar bar(Qt::Vertical);
    bar.setStyle(style.get());
    bar.setRange(0, 900);
    bar.setPageStep(100);
    bar.resize(m.thickness, 404);
    EXPECT_EQ(bar.sizeHint().width(), m.thickness);

    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.pageStep = bar.pageStep();
    auto rect = [&](QStyle::SubControl sub) { return style->subControlRect(QStyle::CC_ScrollBar, &option, sub, &bar); };
    EXPECT_TRUE(rect(QStyle::SC_ScrollBarAddLine).isEmpty());
    EXPECT_TRUE(rect(QStyle::SC_ScrollBarSubLine).isEmpty());
    EXPECT_EQ(rect(QStyle::SC_ScrollBarGroove), QRect(1, 2, m.thickness - 2, 400));

    const struct {
        int minimum, maximum, pageStep, position;
        int top, length;
    } rows[] = {
        {0, 900, 100, 0, 2, 40},      // a tenth of the content shows: a tenth of the track
        {0, 900, 100, 900, 362, 40},  // at the end, the handle ends with the track
        {0, 900, 100, 450, 182, 40},
        {0, 100000, 10, 0, 2, m.handleMinimum},  // never shorter than the minimum
        {0, 0, 10, 0, 2, 400},                   // nothing to scroll: the whole track
    };
    for (const auto& r : rows) {
        option.minimum = r.minimum;
        option.maximum = r.maximum;
        option.pageStep = r.pageStep;
        option.sliderPosition = r.position;
        const QRect handle = rect(QStyle::SC_ScrollBarSlider);
        EXPECT_EQ(handle.top(), r.top) << r.maximum << "/" << r.position;
        EXPECT_EQ(handle.height(), r.length) << r.maximum << "/" << r.position;
        EXPECT_EQ(rect(QStyle::SC_ScrollBarSubPage).bottom() + 1, handle.top());
        EXPECT_EQ(rect(QStyle::SC_ScrollBarAddPage).top(), handle.bottom() + 1);
    }
}

TEST_F(AppStyleTest, DraggingTheHandleScrollsInProportion) {
    QScrollBar bar(Qt::Vertical);
    bar.setStyle(style.get());
    bar.setRange(0, 900);
    bar.setPageStep(100);
    bar.resize(m.thickness, 404);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar, testsupport::kWaitMs));
    const QPoint grip(m.thickness / 2, 22);  // the middle of the handle at the top
    QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, grip);
    QTest::mouseMove(&bar, grip + QPoint(0, 180));
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, grip + QPoint(0, 180));
    // 180 px of the 360 px the handle can travel.
    EXPECT_NEAR(bar.value(), 450, 3);
    // A press on the track below the handle turns a page.
    const int before = bar.value();
    QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(m.thickness / 2, 400));
    EXPECT_EQ(bar.value(), before + 100);
}

TEST_F(AppStyleTest, TheHandleLightensUnderThePointerAndTheTrackStaysClear) {
    QScrollBar bar(Qt::Vertical);
    bar.resize(m.thickness, 404);
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.rect = QRect(0, 0, m.thickness, 404);
    option.orientation = Qt::Vertical;
    option.maximum = 900;
    option.pageStep = 100;
    auto shot = [&](bool hover) {
        QStyleOptionSlider o = option;
        if (hover) {
            o.state |= QStyle::State_MouseOver;
            o.activeSubControls = QStyle::SC_ScrollBarSlider;
        }
        return paint(option.rect.size(), [&](QPainter& p) { style->drawComplexControl(QStyle::CC_ScrollBar, &o, &p, &bar); });
    };
    const QPoint inHandle(m.thickness / 2, 20);
    EXPECT_TRUE(near(shot(false).pixelColor(inHandle), m.handle));
    EXPECT_TRUE(near(shot(true).pixelColor(inHandle), m.handleHover));
    EXPECT_EQ(shot(false).pixelColor(QPoint(m.thickness / 2, 300)).alpha(), 0) << "the track is clear";
}

TEST_F(AppStyleTest, FieldsHaveTheThemePaddingAndFocusBorderAndTheirOwnSheetStillWins) {
    QLineEdit field;
    field.setStyle(style.get());
    const QFontMetrics fm(field.font());
    const int inner = std::max(fm.height(), 14) + 2;  // the line edit's own margin
    EXPECT_EQ(field.sizeHint().height(),
              inner + m.inputPadding.top() + m.inputPadding.bottom() + 2 * m.inputBorderWidth);

    QStyleOptionFrame option;
    option.initFrom(&field);
    option.rect = QRect(0, 0, 240, 52);
    const QRect contents = style->subElementRect(QStyle::SE_LineEditContents, &option, &field);
    EXPECT_EQ(contents.left(), m.inputBorderWidth + m.inputPadding.left());
    EXPECT_EQ(contents.top(), m.inputBorderWidth + m.inputPadding.top());

    auto border = [&](bool focus) {
        QStyleOptionFrame o = option;
        if (focus) o.state |= QStyle::State_HasFocus;
        const QImage image =
            paint(o.rect.size(), [&](QPainter& p) { style->drawPrimitive(QStyle::PE_PanelLineEdit, &o, &p, &field); });
        return image.pixelColor(QPoint(120, 0));  // the top edge, away from the round ends
    };
    EXPECT_TRUE(near(border(false), m.inputBorder)) << border(false).name(QColor::HexArgb).toStdString();
    EXPECT_TRUE(near(border(true), m.inputFocusBorder)) << border(true).name(QColor::HexArgb).toStdString();

    // A field with a sheet of its own is measured and drawn by it.
    QLineEdit bare;
    bare.setStyle(style.get());
    bare.setStyleSheet(QStringLiteral("QLineEdit { border: none; padding: 0; }"));
    EXPECT_LT(bare.sizeHint().height(), field.sizeHint().height());
}

TEST_F(AppStyleTest, PushButtonsAreOutlinedOrFilledAndShowTheirFocus) {
    QApplication::setStyle(new AppStyle());
    auto* installed = AppStyle::ensureInstalled(*qApp);
    ASSERT_EQ(installed, QApplication::style()) << "a second install keeps the style";
    installed->setTheme(AppTheme::darkTheme());

    QPushButton plain(QStringLiteral("Annulla"));
    plain.ensurePolished();
    EXPECT_EQ(plain.font().weight(), QFont::Bold);
    const QSize text = QFontMetrics(plain.font()).size(Qt::TextShowMnemonic, plain.text());
    EXPECT_GE(plain.sizeHint().width(), text.width() + m.buttonPadding.left() + m.buttonPadding.right());

    auto shot = [&](bool isDefault, bool focus) {
        QStyleOptionButton o;
        o.initFrom(&plain);
        o.rect = QRect(0, 0, 160, 48);
        o.text = plain.text();
        if (isDefault) o.features |= QStyleOptionButton::DefaultButton;
        if (focus) o.state |= QStyle::State_HasFocus;
        return paint(o.rect.size(), [&](QPainter& p) { installed->drawControl(QStyle::CE_PushButton, &o, &p, &plain); });
    };
    const QPoint fill(8, 24);  // inside, left of the label
    EXPECT_TRUE(near(shot(false, false).pixelColor(fill), m.buttonFill));
    EXPECT_TRUE(near(shot(true, false).pixelColor(fill), m.defaultFill));
    EXPECT_TRUE(near(shot(false, false).pixelColor(QPoint(80, 0)), m.buttonBorder));
    EXPECT_TRUE(near(shot(false, true).pixelColor(QPoint(80, 0)), m.focusBorder));
    QApplication::setStyle(QStringLiteral("Fusion"));
}

// A dialog's default button while it cannot be pressed ("Apri" before a
// file is chosen): its text against the panel it is drawn on keeps 4.5:1,
// in the dark and in the light look.
TEST_F(AppStyleTest, ADisabledDefaultButtonsTextStaysReadable) {
    for (const bool light : {false, true}) {
        ClientColors::setLight(light);
        const AppThemeData theme = AppTheme::darkTheme();
        AppStyle lookStyle;
        lookStyle.setTheme(theme);
        QPushButton open(QStringLiteral("Apri"));
        open.setPalette(theme.palette);
        open.setDefault(true);
        open.setEnabled(false);
        open.ensurePolished();
        const auto shot = [&](const QString& text) {
            QStyleOptionButton o;
            o.initFrom(&open);
            o.rect = QRect(0, 0, 160, 48);
            o.text = text;
            o.features |= QStyleOptionButton::DefaultButton;
            QImage image(o.rect.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(ClientColors::surface());
            QPainter p(&image);
            lookStyle.drawControl(QStyle::CE_PushButton, &o, &p, &open);
            p.end();
            return image.convertToFormat(QImage::Format_ARGB32);
        };
        const ink_probe::Reading apri = ink_probe::changed("Apri", shot(open.text()), shot(QString()));
        EXPECT_GT(apri.pixels, 20) << (light ? "light" : "dark") << ": the label was drawn";
        EXPECT_GE(apri.contrast, text_inks::kTextContrast) << (light ? "light" : "dark");
    }
    ClientColors::setLight(false);
}

}  // namespace
