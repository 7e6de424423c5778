#pragma once
// What the chat's cards of shared content read from their previews, without
// any view: the flat exercise list of a shared plan, the names and lines of
// plan cards, the week summary of a shared diet, the meals a diet copy adds
// and the key by which "only missing" compares them, the message a post is
// shared with, and the counting toasts of the multi-chat sends.

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace shared_cards {

// The largest file one chat upload takes, picked or handed over by another
// application (50 MiB); a larger one is refused before it is read.
inline constexpr qint64 kChatFileMaxBytes = 50ll * 1024 * 1024;

// --- plans ----------------------------------------------------------------------------------------

// The exercise records of a plan: group entries (a non-empty "items" list)
// replaced by the maps among their items, other maps kept, non-maps dropped.
QJsonArray flattenPlanExercises(const QJsonArray& exercises);

// The preview's "name" (split) or "title" (workout) when not blank, else the
// first line of the message text, else "Split" / "Workout".
QString planName(bool split, const std::optional<QJsonObject>& preview, const QString& messageText);
// "Split · {d} a settimana" / "Workout · {n} esercizi", or the bare kind.
QString planSubtitle(bool split, const std::optional<QJsonObject>& preview);
// "3 serie × 8-10 rep · 90s riposo" (empty when there is nothing to say).
QString exerciseSummary(const QJsonObject& exercise);
// "45" → "45 min"; other texts as written.
QString durationChip(const QJsonValue& duration);

// --- diets ----------------------------------------------------------------------------------------

enum class DayDot { none, meals, freeDay };

struct DietWeek {
    std::array<DayDot, 7> dots{};
    int mealCount = 0;  // every entry but the free-day markers, alternatives included
};

// The week strip and meal count of a shared diet's "meals".
DietWeek dietWeekOf(const QJsonArray& meals);
// "1 pasto nel piano settimanale", "12 pasti nel piano settimanale".
QString mealCountText(int count);
// The meals of a weekday (free-day markers left out), in list order.
QList<QJsonObject> dietMealsOf(const QJsonArray& meals, int day);
bool dietDayIsFree(const QJsonArray& meals, int day);
// "Dieta di {s}" or "Dieta condivisa".
QString dietTitle(const QJsonObject& preview);
// A rounded preview number (0 when absent).
int roundedOf(const QJsonObject& map, const char* key);

// The main meals of a shared diet (no alternatives, no free-day markers).
QList<QJsonObject> dietMealsToCopy(const QJsonObject& preview);
// The meals of a weekly plan reply ("plan": {day: [meals]}), free-day markers left out.
QList<QJsonObject> existingPlanMeals(const QJsonObject& weeklyPlan);
// "day|type|name" (name trimmed, lower case); the day of an existing meal is
// -1 without "day_of_week", that of a meal to copy 0.
QString dietMealKey(const QJsonObject& meal, bool existing);
// The final toast of a copy.
QString dietCopyOutcome(int added, int skipped, int failed);

// --- posts ----------------------------------------------------------------------------------------

// "author_username", else "author_name", else "utente".
QString postShareAuthor(const QJsonObject& post);
// "Post di {a}: <first 80 characters>…" or "Post di {a}".
QString postShareContent(const QJsonObject& post);
inline constexpr const char* kPostLinkPrefix = "kalvo://post/";

// The one toast after sending to several chats; isError when anything failed.
struct SendOutcome {
    QString text;
    bool isError = false;
};
// Posts: "Inviato", "Inviato a {n} chat", "Inviato a {n} chat, {f} non inviati",
// "Invio fallito"; notes that did not go are counted after them.
SendOutcome postShareOutcome(int sent, int failed, int notesFailed);
// Content shared in: "Inviato", "Inviato parzialmente ({n} non inviati){w}", "Invio fallito{w}".
SendOutcome shareInOutcome(int sent, int failed, const QString& lastError);

// --- content shared in ----------------------------------------------------------------------------

struct ShareInItem {
    enum class Kind { image, video, text, file, url };
    QString value;
    Kind kind = Kind::file;
    QString mimeType;
    std::optional<qint64> durationMs;
};
struct SortedShare {
    QStringList texts;
    QList<ShareInItem> media;
    QList<ShareInItem> documents;
    bool isEmpty() const { return texts.isEmpty() && media.isEmpty() && documents.isEmpty(); }
};
bool fileLikeValue(const QString& value);
// The last segment of a path or URI (split at runs of "/" and "\").
QString lastPathSegment(const QString& value);
// The lower-case extension of a name (empty without a dot).
QString extensionOf(const QString& name);
bool isImageExtension(const QString& ext);
bool isVideoExtension(const QString& ext);
// The document type of an extension, else "application/octet-stream".
QString documentMimeOf(const QString& ext);
SortedShare sortShareItems(const QList<ShareInItem>& items);

}  // namespace shared_cards
