/*
 * Writes coach messages as compact JSON, reads them back, and decides which roles may run which
 * proposed actions. messageText builds one message for both conversationText and threadText, so
 * the device copy and a thread body share one message form. On the way back, messagesFromJson
 * hands each object to messageFromJson, which drops actions nested too deep, realigns the states
 * and expires pending proposals. Members are collected as ordered pairs of key and finished JSON
 * text, because a QJsonObject would sort its keys.
 */
#include "models/coach_message.h"

#include "core/json.h"
#include "core/ordered_json.h"

#include <QJsonArray>

namespace {

// The kinds whose proposal stays usable after a restart.
bool staysUsableAfterRestart(const QString& kind) {
    return kind == QLatin1String("open_banner_composer") || kind == QLatin1String("navigate") ||
           kind == QLatin1String("create_automation");
}

}  // namespace

QString coach_json::textAt(const QJsonObject& o, const char* key) { return json::textOf(o.value(QLatin1String(key))); }

bool coach_json::has(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return !v.isUndefined() && !v.isNull();
}

// The text "true" or the number 1 gives false, since the value must be a JSON boolean.
bool coach_json::isTrue(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isBool() && v.toBool();
}

// Role and kind are compared exactly, case included. A kind that no list below names can be run by
// an owner alone, and an unknown or empty role falls through to false.
bool coach_actions::allowedFor(const QString& role, const QString& kind) {
    static const QStringList messages{QStringLiteral("send_message"), QStringLiteral("send_bulk_message")};
    if (role == QLatin1String("owner")) return true;
    if (role == QLatin1String("trainer"))
        return messages.contains(kind) || kind == QLatin1String("create_workout") || kind == QLatin1String("assign_workout") ||
               kind == QLatin1String("create_post") || kind == QLatin1String("schedule_lesson") ||
               kind == QLatin1String("move_lesson") || kind == QLatin1String("cancel_lesson") || kind == QLatin1String("navigate");
    if (role == QLatin1String("nutritionist"))
        return messages.contains(kind) || kind == QLatin1String("create_post") || kind == QLatin1String("navigate");
    if (role == QLatin1String("staff")) return messages.contains(kind);
    return false;
}

QString CoachMessage::stateAt(qsizetype i) const {
    return i >= 0 && i < actionStates.size() ? actionStates.at(i) : coach_state::pending;
}

// Copies the list of action pointers, not the objects, so the result still refers to the same
// proposals. The first write to the copy's state list detaches it, leaving this message's states
// as they were.
CoachMessage CoachMessage::withActionState(qsizetype index, const QString& state) const {
    CoachMessage copy = *this;
    if (index >= 0 && index < copy.actionStates.size()) copy.actionStates[index] = state;
    return copy;
}

CoachMessage CoachMessage::user(const QString& text, std::optional<QByteArray> image) {
    CoachMessage m;
    m.role = QStringLiteral("user");
    m.text = text;
    m.hadImage = image.has_value();
    m.image = std::move(image);
    return m;
}

CoachMessage CoachMessage::model(const QString& text, QList<CoachAction> actions) {
    CoachMessage m;
    m.role = QStringLiteral("model");
    m.text = text;
    // The size has to be taken before the list is moved away below; afterwards it may be empty and
    // the states would not match the actions.
    m.actionStates = QStringList(QList<QString>(actions.size(), coach_state::pending));
    m.actions = std::move(actions);
    return m;
}

CoachChatState CoachChatState::emptyChat() const {
    CoachChatState s;
    s.archive = archive;
    return s;
}

