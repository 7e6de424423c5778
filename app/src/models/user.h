#pragma once
// The signed-in account and the gyms it can act for.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct GymInfo {
    QString id;
    QString name = QStringLiteral("Palestra");
    std::optional<QString> logo;

    // Throws json::JsonTypeError on a value of the wrong type.
    static GymInfo fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const GymInfo&) const = default;
};

struct User {
    QString id{};
    QString username{};
    std::optional<QString> email{};
    QString role{};
    std::optional<QString> profilePicture{};
    QString token{};
    std::optional<QString> supabaseToken{};
    QList<GymInfo> gyms{};
    bool mustChangePassword = false;
    bool emailVerified = false;
    std::optional<QString> accountId{};
    std::optional<QString> accountUsername{};

    // From the stored record (keys "id" and "token"). Throws json::JsonTypeError.
    static User fromJson(const QJsonObject& json);
    // From a sign-in reply (keys "user_id" and "access_token"). Throws json::JsonTypeError.
    static User fromLoginResponse(const QJsonObject& json);
    // All twelve keys, in order; absent optionals as null.
    QJsonObject toJson() const;

    struct Changes {
        std::optional<QString> username;
        std::optional<QString> email;
        std::optional<QList<GymInfo>> gyms;
        std::optional<bool> mustChangePassword;
        std::optional<bool> emailVerified;
    };
    // A copy in which each given value replaces its field; nothing can be cleared.
    User copyWith(const Changes& changes) const;

    // Owner only: the user id, the account id, then every gym id, each once.
    QStringList brandGymIds() const;
    // The signed-in identity is a gym that belongs to a brand account.
    bool isGymIdentity() const;

    bool operator==(const User&) const = default;
};
