#pragma once
// The in-memory gym behind the fake backend: accounts of every role, their
// sessions, and a route table of the endpoints it answers. Nothing here is
// persistent; each FakeBackend owns one gym.
//
// Adding an endpoint:
//
//     gym.route("GET", "/api/gyms/:gymId/classes", [&](const fake::GymCall& call) {
//         return fake::Reply::json(classesOf(call.param("gymId")));
//     });
//
// Routes are signed-in by default: the gym answers 401 before the handler
// runs unless the request carries a valid bearer token (call.account is then
// set). Pass GymAccess::open for routes that need no session.

#include "support/fake_backend.h"

#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace fake {

class FakeChat;
struct WorkoutCompletions;
class DietStore;
class ClientWorkoutStore;
class FakeCoach;
class GymWorld;

struct GymInfo {
    QString id;
    QString name;
    std::optional<QString> logo;  // URL; null in JSON when unset

    QJsonObject toJson() const;
};

struct GymAccount {
    QString userId;
    QString username;
    QString password;
    QString role;  // "client", "trainer", "nutritionist", "staff", "owner"
    QString email;
    QString firstName;
    QString lastName;
    QStringList gymIds;  // ids of GymInfo entries
    bool mustChangePassword = false;
    bool emailVerified = true;
    std::optional<QString> accountId;
    int unreadNotifications = 0;
    // A registered trainer, nutritionist or staff member waits for approval:
    // the login answers 403 until then.
    bool approved = true;
    // What the client's own settings change (kept for the run).
    std::optional<QString> bio;
    QString exerciseVideoSource = QStringLiteral("trainer");
    QString privacyMode = QStringLiteral("public");
    std::optional<QString> profilePicture;  // the public address of the stored picture

    QString fullName() const { return QString(firstName + QLatin1Char(' ') + lastName).trimmed(); }
};

// A sign-in handed out by the gym.
struct GymSession {
    QString accessToken;    // "tok_" + 32 hex digits
    QString supabaseToken;  // "rt_" + 32 hex digits
};

// One username, role and password of the demo data (the README lists them).
struct DemoLogin {
    QString username;
    QString role;
    QString password;
};

enum class GymAccess { open, signedIn };

// What a route handler gets: the request, the ":param" values of its pattern,
// and the signed-in account (signed-in routes always have one; open routes
// have one when the request carries a valid token).
struct GymCall {
    const RecordedRequest& request;
    QHash<QString, QString> params;
    const GymAccount* account = nullptr;
    QString token;

    QString param(const QString& name) const { return params.value(name); }
};

class FakeGym {
public:
    using RouteHandler = std::function<Reply(const GymCall&)>;

    FakeGym();
    ~FakeGym();

    // The answer for request, or nullopt when no route matches (the backend then answers 404).
    std::optional<Reply> handle(const RecordedRequest& request);

    // Registers an endpoint. pattern is a decoded path whose segments may be
    // ":name" placeholders ("/api/bookings/:id"); method is upper case or "*".
    // A later route for the same method and pattern replaces the earlier one.
    void route(const QString& method, const QString& pattern, RouteHandler handler,
               GymAccess access = GymAccess::signedIn);
    // Every registered route as "METHOD pattern", in the order they were added.
    QStringList routePatterns() const;
    // Whether a route for exactly this method and pattern is registered.
    bool hasRoute(const QString& method, const QString& pattern) const;
    // The handler registered for exactly this method and pattern (a route
    // that adds to one registered before calls it for what it does not know).
    RouteHandler routeHandler(const QString& method, const QString& pattern) const;

    // Gyms and accounts.
    // Pointers and references stay valid for the life of the gym.
    GymInfo& addGym(const GymInfo& gym);  // replaces one with the same id
    GymInfo* gymById(const QString& id);
    QList<GymInfo> gyms() const;
    GymAccount& addAccount(const GymAccount& account);  // replaces one with the same username
    GymAccount* account(const QString& username);
    GymAccount* accountById(const QString& userId);
    QList<GymAccount> accounts() const;
    // The "gyms" array of an account: [{"id", "name", "logo"}].
    QJsonArray gymsJson(const GymAccount& account) const;

    // Sessions.
    // Signs username in as the login endpoint does; nullopt for an unknown user.
    std::optional<GymSession> signIn(const QString& username);
    // The access token of a fresh sign-in (empty for an unknown user).
    QString issueToken(const QString& username);
    // The token stops working ("Not authenticated").
    void revokeToken(const QString& token);
    // A new sign-in of username elsewhere: returns its token; every earlier
    // token of the account answers 401 "session_taken_over" from now on.
    QString takeOverSession(const QString& username);
    // The account a still valid token belongs to (nullptr otherwise).
    const GymAccount* accountForToken(const QString& token) const;
    // The account whose sign-in handed out this realtime token (nullptr otherwise).
    const GymAccount* accountForRealtimeToken(const QString& token) const;

