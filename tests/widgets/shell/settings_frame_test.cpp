// The settings frame with a small content of its own: the shared rules
// (masking, page lookup, search, section pairing), the window (sizes, pages,
// anchors, search, row kinds, closing) and the narrow list and pages, and
// the opener's width rule.

#include "widgets/shell/settings_frame.h"

#include "widgets/account_sheets_fixture.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "core/navigator_key.h"
#include "core/router.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/auth_state.h"
#include "widgets/app_switch.h"
#include "widgets/elided_label.h"
#include "widgets/focus_ring.h"
#include "widgets/overlay_host.h"
#include "widgets/search_field.h"
#include "widgets/shell/in_place_pages.h"
#include "widgets/shell/settings_window.h"
#include "widgets/wrap_label.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using testsupport::Pending;
using testsupport::start;
using testsupport::waitUntil;

namespace {

SettingsPageSpec page(const QString& key, const QString& title, QStringList sections) {
    SettingsPageSpec p;
    p.key = key;
    p.title = title;
    p.icon = AppIcons::profile;
    p.sectionTitles = std::move(sections);
    return p;
}

// ---- the shared rules ----

TEST(SettingsFrameRules, MaskingKeepsTheDomainAndHidesTheLocalPart) {
    const struct {
        QString in, out;
    } cases[] = {
        {QStringLiteral("ab@x.it"), QStringLiteral("****@x.it")},
        {QStringLiteral("giulia.rossi@gmail.com"), QStringLiteral("************@gmail.com")},
        {QStringLiteral("abcdefghijklmnopqrst@x.it"), QStringLiteral("************@x.it")},
        {QStringLiteral("abcde@x.it"), QStringLiteral("*****@x.it")},
        {QStringLiteral("senza-chiocciola"), QStringLiteral("****************")},
        {QStringLiteral("@dominio.it"), QStringLiteral("***********")},
        {QString(), QString()},
    };
    for (const auto& c : cases) EXPECT_EQ(settingsMaskEmail(c.in), c.out) << c.in.toStdString();
}

TEST(SettingsFrameRules, PageLookupSearchAndSectionPairing) {
    const QList<SettingsGroupSpec> groups{
        {std::nullopt, {page("account", "Account", {"Informazioni dell'account", "Password e sicurezza"}),
                        page("diet", "Dieta", {"Preferenze"}), page("account", "Doppione", {})}},
        {QStringLiteral("Assistenza"), {page("feedback", "Invia feedback", {"Feedback"})}},
    };
    EXPECT_EQ(settingsPageIn(groups, "feedback").title, "Invia feedback");
    EXPECT_EQ(settingsPageIn(groups, "account").title, "Account") << "the earlier of two pages with one key";
    EXPECT_EQ(settingsPageIn(groups, "nessuna").key, "account") << "an unknown key gives the first page";
    EXPECT_EQ(settingsPageIn(groups, "Diet").key, "account") << "keys are case-sensitive";

    const SettingsPageSpec account = groups[0].pages[0];
    const struct {
        QString query;
        bool matches;
    } searches[] = {
        {"", true},       {"   ", true},         {"PASSWORD", true}, {"  sicur ", true},
        {"acc", true},    {"Username", false},   {"dieta", false},
    };
    for (const auto& s : searches) EXPECT_EQ(settingsPageMatches(account, s.query), s.matches) << s.query.toStdString();

    SettingsRow a;
    a.label = "A";
    SettingsRow b;
    b.label = "B";
    const SettingsPageSpec three = page("p", "P", {"Uno", "Due", "Tre"});
    QList<SettingsSection> paired = settingsPairSections(three, {{a}, {b, a}});
    ASSERT_EQ(paired.size(), 3);
    EXPECT_EQ(paired[1].rows.size(), 2);
    EXPECT_TRUE(paired[2].rows.isEmpty()) << "a title without a row list is an empty section";
    paired = settingsPairSections(page("p", "P", {"Uno", "Due"}), {{a}, {b}, {a, b}});
    ASSERT_EQ(paired.size(), 2) << "row lists beyond the titles are dropped";
    EXPECT_EQ(paired[1].rows.first().label, "B");

    const struct {
        QString name, initial;
    } identities[] = {{"giulia", "G"}, {"", "?"}, {"élodie", "É"}};
    for (const auto& i : identities) EXPECT_EQ((SettingsIdentity{i.name, std::nullopt, {}}).initial(), i.initial);
}

TEST(SettingsFrameRules, WindowSizeFollowsTheScreenWithinItsBounds) {
    const struct {
        QSize screen, window;
    } cases[] = {{{1920, 1080}, {1180, 860}}, {{1100, 700}, {1004, 628}}, {{600, 400}, {720, 520}}, {{1440, 900}, {1180, 828}}};
    for (const auto& c : cases) EXPECT_EQ(settingsWindowSize(c.screen), c.window);
}

// ---- a small content for the views ----

// What the fixture content shows and what it saw; shared by the contents a
// test's views make (each view has its own content).
struct FixtureState {
    int built = 0;
    int started = 0;
    int taps = 0;
    int opened = 0;  // the "language" page's open action
    int customBuilt = 0;
    bool extraSection = false;
    // The content's start asks for a rebuild, as a content whose watchers
    // answer at once does; identities and row lists read count the builds.
    bool rebuildOnStart = false;
    int identitiesRead = 0;
    int rowListsRead = 0;
    // What each read of the row lists saw of the window it opens in (opensInPlace(view())).
    QList<bool> inPlaceAtRead;
    QList<bool> switches;
    std::optional<QString> initialPage;
};

class FixtureContent : public SettingsContent {
public:
    explicit FixtureContent(FixtureState* state) : m_state(state) { ++m_state->built; }
    void start() override {
        ++m_state->started;
        if (m_state->rebuildOnStart) requestRebuild();
    }
    std::optional<QString> initialSettingsPage() override { return m_state->initialPage; }
    QList<SettingsGroupSpec> settingsGroups() override {
        SettingsPageSpec language = page("language", "Lingua", {"Lingua"});
        language.onOpen = [s = m_state] { ++s->opened; };
        QStringList longSections{"Primo", "Secondo", "Terzo", "Quarto"};
        if (m_state->extraSection) longSections.append("Quinto");
        return {{std::nullopt, {page("account", "Account", {"Informazioni dell'account", "Password e sicurezza", "Stato"}),
                                page("long", "Lunga", longSections), language}},
                {QStringLiteral("Assistenza"), {page("feedback", "Invia feedback", {"Feedback"})}}};
    }
    SettingsIdentity settingsIdentity() override {
        ++m_state->identitiesRead;
        return {QStringLiteral("giulia"), std::nullopt, [] {}};
    }
    QList<QList<SettingsRow>> settingsRowLists(const QString& key) override {
        ++m_state->rowListsRead;
        m_state->inPlaceAtRead.append(view() && opensInPlace(view()));
        const auto tap = [s = m_state] { ++s->taps; };
        if (key == "account") {
            SettingsRow navigates{.label = "Apre", .value = QStringLiteral("valore"), .onTap = tap, .navigates = true, .name = "rowNavigates"};
            SettingsRow plainTap{.label = "Solo tocco", .value = QStringLiteral("v"), .onTap = tap, .name = "rowPlainTap"};
            SettingsRow button{.label = "Con bottone", .actionLabel = QStringLiteral("Modifica"), .onTap = tap, .name = "rowButton"};
            SettingsRow noTap{.label = "Senza azione", .actionLabel = QStringLiteral("Modifica"), .name = "rowButtonNoTap"};
            SettingsRow reserved{.label = "Riservato", .value = QStringLiteral("x"), .reserveActionSpace = true, .name = "rowReserved"};
            SettingsRow both{.label = "Ignorata", .switchValue = true, .name = "rowCustomWins"};
            both.custom = [s = m_state] {
                ++s->customBuilt;
                auto* w = new QLabel(QStringLiteral("controllo"));
                return static_cast<QWidget*>(w);
            };
            both.customKey = "kept";
            SettingsRow switchRow{.label = "Interruttore", .actionLabel = QStringLiteral("Ignorato"), .onTap = tap,
                                  .switchValue = false, .badge = "Beta", .name = "rowSwitch"};
            switchRow.onSwitch = [s = m_state](bool on) { s->switches.append(on); };
            SettingsRow described{.label = "Cancella tutti i workout",
                                  .subtitle = QStringLiteral("Svuota la libreria allenamenti · richiede password o username"),
                                  .actionLabel = QStringLiteral("Cancella"), .onTap = tap, .name = "rowDescribed"};
            SettingsRow leave{.label = "Disconnetti", .actionLabel = QStringLiteral("Disconnetti"), .onTap = tap, .name = "rowSameAction"};
            return {{navigates, plainTap, button, noTap, reserved, described}, {both, switchRow, leave}};
        }
        if (key == "long") {
            QList<QList<SettingsRow>> lists;
            for (int i = 0; i < 5; ++i) {
                QList<SettingsRow> rows;
                for (int r = 0; r < (i < 3 ? 12 : 1); ++r)
                    rows.append(SettingsRow{.label = QStringLiteral("Riga %1.%2").arg(i).arg(r), .value = QStringLiteral("v")});
                lists.append(rows);
            }
            return lists;
        }
        return {{SettingsRow{.label = key, .onTap = tap, .name = "rowOnly"}}};
    }

private:
    FixtureState* m_state;
};

class SettingsFrameTest : public testsupport::NavigatorHomeTest {
protected:
    void SetUp() override {
        NavigatorHomeTest::SetUp();
        // Each test sizes the window itself (open()).
        ASSERT_NO_FATAL_FAILURE(showHome(QStringLiteral("demo.client"), std::nullopt));
    }
    SettingsContentFactory factory() {
        return [s = &state] { return std::make_unique<FixtureContent>(s); };
    }
    void open(int width, int height = 800) {
        window->resize(width, height);
        settle();
        startOpening();
        settle();
    }
    // The window asked to open, its answer in `closed`; nothing waited for.
    void startOpening() {
        start([](QWidget* w, core::ProviderContainer* c, SettingsContentFactory f) -> QCoro::Task<bool> {
            co_await openSettingsFrame(w, *c, std::move(f));
            co_return true;
        }(home, &c(), factory()),
              closed);
    }
    SettingsDesktopView* desktop() const { return shown<SettingsDesktopView>(QStringLiteral("settingsDesktop")); }
    QStringList navKeys() const {
        QStringList keys;
        for (QWidget* w : window->findChildren<QWidget*>())
            if (w->isVisible() && w->objectName().startsWith("settingsNavItem_")) keys.append(w->objectName().mid(16));
        keys.sort();
        return keys;
    }
    QList<bool> anchorStates() const {
        QList<bool> states;
        for (int i = 0; i < 10; ++i)
            if (auto* a = shown<QWidget>(QStringLiteral("settingsAnchor_%1").arg(i))) states.append(a->property("active").toBool());
        return states;
    }
    void typeQuery(const QString& text) {
        auto* field = shown<AppSearchField>(QStringLiteral("settingsSearch"));
        ASSERT_NE(field, nullptr);
        field->input()->selectAll();
        QTest::keyClick(field->input(), Qt::Key_Backspace);
        QTest::keyClicks(field->input(), text);
        settle();
    }

