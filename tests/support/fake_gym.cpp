#include "support/fake_gym.h"

#include "support/fake_wire.h"

#include <QJsonArray>
#include <QRandomGenerator>

namespace fake {

namespace {

QString randomHex32() {
    quint32 words[4];
    QRandomGenerator::global()->fillRange(words);
    QByteArray bytes(reinterpret_cast<const char*>(words), sizeof(words));
    return QString::fromLatin1(bytes.toHex());
}

QString bearerToken(const RecordedRequest& request) {
    const auto auth = request.header("authorization");
    if (!auth) return {};
    const QByteArray value = auth->trimmed();
    if (value.size() < 7 || value.left(7).toLower() != "bearer ") return {};
    return QString::fromLatin1(value.mid(7).trimmed());
}

std::optional<QString> formValue(const QList<QPair<QString, QString>>& fields, const QString& key) {
    for (const auto& f : fields)
        if (f.first == key) return f.second;
    return std::nullopt;
}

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

QJsonObject GymInfo::toJson() const { return {{"id", id}, {"name", name}, {"logo", optionalText(logo)}}; }

FakeGym::FakeGym() { addBuiltInRoutes(); }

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

std::optional<Reply> FakeGym::handle(const RecordedRequest& request) {
    const QStringList segments = wire::decodedSegments(request.target);
    const QString token = bearerToken(request);
    for (const Route& r : m_routes) {
        if (r.method != QLatin1String("*") && r.method != request.method) continue;
        if (r.segments.size() != segments.size()) continue;
        QHash<QString, QString> params;
        bool match = true;
        for (qsizetype i = 0; i < segments.size() && match; ++i) {
            const QString& want = r.segments.at(i);
            if (want.startsWith(QLatin1Char(':')) && !segments.at(i).isEmpty())
                params.insert(want.mid(1), segments.at(i));
            else
                match = want == segments.at(i);
        }
        if (!match) continue;
        const GymAccount* account = token.isEmpty() ? nullptr : accountForToken(token);
        if (r.access == GymAccess::signedIn && !account) return unauthorized(token);
        return r.handler(GymCall{request, std::move(params), account, token});
    }
    // A route the gym does not know yet still tells a signed-out session apart.
    if (request.path.startsWith(QLatin1String("/api/")) && !token.isEmpty()) {
        const auto it = m_tokens.constFind(token);
        if (it != m_tokens.constEnd() && it->revoked) return unauthorized(token);
    }
    return std::nullopt;
}

Reply FakeGym::unauthorized(const QString& token) const {
    const auto it = m_tokens.constFind(token);
    const bool takenOver = it != m_tokens.constEnd() && it->takenOver;
    return Reply::detail(401, takenOver ? QStringLiteral("session_taken_over") : QStringLiteral("Not authenticated"))
        .withHeader("WWW-Authenticate", "Bearer");
}

// --- gyms and accounts -------------------------------------------------------

GymInfo& FakeGym::addGym(const GymInfo& gym) {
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

GymAccount& FakeGym::addAccount(const GymAccount& account) {
    if (GymAccount* existing = this->account(account.username)) {
        *existing = account;
        return *existing;
    }
    m_accounts.push_back(std::make_unique<GymAccount>(account));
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

QList<GymAccount> FakeGym::accounts() const {
    QList<GymAccount> out;
    for (const auto& a : m_accounts) out.append(*a);
    return out;
}

QJsonArray FakeGym::gymsJson(const GymAccount& account) const {
    QJsonArray out;
    for (const QString& id : account.gymIds) {
        for (const auto& g : m_gyms)
            if (g->id == id) out.append(g->toJson());
    }
    return out;
}

// --- sessions ----------------------------------------------------------------

std::optional<GymSession> FakeGym::signIn(const QString& username) {
    const GymAccount* a = account(username);
    if (!a) return std::nullopt;
    GymSession s{QStringLiteral("tok_") + randomHex32(), QStringLiteral("rt_") + randomHex32()};
    m_tokens.insert(s.accessToken, TokenState{a->userId});
    return s;
}

QString FakeGym::issueToken(const QString& username) {
    const auto s = signIn(username);
    return s ? s->accessToken : QString();
}

void FakeGym::revokeToken(const QString& token) {
    auto it = m_tokens.find(token);
    if (it != m_tokens.end()) it->revoked = true;
}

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

const GymAccount* FakeGym::accountForToken(const QString& token) const {
    const auto it = m_tokens.constFind(token);
    if (it == m_tokens.constEnd() || it->revoked) return nullptr;
    for (const auto& a : m_accounts)
        if (a->userId == it->userId) return a.get();
    return nullptr;
}

// --- endpoints ---------------------------------------------------------------

void FakeGym::addBuiltInRoutes() {
    route("GET", "/health", [](const GymCall&) { return Reply::json(QJsonObject{{"status", "ok"}}); },
          GymAccess::open);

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
                for (auto& candidate : m_accounts) {
                    if (!candidate->email.isEmpty() && candidate->email.compare(*username, Qt::CaseInsensitive) == 0)
                        a = candidate.get();
                }
            }
            if (!a || a->password != *password)
                return Reply::detail(401, QStringLiteral("Credenziali non valide")).withHeader("WWW-Authenticate", "Bearer");

            const GymSession s = *signIn(a->username);
            QJsonObject body{{"access_token", s.accessToken},
                             {"token_type", "bearer"},
                             {"user_id", a->userId},
                             {"username", a->username},
                             {"email", a->email},
                             {"role", a->role},
                             {"profile_picture", QJsonValue::Null},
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
          [](const GymCall& call) { return Reply::json(QJsonObject{{"count", call.account->unreadNotifications}}); });
}

// --- demo data ---------------------------------------------------------------

QList<DemoLogin> FakeGym::demoLogins() {
    const QString pw = QStringLiteral("demo1234");
    return {{"demo.client", "client", pw},
            {"demo.trainer", "trainer", pw},
            {"demo.nutri", "nutritionist", pw},
            {"demo.staff", "staff", pw},
            {"demo.owner", "owner", pw}};
}

void FakeGym::loadDemoData() {
    addGym({"g1", "Movara Fitness Milano", std::nullopt});
    addGym({"g2", "Movara Fitness Torino", std::nullopt});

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
        {"7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02", "demo.trainer", "Marco", "Bianchi", {"g1"}, 1},
        {"b5d8e1f3-6a2c-4b9d-8e47-2f1a6c3d5b03", "demo.nutri", "Francesca", "Ferrari", {"g1"}, 0},
        {"e9a4c7d2-3b5f-4a1e-9c86-7d2b0e4f6c04", "demo.staff", "Luca", "Romano", {"g1"}, 2},
        {"1c7f3a9e-5d2b-4e6c-a938-4b8e2d1f7a05", "demo.owner", "Alessandro", "Ricci", {"g1", "g2"}, 0},
    };
    const QList<DemoLogin> logins = demoLogins();
    for (const Person& p : people) {
        GymAccount a;
        a.userId = QString::fromLatin1(p.userId);
        a.username = QString::fromLatin1(p.username);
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
        if (a.role == QLatin1String("owner")) a.accountId = a.userId;
        addAccount(a);
    }
}

}  // namespace fake
