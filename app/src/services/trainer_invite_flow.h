#pragma once
// A trainer's pending invite: kept in the preferences store until it is
// accepted, refused, declined or dismissed, so that it survives the
// registration, a restart and the first sign-in; after a client's sign-in
// the flow takes them to the invite page.

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "models/user.h"

namespace core {
class Prefs;
}

struct TrainerInviteIntent {
    QString inviteCode;                     // "code", trimmed; empty: no intent
    std::optional<QString> trainerName;     // "trainer_name"
    std::optional<QString> trainerPicture;  // "trainer_picture"
    QString origin = QStringLiteral("link");  // "source": "link", "manual" or "deferred"
    bool acceptOnSignIn = false;            // "auto_accept"

    // None when the code is missing or blank.
    static std::optional<TrainerInviteIntent> fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool isConfirmed() const { return origin != QLatin1String("deferred"); }
    TrainerInviteIntent withAutoAccept() const;
    bool operator==(const TrainerInviteIntent&) const = default;
};

class TrainerInviteIntentStore : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kPrefKey = "trainer_invite_intent";
    static TrainerInviteIntentStore& instance();

    // The store it reads and writes (the program's preferences unless set).
    void setPrefs(core::Prefs* prefs) { m_prefs = prefs; }

    std::optional<TrainerInviteIntent> value() const { return m_value; }
    // Once per process (also after a failed read).
    void load();
    void set(const TrainerInviteIntent& intent);
    void clear();
    void markAutoAccept();
    // Back to the state of a new process (tests).
    void resetForTests();

Q_SIGNALS:
    void changed();

private:
    core::Prefs& prefs();

    core::Prefs* m_prefs = nullptr;
    std::optional<TrainerInviteIntent> m_value;
    bool m_loaded = false;
};

class TrainerInviteFlow {
public:
    // Answers the root navigator's widget, or none.
    using ContextFn = std::function<QWidget*()>;
    // Navigates (the router's go); set by the root app.
    using GoFn = std::function<void(const QString& location)>;

    static constexpr int kDelayMs = 900;
    static constexpr int kTries = 20;

    // At start: loads the stored intent and, when someone is signed in
    // (`signedIn`), goes on as after a sign-in.
    static void bootstrap(const std::optional<User>& signedIn, ContextFn context, GoFn go);
    // After a sign-in of `user`: a client is taken to the invite page; any
    // other role drops the intent.
    static void afterAuth(const std::optional<User>& user, ContextFn context, GoFn go);
};
