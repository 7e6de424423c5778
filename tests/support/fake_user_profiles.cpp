/*
 * Registers the profile side of the fake backend on a FakeGym: people's pages, follower lists,
 * muting, restricting, reports, trainer showcases and bought plans. addUserProfileRoutes creates
 * one ProfileStore per gym, shared by capture among the handlers that need it; a map keyed by gym
 * refers to it weakly, so userReports and endTrainerPlans can reach it from outside. Reads merge
 * fixed demo data, a generated crowd and what the gym and its chat know, mostly in personView and
 * followListOf. Some routes wrap a handler registered before them, so the routes they extend must
 * be in place when this function runs.
 */
#include "support/fake_user_profiles.h"

#include "core/wall_clock.h"
#include "support/fake_chat.h"
#include "support/fake_community_data.h"
#include "support/fake_demo_media.h"
#include "support/fake_gym.h"
#include "support/fake_plan_checkout.h"
#include "support/stable_hash.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <algorithm>
#include <memory>

namespace fake {

namespace user_profiles_demo {

const QString kUpGiulia = QStringLiteral("3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01");
const QString kUpMarco = QStringLiteral("7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02");
const QString kUpFrancesca = QStringLiteral("b5d8e1f3-6a2c-4b9d-8e47-2f1a6c3d5b03");
// Luca and Elena have ids with a gym prefix, and profileJson derives the gym from "g1-" or "g2-"
// when no account supplies one. Changing the prefix changes the gym on their pages.
const QString kUpLuca = QStringLiteral("g1-m2");
const QString kUpElena = QStringLiteral("g2-m1");
// Used twice: as Marco's number of generated followers and as the modulus for where a person's
// slice of the crowd starts. Changing it moves everybody's slice, not just Marco's count.
constexpr int kUpFans = 130;
// The generated people: enough for the demo client's audience of more than a thousand.
constexpr int kUpFanPool = 1300;

// One plan bought through the checkout. The title, price and interval are not stored here but
// looked up by offeringId whenever the plans are listed.
struct Purchase {
    QString id;
    QString viewer;
    QString offeringId;
    QDateTime paidAt;  // program clock, UTC
    // Cancelling sets only this flag; the purchase stays in the list, so it can still be shown and
    // resumed.
    bool cancelled = false;
};

// The mutable state behind one gym's profile routes. Follows, blocks and friendships are not in
// it: those go through the community data and the chat.
struct ProfileStore {
    QHash<QString, QSet<QString>> mutes;      // viewer -> people muted
    QHash<QString, QSet<QString>> restricts;  // viewer -> people restricted
    QList<QJsonObject> reports;
    QList<Purchase> purchases;
    // Number of the next purchase id, so the first plan bought is ts-700 and the second ts-701. It
    // never goes back, even when endTrainerPlans removes purchases, so an id is not handed out
    // twice.
    int nextSubscription = 700;
};
using ProfileStorePtr = std::shared_ptr<ProfileStore>;

// Entries are keyed by the gym's address and are weak: the strong references are the ones captured
// by the route handlers. An entry therefore never keeps a store alive, and a caller has to lock it
// and allow for null.
QHash<const FakeGym*, std::weak_ptr<ProfileStore>>& profileStores() {
    // Kept to the very end of the process: the states hold routes' captures that must not be torn down by exit handlers.
    static auto* stores = new QHash<const FakeGym*, std::weak_ptr<ProfileStore>>;
    return *stores;
}

// The generated community around the demo people: members of other gyms
// who follow and are followed, with Italian names.
struct Fan {
    QString id;
    QString username;
    QString name;
    QString bio;
};

const QList<Fan>& fans() {
    // Built once on first use and never changed afterwards, which keeps the order the same for
    // every caller and pointers to the elements valid. No randomness is involved, so ids and names
    // are the same in each run.
    static const QList<Fan> all = [] {
        const char* const first[] = {"Chiara", "Matteo", "Alessia", "Davide", "Federica", "Simone", "Martina", "Andrea",
                                     "Valentina", "Lorenzo", "Sofia", "Gabriele", "Aurora", "Riccardo", "Giorgia", "Tommaso",
                                     "Beatrice", "Nicolò", "Camilla", "Edoardo", "Noemi", "Filippo", "Ilaria", "Pietro"};
        const char* const last[] = {"Bruno", "Gallo", "Costa", "Fontana", "Caruso", "Mancini", "Rizzo", "Lombardi",
                                    "Barbieri", "Marchetti", "Santoro", "Leone", "Longo", "Martinelli", "Vitale", "Serra",
                                    "Ferri", "De Luca", "Pellegrini", "Testa"};
        const char* const bios[] = {"Crossfit la mattina, ufficio il pomeriggio.", "Mamma di due, allenamento in pausa pranzo.",
                                    "Preparo la mia prima mezza maratona.", "Calisthenics e mobilità ogni giorno.",
                                    "Powerlifting amatoriale, 140 kg di squat.", "Yoga, pilates e tanta pazienza."};
        QList<Fan> out;
        QSet<QString> taken;
        for (int i = 0; i < kUpFanPool; ++i) {
            const QString f = QString::fromUtf8(first[i % std::size(first)]);
            // Steps through the 20 surnames by 7 and shifts by one after each round of the 24
            // first names, so all 480 pairs occur once before one repeats. Chiara is paired with
            // Bruno at i = 0 and with Marchetti at i = 24, where (168 + 1) % 20 = 9.
            const QString l = QString::fromUtf8(last[(i * 7 + i / 24) % std::size(last)]);
            QString username = f.toLower() + QLatin1Char('.') + QString(l).remove(QLatin1Char(' ')).toLower();
            // From i = 480 on the pairs repeat and the index keeps usernames unique: that person
            // becomes chiara.bruno480. The set holds names as they are before the "ò" is replaced
            // below, so both sides of the check use the same spelling.
            if (taken.contains(username)) username += QString::number(i);
            taken.insert(username);
            // Ids count from 1 and are padded to three digits, from fan-001 to fan-1300. Each
            // third person gets a bio, in rotation (i = 0 the first, i = 3 the second); the others
            // get an empty one, which reaches the client as null.
            out.append({QStringLiteral("fan-%1").arg(i + 1, 3, 10, QLatin1Char('0')), username.replace(QStringLiteral("ò"), QStringLiteral("o")),
                        f + QLatin1Char(' ') + l, i % 3 == 0 ? QString::fromUtf8(bios[(i / 3) % std::size(bios)]) : QString()});
        }
        return out;
    }();
    return all;
}

// Null means the id is not a generated person, and callers use that to tell the crowd from the
// demo people. The pointer refers to the static list, so it stays valid.
const Fan* fanById(const QString& id) {
    for (const Fan& f : fans())
        if (f.id == id) return &f;
    return nullptr;
}

// How many generated followers and followed people each demo person has.
std::pair<int, int> fanCounts(const QString& id) {
    // Followers come first, followed people second. The numbers cap what the generated part adds:
    // followListOf skips the person themselves and people already listed, and puts the real
    // follows on top, so the totals on a page can differ from these.
    if (id == kUpMarco) return {kUpFans, 52};
    if (id == kUpFrancesca) return {64, 31};
    if (id == kUpElena) return {73, 40};
    if (id == kUpGiulia) return {1238, 24};
    if (id == kUpLuca) return {12, 9};
    if (fanById(id)) return {7, 11};
    return {18, 15};
}

// The start of a person's slice of the fans (different people, different fans).
int fanOffset(const QString& id) { return int(testsupport::stableHash(id) % kUpFans); }

// Sends an empty text as JSON null instead of "", since a default QJsonValue is null.
QJsonValue textOrNull(const QString& s) { return s.isEmpty() ? QJsonValue() : QJsonValue(s); }

// A call without an account yields an empty id, so the handlers treat an anonymous viewer as a
// person with no id and not as an error.
QString viewerIdOf(const GymCall& call) { return call.account ? call.account->userId : QString(); }

// The last test relies on the chat answering for an unknown id with a person whose username is the
// id itself. A real person whose username equals their id would count as unknown unless an account
// exists.
bool knowsPerson(FakeGym& gym, const QString& id) {
    return gym.accountById(id) || fanById(id) || gym.chat().person(id).username != id;
}

// One shape for a person, whichever source they come from, so the JSON builders need not know
// whether somebody is generated or real.
struct PersonView {
    QString id;
    QString username;
    QString name;
    QString picture;
    QString bio;
    QString role;
};

PersonView personView(FakeGym& gym, const QString& id) {
    // The crowd is checked first, so a fan id never reaches the chat. Fans have no picture and are
    // always clients.
    if (const Fan* f = fanById(id)) return {f->id, f->username, f->name, {}, f->bio, QStringLiteral("client")};
    const FakeChat::Person p = gym.chat().person(id);
    PersonView v{p.id, p.username, p.name, p.picture, p.bio, p.role};
    // The chat's own role wins; the account's role only fills a gap, and "client" is the last
    // resort, so the role is never empty.
    if (const GymAccount* a = gym.accountById(id); a && v.role.isEmpty()) v.role = a->role;
    if (v.role.isEmpty()) v.role = QStringLiteral("client");
    return v;
}

// The people in a follower or following list, in order: the real ones first, then the generated.
QStringList followListOf(FakeGym& gym, const QString& id, bool followers) {
    // Follows recorded in the community data lead the list, so a follow made through setDemoFollow
    // appears before the generated people.
    QStringList out = followers ? demoFollowersOf(gym, id) : demoFollowedBy(gym, id);
    const auto [nFollowers, nFollowing] = fanCounts(id);
    const int n = followers ? nFollowers : nFollowing;
    // The shift of 61 makes followers and followed people start at different places. With an
    // offset of 100, followers start at fan 100 and followed people at (100 + 61) % 130 = 31.
    const int start = (fanOffset(id) + (followers ? 0 : 61)) % kUpFans;
    for (int i = 0; i < n; ++i) {
        // The walk wraps at the end of the crowd. Giulia has 1238 generated followers, so from a
        // start of 100 the last index is 1337 % 1300 = 37.
        const QString fan = fans().at((start + i) % kUpFanPool).id;
        // Nobody follows themselves, and a fan who is already in the list through a recorded
        // follow must not appear twice. Skipped people are not replaced, so the list may end up
        // shorter than the count.
        if (fan != id && !out.contains(fan)) out.append(fan);
    }
    return out;
}

// The trainer block of Marco's profile. The data is uneven: one specialty is blank, the split has
// an empty image_url, and the second workout has neither image nor difficulty. The item ids must
// match those in showcaseDetail, or opening an item answers 404.
QJsonObject trainerRecord() {
    const QJsonArray showcase{
        QJsonObject{{"kind", "split"}, {"id", "sc-split-1"}, {"title", "Forza 4 giorni"}, {"image_url", ""}},
        QJsonObject{{"kind", "workout"},
                    {"id", "sc-wk-1"},
                    {"title", "Full body kettlebell"},
                    {"image_url", demoMediaPath(QStringLiteral("feed-kettlebell.jpg"))},
                    {"duration", "45 min"},
                    {"difficulty", "Intermedio"}},
        QJsonObject{{"kind", "workout"}, {"id", "sc-wk-2"}, {"title", "Core e mobilità"}, {"duration", "30 min"}},
    };
    return {{"clients_chosen", 18},
            {"clients_trained", 64.7},
            {"clients_active", 11},
            {"specialties", QJsonArray{"Forza", "Ipertrofia", "", "Ricomposizione corporea", "Kettlebell"}},
            {"showcase", showcase}};
}

// Only Marco sells plans; any other trainer gets an empty array. offeringById searches this same
// list, so a plan added here is also known to the checkout and to the list of bought plans.
QJsonArray offeringsOf(const QString& trainerId) {
    if (trainerId != kUpMarco) return {};
    const auto offering = [](const char* id, const char* title, const char* description, double price, const char* interval) {
        return QJsonObject{{"id", id}, {"title", title}, {"description", description}, {"price", price}, {"interval", interval}};
    };
    return {offering("off-marco-1", "Coaching online", "Scheda aggiornata ogni mese e chat diretta con Marco.", 49, "monthly"),
            offering("off-marco-2", "Percorso forza 12 settimane", "Tre blocchi da quattro settimane con test dei massimali.", 129.5,
                     "trimester"),
            offering("off-marco-3", "Coaching annuale", "Programmazione completa, due check-in al mese e analisi video.", 490,
                     "yearly")};
}

// An unknown id gives an empty object, which is the sign for "no such offering".
QJsonObject offeringById(const QString& id) {
    for (const QJsonValue& v : offeringsOf(kUpMarco))
        if (v.toObject().value(QLatin1String("id")).toString() == id) return v.toObject();
    return {};
}

QJsonObject profileJson(FakeGym& gym, const ProfileStore& store, const QString& viewer, const QString& id) {
    const PersonView p = personView(gym, id);
    const bool self = viewer == id;
    const bool blocked = gym.chat().hasBlocked(viewer, id);
    // Counted from the very list that followPage serves, so the number on the page agrees with the
    // people a client can scroll through.
    const int followers = int(followListOf(gym, id, true).size());
    const int following = int(followListOf(gym, id, false).size());
    QJsonObject out{{"id", p.id},
                    {"username", p.username},
                    {"name", textOrNull(p.name)},
                    {"bio", textOrNull(p.bio)},
                    {"profile_picture", textOrNull(p.picture)},
                    {"role", p.role},
                    {"follower_count", followers},
                    {"following_count", following},
                    {"is_following", demoFollows(gym, viewer, id)},
                    {"privacy_mode", id == kUpElena ? "private" : "public"},
                    {"is_friend", gym.chat().areFriends(viewer, id)},
                    {"is_self", self},
                    {"is_blocked_by_me", blocked},
                    {"is_muted_by_me", store.mutes.value(viewer).contains(id)},
                    {"is_restricted_by_me", store.restricts.value(viewer).contains(id)},
                    {"is_official", false}};
    if (!self) {
        // Inserting replaces a value already stored under the same key, so the chat's friendship
        // fields win over the ones set above. They are left out on the viewer's own page.
        const QJsonObject friendship = gym.chat().friendshipFields(viewer, id);
        for (auto it = friendship.constBegin(); it != friendship.constEnd(); ++it) out.insert(it.key(), it.value());
    }
    // The account's first gym takes precedence; a gym the fake does not know gives an empty name.
    // People without an account or without gyms fall back to the id prefix, so "g1-m2" lands in
    // g1, and generated people get no gym fields at all.
    if (const GymAccount* a = gym.accountById(id); a && !a->gymIds.isEmpty()) {
        const GymInfo* g = gym.gymById(a->gymIds.first());
        out.insert(QStringLiteral("gym_id"), a->gymIds.first());
        out.insert(QStringLiteral("gym_name"), g ? g->name : QString());
    } else if (id.startsWith(QLatin1String("g1-")) || id.startsWith(QLatin1String("g2-"))) {
        const bool milano = id.startsWith(QLatin1String("g1-"));
        out.insert(QStringLiteral("gym_id"), milano ? "g1" : "g2");
        out.insert(QStringLiteral("gym_name"), milano ? "Movara Fitness Milano" : "Movara Fitness Torino");
    }
    // Luca's plan has lapsed: his gym stays off his page.
    out.insert(QStringLiteral("has_active_gym_subscription"), id != kUpLuca);
    // Somebody the viewer has blocked shows no posts, and post_count follows from the array, so it
    // drops to 0 as well. Only the viewer's own block is looked at here, not one in the other
    // direction.
    const QJsonArray posts = blocked ? QJsonArray() : demoPostsOf(gym, id, viewer);
    out.insert(QStringLiteral("posts"), posts);
    out.insert(QStringLiteral("post_count"), int(posts.size()));
    if (p.role == QLatin1String("trainer") && id == kUpMarco) out.insert(QStringLiteral("trainer"), trainerRecord());
    return out;
}

// A missing, non-numeric, zero or negative limit gives the default of 50, and larger values are
// capped: "20" stays 20, "0" becomes 50, "500" becomes 100.
int limitOf(const GymCall& call) {
    bool ok = false;
    const int n = call.request.queryValue(QStringLiteral("limit")).value_or(QString()).toInt(&ok);
    return ok && n > 0 ? std::min(n, 100) : 50;
}

// Serves one page of a follow list. The cursor is a plain position in the list, which is built
// anew for each request. With 130 people and a limit of 50, the pages start at 0, 50 and 100; the
// last holds 30 and has a null next_cursor.
QJsonObject followPage(FakeGym& gym, const GymCall& call, bool followers) {
    const QString viewer = viewerIdOf(call);
    const QStringList all = followListOf(gym, call.param("id"), followers);
    bool ok = false;
    // toInt sets ok here, so ok may only be read after this line. A negative cursor is raised to
    // 0, and a missing or unreadable one starts the list from the top.
    const int from = std::max(0, call.request.queryValue(QStringLiteral("cursor")).value_or(QString()).toInt(&ok));
    const int start = ok ? from : 0;
    const int limit = limitOf(call);
    QJsonArray items;
    for (int i = start; i < all.size() && i < start + limit; ++i) {
        const PersonView p = personView(gym, all.at(i));
        items.append(QJsonObject{{"id", p.id},
                                 {"username", p.username},
                                 {"name", textOrNull(p.name)},
                                 {"profile_picture", textOrNull(p.picture)},
                                 {"bio", textOrNull(p.bio)},
                                 {"is_following", demoFollows(gym, viewer, p.id)},
                                 {"is_self", p.id == viewer}});
    }
    const bool more = start + limit < all.size();
    return {{"items", items}, {"next_cursor", more ? QJsonValue(QString::number(start + limit)) : QJsonValue()}, {"has_more", more}};
}

// Details for the items listed in trainerRecord. The kind and the id must belong together: asking
// for "split" with a workout's id finds nothing. The empty object returned then is what the route
// turns into a 404.
QJsonObject showcaseDetail(const QString& kind, const QString& id) {
    if (kind == QLatin1String("split") && id == QLatin1String("sc-split-1")) {
        const auto day = [](const char* label, const char* title, QJsonArray exercises) {
            // A day is a rest day exactly when it has no exercises, as Mercoledì below, so the
            // flag cannot disagree with the list.
            return QJsonObject{{"day_label", label}, {"workout_title", title}, {"is_rest", exercises.isEmpty()}, {"exercises", exercises}};
        };
        const auto ex = [](const char* name, int sets, const char* reps) {
            return QJsonObject{{"name", name}, {"sets", sets}, {"reps", reps}};
        };
        return {{"name", "Forza 4 giorni"},
                {"days", QJsonArray{day("Lunedì", "Spinta", {ex("Panca piana", 5, "5"), ex("Military press", 4, "6")}),
                                    day("Martedì", "Gambe", {ex("Squat", 5, "5"), ex("Stacco rumeno", 4, "8")}),
                                    day("Mercoledì", "Riposo", {}),
                                    day("Giovedì", "Tirata", {ex("Stacco da terra", 5, "3"), ex("Trazioni", 4, "6")}),
                                    day("Venerdì", "Full body", {ex("Front squat", 4, "6"), ex("Rematore", 4, "8")})}}};
    }
    if (kind == QLatin1String("workout") && (id == QLatin1String("sc-wk-1") || id == QLatin1String("sc-wk-2"))) {
        const bool bells = id == QLatin1String("sc-wk-1");
        const auto ex = [](const char* name, int sets, const char* reps) {
            return QJsonObject{{"name", name}, {"sets", sets}, {"reps", reps}};
        };
        return {{"title", bells ? "Full body kettlebell" : "Core e mobilità"},
                {"duration", bells ? 45 : 30},
                {"difficulty", bells ? "Intermedio" : "Principiante"},
                {"exercises", bells ? QJsonArray{ex("Swing", 5, "15"), ex("Goblet squat", 4, "10"), ex("Clean & press", 4, "6")}
                                    : QJsonArray{ex("Dead bug", 3, "12"), ex("Bird dog", 3, "10"), ex("90/90", 3, "8")}}};
    }
    return {};
}

// The people behind Marco's client figures, in three groups. Somebody may be in several of them:
// Giulia is in all three.
QJsonObject statMembers(FakeGym& gym) {
    const auto member = [&gym](const QString& id) {
        const PersonView p = personView(gym, id);
        return QJsonObject{{"id", p.id}, {"name", p.name}, {"username", p.username}, {"profile_picture", textOrNull(p.picture)}};
    };
    QJsonArray current{member(kUpGiulia), member(QStringLiteral("g1-m1"))};
    QJsonArray trained{member(kUpGiulia), member(QStringLiteral("g1-m1")), member(kUpLuca)};
    // Takes each fifth fan from the start, fan-001, fan-006 and so on to fan-026, which brings
    // this group to nine people.
    for (int i = 0; i < 6; ++i) trained.append(member(fans().at(i * 5).id));
    QJsonArray active{member(kUpGiulia)};
    // A member without a display name: the username stands in.
    active.append(QJsonObject{{"id", fans().at(3).id}, {"name", ""}, {"username", fans().at(3).username}});
    return {{"attuali", current}, {"allenati", trained}, {"attivi", active}};
}

}  // namespace user_profiles_demo

// For tests: a copy of the reports sent so far, oldest first. The result is empty when the routes
// were never added to this gym or its store is gone.
QList<QJsonObject> userReports(const FakeGym& gym) {
    const user_profiles_demo::ProfileStorePtr s = user_profiles_demo::profileStores().value(&gym).lock();
    return s ? s->reports : QList<QJsonObject>();
}

// Forgets everything the viewer bought here, cancelled plans included, so the same offerings no
// longer count as running. Other viewers' purchases stay, and so do plans that come from the
// earlier subscriptions route.
void endTrainerPlans(FakeGym& gym, const QString& viewer) {
    const user_profiles_demo::ProfileStorePtr s = user_profiles_demo::profileStores().value(&gym).lock();
    if (!s) return;
    s->purchases.removeIf([&](const user_profiles_demo::Purchase& p) { return p.viewer == viewer; });
}

void addUserProfileRoutes(FakeGym& gym) {
    using namespace user_profiles_demo;
    // Each call makes a fresh store. Inserting it replaces an entry left under the same address,
    // so a new gym does not pick up the state of one that lived there before.
    const ProfileStorePtr s = std::make_shared<ProfileStore>();
    profileStores().insert(&gym, s);
    // The demo client follows Elena (private, not a friend) and has muted and restricted Luca.
    setDemoFollow(gym, kUpGiulia, kUpElena, true);
    s->mutes[kUpGiulia].insert(kUpLuca);
    s->restricts[kUpGiulia].insert(kUpLuca);

    // Handlers capture the gym as a plain pointer, so they must not outlive it; the store is
    // shared and lives as long as a handler holds it.
    FakeGym* g = &gym;
    gym.route("GET", "/api/users/:id/profile", [g, s](const GymCall& call) {
        const QString who = call.param("id");
        if (!knowsPerson(*g, who)) return Reply::detail(404, QStringLiteral("Utente non trovato"));
        return Reply::json(profileJson(*g, *s, viewerIdOf(call), who));
    });
    for (const bool followers : {true, false}) {
        gym.route("GET", followers ? "/api/users/:id/followers" : "/api/users/:id/following", [g, followers](const GymCall& call) {
            if (!knowsPerson(*g, call.param("id"))) return Reply::detail(404, QStringLiteral("Utente non trovato"));
            return Reply::json(followPage(*g, call, followers));
        });
    }
    // Following a generated member is kept here; every other follow goes to the community's route.
    for (const char* method : {"POST", "DELETE"}) {
        const bool follow = QLatin1String(method) == QLatin1String("POST");
        // Has to be fetched before the new route is registered, because the new handler keeps it
        // by value. If no follow route exists yet, it is empty and the fallback is a 404.
        const FakeGym::RouteHandler earlier = gym.routeHandler(QString::fromLatin1(method), QStringLiteral("/api/users/:id/follow"));
        gym.route(method, "/api/users/:id/follow", [g, follow, earlier](const GymCall& call) {
            const QString target = call.param("id");
            // Elena is handled here along with the crowd. For both, repeating a follow or unfollow
            // gives the same answer, since the reply states the requested state.
            if (!fanById(target) && target != kUpElena) return earlier ? earlier(call) : Reply::detail(404, QStringLiteral("Utente non trovato"));
            setDemoFollow(*g, viewerIdOf(call), target, follow);
            return Reply::json(QJsonObject{{"following", follow}});
        });
    }
    for (const char* method : {"POST", "DELETE"}) {
        const bool on = QLatin1String(method) == QLatin1String("POST");
        for (const bool mute : {true, false}) {
            gym.route(method, mute ? "/api/users/:id/mute" : "/api/users/:id/restrict", [g, s, on, mute](const GymCall& call) {
                const QString who = call.param("id");
                const QString me = viewerIdOf(call);
                // Checked before the person is looked up, so acting on oneself is a 400 whether or
                // not the id is known.
                if (who == me) return Reply::detail(400, mute ? QStringLiteral("Non puoi silenziare te stesso")
                                                               : QStringLiteral("Non puoi limitare te stesso"));
                if (!knowsPerson(*g, who)) return Reply::detail(404, QStringLiteral("Utente non trovato"));
                // The subscript creates an empty set for a viewer who has none yet, so a first
                // mute needs no setup. Adding twice or removing somebody absent changes nothing
                // and still succeeds.
                QSet<QString>& set = mute ? s->mutes[me] : s->restricts[me];
                if (on) {
                    set.insert(who);
                } else {
                    set.remove(who);
                }
                return Reply::json(QJsonObject{{mute ? "muted" : "restricted", on}});
            });
        }
    }
    gym.route("POST", "/api/users/:id/report", [g, s](const GymCall& call) {
        static const QStringList reasons{"spam", "harassment", "hate_speech", "nudity", "violence", "impersonation", "other"};
        const QString who = call.param("id");
        const QString reason = call.request.jsonObject().value(QLatin1String("reason")).toString();
        // A missing reason reads as an empty string and fails here too. The reason is judged
        // before the person, so a bad reason for an unknown person is a 422, not a 404.
        if (!reasons.contains(reason)) return Reply::detail(422, QStringLiteral("Motivo non valido"));
        if (!knowsPerson(*g, who)) return Reply::detail(404, QStringLiteral("Utente non trovato"));
        // Each accepted report is appended, so the same viewer reporting the same person twice
        // leaves two entries.
        s->reports.append(QJsonObject{{"reporter", viewerIdOf(call)}, {"user_id", who}, {"reason", reason}});
        return Reply::json(QJsonObject{{"ok", true}}, 201);
    });
    gym.route("GET", "/api/community/users/:id/showcased-mentions", [g](const GymCall& call) {
        return Reply::json(QJsonObject{{"posts", demoPostsMentioning(*g, call.param("id"), viewerIdOf(call))}});
    });
    gym.route("POST", "/api/messages/conversations/open", [g](const GymCall& call) {
        const QString other = call.request.jsonObject().value(QLatin1String("user_id")).toString();
        const QString me = viewerIdOf(call);
        if (other.isEmpty() || other == me) return Reply::detail(400, QStringLiteral("Destinatario non valido"));
        if (!knowsPerson(*g, other)) return Reply::detail(404, QStringLiteral("Utente non trovato"));
        // A block in either direction stops the conversation. The check comes before
        // conversationBetween, so a refused request never asks the chat for a conversation.
        if (g->chat().hasBlocked(other, me) || g->chat().hasBlocked(me, other))
            return Reply::detail(403, QStringLiteral("Non puoi scrivere a questa persona"));
        const PersonView p = personView(*g, other);
        return Reply::json(QJsonObject{{"id", g->chat().conversationBetween(me, other)},
                                       {"other_user_id", p.id},
                                       {"other_username", p.username},
                                       {"other_name", p.name},
                                       {"other_user_name", p.name},
                                       {"other_user_profile_picture", textOrNull(p.picture)}});
    });
    gym.route("GET", "/api/trainers/:id/offerings", [](const GymCall& call) { return Reply::json(offeringsOf(call.param("id"))); });
    // The trainer's settings keep the showcase when they are in the demo.
    if (!gym.hasRoute(QStringLiteral("GET"), QStringLiteral("/api/trainers/:id/showcase")))
        gym.route("GET", "/api/trainers/:id/showcase", [](const GymCall& call) {
            const QJsonArray items =
                call.param("id") == kUpMarco ? trainerRecord().value(QLatin1String("showcase")).toArray() : QJsonArray();
            return Reply::json(QJsonObject{{"items", items}});
        });
    gym.route("GET", "/api/trainers/:id/showcase/:kind/:item", [](const GymCall& call) {
        const QJsonObject detail = call.param("id") == kUpMarco ? showcaseDetail(call.param("kind"), call.param("item")) : QJsonObject();
        if (detail.isEmpty()) return Reply::detail(404, QStringLiteral("Programma non trovato"));
        return Reply::json(detail);
    });
    gym.route("GET", "/api/trainer/client-stats-members", [g](const GymCall& call) {
        // Everyone but Marco gets the same three keys with empty lists, not an error, so a client
        // can read the reply the same way.
        if (viewerIdOf(call) != kUpMarco) return Reply::json(QJsonObject{{"attuali", QJsonArray()}, {"allenati", QJsonArray()}, {"attivi", QJsonArray()}});
        return Reply::json(statMembers(*g));
    });
    // Plan purchases: paid on the checkout page, the plan runs from then on.
    PlanCheckoutCatalogue catalogue;
    // The callbacks must be filled in before the catalogue is handed to addPlanCheckoutRoutes
    // below.
    catalogue.offering = [](const QString& id) { return offeringById(id); };
    // A plan runs as long as an uncancelled purchase of it exists; the date plays no part. A
    // cancelled plan counts as not running, although it is still listed.
    catalogue.running = [s](const QString& viewer, const QString& offering) {
        for (const Purchase& p : std::as_const(s->purchases))
            if (p.viewer == viewer && p.offeringId == offering && !p.cancelled) return true;
        return false;
    };
    catalogue.onPaid = [s](const PlanCheckoutSession& paid) {
        // The payment time comes from the program clock, the same one the subscriptions route
        // compares against, so a test that moves the clock affects both alike.
        s->purchases.append({QStringLiteral("ts-%1").arg(s->nextSubscription++), paid.viewer, paid.offeringId, core::currentDateTimeUtc()});
    };
    addPlanCheckoutRoutes(gym, catalogue);
    const FakeGym::RouteHandler earlierSubs = gym.routeHandler(QStringLiteral("GET"), QStringLiteral("/api/client/trainer-subscriptions"));
    gym.route("GET", "/api/client/trainer-subscriptions", [s, earlierSubs](const GymCall& call) {
        // Plans known to the earlier route come first and the ones bought here are added after
        // them. A body that is not a JSON array counts as no plans.
        QJsonArray out = earlierSubs ? QJsonDocument::fromJson(earlierSubs(call).body).array() : QJsonArray();
        const QDateTime now = core::currentDateTimeUtc();
        QSet<QString> seen;
        for (const Purchase& p : std::as_const(s->purchases)) {
            // Skips other viewers' purchases and those paid later than the program's current time,
            // which happens once the clock is set back. Each offering is listed once, by the first
            // purchase that passes.
            if (p.viewer != viewerIdOf(call) || p.paidAt > now || seen.contains(p.offeringId)) continue;
            seen.insert(p.offeringId);
            const QJsonObject o = offeringById(p.offeringId);
            out.append(QJsonObject{{"id", p.id},
                                   {"offering_id", p.offeringId},
                                   {"offering_title", o.value(QLatin1String("title"))},
                                   {"trainer_username", "demo.trainer"},
                                   {"price_at_purchase", o.value(QLatin1String("price"))},
                                   {"interval", o.value(QLatin1String("interval"))},
                                   {"current_period_end", p.paidAt.addDays(30).toString(Qt::ISODate)},
                                   {"cancel_at_period_end", p.cancelled}});
        }
        return Reply::json(out);
    });
    // Cancelling and resuming a plan bought here; the earlier routes know the rest.
    const auto purchaseOf = [s](const GymCall& call) -> Purchase* {
        for (Purchase& p : s->purchases)
            if (p.id == call.param("id") && p.viewer == viewerIdOf(call)) return &p;
        return nullptr;
    };
    const FakeGym::RouteHandler earlierCancel =
        gym.routeHandler(QStringLiteral("DELETE"), QStringLiteral("/api/client/trainer-subscriptions/:id"));
    gym.route("DELETE", "/api/client/trainer-subscriptions/:id", [purchaseOf, earlierCancel](const GymCall& call) {
        Purchase* p = purchaseOf(call);
        if (!p) return earlierCancel ? earlierCancel(call) : Reply::detail(404, QStringLiteral("Iscrizione non trovata"));
        // The plan stays listed with cancel_at_period_end set, and cancelling again gives the same
        // empty reply.
        p->cancelled = true;
        return Reply::empty();
    });
    const FakeGym::RouteHandler earlierResume =
        gym.routeHandler(QStringLiteral("POST"), QStringLiteral("/api/client/trainer-subscriptions/:id/resume"));
    gym.route("POST", "/api/client/trainer-subscriptions/:id/resume", [purchaseOf, earlierResume](const GymCall& call) {
        Purchase* p = purchaseOf(call);
        if (!p) return earlierResume ? earlierResume(call) : Reply::detail(404, QStringLiteral("Iscrizione non trovata"));
        // Only a cancelled plan can be resumed; one that is still active answers 409 and is left
        // as it was.
        if (!p->cancelled) return Reply::detail(409, QStringLiteral("Il piano è già attivo"));
        p->cancelled = false;
        return Reply::json(QJsonObject{{"status", "active"}});
    });
}

}  // namespace fake
