// The client's workout library inside the program's router, against the fake
// backend's demo plans: today's workout first and the title search, the split
// cards, the card menus (today's workout reaching the home bundle, active
// split, deletion with its question, a failed call; a screen reader opens them
// by their names), the empty library, the
// dashboard's request for the splits tab, the split editor and the preview.

#include "gym_app.h"

#include "core/provider_container.h"
#include "core/router.h"
#include "models/client_profile.h"
#include "providers/client_data_providers.h"
#include "providers/intent_providers.h"
#include "screens/client/workout/workout_preview_page.h"
#include "support/fake_gym.h"
#include "support/session_test.h"
#include "support/program_theme.h"
#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/app_menu.h"
#include "widgets/app_toast.h"
#include "widgets/elided_label.h"
#include "widgets/elided_text.h"
#include "widgets/search_field.h"

#include <QAccessible>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <functional>

namespace workout_library_test {

// Runs the library inside a full GymApp window and checks it from three sides: the widgets on
// screen, the requests the fake backend recorded and the values held by the session's providers.
// openLibrary() signs in, routes to /workouts and waits for loading to end; cards(), card() and
// cardTitles() then read the visible list from top to bottom. Menus take two steps: menuOf() or
// menuNamed() opens one and returns its labels, and choose() clicks an entry in the open menu.
// Waits that advance the clock can outlast a toast, so toasts are read before waiting for a
// reload.
class LibraryTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        GymApp::Options options;
        options.connectServices = false;
        app = std::make_unique<GymApp>(session->container(), options);
        app->resize(1440, 900);
        app->show();
        // Lookups depend on isVisible(), so nothing can be found until the window is exposed. If
        // this fails, GoogleTest skips the test body and still calls TearDown().
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get(), testsupport::kWaitMs));
    }
    void TearDown() override {
        // The window was built on the session's container and must be gone before the base class
        // tears the session down. Events still queued run in between.
        app.reset();
        QCoreApplication::processEvents();
        SessionTest::TearDown();
    }
    core::ProviderContainer& c() { return session->container(); }
    core::Router* router() { return app->router(); }
    // True only once the router has reached /home, so a navigation that follows cannot be
    // overtaken by the one signing in causes.
    bool signIn(const QString& user = QStringLiteral("demo.client")) {
        if (!session->signIn(user)) return false;
        return testsupport::waitUntilAdvancing(clock, [&] { return router() && router()->location() == QStringLiteral("/home"); });
    }
    // Signs in and opens the library; true once its cards (or empty state) show.
    bool openLibrary(const QString& user = QStringLiteral("demo.client")) {
        if (!signIn(user)) return false;
        router()->go(QStringLiteral("/workouts"));
        // The body alone is not enough, because placeholders may still be showing. Loading counts
        // as over when the shimmer is gone and there is either a workout card or the empty state,
        // so an account without plans does not wait for the timeout.
        return testsupport::waitUntilAdvancing(clock, [&] { return visible<QWidget>("libraryBody") && !visible<QWidget>("shimmer") &&
                                                                   (cards().size() > 0 || visible<QWidget>("libraryEmpty")); });
    }
    // Gives the first shown match or null. Hidden widgets with the same name, such as those on a
    // tab that is not selected, are passed over.
    template <typename T = QWidget>
    T* visible(const char* name) {
        for (T* w : app->findChildren<T*>(QString::fromLatin1(name)))
            if (w->isVisibleTo(app.get()) && w->isVisible()) return w;
        return nullptr;
    }
    // The result is in object tree order, not screen order; use cards() where the order matters.
    template <typename T = QWidget>
    QList<T*> allVisible(const char* name) {
        QList<T*> out;
        for (T* w : app->findChildren<T*>(QString::fromLatin1(name)))
            if (w->isVisible()) out << w;
        return out;
    }
    // Null while another page covers or replaces the library, which the tests use to tell that it
    // has been left.
    QWidget* library() { return visible("WorkoutListView"); }
    // The workout or split cards in screen order.
    QList<QWidget*> cards(bool splits = false) {
        QList<QWidget*> out;
        QWidget* lib = library();
        if (!lib) return out;
        for (QWidget* w : lib->findChildren<QWidget*>()) {
            const QString n = w->objectName();
            // Split cards are named splitCard or splitCardActive, so they are matched by prefix.
            // Their title and menu button share that prefix and have to be excluded, or each card
            // would be counted more than once.
            const bool match = splits ? n.startsWith(QLatin1String("splitCard")) && !n.endsWith(QLatin1String("Title")) &&
                                            !n.endsWith(QLatin1String("Menu"))
                                      : (n == QLatin1String("workoutCard") || n == QLatin1String("workoutCardToday"));
            if (match && w->isVisible()) out << w;
        }
        // The object tree need not follow the screen, so cards are sorted by their height within
        // the library. Checks such as "today's workout is first" depend on this.
        std::sort(out.begin(), out.end(), [&](QWidget* a, QWidget* b) { return a->mapTo(lib, QPoint()).y() < b->mapTo(lib, QPoint()).y(); });
        return out;
    }
    QStringList cardTitles(bool splits = false) {
        QStringList out;
        for (QWidget* card : cards(splits))
            if (auto* t = card->findChild<ElidedLabel*>(QString::fromLatin1(splits ? "splitCardTitle" : "workoutCardTitle")))
                out << t->text();
        return out;
    }
    // Finds a card by its exact title on the tab now shown, or returns null. Call it again after a
    // reload rather than keeping the pointer, as the list may have replaced its widgets.
    QWidget* card(const QString& title, bool splits = false) {
        for (QWidget* card : cards(splits)) {
            auto* t = card->findChild<ElidedLabel*>(QString::fromLatin1(splits ? "splitCardTitle" : "workoutCardTitle"));
            if (t && t->text() == title) return card;
        }
        return nullptr;
    }
    // A null parent and a missing label both give an empty string, so a failed lookup shows up as
    // a text mismatch instead of a crash.
    static QString labelText(QWidget* in, const char* name) {
        auto* l = in ? in->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
        return l ? l->text() : QString();
    }
    void click(QWidget* w) {
        // The assertion leaves click() only. The failure is recorded, but the calling test goes on
        // to its next line.
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        QCoreApplication::processEvents();
    }
    // Opens the card's menu and chooses the entry with that label.
    QStringList menuOf(QWidget* card, const char* menu) {
        // The card must not be null, since it is used at once. This function only opens the menu
        // and returns the labels; picking an entry is left to choose(). If no menu appears in time
        // the list is empty, which fails a comparison with the expected entries.
        click(card->findChild<QWidget*>(QString::fromLatin1(menu)));
        QStringList labels;
        if (!testsupport::waitUntil([&] { return visible("appMenu"); })) return labels;
        for (QLabel* l : visible("appMenu")->findChildren<QLabel*>(QStringLiteral("menuLabel"))) labels << l->text();
        return labels;
    }
    // Opens the menu whose button a screen reader finds by this name, through its press action.
    QStringList menuNamed(const QString& buttonName) {
        // Lets pending updates run before the accessibility tree is read.
        QCoreApplication::processEvents();
        // The lambda calls itself, so it needs a named std::function type. The search goes depth
        // first, skips a whole branch when its node is invisible, and takes the first button whose
        // accessible name is exactly the one asked for.
        std::function<QAccessibleInterface*(QAccessibleInterface*)> find = [&](QAccessibleInterface* node) -> QAccessibleInterface* {
            if (!node || node->state().invisible) return nullptr;
            if (node->role() == QAccessible::Button && node->text(QAccessible::Name) == buttonName) return node;
            for (int i = 0; i < node->childCount(); ++i)
                if (QAccessibleInterface* found = find(node->child(i))) return found;
            return nullptr;
        };
        QAccessibleInterface* button = find(QAccessible::queryAccessibleInterface(app.get()));
        QAccessibleActionInterface* actions = button ? button->actionInterface() : nullptr;
        if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction())) {
            // ASSERT and FAIL return without a value and cannot be used in a function that returns
            // a list, so the failure is added by hand and an empty list is returned.
            ADD_FAILURE() << "no button named " << buttonName.toStdString() << " with a press action";
            return {};
        }
        // Opens the menu without a mouse event, so a button that reacted only to clicks would fail
        // here.
        actions->doAction(QAccessibleActionInterface::pressAction());
        QStringList labels;
        if (!testsupport::waitUntil([&] { return visible("appMenu"); })) return labels;
        for (QLabel* l : visible("appMenu")->findChildren<QLabel*>(QStringLiteral("menuLabel"))) labels << l->text();
        return labels;
    }
    void choose(const QString& label) {
        QWidget* menu = visible("appMenu");
        ASSERT_TRUE(menu);
        for (QWidget* entry : menu->findChildren<QWidget*>(QStringLiteral("menuEntry"))) {
            auto* l = entry->findChild<QLabel*>(QStringLiteral("menuLabel"));
            if (l && l->text() == label) {
                // Returns straight after the click: choosing may close the menu, and its other
                // entries must not be touched after that.
                click(entry);
                return;
            }
        }
        FAIL() << "no menu entry " << label.toStdString();
    }
    QString toastText() {
        QWidget* toast = currentAppToast();
        if (!toast) return {};
        QStringList parts;
        for (QLabel* l : toast->findChildren<QLabel*>()) parts << l->text();
        // Toast text may sit in either widget type, so both are collected. Plain labels come first
        // whatever their place on screen, which is why callers use contains() rather than
        // comparing the whole string.
        for (ElidedText* l : toast->findChildren<ElidedText*>()) parts << l->text();
        return parts.join(QLatin1Char(' '));
    }
    std::unique_ptr<GymApp> app;
};