    FixtureState state;
    Pending<bool> closed;
};

TEST_F(SettingsFrameTest, TheOpenerPicksTheWindowAbove1024AndTheListUpTo1024) {
    open(1025);
    ASSERT_NE(desktop(), nullptr);
    const QSize before = desktop()->parentWidget()->size();
    EXPECT_EQ(before, settingsWindowSize(QSize(1025, 800)));
    EXPECT_EQ(root->depth(), 1);
    // Resizing the application window does not resize the open window.
    window->resize(1400, 900);
    settle();
    EXPECT_EQ(desktop()->parentWidget()->size(), before);
    QTest::keyClick(desktop(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return closed.done; })) << "Escape closes the window";

    closed = {};
    open(1024);
    EXPECT_EQ(desktop(), nullptr);
    ASSERT_NE(shown<SettingsMobileListView>(QStringLiteral("settingsMobileList")), nullptr);
    EXPECT_EQ(root->depth(), 2);
    EXPECT_EQ(state.built, 2) << "each view makes its own content";
    EXPECT_EQ(state.started, 2);
}

// A content's watchers answer as they start, each asking for a rebuild: the
// build that follows the start already shows what they read, so each view
// (window, narrow list, narrow page) is built once on opening, not again on
// the next turn; a request made after the build still rebuilds.
TEST_F(SettingsFrameTest, EachViewIsBuiltOnceOnOpeningThoughItsContentAskedForARebuildAsItStarted) {
    state.rebuildOnStart = true;
    open(1440, 900);
    SettingsDesktopView* view = desktop();
    ASSERT_NE(view, nullptr);
    settle();
    EXPECT_EQ(state.started, 1);
    EXPECT_EQ(state.identitiesRead, 1) << "the window's navigation is built once";
    EXPECT_EQ(state.rowListsRead, 1) << "the window's page is built once";
    EXPECT_EQ(state.inPlaceAtRead, QList<bool>{true}) << "built in the window it opens in";
    view->content()->requestRebuild();
    view->content()->requestRebuild();
    settle();
    EXPECT_EQ(state.rowListsRead, 2) << "a later request rebuilds, once for two";
    QTest::keyClick(view, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return closed.done; }));

    closed = {};
    state.identitiesRead = 0;
    state.rowListsRead = 0;
    open(1000, 700);
    ASSERT_NE(shown<QWidget>("settingsMobileList"), nullptr);
    settle();
    EXPECT_EQ(state.identitiesRead, 1) << "the narrow list is built once";
    press("settingsPage_account");
    ASSERT_NE(qobject_cast<SettingsMobilePageView*>(root->topPage()), nullptr);
    settle();
    EXPECT_EQ(state.rowListsRead, 1) << "a narrow page is built once";
}

