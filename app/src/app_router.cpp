/*
 * Builds the table that turns a location into a page, and holds the rules that send a session
 * elsewhere when it may not stay where it is. A page name goes through page() into a builder that
 * asks PageRegistry for the widget at the time the route is shown, passing values read from the
 * location. routes() groups these entries into the client frame and the role shells, where the
 * order of the branches decides their index. initialLocation(), redirect() and homeForRole() are
 * plain functions of the session, so they keep no state. The provider container is captured by
 * reference and must outlive the returned table.
 */
#include "app_router.h"

#include "l10n/app_lang.h"
#include "screens/dev/kit_gallery.h"
#include "screens/shell/page_registry.h"
#include "screens/trainer/trainer_branch_container.h"
#include "widgets/shell/home_pager.h"
#include "widgets/shell/surface_openers.h"

#include <QJsonObject>

namespace approuter {

namespace {

using core::RouteNode;
using core::RouteState;

// Compares the whole path, so the caller has to strip the query first. redirect() uses the answer
// both ways: a signed-out session may stay on these pages, a signed-in one is moved off them.
bool isSignInPage(const QString& path) {
    return path == QLatin1String("/login") || path == QLatin1String("/register") ||
           path == QLatin1String("/social-signup");
}

// A locked session does not count as signed in, even though it may still have a user.
bool signedIn(const AuthState& auth) {
    return auth.status == AuthStatus::authenticated;
}

// The user is tested first because a session can lack one; no user reads as no password change
// due.
bool mustChangePassword(const AuthState& auth) {
    return auth.user && auth.user->mustChangePassword;
}

// A route whose page comes from the registry, with values taken from the location.
RouteNode page(core::ProviderContainer& container, QString path, QString name,
               std::function<QVariantMap(const RouteState&)> values = {}, core::RouteOptions options = {},
               std::vector<RouteNode> children = {}) {
    // Runs after page() has returned, so name and values are captured as copies; the container is
    // captured by reference.
    auto builder = [&container, name, values](const RouteState& state) -> QWidget* {
        PageArgs args{state, values ? values(state) : QVariantMap{}, container};
        // Inserted after the values function has run, so it replaces a "pageName" that function
        // might have set.
        args.values.insert(QStringLiteral("pageName"), name);
        QWidget* built = PageRegistry::buildPage(name, args);
        // A page that a tapped push about payments leads to opens the pending requests.
        if (!args.values.value(QStringLiteral("pendingRequestsOpener")).toBool()) return built;
        // Reached when the route's values set the flag to true; a missing key reads as an invalid
        // QVariant, whose toBool() is false, and the bare page has been returned above.
        auto* opener = new PendingRequestsOpener(container, built);
        // The wrapper stands for the page it holds.
        opener->setProperty("pageName", name);
        return opener;
    };
    // The lambda took a copy of the name, so moving the other parameters here leaves the builder
    // intact.
    return core::route(std::move(path), std::move(builder), std::move(options), std::move(children));
}

// Serves the routes whose pattern contains ":id"; the name in the pattern and the one read here
// have to match. For "/gym/42" the page gets "id" = "42", as text and not as a number.
QVariantMap idValue(const RouteState& s) {
    return {{QStringLiteral("id"), s.pathParameter(QStringLiteral("id"))}};
}

// The values of a post page: its id and, from a map extra, the video position to resume at.
QVariantMap postValues(const RouteState& s) {
    QVariantMap v = idValue(s);
    // An extra that is missing or is not convertible to a map becomes an empty map, and the lookup
    // below then finds nothing.
    const QVariantMap extra = s.extra.toMap();
    const QVariant resume = extra.value(QStringLiteral("resumeVideoAtMs"));
    bool ok = false;
    const qlonglong ms = resume.toLongLong(&ok);
    // The key is inserted in both cases, and an invalid QVariant means there is no position to
    // resume at. An extra of 12500 gives 12500, "abc" fails the conversion and gives the invalid
    // value, and 0 stays a valid position.
    v.insert(QStringLiteral("resumeVideoAtMs"), ok && resume.isValid() ? QVariant(ms) : QVariant());
    return v;
}

// The three children a community screen has inside a shell.
std::vector<RouteNode> communityChildren(core::ProviderContainer& c) {
    // The paths have no leading slash, so the same list can hang below different parents:
    // "user/:id" serves both "/community" and "/trainer/community".
    std::vector<RouteNode> children;
    children.push_back(page(c, QStringLiteral("user/:id"), QStringLiteral("UserProfileScreen"), idValue));
    // Uses idValue and not postValues, so a resume position in the extra is not handed to the page
    // here, as it is at the top-level "/post/:id".
    children.push_back(page(c, QStringLiteral("post/:id"), QStringLiteral("PostByIdPage"), [](const RouteState& s) {
        QVariantMap v = idValue(s);
        v.insert(QStringLiteral("inShell"), true);  // no transition on wide windows
        return v;
    }));
    children.push_back(page(c, QStringLiteral("gym/:id"), QStringLiteral("GymProfileScreen"), idValue));
    return children;
}

// Short form for a fixed set of page values. If a key is listed twice, the later item wins.
QVariantMap values(std::initializer_list<std::pair<QString, QVariant>> items) {
    QVariantMap m;
    for (const auto& [k, v] : items) m.insert(k, v);
    return m;
}

core::Branch branchOf(RouteNode node, bool preload = false) {
    // The node is moved in with push_back because a braced list would copy it together with its
    // children.
    std::vector<RouteNode> routes;
    routes.push_back(std::move(node));
    return core::branch(std::move(routes), preload);
}

// The branch labels are the Italian texts: they are translated each time the
// shell is built, so a language change (which rebuilds the pages) shows them
// in the new language.
RouteNode roleShell(core::ProviderContainer& c, QString name, QStringList italianLabels, std::vector<core::Branch> branches,
                    core::BranchContainerBuilder container = {}) {
    // The name and the labels are copied into the builder, which outlives this call. Labels and
    // branches are two separate lists matched by position, so adding or moving a branch means
    // changing the label list in the same way.
    return core::statefulShellRoute(
        [&c, name, italianLabels](core::StatefulNavigationShell& shell) {
            QStringList labels;
            for (const QString& label : italianLabels) labels << AppLang::t(label);
            return PageRegistry::buildShell(name, shell, c, labels);
        },
        std::move(branches), std::move(container));
}

}  // namespace

// The comparison is exact and case-sensitive: "Trainer" is not "trainer" and goes to "/home", just
// as an unknown role does.
QString homeForRole(const std::optional<QString>& role) {
    if (!role) return QStringLiteral("/home");
    if (*role == QLatin1String("trainer")) return QStringLiteral("/trainer");
    if (*role == QLatin1String("owner")) return QStringLiteral("/owner");
    if (*role == QLatin1String("staff")) return QStringLiteral("/staff");
    if (*role == QLatin1String("nutritionist")) return QStringLiteral("/nutritionist");
    return QStringLiteral("/home");
}

// A status other than authenticated or locked starts at "/login". A pending social sign-up is not
// looked at here: redirect() moves that session on from "/login" to "/social-signup".
QString initialLocation(const AuthState& auth) {
    if (auth.status == AuthStatus::authenticated) {
        return mustChangePassword(auth) ? QStringLiteral("/change-password") : QStringLiteral("/loading");
    }
    if (auth.status == AuthStatus::locked) return QStringLiteral("/unlock");
    return QStringLiteral("/login");
}

// The first rule that applies wins, so their order is part of the meaning. A target must be
// accepted by these same rules for the same session, or the redirects would go round in circles:
// that is why a rule lets its own target pass before it sends other paths there.
std::optional<QString> redirect(const AuthState& auth, const QString& path) {
    if (auth.status == AuthStatus::locked) {
        // The lock comes before the rest, so even "/post/5", which a signed-out visitor may open,
        // leads to "/unlock" while the session is locked.
        if (path == QLatin1String("/unlock")) return std::nullopt;
        return QStringLiteral("/unlock");
    }
    const bool in = signedIn(auth);
    // The flag counts while the session is not signed in; left set on an authenticated session, it
    // has no effect. It also stands before the deep-link exceptions, so "/plan/abc" leads to the
    // sign-up page too.
    if (auth.pendingSocialSignup && !in) {
        if (path == QLatin1String("/social-signup")) return std::nullopt;
        return QStringLiteral("/social-signup");
    }
    // The closing slash in the prefixes matters: "/t/abc" is open to visitors, while "/trainer"
    // would match a bare "/t" and slip through. As prefixes are tested at the start of the path,
    // "/community/post/5" still needs a session.
    if (!in && !isSignInPage(path) && !path.startsWith(QLatin1String("/post/")) &&
        !path.startsWith(QLatin1String("/plan/")) && !path.startsWith(QLatin1String("/t/"))) {
        return QStringLiteral("/login");
    }
    // Stands before the two rules below so that a user who must change the password goes from
    // "/login" straight to that page, with no stop at "/loading".
    if (in && mustChangePassword(auth) && path != QLatin1String("/change-password")) {
        return QStringLiteral("/change-password");
    }
    // The role plays no part here: a signed-in session on a sign-in page goes to the loading page
    // and not to a role's home.
    if (in && isSignInPage(path)) return QStringLiteral("/loading");
    // Moves the session on once its status has changed from locked to authenticated; the locked
    // rule at the top no longer holds it on this page.
    if (in && path == QLatin1String("/unlock")) return QStringLiteral("/loading");
    return std::nullopt;
}

bool trainerSwipeOutAllowed(int logicalWindowWidth) {
    return logicalWindowWidth <= 1024;
}

// Both the container and the session getter end up in closures that run during later navigation.
// The getter is copied; the container is not.
std::vector<RouteNode> routes(core::ProviderContainer& c, std::function<AuthState()> auth) {
    std::vector<RouteNode> r;
    const QString t = QStringLiteral("Home");
    // Sign-in pages and the pages that work without a session.
    r.push_back(page(c, QStringLiteral("/login"), QStringLiteral("AuthScreen"),
                     [](const RouteState&) { return values({{QStringLiteral("mode"), QStringLiteral("login")}}); },
                     core::RouteOptions::keyed(QStringLiteral("auth"))));
    // Has the same key and page name as "/login", and the two differ by the "mode" value. A change
    // to the key on one of them has to be made on the other.
    r.push_back(page(c, QStringLiteral("/register"), QStringLiteral("AuthScreen"),
                     [](const RouteState&) { return values({{QStringLiteral("mode"), QStringLiteral("register")}}); },
                     core::RouteOptions::keyed(QStringLiteral("auth"))));
    r.push_back(page(c, QStringLiteral("/social-signup"), QStringLiteral("SocialSignupScreen")));
    r.push_back(page(c, QStringLiteral("/unlock"), QStringLiteral("BiometricUnlockScreen")));
    r.push_back(page(c, QStringLiteral("/change-password"), QStringLiteral("ChangePasswordScreen")));
    r.push_back(page(c, QStringLiteral("/loading"), QStringLiteral("LoadingSplashScreen")));
    // Outside the shells and without "inShell". redirect() lets this path through for visitors, so
    // the page has to cope with no session.
    r.push_back(page(c, QStringLiteral("/post/:id"), QStringLiteral("PostByIdPage"), postValues));
    r.push_back(page(c, QStringLiteral("/plan/:token"), QStringLiteral("SharedPlanPage"), [](const RouteState& s) {
        return values({{QStringLiteral("token"), s.pathParameter(QStringLiteral("token"))}});
    }));
    // Automatic acceptance needs exactly "?auto=1"; "auto=true" or no parameter gives false. The
    // short "/t/" prefix is one of those redirect() opens to visitors.
    r.push_back(page(c, QStringLiteral("/t/:code"), QStringLiteral("TrainerInviteScreen"), [](const RouteState& s) {
        return values({{QStringLiteral("code"), s.pathParameter(QStringLiteral("code"))},
                       {QStringLiteral("autoAccept"), s.queryParameter(QStringLiteral("auto")) == QStringLiteral("1")}});
    }));
    // Calls the getter on arrival at "/", so a role that changed after the table was built is
    // respected. A session without a user resolves to "/home".
    r.push_back(core::redirectRoute(QStringLiteral("/"), [auth](const RouteState&) -> std::optional<QString> {
        const AuthState a = auth();
        return homeForRole(a.user ? std::optional<QString>(a.user->role) : std::nullopt);
    }));

    // The client frame: its own navigator around the client pages and the client shell.
    std::vector<RouteNode> client;
    // The frame has no path of its own, so its pages carry full paths with a leading slash, unlike
    // the children of a community page.
    client.push_back(page(c, QStringLiteral("/gym/:id"), QStringLiteral("GymProfileScreen"), idValue));
    client.push_back(page(c, QStringLiteral("/user/:id"), QStringLiteral("UserProfileScreen"), idValue));
    client.push_back(page(c, QStringLiteral("/leaderboard"), QStringLiteral("LeaderboardScreen")));
    client.push_back(page(c, QStringLiteral("/workouts"), QStringLiteral("WorkoutScreen"), [](const RouteState& s) {
        QVariantMap v = values({{QStringLiteral("mode"), QStringLiteral("list")}, {QStringLiteral("trainerMode"), false}});
        // Query parameters are passed on under their own names, and one that is absent leaves its
        // key out of the map, so the page can tell "not given" from an empty text.
        for (const char* key : {"partner_id", "partner_name", "partner_picture"}) {
            if (auto q = s.queryParameter(QString::fromLatin1(key))) v.insert(QString::fromLatin1(key), *q);
        }
        // A workout handed over as the navigation's extra opens its session at once.
        if (s.extra.typeId() == QMetaType::QVariantMap) {
            // Replaces the "list" set above, so it has to come after it. An extra of a type other
            // than a variant map leaves the page in list mode.
            v.insert(QStringLiteral("mode"), QStringLiteral("session"));
            v.insert(QStringLiteral("workout"), s.extra);
        }
        return v;
    }));
    // The client's workout builder: a new workout, or "?id=" with the workout map as the extra.
    client.push_back(page(c, QStringLiteral("/client-workout-builder"), QStringLiteral("ClientWorkoutBuilder"), [](const RouteState& s) {
        QVariantMap v;
        if (auto q = s.queryParameter(QStringLiteral("id"))) v.insert(QStringLiteral("id"), *q);
        // Id and workout are independent: the id alone is passed on even when the extra is missing
        // or of another type.
        if (s.extra.typeId() == QMetaType::QVariantMap) v.insert(QStringLiteral("workout"), s.extra);
        return v;
    }));
    std::vector<core::Branch> clientBranches;
    // The four pushes fix the branch indices 0 to 3; the labels of the shell below follow the same
    // order, and so do the pages of HomePager.
    clientBranches.push_back(branchOf(page(c, QStringLiteral("/home"), QStringLiteral("DashboardScreen"))));
    clientBranches.push_back(branchOf(page(c, QStringLiteral("/diet"), QStringLiteral("DietScreen"))));
    clientBranches.push_back(branchOf(page(c, QStringLiteral("/community"), QStringLiteral("CommunityScreen"),
                                           [](const RouteState&) { return values({{QStringLiteral("topInset"), true}}); },
                                           {}, communityChildren(c))));
    clientBranches.push_back(branchOf(page(c, QStringLiteral("/profile"), QStringLiteral("ProfileScreen"))));
    // The client's branches are the pages of one paged view (the home places it).
    client.push_back(roleShell(c, QStringLiteral("HomeScreen"),
                               {t, QStringLiteral("Dieta"), QStringLiteral("Community"),
                                QStringLiteral("Profilo")},
                               std::move(clientBranches), [](core::StatefulNavigationShell& shell) -> QWidget* {
                                   // Collected in branch order, so a page index in the pager
                                   // equals the branch index in the shell.
                                   QList<QWidget*> pages;
                                   for (int b = 0; b < shell.branchCount(); ++b) pages << shell.branchNavigator(b);
                                   // Guards against a negative current index: -1 opens page 0,
                                   // while 2 stays 2.
                                   return new HomePager(pages, std::max(0, shell.currentIndex()));
                               }));
    // The finished list, including the client shell pushed last, moves into the frame here; an
    // entry added to it further down would be lost.
    r.push_back(core::shellRoute(
        [&c](QWidget* navigator, const RouteState&) {
            return PageRegistry::buildFrame(QStringLiteral("ClientDesktopShell"), navigator, c);
        },
        &clientShellNavigatorKey(), std::move(client)));

    // Stands outside the trainer shell, so a running workout is shown without that shell. The
    // "workout" key is present even without a map extra and then holds an invalid QVariant,
    // whereas "/workouts" leaves the key out.
    r.push_back(page(c, QStringLiteral("/trainer/active-workout"), QStringLiteral("WorkoutScreen"), [](const RouteState& s) {
        return values({{QStringLiteral("mode"), QStringLiteral("session")},
                       {QStringLiteral("trainerMode"), true},
                       {QStringLiteral("workout"), s.extra.typeId() == QMetaType::QVariantMap ? s.extra : QVariant()}});
    }));

    // Owner.
    std::vector<core::Branch> owner;
    // "/owner" and "/owner/crm" are sibling branches with full paths, not parent and child, so
    // each branch has a separate route list.
    owner.push_back(branchOf(page(c, QStringLiteral("/owner"), QStringLiteral("OwnerDashboardScreen"))));
    owner.push_back(branchOf(page(c, QStringLiteral("/owner/crm"), QStringLiteral("OwnerCrmScreen"))));
    {
        std::vector<RouteNode> children;
        // A relative path below the facilities page: the location is "/owner/facilities/spazi",
        // inside the same branch.
        children.push_back(page(c, QStringLiteral("spazi"), QStringLiteral("FacilityPlacePrototypeScreen")));
        owner.push_back(branchOf(page(c, QStringLiteral("/owner/facilities"), QStringLiteral("OwnerFacilitiesScreen"), {}, {},
                                      std::move(children))));
    }
    owner.push_back(branchOf(page(c, QStringLiteral("/owner/courses"), QStringLiteral("TrainerCoursesScreen"))));
    owner.push_back(branchOf(page(c, QStringLiteral("/owner/community"), QStringLiteral("CommunityScreen"),
                                  [](const RouteState&) { return values({{QStringLiteral("topInset"), true}}); })));
    owner.push_back(branchOf(page(c, QStringLiteral("/owner/profile"), QStringLiteral("OwnerProfileScreen"))));
    r.push_back(roleShell(c, QStringLiteral("OwnerHomeScreen"),
                          {QStringLiteral("Dashboard"), QStringLiteral("CRM"),
                           QStringLiteral("Strutture"), QStringLiteral("Corsi"),
                           QStringLiteral("Community"), QStringLiteral("Profilo")},
                          std::move(owner)));
    // Settings and shifts are entries of their own after the shell, not branches of it. The
    // section is passed on when the query names one.
    r.push_back(page(c, QStringLiteral("/owner/settings"), QStringLiteral("OwnerSettingsScreen"), [](const RouteState& s) {
        QVariantMap v;
        if (auto q = s.queryParameter(QStringLiteral("section"))) v.insert(QStringLiteral("section"), *q);
        return v;
    }));
    r.push_back(page(c, QStringLiteral("/owner/shifts"), QStringLiteral("OwnerShiftsScreen"), [](const RouteState& s) {
        QVariantMap v;
        if (auto q = s.queryParameter(QStringLiteral("member"))) v.insert(QStringLiteral("member"), *q);
        return v;
    }));

    // Staff.
    std::vector<core::Branch> staff;
    // No branch answers the bare "/staff"; the redirect after the shell covers it.
    staff.push_back(branchOf(page(c, QStringLiteral("/staff/members"), QStringLiteral("StaffDashboardScreen"))));
    staff.push_back(branchOf(page(c, QStringLiteral("/staff/documents"), QStringLiteral("StaffDocumentsScreen"))));
    staff.push_back(branchOf(page(c, QStringLiteral("/staff/courses"), QStringLiteral("TrainerCoursesScreen"))));
    staff.push_back(branchOf(page(c, QStringLiteral("/staff/community"), QStringLiteral("CommunityScreen"),
                                  [](const RouteState&) { return values({{QStringLiteral("topInset"), true}}); })));
    staff.push_back(branchOf(page(c, QStringLiteral("/staff/settings"), QStringLiteral("StaffSettingsScreen"))));
    r.push_back(roleShell(c, QStringLiteral("StaffHomeScreen"),
                          {QStringLiteral("Utenti"), QStringLiteral("Documenti"),
                           QStringLiteral("Corsi"), QStringLiteral("Community"),
                           QStringLiteral("Impostazioni")},
                          std::move(staff)));
    // homeForRole() returns "/staff" for this role, so without this entry a staff member's home
    // would lead to no page.
    r.push_back(core::redirectRoute(QStringLiteral("/staff"), QStringLiteral("/staff/members")));
    r.push_back(core::redirectRoute(QStringLiteral("/trainer/schedule"), QStringLiteral("/trainer/profile")));
    r.push_back(core::redirectRoute(QStringLiteral("/nutritionist/settings"), QStringLiteral("/nutritionist/profile")));

    // Trainer: four branches built ahead, the courses when first opened.
    std::vector<core::Branch> trainer;
    {
        std::vector<RouteNode> children;
        children.push_back(page(c, QStringLiteral("user/:id"), QStringLiteral("UserProfileScreen"), idValue));
        // The last argument asks for the branch to be preloaded; the courses branch leaves it at
        // false.
        trainer.push_back(branchOf(page(c, QStringLiteral("/trainer"), QStringLiteral("TrainerDashboardScreen"), {}, {},
                                        std::move(children)),
                                   true));
    }
    trainer.push_back(branchOf(page(c, QStringLiteral("/trainer/workouts"), QStringLiteral("TrainerWorkoutsScreen"),
                                    [](const RouteState&) {
                                        // These two numbers are branch indices, the neighbours of
                                        // this page in the trainer pager. The page is branch 1,
                                        // and since branch 2 (courses) is not in the pager, the
                                        // next one is 3. Reordering the branches means changing
                                        // these numbers too.
                                        return values({{QStringLiteral("swipeOutStart"), 0}, {QStringLiteral("swipeOutEnd"), 3}});
                                    }),
                               true));
    trainer.push_back(branchOf(page(c, QStringLiteral("/trainer/courses"), QStringLiteral("TrainerCoursesScreen"))));
    trainer.push_back(branchOf(page(c, QStringLiteral("/trainer/community"), QStringLiteral("CommunityScreen"),
                                    [](const RouteState&) {
                                        // The same scheme for branch 3: it skips the courses to
                                        // reach 1 on one side and has 4 on the other.
                                        return values({{QStringLiteral("topInset"), false},
                                                       {QStringLiteral("swipeOutStart"), 1},
                                                       {QStringLiteral("swipeOutEnd"), 4}});
                                    },
                                    {}, communityChildren(c)),
                               true));
    // The flag is read by page(), which wraps the profile in a PendingRequestsOpener.
    trainer.push_back(branchOf(page(c, QStringLiteral("/trainer/profile"), QStringLiteral("TrainerProfileScreen"),
                                    [](const RouteState&) { return values({{QStringLiteral("pendingRequestsOpener"), true}}); }),
                               true));
    // The branches 0, 1, 3 and 4 are the pages of one pager on narrow windows (the container lays them out).
    r.push_back(roleShell(c, QStringLiteral("TrainerHomeScreen"),
                          {QStringLiteral("Utenti"), QStringLiteral("Allenamenti"),
                           QStringLiteral("Corsi"), QStringLiteral("Community"),
                           QStringLiteral("Profilo")},
                          std::move(trainer), [](core::StatefulNavigationShell& shell) -> QWidget* {
                              return new TrainerBranchContainer(shell);
                          }));

    // Nutritionist.
    std::vector<core::Branch> nutri;
    nutri.push_back(branchOf(page(c, QStringLiteral("/nutritionist"), QStringLiteral("NutritionistDashboardScreen"))));
    // For this role the pending requests open from the schedule, while the trainer has the flag on
    // the profile.
    nutri.push_back(branchOf(page(c, QStringLiteral("/nutritionist/schedule"), QStringLiteral("NutritionistScheduleScreen"),
                                  [](const RouteState&) { return values({{QStringLiteral("pendingRequestsOpener"), true}}); })));
    nutri.push_back(branchOf(page(c, QStringLiteral("/nutritionist/community"), QStringLiteral("CommunityScreen"),
                                  [](const RouteState&) { return values({{QStringLiteral("topInset"), false}}); })));
    nutri.push_back(branchOf(page(c, QStringLiteral("/nutritionist/profile"), QStringLiteral("NutritionistProfileScreen"))));
    r.push_back(roleShell(c, QStringLiteral("NutritionistHomeScreen"),
                          {QStringLiteral("Clienti"), QStringLiteral("Agenda"),
                           QStringLiteral("Community"), QStringLiteral("Profilo")},
                          std::move(nutri)));

    // The developers' gallery of the kit (with the developer tools on).
    if (kitGalleryRouteEnabled()) r.push_back(page(c, QStringLiteral("/dev/kit"), QStringLiteral("KitGallery")));
    // The gallery switch is read once, during this call; changing it later has no effect on a
    // table already built.
    return r;
}

}  // namespace approuter