TEST_F(LibraryTest, TodaysWorkoutComesFirstAndTheSearchFiltersByTitle) {
    ASSERT_TRUE(openLibrary());
    EXPECT_EQ(labelText(library(), "planPageTitle"), QStringLiteral("I Miei Allenamenti"));
    const QStringList all{"Spinta - Petto e spalle", "Tirata - Dorso e bicipiti", "Gambe complete", "Full body express",
                          "Core e addominali", "Cardio HIIT 25'"};
    EXPECT_EQ(cardTitles(), all);
    QWidget* today = cards().value(0);
    ASSERT_TRUE(today);
    EXPECT_EQ(today->objectName(), QStringLiteral("workoutCardToday"));
    EXPECT_EQ(allVisible<QWidget>("workoutCardToday").size(), 1);
    // Push day: one plain entry, one more, a superset of three, one, a circuit of two and cardio.
    EXPECT_EQ(labelText(today, "workoutExerciseCount"), QStringLiteral("9 esercizi"));
    EXPECT_EQ(labelText(today, "workoutDuration"), QStringLiteral("60 min"));
    EXPECT_EQ(labelText(today, "workoutDifficulty"), QStringLiteral("Intermedio"));
    EXPECT_EQ(labelText(card("Core e addominali"), "workoutDuration"), QStringLiteral("25 min")) << "a number gets \" min\"";
    EXPECT_TRUE(visible("createStickyButton"));

    auto* search = visible<AppSearchField>("librarySearch");
    ASSERT_TRUE(search);
    EXPECT_FALSE(visible("librarySearchClear"));
    // Each row covers one rule. "  TIRATA " is trimmed and matched without regard to case, and
    // "addom" matches inside a title. "e" leaves out only "Cardio HIIT 25'", which has no such
    // letter, and "panca" is in no title, so the list is empty.
    const struct {
        const char* typed;
        QStringList titles;
    } searches[] = {{"  TIRATA ", {"Tirata - Dorso e bicipiti"}},
                    {"addom", {"Core e addominali"}},
                    {"e", {"Spinta - Petto e spalle", "Tirata - Dorso e bicipiti", "Gambe complete", "Full body express",
                           "Core e addominali"}},
                    {"panca", {}}};
    for (const auto& s : searches) {
        // Selecting the old text makes the typing replace it; otherwise the searches would add up
        // into one long string.
        search->input()->selectAll();
        QTest::keyClicks(search->input(), QString::fromUtf8(s.typed));
        QCoreApplication::processEvents();
        EXPECT_EQ(cardTitles(), s.titles) << s.typed;
        // The "no match" note has to show exactly when the list is empty, so it is checked in both
        // directions.
        EXPECT_EQ(bool(visible("libraryNoMatch")), s.titles.isEmpty()) << s.typed;
    }
    click(visible("librarySearchClear"));
    EXPECT_EQ(search->text(), QString());
    EXPECT_EQ(cardTitles(), all);
}

