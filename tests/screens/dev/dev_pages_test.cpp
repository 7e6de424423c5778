// The developer pages: the style guide's swatches (what they copy, which
// follow overrides), its chip demo and inert controls; the icon gallery's
// search, counts and copy; the developer page reached from the account menu
// of a signed-in professional.

#include "screens/dev/dev_icons_screen.h"
#include "screens/dev/dev_settings_page.h"
#include "screens/dev/kit_gallery.h"
#include "config/dev_tools.h"
#include "screens/owner/spaces/facility_place_prototype_screen.h"
#include "screens/dev/dev_style_guide_screen.h"
#include "screens/dev/theme_tuning_tiles.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "core/navigator_key.h"
#include "core/prefs.h"
#include "core/router.h"
#include "screens/shell/shell_parts.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "utils/dev_theme_override.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/elided_text.h"
#include "widgets/overlay_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using testsupport::waitUntil;

namespace {

// Drives the developer pages through real widgets: a page is put in a window, clicked or typed
// into, and judged by the clipboard, the toast and the dynamic properties its widgets carry.
// DevPagesTest shows one page at a time in an overlay window and finds swatches and chips by their
// "label" property. DeveloperEntryTest goes the longer way, from sign-in through the account menu
// to the pages the navigator pushes. Theme overrides, the environment variable and the global
// navigator key outlive a single test, so the fixtures undo them in TearDown. toastText() gives an
// empty string when no toast or message label exists.
QString toastText() {
    QWidget* toast = currentAppToast();
    auto* label = toast ? toast->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
    return label ? label->text() : QString();
}

TEST(StyleGuideSwatch, ValuesAreWrittenAsEightHexDigitsWithTheRoundedAlpha) {
    EXPECT_EQ(swatchHex(QColor::fromRgba(0xFFFF3700)), QStringLiteral("0xFFFF3700"));
    QColor light(Qt::black);
    light.setAlphaF(0.0255f);
    EXPECT_EQ(swatchHex(light), QStringLiteral("0x07000000"));  // 6.5 rounds up
    // 0.03 of 255 is 7.65, which is written as 08; cutting the fraction off would give 07.
    QColor dark(Qt::white);
    dark.setAlphaF(0.03f);
    EXPECT_EQ(swatchHex(dark), QStringLiteral("0x08FFFFFF"));
    // A fully transparent colour keeps its red, green and blue digits; the zero alpha does not
    // blank them.
    EXPECT_EQ(swatchHex(QColor(1, 2, 3, 0)), QStringLiteral("0x00010203"));
}

// Fixture for pages shown alone, without session or navigator. The base class supplies the window,
// so its SetUp runs first, and the page joins a layout without margins that fills 1000 by 800.
class DevPagesTest : public testsupport::OverlayWindowTest {
protected:
    void SetUp() override {
        OverlayWindowTest::SetUp();
        window->resize(1000, 800);
        prefs = std::make_unique<core::Prefs>(testsupport::freshDir(QStringLiteral("devpages")) + QStringLiteral("/p.ini"));
        column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
    }
    // Overrides are set through static calls and would carry over into the next test. They are
    // reset first, while the prefs they are stored in and the window showing them are still there.
    void TearDown() override {
        DevThemeOverride::resetAll(*prefs);
        OverlayWindowTest::TearDown();
    }
    // Adding the page to the layout makes it a child of the window, which then owns it. A caller
    // may still delete the page itself, since a deleted child leaves its parent and its layout.
    template <typename T>
    T* showPage(T* page) {
        column->addWidget(page);
        settle();
        return page;
    }
    // Searches the whole window for a swatch by its label and gives null when none is visible.
    // Hidden ones are skipped, so a swatch that is out of use cannot answer for the one on screen.
    QWidget* swatch(const char* label) {
        for (QWidget* w : window->findChildren<QWidget*>(QStringLiteral("styleSwatch")))
            if (w->isVisible() && w->property("label").toString() == QLatin1String(label)) return w;
        return nullptr;
    }
    // The chip, scrolled into view (the chips sit far down the page).
    QWidget* chip(const char* label) {
        for (QWidget* w : window->findChildren<QWidget*>(QStringLiteral("styleChip"))) {
            if (!w->isVisible() || w->property("label").toString() != QLatin1String(label)) continue;
            if (auto* area = window->findChild<QScrollArea*>(QStringLiteral("devPageScroll"))) area->ensureWidgetVisible(w);
            QCoreApplication::processEvents();
            return w;
        }
        return nullptr;
    }
    // The ASSERTs here end this helper, not the calling test; the checks after the call still run
    // and report their own failures.
    void tapSwatch(const char* label) {
        QWidget* s = swatch(label);
        ASSERT_TRUE(s) << label;
        // value(0) gives null on an empty list, where first() would be undefined; the next line
        // turns that into a readable failure.
        QWidget* fill = s->findChildren<QWidget*>().value(0);
        ASSERT_TRUE(fill);
        // The wrapped rows take a few turns of the loop to find their height.
        ASSERT_TRUE(waitUntil([&] { return window->childAt(fill->mapTo(window.get(), fill->rect().center())) == fill; }))
            << label;
        // The click goes to the fill once childAt() has found it at its own centre, so the
        // position is settled and nothing lies over it, such as the toast of an earlier copy.
        clickOn(fill);
    }
    std::unique_ptr<core::Prefs> prefs;
    QVBoxLayout* column = nullptr;
};

TEST_F(DevPagesTest, SwatchesCopyTheirValueAndFollowTheOverridesTheyShouldFollow) {
    // The mode is fixed before the page is built, so the page and the expected values computed
    // below are read under the same palette.
    ClientColors::setLight(false);
    auto* page = showPage(new DevStyleGuideScreen());
    tapSwatch("primary");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), swatchHex(AppColors::primary()));
    EXPECT_EQ(toastText(), QStringLiteral("primary copiato"));
    // The label holds the opacity, yet the copied text is the resulting colour with its alpha:
    // 0.03 comes out as the two leading hex digits, not as "0.03".
    tapSwatch("fg(0.03)");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), swatchHex(ClientColors::fg(0.03)));
    EXPECT_EQ(toastText(), QStringLiteral("fg(0.03) copiato"));

    // Overrides: the success swatch and the "C" pill follow; the surfaces keep their fixed values.
    DevThemeOverride::setToken(QStringLiteral("background"), QColor(Qt::red), *prefs);
    DevThemeOverride::setToken(QStringLiteral("success"), QColor::fromRgba(0xFF4ADE80), *prefs);
    settle();
    settle();
    // The swatches are looked up again after the override, not held from before, so the check
    // holds whether the page updates its widgets or builds new ones.
    ASSERT_TRUE(swatch("success"));
    EXPECT_EQ(swatch("success")->property("hex").toString(), QStringLiteral("0xFF4ADE80"));
    // Background was overridden with red above, yet its swatch still reads the fixed dark value.
    // This is the half of the test that tells fixed swatches from following ones.
    EXPECT_EQ(swatch("background")->property("hex").toString(), QStringLiteral("0xFF0A0A0A"));
    // One visible pill in the new success colour is enough; the others may have different colours,
    // so the matches are joined with "or".
    bool pillFollows = false;
    for (QWidget* w : page->findChildren<QWidget*>(QStringLiteral("styleMacroPill")))
        pillFollows |= w->isVisible() && w->property("color").value<QColor>() == QColor::fromRgba(0xFF4ADE80);
    EXPECT_TRUE(pillFollows);
}