// The window opens with its page's first section; each next section comes
// in the turn after a paint of the window, one a paint, from the one read
// of the page's rows. Once all are there, Tab goes through the rows from
// the top of the page to its bottom.
TEST_F(SettingsFrameTest, TheWindowOpensWithItsFirstSectionAndAddsOneSectionAfterEachPaint) {
    struct Cases {
        const char* page;
        int sections;
    };
    for (const Cases k : {Cases{"long", 4}, Cases{"account", 3}}) {
        SCOPED_TRACE(k.page);
        state = {};
        closed = {};
        state.initialPage = QString::fromLatin1(k.page);
        // The sections built at each paint of the window.
        struct PaintCount : QObject {
            QWidget* window = nullptr;
            QList<int> sections;
            // In the window shown (one closed before may not be gone yet).
            int built() const {
                int n = 0;
                for (SettingsDesktopView* view : window->findChildren<SettingsDesktopView*>())
                    if (view->isVisible())
                        for (QWidget* w : view->findChildren<QWidget*>())
                            if (w->objectName().startsWith(QLatin1String("settingsSection_"))) ++n;
                return n;
            }
            bool eventFilter(QObject* watched, QEvent* e) override {
                if (watched == window && e->type() == QEvent::UpdateRequest) sections.append(built());
                return false;
            }
        } count;
        count.window = window.get();
        window->installEventFilter(&count);
        open(1440, 900);
        ASSERT_NE(desktop(), nullptr);
        window->removeEventFilter(&count);
        EXPECT_EQ(count.built(), k.sections);
        EXPECT_EQ(state.rowListsRead, 1) << "the page's rows are read once";
        const auto first = std::find_if(count.sections.cbegin(), count.sections.cend(), [](int n) { return n > 0; });
        ASSERT_NE(first, count.sections.cend());
        EXPECT_EQ(*first, 1) << "the first paint of the window shows its first section only";
        for (auto it = first; it + 1 != count.sections.cend(); ++it) EXPECT_LE(*(it + 1) - *it, 1) << "two sections between two paints";

        // Tab from the top of the page to its bottom.
        QWidget* pane = shown<QWidget>(QStringLiteral("settingsPagePane"));
        ASSERT_NE(pane, nullptr);
        QList<int> tops;
        QWidget* w = desktop();
        for (int i = 0; i < 400; ++i) {
            w = w->nextInFocusChain();
            if (w == desktop()) break;
            if (pane->isAncestorOf(w) && w->isVisible() && (w->focusPolicy() & Qt::TabFocus) && w->objectName() != "settingsClose")
                tops.append(w->mapTo(pane, QPoint(0, 0)).y());
        }
        if (QLatin1String(k.page) == QLatin1String("account")) {
            EXPECT_GE(tops.size(), 6);
        }
        EXPECT_TRUE(std::is_sorted(tops.cbegin(), tops.cend())) << "Tab goes down the page";
        QTest::keyClick(desktop(), Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return closed.done; }));
    }
}