TEST_F(LibraryTest, SplitCardsShowTheirTypeDaysAndTheActiveOne) {
    ASSERT_TRUE(openLibrary());
    click(visible("libraryTabSplits"));
    EXPECT_FALSE(visible("librarySearch")) << "the search is for workouts only";
    EXPECT_EQ(cardTitles(true), (QStringList{"Push Pull Legs", "Full Body 3 giorni"}));
    // The days run from Monday to Sunday. Push Pull Legs trains on Monday, Wednesday and Friday,
    // Full Body on Tuesday, Thursday and Saturday; three ones in a row give "3 g/sett". The object
    // name is what tells the active split from the other.
    const struct {
        const char* name;
        const char* object;
        const char* type;
        const char* count;
        QList<bool> days;
    } splits[] = {// Italian titles name none of the type words.
                  {"Push Pull Legs", "splitCardActive", "Custom", "3 g/sett", {1, 0, 1, 0, 1, 0, 0}},
                  {"Full Body 3 giorni", "splitCard", "Full Body", "3 g/sett", {0, 1, 0, 1, 0, 1, 0}}};
    for (const auto& s : splits) {
        QWidget* split = card(QString::fromUtf8(s.name), true);
        ASSERT_TRUE(split) << s.name;
        EXPECT_EQ(split->objectName(), QString::fromLatin1(s.object));
        EXPECT_EQ(labelText(split, "splitType"), QString::fromLatin1(s.type));
        EXPECT_EQ(labelText(split, "splitDayCount"), QString::fromLatin1(s.count));
        QList<bool> days;
        QStringList names;
        // Training and rest cells have different names, so one pattern collects both and sorting
        // by x restores the week. The name of each cell then gives its true or false in the list.
        QList<QLabel*> cells = split->findChildren<QLabel*>(QRegularExpression(QStringLiteral("^splitDay(Training|Rest)$")));
        std::sort(cells.begin(), cells.end(), [](QLabel* a, QLabel* b) { return a->x() < b->x(); });
        for (QLabel* cell : cells) {
            days << (cell->objectName() == QLatin1String("splitDayTraining"));
            names << cell->text();
        }
        EXPECT_EQ(days, s.days) << s.name;
        EXPECT_EQ(names, (QStringList{"Lun", "Mar", "Mer", "Gio", "Ven", "Sab", "Dom"}));
    }
    // The active split's menu has no "set active"; the other's starts with it.
    EXPECT_EQ(menuOf(card("Push Pull Legs", true), "splitCardMenu"), (QStringList{"Modifica", "Condividi", "Elimina"}));
    // Closes this menu first; the next lookup of "appMenu" could otherwise find the old one.
    QTest::keyClick(visible("appMenu"), Qt::Key_Escape);
    QCoreApplication::processEvents();
    // The accessible name includes the split's title, so the menu buttons of different cards can
    // be told apart.
    EXPECT_EQ(menuNamed(QStringLiteral("Altre azioni, Full Body 3 giorni")),
              (QStringList{"Imposta come attiva", "Modifica", "Condividi", "Elimina"}));
    choose(QStringLiteral("Imposta come attiva"));
    ASSERT_TRUE(backend.waitForRequests("PUT", "/api/client/split/s-full/activate"));
    // The toast comes with the reply; it is read before the wait for the
    // reload moves the clock past its time on screen.
    EXPECT_TRUE(testsupport::waitUntil([&] { return toastText().contains(QStringLiteral("Split attiva impostata")); }))
        << toastText().toStdString();
    // The card is looked up in every poll, because the reload may replace it. Its name changes to
    // splitCardActive only when the new state has arrived.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return card("Full Body 3 giorni", true) &&
                                                                    card("Full Body 3 giorni", true)->objectName() == QLatin1String("splitCardActive"); }));
    EXPECT_EQ(card("Push Pull Legs", true)->objectName(), QStringLiteral("splitCard"));
}

