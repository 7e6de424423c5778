#pragma once
// The documents desk's rules over the rows the backend sends: members with
// their medical certificate and waiver, subscriptions grouped in buckets, and
// the sports-body membership cards. Everything here is a pure function of the
// JSON as received (rows are never changed), so the desk derives its lists,
// counts and row texts anew on every rebuild and tests read them directly.
//
// Classes, ranks and filters:
// - certificates: no certificate or a rejected one is "missing", one out of
//   date "expired" (reviewed or not), an approval "pending" is "pending", then
//   "expiring", anything else "valid". Ranks: pending -1, rejected 0, expired
//   1, expiring 2, none 3, the rest 4. Each filter lists one class, and the
//   counts of both layouts are those classes;
// - subscriptions: the server's buckets, flattened in the reply's order, each
//   item copied with its "bucket"; "expiring" first, then "expired", then the
//   rest, each group by days left (absent last);
// - cards: no card, "missing" or "pending" is "missing"; "expired",
//   "expiring"; anything else "valid". Ranks: pending -1, expired 0,
//   expiring 1, missing 2, no card 3, the rest 4.
// Lists are sorted stably, filtered by the mode's key, then searched: a search
// of at least two characters, lower-cased but not trimmed, keeps the rows whose
// "name" or "username" contains it.

#include <QColor>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace staff_docs {

enum class Mode { documents, subscriptions, tesseramenti };

// "_StaffDocMode." followed by the value's name.
QString modeName(Mode mode);

struct ModeTexts {
    QString title;
    QString subtitle;
    QString searchHint;  // of the wide layout
};
ModeTexts modeTexts(Mode mode);

// The gym's "tax_regime" in lower case is "asd" or "ssd" (none: not offered).
bool cardModeOffered(const std::optional<QJsonObject>& gymInfo);

// "name", else "username", else "?"; empty texts count as absent.
QString displayName(const QJsonObject& row);
// The first character in upper case; "?" for an empty name.
QString initialOf(const QString& name);
// A JSON value used as text: a text as is, a whole number without decimals,
// a boolean as "true"/"false"; the empty text otherwise.
QString textOf(const QJsonValue& value);
// A number cut to a whole number; none when absent or not a number.
std::optional<int> wholeOf(const QJsonValue& value);

// The search rule: true for a search shorter than 2 characters.
bool searchMatches(const QJsonObject& row, const QString& search);

// ---- certificates ----------------------------------------------------------------------

// The member's certificate map, none when absent or not a map.
std::optional<QJsonObject> certificateOf(const QJsonObject& member);
// "missing", "pending", "expired", "expiring" or "valid".
QString certClass(const QJsonObject& member);
int certPriority(const std::optional<QJsonObject>& certificate);
bool docFilterPasses(const QJsonObject& member, const QString& filter);

struct DocCounts {
    int valid = 0;
    int expiring = 0;
    int expired = 0;
    int missing = 0;
    int pending = 0;
};
// By the classes (the narrow block and its banner).
DocCounts docCounts(const QList<QJsonObject>& members);
// The wide block: the same counts.
DocCounts desktopDocCounts(const QList<QJsonObject>& members);
QList<QJsonObject> docRows(const QList<QJsonObject>& members, const std::optional<QString>& filter,
                           const QString& search);
// "1 certificato da verificare", "3 certificati da verificare".
QString pendingBannerText(int count);

// ---- subscriptions ---------------------------------------------------------------------

struct BucketLook {
    QString label;
    QColor color;
};
// "annual" Annuali, "semester" Semestrali, "trimester" Trimestrali,
// "expiring" In Scadenza, "expired" Scaduti; any other "Abbonamento" orange.
BucketLook bucketLook(const QString& bucket);
QList<QJsonObject> flattenBuckets(const QJsonObject& reply);
QList<QJsonObject> subRows(const QJsonObject& reply, const std::optional<QString>& filter, const QString& search);
// A count of "counts" as a whole number (0 when absent).
int bucketCount(const QJsonObject& reply, const QString& key);
// The status line of an item (the bucket's label, then days left or past).
QString subStatusLine(const QJsonObject& item);
// "1 abbonamento in scadenza", "4 abbonamenti in scadenza".
QString subBannerText(int count);

// ---- sports-body cards -------------------------------------------------------------------

std::optional<QJsonObject> cardOf(const QJsonObject& member);
QString cardClass(const QJsonObject& member);
int cardRank(const QJsonObject& member);
bool cardFilterPasses(const QJsonObject& member, const QString& filter);
QList<QJsonObject> cardMembers(const QJsonObject& reply);
struct CardCounts {
    int valid = 0;
    int expiring = 0;
    int expired = 0;
    int missing = 0;
};
CardCounts cardCounts(const QJsonObject& reply);
// The wide block (the same classes, counted as the table rule reads them).
CardCounts desktopCardCounts(const QJsonObject& reply);
QList<QJsonObject> cardRows(const QJsonObject& reply, const std::optional<QString>& filter, const QString& search);
// "1 tessera in scadenza", "2 tessere in scadenza".
QString cardBannerText(int count);
// "+1 altra disciplina", "+3 altre discipline" for a member holding count cards; empty below 2.
QString moreDisciplines(int count);
// The tile's line: the body's name (or code), the season and the discipline joined by " · ".
QString cardTileLine(const QJsonObject& card);

// ---- wide table cells --------------------------------------------------------------------

enum class Tone { secondary, warning, danger };

struct TableCells {
    QString name;
    QString under;        // a line under the name (cards: the further disciplines)
    QString details;
    bool detailsWarn = false;  // details in the warning colour (nothing on file)
    QString expiry;
    Tone expiryTone = Tone::secondary;
    QString pillLabel;
    QColor pillColor;
    QColor avatarColor;   // invalid: the accent colour
};
TableCells docCells(const QJsonObject& member);
TableCells subCells(const QJsonObject& item);
TableCells cardCells(const QJsonObject& member);

// The pill of a status: Valido, In scadenza, Scaduto, Da verificare, else Mancante.
struct PillLook {
    QString label;
    QColor color;
};
PillLook docStatusPill(const QString& status);

// The amber of things awaiting a check.
inline constexpr QRgb kAmber = 0xFFEAB308;

}  // namespace staff_docs