// The window's opening turn makes its frame only: the content is read and
// the navigation and the page are built in the turn after the window's
// first paint, so that building, laying out and painting them is not one
// stretch with the opening. Then the keyboard is on the current page's
// entry (read by its name) and Tab goes through the entries in their order.
TEST_F(SettingsFrameTest, TheWindowBuildsItsNavigationAndPageInTheTurnAfterItsFirstPaint) {
    window->resize(1440, 900);
    settle();
    // The navigation's entries standing at each paint of the window.
    struct PaintWatch : QObject {
        QWidget* window = nullptr;
        QList<int> entries;
        bool eventFilter(QObject* watched, QEvent* e) override {
            if (watched != window || e->type() != QEvent::UpdateRequest) return false;
            int n = 0;
            for (QWidget* w : window->findChildren<QWidget*>())
                if (w->objectName().startsWith(QLatin1String("settingsNavItem_"))) ++n;
            entries.append(n);
            return false;
        }
    } watch;
    watch.window = window.get();
    window->installEventFilter(&watch);
    startOpening();
    // The opening's turn: the window and its frame stand, nothing of the content is read.
    auto* view = window->findChild<SettingsDesktopView*>(QStringLiteral("settingsDesktop"));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->builds(), 0);
    EXPECT_EQ(state.identitiesRead, 0);
    EXPECT_EQ(state.rowListsRead, 0);
    EXPECT_TRUE(view->findChildren<QWidget*>(QStringLiteral("settingsNavItem_account")).isEmpty());
    // (The virtual clock stands still: the build waits for the paint, not for the wait's bound.)
    ASSERT_TRUE(waitUntil([&] { return view->builds() == 1 && !watch.entries.isEmpty() && watch.entries.last() == 4; }))
        << "the navigation is built and painted";
    settle();
    window->removeEventFilter(&watch);
    EXPECT_EQ(watch.entries.first(), 0) << "the window's first paint shows its frame, before the navigation is built";
    EXPECT_EQ(view->builds(), 1);
    EXPECT_EQ(state.identitiesRead, 1);
    EXPECT_EQ(state.rowListsRead, 1);
    ASSERT_NE(shown<QWidget>(QStringLiteral("settingsSection_0")), nullptr);

    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->objectName(), QStringLiteral("settingsNavItem_account"));
    QAccessibleInterface* entry = QAccessible::queryAccessibleInterface(focused);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(QAccessible::Name), QStringLiteral("Account"));
    QStringList order;
    QWidget* w = view;
    for (int i = 0; i < 400; ++i) {
        w = w->nextInFocusChain();
        if (w == view) break;
        if (w->objectName().startsWith(QLatin1String("settingsNavItem_")) && w->isVisible()) order.append(w->objectName().mid(16));
    }
    EXPECT_EQ(order, (QStringList{"account", "long", "language", "feedback"})) << "Tab goes through the entries in order";
    QTest::keyClick(view, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return closed.done; }));
}

// In the turn after the window's first paint the navigation is built and
// the keyboard goes to the current page's entry; the page's first section
// waits for the paint that shows them, so that building the navigation and
// the page, laying them out and painting them are not one stretch.
TEST_F(SettingsFrameTest, TheWindowPaintsItsNavigationBeforeThePagesFirstSectionIsBuilt) {
    window->resize(1440, 900);
    settle();
    struct Seen {
        int entries = 0;
        int sections = 0;
        QString focused;
    };
    // What stands at each paint of the window.
    struct PaintWatch : QObject {
        QWidget* window = nullptr;
        QList<Seen> paints;
        bool eventFilter(QObject* watched, QEvent* e) override {
            if (watched != window || e->type() != QEvent::UpdateRequest) return false;
            Seen seen;
            for (QWidget* w : window->findChildren<QWidget*>()) {
                if (w->objectName().startsWith(QLatin1String("settingsNavItem_"))) ++seen.entries;
                if (w->objectName().startsWith(QLatin1String("settingsSection_"))) ++seen.sections;
            }
            if (QWidget* f = QApplication::focusWidget()) seen.focused = f->objectName();
            paints.append(seen);
            return false;
        }
    } watch;
    watch.window = window.get();
    window->installEventFilter(&watch);
    startOpening();
    // (The virtual clock stands still: each step waits for a paint, not for the wait's bound.)
    ASSERT_TRUE(waitUntil([&] { return !watch.paints.isEmpty() && watch.paints.last().sections == 3; }))
        << "the page's three sections are built and painted";
    window->removeEventFilter(&watch);
    const auto nav = std::find_if(watch.paints.cbegin(), watch.paints.cend(), [](const Seen& s) { return s.entries > 0; });
    ASSERT_NE(nav, watch.paints.cend());
    EXPECT_EQ(nav->entries, 4);
    EXPECT_EQ(nav->sections, 0) << "the paint that shows the navigation shows none of the page's sections";
    EXPECT_EQ(nav->focused, QStringLiteral("settingsNavItem_account")) << "the keyboard is on the current page's entry";
    const auto first = std::find_if(nav, watch.paints.cend(), [](const Seen& s) { return s.sections > 0; });
    ASSERT_NE(first, watch.paints.cend());
    EXPECT_EQ(first->sections, 1) << "then the first section alone";
    EXPECT_EQ(first->focused, QStringLiteral("settingsNavItem_account")) << "the sections coming do not move the keyboard";
    QTest::keyClick(desktop(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return closed.done; }));
}