namespace coach_store {

QByteArray messageText(const CoachMessage& m) {
    QList<QPair<QString, QByteArray>> members{{QStringLiteral("role"), json::compact(m.role)},
                                              {QStringLiteral("text"), json::compact(m.text)}};
    if (!m.actions.isEmpty()) {
        QList<QByteArray> actions;
        actions.reserve(m.actions.size());
        // A null pointer is written as an empty object, so the list keeps its length and the
        // states written next still line up by position.
        for (const CoachAction& a : m.actions) actions.append(json::compact(a ? *a : QJsonObject()));
        members.append({QStringLiteral("actions"), json::arrayText(actions)});
    }
    if (!m.actionStates.isEmpty()) members.append({QStringLiteral("actionStates"), json::compact(QJsonArray::fromStringList(m.actionStates))});
    if (m.image || m.hadImage) members.append({QStringLiteral("img"), QByteArrayLiteral("true")});
    return json::objectText(members);
}

bool actionKept(const QJsonObject& action) { return json::nestedWithin(action, kMostActionLevels); }

CoachMessage messageFromJson(const QJsonObject& stored) {
    CoachMessage m;
    QStringList states;
    const QJsonValue storedStates = stored.value(QLatin1String("actionStates"));
    if (storedStates.isArray())
        for (const QJsonValue& s : storedStates.toArray()) states.append(json::textOf(s));
    // The states are parallel to the action maps; those of actions left out go with them.
    QStringList keptStates;
    const QJsonValue actions = stored.value(QLatin1String("actions"));
    if (actions.isArray()) {
        qsizetype index = 0;
        for (const QJsonValue& a : actions.toArray()) {
            if (!a.isObject()) continue;
            // Elements that are not objects use up no state, while an object refused for its depth
            // does. With actions [A, 5, B] and states [sent, dismissed], B has own = 1 and gets
            // dismissed; were A too deep, B would still get dismissed.
            const qsizetype own = index++;
            if (!actionKept(a.toObject())) continue;
            m.actions.append(std::make_shared<QJsonObject>(a.toObject()));
            keptStates.append(own < states.size() ? states.at(own) : coach_state::pending);
        }
    }
    for (qsizetype i = 0; i < m.actions.size(); ++i) {
        QString state = keptStates.at(i);
        // States such as sent, dismissed or queued pass through unchanged; a pending one,
        // including one filled in for a missing entry, expires unless its kind is listed in
        // staysUsableAfterRestart.
        if (state == coach_state::pending && !staysUsableAfterRestart(json::textOf(m.actions.at(i)->value(QLatin1String("type")))))
            state = coach_state::expired;
        m.actionStates.append(state);
    }
    m.role = json::textOf(stored.value(QLatin1String("role"))) == QLatin1String("user") ? QStringLiteral("user")
                                                                                       : QStringLiteral("model");
    m.text = json::textOf(stored.value(QLatin1String("text")));
    const QJsonValue img = stored.value(QLatin1String("img"));
    m.hadImage = img.isBool() && img.toBool();
    return m;
}

QList<CoachMessage> messagesFromJson(const QJsonArray& stored) {
    QList<CoachMessage> out;
    for (const QJsonValue& v : stored) {
        if (!v.isObject()) continue;
        CoachMessage m = messageFromJson(v.toObject());
        if (m.text.isEmpty() && m.actions.isEmpty()) continue;
        out.append(std::move(m));
    }
    return out;
}

QList<CoachMessage> lastKept(const QList<CoachMessage>& messages) {
    if (messages.size() <= kKeptMessages) return messages;
    // With 75 messages the copy starts at index 15, so the oldest 15 fall away.
    return messages.mid(messages.size() - kKeptMessages);
}

namespace {

QByteArray messagesText(const QList<CoachMessage>& messages) {
    QList<QByteArray> items;
    items.reserve(messages.size());
    for (const CoachMessage& m : messages) items.append(messageText(m));
    return json::arrayText(items);
}

}  // namespace

QByteArray conversationText(const QString& uid, const std::optional<QString>& tid, const QList<CoachMessage>& messages) {
    QList<QPair<QString, QByteArray>> members{{QStringLiteral("uid"), json::compact(uid)}};
    if (tid) members.append({QStringLiteral("tid"), json::compact(*tid)});
    members.append({QStringLiteral("msgs"), messagesText(messages)});
    return json::objectText(members);
}

QByteArray threadText(const QString& title, const QList<CoachMessage>& messages) {
    return json::objectText({{QStringLiteral("title"), json::compact(title)}, {QStringLiteral("messages"), messagesText(messages)}});
}

QString titleOf(const QList<CoachMessage>& messages) {
    if (messages.isEmpty()) return {};
    const CoachMessage* first = &messages.first();
    for (const CoachMessage& m : messages) {
        if (m.isUser()) {
            first = &m;
            break;
        }
    }
    // Trimming comes first, so a text that begins with line breaks still gives its first written
    // line rather than an empty title.
    QString title = first->text.trimmed();
    const qsizetype lineBreak = title.indexOf(QLatin1Char('\n'));
    if (lineBreak >= 0) title = title.left(lineBreak).trimmed();
    if (title.size() > kTitleLength) {
        qsizetype cut = kTitleLength;
        // A character outside the basic plane takes two UTF-16 units; when such a pair sits at
        // indexes 59 and 60, the cut drops back from 60 to 59.
        if (title.at(cut - 1).isHighSurrogate()) --cut;  // never half a character
        title = title.left(cut) + QStringLiteral("…");
    }
    return title;
}

}  // namespace coach_store
