/*
 * Holds the state of a pretend gym backend (gyms, accounts, sessions, invites, social links) and
 * answers requests against it. A request enters through handle(), which finds the first matching
 * route, resolves the bearer token to an account and calls the route's handler. The constructor
 * registers the built-in and sign-in routes; loadDemoData() adds the demo gyms, people and the
 * routes of the other modules, in an order that matters because later modules replace or wrap
 * earlier routes. Sessions are tokens that point at a user id, so handlers see the account as it
 * is at the time of each call. Live frames and row changes leave through two links that the owner
 * of the gym sets.
 */
#include "support/fake_gym.h"
#include "support/fake_day_pass.h"
#include "support/fake_enrolment.h"
#include "support/fake_team_calendar.h"
#include "support/fake_receipts_archive.h"

#include "support/fake_diet_data.h"

#include "core/clock.h"

#include "support/fake_account_data.h"
#include "support/fake_chat.h"
#include "support/fake_chat_groups_data.h"
#include "support/fake_client_data.h"
#include "support/fake_client_record.h"
#include "support/fake_coach.h"
#include "support/fake_facilities_calendar.h"
#include "support/fake_community_data.h"
#include "support/fake_user_profiles.h"
#include "support/fake_courses_calendar.h"
#include "support/fake_courses_data.h"
#include "support/fake_demo_media.h"
#include "support/fake_card_payments.h"
#include "support/fake_owner_devices.h"
#include "support/fake_owner_settings.h"
#include "support/fake_shift_planner.h"
#include "support/fake_spaces.h"
#include "support/fake_promo_offers.h"
#include "support/fake_desk_payments.h"
#include "support/fake_gate_access.h"
#include "support/fake_gym_membership.h"
#include "support/fake_gym_world.h"
#include "support/fake_gym_invites.h"
#include "support/fake_client_membership.h"
#include "support/fake_owner_data.h"
#include "support/fake_owner_products.h"
#include "support/fake_owner_team.h"
#include "support/fake_gym_editors.h"
#include "support/fake_gym_challenges.h"
#include "support/fake_plan_tools.h"
#include "support/fake_pro_requests.h"
#include "support/fake_trainer_data.h"
#include "support/fake_desk_data.h"
#include "support/fake_device_routes.h"
#include "support/fake_notifications.h"
#include "support/fake_uploads.h"
#include "support/fake_workout_session_data.h"
#include "support/fake_wire.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUuid>

namespace fake {

namespace {

// Sixteen random bytes written as 32 lower-case hex digits. Tokens, invite codes and filler
// passwords are all cut from this.
QString randomHex32() {
    quint32 words[4];
    QRandomGenerator::global()->fillRange(words);
    QByteArray bytes(reinterpret_cast<const char*>(words), sizeof(words));
    return QString::fromLatin1(bytes.toHex());
}

// The scheme is compared without regard to case, so "bearer abc" and "Bearer  abc" both give
// "abc". A missing header, another scheme or a bare "Bearer" gives an empty string, which handle()
// treats as no token at all.
QString bearerToken(const RecordedRequest& request) {
    const auto auth = request.header("authorization");
    if (!auth) return {};
    const QByteArray value = auth->trimmed();
    if (value.size() < 7 || value.left(7).toLower() != "bearer ") return {};
    return QString::fromLatin1(value.mid(7).trimmed());
}

// The first field of that name wins. nullopt means the field was not sent; a field sent empty
// comes back as an empty string and so counts as present.
std::optional<QString> formValue(const QList<QPair<QString, QString>>& fields, const QString& key) {
    for (const auto& f : fields)
        if (f.first == key) return f.second;
    return std::nullopt;
}

// A 422 whose "detail" is a list with one entry per missing name, located as ["body", name], so a
// client can tell which fields to mark.
Reply missingFields(const QStringList& names) {
    QJsonArray errors;
    for (const QString& name : names) {
        errors.append(QJsonObject{{"type", "missing"},
                                  {"loc", QJsonArray{"body", name}},
                                  {"msg", "Field required"},
                                  {"input", QJsonValue::Null}});
    }
    return Reply::json(QJsonObject{{"detail", errors}}, 422);
}

QJsonValue optionalText(const std::optional<QString>& v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); }

}  // namespace

// A gym without a logo still has the "logo" key, with null as its value.
QJsonObject GymInfo::toJson() const { return {{"id", id}, {"name", name}, {"logo", optionalText(logo)}}; }

// The route table is filled before the chat is built, and the chat receives the gym itself, so it
// finds the basic routes already in place.
FakeGym::FakeGym() {
    addBuiltInRoutes();
    addSignInRoutes();
    m_chat = std::make_unique<FakeChat>(*this);
}

// A date pinned with setToday() wins; otherwise the day follows the application clock, so moving
// that clock moves the gym's day too.
QDate FakeGym::today() const { return m_today.value_or(core::Clock::instance().now().date()); }

// The date is stored before the diet store restarts, so a store that asks today() during the
// restart gets the new day. A store not built yet is left unbuilt.
void FakeGym::setToday(const QDate& date) {
    m_today = date;
    if (m_diet) m_diet->restart();
}

// Built on first use and the same one from then on; the reference stays good as long as the gym
// does.
DietStore& FakeGym::dietStore() {
    if (!m_diet) m_diet = std::make_shared<DietStore>(*this);
    return *m_diet;
}

// A route with the same method and the same pattern is replaced where it stands, keeping its place
// in the search order. Parameter names are part of the pattern: "/a/:id" and "/a/:gymId" are two
// routes, and the one registered first answers both.
void FakeGym::route(const QString& method, const QString& pattern, RouteHandler handler, GymAccess access) {
    Route r{method.toUpper(), pattern.split(QLatin1Char('/')), std::move(handler), access};
    for (Route& existing : m_routes) {
        if (existing.method == r.method && existing.segments == r.segments) {
            existing = std::move(r);
            return;
        }
    }
    m_routes.append(std::move(r));
}

