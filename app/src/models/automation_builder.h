#pragma once
// The automated client message as the owner edits it: the ten triggers and
// six ready recipes of the builder, the template tokens and their chip
// labels, the builder's state opened from a record and the payload written
// back (nine keys in a fixed order), and the texts of the dashboard's
// automation zone (trigger words, relative log times, event colours).
//
// The record: "id", "name", "trigger_type", "message_template",
// "is_enabled" (else "enabled"), "subject", "delivery_methods",
// "linked_offer_id", "send_hour" ("HH:MM"), "trigger_config"
// ({"hours_before": n} or {"days_threshold": n}).

#include "icons/app_glyph.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>

namespace automations {

struct TriggerDef {
    QString key;
    QString label;
    QString description;
    AppGlyph icon;
    QRgb color;
    QString defaultMessage;
    QStringList variables;
    bool hasThreshold;
    std::optional<QString> thresholdQuestion;
    int defaultThreshold;
};

struct Recipe {
    QString title;
    QString subtitle;
    QString triggerKey;
    std::optional<int> threshold;
    QString message;
    AppGlyph icon;
    QRgb color;
};

// In card order.
const QList<TriggerDef>& triggers();
const QList<Recipe>& recipes();
const TriggerDef* triggerByKey(const QString& key);
// "offer_redeemed" and "event_joined": only the in-app channel.
bool isInAppOnly(const QString& triggerKey);
// The chip label of a token; the token itself when it has none.
QString variableLabel(const QString& token);
// The tokens offered while an offer is attached.
const QStringList& offerVariables();

// Channel keys in row order.
inline const QStringList channelKeys{QStringLiteral("in_app"), QStringLiteral("email"), QStringLiteral("whatsapp")};

struct BuilderState {
    int step = 0;  // 0 trigger, 1 conditions, 2 message
    const TriggerDef* trigger = nullptr;
    int threshold = 5;
    QString name;
    QString message;
    bool enabled = true;
    QJsonValue subject = QJsonValue::Null;
    QStringList channels{QStringLiteral("in_app")};  // insertion order, no repeats
    std::optional<QString> linkedOfferId;
    std::optional<QString> sendHour;

    // The state of a page opened on a record (or a new one without).
    static BuilderState openFrom(const std::optional<QJsonObject>& initial);

    // A trigger card: default threshold and message, the label as name when
    // none is typed, in-app only where the trigger says so; step 1.
    void selectTrigger(const TriggerDef& t);
    // A recipe card: its trigger, threshold, title and message; step 2.
    void selectRecipe(const Recipe& r);
    // The back arrow of a page opened without a record: true when it moved
    // back a step, false when the page closes.
    bool stepBack(bool openedWithRecord);
    // A tap on a channel row: removes a selected one unless it is the last,
    // adds an unselected one at the end; nothing for e-mail and WhatsApp
    // with an in-app-only trigger.
    void toggleChannel(const QString& key);
    bool isInAppOnly() const { return trigger && automations::isInAppOnly(trigger->key); }

    // The trimmed message is not empty and a trigger is chosen.
    bool canSave() const;
    // {"hours_before": n}, {"days_threshold": n} or {} for the trigger.
    QJsonObject triggerConfig() const;
    // The nine keys in order: "name", "trigger_type", "message_template",
    // "is_enabled", "subject", "delivery_methods", "linked_offer_id",
    // "send_hour", "trigger_config".
    QByteArray payloadText() const;
    QJsonObject payload() const;
};

// The summary's trigger phrase with the threshold ("non si allena da 5 giorni").
QString triggerPhrase(const QString& triggerKey, int threshold);
// The channel words of the summary: "una notifica in-app", "un'email",
// "un messaggio WhatsApp" joined by ", " and " e " in channel order.
QString channelPhrase(const QStringList& channels);
// The whole sentence of the summary, as plain text.
QString summarySentence(const BuilderState& s);

// Inserts token into text at the caret (the selection's base; the end when
// there is none); answers the new text and the caret after the token.
struct Insertion {
    QString text;
    int caret;
};
Insertion insertToken(const QString& text, std::optional<int> caret, const QString& token);

// The picker's start time for a stored send hour: its hour (10 when it does
// not read) and minute (0 when missing or unreadable); 10:00 without one.
QTime sendHourStart(const std::optional<QString>& sendHour);
// "HH:MM" with two digits each.
QString sendHourText(const QTime& time);

// The offer's badge: "20%" for "percent", else "30 €".
QString offerBadge(const QJsonObject& offer);

// The dashboard's short trigger labels (the log) and a template row's words.
QString triggerLogLabel(const QString& key);
QString triggerRowWords(const QString& key);
// The age of a log time against now: "5m fa", "3h fa", "2g fa", then "3/11";
// a time after now counts as 0 minutes; empty for no or an unreadable time.
QString formatLogTime(const QJsonValue& time, const QDateTime& now);
// The colour of an event kind ("check_in", "workout", "subscription",
// "appointment"; else grey).
QColor feedColor(const QString& type);
AppGlyph feedGlyph(const QString& type);

// The record's enabled flag: "is_enabled", true when missing.
bool recordEnabled(const QJsonObject& record);
// A record's "id" as text.
QString recordId(const QJsonObject& record);

}  // namespace automations