TEST_F(LibraryTest, ATodayWorkoutSetHereReachesTheHomeBundle) {
    ASSERT_TRUE(openLibrary());
    EXPECT_EQ(menuNamed(QStringLiteral("Altre azioni, Full body express")), (QStringList{"Attiva per oggi", "Modifica", "Condividi", "Elimina"}));
    choose(QStringLiteral("Attiva per oggi"));
    ASSERT_TRUE(backend.waitForRequests("POST", "/api/client/workout/activate"));
    // Whole objects are compared, so an extra key in the body would fail as well as a wrong id.
    EXPECT_EQ(backend.requests("POST", "/api/client/workout/activate").last().jsonObject(), (QJsonObject{{"workout_id", "w-full"}}));
    // The toast comes with the reply, before the reload (whose wait moves the clock past its time on screen).
    EXPECT_TRUE(testsupport::waitUntil([&] { return toastText().contains(QStringLiteral("Allenamento attivato per oggi")); }))
        << toastText().toStdString();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return cardTitles().value(0) == QStringLiteral("Full body express"); }));
    EXPECT_EQ(cards().value(0)->objectName(), QStringLiteral("workoutCardToday"));
    // The dashboard reads the home bundle: it was invalidated and now names the new workout.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        // The value counts only when it is present and no longer reloading, since the old bundle
        // may stay readable in the meantime. todaysWorkout can be empty and is tested before it is
        // used.
        const auto home = c().read(clientDataProvider);
        return home.hasValue() && !home.isLoading() && home.value().todaysWorkout &&
               home.value().todaysWorkout->value("title").toString() == QStringLiteral("Full body express");
    }));
}