// The rows' texts that wrap (labels and descriptions, in the window and on a
// narrow page) keep their heights per width: the layouts that hold them ask
// for the same few widths again and again while the window opens, and a
// plain label would lay its text out for each question.
TEST_F(SettingsFrameTest, TheRowsWrappingTextsKeepTheirHeightsPerWidth) {
    const auto wrapping = [](QWidget* view) {
        QStringList plain;
        int kept = 0;
        for (QLabel* label : view->findChildren<QLabel*>()) {
            if (!label->wordWrap()) continue;
            if (qobject_cast<WrapLabel*>(label))
                ++kept;
            else
                plain.append(label->text());
        }
        return std::pair(kept, plain);
    };
    open(1440, 900);
    ASSERT_NE(desktop(), nullptr);
    const auto [keptInWindow, plainInWindow] = wrapping(desktop());
    EXPECT_GE(keptInWindow, 8) << "every row's label and the description wrap";
    EXPECT_TRUE(plainInWindow.isEmpty()) << plainInWindow.join(" | ").toStdString();
    QTest::keyClick(desktop(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return closed.done; }));

    closed = {};
    open(1000, 700);
    press("settingsPage_account");
    auto* pageView = qobject_cast<SettingsMobilePageView*>(root->topPage());
    ASSERT_NE(pageView, nullptr);
    settle();
    const auto [keptOnPage, plainOnPage] = wrapping(pageView);
    EXPECT_GE(keptOnPage, 8);
    EXPECT_TRUE(plainOnPage.isEmpty()) << plainOnPage.join(" | ").toStdString();
}

TEST_F(SettingsFrameTest, AnOpenWindowNarrowedTo1024GivesWayToTheNarrowPageItShowed) {
    open(1440, 900);
    ASSERT_NE(desktop(), nullptr);
    desktop()->_openPage(QStringLiteral("long"));
    settle();
    // Still wide: the window stays.
    window->resize(1100, 800);
    settle();
    ASSERT_NE(desktop(), nullptr);
    EXPECT_EQ(root->depth(), 1);

    window->resize(1000, 700);
    ASSERT_TRUE(waitUntil([&] { return closed.done && root->depth() == 3; })) << "the window closes, the list and the page open";
    EXPECT_EQ(desktop(), nullptr);
    auto* pageView = qobject_cast<SettingsMobilePageView*>(root->topPage());
    ASSERT_NE(pageView, nullptr);
    EXPECT_EQ(pageView->pageKey(), "long");
    EXPECT_EQ(state.built, 3) << "the list and the page make their own contents";
    // Back from the page: the narrow list.
    root->pop();
    settle();
    EXPECT_NE(shown<SettingsMobileListView>(QStringLiteral("settingsMobileList")), nullptr);
    // Widening again keeps the narrow list.
    window->resize(1440, 900);
    settle();
    EXPECT_EQ(desktop(), nullptr);
    EXPECT_EQ(root->depth(), 2);
}

// A page scrolled to its end lights its last anchor; a click in the
// navigation leaves no keyboard ring anywhere, a page opened with Enter
// keeps the ring on its item.
TEST_F(SettingsFrameTest, TheEndOfAPageLightsItsLastAnchorAndOnlyTheKeyboardShowsTheRing) {
    open(1440, 900);
    SettingsDesktopView* view = desktop();
    ASSERT_NE(view, nullptr);
    const auto ringShown = [] {
        QWidget* focused = QApplication::focusWidget();
        return focused && focus_ring::visible(focused);
    };
    auto* item = shown<QWidget>(QStringLiteral("settingsNavItem_long"));
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(item, Qt::LeftButton, Qt::NoModifier, item->rect().center());
    settle();
    ASSERT_EQ(view->pageKey(), "long");
    EXPECT_FALSE(ringShown()) << "after a click the ring is on " << QApplication::focusWidget()->objectName().toStdString();

    QScrollBar* bar = view->pageScroll()->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 0; }));
    bar->setValue(bar->maximum());
    settle();
    EXPECT_EQ(view->activeSection(), 3) << "the last anchored section comes up at the end";
    EXPECT_EQ(anchorStates(), (QList<bool>{false, false, false, true}));
    QWidget* last = shown<QWidget>(QStringLiteral("settingsSection_3"));
    ASSERT_NE(last, nullptr);
    EXPECT_LE(last->mapTo(view->pageScroll()->viewport(), QPoint()).y(), 96);
    // The anchor of the last section scrolls it right to the top.
    bar->setValue(0);
    settle();
    press(QStringLiteral("settingsAnchor_3"));
    ASSERT_TRUE(waitUntil([&] { return std::abs(last->mapTo(view->pageScroll()->viewport(), QPoint()).y()) <= 1; }));
    EXPECT_EQ(view->activeSection(), 3);

    // From the keyboard: the page opened with Enter keeps the ring on its item.
    auto* account = shown<QWidget>(QStringLiteral("settingsNavItem_account"));
    ASSERT_NE(account, nullptr);
    account->setFocus(Qt::TabFocusReason);
    QTest::keyClick(account, Qt::Key_Return);
    settle();
    ASSERT_EQ(view->pageKey(), "account");
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("settingsNavItem_account"));
    EXPECT_TRUE(ringShown());
}

// The window opens with the keyboard on its current page's entry, a named
// control a screen reader reads (not on the view itself, read as nothing),
// without the ring; Tab goes on from there.
TEST_F(SettingsFrameTest, TheOpenWindowGivesTheKeyboardToItsCurrentPageEntry) {
    open(1440, 900);
    SettingsDesktopView* view = desktop();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->pageKey(), "account");
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() && QApplication::focusWidget() != view; }))
        << "the focus stays on the view itself";
    QWidget* focused = QApplication::focusWidget();
    EXPECT_EQ(focused->objectName(), QStringLiteral("settingsNavItem_account"));
    QAccessibleInterface* entry = QAccessible::queryAccessibleInterface(focused);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(QAccessible::Name), QStringLiteral("Account"));
    EXPECT_FALSE(focus_ring::visible(focused)) << "opened, not reached by Tab";
}