QStringList FakeGym::routePatterns() const {
    QStringList out;
    for (const Route& r : m_routes) out.append(r.method + QLatin1Char(' ') + r.segments.join(QLatin1Char('/')));
    return out;
}

bool FakeGym::hasRoute(const QString& method, const QString& pattern) const {
    const QString m = method.toUpper();
    const QStringList segments = pattern.split(QLatin1Char('/'));
    for (const Route& r : m_routes)
        if (r.method == m && r.segments == segments) return true;
    return false;
}

// Returns a copy of the handler, so a module can take the current one, register its own under the
// same pattern and still call the old one from inside it. The copy has to be taken before route()
// replaces the entry. With no such route the result is an empty function, which must not be
// called.
FakeGym::RouteHandler FakeGym::routeHandler(const QString& method, const QString& pattern) const {
    const QString m = method.toUpper();
    const QStringList segments = pattern.split(QLatin1Char('/'));
    for (const Route& r : m_routes)
        if (r.method == m && r.segments == segments) return r.handler;
    return {};
}

// Routes are tried in the order they were registered and the first match answers. nullopt means
// that no route matched, which leaves the reply to the caller.
std::optional<Reply> FakeGym::handle(const RecordedRequest& request) {
    const QStringList segments = wire::decodedSegments(request.target);
    const QString token = bearerToken(request);
    for (const Route& r : m_routes) {
        // A route registered for "*" takes any method. Route methods were upper-cased on
        // registration and the request's is compared as it came.
        if (r.method != QLatin1String("*") && r.method != request.method) continue;
        if (r.segments.size() != segments.size()) continue;
        QHash<QString, QString> params;
        bool match = true;
        // Compares segment by segment: "/api/owner/gyms/:gymId/switch" against
        // "/api/owner/gyms/g2/switch" binds gymId to "g2". An empty segment does not fill a
        // parameter; it falls to the literal comparison and fails there, so handlers can rely on a
        // bound parameter having text.
        for (qsizetype i = 0; i < segments.size() && match; ++i) {
            const QString& want = r.segments.at(i);
            if (want.startsWith(QLatin1Char(':')) && !segments.at(i).isEmpty())
                params.insert(want.mid(1), segments.at(i));
            else
                match = want == segments.at(i);
        }
        if (!match) continue;
        const GymAccount* account = token.isEmpty() ? nullptr : accountForToken(token);
        // Only signed-in routes are stopped here. An open route runs even with an unknown or
        // revoked token, and its handler then gets a null account.
        if (r.access == GymAccess::signedIn && !account) return unauthorized(token);
        // A brand account whose own id is none of its gyms works in its first
        // gym: a call that names the account's id reads and writes that gym's data.
        if (account && account->accountId == account->userId && !account->gymIds.isEmpty() &&
            !account->gymIds.contains(account->userId) && request.header("x-gym-id") == account->userId.toUtf8()) {
            // The request is const, so the header is changed in a copy. Example: an owner who
            // registered with gym code g3 has a generated id and gymIds {g3}; a call naming that
            // id reaches the handler as a call for g3. The demo owner's id is g1, one of its own
            // gyms, so its calls pass unchanged.
            RecordedRequest inFirstGym = request;
            for (auto& [name, value] : inFirstGym.headers)
                if (name == "x-gym-id") value = account->gymIds.first().toUtf8();
            return r.handler(GymCall{inFirstGym, std::move(params), account, token});
        }
        return r.handler(GymCall{request, std::move(params), account, token});
    }
    // A route the gym does not know yet still tells a signed-out session apart.
    if (request.path.startsWith(QLatin1String("/api/")) && !token.isEmpty()) {
        // Only a token this gym issued and later revoked gets the 401. A token it never issued
        // falls through to nullopt like any other unknown route.
        const auto it = m_tokens.constFind(token);
        if (it != m_tokens.constEnd() && it->revoked) return unauthorized(token);
    }
    return std::nullopt;
}

// A session ended by a sign-in elsewhere is told so with "session_taken_over". Revoked and unknown
// tokens both read "Not authenticated".
Reply FakeGym::unauthorized(const QString& token) const {
    const auto it = m_tokens.constFind(token);
    const bool takenOver = it != m_tokens.constEnd() && it->takenOver;
    return Reply::detail(401, takenOver ? QStringLiteral("session_taken_over") : QStringLiteral("Not authenticated"))
        .withHeader("WWW-Authenticate", "Bearer");
}

// --- gyms and accounts -------------------------------------------------------

GymInfo& FakeGym::addGym(const GymInfo& gym) {
    // An existing gym is overwritten in place. Each gym sits behind its own unique_ptr, so
    // references and pointers handed out earlier survive both this and later additions.
    if (GymInfo* existing = gymById(gym.id)) {
        *existing = gym;
        return *existing;
    }
    m_gyms.push_back(std::make_unique<GymInfo>(gym));
    return *m_gyms.back();
}

GymInfo* FakeGym::gymById(const QString& id) {
    for (auto& g : m_gyms)
        if (g->id == id) return g.get();
    return nullptr;
}

QList<GymInfo> FakeGym::gyms() const {
    QList<GymInfo> out;
    for (const auto& g : m_gyms) out.append(*g);
    return out;
}

// The key is the username, not the user id. Replacing an account keeps its address, so held
// pointers see the new values, but sessions are stored by user id: if the replacement has another
// id, the tokens issued before no longer find it. A replacement is not announced to the demo
// world, only a new account is.
GymAccount& FakeGym::addAccount(const GymAccount& account) {
    if (GymAccount* existing = this->account(account.username)) {
        *existing = account;
        return *existing;
    }
    m_accounts.push_back(std::make_unique<GymAccount>(account));
    // A gym already built in the demo world takes the new account in.
    if (m_world) m_world->accountAdded(*m_accounts.back());
    return *m_accounts.back();
}

