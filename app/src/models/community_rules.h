#pragma once
// The small rules of the community views, kept apart from the widgets so
// that each reads as a table: the tokens of a post text (mentions and
// hashtags), the fold of a long text, the server times and expiry of pinned
// posts with their categories and tile texts, the remaining-time labels of
// pinned tiles, promotions and event countdowns, and what a banner's action
// link leads to.

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

class QRegularExpression;
class QTimeZone;

namespace community_rules {

// --- post text --------------------------------------------------------------

// "@" not after a letter, digit, "_" or "@", then a username of 2 to 30
// characters (group 1): letters, digits, "_", and dots between them (not
// first, not two in a row; a dot at the end is the sentence's). The
// composer's notice of unknown mentions uses it too.
const QRegularExpression& mentionRegex();

struct TextToken {
    enum class Kind { plain, mention, hashtag };
    Kind kind = Kind::plain;
    QString text;   // as shown ("@anna", "#legday", or the plain run)
    QString value;  // the username or hashtag without its sign (empty for plain)
    bool operator==(const TextToken&) const = default;
};
// The text cut into plain runs, mentions and hashtags (a hashtag: "#" not
// after a name character, 2 to 30 name characters not followed by another).
// A text without "@" and "#" is one plain token; the empty text none.
QList<TextToken> tokenizePostText(const QString& text);

inline constexpr int kFoldLength = 280;
// The collapsed form of a post text: none when it is 280 UTF-16 units or
// shorter (shown whole); else the text up to the last space at or before
// 280 when that space lies after 240, otherwise the first 280 units, with
// trailing white space removed and "…" added.
std::optional<QString> foldedPostText(const QString& text);

// The exact time of a post: "09:05 · 3 mag 2025" (hour and minute, the day
// without a leading zero, the Italian month in three lower-case letters,
// never translated, the year) in the local zone; a time with a zone or "Z"
// is moved into it, one without is taken as local. Empty for a missing or
// unreadable time.
QString absoluteStamp(const QString& text, const QTimeZone& local);
QString absoluteStamp(const QString& text);

// --- pinned posts -----------------------------------------------------------

// A server time: a date-time with a zone is the instant it names; one
// without a zone has its fields read as UTC (fractions of a second dropped).
// None for an empty text or one that is no date-time.
std::optional<QDateTime> parseServerUtc(const QString& text);
// "expires_at" is missing, unreadable, or after now.
bool postNotExpired(const QJsonObject& post, const QDateTime& nowUtc);
// Not expired and not a challenge ("quest").
bool postVisible(const QJsonObject& post, const QDateTime& nowUtc);

enum class PinnedCategory { all, promo, event, news, challenge };
PinnedCategory categoryOf(const QJsonObject& post);
// "Tutti", "Promo", "Eventi", "News", "Sfide".
QString categoryLabel(PinnedCategory category);
// The categories the chip row offers: all, promo, event, news.
QList<PinnedCategory> visibleCategories();

enum class TileTone { amber, red, blue, primary };
struct PinnedTileText {
    QString title;                    // at most 2 lines
    std::optional<QString> subtitle;  // 1 line
    QString kindLabel;                // "PROMO", "EVENTO", "FOTO", "AVVISO"
    TileTone tone = TileTone::primary;
    std::optional<QString> detail;    // "Scade fra 3h 15min", "2026-04-11 · 10:00", "Già riscattata ✓"
};
PinnedTileText pinnedTileText(const QJsonObject& post, const QDateTime& nowUtc);

// Left until an expiry, for pinned tiles: "scaduta" when negative, "2g",
// "2g 5h", "3h 0min", "45min", "<1min".
QString showcaseRemaining(qint64 seconds);
// Left until a promotion ends: "3g", "3g 5h", "5h 7min", "42min", "meno di 1min".
QString promoRemaining(qint64 seconds);

// The scale of a post action's icon at progress t (0..1) of its 350 ms
// bounce: an ease-out curve through 1 → 0.7 (the first fifth), 0.7 → 1.25
// (the next two fifths) and 1.25 → 1.
double actionBounceScale(double t);

// --- events -----------------------------------------------------------------

// Seconds until an event starts ("event_date" + "T" + "event_time" read as
// local time, 23:59:59 without a time); -1 for challenges and events without
// a date; an unreadable date gives -1 when "is_event_expired" is true, else 99999.
qint64 eventRemainingSeconds(const QJsonObject& post, const QDateTime& now);
// Minutes and seconds, two digits each: 600 → "10:00", 65 → "01:05".
QString countdownText(qint64 seconds);

// --- banner links -----------------------------------------------------------

struct BannerCtaTarget {
    enum class Kind { none, gymPage, booking, promoSheet, eventSheet };
    Kind kind = Kind::none;
    QString id;                  // the gym or the offer
    bool checkoutHint = false;   // a checkout link of an offer the viewer may still use
    bool operator==(const BannerCtaTarget&) const = default;
};
// What a banner's action link ("movarafit://…") leads to. gymOwnerId: the
// banner's gym ("me", "offers"); offerLocked: the post's offer carries a
// "viewer_locked_reason".
BannerCtaTarget bannerCtaTarget(const std::optional<QString>& link, const std::optional<QString>& gymOwnerId,
                                bool offerLocked);

}  // namespace community_rules