    // Sign-in helpers of the registration, invite, link and social routes.
    // A trainer invite code for gymId, good for one accept-trainer-invite.
    QString createTrainerInvite(const QString& gymId);
    // A one-time sign-in token for username, good for one exchange-one-time-token.
    QString mintOneTimeToken(const QString& username);
    // Links a social identity ("apple" or "google", subject) to an account, so
    // that its identity token signs that account in. The social routes take
    // identity tokens of the form "fake-apple:<subject>:<email>" (Google:
    // "fake-google:…"); the e-mail may be empty.
    void linkSocialIdentity(const QString& provider, const QString& subject, const QString& username);
    // The body of a successful sign-in of account with a fresh session (as the login answers).
    QJsonObject signInReply(const GymAccount& account);

    // Demo data: two gyms and one account of each role (password "demo1234").
    void loadDemoData();
    // What the workout completion routes saved (empty before loadDemoData).
    const WorkoutCompletions& workoutCompletions() const;

    // The gym's calendar day: the program clock's (a test's virtual clock)
    // unless a test sets one; routes that date their data, such as the diet
    // store's, read it. Setting it starts the diet store's demo data afresh
    // around that day.
    QDate today() const;
    void setToday(const QDate& date);
    // The clients' weekly meal plans, diet logs and saved plans.
    DietStore& dietStore();
    // The clients' own workouts and splits (none before the client routes are added).
    ClientWorkoutStore* clientWorkouts() const { return m_clientWorkouts.get(); }
    void setClientWorkouts(std::shared_ptr<ClientWorkoutStore> store) { m_clientWorkouts = std::move(store); }
    // The scripted AI coach and its threads (always there).
    FakeCoach& coach();
    static QList<DemoLogin> demoLogins();
    // The chat: conversations, messages, receipts and requests (fake_chat.h).
    FakeChat& chat();
    // The demo world: each demo gym's members, team, plans, offers,
    // appointments and payments, which every route reads (fake_gym_world.h).
    GymWorld& world();
    // Live frames to a user's websocket connections (how many got it), set
    // by the backend; 0 while none is set.
    void setFrameLink(std::function<int(const QString& userId, const QJsonObject& frame)> sendFrame);
    int sendFrameToUser(const QString& userId, const QJsonObject& frame) const;
    // Row changes the hosted database's realtime channels announce (set by
    // the backend; nothing is announced while none is set).
    void setRowChangeLink(std::function<void(const QString& table, const QString& event, const QJsonObject& record)> link);
    void announceRowChange(const QString& table, const QString& event, const QJsonObject& record) const;

private:
    struct Route {
        QString method;
        QStringList segments;  // pattern split on '/'
        RouteHandler handler;
        GymAccess access;
    };
    struct TokenState {
        QString userId;
        bool revoked = false;
        bool takenOver = false;
    };

    void addBuiltInRoutes();
    void addSignInRoutes();
    Reply unauthorized(const QString& token) const;
    Reply socialRegister(const GymCall& call, const QString& provider);
    // The owning account behind a signed-in identity (the account itself, or the brand account of a gym identity).
    GymAccount* owningAccount(const GymAccount& identity);
    // The identity an owner acts as in one of their gyms (made on first use).
    GymAccount& gymIdentity(const GymAccount& owner, const QString& gymId);
    GymAccount* accountByEmail(const QString& email);
    // A gym code names a gym by its id (letter case ignored).
    GymInfo* gymForCode(const QString& code);

    QList<Route> m_routes;
    std::vector<std::unique_ptr<GymInfo>> m_gyms;
    std::vector<std::unique_ptr<GymAccount>> m_accounts;
    QHash<QString, TokenState> m_tokens;
    QHash<QString, QString> m_trainerInvites;    // code -> gym id
    QHash<QString, QString> m_oneTimeTokens;     // token -> username
    QHash<QString, QString> m_socialIdentities;  // provider + ":" + subject -> user id
    std::unique_ptr<FakeChat> m_chat;
    std::unique_ptr<GymWorld> m_world;
    std::shared_ptr<WorkoutCompletions> m_workoutCompletions;
    std::optional<QDate> m_today;
    std::shared_ptr<DietStore> m_diet;
    std::shared_ptr<ClientWorkoutStore> m_clientWorkouts;
    std::shared_ptr<FakeCoach> m_coach;
    std::function<int(const QString&, const QJsonObject&)> m_frameLink;
    std::function<void(const QString&, const QString&, const QJsonObject&)> m_rowChangeLink;
    QHash<QString, QString> m_realtimeTokens;  // realtime token -> user id
};

}  // namespace fake
