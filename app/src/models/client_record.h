#pragma once
// The whole record of one client as the gym's people read it (the reply of
// GET "/api/clients/<id>/full-details"): which sections a role sees, the
// label/value rows of the plain sections, and the small text rules the
// record sheet shows (names, initials, the churn badge, amounts).
//
// The reply is one object of blocks. A block of another JSON type than the
// one expected (a list where an object belongs, a text where a list
// belongs) counts as missing: the readers below never hand it on.
//
// Amounts in euros (numbers or numeric texts) are turned into integer cents
// before they are written: money() shows "€ 12,50", without grouping.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace client_record {

// The colour roles of pills and badges (the sheet maps them to the theme).
enum class Tone { accent, success, amber, danger, muted };
struct Badge {
    QString label;
    Tone tone = Tone::muted;
    bool operator==(const Badge& o) const { return label == o.label && tone == o.tone; }
};

// ---- Blocks of the reply ----
// The block when it is an object; none when missing, null or of another type.
std::optional<QJsonObject> objectBlock(const QJsonObject& reply, QLatin1StringView key);
// The block when it is an object, else an empty object.
QJsonObject objectOrEmpty(const QJsonObject& reply, QLatin1StringView key);
// The objects of a list block (a block that is not a list gives none;
// entries that are not objects are left out).
QList<QJsonObject> objectList(const QJsonObject& reply, QLatin1StringView key);
// A value's text as the sheet shows it: text as is, whole numbers without
// decimals, booleans "true"/"false", a list as its items between square
// brackets separated by ", " ("[a, b]"), null or missing as empty.
QString plainText(const QJsonValue& value);
// A value's text, trimmed ("" for null, missing, lists and objects).
QString textAt(const QJsonObject& o, QLatin1StringView key);

// ---- Row functions of the section kit ----
using Row = QPair<QString, QString>;
using Pair = QPair<QString, QJsonValue>;
// The pairs whose value is not null and whose trimmed text is not empty,
// with the trimmed text, in order.
QList<Row> rows(const QList<Pair>& pairs);
// The trimmed texts of the values that are not null or blank, joined by the
// separator; none when nothing is left.
QJsonValue joinNonNull(const QList<QJsonValue>& values, const QString& separator);
// True for an object holding at least one value that is not null, not blank
// and not false (0 counts as a value); false for anything that is not an object.
bool hasAny(const QJsonValue& block);
// Euros (a number or a numeric text) in integer cents; none for null, a
// text that does not read as a number, or an amount beyond what cents count.
std::optional<qint64> centsOf(const QJsonValue& value);
// "€ " and the amount with two decimals and a decimal comma ("€ 12,50",
// "€ 1234,00"); none when centsOf gives none.
std::optional<QString> money(const QJsonValue& value);

// ---- Who sees what ----
// Owner and staff: credentials, editing, cards, renewals, desk sales, removal.
bool isGymManager(const QString& role);
// Owner, staff and trainer.
bool canSeePtPacks(const QString& role);
// Owner, staff, trainer and nutritionist.
bool canSeeInternalNotes(const QString& role);

// The sections of the sheet, in the order they are drawn.
enum class Section {
    identity,
    credentials,
    payments,
    activity,
    appointments,
    waiver,
    anagrafica,
    fiscal,
    document,
    guardian,
    wallet,
    medical,
    medicalPlaceholder,
    bodyProgress,
    program,
    tessere,
    subscriptions,
    ptPacks,
    courseEnrollments,
    consents,
    crm,
    notes,
    dangerZone,
};
// The sections the reply and the role call for. A section that hides
// itself when it has nothing to show (the "Anagrafica" card of a
// non-manager without rows, the consents without data) is still listed.
QList<Section> sectionsFor(const QJsonObject& reply, const QString& role);
// A stable name of a section (object names, tests).
QString sectionName(Section section);

// The name handed to sections and dialogs: "display_name", else
// "username", else `fallback` ("il cliente" unless told).
QString clientName(const QJsonObject& reply, const QString& fallback = QStringLiteral("il cliente"));

// Visibility flags of the medical section: the first present and non-null
// of the two keys, on only when exactly true.
bool medicalCertificateVisible(const QJsonObject& reply);
bool medicalHealthVisible(const QJsonObject& reply);

// ---- Rows of the plain key-value sections ----
QList<Row> anagraficaRows(const QJsonObject& anagrafica);
QList<Row> fiscalRows(const QJsonObject& fiscal);
QList<Row> documentRows(const QJsonObject& document);
QList<Row> guardianRows(const QJsonObject& guardian);
QList<Row> walletRows(const QJsonObject& wallet);
QList<Row> crmRows(const QJsonObject& crm);
QList<Row> crmExtraRows(const QJsonObject& crm);
// "Carta d'Identità", "Passaporto", "Patente", or the type as sent.
QString documentTypeLabel(const QString& type);

// ---- Identity header ----
// The first character (grapheme) of the first word, and of the last word
// when there are two or more, in upper case; "?" for a blank name.
QString initials(const QString& name);

// How engaged the client is, as the badge under the name says it.
// None when the block is not an object or has no "status".
std::optional<Badge> churnBadge(const QJsonValue& churn);

// The three credential buttons by the width they have.
enum class CredentialsLayout { row, stackedLong, stackedShort };
CredentialsLayout credentialsLayoutFor(int width);

// "Username: <u>\nPassword: <p>", the text put on the clipboard when the
// messaging app did not open.
QString credentialsClipboardText(const QString& username, const QString& password);

}  // namespace client_record