TEST_F(LibraryTest, DeletingAsksFirstAndAFailedCallLeavesTheListAsItWas) {
    ASSERT_TRUE(openLibrary());
    // Dismissed by a tap outside: nothing is sent.
    menuOf(card("Cardio HIIT 25'"), "workoutCardMenu");
    choose(QStringLiteral("Elimina"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return visible("deleteConfirm"); })) << "the question shows";
    EXPECT_EQ(labelText(visible("appDialogBox"), "appDialogTitle"), QStringLiteral("Elimina Allenamento"));
    // The click goes to the window, not to a chosen widget, so Qt delivers it to whatever lies
    // near the top left corner, outside the dialog box.
    QTest::mouseClick(app->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !visible("deleteConfirm"); }));
    EXPECT_EQ(backend.count("DELETE", "/api/client/workout/w-hiit"), 0);
    EXPECT_TRUE(card("Cardio HIIT 25'"));

    // Answered: deleted and gone from the list.
    menuOf(card("Cardio HIIT 25'"), "workoutCardMenu");
    choose(QStringLiteral("Elimina"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return visible("deleteConfirm"); }));
    click(visible("deleteConfirm"));
    ASSERT_TRUE(backend.waitForRequests("DELETE", "/api/client/workout/w-hiit"));
    // Both conditions matter: the title is gone, and exactly one of the six cards went with it.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !card("Cardio HIIT 25'") && cards().size() == 5; }));

    // A failing activation: the error toast, the order unchanged.
    backend.script("POST", "/api/client/workout/activate", fake::Reply::detail(500, QStringLiteral("Servizio non disponibile")));
    // Taken after the deletion, so it holds the five remaining titles.
    const QStringList before = cardTitles();
    menuOf(card("Gambe complete"), "workoutCardMenu");
    choose(QStringLiteral("Attiva per oggi"));
    // The toast carries the detail from the server's reply behind "Errore: ", so the text scripted
    // above must turn up here.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return toastText().contains(QStringLiteral("Errore: Servizio non disponibile")); }))
        << toastText().toStdString();
    EXPECT_EQ(cardTitles(), before);
}

TEST_F(LibraryTest, AnEmptyLibraryOffersTheFirstWorkoutAndNoSplitWithoutOne) {
    // Copies the demo account and gives it its own id, user name and email. Plans do not come
    // along with the copy, so the new user's library is empty.
    fake::GymAccount fresh = *backend.gym().account(QStringLiteral("demo.client"));
    fresh.userId = QStringLiteral("c-fresh-0001");
    fresh.username = QStringLiteral("nuova.cliente");
    fresh.email = QStringLiteral("nuova.cliente@example.com");
    backend.gym().addAccount(fresh);
    ASSERT_TRUE(openLibrary(QStringLiteral("nuova.cliente")));
    EXPECT_TRUE(visible("libraryEmpty"));
    EXPECT_FALSE(visible("librarySearch"));
    EXPECT_FALSE(visible("createStickyButton"));
    // Fetched as KitPressable because isActive() is needed; finding the button does not tell
    // whether it can be pressed.
    auto* first = visible<KitPressable>("libraryEmptyAction");
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isActive());
    EXPECT_FALSE(visible("libraryEmptyNote"));

    click(visible("libraryTabSplits"));
    // The empty state uses the same object name on both tabs, so the button has to be looked up
    // again after the switch.
    auto* createSplit = visible<KitPressable>("libraryEmptyAction");
    ASSERT_TRUE(createSplit);
    EXPECT_FALSE(createSplit->isActive()) << "no split without a workout";
    EXPECT_EQ(labelText(library(), "libraryEmptyNote"), QStringLiteral("Crea prima un allenamento nella tab Workout"));

    // The workouts tab's button opens the builder's route.
    click(visible("libraryTabWorkouts"));
    click(visible("libraryEmptyAction"));
    // Read without a wait, so the navigation has to be finished by the time click() has processed
    // its events.
    EXPECT_EQ(router()->location(), QStringLiteral("/client-workout-builder"));
}