TEST_F(DevPagesTest, TheChipDemoSelectsOneAndTheDemoControlsNeverChange) {
    auto* page = showPage(new DevStyleGuideScreen());
    EXPECT_TRUE(chip("Sett")->property("selected").toBool());
    clickOn(chip("Trimestre"));
    settle();
    settle();
    // The index counts from zero, so "Trimestre" at 2 is the third chip.
    EXPECT_EQ(page->selectedChip(), 2);
    EXPECT_TRUE(chip("Trimestre")->property("selected").toBool());
    EXPECT_FALSE(chip("Sett")->property("selected").toBool());
    // A second click on the selected chip must leave it selected: the chips act as a choice of
    // one, not as switches that turn off.
    clickOn(chip("Trimestre"));
    settle();
    EXPECT_TRUE(chip("Trimestre")->property("selected").toBool());

    auto* sw = page->findChild<AppSwitch*>(QStringLiteral("styleSwitch"));
    ASSERT_TRUE(sw);
    // A click needs the control inside the visible part of the scroll area. The events are
    // processed so that the scroll has taken place before the position is worked out.
    window->findChild<QScrollArea*>(QStringLiteral("devPageScroll"))->ensureWidgetVisible(sw);
    QCoreApplication::processEvents();
    clickOn(sw);
    settle();
    // The switch was on before the click and stays on: it shows the look of the control without
    // holding a state of its own.
    EXPECT_TRUE(sw->isOn());

    // A fresh page starts on "Sett" again.
    delete page;
    settle();
    // The old page had to go first. With two pages in the window, chip() could scroll the old
    // page's area, which findChild() would meet first, or answer with the old page's chips.
    showPage(new DevStyleGuideScreen());
    EXPECT_TRUE(chip("Sett")->property("selected").toBool());
}