// Counts the paints a widget receives.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* watched) : QObject(watched) { watched->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// The window opens over the page without painting the page again under its
// veil: while it is open the page under it is not painted, though it asks.
TEST_F(SettingsFrameTest, TheOpenWindowDoesNotPaintThePageUnderItsVeilAgain) {
    window->resize(1440, 900);
    settle();
    auto* underPaints = new PaintCount(home);
    home->update();
    ASSERT_TRUE(waitUntil([&] { return underPaints->paints > 0; })) << "the page is shown";
    open(1440, 900);
    ASSERT_NE(desktop(), nullptr);
    QWidget* frame = desktop()->parentWidget();
    auto* framePaints = new PaintCount(frame);
    const int before = underPaints->paints;
    home->update();
    frame->update();
    ASSERT_TRUE(waitUntil([&] { return framePaints->paints > 0; })) << "the window is painted";
    EXPECT_EQ(underPaints->paints, before) << "the page under the veil is painted again";
    QTest::keyClick(desktop(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return closed.done; }));
    home->update();
    ASSERT_TRUE(waitUntil([&] { return underPaints->paints > before; })) << "the page paints again once the window goes";
}

TEST_F(SettingsFrameTest, TheWindowSwitchesPagesFollowsAnchorsAndFilters) {
    open(1440, 900);
    SettingsDesktopView* view = desktop();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->pageKey(), "account");
    EXPECT_EQ(anchorStates(), (QList<bool>{true, false, false}));
    EXPECT_EQ(shownText("settingsPageTitle"), "Account");

    // Another page opens at its top with its first anchor; clicking the page
    // shown again changes nothing, not even the scroll.
    press(QStringLiteral("settingsNavItem_long"));
    EXPECT_EQ(view->pageKey(), "long");
    EXPECT_EQ(anchorStates(), (QList<bool>{true, false, false, false}));
    view->pageScroll()->verticalScrollBar()->setValue(40);
    settle();
    press(QStringLiteral("settingsNavItem_long"));
    EXPECT_EQ(view->pageScroll()->verticalScrollBar()->value(), 40);

    // The second anchor scrolls its section to the top and stays lit; the
    // last one, on a page too short to bring it up, settles on the last
    // section within 96 px of the top.
    view->pageScroll()->verticalScrollBar()->setValue(0);
    press(QStringLiteral("settingsAnchor_1"));
    QWidget* second = shown<QWidget>(QStringLiteral("settingsSection_1"));
    ASSERT_NE(second, nullptr);
    EXPECT_LE(std::abs(second->mapTo(view->pageScroll()->viewport(), QPoint()).y()), 1);
    EXPECT_EQ(view->activeSection(), 1);
    EXPECT_EQ(anchorStates(), (QList<bool>{false, true, false, false}));
    press(QStringLiteral("settingsAnchor_3"));
    int expected = 0;
    for (int i = 0; i < 4; ++i)
        if (shown<QWidget>(QStringLiteral("settingsSection_%1").arg(i))->mapTo(view->pageScroll()->viewport(), QPoint()).y() <= 96)
            expected = i;
    EXPECT_EQ(view->activeSection(), expected);
    // Scrolling back to the top lights the first anchor.
    view->pageScroll()->verticalScrollBar()->setValue(0);
    settle();
    EXPECT_EQ(view->activeSection(), 0);

    // A section added while the page is shown has no anchor key: its anchor
    // highlights without failing and without scrolling.
    state.extraSection = true;
    view->rebuild();
    settle();
    ASSERT_NE(shown<QWidget>(QStringLiteral("settingsAnchor_4")), nullptr);
    press(QStringLiteral("settingsAnchor_4"));
    EXPECT_EQ(view->activeSection(), 4);
    EXPECT_EQ(view->pageScroll()->verticalScrollBar()->value(), 0);

    // The search hides what does not match (the page pane stays), spaces match all;
    // a group's title shows only over a match, "Nessun risultato" when nothing matches.
    const auto searched = [&](const char* query, const QStringList& keys, bool groupTitle, bool none) {
        SCOPED_TRACE(query);
        typeQuery(QString::fromUtf8(query));
        EXPECT_EQ(navKeys(), keys);
        EXPECT_EQ(shown<QWidget>(QStringLiteral("settingsGroupTitle")) != nullptr, groupTitle);
        EXPECT_EQ(shownText("settingsNoMatch"), none ? QStringLiteral("Nessun risultato") : QStringLiteral("<none>"));
    };
    searched("FEED", {"feedback"}, true, false);
    EXPECT_EQ(anchorStates(), QList<bool>()) << "the shown page's anchors go with its item";
    EXPECT_EQ(shownText("settingsPageTitle"), "Lunga");
    searched("   ", {"account", "feedback", "language", "long"}, true, false);
    searched("Lun", {"long"}, false, false);
    searched("Riga", {}, false, true);  // rows are not searched
    typeQuery("");
    EXPECT_EQ(shown<QWidget>(QStringLiteral("settingsNoMatch")), nullptr);
    // A page with an open action still opens as a page in the window.
    press(QStringLiteral("settingsNavItem_language"));
    EXPECT_EQ(view->pageKey(), "language");
    EXPECT_EQ(state.opened, 0);

    press(QStringLiteral("settingsClose"));
    ASSERT_TRUE(waitUntil([&] { return closed.done; })) << "the close button closes the window";
}

// "Tema chiaro" chosen inside the open window: the page title, the search
// text and its hint take the light look's inks at once, legible on the pale
// page (they stayed white on white).
TEST_F(SettingsFrameTest, ALookChosenInTheOpenWindowRecoloursTitleAndSearch) {
    open(1440, 900);
    ASSERT_NE(desktop(), nullptr);
    auto* title = shown<QLabel>(QStringLiteral("settingsPageTitle"));
    auto* field = shown<AppSearchField>(QStringLiteral("settingsSearch"));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field->input(), QStringLiteral("a"));
    for (const bool light : {true, false}) {
        SCOPED_TRACE(light ? "light" : "dark");
        ClientColors::setLight(light);
        settle();
        EXPECT_EQ(title->palette().color(QPalette::WindowText), ClientColors::textPrimary());
        EXPECT_EQ(field->input()->palette().color(QPalette::Text), ClientColors::textPrimary());
        EXPECT_EQ(field->hintLabel()->palette().color(QPalette::WindowText), ClientColors::textTertiary());
    }
}