TEST_F(LibraryTest, TheDashboardsRequestOpensTheSplitsTabOnce) {
    ASSERT_TRUE(signIn());
    // Raised twice before the library opens, yet both together count as one request: the visit
    // below uses them up, and the one after it starts on the workouts tab.
    bumpTick(c(), pendingShowSplitsTabProvider);
    bumpTick(c(), pendingShowSplitsTabProvider);
    router()->go(QStringLiteral("/workouts"));
    // cards() sees only visible widgets, so two split cards prove that the splits tab is the one
    // shown.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return cards(true).size() == 2; }));
    // Leaving and coming back without a new request opens on the workouts tab.
    router()->go(QStringLiteral("/home"));
    // The library must really be gone before going back, or the next check could look at the page
    // from the first visit.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !library(); }));
    router()->go(QStringLiteral("/workouts"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return cards().size() == 6; }));
    // A request while the screen is shown switches it.
    bumpTick(c(), pendingShowSplitsTabProvider);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return cards(true).size() == 2; }));
}

TEST_F(LibraryTest, TheSplitEditorReadsTheWeekAndSavesItZeroBased) {
    ASSERT_TRUE(openLibrary());
    click(visible("libraryTabSplits"));
    click(card("Full Body 3 giorni", true));
    ASSERT_TRUE(testsupport::waitUntil([&] { return visible("SplitEditorPage"); }));
    QWidget* editor = visible("SplitEditorPage");
    EXPECT_EQ(labelText(editor, "planPageTitle"), QStringLiteral("Modifica Split"));
    // One dropdown for each weekday. They are sorted by height because findChildren() follows the
    // object tree; after that index 0 is Monday and index 5 is Saturday, which the edits below
    // rely on.
    QList<AppDropdown*> picks = editor->findChildren<AppDropdown*>(QStringLiteral("splitDayPick"));
    ASSERT_EQ(picks.size(), 7);
    std::sort(picks.begin(), picks.end(), [&](QWidget* a, QWidget* b) { return a->mapTo(editor, QPoint()).y() < b->mapTo(editor, QPoint()).y(); });
    QStringList shown;
    for (AppDropdown* p : picks) shown << p->shownText();
    // Training on Tuesday, Thursday and Saturday, the same week the split card shows.
    EXPECT_EQ(shown, (QStringList{"Riposo", "Full body express", "Riposo", "Core e addominali", "Riposo", "Cardio HIIT 25'",
                                  "Riposo"}));
    // Monday gets the push day, Saturday goes to rest.
    picks[0]->setValue(QStringLiteral("w-push"));
    picks[0]->openMenu();
    ASSERT_TRUE(testsupport::waitUntil([&] { return visible("appMenu"); }));
    choose(QStringLiteral("Spinta - Petto e spalle"));
    picks[5]->openMenu();
    ASSERT_TRUE(testsupport::waitUntil([&] { return visible("appMenu"); }));
    choose(QStringLiteral("Riposo"));
    click(visible("splitSave"));
    ASSERT_TRUE(backend.waitForRequests("PUT", "/api/client/split/s-full"));
    const QJsonObject body = backend.requests("PUT", "/api/client/split/s-full").last().jsonObject();
    // Keys count from 0 for Monday and rest days have no key. The week began as 1, 3 and 5; giving
    // Monday a workout adds 0 and resting on Saturday removes 5, which leaves 0, 1 and 3.
    EXPECT_EQ(body.value("schedule").toObject(), (QJsonObject{{"0", "w-push"}, {"1", "w-full"}, {"3", "w-core"}}));
    EXPECT_EQ(body.value("name").toString(), QStringLiteral("Full Body 3 giorni"));
    // The key has to be sent with an explicit null; leaving it out would not pass.
    EXPECT_TRUE(body.contains("image_url") && body.value("image_url").isNull());
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !visible("SplitEditorPage") && library(); }));
    // One training day was added and one removed, so the count stays at three.
    EXPECT_EQ(labelText(card("Full Body 3 giorni", true), "splitDayCount"), QStringLiteral("3 g/sett"));

    // A new split: a blank name is refused, a padded one saved trimmed.
    click(visible("createStickyButton"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return visible("SplitEditorPage"); }));
    // The first editor has closed, so the old pointer must not be used; the new page is looked up.
    editor = visible("SplitEditorPage");
    EXPECT_EQ(labelText(editor, "planPageTitle"), QStringLiteral("Nuova Split"));
    auto* name = editor->findChild<QLineEdit*>(QStringLiteral("splitName"));
    ASSERT_TRUE(name);
    name->setText(QStringLiteral("   "));
    click(visible("splitSave"));
    // Spaces alone count as no name. The refusal is a toast, the editor stays open, and the check
    // after it makes sure that no split was posted.
    EXPECT_TRUE(toastText().contains(QStringLiteral("Inserisci un nome per la split"))) << toastText().toStdString();
    EXPECT_EQ(backend.count("POST", "/api/client/split"), 0);
    name->setText(QStringLiteral("  Settimana leggera  "));
    click(visible("splitSave"));
    ASSERT_TRUE(backend.waitForRequests("POST", "/api/client/split"));
    const QJsonObject created = backend.requests("POST", "/api/client/split").last().jsonObject();
    EXPECT_EQ(created.value("name").toString(), QStringLiteral("Settimana leggera"));
    // No day was picked, so there is nothing in the schedule.
    EXPECT_EQ(created.value("schedule").toObject(), QJsonObject());
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return card("Settimana leggera", true); }));
}