GymAccount* FakeGym::account(const QString& username) {
    for (auto& a : m_accounts)
        if (a->username == username) return a.get();
    return nullptr;
}

GymAccount* FakeGym::accountById(const QString& userId) {
    for (auto& a : m_accounts)
        if (a->userId == userId) return a.get();
    return nullptr;
}

// These are copies; to change an account in the gym, go through account() or accountById().
QList<GymAccount> FakeGym::accounts() const {
    QList<GymAccount> out;
    for (const auto& a : m_accounts) out.append(*a);
    return out;
}

// Gyms follow the order of the account's own list, and an id with no gym behind it is skipped. For
// the identity of g2 under the demo owner, the list {g1, g2} already holds the brand's g1, so
// nothing is put in front.
QJsonArray FakeGym::gymsJson(const GymAccount& account) const {
    QJsonArray out;
    // A gym identity also lists its brand account's own gym (the main gym), first, when
    // it is not one of the brand's gyms already: the way back to the brand account.
    if (account.accountId && *account.accountId != account.userId && !account.gymIds.contains(*account.accountId)) {
        for (const auto& g : m_gyms)
            if (g->id == *account.accountId) out.append(g->toJson());
    }
    for (const QString& id : account.gymIds) {
        for (const auto& g : m_gyms)
            if (g->id == id) out.append(g->toJson());
    }
    return out;
}

// --- sessions ----------------------------------------------------------------

std::optional<GymSession> FakeGym::signIn(const QString& username) {
    // No password is checked here; that is up to the caller. Every call mints a fresh pair and
    // leaves earlier sessions valid. The two tokens go into separate tables, because the realtime
    // one has no revoked state of its own.
    const GymAccount* a = account(username);
    if (!a) return std::nullopt;
    GymSession s{QStringLiteral("tok_") + randomHex32(), QStringLiteral("rt_") + randomHex32()};
    m_tokens.insert(s.accessToken, TokenState{a->userId});
    m_realtimeTokens.insert(s.supabaseToken, a->userId);
    return s;
}

// Hands out the access token alone, or an empty string for an unknown username.
QString FakeGym::issueToken(const QString& username) {
    const auto s = signIn(username);
    return s ? s->accessToken : QString();
}

// The entry is marked, not removed, so that handle() can still tell a signed-out session from a
// token it has never seen.
void FakeGym::revokeToken(const QString& token) {
    auto it = m_tokens.find(token);
    if (it != m_tokens.end()) it->revoked = true;
}

// Only sessions still valid are marked as taken over; one revoked earlier keeps its plain "Not
// authenticated" answer. The new token is issued after the loop, since otherwise the loop would
// end it as well.
QString FakeGym::takeOverSession(const QString& username) {
    const GymAccount* a = account(username);
    if (!a) return {};
    for (auto it = m_tokens.begin(); it != m_tokens.end(); ++it) {
        if (it->userId == a->userId && !it->revoked) {
            it->revoked = true;
            it->takenOver = true;
        }
    }
    return issueToken(username);
}

// Goes from token to user id to account on every call, so a change to the account shows in
// sessions that are already open. Revoked tokens give null.
const GymAccount* FakeGym::accountForToken(const QString& token) const {
    const auto it = m_tokens.constFind(token);
    if (it == m_tokens.constEnd() || it->revoked) return nullptr;
    for (const auto& a : m_accounts)
        if (a->userId == it->userId) return a.get();
    return nullptr;
}

// --- account recovery and password change ------------------------------------

