/*
 * Keeps one pending trainer invite in memory and in the preferences as JSON, and opens its page
 * once a client is signed in. Both entry points of the flow load the store first, then schedule a
 * delayed attempt that retries through the event loop until a context widget exists. Each attempt
 * reads the store again, so clearing the invite also stops an attempt already scheduled. Opening
 * the page leaves the invite stored; here only a sign-in with another role clears it.
 */
#include "services/trainer_invite_flow.h"

#include "core/clock.h"
#include "core/log.h"
#include "core/prefs.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// Missing, null and non-string values all become none, while an empty string counts as present.
std::optional<QString> optionalText(const QJsonObject& json, const char* key) {
    const QJsonValue v = json.value(QLatin1String(key));
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

// None is written as an explicit null, which optionalText reads back as none, so a save and load
// keeps the field unset.
QJsonValue orNull(const std::optional<QString>& v) {
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

}  // namespace

std::optional<TrainerInviteIntent> TrainerInviteIntent::fromJson(const QJsonObject& json) {
    // A code that is not a string reads as empty here and is refused like a blank one.
    const QString code = json.value(QLatin1String("code")).toString().trimmed();
    if (code.isEmpty()) return std::nullopt;
    TrainerInviteIntent intent;
    intent.inviteCode = code;
    intent.trainerName = optionalText(json, "trainer_name");
    intent.trainerPicture = optionalText(json, "trainer_picture");
    intent.origin = optionalText(json, "source").value_or(QStringLiteral("link"));
    intent.acceptOnSignIn = json.value(QLatin1String("auto_accept")).toBool(false);
    return intent;
}

QJsonObject TrainerInviteIntent::toJson() const {
    return QJsonObject{{"code", inviteCode},
                       {"trainer_name", orNull(trainerName)},
                       {"trainer_picture", orNull(trainerPicture)},
                       {"source", origin},
                       {"auto_accept", acceptOnSignIn}};
}

TrainerInviteIntent TrainerInviteIntent::withAutoAccept() const {
    TrainerInviteIntent copy = *this;
    copy.acceptOnSignIn = true;
    return copy;
}

TrainerInviteIntentStore& TrainerInviteIntentStore::instance() {
    static auto* store = new TrainerInviteIntentStore();  // lives for the whole process
    return *store;
}

core::Prefs& TrainerInviteIntentStore::prefs() {
    if (m_prefs) return *m_prefs;
    static core::Prefs programPrefs;
    return programPrefs;
}

void TrainerInviteIntentStore::load() {
    if (m_loaded) return;
    // Set before the read, so a read that throws is not repeated by the load call in every later
    // sign-in.
    m_loaded = true;
    try {
        const std::optional<QString> text = prefs().getString(QString::fromLatin1(kPrefKey));
        if (!text || text->isEmpty()) return;
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
        // Thrown only to reach the catch below: unreadable text is logged and the intent stays
        // none.
        if (!doc.isObject()) throw std::runtime_error(error.errorString().toStdString());
        m_value = TrainerInviteIntent::fromJson(doc.object());
        Q_EMIT changed();
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[TrainerInvite] load failed: ") + QString::fromUtf8(e.what()));
    }
}

void TrainerInviteIntentStore::set(const TrainerInviteIntent& intent) {
    // Memory and listeners are updated before the write, so a failed save still leaves the intent
    // usable for this run.
    m_value = intent;
    Q_EMIT changed();
    try {
        prefs().setString(QString::fromLatin1(kPrefKey),
                          QString::fromUtf8(QJsonDocument(intent.toJson()).toJson(QJsonDocument::Compact)));
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[TrainerInvite] save failed: ") + QString::fromUtf8(e.what()));
    }
}

void TrainerInviteIntentStore::clear() {
    m_value.reset();
    Q_EMIT changed();
    try {
        prefs().remove(QString::fromLatin1(kPrefKey));
    } catch (...) {
    }
}

void TrainerInviteIntentStore::markAutoAccept() {
    // Returning early when the flag is already set avoids a needless write and changed signal.
    if (!m_value || m_value->acceptOnSignIn) return;
    set(m_value->withAutoAccept());
}

// The stored preference and the chosen prefs stay, so the next load reads them again.
void TrainerInviteIntentStore::resetForTests() {
    m_value.reset();
    m_loaded = false;
}

namespace {

void tryOpen(TrainerInviteFlow::ContextFn context, TrainerInviteFlow::GoFn go, int tries) {
    TrainerInviteIntentStore& store = TrainerInviteIntentStore::instance();
    const std::optional<TrainerInviteIntent> intent = store.value();
    if (!intent) return;  // cleared in the meantime
    if (context && context() && go) {
        // Code "AB12" gives "/t/AB12", or "/t/AB12?auto=1" when it is to be accepted on sign-in.
        go(QStringLiteral("/t/") + intent->inviteCode + (intent->acceptOnSignIn ? QStringLiteral("?auto=1") : QString()));
        return;
    }
    // tries counts from 0, so with kTries at 20 the call with tries 19 is the last.
    if (tries + 1 >= TrainerInviteFlow::kTries) return;  // give up silently; the intent stays
    // A zero timer lets the event loop process pending work between attempts, which a plain loop
    // would block.
    QTimer::singleShot(0, &store, [context, go, tries] { tryOpen(context, go, tries + 1); });
}

}  // namespace

void TrainerInviteFlow::bootstrap(const std::optional<User>& signedIn, ContextFn context, GoFn go) {
    TrainerInviteIntentStore::instance().load();
    if (signedIn) afterAuth(signedIn, context, go);
}

void TrainerInviteFlow::afterAuth(const std::optional<User>& user, ContextFn context, GoFn go) {
    TrainerInviteIntentStore& store = TrainerInviteIntentStore::instance();
    // Does nothing after bootstrap, but makes a sign-in work on its own if nothing was loaded
    // before.
    store.load();
    if (!store.value() || !user) return;
    if (user->role != QLatin1String("client")) {
        store.clear();
        return;
    }
    core::Clock::instance().singleShot(kDelayMs, &store, [context, go] { tryOpen(context, go, 0); });
}
