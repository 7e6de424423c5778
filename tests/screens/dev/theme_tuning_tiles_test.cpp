// The developer's theme and font tiles: the hex editor's rules, a colour
// applied through the edit dialog, the border chips and the reset.

#include "screens/dev/theme_tuning_tiles.h"

#include "config/app_border.h"
#include "config/client_colors.h"
#include "core/prefs.h"
#include "support/test_util.h"
#include "config/app_colors.h"
#include "utils/dev_hue_override.h"
#include "utils/dev_theme_override.h"
#include "widgets/overlay_fixture.h"

#include <QLabel>
#include <QSet>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using testsupport::waitUntil;

namespace {

// Checks the theme tools at two levels: the free functions that turn typed hex text into colours,
// and the tiles that use them inside a window. The tiles write to static override stores and to a
// prefs file; the tests read both, opening a second Prefs on the same path to see what was stored.
// A change made through a store or a click needs settle() before the tiles are read. Since the
// overrides are shared by the whole process, the fixture clears them one by one afterwards.
TEST(DevHexEditorTest, HexTextsPreviewsAndAppliedColours) {
    EXPECT_EQ(devHexOf(QColor::fromRgba(0xFF0A0A0A)), QStringLiteral("0A0A0A"));
    EXPECT_EQ(devHexOf(QColor::fromRgba(0x80fb7185)), QStringLiteral("FB7185"));  // alpha dropped, upper case
    // The start colour differs from the expected preview in every row, so a preview that fell back
    // to it by mistake would show.
    const QColor start = QColor::fromRgba(0xFF123456);
    // An empty "applied" stands for input that yields no colour. For "abc" the preview fills up to
    // ABC000, while applying reads the number 0xABC, which is 000ABC.
    const struct {
        const char* typed;
        quint32 preview;
        std::optional<quint32> applied;
    } cases[] = {
        {"000000", 0xFF000000, 0xFF000000},
        {"ff8800", 0xFFFF8800, 0xFFFF8800},
        {"abc", 0xFFABC000, 0xFF000ABC},  // the preview pads on the right, Applica reads the number as it stands
        {"7", 0xFF700000, 0xFF000007},
        {"", 0xFF000000, std::nullopt},   // nothing to apply
    };
    for (const auto& c : cases) {
        // Names the typed text in a failure message; without it the rows of the loop could not be
        // told apart.
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromLatin1(c.typed);
        EXPECT_EQ(devHexPreview(typed, start).rgba(), c.preview);
        const auto applied = devHexApplied(typed);
        // An ASSERT, because the next line dereferences both values once one of them is present.
        ASSERT_EQ(applied.has_value(), c.applied.has_value());
        if (applied) { EXPECT_EQ(applied->rgba(), *c.applied); }
    }
    // Text that is not hex leaves the preview at the start colour, unlike the empty text above,
    // which previews black.
    EXPECT_EQ(devHexPreview(QStringLiteral("zz"), start), start);
    EXPECT_EQ(devTokenPresets(QStringLiteral("surface")).first().rgba(), 0xFF161616u);
    EXPECT_EQ(devTokenPresets(QStringLiteral("elevated")).size(), 4);
}

// Fixture with the theme tile above the font tile, both on one prefs file. The path is kept so
// that a test can open the file a second time; the hue tile is added by the tests that need it.
class ThemeTilesTest : public testsupport::OverlayWindowTest {
protected:
    void SetUp() override {
        OverlayWindowTest::SetUp();
        path = testsupport::freshDir(QStringLiteral("tiles")) + QStringLiteral("/prefs.ini");
        prefs = std::make_unique<core::Prefs>(path);
        auto* column = new QVBoxLayout(window.get());
        tile = new DevThemeOverrideTile(*prefs);
        font = new DevFontOverrideTile(*prefs);
        column->addWidget(tile);
        column->addWidget(font);
        column->addStretch();
        settle();
    }
    // Each store has its own reset. The control width in particular needs its own line, since the
    // tile's reset leaves it alone. prefs must still exist here, as most of these calls write to
    // it.
    void TearDown() override {
        DevThemeOverride::resetAll(*prefs);
        DevThemeOverride::setBorder(std::nullopt, std::nullopt, *prefs);
        DevFontOverride::setFamily(std::nullopt, *prefs);
        AppBorder::setControlWidth(std::nullopt);
        DevHueOverride::reset(*prefs);
        OverlayWindowTest::TearDown();
    }
    // Gives the first visible match in child order, or null. An empty accessible name matches any
    // widget with that object name, so where several share a name the order decides.
    template <typename T>
    T* visible(const QString& name, const QString& accessible = {}) const {
        for (T* w : window->findChildren<T*>(name))
            if (w->isVisible() && (accessible.isEmpty() || w->accessibleName() == accessible)) return w;
        return nullptr;
    }
    QWidget* chip(const QString& label) const { return visible<QWidget>(QStringLiteral("devTuneChip"), label); }
    QString path;
    std::unique_ptr<core::Prefs> prefs;
    DevThemeOverrideTile* tile = nullptr;
    DevFontOverrideTile* font = nullptr;
};

// Follows one token through the dialog twice: a typed colour that is applied, then a preset that
// is dropped through "Default". Subtitle, reset button, live colour and stored key are checked as
// one state.
TEST_F(ThemeTilesTest, ApplyingAColourThroughTheDialogOverridesTheToken) {
    EXPECT_EQ(tile->subtitle(), QStringLiteral("Prova sfondi e colori semantici"));
    EXPECT_FALSE(tile->showsReset());
    QWidget* background = visible<QWidget>(QStringLiteral("devTokenChip"), QStringLiteral("Background"));
    ASSERT_TRUE(background);
    clickOn(background);
    auto* field = visible<QLineEdit>(QStringLiteral("devHexField"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), QStringLiteral("0A0A0A"));
    // Only hex digits, at most six.
    field->clear();
    // The g and the two z are refused, which leaves eight zeros; the limit then keeps six of them.
    QTest::keyClicks(field, QStringLiteral("00g00zz0000"));
    EXPECT_EQ(field->text(), QStringLiteral("000000"));
    clickOn(visible<QWidget>(QStringLiteral("devHexApply")));
    settle();
    EXPECT_EQ(ClientColors::background(), QColor(Qt::black));
    EXPECT_EQ(tile->subtitle(), QStringLiteral("1 override attivi"));
    EXPECT_TRUE(tile->showsReset());
    // The key is looked for in a new Prefs on the same path, so the override has reached the store
    // and is not just held by the tile.
    EXPECT_TRUE(core::Prefs(path).contains(DevThemeOverride::prefsKey()));

    // A preset fills the field; "Default" removes the override.
    clickOn(visible<QWidget>(QStringLiteral("devTokenChip"), QStringLiteral("Background")));
    const auto swatches = window->findChildren<QWidget*>(QStringLiteral("devSwatch"));
    QWidget* third = nullptr;
    int seen = 0;
    for (QWidget* s : swatches)
        if (s->isVisible() && ++seen == 3) third = s;
    ASSERT_TRUE(third);
    clickOn(third);
    // The preset shows up in the field while the dialog is still open, which lets "Default" win
    // over it in the next step.
    EXPECT_EQ(visible<QLineEdit>(QStringLiteral("devHexField"))->text(), QStringLiteral("0D0D0F"));
    clickOn(visible<QWidget>(QStringLiteral("devHexDefault")));
    settle();
    EXPECT_EQ(ClientColors::background(), DevThemeOverride::defaultOf(QStringLiteral("background")));
    EXPECT_FALSE(tile->showsReset());
}

TEST_F(ThemeTilesTest, BorderChipsKeepTheOtherValueAndResetLeavesTheControlWidth) {
    // Starts with the second value set and the width left open, so the width chips have something
    // to preserve: the pair goes from (none, 0.08) to (1.5, 0.08) and then (2.0, 0.08).
    DevThemeOverride::setBorder(std::nullopt, 0.08, *prefs);
    settle();
    clickOn(chip(QStringLiteral("1.5px")));
    settle();
    EXPECT_EQ(DevThemeOverride::notifier().border(), (BorderTuning{1.5, 0.08}));
    clickOn(chip(QStringLiteral("2.0px")));  // the first 2.0px chip is the width row's
    settle();
    EXPECT_EQ(DevThemeOverride::notifier().border(), (BorderTuning{2.0, 0.08}));
    // The control row's 2.0px chip: in memory only.
    QList<QWidget*> twos;
    for (QWidget* w : window->findChildren<QWidget*>(QStringLiteral("devTuneChip")))
        if (w->isVisible() && w->accessibleName() == QStringLiteral("2.0px")) twos << w;
    // The same label occurs in the width row and in the control row. Index 1 is the control row's
    // chip, and the count guards that access.
    ASSERT_EQ(twos.size(), 2);
    clickOn(twos[1]);
    settle();
    EXPECT_DOUBLE_EQ(AppBorder::controlWidth(), 2.0);

    // A token is set beside the border, so that one click on reset has to clear both kinds of
    // override.
    DevThemeOverride::setToken(QStringLiteral("danger"), QColor(Qt::red), *prefs);
    settle();
    ASSERT_TRUE(tile->showsReset());
    clickOn(visible<QWidget>(QStringLiteral("devTileReset")));
    settle();
    EXPECT_TRUE(DevThemeOverride::notifier().tokens().isEmpty());
    EXPECT_EQ(DevThemeOverride::notifier().border(), BorderTuning{});
    EXPECT_DOUBLE_EQ(AppBorder::controlWidth(), 2.0) << "the control width stays";
    EXPECT_FALSE(core::Prefs(path).contains(DevThemeOverride::borderPrefsKey()));
}

TEST_F(ThemeTilesTest, TheFontTileShowsTheFamilyOnTrialAndResets) {
    EXPECT_EQ(font->subtitle(), QStringLiteral("Geist — prova un sans alternativo"));
    DevFontOverride::setFamily(QStringLiteral("Sora"), *prefs);
    settle();
    EXPECT_EQ(font->subtitle(), QStringLiteral("In prova: Sora"));
    QWidget* reset = nullptr;
    // Searched inside the font tile, not the window, because the theme tile uses the same object
    // name for its reset button.
    for (QWidget* w : font->findChildren<QWidget*>(QStringLiteral("devTileReset")))
        if (w->isVisible()) reset = w;
    ASSERT_TRUE(reset);
    clickOn(reset);
    settle();
    EXPECT_EQ(DevFontOverride::notifier().value(), std::nullopt);
    EXPECT_FALSE(core::Prefs(path).contains(DevFontOverride::prefsKey()));
}

TEST_F(ThemeTilesTest, TheHueTilePreviewsAnAccentAndResetBringsTheUsersBack) {
    auto* hue = new DevHueOverrideTile(*prefs);
    // The cast holds because SetUp gave the window a QVBoxLayout. Position 0 puts the tile on top,
    // and the layout makes it a child of the window.
    static_cast<QVBoxLayout*>(window->layout())->insertWidget(0, hue);
    settle();
    // Both colours are read before the override; reset must bring back exactly these values.
    const QColor accent = AppColors::primary();
    const QColor hover = AppColors::primaryHover();
    EXPECT_EQ(hue->valueText(), QStringLiteral("33°"));
    // The label rounds to whole degrees, 32.94 to 33, while the tile keeps the exact hue.
    EXPECT_DOUBLE_EQ(hue->shownHue(), 32.94);
    EXPECT_FALSE(hue->showsReset());

    DevHueOverride::setHue(200, *prefs);
    settle();
    EXPECT_EQ(hue->valueText(), QStringLiteral("200°"));
    EXPECT_TRUE(hue->showsReset());
    // The override reaches the application's accent colour itself, not just the tile's preview.
    EXPECT_NE(AppColors::primary(), accent);
    QWidget* reset = nullptr;
    for (QWidget* w : hue->findChildren<QWidget*>(QStringLiteral("devTileReset")))
        if (w->isVisible()) reset = w;
    ASSERT_TRUE(reset);
    clickOn(reset);
    settle();
    EXPECT_EQ(AppColors::primary(), accent);
    EXPECT_EQ(AppColors::primaryHover(), hover);
    EXPECT_FALSE(hue->showsReset());
    EXPECT_FALSE(core::Prefs(path).contains(DevHueOverride::prefsKey()));

    // A click half way along the slider previews a hue near 180°.
    QWidget* slider = hue->slider();
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, slider->height() / 2));
    settle();
    ASSERT_TRUE(DevHueOverride::notifier().value());
    // The range 177 to 183 leaves room for whole pixels: on a slider w pixels wide, one pixel is
    // about 360/w degrees.
    EXPECT_NEAR(*DevHueOverride::notifier().value(), 180, 3);
    EXPECT_TRUE(hue->showsReset());
}