TEST_F(LibraryTest, APreviewShowsTheWorkoutAndItsPencilOpensTheBuilder) {
    ASSERT_TRUE(openLibrary());
    click(card("Gambe complete"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return visible("WorkoutPreviewPage"); }));
    QWidget* preview = visible("WorkoutPreviewPage");
    EXPECT_EQ(labelText(preview, "planPageTitle"), QStringLiteral("Gambe complete"));
    QStringList pills;
    // The pills are compared in object tree order, without the sorting by position used for cards.
    for (QLabel* l : preview->findChildren<QLabel*>(QStringLiteral("planInfoPillText"))) pills << l->text();
    EXPECT_EQ(pills, (QStringList{"70 min", "Avanzato", "5 esercizi"}));
    EXPECT_EQ(labelText(preview, "previewLastDuration"), QStringLiteral("L'ultima volta: 1h 11min"));
    QStringList metas;
    for (QLabel* l : preview->findChildren<QLabel*>(QStringLiteral("exercisePreviewMeta"))) metas << l->text();
    EXPECT_EQ(metas.value(0), QStringLiteral("5 serie × 5 rep  •  150s riposo"));
    // The start control explains that sessions start on the phone and the preview stays.
    click(preview->findChild<QWidget*>(QStringLiteral("previewStart")));
    // The message may be drawn by a QLabel or an ElidedText, so both kinds are searched across the
    // whole window for the exact text.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        for (QLabel* l : app->findChildren<QLabel*>())
            if (l->isVisible() && l->text() == QStringLiteral("Disponibile solo su mobile")) return true;
        for (ElidedText* l : app->findChildren<ElidedText*>())
            if (l->isVisible() && l->text() == QStringLiteral("Disponibile solo su mobile")) return true;
        return false;
    }));
    EXPECT_TRUE(visible("WorkoutPreviewPage"));
    // Sends Escape to the focused widget, or to the window when nothing has focus. The preview has
    // to remain, since its pencil is clicked next.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : app.get(), Qt::Key_Escape);
    QCoreApplication::processEvents();

    click(visible("previewEdit"));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QStringLiteral("/client-workout-builder?id=w-legs"); }))
        << router()->location().toStdString();
}

// Builds the page straight from JSON, with no window, session or backend around it. The caller
// owns the returned widget, hence the unique_ptr.
TEST(WorkoutPreview, ACompletedReviewShowsTheSetsDone) {
    // Squat plans two sets but lists three performance entries: a full one, one with zero or empty
    // values, and a bare number in place of an object. Affondi has no performance and is still
    // only a plan.
    const QJsonObject workout = QJsonDocument::fromJson(R"({"title": "Gambe", "last_duration_seconds": 59, "exercises": [
        {"name": "Squat", "sets": 2, "performance": [{"weight": 80, "reps": 8, "rpe": 8}, {"weight": "0", "reps": "", "rpe": 0}, 7]},
        {"name": "Affondi", "target_reps": 12, "sets": 4, "rest": 90}]})").object();
    std::unique_ptr<QWidget> page(createWorkoutPreviewPage(workout, {}));
    page->resize(900, 700);
    page->show();
    EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("previewStart"))) << "no start control once trained";
    // Below one full minute there is nothing to show, so the label is not created at all.
    EXPECT_FALSE(page->findChild<QLabel*>(QStringLiteral("previewLastDuration"))) << "59 s is not a minute";
    QStringList metas, sets;
    for (QLabel* l : page->findChildren<QLabel*>(QStringLiteral("exercisePreviewMeta"))) metas << l->text();
    for (QLabel* l : page->findChildren<QLabel*>(QStringLiteral("exercisePreviewSet"))) sets << l->text();
    // The number of sets done comes from the three performance entries, not from the planned two.
    // Without any performance the line falls back to the plan: 4 sets, 12 reps from target_reps
    // and 90 s of rest.
    EXPECT_EQ(metas, (QStringList{"3 serie svolte", "4 serie × 12 rep  •  90s riposo"}));
    // Entries with nothing usable still get a row, with empty text, so the rows stay in step with
    // the count of three.
    EXPECT_EQ(sets, (QStringList{"80kg × 8  ·  RPE 8", "", ""}));

    // 60 s is the first value that shows. 3900 s is 3600 + 300, so 1 h 5 min. Zero, a negative
    // number and a number sent as a string give no line.
    const struct {
        QJsonValue seconds;
        QString line;
    } lasts[] = {{60, "L'ultima volta: 1 min"}, {3900, "L'ultima volta: 1h 5min"}, {0, ""}, {-30, ""}, {"3600", ""}};
    for (const auto& l : lasts) {
        std::unique_ptr<QWidget> p(createWorkoutPreviewPage(QJsonObject{{"last_duration_seconds", l.seconds}}, {}));
        auto* line = p->findChild<QLabel*>(QStringLiteral("previewLastDuration"));
        // A missing label is read as an empty string, which is how the table marks the cases
        // without a line.
        EXPECT_EQ(line ? line->text() : QString(), l.line) << l.seconds.toVariant().toString().toStdString();
        EXPECT_TRUE(p->findChild<QWidget*>(QStringLiteral("previewNoExercises")));
        // With no performance recorded the start control is there, even for a workout that has no
        // exercises.
        EXPECT_TRUE(p->findChild<QWidget*>(QStringLiteral("previewStart")));
    }
}

}  // namespace workout_library_test