TEST_F(DevPagesTest, TheIconGallerySearchesBareNamesAndCopiesWhatItShows) {
    auto* page = showPage(new DevIconsScreen());
    // Headings carry the number of icons in parentheses, so these texts also pin the size of two
    // sections; adding an icon there changes the expected text.
    const QStringList headings = page->shownHeadings();
    EXPECT_TRUE(headings.contains(QStringLiteral("LOGINICONS (3)"))) << headings.join(", ").toStdString();
    EXPECT_TRUE(headings.contains(QStringLiteral("APPSVGICONS — PACCHETTO 08-09 (SVG) (21)")));
    EXPECT_EQ(page->shownMissingChips(), 22);

    // Typing goes through the search field.
    auto* search = page->findChild<QLineEdit*>(QStringLiteral("iconsSearch"));
    ASSERT_TRUE(search);
    // Capital letters are typed on purpose: "HOME" has to find NavIcons.home, so case does not
    // count in the search.
    QTest::keyClicks(search, QStringLiteral("HOME"));
    settle();
    QStringList tiles = page->shownTiles();
    EXPECT_TRUE(tiles.contains(QStringLiteral("NavIcons.home")));
    for (const QString& t : tiles) EXPECT_TRUE(t.toLower().contains(QStringLiteral("home"))) << t.toStdString();

    // "navicons" is the part before the dot in names such as NavIcons.home. No tile may be found
    // through that prefix, because the search looks at the bare name behind it.
    page->setQuery(QStringLiteral("navicons"));
    settle();
    for (const QString& t : page->shownTiles()) EXPECT_FALSE(t.startsWith(QStringLiteral("NavIcons."))) << t.toStdString();

    page->setQuery(QStringLiteral("zzzz-nessuna"));
    settle();
    // A query without a match empties the tiles and takes the missing chips from 22 to 0, while
    // four frameless chips and two headings stay: those do not depend on the search.
    EXPECT_TRUE(page->shownTiles().isEmpty());
    EXPECT_EQ(page->shownMissingChips(), 0);
    EXPECT_EQ(page->shownFramelessChips(), 4);
    EXPECT_EQ(page->shownHeadings(), (QStringList{"SERVONO NUDE (ora sono nel riquadro)", "DA DISEGNARE — ? RESIDUI (snapshot 05-09)"}));

    // The parentheses must be taken as plain characters. Read as a regular expression they would
    // form a group, and the text "calendar (v6)" would not match itself.
    page->setQuery(QStringLiteral("calendar (v6)"));
    settle();
    QWidget* tile = nullptr;
    for (QWidget* w : page->findChildren<QWidget*>(QStringLiteral("iconTile")))
        if (w->isVisible() && w->property("name").toString() == QLatin1String("calendar (v6)")) tile = w;
    ASSERT_TRUE(tile);
    clickOn(tile);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("calendar (v6)"));
    EXPECT_EQ(toastText(), QStringLiteral("calendar (v6) copiato"));
}

// Fixture with a signed-in session, a navigator and one plain label as first page, which serves as
// the anchor of the account menu.
class DeveloperEntryTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // Set before the menu is opened, as its entries depend on this setting; the last test
        // removes it again to see the other case.
        qputenv("MOVARA_DEV_TOOLS", "1");
        window = std::make_unique<QWidget>();
        window->resize(1200, 800);
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        navigator = new core::Navigator(nullptr, window.get());
        column->addWidget(navigator);
        anchor = new QLabel(QStringLiteral("Account"));
        navigator->pushPage(anchor);
        // Code that navigates through the global key reaches this navigator from here on. TearDown
        // has to detach it before the window, its owner, is destroyed, or the key would keep a
        // dangling pointer.
        globalNavigatorKey().attach(navigator);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kWaitMs));
    }
    void TearDown() override {
        globalNavigatorKey().detach(navigator);
        window.reset();
        // The menu's task ends once its window has gone, from the loop: wait
        // for it here, while the value it writes still exists.
        if (menuStarted) { EXPECT_TRUE(waitUntil([&] { return menuDone.done; })); }
        qunsetenv("MOVARA_DEV_TOOLS");
        SessionTest::TearDown();
    }
    // The click is sent to the native window at the widget's centre, so Qt delivers it to whatever
    // lies on top there, as with a real mouse. A widget that is covered does not get it.
    void click(QWidget* w) {
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, w->mapTo(window.get(), w->rect().center()));
        QCoreApplication::processEvents();
    }
    // A menu entry's label as shown.
    QWidget* visibleLabel(const QString& text) {
        for (ElidedText* l : window->findChildren<ElidedText*>())
            if (l->isVisible() && l->text() == text) return l;
        return nullptr;
    }
    // Starts the menu and returns while it is open; menuDone is set when the task ends. The lambda
    // captures nothing and takes its values as parameters, because those live in the coroutine's
    // frame, while captures would vanish with the temporary lambda at the first suspension.
    void openMenu() {
        menuStarted = true;
        testsupport::start([](QWidget* a, core::ProviderContainer& c) -> QCoro::Task<bool> {
            co_await showAccountMenu(a, c, {});
            co_return true;
        }(anchor, session->container()), menuDone);
    }
    std::unique_ptr<QWidget> window;
    core::Navigator* navigator = nullptr;
    QLabel* anchor = nullptr;
    testsupport::Pending<bool> menuDone;
    bool menuStarted = false;
};

