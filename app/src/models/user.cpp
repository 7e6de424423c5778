/*
 * Converts the signed-in user and the user's gyms from and to JSON, and answers which gyms the
 * identity stands for. One parser serves both the stored record and the sign-in reply, given the
 * two key names that differ. toJson writes the names that fromJson reads, so a saved user can be
 * loaded again, whereas fromLoginResponse expects the reply's own names.
 */
#include "models/user.h"

#include "core/json.h"

#include <QJsonArray>

namespace {

// The keys of fromJson and fromLoginResponse differ only in the id and the session token.
User parseUserRecord(const QJsonObject& o, QLatin1StringView idKey, QLatin1StringView tokenKey) {
    User u;
    const QJsonArray gyms = json::optArray(o, QLatin1StringView("gyms"));
    u.gyms.reserve(gyms.size());
    // Counting by index lets the error name the gym that is not a map, for example "gyms"[1] for
    // the second.
    for (qsizetype i = 0; i < gyms.size(); ++i)
        u.gyms.append(GymInfo::fromJson(json::requireObject(gyms.at(i), QStringLiteral("\"gyms\"[%1]").arg(i))));
    u.id = json::textOf(o.value(idKey));
    u.username = json::requireString(o, QLatin1StringView("username"));
    u.role = json::requireString(o, QLatin1StringView("role"));
    u.token = json::requireString(o, tokenKey);
    u.email = json::optString(o, QLatin1StringView("email"));
    u.profilePicture = json::optString(o, QLatin1StringView("profile_picture"));
    u.supabaseToken = json::optString(o, QLatin1StringView("supabase_token"));
    u.accountUsername = json::optString(o, QLatin1StringView("account_username"));
    u.mustChangePassword = json::optBool(o, QLatin1StringView("must_change_password"));
    u.emailVerified = json::optBool(o, QLatin1StringView("email_verified"));
    u.accountId = json::optId(o, QLatin1StringView("account_id"));
    return u;
}

}  // namespace

GymInfo GymInfo::fromJson(const QJsonObject& json) {
    GymInfo g;
    g.id = json::textOf(json.value(QLatin1StringView("id")));
    // Without a name the default from the header stays.
    if (auto name = json::optString(json, QLatin1StringView("name"))) g.name = *name;
    g.logo = json::optString(json, QLatin1StringView("logo"));
    return g;
}

QJsonObject GymInfo::toJson() const {
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("logo"), json::orNull(logo)},
    };
}

User User::fromJson(const QJsonObject& json) {
    return parseUserRecord(json, QLatin1StringView("id"), QLatin1StringView("token"));
}

User User::fromLoginResponse(const QJsonObject& json) {
    return parseUserRecord(json, QLatin1StringView("user_id"), QLatin1StringView("access_token"));
}

QJsonObject User::toJson() const {
    QJsonArray gymList;
    for (const GymInfo& g : gyms) gymList.append(g.toJson());
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("username"), username},
        {QStringLiteral("email"), json::orNull(email)},
        {QStringLiteral("role"), role},
        {QStringLiteral("profile_picture"), json::orNull(profilePicture)},
        {QStringLiteral("token"), token},
        {QStringLiteral("supabase_token"), json::orNull(supabaseToken)},
        {QStringLiteral("gyms"), gymList},
        {QStringLiteral("must_change_password"), mustChangePassword},
        {QStringLiteral("email_verified"), emailVerified},
        {QStringLiteral("account_id"), json::orNull(accountId)},
        {QStringLiteral("account_username"), json::orNull(accountUsername)},
    };
}

// Starts from a full copy, so the id, role, tokens and other fields that Changes lacks carry over.
// An empty optional means "keep": the email can be set to an empty text but not back to absent.
User User::copyWith(const Changes& changes) const {
    User copy = *this;
    if (changes.username) copy.username = *changes.username;
    if (changes.email) copy.email = *changes.email;
    if (changes.gyms) copy.gyms = *changes.gyms;
    if (changes.mustChangePassword) copy.mustChangePassword = *changes.mustChangePassword;
    if (changes.emailVerified) copy.emailVerified = *changes.emailVerified;
    return copy;
}

QStringList User::brandGymIds() const {
    QStringList ids;
    if (role != QLatin1StringView("owner")) return ids;
    const auto add = [&ids](const QString& value) {
        // Keeps the first occurrence and its place. With id "7", account id "7" and gyms "7" and
        // "9" the result is "7", "9".
        if (!ids.contains(value)) ids.append(value);
    };
    add(id);
    if (accountId) add(*accountId);
    for (const GymInfo& g : gyms) add(g.id);
    return ids;
}

// True for id "12" under account "5"; false when both are "5" or there is no account id. The role
// plays no part.
bool User::isGymIdentity() const { return accountId.has_value() && *accountId != id; }
