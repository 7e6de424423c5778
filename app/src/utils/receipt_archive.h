#pragma once
// The receipts archive's rules, apart from its screen: one receipt as the
// backend lists it (GET "/api/owner/receipts"), the year, month and date
// range filters on the local calendar, and the texts of a row (amount, date,
// range label, count).
//
//   const QList<ArchiveReceipt> all = ArchiveReceipt::listOf(json);
//   const QList<int> shown = filterReceipts(all, filter);   // indices, in list order

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

struct ArchiveReceipt {
    QString id;                       // empty: cannot be opened or deleted
    std::optional<qint64> created;    // seconds since 1970 UTC; any integer shows as a date
    std::optional<qint64> amountCents;
    QString currency = QStringLiteral("eur");
    QString description = QStringLiteral("Pagamento");
    QString clientName = QStringLiteral("—");
    QString receiptCode;
    bool isRicevutaSportiva = false;
    QString source;  // "manual", "stripe", …
    // The local calendar day of "created" (filled by fromJson).
    QDate localDate;

    // Takes part in the year, month and range filters: "created" an integer above 0.
    bool filterable() const { return created && *created > 0; }
    static ArchiveReceipt fromJson(const QJsonObject& o);
};

// The backend's list read, in its order. Reads only what it is given, so the
// archive runs it on a worker (5,000 receipts take a good part of a frame).
QList<ArchiveReceipt> parseReceipts(const QList<QJsonObject>& rows);

struct ReceiptFilter {
    std::optional<int> year;   // none: every year
    std::optional<int> month;  // 1..12 within the year; none: the whole year
    std::optional<std::pair<QDate, QDate>> range;  // both days included; wins over year and month
};

// The indices of the receipts the filter keeps, in list order.
QList<int> filterReceipts(const QList<ArchiveReceipt>& receipts, const ReceiptFilter& filter);
// The distinct local years of the filterable receipts, newest first.
QList<int> availableYears(const QList<ArchiveReceipt>& receipts);
// The distinct local months (1..12) of that year's receipts, ascending.
QList<int> availableMonthsInYear(const QList<ArchiveReceipt>& receipts, int year);

// "€10,50" for "eur" in any case, else "USD 10,50"; two decimals, comma, no grouping.
QString formatReceiptAmount(qint64 cents, const QString& currency);
// "5 mar 2026".
QString formatReceiptDate(const QDate& date);
// "3 gen – 15 mar 2026", "20 dic 2025 – 10 gen 2026".
QString formatReceiptRange(const QDate& from, const QDate& to);
// "1 ricevuta", "0 ricevute", "12 ricevute".
QString receiptCountLabel(int count);
// "gen" … "dic" (month 1..12).
QString italianMonthShort(int month);
