#pragma once
// The rules behind the owner's payment and fiscal settings, apart from the
// views: how the settings bundle reads into the page state, the account and
// terminal statuses, the requirement labels, the texts of the maintenance
// runs, the fiscal export's period and file name, and the e-mail check of
// the card-payments onboarding.

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>
#include <stdexcept>

namespace owner_settings {

// "connected" when charges are enabled and details submitted, "pending" with
// an account id, else "not_connected".
QString stripeStatusOf(const QJsonObject& stripe);
// "needs_connect" unless the account is "connected" or "pending"; then
// "no_location" when the location flag is not true, "registered" with at
// least one reader, else "no_reader".
QString terminalStatusOf(const QString& stripeStatus, bool hasLocation, const QJsonArray& readers);
// "stripe" or "manual" (trimmed, lower case); anything else is "stripe".
QString paymentModeOf(const QJsonValue& value);

// The label of a requirement code ("Person xyz › relationship › title" for
// an unknown one, the code itself when that would be empty).
QString humanizeStripeRequirement(const QString& code);
// The first six labels, then "… e altri N" when there are more.
QStringList requirementLines(const QStringList& codes);
// The desk-terminal switch: on may go off always, off may go on only with a registered reader.
bool posSwitchEnabled(const QString& terminalStatus, bool acceptsPos);

// A reply key of the wrong type makes a maintenance run fail.
class ReplyShapeError : public std::runtime_error {
public:
    explicit ReplyShapeError(const QString& key);
};
struct RunOutcome {
    QString text;
    bool isError = false;
};
RunOutcome brandingSyncOutcome(const QJsonObject& reply);
RunOutcome taxRateBackfillOutcome(const QJsonObject& reply);
RunOutcome customerEmailBackfillOutcome(const QJsonObject& reply);
RunOutcome refundBackfillOutcome(const QJsonObject& reply);

// The first and last day of the calendar month before `today`.
QPair<QDate, QDate> previousMonth(const QDate& today);
// "Ferro_Fitness_S_r_l__fiscale_2025-03-01_2025-03-31.xlsx"; "palestra" for an empty name.
QString fiscalExportFileName(const QString& gymName, const QDate& from, const QDate& to);
// The bytes of an .xlsx workbook (a zip archive): not empty and starting with "PK\x03\x04".
bool looksLikeWorkbook(const QByteArray& bytes);

// Trimmed, not empty, with "@" and a "." after the last "@".
bool isAcceptableStripeEmail(const QString& text);
// The onboarding link of a reply: "onboarding_url", else "url"; none without one.
std::optional<QString> onboardingLinkOf(const QJsonObject& reply);

// The reply's "detail" text when it has one, else the failure's own text.
QString backendError(std::exception_ptr error);
// The failure's text with its first "Exception: " removed.
QString withoutExceptionPrefix(const QString& text);

}  // namespace owner_settings
