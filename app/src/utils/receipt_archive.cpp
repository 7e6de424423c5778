/*
 * Reads receipt records tolerantly into plain values, then filters and labels them without
 * changing them. The local day computed while reading is what the filters and the year and month
 * choices compare, so they agree with each other. Filtering yields positions in the list it was
 * given, which hold only as long as that list keeps its order.
 */
#include "utils/receipt_archive.h"
#include "utils/number_text.h"
#include "utils/calendar_names.h"

#include <QDateTime>
#include <QJsonValue>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// An integer JSON number (no fraction); none for anything else.
std::optional<qint64> archiveInteger(const QJsonValue& v) {
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    // Up to 9.0e15 a double holds every whole number exactly and the cast stays in range; beyond
    // that the value counts as missing.
    if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 9.0e15) return std::nullopt;
    return qint64(d);
}

QString archiveText(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isString()) return v.toString();
    if (v.isDouble()) {
        // Whole numbers are written from the integer because QString::number on a double keeps six
        // significant digits: 12345678 would become "1.23457e+07", useless as an id.
        const std::optional<qint64> n = archiveInteger(v);
        return n ? QString::number(*n) : QString::number(v.toDouble());
    }
    return QString();
}

}  // namespace

ArchiveReceipt ArchiveReceipt::fromJson(const QJsonObject& o) {
    ArchiveReceipt r;
    r.id = archiveText(o, "id");
    r.created = archiveInteger(o.value(QLatin1String("created")));
    r.amountCents = archiveInteger(o.value(QLatin1String("amount_cents")));
    const QString currency = archiveText(o, "currency");
    // Assigned only when there is text, so the defaults declared in the struct stay for a missing
    // or empty field.
    if (!currency.isEmpty()) r.currency = currency;
    const QString description = archiveText(o, "description");
    if (!description.isEmpty()) r.description = description;
    const QString name = archiveText(o, "client_name");
    if (!name.isEmpty()) r.clientName = name;
    r.receiptCode = archiveText(o, "receipt_code");
    r.isRicevutaSportiva = o.value(QLatin1String("is_ricevuta_sportiva")) == QJsonValue(true);
    r.source = archiveText(o, "source");
    // The day depends on the device's time zone: a payment at 23:30 UTC on 31 December belongs to
    // 1 January, and to the next year, in Italy. A created of 0 or less gets a date too, but
    // filterable() keeps it out of the filters.
    if (r.created) r.localDate = QDateTime::fromSecsSinceEpoch(*r.created).toLocalTime().date();
    return r;
}

QList<ArchiveReceipt> parseReceipts(const QList<QJsonObject>& rows) {
    QList<ArchiveReceipt> out;
    out.reserve(rows.size());
    for (const QJsonObject& o : rows) out.append(ArchiveReceipt::fromJson(o));
    return out;
}

QList<int> filterReceipts(const QList<ArchiveReceipt>& receipts, const ReceiptFilter& filter) {
    QList<int> out;
    out.reserve(receipts.size());
    // The range is decided first and returns, so year and month are not looked at. A range whose
    // start is after its end keeps nothing.
    if (filter.range) {
        const QDate from = filter.range->first;
        const QDate to = filter.range->second;
        for (int i = 0; i < receipts.size(); ++i) {
            const ArchiveReceipt& r = receipts[i];
            if (r.filterable() && r.localDate >= from && r.localDate <= to) out.append(i);
        }
        return out;
    }
    // Without a year the month is ignored and every receipt is kept, even one without a usable
    // date; the other branches drop those.
    if (!filter.year) {
        for (int i = 0; i < receipts.size(); ++i) out.append(i);
        return out;
    }
    for (int i = 0; i < receipts.size(); ++i) {
        const ArchiveReceipt& r = receipts[i];
        // filterable() is asked first because a receipt without created has no valid local date to
        // compare.
        if (!r.filterable() || r.localDate.year() != *filter.year) continue;
        if (filter.month && r.localDate.month() != *filter.month) continue;
        out.append(i);
    }
    return out;
}

QList<int> availableYears(const QList<ArchiveReceipt>& receipts) {
    QSet<int> years;
    for (const ArchiveReceipt& r : receipts)
        if (r.filterable()) years.insert(r.localDate.year());
    // A QSet has no defined order, hence the sort after copying.
    QList<int> out(years.begin(), years.end());
    std::sort(out.begin(), out.end(), std::greater<int>());
    return out;
}

QList<int> availableMonthsInYear(const QList<ArchiveReceipt>& receipts, int year) {
    QSet<int> months;
    for (const ArchiveReceipt& r : receipts)
        if (r.filterable() && r.localDate.year() == year) months.insert(r.localDate.month());
    QList<int> out(months.begin(), months.end());
    std::sort(out.begin(), out.end());
    return out;
}

QString formatReceiptAmount(qint64 cents, const QString& currency) {
    const bool negative = cents < 0;
    // Adding 1 before negating avoids overflow at the lowest qint64. For -1050: -(-1049) is 1049,
    // plus 1 is 1050, which gives "-10,50" and, for "usd", "USD -10,50".
    const quint64 abs = negative ? quint64(-(cents + 1)) + 1 : quint64(cents);
    const QString number = (negative ? QStringLiteral("-") : QString()) +
                           QStringLiteral("%1,%2").arg(abs / 100).arg(abs % 100, 2, 10, QLatin1Char('0'));
    if (currency.compare(QLatin1String("eur"), Qt::CaseInsensitive) == 0) return number_text::price(cents);
    return currency.toUpper() + QLatin1Char(' ') + number;
}

QString italianMonthShort(int month) {
    return calendar_names::month(month, false, calendar_names::Form::abbreviated);
}

QString formatReceiptDate(const QDate& date) {
    if (!date.isValid()) return QString();
    return QStringLiteral("%1 %2 %3").arg(date.day()).arg(italianMonthShort(date.month())).arg(date.year());
}

QString formatReceiptRange(const QDate& from, const QDate& to) {
    // The start's year is left out when both days share it, since the end already shows it.
    const QString start = from.year() == to.year() ? QStringLiteral("%1 %2").arg(from.day()).arg(italianMonthShort(from.month()))
                                                   : formatReceiptDate(from);
    return start + QStringLiteral(" – ") + formatReceiptDate(to);
}

QString receiptCountLabel(int count) {
    return QString::number(count) + (count == 1 ? QStringLiteral(" ricevuta") : QStringLiteral(" ricevute"));
}
