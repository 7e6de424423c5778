// The people of the community on the fake backend: a user by username
// (also the trainer's handle in posts), the discover tab's trainers,
// nutritionists and athletes or its gyms for a query (with the friends who
// train there), the user search, and follows.
#include "support/fake_community_demo.h"
#include "support/fake_gym_world.h"

#include "support/fake_community_data.h"
#include "support/fake_demo_media.h"

#include <QJsonArray>
#include <QJsonObject>

namespace fake::community_demo {

// The people the discover tab suggests and the search finds.
struct Person {
    Author who;
    // The count before the viewer's own follow, which personJson adds.
    int followers = 0;
    QString bio;
    // Compared with a DiscoverGym name to find friends, so the two must be spelled exactly alike.
    QString gymName;
};

// Built once on the first call and shared from then on. Its order is the order of the discover
// lists and the search hits, so a search limit cuts off people at the end. People without an
// avatar get a null picture.
const QList<Person>& discoverPeople() {
    static const QList<Person> all{
        {kMarco, 1240, "Personal trainer, forza e ipertrofia. Coach di sala a Milano.", "Movara Fitness Milano"},
        {{"t-201", "chiara.coach", "Chiara Esposito", {}, "trainer"}, 860, "Functional training e mobilità.", "Movara Fitness Milano"},
        {{"t-202", "davide.pt", "Davide Romano", {}, "trainer"}, 999, "Preparazione atletica per runner.", "Movara Fitness Torino"},
        {kFrancesca, 540, "Nutrizionista sportiva: piani semplici, risultati veri.", "Movara Fitness Milano"},
        {kSara, 312, "Sala pesi alle 6:30, poi ufficio.", "Movara Fitness Milano"},
        {kLuca, 128, "Runner della domenica, mezza maratona a marzo.", "Movara Fitness Milano"},
        {kElena, 2310, "Powerlifting, 110 kg di stacco.", "Movara Fitness Torino"},
        {kGiulia, 96, "Squat, yoga e tanta costanza.", "Movara Fitness Milano"},
    };
    return all;
}

QJsonObject personJson(const CommunityState& s, const Person& p, const QString& viewer) {
    // The follower number depends on who asks: a trainer with 999 shows 1000 to a viewer who
    // follows and 999 to the rest.
    const bool following = s.follows.value(viewer).contains(p.who.id);
    return {{"id", p.who.id},
            {"username", p.who.username},
            {"name", p.who.name},
            {"profile_picture", p.who.avatar.isEmpty() ? QJsonValue() : QJsonValue(demoMediaPath(p.who.avatar))},
            {"role", p.who.role},
            {"bio", p.bio},
            {"gym_name", p.gymName},
            {"follower_count", p.followers + (following ? 1 : 0)},
            {"is_following", following},
            {"is_blocked_by_me", false}};
}

struct DiscoverGym {
    // Must name a gym of the demo world, as the discover route looks up the address and the member
    // count there under this id.
    const char* id;
    const char* name;
    const char* city;
    const char* address;
    int members;
    // An empty text, not a null pointer, means no logo, because the route reads its first
    // character to decide.
    const char* logo;
};

const QList<DiscoverGym>& discoverGyms() {
    static const QList<DiscoverGym> all{
        {"g1", "Movara Fitness Milano", "Milano", "", 0, "avatar-gym-milano.jpg"},
        {"g2", "Movara Fitness Torino", "Torino", "", 0, "avatar-gym-torino.jpg"},
        {"g3", "Movara Fitness Bologna", "Bologna", "", 0, ""},
    };
    return all;
}

void addCommunityPeopleRoutes(FakeGym& gym, const StatePtr& s) {
    gym.route("GET", "/api/client/user-by-username/:username", [&gym](const GymCall& call) {
        // Lowercased because the names it is compared with are in lower case, so "Demo.Client" is
        // found as well.
        QString name = call.param("username").toLower();
        // The demo trainer's handle in posts.
        if (name == QLatin1String("marco_pt")) name = kMarco.username;
        // Accounts of the gym come first, and the fixed authors answer only for a name without an
        // account, such as a gym's own handle that nobody signs in with.
        if (const GymAccount* a = gym.account(name))
            return Reply::json(QJsonObject{{"id", a->userId}, {"username", a->username}, {"name", a->fullName()}, {"role", a->role}});
        for (const Author& a : knownAuthors())
            if (a.username == name)
                return Reply::json(QJsonObject{{"id", a.id}, {"username", a.username}, {"name", a.name}, {"role", a.role}});
        return Reply::detail(404, QStringLiteral("Utente non trovato"));
    });
    gym.route("GET", "/api/client/discover", [&gym, s](const GymCall& call) {
        const QString viewer = viewerOf(call);
        // A query of spaces is empty after trimming and gives the people lists. The two answers
        // have different keys: "gyms" with a query, otherwise "trainers", "nutritionists" and
        // "athletes".
        const QString q = call.request.queryValue(QStringLiteral("q")).value_or(QString()).trimmed().toLower();
        if (!q.isEmpty()) {
            QJsonArray gyms;
            for (const DiscoverGym& g : discoverGyms()) {
                const QString name = QString::fromUtf8(g.name);
                const QString city = QString::fromUtf8(g.city);
                // A part of the name or of the city is enough: "tor" finds the Torino gym,
                // "movara" finds the three of them.
                if (!name.toLower().contains(q) && !city.toLower().contains(q)) continue;
                // Friends here: the people the viewer follows who train there.
                QJsonArray friendNames;
                // Friends are named by the part before the first space. A viewer who follows Sara
                // Conti and Luca Moretti sees "Sara" and "Luca" on the Milano gym and a
                // "friends_here" of 2.
                for (const Person& p : discoverPeople())
                    if (s->follows.value(viewer).contains(p.who.id) && p.gymName == name)
                        friendNames.append(p.who.name.section(QLatin1Char(' '), 0, 0));
                gyms.append(QJsonObject{{"id", g.id},
                                        {"name", name},
                                        {"city", city},
                                        // The gym's address and members in the demo world.
                                        {"address", gym.world().gym(QString::fromLatin1(g.id)).address},
                                        {"member_count", gym.world().gym(QString::fromLatin1(g.id)).regularMembers},
                                        {"logo", *g.logo ? QJsonValue(demoMediaPath(QString::fromLatin1(g.logo))) : QJsonValue()},
                                        {"friends_here", int(friendNames.size())},
                                        {"friend_names", friendNames}});
            }
            return Reply::json(QJsonObject{{"gyms", gyms}});
        }
        QJsonArray trainers, nutritionists, athletes;
        for (const Person& p : discoverPeople()) {
            // The viewer is left out, so nobody is offered their own profile to follow.
            if (p.who.id == viewer) continue;
            const QJsonObject person = personJson(*s, p, viewer);
            if (p.who.role == QLatin1String("trainer")) {
                trainers.append(person);
            } else if (p.who.role == QLatin1String("nutritionist")) {
                nutritionists.append(person);
            } else {
                // Takes the roles not named above, which in this list are the clients.
                athletes.append(person);
            }
        }
        return Reply::json(QJsonObject{{"trainers", trainers}, {"nutritionists", nutritionists}, {"athletes", athletes}});
    });
    gym.route("GET", "/api/client/search-users", [s](const GymCall& call) {
        const QString q = call.request.queryValue(QStringLiteral("q")).value_or(QString()).trimmed().toLower();
        const int limit = queryInt(call, "limit", 20, 50);
        QJsonArray users;
        // An empty text is contained in every name, so without this test a blank search would
        // return people instead of an empty array.
        if (q.size() >= 1)
            for (const Person& p : discoverPeople()) {
                if (p.who.id == viewerOf(call) || users.size() >= limit) continue;
                // The usernames in the list are already in lower case; the names are not and are
                // lowered for the comparison.
                if (p.who.username.contains(q) || p.who.name.toLower().contains(q))
                    users.append(personJson(*s, p, viewerOf(call)));
            }
        return Reply::json(users);
    });
    // One handler serves both methods. The flag is captured by value, so the POST route keeps true
    // and the DELETE route false after the loop has ended.
    for (const char* method : {"POST", "DELETE"}) {
        const bool follow = QLatin1String(method) == QLatin1String("POST");
        gym.route(method, "/api/users/:id/follow", [s, follow, &gym](const GymCall& call) {
            const QString target = call.param("id");
            if (target == viewerOf(call)) return Reply::detail(400, QStringLiteral("Non puoi seguire te stesso"));
            // Ids with a gym's member prefix are accepted without a lookup, so the follow works
            // for members who have neither an account nor an entry in discoverPeople.
            bool known = gym.accountById(target) || target.startsWith(QLatin1String("g1-")) ||
                         target.startsWith(QLatin1String("g2-"));
            // This is what makes a suggested trainer such as "t-201" known.
            for (const Person& p : discoverPeople()) known = known || p.who.id == target;
            // The gyms' community accounts are followed too.
            for (const Author& a : knownAuthors()) known = known || a.id == target;
            // Applies to DELETE as well, so unfollowing an unknown id is a 404 and not a silent
            // success.
            if (!known) return Reply::detail(404, QStringLiteral("Utente non trovato"));
            // The follows are sets: following twice keeps one entry, and removing someone not
            // followed changes nothing, with the same answer each time.
            if (follow) {
                s->follows[viewerOf(call)].insert(target);
            } else {
                s->follows[viewerOf(call)].remove(target);
            }
            return Reply::json(QJsonObject{{"following", follow}});
        });
    }
}

}  // namespace fake::community_demo
