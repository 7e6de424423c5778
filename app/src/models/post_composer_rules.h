#pragma once
// The rules of the post composer, apart from its views: hashtags chosen
// from the suggestions (normalised, at most 15, appended to the body unless
// the body already names them), what each role may attach and whether it
// speaks for its gym, when a post can be published and of which type, and
// the small texts of the body counter and the video badge.

#include <QString>
#include <QStringList>

namespace post_compose {

inline constexpr int kMaxTags = 15;
inline constexpr int kMaxTagLength = 30;
inline constexpr int kBodyLimit = 500;  // shown by the counter only

// Trimmed, leading "#" removed, only A-Z, a-z, 0-9 and "_" kept, at most 30
// characters, in lower case; empty when fewer than 2 characters are left.
QString normalizeTag(const QString& raw);

// The body names "#" + tag (any case) at its start or after a character
// that is not a letter, digit or "_", and not followed by one.
bool bodyContainsTag(const QString& body, const QString& tag);

enum class TagAdd { added, unchanged, limitReached, empty };
// Adds a raw tag to the ordered selection (normalised; a present tag leaves
// it as it is; a new one beyond 15 is refused).
TagAdd addTag(QStringList& selected, const QString& raw);

// The tags the body does not name yet, each with "#", joined by single spaces.
QString tagSuffix(const QString& body, const QStringList& selected);
// What is sent: the trimmed body, then two line breaks and the suffix (the
// suffix alone for an empty body).
QString finalBody(const QString& body, const QStringList& selected);

struct RoleAbilities {
    bool attachWorkout = false;
    bool attachDiet = false;
    bool attachSplit = false;
    bool postsAsGym = false;
};
// owner and staff: post as the gym, no plans; trainer: workout and split;
// nutritionist: diet and split; anyone else (a client): all three.
RoleAbilities abilitiesFor(const QString& role);

// Something to publish: text, a picture, the video or an attached plan (tags alone are not enough).
bool canPost(bool hasText, bool hasImages, bool hasVideo, bool hasSource);
// "video", else "image", else "text".
QString postTypeFor(bool hasVideo, bool hasImages);

// "<grapheme clusters of the untrimmed body>/500".
QString bodyCounter(const QString& body);
// "Video pronto · 3.4 MB — pubblica per caricarlo · anteprima generata dopo la pubblicazione" (translated).
QString videoBadge(qint64 bytes);

}  // namespace post_compose