namespace workout_library_test {

// The library's pages at a wide and a compact window with the demo client;
// with MOVARA_SCREENSHOT_DIR set each is saved there (scripts/screenshot-plans).
TEST_F(LibraryTest, RendersTheLibraryPagesAtBothWidths) {
    const testsupport::ProgramTheme theme;  // the pictures show the program's scroll bars and fonts
    // Empty when the variable is not set; the pages are then still opened and checked, but no
    // picture is taken.
    const QString dir = qEnvironmentVariable("MOVARA_SCREENSHOT_DIR");
    // The assertion inside returns from the lambda only, so a picture that fails does not stop the
    // remaining pages.
    auto keep = [&](const QString& name) {
        // Moves the test clock on before the picture, so that timed changes on the page can
        // finish.
        ASSERT_TRUE(testsupport::advanceQuietly(clock, 1000));
        if (!dir.isEmpty()) { EXPECT_TRUE(app->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"))); }
    };
    ASSERT_TRUE(openLibrary());
    // The width goes into the file name, so the two rounds do not overwrite each other:
    // library-workouts-1440 and library-workouts-1000.
    for (const QSize size : {QSize(1440, 900), QSize(1000, 700)}) {
        const QString w = QString::number(size.width());
        app->resize(size);
        // The second round starts from the shared diet page where the first one ended, so the
        // library is opened again. Six visible workout cards then show that it is on the workouts
        // tab.
        router()->go(QStringLiteral("/workouts"));
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return cards().size() == 6; }));
        keep(QStringLiteral("library-workouts-") + w);
        click(visible("libraryTabSplits"));
        ASSERT_EQ(cards(true).size(), 2);
        keep(QStringLiteral("library-splits-") + w);
        click(card("Push Pull Legs", true));
        ASSERT_TRUE(testsupport::waitUntil([&] { return visible("SplitEditorPage"); }));
        keep(QStringLiteral("split-editor-") + w);
        // The back button is searched inside the editor, because other pages can have one with the
        // same name.
        click(visible("SplitEditorPage")->findChild<QWidget*>(QStringLiteral("planPageBack")));
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !visible("SplitEditorPage"); }));
        // The editor returns to the splits tab, and card() finds only visible cards, so the
        // workouts tab has to be selected first.
        click(visible("libraryTabWorkouts"));
        click(card("Spinta - Petto e spalle"));
        ASSERT_TRUE(testsupport::waitUntil([&] { return visible("WorkoutPreviewPage"); }));
        keep(QStringLiteral("workout-preview-") + w);
        router()->go(QStringLiteral("/plan/demo-push-day"));
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return visible("sharedPlanTitle"); }));
        keep(QStringLiteral("shared-plan-") + w);
        router()->go(QStringLiteral("/plan/demo-dieta-definizione"));
        // Waits for a day label rather than the title: the push day page from the step before
        // already shows a title, which could end the wait too early.
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return visible("sharedPlanDay"); }));
        keep(QStringLiteral("shared-diet-") + w);
    }
}

}  // namespace workout_library_test