TEST_F(ThemeTilesTest, TheTilesAtAWideAndACompactWidth) {
    static_cast<QVBoxLayout*>(window->layout())->insertWidget(0, new DevHueOverrideTile(*prefs));
    DevThemeOverride::setToken(QStringLiteral("background"), QColor(Qt::black), *prefs);
    DevThemeOverride::setBorder(1.5, 0.08, *prefs);
    window->setObjectName(QStringLiteral("devPage"));
    // The selector names the window's object name, so the background applies to the window and is
    // not inherited as a rule by the tiles inside it.
    window->setStyleSheet(QStringLiteral("#devPage { background: %1; }").arg(ClientColors::background().name()));
    for (const int width : {1440, 1000}) {
        // The height keeps the 1440 by 900 proportions: 1000 wide gives 900 * 1000 / 1440 = 625.
        window->resize(width, 900 * width / 1440);
        settle();
        const QImage shot = window->grab().toImage();
        // The tiles are drawn (not one flat colour), and every chip lies inside the window.
        QSet<QRgb> colours;
        for (int y = 0; y < shot.height(); y += 5)
            for (int x = 0; x < shot.width(); x += 5) colours.insert(shot.pixel(x, y));
        EXPECT_GT(colours.size(), 20);
        for (QWidget* c : window->findChildren<QWidget*>(QStringLiteral("devTokenChip"))) {
            // The chip's position is relative to its parent, so it is mapped to the window first.
            // A row that failed to wrap at 1000 pixels would stick out on the right here.
            EXPECT_TRUE(window->rect().contains(QRect(c->mapTo(window.get(), QPoint(0, 0)), c->size()))) << c->accessibleName().toStdString();
        }
        const QString dir = qEnvironmentVariable("MOVARA_SCREENSHOT_DIR");
        if (!dir.isEmpty()) { EXPECT_TRUE(shot.save(dir + QStringLiteral("/dev-tiles-%1.png").arg(width))); }
    }
}

}  // namespace