TEST_F(DeveloperEntryTest, TheAccountMenuOpensTheDeveloperPageWithItsToolsAndPages) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.trainer")));
    openMenu();
    QWidget* entry = nullptr;
    // The predicate also stores the label it finds, so entry is set as soon as the wait succeeds.
    // Clicking the label's centre hits the menu row around it.
    ASSERT_TRUE(waitUntil([&] { return (entry = visibleLabel(QStringLiteral("Sviluppatore"))) != nullptr; }));
    click(entry);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<DevSettingsPage*>(navigator->topPage()) != nullptr; }));
    auto* page = navigator->topPage();
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_TRUE(page->findChild<DevThemeOverrideTile*>());
    EXPECT_TRUE(page->findChild<DevFontOverrideTile*>());
    EXPECT_TRUE(page->findChild<DevHueOverrideTile*>());
    QStringList rows;
    for (QWidget* r : page->findChildren<QWidget*>(QStringLiteral("devRow"))) rows << r->property("title").toString();
    // The comparison covers the order too, and the steps below rely on it: first() is "Stile" and
    // last() is "Spazi (prova)".
    EXPECT_EQ(rows, (QStringList{"Stile", "Icone", "Kit", "Spazi (prova)"}));

    // "Stile" pushes the style guide; its back arrow returns.
    click(page->findChildren<QWidget*>(QStringLiteral("devRow")).first());
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<DevStyleGuideScreen*>(navigator->topPage()) != nullptr; }));
    click(navigator->topPage()->findChild<QWidget*>(QStringLiteral("devPageBack")));
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<DevSettingsPage*>(navigator->topPage()) != nullptr; }));

    // "Spazi (prova)" pushes the spaces screen; a trainer gets the member view, its back arrow returns.
    page = navigator->topPage();
    click(page->findChildren<QWidget*>(QStringLiteral("devRow")).last());
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<FacilityPlacePrototypeScreen*>(navigator->topPage()) != nullptr; }));
    auto* spaces = qobject_cast<FacilityPlacePrototypeScreen*>(navigator->topPage());
    // The workspace is checked after loading has ended; a null pointer seen during loading would
    // say nothing about the view the trainer gets.
    ASSERT_TRUE(waitUntil([&] { return !spaces->loading(); }));
    EXPECT_EQ(spaces->workspace(), nullptr);
    click(spaces->findChild<QWidget*>(QStringLiteral("spacesBack")));
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<DevSettingsPage*>(navigator->topPage()) != nullptr; }));
}

// Whatever the build (the one scripts/run starts included): without the
// developer setting the menu lists no developer page.
TEST_F(DeveloperEntryTest, WithoutTheSwitchAProductBuildListsNoDeveloperPage) {
    qunsetenv("MOVARA_DEV_TOOLS");
    EXPECT_FALSE(devToolsEnabled());
    EXPECT_FALSE(kitGalleryRouteEnabled()) << "nor the kit gallery's route";
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.trainer")));
    openMenu();
    // Waiting for "Esci" proves that the menu is open. Without it, the missing developer entry
    // could simply mean that nothing had been shown yet.
    ASSERT_TRUE(waitUntil([&] { return visibleLabel(QStringLiteral("Esci")) != nullptr; }));
    EXPECT_FALSE(visibleLabel(QStringLiteral("Sviluppatore")));
    QTest::keyClick(window.get(), Qt::Key_Escape);
}

}  // namespace