// "Tema chiaro" chosen on a narrow page (the compact size): the page and
// the list behind it take the new look's page colour and their titles its
// ink, legible (they stayed dark, the ink turning dark on dark). Checked in
// the pixels each view paints, both ways.
TEST_F(SettingsFrameTest, ALookChosenOnANarrowPageRecoloursThePageAndTheListBehind) {
    open(1000, 700);
    auto* list = shown<SettingsMobileListView>(QStringLiteral("settingsMobileList"));
    ASSERT_NE(list, nullptr);
    press("settingsPage_account");
    ASSERT_EQ(root->depth(), 3);
    auto* pageView = qobject_cast<SettingsMobilePageView*>(root->topPage());
    ASSERT_NE(pageView, nullptr);
    // The colour a view paints at its lower right corner (below every row), and its title's ink.
    const auto paintedAt = [](QWidget* view) {
        const QImage image = view->grab().toImage();
        return image.pixelColor(image.width() - 4, image.height() - 4);
    };
    const auto titleOf = [](QWidget* view) {
        for (QLabel* l : view->findChildren<QLabel*>(QStringLiteral("settingsPageTitle")))
            if (!l->isHidden()) return l;
        return static_cast<QLabel*>(nullptr);
    };
    for (const bool light : {true, false}) {
        SCOPED_TRACE(light ? "light" : "dark");
        ClientColors::setLight(light);
        settle();
        for (QWidget* view : {static_cast<QWidget*>(pageView), static_cast<QWidget*>(list)}) {
            SCOPED_TRACE(view->objectName().toStdString());
            const QColor ground = paintedAt(view);
            EXPECT_EQ(ground.rgb(), ClientColors::background().rgb()) << ground.name().toStdString();
            QLabel* title = titleOf(view);
            ASSERT_NE(title, nullptr);
            EXPECT_GE(colors::contrastRatio(title->palette().color(QPalette::WindowText), ground), 4.5);
        }
    }
}

TEST_F(SettingsFrameTest, TheWindowShowsEachRowKindAsItsKind) {
    open(1440, 900);
    ASSERT_NE(desktop(), nullptr);
    auto* navigates = shown<KitPressable>("rowNavigates");
    ASSERT_NE(navigates, nullptr);
    navigates->activate();
    EXPECT_EQ(state.taps, 1) << "a navigating row runs its tap anywhere";
    auto* plain = shown<KitPressable>("rowPlainTap");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->hasPressAction()) << "a tap without navigates or a button cannot be triggered";
    EXPECT_NE(shown<QWidget>("rowButton")->findChild<AppActionButton*>("settingsRowButton"), nullptr);
    EXPECT_EQ(shown<QWidget>("rowButtonNoTap")->findChild<AppActionButton*>("settingsRowButton"), nullptr);
    QWidget* blank = shown<QWidget>("rowReserved")->findChild<QWidget*>("settingsRowReserved");
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->width(), 112);
    QWidget* custom = shown<QWidget>("rowCustomWins");
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->findChild<AppSwitch*>(), nullptr) << "custom wins over the switch";
    auto* switchRow = shown<SettingsSwitchRow>("rowSwitch");
    ASSERT_NE(switchRow, nullptr);
    EXPECT_EQ(switchRow->findChild<AppActionButton*>(), nullptr) << "a switch row shows no button";
    EXPECT_NE(switchRow->findChild<QWidget*>("settingsBadge"), nullptr);
    static_cast<AppSwitch*>(switchRow->switchControl())->toggle();
    EXPECT_EQ(state.switches, QList<bool>{true});
    // A row's description wraps under its label whole, never cut with "…" beside its button.
    QWidget* described = shown<QWidget>("rowDescribed");
    ASSERT_NE(described, nullptr);
    auto* text = described->findChild<QLabel*>("settingsRowValue");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(qobject_cast<ElidedLabel*>(text), nullptr) << "a description is never elided";
    EXPECT_EQ(text->text(), QString::fromUtf8("Svuota la libreria allenamenti · richiede password o username"));
    EXPECT_TRUE(text->wordWrap());
    EXPECT_GE(text->height(), text->heightForWidth(text->width())) << "the whole text fits its box";
    EXPECT_NE(described->findChild<AppActionButton*>("settingsRowButton"), nullptr);
    // A rebuild keeps the custom control made for its key.
    desktop()->rebuild();
    settle();
    EXPECT_EQ(state.customBuilt, 1);
    EXPECT_EQ(shown<QWidget>("rowCustomWins"), custom);
}

