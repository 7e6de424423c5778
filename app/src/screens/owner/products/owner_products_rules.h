#pragma once
// The plain rules of the owner dashboard's products zone (plans, offers and
// personal-training packs), without any view: what a plan card and an offer
// card show, the duration hint of a discount, the request bodies of the
// plan, offer and pack editors with their field checks, the gym keys a save
// carries, the report of gyms where a save was not applied, and the revival
// expiry. Money is counted in integer cents; bodies carry euros as decimal
// numbers. Prices are read with money::centsFromText: an empty, unreadable
// or negative price is refused at its field and nothing is sent.

#include <QColor>
#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

namespace products {

inline const QColor kViolet = QColor::fromRgba(0xFFA78BFA);
inline const QColor kGreen = QColor::fromRgba(0xFF4ADE80);
inline const QColor kDotGreen = QColor::fromRgba(0xFF22C55E);
inline const QColor kAmber = QColor::fromRgba(0xFFF59E0B);
inline const QColor kYellow = QColor::fromRgba(0xFFFACC15);
inline const QColor kRed = QColor::fromRgba(0xFFF87171);
inline const QColor kGrey = QColor::fromRgba(0xFF8E8E96);

// "49,90 €": two decimals, a decimal comma, no thousands separator.
QString eurText(qint64 cents);
// A JSON number (or numeric text) in euros as cents; 0 when absent or unreadable.
qint64 centsOf(const QJsonValue& value);
// A JSON number or numeric text as a whole number (truncated); none otherwise.
std::optional<int> intOf(const QJsonValue& value);

// --- plans ------------------------------------------------------------------------------

struct PlanCardValues {
    bool active = false;
    int months = 1;
    int instalments = 1;
    int subscribers = 0;
    QString name;
    QString amountText;
    QString suffix;
    QString vatLine;     // empty: no line
    QString accessText;  // empty: no line
    QString subscribersText;
};
// The period suffix: "/mese", "/ 2 mesi", "/ 3 mesi", "/ 4 mesi", "/ 6 mesi",
// "/anno" or "/anno · 4x" (12 months in two or more instalments).
QString periodSuffix(int months, int instalments);
// "Esente IVA"; "€81,97 + €18,03 IVA 22%" with prices including VAT;
// "+ €22,00 IVA 22% · €122,00 tot" otherwise; empty without a rate.
QString vatLine(qint64 amountCents, std::optional<int> rate, bool pricesIncludeVat);
// "0 abbonati", "1 abbonato".
QString subscribersText(int count);
PlanCardValues planCardValues(const QJsonObject& plan, std::optional<int> defaultVat, bool pricesIncludeVat);

// The durations of the editor, in order: months and label.
const QList<std::pair<int, QString>>& planDurations();
// The VAT choices: none ("Eredita dal regime") and the rates.
const QList<std::pair<std::optional<int>, QString>>& vatChoices();
// "Prezzo Bimestrale (€)" … by months (1 and 12 have their own labels).
QString priceLabel(int months);
// The explanation under "Accesso incluso".
QString accessScopeNote(const QString& scope);

// The editor's values as the owner left them.
struct PlanForm {
    bool editing = false;
    QString name;
    QString description;
    int months = 12;
    int instalments = 12;
    QString monthlyPrice;
    QString annualPrice;
    QString termPrice;
    QString trial;
    QString features;
    std::optional<int> vatRate;
    QString vatCategory;
    QString accessScope = QStringLiteral("full");
    bool restrictHours = false;
    QJsonArray windows;
    // The stored "access_windows" had entries the reader could not take and
    // the hours were not touched: they are sent back as they came.
    bool keepStoredWindows = false;
    QJsonValue storedWindows;
    // Gyms.
    int ownerGymCount = 1;
    // The owner's gyms; a plan's "gym_ids" may still name one the owner no
    // longer has, which is never sent back. Empty: not known, nothing dropped.
    QSet<QString> ownerGymIds;
    bool allGyms = false;
    bool initialAllGyms = false;
    QSet<QString> gymIds;
    QSet<QString> initialGymIds;
};
// The text of the price field that belongs to the months.
QString priceTextFor(const PlanForm& form);
// The price the preview shows: the field read as cents, 0 when it cannot be read.
qint64 previewCents(const PlanForm& form);
struct PlanBody {
    QJsonObject body;
    std::optional<QString> priceError;  // the price field's refusal: nothing is sent
};
PlanBody planBody(const PlanForm& form);
// The gym ids a plan save sends: the selection without the gyms the owner
// no longer has, sorted.
QStringList planGymIds(const PlanForm& form);
// Gym keys of a plan save: only for owners of several gyms, a new plan in
// several gyms (or all), an existing plan whose scope changed (gyms the
// owner no longer has left out on both sides).
bool planSendsGyms(const PlanForm& form);

// --- offers ----------------------------------------------------------------------------

struct OfferCardState {
    QString status;       // the derived status text
    QString pillLabel;
    QColor pillColor;
    bool expired = false;
    bool active = false;
    QString actionLabel;  // "Riattiva", "Pausa", "Attiva"
    QColor actionColor;
    bool actionRevives = false;
    bool actionPauses = false;
};
OfferCardState offerCardState(const QJsonObject& offer);
// "-12%" (no decimals) or "-10 €".
QString offerDiscountLabel(const QJsonObject& offer);
// The editor's header pill: "-12.5%", "-20%", "-7,25 €", "-7 €"; empty for 0 or less.
QString offerHeaderPill(const QString& type, double value);
// The discount text read: trimmed, comma as point; 0 when unreadable.
double readDiscount(const QString& text);
// "1 mese", "3 mesi".
QString monthsText(int months);
QString offerDurationHint(const std::optional<QString>& planId, const QString& discountType,
                          std::optional<int> durationMonths, const QList<QJsonObject>& plans);
// The revival expiry: today's local date plus days, "YYYY-MM-DDT23:59:59".
QString reviveExpiry(const QDate& localToday, int days);
QString expiryText(const QDate& day);

struct OfferForm {
    bool editing = false;
    bool currentlyActive = false;  // an existing offer's "is_active"
    QString title;
    QString description;
    QString discountType = QStringLiteral("percent");
    QString discountValue;
    QString coupon;
    QString maxRedemptions;
    QString perUser = QStringLiteral("1");
    QString target = QStringLiteral("plan");
    std::optional<QString> planId;
    QStringList trainerIds;  // in selection order
    bool firstTimeOnly = false;
    bool publish = false;
    std::optional<QDate> expiry;
    // Gyms.
    int ownerGymCount = 1;
    bool allGyms = false;
    bool initialAllGyms = false;
    QSet<QString> gymIds;
    QSet<QString> initialGymIds;
    std::optional<QSet<QString>> reachable;  // none: any gym
};
// The gyms an offer may be valid in: none for trainer offers or without a
// plan; else the plan's "gym_ids" (not found: none of them) and the current gym.
std::optional<QSet<QString>> reachableGyms(const QString& target, const std::optional<QString>& planId,
                                           const QList<QJsonObject>& plans, const std::optional<QString>& currentGym);
struct OfferBody {
    QJsonObject body;
    std::optional<QString> refusal;         // a toast; nothing is sent
    std::optional<QString> discountError;   // the discount field's refusal
};
// The body without the banner keys (the caller adds them when publishing).
OfferBody offerBody(const OfferForm& form);
// The gym ids the save sends (cut to the reachable gyms), sorted.
QStringList offerGymIds(const OfferForm& form);
bool offerSendsGyms(const OfferForm& form);

// "Non applicato in:\n<gym>: <detail>…" from "gyms_failed" then "sharing"
// "gyms_failed"; none when no gym failed.
std::optional<QString> failedGymsText(const QJsonObject& answer);

// --- personal-training packs ------------------------------------------------------------

struct PtPackLines {
    QString name;
    bool active = true;
    QString figures;  // "10 sessioni · €350,00 · €35,00/sessione"
    QString detail;   // "senza scadenza · Tutti i trainer"
    int sold = 0;
    QString soldLabel;  // "venduto", "venduti"
};
QString ptPackScopeLabel(const QJsonObject& pack, const QList<QJsonObject>& team);
PtPackLines ptPackLines(const QJsonObject& pack, const QList<QJsonObject>& team);

struct PtPackForm {
    bool editing = false;
    QString name;
    QString sessions;
    QString price;
    QString validity;
    QString description;
    QStringList trainerIds;
    bool active = true;
    bool hadValidity = false;  // the stored pack had an expiry
    bool hadTrainers = false;
};
int packSessions(const QString& text);
// The per-session hint ("€35,00 a sessione"), empty unless both are above 0.
QString packUnitHint(const QString& sessions, const QString& price);
// The editor's fields read and checked, in the order of the checks: the
// first failing one gives the error (nothing is sent).
struct PtPackInput {
    QString name;
    int sessions = 0;
    qint64 priceCents = 0;
    std::optional<int> validityDays;
    bool clearValidity = false;  // an existing pack's expiry was emptied
    std::optional<QString> description;  // trimmed; none when empty
    std::optional<QString> error;
};
PtPackInput ptPackInput(const PtPackForm& form);

}  // namespace products