namespace {

// nullopt when the key is absent or holds something other than text; empty text passes and is left
// to the caller's own checks.
std::optional<QString> recoveryText(const QJsonObject& body, const char* key) {
    const QJsonValue v = body.value(QLatin1StringView(key));
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

// The recovery e-mails (answered alike whether the address is known, as a
// real backend does), the staff request to the owner, and the signed-in
// password change that also clears the must-change flag.
void addRecoveryRoutes(FakeGym& gym) {
    // Both recovery addresses behave the same, so one loop registers them. Each needs only an
    // "email" text containing "@".
    for (const char* path : {"/api/auth/forgot-password", "/api/auth/forgot-username"}) {
        gym.route(
            "POST", QString::fromLatin1(path),
            [](const GymCall& call) {
                const auto email = recoveryText(call.request.jsonObject(), "email");
                if (!email) return missingFields({QStringLiteral("email")});
                if (!email->contains(QLatin1Char('@'))) return Reply::detail(400, QStringLiteral("Invalid email"));
                return Reply::json(QJsonObject{{"message", "If the address is known, an e-mail is on its way"}});
            },
            GymAccess::open);
    }
    gym.route(
        "POST", "/api/auth/staff-request-password-reset",
        [&gym](const GymCall& call) {
            const auto username = recoveryText(call.request.jsonObject(), "username");
            if (!username) return missingFields({QStringLiteral("username")});
            // An unknown name and an account with another role get the same 404.
            const GymAccount* a = gym.account(username->trimmed());
            if (!a || a->role != QLatin1String("staff")) return Reply::detail(404, QStringLiteral("Staff member not found"));
            return Reply::json(QJsonObject{{"message", "The owner was notified"}});
        },
        GymAccess::open);
    gym.route("PUT", "/api/auth/change-password", [&gym](const GymCall& call) {
        const auto password = recoveryText(call.request.jsonObject(), "new_password");
        if (!password) return missingFields({QStringLiteral("new_password")});
        // The length is checked before the comparison with the current password. "demo1234" has
        // exactly eight characters, so it passes here and is refused only where it is already the
        // account's password.
        if (password->size() < 8) return Reply::detail(400, QStringLiteral("Password too short"));
        // The call carries a const account, so it is looked up again by username to get one that
        // can be written to. The change is made in the stored account and open sessions stay
        // valid.
        GymAccount* a = gym.account(call.account->username);
        if (a->password == *password) return Reply::detail(400, QStringLiteral("The new password must differ from the old one"));
        a->password = *password;
        a->mustChangePassword = false;
        return Reply::json(QJsonObject{{"message", "Password changed"}});
    });
}

}  // namespace

// --- endpoints ---------------------------------------------------------------

void FakeGym::addBuiltInRoutes() {
    route("GET", "/health", [](const GymCall&) { return Reply::json(QJsonObject{{"status", "ok"}}); },
          GymAccess::open);

    // Reads a form body, not JSON. Both fields are checked before answering, so a request with
    // neither gets one 422 that names both.
    route(
        "POST", "/api/auth/login",
        [this](const GymCall& call) {
            const auto fields = call.request.formFields();
            const auto username = formValue(fields, QStringLiteral("username"));
            const auto password = formValue(fields, QStringLiteral("password"));
            QStringList missing;
            if (!username) missing << QStringLiteral("username");
            if (!password) missing << QStringLiteral("password");
            if (!missing.isEmpty()) return missingFields(missing);

            GymAccount* a = account(*username);
            if (!a) {
                // The e-mail is tried only when no username matches, and without regard to case,
                // while usernames must match exactly. Accounts with no address are skipped, or an
                // empty username would match them.
                for (auto& candidate : m_accounts) {
                    if (!candidate->email.isEmpty() && candidate->email.compare(*username, Qt::CaseInsensitive) == 0)
                        a = candidate.get();
                }
            }
            // An unknown user and a wrong password get the same answer. Approval is checked only
            // after the password, so a 403 means that the credentials were right.
            if (!a || a->password != *password)
                return Reply::detail(401, QStringLiteral("Credenziali non valide")).withHeader("WWW-Authenticate", "Bearer");
            if (!a->approved) return Reply::detail(403, QStringLiteral("Account pending approval"));

            // The optional can be dereferenced because the account was just found in the gym,
            // which is the only thing signIn() requires.
            const GymSession s = *signIn(a->username);
            // Close to signInReply(), with two differences: an account without an address sends
            // its e-mail as empty text rather than null, and "account_username" is not added.
            QJsonObject body{{"access_token", s.accessToken},
                             {"token_type", "bearer"},
                             {"user_id", a->userId},
                             {"username", a->username},
                             {"email", a->email},
                             {"role", a->role},
                             {"profile_picture", a->profilePicture ? QJsonValue(*a->profilePicture) : QJsonValue(QJsonValue::Null)},
                             {"supabase_token", s.supabaseToken},
                             {"gyms", gymsJson(*a)},
                             {"must_change_password", a->mustChangePassword},
                             {"email_verified", a->emailVerified}};
            if (a->accountId) body.insert("account_id", *a->accountId);
            return Reply::json(body);
        },
        GymAccess::open);

    route("GET", "/api/auth/me", [](const GymCall& call) {
        const GymAccount& a = *call.account;
        return Reply::json(QJsonObject{{"id", a.userId},
                                       {"username", a.username},
                                       {"email", a.email},
                                       {"email_verified", a.emailVerified},
                                       {"role", a.role}});
    });

    route("GET", "/api/notifications/unread-count",
          [](const GymCall& call) { return Reply::json(QJsonObject{{"unread_count", call.account->unreadNotifications}}); });
    addUploadRoutes(*this);
    addRecoveryRoutes(*this);
    addDeviceRoutes(*this);
    // Created with the built-in routes, because coach() and loadDemoData() dereference it without
    // a check.
    m_coach = std::make_shared<FakeCoach>(*this);
}

// --- registration, invites, one-time links, social sign-in, owner gyms ------

namespace gym_signin_detail {

const QStringList kRoles{QStringLiteral("client"), QStringLiteral("trainer"), QStringLiteral("nutritionist"),
                         QStringLiteral("staff"), QStringLiteral("owner")};
// Consulted by the password registration only. Roles not listed, client and owner, are approved at
// once; a trainer who comes in through an invite does not pass through this list.
const QStringList kApprovedLater{QStringLiteral("trainer"), QStringLiteral("nutritionist"), QStringLiteral("staff")};

// Text values of a JSON body; a key whose value is missing or not text counts as missing.
std::optional<QString> textField(const QJsonObject& body, const char* key) {
    const QJsonValue v = body.value(QLatin1StringView(key));
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

// Names come back in the order of the keys asked for. Empty text counts as present, which is why
// the social registration checks the trimmed username again.
QStringList missingTextFields(const QJsonObject& body, std::initializer_list<const char*> keys) {
    QStringList missing;
    for (const char* key : keys)
        if (!textField(body, key)) missing << QString::fromLatin1(key);
    return missing;
}

struct FakeIdToken {
    QString subject;
    QString email;
};

// "fake-<provider>:<subject>:<email>" (the e-mail may be empty).
std::optional<FakeIdToken> parseIdToken(const QString& token, const QString& provider) {
    // "fake-apple:s1:" splits into three parts and gives subject "s1" with an empty e-mail. A
    // token made for the other provider, an empty subject or an extra colon is refused.
    const QStringList parts = token.split(QLatin1Char(':'));
    if (parts.size() != 3 || parts.at(0) != QString(QStringLiteral("fake-") + provider) || parts.at(1).isEmpty())
        return std::nullopt;
    return FakeIdToken{parts.at(1), parts.at(2)};
}

// Here "detail" is an object with a "code", not a sentence, so the client can branch on the code.
Reply codedConflict(const char* code) {
    return Reply::json(QJsonObject{{"detail", QJsonObject{{"code", QLatin1StringView(code)}}}}, 409);
}

QString newUserId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

}  // namespace gym_signin_detail

// The code is "inv_" and twelve hex digits. The gym id is stored as given, without checking that
// such a gym exists.
QString FakeGym::createTrainerInvite(const QString& gymId) {
    const QString code = QStringLiteral("inv_") + randomHex32().left(12);
    m_trainerInvites.insert(code, gymId);
    return code;
}

// The username is not checked now. If no account has it when the link is used, the exchange
// answers 400 as for an expired link.
QString FakeGym::mintOneTimeToken(const QString& username) {
    const QString token = QStringLiteral("ott_") + randomHex32();
    m_oneTimeTokens.insert(token, username);
    return token;
}

// Links are kept as "provider:subject", for example "apple:s1", so equal subjects of two providers
// stay apart. An unknown username links nothing.
void FakeGym::linkSocialIdentity(const QString& provider, const QString& subject, const QString& username) {
    if (const GymAccount* a = account(username)) m_socialIdentities.insert(provider + QLatin1Char(':') + subject, a->userId);
}

// Opens a new session and describes it. The account must already be stored in the gym, because
// signIn() looks it up by username and its result is dereferenced. "account_username" is added
// only when the session is a gym identity whose brand account can be found.
QJsonObject FakeGym::signInReply(const GymAccount& a) {
    const GymSession s = *signIn(a.username);
    QJsonObject body{{"access_token", s.accessToken},
                     {"token_type", "bearer"},
                     {"user_id", a.userId},
                     {"username", a.username},
                     {"email", a.email.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(a.email)},
                     {"role", a.role},
                     {"profile_picture", a.profilePicture ? QJsonValue(*a.profilePicture) : QJsonValue(QJsonValue::Null)},
                     {"supabase_token", s.supabaseToken},
                     {"gyms", gymsJson(a)},
                     {"must_change_password", a.mustChangePassword},
                     {"email_verified", a.emailVerified}};
    if (a.accountId) {
        body.insert("account_id", *a.accountId);
        if (*a.accountId != a.userId) {
            if (const GymAccount* brand = accountById(*a.accountId)) body.insert("account_username", brand->username);
        }
    }
    return body;
}

// From a gym identity this leads to its brand account; any other account leads to itself, whatever
// its role, so callers still check for an owner. It is null when the brand account is not in the
// gym.
GymAccount* FakeGym::owningAccount(const GymAccount& identity) {
    if (identity.accountId && *identity.accountId != identity.userId) return accountById(*identity.accountId);
    return account(identity.username);
}

// Switching the demo owner to g2 gives the account "demo.owner.g2" with user id "g2" and accountId
// "g1". The username is built from owner and gym, so a second switch finds the same identity.
GymAccount& FakeGym::gymIdentity(const GymAccount& owner, const QString& gymId) {
    const QString username = owner.username + QLatin1Char('.') + gymId;
    GymAccount identity;
    // Starting from the stored identity keeps its password and any field not set below, while the
    // role, name and gym list are refreshed from the owner and gym on each switch.
    if (const GymAccount* existing = account(username)) identity = *existing;
    identity.userId = gymId;
    identity.username = username;
    if (identity.password.isEmpty()) identity.password = randomHex32();  // no one signs in with it
    identity.role = QStringLiteral("owner");
    identity.firstName = gymById(gymId) ? gymById(gymId)->name : gymId;
    identity.gymIds = owner.gymIds;
    identity.accountId = owner.userId;
    return addAccount(identity);
}

// An empty address matches nobody. Without that rule, the second person to register without an
// e-mail would be refused as a duplicate.
GymAccount* FakeGym::accountByEmail(const QString& email) {
    if (email.isEmpty()) return nullptr;
    for (auto& a : m_accounts)
        if (a->email.compare(email, Qt::CaseInsensitive) == 0) return a.get();
    return nullptr;
}

// The code a person types is the gym's id in any letter case, so "G1" finds g1. Callers store the
// id of the gym found, not the typed text, because gymById() compares exactly.
GymInfo* FakeGym::gymForCode(const QString& code) {
    for (auto& g : m_gyms)
        if (g->id.compare(code, Qt::CaseInsensitive) == 0) return g.get();
    return nullptr;
}

// Every check comes before the first change, so a refused registration leaves neither an account
// nor a link behind.
Reply FakeGym::socialRegister(const GymCall& call, const QString& provider) {
    using namespace gym_signin_detail;
    const QJsonObject body = call.request.jsonObject();
    QStringList missing = provider == QLatin1String("apple")
                              ? missingTextFields(body, {"id_token", "raw_nonce", "username", "role"})
                              : missingTextFields(body, {"id_token", "username", "role"});
    if (!missing.isEmpty()) return missingFields(missing);
    const auto token = parseIdToken(*textField(body, "id_token"), provider);
    if (!token) return Reply::detail(401, QStringLiteral("Invalid identity token"));
    // Checked before the username, so repeating a finished registration reports
    // "already_registered" and not that the name is taken.
    if (m_socialIdentities.contains(provider + QLatin1Char(':') + token->subject)) return codedConflict("already_registered");
    const QString username = textField(body, "username")->trimmed();
    const QString role = *textField(body, "role");
    if (username.isEmpty()) return missingFields({QStringLiteral("username")});
    if (!kRoles.contains(role)) return Reply::detail(400, QStringLiteral("Invalid role"));
    if (account(username)) return codedConflict("username_taken");
    // A token without an e-mail passes here, because accountByEmail() finds nothing for an empty
    // address.
    if (accountByEmail(token->email)) return codedConflict("email_registered_with_password");
    QStringList gymIds;
    if (const auto code = textField(body, "gym_code"); code && !code->isEmpty()) {
        const GymInfo* gym = gymForCode(*code);
        if (!gym) return Reply::detail(400, QStringLiteral("Invalid gym code"));
        gymIds << gym->id;
    }
    GymAccount a;
    a.userId = newUserId();
    a.username = username;
    a.password = randomHex32();  // social accounts have no password of their own
    a.role = role;
    a.email = token->email;
    a.gymIds = gymIds;
    a.emailVerified = true;
    const GymAccount& created = addAccount(a);
    // The link is what later lets the Apple sign-in route recognise the subject and open a session
    // without registering again.
    m_socialIdentities.insert(provider + QLatin1Char(':') + token->subject, created.userId);
    return Reply::json(signInReply(created));
}

void FakeGym::addSignInRoutes() {
    using namespace gym_signin_detail;

    // Registration: clients (and owners) may sign in at once; trainers,
    // nutritionists and staff wait for approval.
    route(
        "POST", "/api/auth/register",
        [this](const GymCall& call) {
            const QJsonObject body = call.request.jsonObject();
            const QStringList missing = missingTextFields(body, {"username", "password", "role", "date_of_birth"});
            if (!missing.isEmpty()) return missingFields(missing);
            // Only the JSON value true is accepted; the text "true", the number 1 or a missing key
            // are all refused.
            if (body.value(QLatin1String("terms_agreed")) != QJsonValue(true))
                return Reply::detail(400, QStringLiteral("Terms must be accepted"));
            const QString role = *textField(body, "role");
            if (!kRoles.contains(role)) return Reply::detail(400, QStringLiteral("Invalid role"));
            const QString username = textField(body, "username")->trimmed();
            if (account(username)) return Reply::detail(400, QStringLiteral("Username already registered"));
            // The e-mail is optional: missing or non-text becomes an empty string, which the
            // duplicate check lets through.
            const QString email = textField(body, "email").value_or(QString()).trimmed();
            if (accountByEmail(email)) return Reply::detail(400, QStringLiteral("Email already registered"));
            QStringList gymIds;
            if (const auto code = textField(body, "gym_code"); code && !code->isEmpty()) {
                const GymInfo* gym = gymForCode(*code);
                if (!gym) return Reply::detail(400, QStringLiteral("Invalid gym code"));
                gymIds << gym->id;
            }
            GymAccount a;
            a.userId = newUserId();
            a.username = username;
            a.password = *textField(body, "password");
            a.role = role;
            a.email = email;
            a.gymIds = gymIds;
            a.emailVerified = false;
            a.approved = !kApprovedLater.contains(role);
            // An owner's accountId equal to its own user id marks a brand account. handle() relies
            // on this to send its calls to its first gym.
            if (role == QLatin1String("owner")) a.accountId = a.userId;
            const GymAccount& created = addAccount(a);
            // No tokens are returned, so the person still has to log in; one waiting for approval
            // gets a 403 there.
            return Reply::json(QJsonObject{{"user_id", created.userId},
                                           {"username", created.username},
                                           {"role", created.role},
                                           {"is_approved", created.approved}});
        },
        GymAccess::open);

    route(
        "POST", "/api/auth/accept-trainer-invite",
        [this](const GymCall& call) {
            const QJsonObject body = call.request.jsonObject();
            const QStringList missing = missingTextFields(body, {"code", "username", "password"});
            if (!missing.isEmpty()) return missingFields(missing);
            const QString code = *textField(body, "code");
            // This only looks at the code. It is taken out further down, after the username and
            // e-mail have passed, so a refused attempt does not use up the invite.
            if (!m_trainerInvites.contains(code)) return Reply::detail(400, QStringLiteral("Invalid or expired invite"));
            const QString username = textField(body, "username")->trimmed();
            if (account(username)) return Reply::detail(400, QStringLiteral("Username already registered"));
            const QString email = textField(body, "email").value_or(QString()).trimmed();
            if (accountByEmail(email)) return Reply::detail(400, QStringLiteral("Email already registered"));
            GymAccount a;
            a.userId = newUserId();
            a.username = username;
            a.password = *textField(body, "password");
            a.role = QStringLiteral("trainer");
            a.email = email;
            // Removes the code and gives the trainer its gym in one step, so a second use of the
            // same invite is refused.
            a.gymIds = {m_trainerInvites.take(code)};
            a.emailVerified = false;
            return Reply::json(signInReply(addAccount(a)));
        },
        GymAccess::open);

    route(
        "POST", "/api/auth/exchange-one-time-token",
        [this](const GymCall& call) {
            const auto token = textField(call.request.jsonObject(), "token");
            if (!token) return missingFields({QStringLiteral("token")});
            // The token is removed whatever happens next, so a link works once. For an unknown
            // token take() returns an empty string, which leads to the same 400.
            const QString username = m_oneTimeTokens.take(*token);
            const GymAccount* a = username.isEmpty() ? nullptr : account(username);
            if (!a) return Reply::detail(400, QStringLiteral("Link expired or already used"));
            return Reply::json(signInReply(*a));
        },
        GymAccess::open);

    // Three outcomes: a linked subject is signed in, an address that already belongs to an account
    // gets a 409, and anyone else is told to register. Nothing is stored in the last case; the
    // registration route reads the token again.
    route(
        "POST", "/api/auth/apple",
        [this](const GymCall& call) {
            const QJsonObject body = call.request.jsonObject();
            const QStringList missing = missingTextFields(body, {"id_token", "raw_nonce"});
            if (!missing.isEmpty()) return missingFields(missing);
            const auto token = parseIdToken(*textField(body, "id_token"), QStringLiteral("apple"));
            if (!token) return Reply::detail(401, QStringLiteral("Invalid identity token"));
            const QString linkedId = m_socialIdentities.value(QStringLiteral("apple:") + token->subject);
            if (const GymAccount* a = linkedId.isEmpty() ? nullptr : accountById(linkedId))
                return Reply::json(signInReply(*a));
            if (accountByEmail(token->email)) return codedConflict("email_registered_with_password");
            QJsonObject reply{{"requires_registration", true}};
            if (!token->email.isEmpty()) {
                reply.insert("email", token->email);
                // The e-mail's local part, made unique.
                QString base = token->email.section(QLatin1Char('@'), 0, 0).toLower();
                base.remove(QRegularExpression(QStringLiteral("[^a-z0-9._]")));
                if (!base.isEmpty()) {
                    QString suggestion = base;
                    // Counts up from 2 until a name is free: if "anna" is taken the suggestion is
                    // "anna2", then "anna3". The name is not reserved, so registration checks it
                    // again.
                    for (int n = 2; account(suggestion); ++n) suggestion = base + QString::number(n);
                    reply.insert("suggested_username", suggestion);
                }
            }
            return Reply::json(reply);
        },
        GymAccess::open);

    // Apple and Google share one registration; the provider selects the token prefix, the link key
    // and, for Apple, the extra "raw_nonce" field.
    route("POST", "/api/auth/apple/register",
          [this](const GymCall& call) { return socialRegister(call, QStringLiteral("apple")); }, GymAccess::open);
    route("POST", "/api/auth/google/register",
          [this](const GymCall& call) { return socialRegister(call, QStringLiteral("google")); }, GymAccess::open);

    // An owner's gyms, also when signed in as one of the gym identities.
    route("GET", "/api/owner/gyms", [this](const GymCall& call) {
        const GymAccount* owner = owningAccount(*call.account);
        if (!owner || owner->role != QLatin1String("owner")) return Reply::detail(403, QStringLiteral("Owners only"));
        // The copy keeps the session's own user id and accountId, which gymsJson() uses to decide
        // whether the main gym goes in front, but takes the gym list from the brand account.
        GymAccount asSeen = *call.account;  // the brand's gyms as the session sees them
        asSeen.gymIds = owner->gymIds;
        return Reply::json(gymsJson(asSeen));
    });

    // A new sign-in as the identity of one of the owner's gyms (or as the owner again).
    route("POST", "/api/owner/gyms/:gymId/switch", [this](const GymCall& call) {
        const GymAccount* owner = owningAccount(*call.account);
        if (!owner || owner->role != QLatin1String("owner")) return Reply::detail(403, QStringLiteral("Owners only"));
        const QString gymId = call.param(QStringLiteral("gymId"));
        // The main gym (the brand account's own identity) is the brand session again; so is the
        // first gym of a brand account whose own id is none of its gyms, the gym that session works in.
        const bool brandWorksElsewhere = !owner->gymIds.contains(owner->userId);
        // For the demo owner, id g1, switching to g1 gives the brand session and g2 goes on to the
        // gym identity. value(0) returns an empty string for an owner without gyms, and that
        // cannot equal gymId, since handle() does not bind empty parameters.
        if (gymId == owner->userId || (brandWorksElsewhere && gymId == owner->gymIds.value(0)))
            return Reply::json(signInReply(*owner));
        // Being on the owner's list is not enough: the gym itself must exist as well, because the
        // identity takes its name from it.
        if (!owner->gymIds.contains(gymId) || !gymById(gymId))
            return Reply::detail(403, QStringLiteral("Not one of your gyms"));
        const GymAccount ownerCopy = *owner;  // gymIdentity may add an account
        return Reply::json(signInReply(gymIdentity(ownerCopy, gymId)));
    });
}

// --- demo data ---------------------------------------------------------------

QList<DemoLogin> FakeGym::demoLogins() {
    // The accounts offered for a demo sign-in. loadDemoData() takes passwords and roles from here;
    // demo.nuovo is added there by hand and is not on this list.
    const QString pw = QStringLiteral("demo1234");
    return {{"demo.client", "client", pw},
            {"demo.trainer", "trainer", pw},
            {"demo.nutri", "nutritionist", pw},
            {"demo.staff", "staff", pw},
            {"demo.owner", "owner", pw},
            {"demo.pesi", "client", pw}};
}

// Defined here, where the headers of the chat and the gym world are included, because a unique_ptr
// needs the complete type to destroy what it holds.
FakeGym::~FakeGym() = default;

FakeChat& FakeGym::chat() { return *m_chat; }

// Built on first use. Until then addAccount() has no world to inform; afterwards each newly added
// account is passed on to it.
GymWorld& FakeGym::world() {
    if (!m_world) m_world = std::make_unique<GymWorld>(*this);
    return *m_world;
}

void FakeGym::setFrameLink(std::function<int(const QString&, const QJsonObject&)> sendFrame) {
    m_frameLink = std::move(sendFrame);
}

void FakeGym::setRowChangeLink(std::function<void(const QString&, const QString&, const QJsonObject&)> link) {
    m_rowChangeLink = std::move(link);
}

// Does nothing until a link is set, so data can be changed in a gym that has no realtime side.
void FakeGym::announceRowChange(const QString& table, const QString& event, const QJsonObject& record) const {
    if (m_rowChangeLink) m_rowChangeLink(table, event, record);
}

// Revoking or taking over a session touches only its access token, so the realtime token issued
// with it still resolves here.
const GymAccount* FakeGym::accountForRealtimeToken(const QString& token) const {
    const auto it = m_realtimeTokens.constFind(token);
    if (it == m_realtimeTokens.constEnd()) return nullptr;
    for (const auto& a : m_accounts)
        if (a->userId == *it) return a.get();
    return nullptr;
}

// Returns what the link reports, or 0 when no link is set.
int FakeGym::sendFrameToUser(const QString& userId, const QJsonObject& frame) const {
    return m_frameLink ? m_frameLink(userId, frame) : 0;
}

// Gyms and people go in first, then the chat's data, then the modules' routes and finally the
// coach's data, so each step finds the accounts it may refer to.
void FakeGym::loadDemoData() {
    // Milano and Torino show their logos (the pictures of their public pages); Bologna has none yet.
    addGym({"g1", "Movara Fitness Milano", demoMediaPath(QStringLiteral("avatar-gym-milano.jpg"))});
    addGym({"g2", "Movara Fitness Torino", demoMediaPath(QStringLiteral("avatar-gym-torino.jpg"))});
    addGym({"g3", "Movara Fitness Bologna", std::nullopt});

    struct Person {
        const char* userId;
        const char* username;
        const char* first;
        const char* last;
        QStringList gyms;
        int unread;
    };
    const QList<Person> people{
        {"3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01", "demo.client", "Giulia", "Rossi", {"g1"}, 3},
        // Works for Milano and, some days, Torino.
        {"7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02", "demo.trainer", "Marco", "Bianchi", {"g1", "g2"}, 1},
        {"b5d8e1f3-6a2c-4b9d-8e47-2f1a6c3d5b03", "demo.nutri", "Francesca", "Ferrari", {"g1"}, 0},
        {"e9a4c7d2-3b5f-4a1e-9c86-7d2b0e4f6c04", "demo.staff", "Luca", "Romano", {"g1"}, 2},
        // The brand account is Milano's identity (its main gym); Torino is a gym identity of it.
        {"g1", "demo.owner", "Alessandro", "Ricci", {"g1", "g2"}, 0},
        // A member whose plan is the weight room only.
        {"8d3b6f1e-2c4a-4f7d-b5e9-6a1c0d2e8f06", "demo.pesi", "Paolo", "Greco", {"g1"}, 0},
    };
    const QList<DemoLogin> logins = demoLogins();
    for (const Person& p : people) {
        GymAccount a;
        a.userId = QString::fromLatin1(p.userId);
        a.username = QString::fromLatin1(p.username);
        // Password and role come from the entry with the same username, so a person added to the
        // list above also needs one in demoLogins(), or both stay at their defaults.
        for (const DemoLogin& login : logins) {
            if (login.username != a.username) continue;
            a.password = login.password;
            a.role = login.role;
        }
        a.firstName = QString::fromUtf8(p.first);
        a.lastName = QString::fromUtf8(p.last);
        a.email = a.firstName.toLower() + QLatin1Char('.') + a.lastName.toLower() + QStringLiteral("@example.com");
        a.gymIds = p.gyms;
        a.unreadNotifications = p.unread;
        // Their own picture is the one their posts and chats show.
        if (const QString picture = demoAvatarOf(a.username); !picture.isEmpty()) a.profilePicture = picture;
        // For demo.owner this sets accountId to "g1", its own user id and also the id of its main
        // gym.
        if (a.role == QLatin1String("owner")) a.accountId = a.userId;
        addAccount(a);
    }
    // A client who joined today: nothing logged yet, no weight, no goal.
    GymAccount fresh;
    fresh.userId = QStringLiteral("5e1b7c3d-9f2a-4d6e-b8c1-3a7f0d2e9b06");
    fresh.username = QStringLiteral("demo.nuovo");
    fresh.password = QStringLiteral("demo1234");
    fresh.role = QStringLiteral("client");
    fresh.firstName = QStringLiteral("Matteo");
    fresh.lastName = QStringLiteral("Galli");
    fresh.email = QStringLiteral("matteo.galli@example.com");
    fresh.gymIds = {QStringLiteral("g3")};
    addAccount(fresh);
    m_chat->loadDemoData();
    // From here on the order is part of the behaviour. A later module that registers an existing
    // pattern takes it over, and one that wraps a route must find it already registered, since
    // routeHandler() returns an empty function otherwise. Put a new module after whatever it
    // builds on.
    addClientDemoRoutes(*this);
    addTrainerDemoRoutes(*this);
    addDeskAndPracticeDemoRoutes(*this);
    addDemoMediaRoutes(*this);
    addCommunityDemoRoutes(*this);
    addChatGroupDemoRoutes(*this);
    addCourseDemoRoutes(*this);
    addCoursesCalendarRoutes(*this);
    addOwnerDemoRoutes(*this);
    addNotificationRoutes(*this);
    addAccountDemoRoutes(*this);
    addPlanToolsDemoRoutes(*this);
    addProRequestsDemoRoutes(*this);
    // The routes and the gym share this record, so workoutCompletions() can show what the session
    // routes have stored.
    m_workoutCompletions = addWorkoutSessionRoutes(*this);
    addGateAccessRoutes(*this);
    addGymMembershipRoutes(*this);
    addClientMembershipRoutes(*this);
    addClientRecordDemoRoutes(*this);
    addDeskPaymentRoutes(*this);
    addCardPaymentRoutes(*this);
    addPromoOfferRoutes(*this);
    addReceiptArchiveRoutes(*this);
    addUserProfileRoutes(*this);
    addOwnerSettingsRoutes(*this);
    addEnrolmentRoutes(*this);
    addDayPassRoutes(*this);  // after the desk's entrance and payment routes it builds on
    addTeamCalendarRoutes(*this);
    addShiftPlannerRoutes(*this);  // after the desk routes it wraps
    addOwnerTeamRoutes(*this);     // after the owner, desk and planner routes it wraps
    addOwnerDeviceRoutes(*this);   // after the settings bundle and the facilities it wraps
    addGymInviteRoutes(*this);     // after the desk, client and notification routes it replaces or wraps
    addFacilitiesCalendarRoutes(*this);  // after the owner routes: it wraps the facilities bundle
    addGymEditorRoutes(*this);     // after the owner routes it wraps
    addSpacesRoutes(*this);        // after the editor and calendar routes it reads
    addOwnerProductRoutes(*this);  // after the owner, community and booking routes it wraps
    addGymChallengeRoutes(*this);
    m_coach->loadDemoData();
}

FakeCoach& FakeGym::coach() { return *m_coach; }

// Before loadDemoData() there is no record to show, so callers get a shared empty one and the
// reference is valid either way.
const WorkoutCompletions& FakeGym::workoutCompletions() const {
    static const WorkoutCompletions none;
    return m_workoutCompletions ? *m_workoutCompletions : none;
}

}  // namespace fake