TEST_F(SettingsFrameTest, TheNarrowListSearchesOpensPagesAndSignsOut) {
    open(1000, 700);
    ASSERT_NE(shown<QWidget>("settingsMobileList"), nullptr);
    EXPECT_NE(shown<QWidget>("settingsSignOut"), nullptr);
    EXPECT_EQ(shownText("settingsIdentityName"), "giulia");
    typeQuery("zzz");
    EXPECT_EQ(shown<QWidget>("settingsPage_account"), nullptr);
    EXPECT_EQ(shown<QWidget>("settingsGroupHeader"), nullptr) << "a group without a match shows nothing";
    EXPECT_EQ(shown<QWidget>("settingsSignOut"), nullptr) << "a query hides the sign-out row";
    EXPECT_EQ(shownText("settingsNoMatch"), QStringLiteral("Nessun risultato"));
    typeQuery("  ");
    EXPECT_EQ(shown<QWidget>("settingsNoMatch"), nullptr);
    EXPECT_NE(shown<QWidget>("settingsPage_feedback"), nullptr);
    EXPECT_NE(shown<QWidget>("settingsSignOut"), nullptr) << "spaces count as no query";

    // "Lingua" runs its action and pushes nothing.
    press("settingsPage_language");
    EXPECT_EQ(state.opened, 1);
    EXPECT_EQ(root->depth(), 2);

    // A page screen: rows tappable over their width, chevrons only with navigates or a label.
    press("settingsPage_account");
    ASSERT_EQ(root->depth(), 3);
    auto* pageView = qobject_cast<SettingsMobilePageView*>(root->topPage());
    ASSERT_NE(pageView, nullptr);
    EXPECT_EQ(pageView->pageKey(), "account");
    auto* plain = shown<KitPressable>("rowPlainTap");
    ASSERT_NE(plain, nullptr);
    plain->activate();
    EXPECT_EQ(state.taps, 1);
    EXPECT_EQ(plain->findChild<QWidget*>("settingsRowChevron"), nullptr);
    EXPECT_NE(shown<QWidget>("rowButton")->findChild<QWidget*>("settingsRowChevron"), nullptr);
    EXPECT_EQ(shown<QWidget>("rowButton")->findChild<AppActionButton*>(), nullptr) << "no buttons on narrow pages";
    // A page asked for by a key no page has shows the first page's titles, no rows.
    pageView->openSettingsPage("nessuna");
    settle();
    ASSERT_EQ(root->depth(), 4);
    EXPECT_EQ(shownText("settingsPageTitle"), "Account");
    EXPECT_EQ(shown<QWidget>("rowNavigates"), nullptr);
    root->pop();
    root->pop();
    settle();

    // "Disconnetti" signs out at once, without a question.
    press("settingsSignOut");
    ASSERT_TRUE(waitUntil([&] { return c().read(authProvider).status == AuthStatus::unauthenticated; }));
}

// Entries that would say too little to a screen reader: a page's entry tells
// what the page holds, and a row's button or reveal link says which row it
// acts on (rows side by side share "Modifica"), described by the row's
// subtitle.
TEST_F(SettingsFrameTest, PageEntriesAndRowButtonsTellAScreenReaderWhatTheyAreFor) {
    const auto read = [](QWidget* w) { return w ? QAccessible::queryAccessibleInterface(w) : nullptr; };
    const QString accountSections = QStringLiteral("Informazioni dell'account, Password e sicurezza, Stato");
    open(1440, 900);
    ASSERT_NE(desktop(), nullptr);
    QAccessibleInterface* entry = read(shown<QWidget>(QStringLiteral("settingsNavItem_account")));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(QAccessible::Name), QStringLiteral("Account"));
    EXPECT_EQ(entry->text(QAccessible::Description), accountSections);
    const struct {
        const char* row;
        const char* name;
        const char* description;
    } buttons[] = {
        {"rowButton", "Con bottone, Modifica", ""},
        {"rowDescribed", "Cancella tutti i workout, Cancella", "Svuota la libreria allenamenti · richiede password o username"},
        {"rowSameAction", "Disconnetti", ""},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.row);
        QWidget* row = shown<QWidget>(QString::fromLatin1(b.row));
        ASSERT_NE(row, nullptr);
        QAccessibleInterface* button = read(row->findChild<QWidget*>(QStringLiteral("settingsRowButton")));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(QAccessible::Name), QString::fromUtf8(b.name));
        EXPECT_EQ(button->text(QAccessible::Description), QString::fromUtf8(b.description));
    }
    desktop()->closeWindow();
    ASSERT_TRUE(waitUntil([&] { return closed.done; }));

    closed = {};
    open(1000, 700);
    entry = read(shown<QWidget>(QStringLiteral("settingsPage_account")));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(QAccessible::Name), QStringLiteral("Account"));
    EXPECT_EQ(entry->text(QAccessible::Description), accountSections);
    EXPECT_EQ(read(shown<QWidget>(QStringLiteral("settingsPage_language")))->text(QAccessible::Description), QString())
        << "a page of one section of its own name";
}

// Narrow settings are left from the keyboard as the window is: Escape goes
// back one level, from a page to the list and from the list out of the
// settings, from wherever the focus is in them (the search field too); each
// narrow view takes the focus when it shows.
TEST_F(SettingsFrameTest, EscapeGoesBackOneLevelOnTheNarrowListAndPages) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), testsupport::kWaitMs));
    open(1000, 700);
    const auto focusIn = [](QWidget* view) {
        QWidget* focused = QApplication::focusWidget();
        return view && focused && (focused == view || view->isAncestorOf(focused));
    };
    auto* list = shown<SettingsMobileListView>(QStringLiteral("settingsMobileList"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitUntil([&] { return focusIn(list); })) << "the list takes the focus";
    press("settingsPage_account");
    ASSERT_EQ(root->depth(), 3);
    auto* pageView = qobject_cast<SettingsMobilePageView*>(root->topPage());
    ASSERT_NE(pageView, nullptr);
    ASSERT_TRUE(waitUntil([&] { return focusIn(pageView); })) << "the page takes the focus";

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return root->depth() == 2; })) << "Escape goes back from the page to the list";
    EXPECT_EQ(shown<SettingsMobileListView>(QStringLiteral("settingsMobileList")), list);
    ASSERT_TRUE(waitUntil([&] { return focusIn(list); })) << "the focus comes back to the list";
    EXPECT_FALSE(closed.done);

    auto* search = shown<AppSearchField>(QStringLiteral("settingsSearch"));
    ASSERT_NE(search, nullptr);
    search->input()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(search->input()->hasFocus());
    QTest::keyClick(search->input(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return closed.done; })) << "Escape on the list closes the settings";
    EXPECT_EQ(root->depth(), 1);
}

}  // namespace
