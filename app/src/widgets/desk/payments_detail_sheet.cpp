/*
 * Turns the payments book of the server into a filtered, newest-first list and runs the money
 * actions of its rows. Pure functions in payments_detail read records, decide what a row allows
 * and build request bodies; the dialogs gather a reason, an amount or a correction and send it
 * themselves. PaymentsDetailSheet ties these together: _load reads the book, rebuild and
 * rebuildRows hand the rows to the list model, and runAction starts one coroutine per action. A
 * row is claimed with startRow before its dialog opens and released with endRow. Each money
 * request is named as an intent, so an unknown outcome is settled by comparing records at the next
 * load.
 */
#include "widgets/desk/payments_detail_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/ordered_worker.h"
#include "core/clock.h"
#include "core/close_hold.h"
#include "core/wall_clock.h"
#include "core/heap_trim.h"
#include "core/http_types.h"
#include "core/json_array_scan.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "l10n/status_words.h"
#include "providers/owner_data_providers.h"
#include "providers/session_providers.h"
#include "providers/staff_permissions_provider.h"
#include "services/api_client.h"
#include "services/money_intents.h"
#include "utils/api_error_text.h"
#include "utils/money.h"
#include "utils/number_text.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "providers/owner_service_provider.h"
#include "widgets/app_menu.h"
#include "widgets/receipts/fiscal_print_action.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/client_record_kit.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/overlay_host.h"
#include "widgets/desk/payments_detail_rows.h"
#include "widgets/receipts/receipt_print_service.h"
#include "widgets/tinted_box.h"
#include "utils/calendar_names.h"
#include "utils/date_format_pref.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace payments_detail {

namespace {


// "+01:00" or "-0500" at the end, after the date.
bool paymentsEndsWithOffset(const QString& text) {
    // Expects from + n to lie within the text; the caller's offsets are counted back from the end,
    // so they do.
    const auto digits = [&](qsizetype from, int n) {
        for (int k = 0; k < n; ++k)
            if (!text.at(from + k).isDigit()) return false;
        return true;
    };
    const qsizetype n = text.size();
    // The longer form is tried first. In "2026-05-01T10:00:00+01:00", 25 characters long, the sign
    // is looked for at 19 and the colon at 22. In "2026-05-01T10:00-0500" the six-character try
    // meets a digit at 15, then the five-character try finds the minus at 16.
    for (const int len : {6, 5}) {
        const qsizetype at = n - len;
        // The date takes positions 0 to 9, so a sign up to position 10 is not an offset. The same
        // test keeps the index from going below zero when the text is shorter than an offset.
        if (at <= 10) continue;
        const QChar sign = text.at(at);
        if (sign != QLatin1Char('+') && sign != QLatin1Char('-')) continue;
        if (len == 6 && text.at(at + 3) == QLatin1Char(':') && digits(at + 1, 2) && digits(at + 4, 2)) return true;
        if (len == 5 && digits(at + 1, 4)) return true;
    }
    return false;
}

// A key that is missing and a key holding null count the same; an empty string or a zero counts as
// present.
bool paymentsPresent(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return !v.isUndefined() && !v.isNull();
}

}  // namespace

// Ids may come as text or as numbers, and both must compare equal as strings throughout the sheet.
// Fifteen digits keep a whole number such as 1048576 written out, where Qt's default precision
// would give 1.04858e+06. Missing, null, array and object values all give an empty string, which
// callers read as "not there".
QString fieldText(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', 15);
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

// The member's list lets rows of either source through here, since entriesOf picks them by id
// afterwards. Otherwise the test is only "stripe or not", so a row with no source at all lands in
// the cash list.
bool matches(PaymentsSource source, const QJsonValue& rowSource) {
    if (source == PaymentsSource::member) return true;
    const bool stripe = rowSource.toString().toLower() == QLatin1String("stripe");
    return source == PaymentsSource::online ? stripe : !stripe;
}

// Gives nothing for a value that is not text, is blank or does not parse, so callers must handle a
// payment without a time.
std::optional<QDateTime> serverUtc(const QJsonValue& value) {
    if (!value.isString()) return std::nullopt;
    QString text = value.toString().trimmed();
    if (text.isEmpty()) return std::nullopt;
    const bool hasZone = text.endsWith(QLatin1Char('Z')) || text.endsWith(QLatin1Char('z')) || paymentsEndsWithOffset(text);
    // A time without a zone is taken as UTC. Without the added Z, Qt would read it as this
    // computer's local time, and "2026-03-01T09:30:00" would be off by the local offset.
    if (!hasZone) text += QLatin1Char('Z');
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid()) t = QDateTime::fromString(text, Qt::ISODate);
    if (!t.isValid()) return std::nullopt;
    return t.toUTC();
}

// Money is compared and subtracted in whole cents everywhere below, so floating-point euros do not
// decide whether two amounts are equal. An amount that is missing, or that arrives as text, counts
// as 0.
qint64 centsOf(const QJsonValue& value) {
    if (!value.isDouble()) return 0;
    return money::centsFromEuros(value.toDouble()).value_or(0);
}

QString formatAmount(qint64 cents) { return number_text::price(cents); }

// The instant is moved into the sheet's zone before it is split into day and time, so both belong
// to the same local day as the entry's month key. A time that does not read shows as a dash.
QString formatRowDate(const QJsonValue& value, const QTimeZone& zone) {
    const std::optional<QDateTime> t = serverUtc(value);
    if (!t) return QString::fromUtf8("—");
    return formatDisplayDate(t->toTimeZone(zone).date()) + QString::fromUtf8(" · ") + t->toTimeZone(zone).toString(QStringLiteral("HH:mm"));
}

// Turns "2026-12" into "Dicembre 2026". A key that is not two numbers with a month from 1 to 12,
// such as "2026-13", is returned as it came rather than dropped.
QString monthLabel(const QString& key) {
    const QStringList parts = key.split(QLatin1Char('-'));
    if (parts.size() != 2) return key;
    bool yearOk = false, monthOk = false;
    const int year = parts.at(0).toInt(&yearOk);
    const int month = parts.at(1).toInt(&monthOk);
    if (!yearOk || !monthOk || month < 1 || month > 12) return key;
    return calendar_names::month(month, false, calendar_names::Form::full, calendar_names::Case::capitalised) + QLatin1Char(' ') + QString::number(year);
}

// The ids of the member's rows in a book: the payments recorded for the
// member and, going on until nothing is added, the rows linked to one of them.
static QSet<QString> paymentsMemberIds(const QJsonArray& transfers, const QString& clientId) {
    // The empty string is kept out of this set. That matters below, where a row without a link is
    // looked up with an empty id and must not match.
    QSet<QString> ids;
    if (clientId.isEmpty()) return ids;
    for (const QJsonValue& v : transfers) {
        const QJsonObject row = v.toObject();
        if (fieldText(row, "client_id") == clientId && !fieldText(row, "id").isEmpty()) ids.insert(fieldText(row, "id"));
    }
    // One pass is not enough, because a row may stand before the one it links to. With C reverting
    // B, B refunding A, and the order C, B, A, the first pass adds B, the second adds C and the
    // third adds nothing and ends the loop. Each further pass needs at least one new id, so
    // circular links cannot keep it running.
    for (bool grew = !ids.isEmpty(); grew;) {
        grew = false;
        for (const QJsonValue& v : transfers) {
            const QJsonObject row = v.toObject();
            const QString id = fieldText(row, "id");
            if (id.isEmpty() || ids.contains(id)) continue;
            if (ids.contains(fieldText(row, "refund_of_payment_id")) || ids.contains(fieldText(row, "reverts_payment_id"))) {
                ids.insert(id);
                grew = true;
            }
        }
    }
    return ids;
}

// Keeps the whole record next to the few values worked out from it, since flags, labels and the
// later before-and-after comparison all read the record itself.
static Entry paymentsEntryOf(const QJsonObject& row, const QTimeZone& zone) {
    Entry e;
    e.data = row;
    e.id = fieldText(row, "id");
    e.at = serverUtc(row.value(QLatin1String("created_at")));
    if (e.at) {
        const QDate local = e.at->toTimeZone(zone).date();
        // The month is that of the local day, so a payment made at 23:30 UTC on 31 January belongs
        // to "2026-02" one hour east. Zero padding makes the keys sort as text in the order of
        // time. An entry without a time keeps an empty key.
        e.monthKey = QStringLiteral("%1-%2").arg(local.year(), 4, 10, QLatin1Char('0')).arg(local.month(), 2, 10, QLatin1Char('0'));
    }
    return e;
}

static void paymentsNewestFirst(QList<Entry>& entries) {
    // Entries without a time go to the end and count as equal to one another, which keeps the
    // comparison a valid ordering for the sort. Being stable, it leaves entries of the same
    // instant in the order the book gave them.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.at && b.at) return *a.at > *b.at;
        return a.at.has_value() && !b.at.has_value();
    });
}

// Works on a book already decoded, and a body without a "transfers" list simply gives an empty
// result. For a member the ids are gathered from the whole book first, because a credit note is
// recognised by its link and not by its own client field.
QList<Entry> entriesOf(const QJsonValue& body, PaymentsSource source, const QTimeZone& zone, const QString& clientId) {
    QList<Entry> out;
    const QJsonArray transfers = body.toObject().value(QLatin1String("transfers")).toArray();
    const QSet<QString> member = source == PaymentsSource::member ? paymentsMemberIds(transfers, clientId) : QSet<QString>();
    out.reserve(source == PaymentsSource::member ? member.size() : transfers.size());
    for (const QJsonValue& v : transfers) {
        const QJsonObject row = v.toObject();
        if (!matches(source, row.value(QLatin1String("source")))) continue;
        if (source == PaymentsSource::member && !member.contains(fieldText(row, "id"))) continue;
        out.append(paymentsEntryOf(row, zone));
    }
    paymentsNewestFirst(out);
    return out;
}

// Reads the book from its raw text in two passes, so that only the member's records are held as
// JSON at the end. On any error the entries stay empty and the error says why; a half-read book is
// not returned as if it were whole.
MemberEntries memberEntriesOfText(const QByteArray& text, const QTimeZone& zone, const QString& clientId) {
    MemberEntries out;
    const json::ArrayScan scan = json::scanArrayUnder(text, QStringLiteral("transfers"));
    if (!scan.error().isEmpty()) {
        out.error = scan.error();
        return out;
    }
    // First every row, each parsed alone and let go: what tells whether it
    // is the member's (its id, its member, the payment it goes back to).
    struct Row {
        QString id;
        QString refundOf;
        QString reverts;
        bool hers = false;
    };
    // Has one slot for each element of the scan, at the same index; the last pass relies on that
    // to find a row again without parsing it. Rows with no id keep an empty slot and are not
    // selected.
    std::vector<Row> rows(size_t(scan.size()));
    for (qsizetype i = 0; i < scan.size(); ++i) {
        const std::optional<QJsonValue> value = scan.element(i, &out.error);
        if (!value) return out;
        const QJsonObject row = value->toObject();
        Row& r = rows[size_t(i)];
        r.id = fieldText(row, "id");
        // Without a client id no row is marked as hers, the id set stays empty and the result is
        // an empty list with no error.
        if (r.id.isEmpty() || clientId.isEmpty()) continue;
        r.hers = fieldText(row, "client_id") == clientId;
        r.refundOf = fieldText(row, "refund_of_payment_id");
        r.reverts = fieldText(row, "reverts_payment_id");
    }
    // The member's ids as the whole book gives them: her payments, then what links to one of them.
    QSet<QString> ids;
    for (const Row& r : rows)
        if (r.hers) ids.insert(r.id);
    // Follows the links as paymentsMemberIds does, over the three short strings kept for each row
    // instead of the records. The two must keep the same rule, or the same member would get
    // different rows from each path.
    for (bool grew = !ids.isEmpty(); grew;) {
        grew = false;
        for (const Row& r : rows) {
            if (r.id.isEmpty() || ids.contains(r.id)) continue;
            if (ids.contains(r.refundOf) || ids.contains(r.reverts)) {
                ids.insert(r.id);
                grew = true;
            }
        }
    }
    // Then only her rows are read again and kept.
    out.entries.reserve(ids.size());
    for (qsizetype i = 0; i < scan.size(); ++i) {
        if (!ids.contains(rows[size_t(i)].id)) continue;
        // The element is used without a check because the first pass returned at once if any
        // element failed to read.
        out.entries.append(paymentsEntryOf(scan.element(i)->toObject(), zone));
    }
    paymentsNewestFirst(out.entries);
    return out;
}

// Plain text order, largest first, gives newest month first because the keys are zero padded:
// "2026-02" comes before "2025-11". Entries without a time add no month, so they can be found only
// with no month filter set.
QStringList availableMonths(const QList<Entry>& entries) {
    QStringList months;
    QSet<QString> seen;
    for (const Entry& e : entries)
        if (!e.monthKey.isEmpty() && !seen.contains(e.monthKey)) {
            seen.insert(e.monthKey);
            months.append(e.monthKey);
        }
    std::sort(months.begin(), months.end(), std::greater<QString>());
    return months;
}

// The pointers lead into the list passed in, so they hold only until that list is replaced or
// changed. With no month given, every entry is kept, the undated ones included.
QList<const Entry*> visibleEntries(const QList<Entry>& entries, const std::optional<QString>& month) {
    QList<const Entry*> out;
    out.reserve(entries.size());
    for (const Entry& e : entries)
        if (!month || e.monthKey == *month) out.append(&e);
    return out;
}

// Works out from one record what may be done with it. A cash payment of 50,00 with 20,00 credited
// is voidable and open to a further credit of 30,00. Once its status is "refunded" it is no longer
// voidable but restorable, as long as some credit remains on it. The time is passed in because the
// right to correct runs out.
RowFlags flagsOf(const QJsonObject& p, const QDateTime& now) {
    RowFlags f;
    f.amountCents = centsOf(p.value(QLatin1String("amount")));
    f.creditedCents = centsOf(p.value(QLatin1String("refunded_amount")));
    // Either sign is enough: a negative amount or a link to the payment being refunded.
    f.creditNote = f.amountCents < 0 || paymentsPresent(p, "refund_of_payment_id");
    f.cancelled = fieldText(p, "status") == QLatin1String("refunded");
    f.negative = f.creditNote || f.cancelled;
    // This is the base for correcting and partial credit, so credit notes, cancelled rows and
    // amounts of zero get neither of them.
    f.voidable = !f.creditNote && !f.cancelled && f.amountCents > 0;
    f.card = fieldText(p, "source").toLower() == QLatin1String("stripe");
    const std::optional<QDateTime> until = serverUtc(p.value(QLatin1String("editable_until")));
    f.correctable = f.voidable && until && *until > now.toUTC();
    // Card payments can still be cancelled as a whole, but partial credits, revoking a credit note
    // and restoring are kept for the others.
    f.partialCredit = f.voidable && !f.card && f.amountCents - f.creditedCents > 0;
    f.revoked = f.creditNote && !fieldText(p, "reverted_by_payment_id").isEmpty();
    f.revocable = f.creditNote && !f.revoked && !f.card;
    f.restorable = f.cancelled && !f.creditNote && !f.card && f.creditedCents > 0;
    // Still marked cancelled but with nothing credited any more, the row has nothing left to
    // restore. That is what sets it apart from a restorable one.
    f.fullyRestored = f.cancelled && !f.creditNote && f.creditedCents <= 0;
    f.hasPdf = !fieldText(p, "ricevuta_pdf_url").isEmpty();
    f.corrected = !fieldText(p, "edited_at").isEmpty();
    f.restoreRow = !fieldText(p, "reverts_payment_id").isEmpty();
    return f;
}

// The order here is the order in the menu. The flags exclude one another in groups: a credit note
// can offer only "revert_storno", a cancelled payment only "restore", and a valid payment the last
// three. openMenu and runAction match these exact strings, so a new value has to be added in all
// three places.
QStringList menuValues(const RowFlags& f) {
    QStringList out;
    if (f.revocable) out << QStringLiteral("revert_storno");
    if (f.restorable) out << QStringLiteral("restore");
    if (f.correctable) out << QStringLiteral("edit");
    if (f.partialCredit) out << QStringLiteral("storno");
    if (f.voidable) out << QStringLiteral("cancel");
    return out;
}

// The cases are tried from the most specific: a numbered credit note, then a restoring row, then
// any row with a receipt. A credit note without a code falls through to the later cases, and a row
// that fits none gives an empty line.
QString referenceLine(const QJsonObject& p, const RowFlags& f) {
    const QString method = status_words::paymentMethod(fieldText(p, "payment_method"));
    const QString code = fieldText(p, "credit_note_code");
    const QString receipt = fieldText(p, "receipt_code");
    const QString dot = QString::fromUtf8(" · ");
    if (f.creditNote && !code.isEmpty()) {
        QString s = QStringLiteral("Nota di credito ") + code;
        if (!method.isEmpty()) s += dot + method;
        if (f.revoked) s += dot + QStringLiteral("annullata");
        return s;
    }
    if (f.restoreRow) return receipt.isEmpty() ? QStringLiteral("Ripristino") : QStringLiteral("Ripristino") + dot + QStringLiteral("Ric. ") + receipt;
    if (!receipt.isEmpty()) {
        QString s = QStringLiteral("Ric. ") + receipt;
        if (!method.isEmpty()) s += dot + method;
        if (f.corrected) s += dot + QStringLiteral("modificato");
        return s;
    }
    return QString();
}

qint64 stornoMaxCents(const RowFlags& f) {
    // What is still uncredited: 50,00 less 20,00 leaves 30,00. The upper bound is itself held at
    // zero or more because std::clamp has no defined result when the upper bound lies below the
    // lower, which a negative amount would cause.
    return std::clamp<qint64>(f.amountCents - f.creditedCents, 0, std::max<qint64>(0, f.amountCents));
}

// Accepts from one cent up to the maximum itself. Nothing is returned for text that does not read,
// for zero and for more than the maximum, so a result can be sent without another check.
std::optional<qint64> stornoAmount(const QString& text, qint64 maxCents) {
    const std::optional<qint64> cents = money::centsFromText(text);
    if (!cents || *cents <= 0 || *cents > maxCents) return std::nullopt;
    return cents;
}

int minutesLeft(const std::optional<QDateTime>& deadline, const QDateTime& now) {
    if (!deadline) return 0;
    const qint64 seconds = now.toUTC().msecsTo(deadline->toUTC()) / 1000;
    // Time left is rounded up, so the dialog does not say 0 while a second remains: 90 seconds
    // give (90 + 59) / 60 = 2 minutes and 1 second gives 1. A deadline already past ends at 0, and
    // anything above an hour is shown as 60.
    const qint64 minutes = seconds > 0 ? (seconds + 59) / 60 : -((-seconds) / 60);
    return int(std::clamp<qint64>(minutes, 0, 60));
}

// Folds the spellings found in records into the three values the correction dialog offers.
// Whatever is not recognised, an empty method included, becomes "cash", so the result can be found
// in the dialog's list.
QString normaliseMethod(const QString& method) {
    const QString m = method.toLower();
    if (m == QLatin1String("pos") || m == QLatin1String("qr") || m == QLatin1String("terminal")) return QStringLiteral("pos");
    if (m == QLatin1String("bank_transfer") || m == QLatin1String("bank")) return QStringLiteral("bank_transfer");
    return QStringLiteral("cash");
}

// There are two kinds of "nothing" here. No value means the amount cannot be sent; an empty object
// means the form is valid but equal to the record. The dialog keeps its button disabled for both.
// Changing 50,00 to 45,00 and nothing else gives an object holding only the amount.
std::optional<QJsonObject> correctionPayload(const QJsonObject& p, const QString& amountText, const QString& method,
                                             const QString& description, const std::optional<QDate>& paidOn,
                                             const QTimeZone& zone) {
    const std::optional<qint64> cents = money::centsFromText(amountText);
    if (!cents || *cents <= 0) return std::nullopt;
    QJsonObject out;
    if (*cents != centsOf(p.value(QLatin1String("amount")))) out.insert(QStringLiteral("amount"), money::eurosFromCents(*cents));
    // Compared after folding, so a payment recorded as "terminal" and shown as POS does not count
    // as changed when the user leaves the method alone.
    if (method != normaliseMethod(fieldText(p, "payment_method"))) out.insert(QStringLiteral("method"), method);
    const QString desc = description.trimmed();
    // Blanks at either end do not count as a change. A description that was emptied does, and is
    // sent as an empty string.
    if (desc != fieldText(p, "description").trimmed()) out.insert(QStringLiteral("description"), desc);
    if (paidOn) {
        const std::optional<QDateTime> created = serverUtc(p.value(QLatin1String("created_at")));
        // The recorded instant is turned into a local day first, since the form knows only days.
        // Where the recorded time does not read, any day handed in is sent.
        if (!created || created->toTimeZone(zone).date() != *paidOn)
            out.insert(QStringLiteral("paid_on"), paidOn->toString(QStringLiteral("yyyy-MM-dd")));
    }
    return out;
}

// The parts for failed and unknown rows appear only when there are some: 3 done, 1 failed and 0
// unknown read "3 annullati, 1 non riusciti."
QString batchToast(int done, int failed, int unknown) {
    QString s = QString::number(done) + QStringLiteral(" annullati");
    if (failed >= 1) s += QStringLiteral(", ") + QString::number(failed) + QStringLiteral(" non riusciti");
    if (unknown >= 1) s += QStringLiteral(", ") + QString::number(unknown) + QStringLiteral(" da verificare");
    return s + QLatin1Char('.');
}

// The name ties a request to one action on one payment, as in "payments/cancel/42". Every lookup
// by row goes back through intentParts, so both must agree on the format.
QString intentName(const QString& action, const QString& id) { return QStringLiteral("payments/") + action + QLatin1Char('/') + id; }

std::optional<QPair<QString, QString>> intentParts(const QString& name) {
    if (!name.startsWith(QLatin1String("payments/"))) return std::nullopt;
    // Nine is the length of "payments/". The rest is cut at the first slash only, so an id may
    // contain slashes while an action may not. A name with an empty action or an empty id is
    // refused.
    const QString rest = name.mid(9);
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    if (slash <= 0 || slash == rest.size() - 1) return std::nullopt;
    return QPair<QString, QString>(rest.left(slash), rest.mid(slash + 1));
}

// Decides whether a request with an unknown outcome took effect, by comparing the record as it was
// before sending with the one just read. Each action leaves its own trace, so a new action needs
// its own case here; an unknown name gives false and is treated as not applied.
bool actionApplied(const QString& action, const QJsonObject& before, const QJsonObject& now) {
    const qint64 creditedBefore = centsOf(before.value(QLatin1String("refunded_amount")));
    const qint64 creditedNow = centsOf(now.value(QLatin1String("refunded_amount")));
    if (action == QLatin1String("cancel"))
        return fieldText(now, "status") == QLatin1String("refunded") && fieldText(before, "status") != QLatin1String("refunded");
    // A payment credited for 20,00 before and for 35,00 now took the credit note. The status
    // cannot tell this, since a partial credit leaves the payment valid.
    if (action == QLatin1String("storno")) return creditedNow > creditedBefore;
    if (action == QLatin1String("revert")) {
        // Two kinds of row share the name "revert". A credit note is recognised by its link and
        // has gained the id of the row that reverts it; an ordinary payment shows it by a credited
        // amount that went down.
        if (!fieldText(before, "refund_of_payment_id").isEmpty())
            return fieldText(before, "reverted_by_payment_id").isEmpty() && !fieldText(now, "reverted_by_payment_id").isEmpty();
        return creditedNow < creditedBefore;
    }
    if (action == QLatin1String("edit")) {
        // A change of the stamp is what counts, since a payment corrected once already had one
        // before this request.
        const QString at = fieldText(now, "edited_at");
        return !at.isEmpty() && at != fieldText(before, "edited_at");
    }
    return false;
}

// Editing payments brings the fiscal print with it, while editing sales gives the print alone and
// leaves the book's own actions out.
ListRights rightsOf(const StaffPermissions& permissions) {
    ListRights r;
    r.bookActions = permissions.canEdit(QStringLiteral("payments"));
    r.fiscal = r.bookActions || permissions.canEdit(QStringLiteral("sales"));
    return r;
}

}  // namespace payments_detail

namespace {

using namespace payments_detail;

const QColor kPaymentsRed(0xEF, 0x53, 0x50);
const QColor kPaymentsGreen(0x34, 0xD3, 0x99);
const QColor kPaymentsAmber(0xFB, 0xBF, 0x24);

QColor paymentsAccent(PaymentsSource source) {
    if (source == PaymentsSource::member) return QColor(0x34, 0xD3, 0x99);
    return source == PaymentsSource::cash ? QColor(0xFF, 0xB7, 0x4D) : QColor(0x42, 0xA5, 0xF5);
}

QString paymentsTitle(PaymentsSource source) {
    if (source == PaymentsSource::member) return QStringLiteral("Pagamenti");
    return source == PaymentsSource::cash ? QStringLiteral("Pagamenti Cash") : QStringLiteral("Pagamenti Online");
}


// What a failed action says: the body's "detail", the error's text, or the fallback.
QString paymentsFailure(std::exception_ptr error, const QString& fallback) {
    QString text = apiErrorText(error);
    if (text.trimmed().isEmpty()) text = fallback;
    return text;
}

// The answer of one action: none when it went through; the failure text otherwise.
using PaymentsOutcome = payments_detail::ActionOutcome;

// What a dialog pops when its request was sent and its outcome is not known.
const QString kPaymentsUnknownMark = QStringLiteral("__outcome_unknown");

// The list's error when the book came back but does not read.
const QString kPaymentsUnreadable =
    QStringLiteral("Il registro dei pagamenti arrivato dal server non si legge (risposta non valida). Riprova più tardi.");

// One action of the book sent as its intent: one key for every sending, kept while the outcome is not known.
QCoro::Task<PaymentsOutcome> paymentsSendIntent(std::shared_ptr<ApiClient> api, std::shared_ptr<MoneyIntentStore> store, QString method,
                                                QString path, QString intent, QJsonObject body, QString fallback) {
    // The coroutine holds its own shares of the client and the store until the answer comes,
    // because the sheet that started it may be gone by then and the store is passed on as a bare
    // pointer.
    PaymentsOutcome out;
    QCoro::Task<money_intents::Answer> sending = money_intents::send(api, store.get(), method, path, intent, body);
    const money_intents::Answer answer = co_await std::move(sending);
    if (answer.confirmed()) {
        out.reply = answer.reply;
    } else if (answer.refused()) {
        out.error = answer.detail.trimmed().isEmpty() ? fallback : answer.detail;
    } else {
        // The text is set here too, so a caller has to look at the unknown flag before the error,
        // or the row would be reported as a plain failure.
        out.unknown = true;
        out.error = money_intents::unknownTitle();
    }
    co_return out;
}

// The batch's dialog only collects the reason: its "request" answers the body.
QCoro::Task<PaymentsOutcome> paymentsEcho(QJsonObject body) {
    PaymentsOutcome out;
    out.reply = body;
    co_return out;
}

using PaymentsSubmit = std::function<QCoro::Task<PaymentsOutcome>(QJsonObject)>;

// The confirm button of a dialog that sends its own request: busy while it
// runs; a refusal stays in the dialog with its text, a success closes it.
QCoro::Task<void> paymentsDialogSubmit(QPointer<QWidget> body, DialogRoute<QJsonObject> route, PaymentsSubmit submit,
                                       QJsonObject payload, QPointer<AppActionButton> confirm, QPointer<QLabel> error,
                                       QPointer<AppActionButton> dismiss) {
    // The property lives on the dialog body, so a second press during the request stops here,
    // whichever button object it came from. The other dialogs' refresh steps read the same
    // property before enabling their confirm button.
    if (!body || body->property("sending").toBool()) co_return;
    body->setProperty("sending", true);
    // While the request is on the wire nothing closes the dialog: not the
    // barrier, Escape, the close control, nor its own "No"/"Annulla".
    core::holdClose(body, true);
    if (confirm) confirm->setEnabledOverride(false);
    if (dismiss) dismiss->setEnabledOverride(false);
    QCoro::Task<PaymentsOutcome> sending = submit(payload);
    const PaymentsOutcome outcome = co_await std::move(sending);
    // The dialog can be destroyed during the wait. Nothing of it, its route included, is used
    // before this test.
    if (!body) co_return;
    // The hold and the flag are lifted ahead of all three ways out, so a refused request leaves a
    // dialog that can be corrected, sent again or closed.
    core::holdClose(body, false);
    body->setProperty("sending", false);
    if (dismiss) dismiss->setEnabledOverride(true);
    if (outcome.unknown) {
        // Not a failure: the row says so and offers "Verifica" before anything is sent again.
        route.pop(QJsonObject{{kPaymentsUnknownMark, true}});
        co_return;
    }
    if (outcome.error) {
        if (error) {
            error->setText(*outcome.error);
            error->setVisible(true);
        }
        // Only a refusal enables the confirm button again; in the other two cases the dialog is
        // closing and must not send twice.
        if (confirm) confirm->setEnabledOverride(true);
        body->setProperty("lastError", *outcome.error);
        co_return;
    }
    route.pop(outcome.reply);
}

// Starts empty and hidden. paymentsDialogSubmit fills and shows it when the server refuses, which
// leaves what the user typed in place.
QLabel* paymentsDialogError(QWidget* body) {
    QLabel* error = record_kit::label(QString(), 12.5, 600, ClientColors::danger(), false, body);
    error->setObjectName(QStringLiteral("paymentsDialogError"));
    error->setWordWrap(true);
    error->setVisible(false);
    return error;
}

QLineEdit* paymentsField(QWidget* body, const QString& label, QVBoxLayout* column, const QString& hint, const QString& text,
                         const QString& name) {
    column->addWidget(record_kit::label(label, 12.5, 600, ClientColors::textSecondary(), false, body));
    QLineEdit* field = formField(hint, text);
    field->setParent(body);
    field->setObjectName(name);
    column->addWidget(field);
    return field;
}

QString paymentsReasonOf(QLineEdit* field) { return field ? field->text().trimmed() : QString(); }

// The reason dialog: the message, an optional warning, "Motivo (obbligatorio)"; the
// confirm button needs three characters and sends {"note": reason} through submit.
QCoro::Task<std::optional<QJsonObject>> showPaymentsReasonDialog(QWidget* context, QString title, QString message, QString warning,
                                                                 QString confirmLabel, bool red, PaymentsSubmit submit) {
    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("paymentsReasonDialog"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(8));
    QLabel* text = record_kit::label(message, 13.5, 400, ClientColors::textPrimary(), false, body);
    text->setWordWrap(true);
    column->addWidget(text);
    if (!warning.isEmpty()) {
        QLabel* w = record_kit::label(warning, 13, 600, kPaymentsRed, false, body);
        w->setWordWrap(true);
        w->setObjectName(QStringLiteral("paymentsReasonWarning"));
        column->addWidget(w);
    }
    QLineEdit* reason = paymentsField(body, QStringLiteral("Motivo (obbligatorio)"), column,
                                      QString::fromUtf8("es. doppia registrazione, importo sbagliato…"), QString(),
                                      QStringLiteral("paymentsReason"));
    reason->setMaxLength(300);
    QLabel* error = paymentsDialogError(body);
    column->addWidget(error);
    // Focus waits for the event loop to come round, when the dialog has been put together. With
    // the field as context the call is dropped if the field is gone by then.
    QTimer::singleShot(0, reason, [reason] { reason->setFocus(); });
    AppDialogOptions<QJsonObject> options;
    options.maxWidth = 440;
    QPointer<QLineEdit> reasonRef(reason);
    QPointer<QWidget> bodyRef(body);
    QPointer<QLabel> errorRef(error);
    options.actionsBuilder = [=](const DialogRoute<QJsonObject>& route) {
        auto* no = new AppActionButton(QStringLiteral("No"), [route] { route.dismiss(); });
        no->setObjectName(QStringLiteral("paymentsReasonNo"));
        QPointer<AppActionButton> noRef(no);
        auto* confirm = new AppActionButton(confirmLabel, {}, red ? AppActionVariant::danger : AppActionVariant::primary);
        confirm->setObjectName(QStringLiteral("paymentsReasonConfirm"));
        QPointer<AppActionButton> confirmRef(confirm);
        // The handler is set after the button is made because it needs a guarded pointer to that
        // same button, to disable it during the request.
        confirm->setOnPressed([=] {
            const QString note = paymentsReasonOf(reasonRef);
            // The length is that of the trimmed text, as in the check that enables the button, so
            // "  ab " counts as two characters and is not sent.
            if (note.size() < 3) return;
            paymentsDialogSubmit(bodyRef, route, submit, QJsonObject{{QStringLiteral("note"), note}}, confirmRef, errorRef, noRef);
        });
        confirm->setEnabledOverride(false);
        if (reasonRef)
            QObject::connect(reasonRef, &QLineEdit::textChanged, confirm, [confirm](const QString& t) {
                confirm->setEnabledOverride(t.trimmed().size() >= 3);
            });
        return QList<QWidget*>{no, confirm};
    };
    QCoro::Task<std::optional<QJsonObject>> dialog = showAppDialog<QJsonObject>(context, title, body, options);
    const std::optional<QJsonObject> done = co_await std::move(dialog);
    co_return done;
}

// The credit-note dialog: amount (at most the remainder) and reason.
QCoro::Task<std::optional<QJsonObject>> showPaymentsStornoDialog(QWidget* context, qint64 maxCents, PaymentsSubmit submit) {
    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("paymentsStornoDialog"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(8));
    QLabel* text = record_kit::label(QStringLiteral("Viene registrata una nota di credito numerata, collegata a questo pagamento. "
                                                    "Importo massimo: ") + formatAmount(maxCents) + QLatin1Char('.'),
                                     13.5, 400, ClientColors::textPrimary(), false, body);
    text->setWordWrap(true);
    column->addWidget(text);
    QLineEdit* amount = paymentsField(body, QString::fromUtf8("Importo da stornare (€)"), column, QStringLiteral("0,00"),
                                      money::formatCents(maxCents), QStringLiteral("paymentsStornoAmount"));
    QLabel* kind = record_kit::label(QString(), 11.5, 500, ClientColors::textSecondary(), false, body);
    kind->setObjectName(QStringLiteral("paymentsStornoKind"));
    column->addWidget(kind);
    QLineEdit* reason = paymentsField(body, QStringLiteral("Motivo (obbligatorio)"), column,
                                      QString::fromUtf8("es. sessione non svolta, sconto concordato…"), QString(),
                                      QStringLiteral("paymentsReason"));
    reason->setMaxLength(300);
    QLabel* error = paymentsDialogError(body);
    column->addWidget(error);
    QTimer::singleShot(0, amount, [amount] { amount->setFocus(); });
    QPointer<QLineEdit> amountRef(amount), reasonRef(reason);
    QPointer<QLabel> kindRef(kind), errorRef(error);
    QPointer<QWidget> bodyRef(body);
    AppDialogOptions<QJsonObject> options;
    options.maxWidth = 440;
    options.actionsBuilder = [=](const DialogRoute<QJsonObject>& route) {
        auto* cancel = new AppActionButton(QStringLiteral("Annulla"), [route] { route.dismiss(); });
        cancel->setObjectName(QStringLiteral("paymentsStornoCancel"));
        QPointer<AppActionButton> cancelRef(cancel);
        auto* confirm = new AppActionButton(QStringLiteral("Registra storno"), {}, AppActionVariant::primary);
        confirm->setObjectName(QStringLiteral("paymentsStornoConfirm"));
        QPointer<AppActionButton> confirmRef(confirm);
        // One step serves both fields, as the button depends on amount and reason together. It
        // leaves the button alone while a request runs, so typing during the wait does not enable
        // it.
        const auto refresh = [=] {
            if (!amountRef || !reasonRef || !confirmRef) return;
            const std::optional<qint64> cents = money::centsFromText(amountRef->text());
            if (kindRef)
                kindRef->setText(cents && *cents == maxCents ? QStringLiteral("Storno totale: il pagamento risulterà annullato.")
                                                             : QStringLiteral("Storno parziale."));
            const bool ok = stornoAmount(amountRef->text(), maxCents) && paymentsReasonOf(reasonRef).size() >= 3;
            if (!bodyRef || !bodyRef->property("sending").toBool()) confirmRef->setEnabledOverride(ok);
        };
        confirm->setOnPressed([=] {
            if (!amountRef) return;
            const std::optional<qint64> cents = stornoAmount(amountRef->text(), maxCents);
            const QString note = paymentsReasonOf(reasonRef);
            // Read and checked again at the press, so what is sent is what the fields hold now and
            // not what they held at the last refresh.
            if (!cents || note.size() < 3) return;
            QJsonObject payload{{QStringLiteral("amount"), money::eurosFromCents(*cents)}, {QStringLiteral("note"), note}};
            paymentsDialogSubmit(bodyRef, route, submit, payload, confirmRef, errorRef, cancelRef);
        });
        if (amountRef) QObject::connect(amountRef, &QLineEdit::textChanged, confirm, refresh);
        if (reasonRef) QObject::connect(reasonRef, &QLineEdit::textChanged, confirm, refresh);
        // Run once by hand because no field has changed yet; with the reason still empty this is
        // what leaves the button disabled at the start.
        refresh();
        return QList<QWidget*>{cancel, confirm};
    };
    QCoro::Task<std::optional<QJsonObject>> dialog = showAppDialog<QJsonObject>(context, QStringLiteral("Storno"), body, options);
    const std::optional<QJsonObject> done = co_await std::move(dialog);
    co_return done;
}

// The correction dialog: amount, method, description and the day paid; sends the changed fields only.
QCoro::Task<std::optional<QJsonObject>> showPaymentsEditDialog(QWidget* context, QJsonObject payment, QTimeZone zone,
                                                               PaymentsSubmit submit) {
    // One reading of the clock serves both the minutes left and the latest day allowed, so the two
    // cannot disagree around midnight.
    const QDateTime now = core::currentDateTime();
    const std::optional<QDateTime> deadline = serverUtc(payment.value(QLatin1String("editable_until")));
    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("paymentsEditDialog"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(8));
    const QString intro = deadline ? QStringLiteral("Correzione possibile ancora per ") + QString::number(minutesLeft(deadline, now)) +
                                         QStringLiteral(" min, prima che venga emessa la ricevuta. Dopo: annulla e registra di nuovo.")
                                   : QStringLiteral("Correzione possibile solo poco dopo la registrazione e prima della ricevuta.");
    QLabel* text = record_kit::label(intro, 13, 400, ClientColors::textPrimary(), false, body);
    text->setObjectName(QStringLiteral("paymentsEditIntro"));
    text->setWordWrap(true);
    column->addWidget(text);
    QLineEdit* amount = paymentsField(body, QString::fromUtf8("Importo (€)"), column, QStringLiteral("0,00"),
                                      money::formatCents(centsOf(payment.value(QLatin1String("amount")))),
                                      QStringLiteral("paymentsEditAmount"));
    column->addWidget(record_kit::label(QStringLiteral("Metodo"), 12.5, 600, ClientColors::textSecondary(), false, body));
    auto* method = new QComboBox(body);
    method->setObjectName(QStringLiteral("paymentsEditMethod"));
    method->addItem(QStringLiteral("Contanti"), QStringLiteral("cash"));
    method->addItem(QStringLiteral("POS"), QStringLiteral("pos"));
    method->addItem(QStringLiteral("Bonifico"), QStringLiteral("bank_transfer"));
    // findData gives -1 for a value not in the list; the bound turns that into the first item, so
    // the box is not left without a method.
    method->setCurrentIndex(std::max(0, method->findData(normaliseMethod(fieldText(payment, "payment_method")))));
    column->addWidget(method);
    QLineEdit* description = paymentsField(body, QStringLiteral("Descrizione"), column, QString(),
                                           fieldText(payment, "description"), QStringLiteral("paymentsEditDescription"));
    description->setMaxLength(200);
    column->addWidget(record_kit::label(QStringLiteral("Data"), 12.5, 600, ClientColors::textSecondary(), false, body));
    auto* date = new QDateEdit(body);
    date->setObjectName(QStringLiteral("paymentsEditDate"));
    date->setCalendarPopup(true);
    date->setDisplayFormat(displayDatePattern());
    const QDate today = now.toTimeZone(zone).date();
    // Days after today in the sheet's zone cannot be chosen, and the range goes back 366 days.
    date->setDateRange(today.addDays(-366), today);
    const std::optional<QDateTime> created = serverUtc(payment.value(QLatin1String("created_at")));
    const std::optional<QDate> startDate = created ? std::optional<QDate>(created->toTimeZone(zone).date()) : std::nullopt;
    date->setDate(startDate.value_or(today));
    // When the recorded time does not read, the field has to show some day and shows today. The
    // mark stays false then, so that stand-by day is not sent as if the user had chosen it.
    body->setProperty("dateTouched", startDate.has_value());
    column->addWidget(date);
    QLabel* error = paymentsDialogError(body);
    column->addWidget(error);
    QPointer<QLineEdit> amountRef(amount), descRef(description);
    QPointer<QComboBox> methodRef(method);
    QPointer<QDateEdit> dateRef(date);
    QPointer<QLabel> errorRef(error);
    QPointer<QWidget> bodyRef(body);
    // Both the enabling of the button and the press go through this function, so the button is
    // active exactly when there is a change to send. A field that is already destroyed gives no
    // payload.
    const auto payloadNow = [=]() -> std::optional<QJsonObject> {
        if (!amountRef || !descRef || !methodRef || !dateRef || !bodyRef) return std::nullopt;
        const std::optional<QDate> day = bodyRef->property("dateTouched").toBool() ? std::optional<QDate>(dateRef->date()) : std::nullopt;
        return correctionPayload(payment, amountRef->text(), methodRef->currentData().toString(), descRef->text(), day, zone);
    };
    // Connected after the first date is set, so filling the form does not count as a choice. It
    // also comes before the refresh connected below: Qt runs slots in the order they were
    // connected, so the mark is already true when refresh builds the payload.
    QObject::connect(date, &QDateEdit::dateChanged, body, [bodyRef] {
        if (bodyRef) bodyRef->setProperty("dateTouched", true);
    });
    AppDialogOptions<QJsonObject> options;
    options.maxWidth = 440;
    options.actionsBuilder = [=](const DialogRoute<QJsonObject>& route) {
        auto* cancel = new AppActionButton(QStringLiteral("Annulla"), [route] { route.dismiss(); });
        cancel->setObjectName(QStringLiteral("paymentsEditCancel"));
        QPointer<AppActionButton> cancelRef(cancel);
        auto* confirm = new AppActionButton(QStringLiteral("Salva correzione"), {}, AppActionVariant::primary);
        confirm->setObjectName(QStringLiteral("paymentsEditConfirm"));
        QPointer<AppActionButton> confirmRef(confirm);
        const auto refresh = [=] {
            if (!confirmRef) return;
            const std::optional<QJsonObject> p = payloadNow();
            if (!bodyRef || !bodyRef->property("sending").toBool()) confirmRef->setEnabledOverride(p && !p->isEmpty());
        };
        confirm->setOnPressed([=] {
            const std::optional<QJsonObject> p = payloadNow();
            if (!p || p->isEmpty()) return;
            paymentsDialogSubmit(bodyRef, route, submit, *p, confirmRef, errorRef, cancelRef);
        });
        if (amountRef) QObject::connect(amountRef, &QLineEdit::textChanged, confirm, refresh);
        if (descRef) QObject::connect(descRef, &QLineEdit::textChanged, confirm, refresh);
        if (methodRef) QObject::connect(methodRef, &QComboBox::currentIndexChanged, confirm, refresh);
        if (dateRef) QObject::connect(dateRef, &QDateEdit::dateChanged, confirm, refresh);
        refresh();
        return QList<QWidget*>{cancel, confirm};
    };
    QCoro::Task<std::optional<QJsonObject>> dialog =
        showAppDialog<QJsonObject>(context, QStringLiteral("Correggi pagamento"), body, options);
    const std::optional<QJsonObject> done = co_await std::move(dialog);
    co_return done;
}

// The id is percent-encoded so that a character such as a slash stays inside its own path segment.
QString paymentsPath(const QString& id, const QString& tail) {
    return QStringLiteral("/api/owner/payments/") + QString::fromLatin1(QUrl::toPercentEncoding(id)) + tail;
}

// Binds everything about a request except what the dialog collects, and gives the dialog one
// function to call. Entries of extra are written into the body last and replace a key of the same
// name.
PaymentsSubmit paymentsSubmitTo(std::shared_ptr<ApiClient> api, std::shared_ptr<MoneyIntentStore> store, QString method, QString path,
                                QString intent, QJsonObject before, QJsonObject extra, QString fallback) {
    return [api, store, method, path, intent, before, extra, fallback](QJsonObject body) {
        for (auto it = extra.constBegin(); it != extra.constEnd(); ++it) body.insert(it.key(), it.value());
        // What the row read before: what a later read is compared with (kept by an intent already made).
        store->begin(intent, before);
        return paymentsSendIntent(api, store, method, path, intent, body, fallback);
    };
}

}  // namespace

// ---- The sheet ----

PaymentsDetailSheet::PaymentsDetailSheet(core::ProviderContainer& container, PaymentsSource source, QWidget* parent)
    : QWidget(parent), m_container(container), m_source(source), m_zone(QTimeZone::systemTimeZone()) {
    init();
}

// The member form fixes the source, so rows are chosen by client id and links and not by how they
// were paid. The name only serves the title.
PaymentsDetailSheet::PaymentsDetailSheet(core::ProviderContainer& container, QString clientId, QString clientName, QWidget* parent)
    : QWidget(parent), m_container(container), m_source(PaymentsSource::member), m_clientId(std::move(clientId)),
      m_clientName(std::move(clientName)), m_zone(QTimeZone::systemTimeZone()) {
    init();
}

// The order matters: rebuild reaches the model, the view and the intent store, so all of them are
// made before it is called.
void PaymentsDetailSheet::init() {
    setObjectName(QStringLiteral("paymentsDetailSheet"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(px(16), px(8), px(16), px(12));
    outer->setSpacing(px(8));
    m_top = new QVBoxLayout();
    m_top->setSpacing(px(8));
    outer->addLayout(m_top);
    m_stateHost = new QWidget(this);
    m_state = new QVBoxLayout(m_stateHost);
    m_state->setContentsMargins(0, 0, 0, 0);
    m_state->setSpacing(px(8));
    outer->addWidget(m_stateHost, 1);
    m_model = new PaymentsListModel(this);
    m_view = new PaymentsListView(m_model, this);
    outer->addWidget(m_view, 1);
    QPointer<PaymentsDetailSheet> self(this);
    m_intents = m_container.read(moneyIntentsProvider);
    // A request sent before this sheet was opened (the window closed while
    // it ran) keeps its row busy, and marks it when its outcome is not known.
    QObject::connect(m_intents.get(), &MoneyIntentStore::changed, this, [self](const QString& name) {
        // During a load nothing needs doing, as its end rebuilds the rows anyway. Otherwise a
        // changed set of unconfirmed rows alters what the rows show, so they are built again; any
        // other change is only a matter of busy or idle.
        if (!self || !payments_detail::intentParts(name) || self->m_loading) return;
        if (self->m_model->unconfirmed() != self->unconfirmedRows()) self->rebuildRows();
        self->refreshRowState();
    });
    m_view->onPrint = [self](const QString& id) {
        if (!self) return;
        // The unconfirmed state comes first because the button then reads "Verifica", and sending
        // or printing has to wait for the check. Next comes a fiscal receipt to confirm again, and
        // the ordinary PDF receipt is what remains.
        if (self->rowUnconfirmed(id)) self->_verifyRow(id);
        else if (const std::optional<payments_detail::RowLook> look = self->lookOf(id); look && look->printFiscal)
            self->runAction(id, QStringLiteral("reconfirm_fiscal"));
        else self->_printRow(id);
    };
    m_view->onMenu = [self](const QString& id, const QRect& anchor) {
        if (self) self->openMenu(id, anchor);
    };
    m_view->onToggle = [self](const QString& id) {
        if (self) self->toggleSelect(id);
    };
    m_view->onLongPress = [self](const QString& id) {
        if (self) self->longPress(id);
    };
    // The tools follow the staff member's rights once they are read.
    m_container.watch(myStaffPermissionsProvider, this, [self](const auto&) {
        // Skipped while loading, because the end of the load rebuilds and reads the rights again.
        if (self && !self->m_loading) self->rebuild();
    });
    rebuild();
    // Started without waiting. The coroutine guards itself against the sheet being destroyed
    // before the answer arrives.
    _load();
}

QList<payments_detail::RowLook> PaymentsDetailSheet::looks() const {
    QList<payments_detail::RowLook> out;
    // Visibility is asked relative to the sheet, so the answer is right even before the sheet
    // itself is on screen. While the spinner, the error or the empty text takes the list's place
    // there are no looks to give.
    if (!m_view->isVisibleTo(this)) return out;
    for (int i = 0; i < m_model->rowCount(); ++i) out.append(m_model->lookAt(i));
    return out;
}

std::optional<payments_detail::RowLook> PaymentsDetailSheet::lookOf(const QString& id) const {
    const int row = m_model->rowOf(id);
    if (row < 0 || !m_view->isVisibleTo(this)) return std::nullopt;
    return m_model->lookAt(row);
}

bool PaymentsDetailSheet::rowEnabled(const QString& id) const {
    const int row = m_model->rowOf(id);
    return row >= 0 && m_model->enabledAt(row);
}

void PaymentsDetailSheet::longPress(const QString& id) {
    const payments_detail::Entry* e = entryOf(id);
    // Selecting exists for cancelling, so it obeys the same limits: the right to edit, no batch
    // running, and a row that can still be cancelled at this moment.
    if (!e || m_batch || !m_rights.bookActions || !payments_detail::flagsOf(e->data, core::currentDateTime()).voidable) return;
    // The first long press enters the mode with a fresh selection. The bar does not exist yet,
    // which toggleSelect notices and answers with a full rebuild.
    if (!m_selectionMode) {
        m_selectionMode = true;
        m_selected.clear();
    }
    toggleSelect(id);
}

QCoro::Task<void> PaymentsDetailSheet::openMenu(QString id, QRect anchor) {
    const std::optional<payments_detail::RowLook> look = lookOf(id);
    // A tap may reach a row that is hidden, has no actions or is busy; in each case no menu opens.
    if (!look || look->menu.isEmpty() || !rowEnabled(id)) co_return;
    QPointer<PaymentsDetailSheet> self(this);
    QList<AppMenuEntry> entries;
    // This pointer is used only up to the wait for the menu. A load may replace the entries while
    // the menu is open, so runAction gets the id and looks the record up again.
    const payments_detail::Entry* entry = entryOf(id);
    for (const QString& v : look->menu) {
        CtxMenuRowOptions o;
        QString label;
        if (v == QLatin1String("print_fiscal") || v == QLatin1String("reconfirm_fiscal")) {
            // The fiscal receipt first, as this computer keeps it now (a print may have ended since the row was drawn).
            const QString now = entry ? fiscalPrintActionFor(entry->data) : QString();
            if (!now.isEmpty()) entries.append(ctxMenuRow(fiscalPrintActionLabel(now), now, CtxMenuRowOptions{}));
            // When nothing fiscal remains to be done for the payment, the entry is left out, which
            // can empty the menu altogether; that is tested after the loop.
            continue;
        }
        if (v == QLatin1String("revert_storno")) {
            label = QStringLiteral("Annulla storno");
            o.color = kPaymentsGreen;
        } else if (v == QLatin1String("restore")) {
            label = QStringLiteral("Ripristina pagamento");
            o.color = kPaymentsGreen;
        } else if (v == QLatin1String("edit")) {
            label = QStringLiteral("Correggi (entro 15 min)");
        } else if (v == QLatin1String("storno")) {
            label = QStringLiteral("Storno parziale");
        } else {
            // This branch takes every value without one of its own, so a new menu value needs a
            // branch above or it would be labelled as a cancellation.
            label = QStringLiteral("Annulla pagamento");
            o.color = kPaymentsRed;
        }
        entries.append(ctxMenuRow(label, v, o));
    }
    if (entries.isEmpty()) co_return;
    // Under the row's button, its right edge where the button's is.
    OverlayHost* host = OverlayHost::of(m_view);
    QWidget* area = host ? host->area() : window();
    const int width = px(230);
    // The anchor is in the view's coordinates and the menu in those of the overlay, hence the
    // mapping. The left edge is the button's right edge less the menu's width, and is held at zero
    // or more where the window is narrow.
    const QPoint at = m_view->viewport()->mapTo(area, QPoint(anchor.right() - width, anchor.bottom() + 4));
    QCoro::Task<std::optional<QVariant>> menu =
        showAppMenu(m_view, entries, QRect(QPoint(std::max(0, at.x()), at.y()), QSize(width, 0)), AppMenuConstraints{width, width});
    const std::optional<QVariant> chosen = co_await std::move(menu);
    if (!self || !chosen) co_return;
    runAction(id, chosen->toString());
}

// The pointer leads into m_entries and holds until a load replaces the list, so a coroutine has to
// copy what it needs or ask again after each wait. An empty id gives nothing, even if some record
// has no id.
const payments_detail::Entry* PaymentsDetailSheet::entryOf(const QString& id) const {
    if (id.isEmpty()) return nullptr;
    for (const payments_detail::Entry& e : m_entries)
        if (e.id == id) return &e;
    return nullptr;
}

// Only what is shown changes. Rows selected in another month stay selected, and stay in the count
// on the bar and in the batch.
void PaymentsDetailSheet::setMonthFilter(std::optional<QString> month) {
    m_monthFilter = std::move(month);
    rebuild();
}

void PaymentsDetailSheet::setSelectionMode(bool on) {
    m_selectionMode = on;
    if (!on) m_selected.clear();
    rebuild();
}

void PaymentsDetailSheet::toggleSelect(const QString& id) {
    const payments_detail::Entry* e = entryOf(id);
    // Checked at the time of the tap and not from the drawn row, since the mode can be on while
    // some rows of the list cannot be cancelled.
    if (!e || m_batch || !m_rights.bookActions || !payments_detail::flagsOf(e->data, core::currentDateTime()).voidable) return;
    if (m_selected.contains(id))
        m_selected.removeAll(id);
    else
        m_selected.append(id);
    // Without the mode or its bar there is nothing to update in place, as after the first long
    // press, so the whole head is built.
    if (!m_selectionMode || !m_selectionCount) {
        rebuild();
        return;
    }
    // In place: the list keeps where it was.
    updateSelectionBar();
    refreshRowState();
}

QCoro::Task<void> PaymentsDetailSheet::_load() {
    QPointer<PaymentsDetailSheet> self(this);
    // Numbers this read. If a retry starts a later one, the member moves on, and the earlier read
    // finds another number after its wait and leaves the sheet alone.
    const int generation = ++m_generation;
    m_loading = true;
    m_loadError.reset();
    // Shows the spinner and also hands the model an empty list. Thus no row points into m_entries
    // when the new entries replace the old ones further down.
    rebuild();
    std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    const bool member = m_source == PaymentsSource::member;
    QJsonValue body;
    QByteArray text;
    try {
        // The member's list is the gym's book too: its text is read row by
        // row below, never as a whole document.
        QCoro::Task<http::HttpResponse> loading =
            member ? api->getUndecoded(QStringLiteral("/api/owner/payouts")) : api->get(QStringLiteral("/api/owner/payouts"));
        const http::HttpResponse response = co_await std::move(loading);
        body = response.data;
        text = response.bytes;
        // Not JSON at all: nothing in it to read (the worker says so).
        if (member && !response.headers.value("content-type").value_or(QByteArray()).toLower().contains("json")) text.clear();
    } catch (...) {
        const QString text = paymentsFailure(std::current_exception(), QStringLiteral("Errore di rete"));
        // The sheet is tested first because the generation belongs to it; the order of the two
        // tests may not be swapped.
        if (!self || generation != m_generation) co_return;
        m_loadError = text;
        m_loading = false;
        rebuild();
        co_return;
    }
    if (!self || generation != m_generation) co_return;
    // A large gym's book is tens of thousands of rows: read on the worker
    // while the spinner shows; only the newest read lands.
    QCoro::Task<payments_detail::MemberEntries> reading =
        core::inOrderOffThread([body = std::move(body), text = std::move(text), source = m_source, zone = m_zone, clientId = m_clientId] {
            if (source == PaymentsSource::member) return payments_detail::memberEntriesOfText(text, zone, clientId);
            // The decoded path has no error to report, so its text is left empty and the result
            // has the same shape as the member's.
            return payments_detail::MemberEntries{payments_detail::entriesOf(body, source, zone, clientId), QString()};
        });
    payments_detail::MemberEntries read = co_await std::move(reading);
    // The book's rows were parsed one by one on the worker and let go: the
    // pages they took there go back to the system once the program is quiet.
    if (member) core::trimHeapSoon();
    if (!self || generation != m_generation) co_return;
    if (!read.error.isEmpty()) {
        // The exact cause goes to the log, while the user sees a fixed sentence and the button to
        // try again.
        core::logLine(QStringLiteral("[Payments] the payment book did not read: ") + read.error);
        m_loadError = kPaymentsUnreadable;
        m_loading = false;
        rebuild();
        co_return;
    }
    m_entries = std::move(read.entries);
    m_loading = false;
    // Actions whose outcome was not known are settled by what the book says now.
    const QString verifying = m_verifying;
    // Has to be read before settleUnknown, which changes the very state asked about. It tells
    // whether the user's "Verifica" still had a question to answer.
    const bool wasUnconfirmed = !verifying.isEmpty() && rowUnconfirmed(verifying);
    const QSet<QString> applied = settleUnknown();
    rebuild();
    // An action found in the book is reported for whichever row it belongs to. That it was not
    // found is said only for the row the user asked about, and only if that row is still listed.
    if (!applied.isEmpty()) {
        showAppToast(this, QStringLiteral("Verificato: l'operazione risulta registrata."));
        moneyChanged();
    } else if (wasUnconfirmed && entryOf(verifying)) {
        showAppToast(this, QStringLiteral("Verificato: l'operazione non risulta registrata, puoi ripeterla."));
    }
    Q_EMIT changed();
}

// Claims a row for one action and is called before any dialog opens, so a double tap opens one
// dialog. It refuses rows with a request under way or an outcome not known, where sending again
// could repeat a money movement. Each true must be followed by endRow on every way out.
bool PaymentsDetailSheet::startRow(const QString& id) {
    if (id.isEmpty() || m_busy.contains(id) || m_batch || rowInFlight(id) || rowUnconfirmed(id)) return false;
    m_busy.insert(id);
    refreshRowState();
    return true;
}

// Lifts only this sheet's own mark. A request still on the wire keeps the row busy, because
// refreshRowState asks the intent store as well.
void PaymentsDetailSheet::endRow(const QString& id) {
    m_busy.remove(id);
    refreshRowState();
}

bool PaymentsDetailSheet::rowInFlight(const QString& id) const {
    for (const QString& name : m_intents->names(QStringLiteral("payments/"))) {
        const auto parts = payments_detail::intentParts(name);
        // Any action counts, not just the one about to start: a credit note under way also blocks
        // a cancellation of the same payment.
        if (parts && parts->second == id && m_intents->inFlight(name)) return true;
    }
    return false;
}

bool PaymentsDetailSheet::rowUnconfirmed(const QString& id) const {
    for (const QString& name : m_intents->names(QStringLiteral("payments/"))) {
        const auto parts = payments_detail::intentParts(name);
        if (parts && parts->second == id && m_intents->unknown(name)) return true;
    }
    return false;
}

// Gathers in one walk what rowUnconfirmed answers for a single id, for handing to the model and
// for noticing a change.
QSet<QString> PaymentsDetailSheet::unconfirmedRows() const {
    QSet<QString> out;
    for (const QString& name : m_intents->names(QStringLiteral("payments/"))) {
        const auto parts = payments_detail::intentParts(name);
        if (parts && m_intents->unknown(name)) out.insert(parts->second);
    }
    return out;
}

QSet<QString> PaymentsDetailSheet::settleUnknown() {
    QSet<QString> applied;
    for (const QString& name : m_intents->names(QStringLiteral("payments/"))) {
        const auto parts = payments_detail::intentParts(name);
        if (!parts || !m_intents->unknown(name)) continue;
        const payments_detail::Entry* e = entryOf(parts->second);
        const std::optional<MoneyIntentStore::Intent> intent = m_intents->find(name);
        // A payment that is not in this list, such as a card payment while the cash list is open,
        // cannot be judged here. Its intent stays unknown until a list that holds it is loaded.
        if (!e || !intent) continue;
        // The record kept when the request was made is set against the one just loaded. If the
        // trace is there the intent is closed; if not, it is marked as not applied, which lets the
        // user repeat the action.
        if (payments_detail::actionApplied(parts->first, intent->before, e->data)) {
            m_intents->resolve(name);
            applied.insert(parts->second);
        } else {
            m_intents->markNotApplied(name);
        }
    }
    return applied;
}

// The dashboard's figures were read before this action, so its provider is told to drop them.
void PaymentsDetailSheet::moneyChanged() { m_container.invalidate(ownerDashboardBundleProvider); }

void PaymentsDetailSheet::runAction(const QString& id, const QString& value) {
    const bool fiscal = value == QLatin1String("print_fiscal") || value == QLatin1String("reconfirm_fiscal");
    // Whatever is neither a print, a check nor fiscal counts as an action on the book. A new value
    // therefore needs the stricter right unless it is excepted here.
    const bool book = value != QLatin1String("print") && value != QLatin1String("verify") && !fiscal;
    // The rights as they are now (a staff member's may have changed since the row was drawn).
    m_rights = payments_detail::rightsOf(staffPermissionsOf(m_container.read(myStaffPermissionsProvider)));
    if ((fiscal && !m_rights.fiscal) || (book && !m_rights.bookActions)) {
        showAppToast(this, QStringLiteral("Non hai il permesso per questa operazione."), ToastOptions::errorIf(true));
        // Draws the rows again with the rights just read, so they stop offering what was refused.
        rebuildRows();
        return;
    }
    if (value == QLatin1String("cancel")) _cancelRow(id);
    else if (value == QLatin1String("storno")) _stornoRow(id);
    else if (value == QLatin1String("restore")) _revertRow(id, false);
    else if (value == QLatin1String("revert_storno")) _revertRow(id, true);
    else if (value == QLatin1String("edit")) _editRow(id);
    else if (value == QLatin1String("print")) _printRow(id);
    else if (value == QLatin1String("print_fiscal") || value == QLatin1String("reconfirm_fiscal")) _fiscalRow(id, value);
    else if (value == QLatin1String("verify")) _verifyRow(id);
}

QCoro::Task<void> PaymentsDetailSheet::_fiscalRow(QString id, QString action) {
    // The row is claimed before the rights are read, so a second tap during that wait does not
    // start a second print.
    if (!entryOf(id) || !startRow(id)) co_return;
    QPointer<PaymentsDetailSheet> self(this);
    // Paper cannot be taken back: the rights are read again from the backend
    // first (the owner may have changed the role since this desk read them).
    QCoro::Task<StaffPermissions> readingRights = readStaffPermissionsNow(m_container);
    const StaffPermissions now = co_await std::move(readingRights);
    if (!self) co_return;
    m_container.invalidate(myStaffPermissionsProvider);
    m_rights = payments_detail::rightsOf(now);
    // Looked up again after the wait, since a load may have replaced the entries or dropped this
    // payment. If it is gone, the row is released without a message.
    const payments_detail::Entry* e = entryOf(id);
    if (!m_rights.fiscal || !e) {
        endRow(id);
        if (!m_rights.fiscal)
            showAppToast(this,
                         now.unavailable ? QStringLiteral("Impossibile verificare i permessi: scontrino non stampato. Riprova.")
                                         : QStringLiteral("Non hai il permesso per questa operazione."),
                         ToastOptions::errorIf(true));
        rebuildRows();
        co_return;
    }
    QCoro::Task<std::optional<LocalPrintResult>> running =
        runFiscalPrintAction(this, m_container.read(ownerServiceProvider), action, e->data);
    const std::optional<LocalPrintResult> result = co_await std::move(running);
    if (!self) co_return;
    endRow(id);
    // Printed, or printed already: the row says so at once.
    if (result && (result->ok || result->state == LocalReceiptState::alreadyIssued)) {
        // The record is searched by id again and changed in place, so the row is right without
        // another reading of the book. Other results leave the record as it is, and the next load
        // replaces this change with what the server says.
        for (payments_detail::Entry& entry : m_entries) {
            if (entry.id != id) continue;
            entry.data.insert(QStringLiteral("fiscal_status"), QStringLiteral("ok"));
            if (!result->receiptNumber.isEmpty()) entry.data.insert(QStringLiteral("fiscal_receipt_number"), result->receiptNumber);
        }
    }
    rebuild();
}

PaymentsSubmit PaymentsDetailSheet::submitFor(const QString& action, const QString& id, const QString& method, const QString& tail,
                                              QJsonObject extra, const QString& fallback) {
    // The record is taken as it stands when the dialog opens and travels with the request as its
    // "before". Reading it later could already include the change that it is meant to reveal.
    const payments_detail::Entry* e = entryOf(id);
    return paymentsSubmitTo(m_container.read(apiClientProvider), m_intents, method, paymentsPath(id, tail),
                            payments_detail::intentName(action, id), e ? e->data : QJsonObject(), std::move(extra), fallback);
}

// A dialog's answer: true when it went through; an outcome not known marks the row.
bool PaymentsDetailSheet::finishAction(const QString& id, const std::optional<QJsonObject>& reply) {
    // The row is released whatever the answer, so callers need no endRow of their own after the
    // dialog. They go on to toast and reload only when this returns true.
    endRow(id);
    if (!reply) return false;
    if (reply->value(kPaymentsUnknownMark).toBool()) {
        showAppToast(this, money_intents::unknownTitle() + QStringLiteral(": premi «Verifica» sulla riga prima di ripetere."),
                     ToastOptions::errorIf(true));
        // Draws the row as unconfirmed at once, with "Verifica" in place of its print button.
        rebuild();
        return false;
    }
    return true;
}

QCoro::Task<void> PaymentsDetailSheet::_cancelRow(QString id) {
    const payments_detail::Entry* e = entryOf(id);
    if (!e || !startRow(id)) co_return;
    QPointer<PaymentsDetailSheet> self(this);
    // A copy, because the entry pointer must not be used once the dialog is waited for.
    const QJsonObject row = e->data;
    const qint64 cents = payments_detail::centsOf(row.value(QLatin1String("amount")));
    QString client = fieldText(row, "client_name");
    if (client.isEmpty()) client = QStringLiteral("questo membro");
    const bool online = fieldText(row, "source").toLower() == QLatin1String("stripe");
    const bool linked = !fieldText(row, "subscription_id").isEmpty();
    // The two texts describe different things: a card payment starts a refund through Stripe, any
    // other is kept in the list and offset by a credit note.
    const QString message =
        online ? QStringLiteral("Verrà avviato un rimborso Stripe a ") + client + QStringLiteral(" per ") + formatAmount(cents) +
                     QStringLiteral(". Le commissioni Stripe non vengono restituite.")
               : QStringLiteral("Il pagamento resta in elenco come annullato e viene registrata una nota di credito di ") +
                     formatAmount(cents) + QStringLiteral(" per ") + client +
                     QStringLiteral(". Come su un ricevutario cartaceo: si annulla, non si corregge.");
    const QString warning = linked ? QStringLiteral("L'abbonamento collegato verrà cancellato.") : QString();
    // Sent for every cancellation, while the warning appears only for a payment that has a linked
    // subscription.
    QJsonObject extra{{QStringLiteral("undo_subscription"), true}};
    PaymentsSubmit submit = submitFor(QStringLiteral("cancel"), id, QStringLiteral("POST"), QStringLiteral("/cancel"), extra,
                                      QStringLiteral("Errore di rete"));
    QCoro::Task<std::optional<QJsonObject>> asking =
        showPaymentsReasonDialog(this, QStringLiteral("Annullare il pagamento?"), message, warning, QStringLiteral("Annulla pagamento"),
                                 true, submit);
    const std::optional<QJsonObject> reply = co_await std::move(asking);
    if (!self) co_return;
    if (!finishAction(id, reply)) co_return;
    QString text = fieldText(*reply, "message");
    if (text.isEmpty()) text = QStringLiteral("Pagamento annullato.");
    // The number of the credit note is added to the message when the reply carries one, so the
    // user can find the new row.
    const QString code = fieldText(*reply, "credit_note_code");
    if (!code.isEmpty()) text += QLatin1Char(' ') + code;
    showAppToast(this, text);
    moneyChanged();
    _load();
}

QCoro::Task<void> PaymentsDetailSheet::_cancelSelected() {
    QStringList ids = m_selected;
    // Rows that became busy or unconfirmed after they were selected are left out, as startRow
    // would refuse them too. If nothing remains, or another row is being worked on, the batch does
    // not start.
    ids.removeIf([this](const QString& id) { return rowInFlight(id) || rowUnconfirmed(id); });
    if (ids.isEmpty() || m_batch || !m_busy.isEmpty()) co_return;
    QPointer<PaymentsDetailSheet> self(this);
    const int n = int(ids.size());
    // Set before the dialog opens, so the rows, the chips and the bar are disabled from the
    // question to the last answer. Both ways on, giving up and finishing, must clear it.
    m_batch = true;
    rebuild();
    // The dialog only asks for the reason; the requests follow one by one.
    PaymentsSubmit takeReason = [](QJsonObject body) { return paymentsEcho(std::move(body)); };
    QCoro::Task<std::optional<QJsonObject>> asking = showPaymentsReasonDialog(
        this, n == 1 ? QStringLiteral("Annullare il pagamento?") : QStringLiteral("Annullare %1 pagamenti?").arg(n),
        QStringLiteral("Ogni pagamento resta in elenco come annullato, con una nota di credito collegata. Il motivo vale per tutti."),
        QString(), n == 1 ? QStringLiteral("Annulla pagamento") : QStringLiteral("Annulla %1 pagamenti").arg(n), true, takeReason);
    const std::optional<QJsonObject> reason = co_await std::move(asking);
    if (!self) co_return;
    if (!reason) {
        m_batch = false;
        rebuild();
        co_return;
    }
    // Each payment has its own intent and is sent only after the one before has been answered. A
    // failure does not stop the rest, and an unknown outcome is counted apart because it is
    // neither done nor failed.
    int done = 0, failed = 0, unknown = 0;
    for (const QString& id : ids) {
        QJsonObject body{{QStringLiteral("undo_subscription"), true}, {QStringLiteral("note"), reason->value(QLatin1String("note"))}};
        PaymentsSubmit submit = submitFor(QStringLiteral("cancel"), id, QStringLiteral("POST"), QStringLiteral("/cancel"), QJsonObject(),
                                          QStringLiteral("Errore di rete"));
        QCoro::Task<PaymentsOutcome> sending = submit(body);
        const PaymentsOutcome outcome = co_await std::move(sending);
        // If the sheet is closed midway, the loop ends here and the remaining payments are not
        // sent.
        if (!self) co_return;
        (outcome.unknown ? unknown : outcome.error ? failed : done) += 1;
    }
    m_batch = false;
    m_selected.clear();
    m_selectionMode = false;
    // The toast looks like an error only when nothing went through: 0 done and 2 failed does, 3
    // done and 1 failed does not.
    showAppToast(this, payments_detail::batchToast(done, failed, unknown), ToastOptions::errorIf((failed > 0 || unknown > 0) && done == 0));
    if (done > 0) moneyChanged();
    // Loads even when nothing was done, since the book can settle the unknown ones: settleUnknown
    // runs at the end of the read.
    _load();
}

QCoro::Task<void> PaymentsDetailSheet::_stornoRow(QString id) {
    const payments_detail::Entry* e = entryOf(id);
    if (!e || !startRow(id)) co_return;
    QPointer<PaymentsDetailSheet> self(this);
    // The limit comes from the record as last loaded; the dialog checks the typed amount against
    // it before anything is sent.
    const qint64 maxCents = payments_detail::stornoMaxCents(payments_detail::flagsOf(e->data, core::currentDateTime()));
    PaymentsSubmit submit = submitFor(QStringLiteral("storno"), id, QStringLiteral("POST"), QStringLiteral("/storno"), QJsonObject(),
                                      QStringLiteral("Storno non riuscito"));
    QCoro::Task<std::optional<QJsonObject>> asking = showPaymentsStornoDialog(this, maxCents, submit);
    const std::optional<QJsonObject> reply = co_await std::move(asking);
    if (!self) co_return;
    if (!finishAction(id, reply)) co_return;
    const QString text = fieldText(*reply, "message");
    showAppToast(this, text.isEmpty() ? QStringLiteral("Storno registrato.") : text);
    moneyChanged();
    _load();
}

// Both uses send the same request under the same intent name, and the flag changes only the
// wording. actionApplied later tells them apart by the record's own link.
QCoro::Task<void> PaymentsDetailSheet::_revertRow(QString id, bool creditNote) {
    const payments_detail::Entry* e = entryOf(id);
    if (!e || !startRow(id)) co_return;
    QPointer<PaymentsDetailSheet> self(this);
    const qint64 cents = payments_detail::centsOf(e->data.value(QLatin1String("amount")));
    const QString title = creditNote ? QStringLiteral("Annullare lo storno?") : QStringLiteral("Ripristinare il pagamento?");
    const QString message =
        creditNote ? QStringLiteral("Viene registrata una riga di ripristino di ") + formatAmount(cents < 0 ? -cents : cents) +
                         QStringLiteral(" collegata a questa nota di credito, che resta in elenco. Il pagamento originale torna valido per quella cifra.")
                   : QStringLiteral("Vengono registrate righe di ripristino per ogni storno di questo pagamento. Annullamento, note di credito e "
                                    "ripristini restano tutti in elenco, come su un ricevutario. Un abbonamento cancellato dall'annullamento "
                                    "viene riattivato.");
    PaymentsSubmit submit = submitFor(QStringLiteral("revert"), id, QStringLiteral("POST"), QStringLiteral("/revert"), QJsonObject(),
                                      QStringLiteral("Ripristino non riuscito"));
    QCoro::Task<std::optional<QJsonObject>> asking = showPaymentsReasonDialog(
        this, title, message, QString(), creditNote ? QStringLiteral("Annulla storno") : QStringLiteral("Ripristina"), false, submit);
    const std::optional<QJsonObject> reply = co_await std::move(asking);
    if (!self) co_return;
    if (!finishAction(id, reply)) co_return;
    const QString text = fieldText(*reply, "message");
    showAppToast(this, text.isEmpty() ? QStringLiteral("Ripristino registrato.") : text);
    moneyChanged();
    _load();
}

QCoro::Task<void> PaymentsDetailSheet::_editRow(QString id) {
    const payments_detail::Entry* e = entryOf(id);
    if (!e || !startRow(id)) co_return;
    QPointer<PaymentsDetailSheet> self(this);
    // The correction goes to the payment's own path, with no tail, and with PUT where the other
    // actions post.
    PaymentsSubmit submit =
        submitFor(QStringLiteral("edit"), id, QStringLiteral("PUT"), QString(), QJsonObject(), QStringLiteral("Modifica non riuscita"));
    QCoro::Task<std::optional<QJsonObject>> asking = showPaymentsEditDialog(this, e->data, m_zone, submit);
    const std::optional<QJsonObject> reply = co_await std::move(asking);
    if (!self) co_return;
    if (!finishAction(id, reply)) co_return;
    showAppToast(this, QStringLiteral("Pagamento corretto."));
    moneyChanged();
    _load();
}

QCoro::Task<void> PaymentsDetailSheet::_verifyRow(QString id) {
    // startRow cannot be used here because it refuses unconfirmed rows, the only ones this is for.
    // The remaining limits are repeated by hand.
    if (!rowUnconfirmed(id) || m_busy.contains(id) || m_batch) co_return;
    QPointer<PaymentsDetailSheet> self(this);
    // Set before the load, which reads it to know whose result to announce, and cleared only after
    // the load has ended.
    m_verifying = id;
    m_busy.insert(id);
    refreshRowState();
    QCoro::Task<void> loading = _load();
    co_await std::move(loading);
    if (!self) co_return;
    m_busy.remove(id);
    m_verifying.clear();
    refreshRowState();
}

QCoro::Task<void> PaymentsDetailSheet::_printRow(QString id) {
    // The PDF receipt makes no intent, since no action on the book is sent; the row is merely kept
    // busy so the print does not start twice.
    if (!entryOf(id) || !startRow(id)) co_return;
    QPointer<PaymentsDetailSheet> self(this);
    std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    std::function<void()> closeLoading = ReceiptPrintService::showLoadingReceiptDialog(this);
    QByteArray bytes;
    std::optional<QString> failure;
    try {
        const QString path = paymentsPath(id, QStringLiteral("/ricevuta-pdf"));
        QCoro::Task<http::BytesReply> fetching = api->getBytes(path);
        const http::BytesReply reply = co_await std::move(fetching);
        bytes = reply.bytes;
    } catch (...) {
        failure = QStringLiteral("Generazione ricevuta: ") + paymentsFailure(std::current_exception(), QStringLiteral("Errore di rete"));
    }
    // Called before the sheet is tested, so the loading dialog also goes away when the sheet was
    // closed during the download.
    closeLoading();
    if (!self) co_return;
    // An answer without any bytes is treated as a failure, with its own text, and does not reach
    // the printer dialog.
    if (failure || bytes.isEmpty()) {
        endRow(id);
        showAppToast(this, failure.value_or(QString::fromUtf8("Ricevuta vuota — riprova tra qualche secondo.")), ToastOptions::errorIf(true));
        co_return;
    }
    QCoro::Task<std::optional<ReceiptPrintResult>> printing = ReceiptPrintService::confirmAndPrintReceiptBytes(bytes, this);
    const std::optional<ReceiptPrintResult> printed = co_await std::move(printing);
    if (!self) co_return;
    endRow(id);
    // No result, or a failed one without a text, passes in silence; only a stated printing error
    // is shown.
    if (printed && !printed->success && printed->error && !printed->error->isEmpty())
        showAppToast(this, QStringLiteral("Stampa: ") + *printed->error, ToastOptions::errorIf(true));
}

void PaymentsDetailSheet::rebuild() {
    m_rights = payments_detail::rightsOf(staffPermissionsOf(m_container.read(myStaffPermissionsProvider)));
    ui::clear(m_top);
    // Cleared by hand along with the head, so toggleSelect and updateSelectionBar do not take the
    // old bar for a present one, whenever its widgets are really deleted.
    m_selectionCount.clear();
    m_selectionCancel.clear();
    const QColor accent = paymentsAccent(m_source);
    auto* head = new QHBoxLayout();
    head->setSpacing(px(10));
    auto* tile = new TintedBox({.fill = QColor(accent.red(), accent.green(), accent.blue(), 36), .radius = 10});
    auto* tileLayout = new QHBoxLayout(tile);
    tileLayout->setContentsMargins(px(7), px(7), px(7), px(7));
    tileLayout->addWidget(record_kit::icon(m_source == PaymentsSource::cash     ? QStringLiteral("cash-coin")
                                           : m_source == PaymentsSource::member ? QStringLiteral("cash-stack")
                                                                                : QStringLiteral("credit-card"),
                                           18, accent));
    head->addWidget(tile);
    const QString titleText = m_source == PaymentsSource::member && !m_clientName.trimmed().isEmpty()
                                  ? QStringLiteral("Pagamenti di ") + m_clientName.trimmed()
                                  : paymentsTitle(m_source);
    QLabel* title = record_kit::label(titleText, 17, 800, ClientColors::textPrimary());
    title->setObjectName(QStringLiteral("paymentsDetailTitle"));
    head->addWidget(title, 1);
    QPointer<PaymentsDetailSheet> self(this);
    auto* close = new AppCloseButton([self] {
        if (self) Q_EMIT self->closeRequested();
    });
    close->setObjectName(QStringLiteral("paymentsDetailClose"));
    head->addWidget(close);
    m_top->addLayout(head);

    // The chips are made from the entries, so there are none while loading, after an error or with
    // an empty book.
    if (!m_loading && !m_loadError && !m_entries.isEmpty()) {
        auto* strip = new QScrollArea();
        strip->setObjectName(QStringLiteral("paymentsMonthStrip"));
        strip->setFrameShape(QFrame::NoFrame);
        strip->setWidgetResizable(true);
        strip->setFixedHeight(px(44));
        strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        auto* chipsHost = new QWidget();
        auto* chips = new QHBoxLayout(chipsHost);
        chips->setContentsMargins(0, 0, 0, 0);
        chips->setSpacing(px(6));
        const auto chip = [&](const QString& label, bool selected, std::function<void()> tap, const QString& key) {
            auto* b = new AppActionButton(label, std::move(tap), selected ? AppActionVariant::primary : AppActionVariant::neutral);
            b->setObjectName(QStringLiteral("paymentsChip"));
            // Key and state are kept as properties, so a chip can be told from the others by
            // something steadier than its label.
            b->setProperty("chipKey", key);
            b->setProperty("chipSelected", selected);
            // Whole labels ("Dicembre 2026"): the strip scrolls instead of squeezing them.
            b->setMinimumWidth(b->sizeHint().width());
            if (m_batch) b->setEnabledOverride(false);
            chips->addWidget(b);
        };
        // Without the right to edit payments there is nothing to do with a selection, so the chip
        // that starts it is left out.
        if (m_rights.bookActions)
            chip(m_selectionMode ? QStringLiteral("Esci") : QStringLiteral("Seleziona"), m_selectionMode,
                 [self] { if (self) self->setSelectionMode(!self->m_selectionMode); }, QStringLiteral("select"));
        // With no filter the list also holds the entries without a time, which no month chip can
        // show.
        chip(QStringLiteral("Tutti"), !m_monthFilter, [self] { if (self) self->setMonthFilter(std::nullopt); }, QStringLiteral("all"));
        for (const QString& month : payments_detail::availableMonths(m_entries))
            chip(payments_detail::monthLabel(month), m_monthFilter == month,
                 [self, month] { if (self) self->setMonthFilter(month); }, month);
        chips->addStretch();
        strip->setWidget(chipsHost);
        strip->setAutoFillBackground(false);
        strip->viewport()->setAutoFillBackground(false);
        m_top->addWidget(strip);
    }
    if (m_selectionMode) {
        auto* bar = new QHBoxLayout();
        QLabel* count = record_kit::label(QString(), 13, 600, ClientColors::textPrimary());
        count->setObjectName(QStringLiteral("paymentsSelectionCount"));
        bar->addWidget(count, 1);
        auto* cancel = new AppActionButton(QStringLiteral("Annulla"), [self] { if (self) self->_cancelSelected(); }, AppActionVariant::danger);
        cancel->setObjectName(QStringLiteral("paymentsCancelSelected"));
        bar->addWidget(cancel);
        m_top->addLayout(bar);
        m_selectionCount = count;
        m_selectionCancel = cancel;
        // The new label is empty and the button has no state yet; this fills both from the current
        // selection.
        updateSelectionBar();
    }
    rebuildRows();
}

// Changes the bar in place, so a tap on a row does not rebuild the list. Outside selection mode
// both pointers are null and nothing happens.
void PaymentsDetailSheet::updateSelectionBar() {
    const int n = int(m_selected.size());
    if (m_selectionCount)
        m_selectionCount->setText(n == 0 ? QStringLiteral("Tocca i pagamenti da annullare")
                                         : QString::number(n) + (n == 1 ? QStringLiteral(" pagamento selezionato")
                                                                        : QStringLiteral(" pagamenti selezionati")));
    if (m_selectionCancel) {
        // The number appears from two up: one selected row reads "Annulla", three read "Annulla
        // 3". With none selected, or during a batch, the button is disabled.
        m_selectionCancel->setLabel(n <= 1 ? QStringLiteral("Annulla") : QStringLiteral("Annulla %1").arg(n));
        m_selectionCancel->setEnabledOverride(n > 0 && !m_batch);
    }
}

void PaymentsDetailSheet::rebuildRows() {
    ui::clear(m_state);
    // Left empty while loading and after an error, so the model holds no pointers into entries
    // that are about to be replaced.
    const QList<const payments_detail::Entry*> visible =
        m_loading || m_loadError ? QList<const payments_detail::Entry*>() : payments_detail::visibleEntries(m_entries, m_monthFilter);
    if (m_loading) {
        m_state->addSpacing(px(24));
        m_state->addWidget(new KitSpinner(22, AppColors::primary(), 2.5), 0, Qt::AlignCenter);
    } else if (m_loadError) {
        m_state->addSpacing(px(24));
        m_state->addWidget(record_kit::icon(QStringLiteral("exclamation-circle"), 28, ClientColors::danger()), 0, Qt::AlignCenter);
        QLabel* error = record_kit::label(*m_loadError, 13.5, 500, ClientColors::danger());
        error->setObjectName(QStringLiteral("paymentsLoadError"));
        error->setWordWrap(true);
        error->setAlignment(Qt::AlignCenter);
        m_state->addWidget(error);
        QPointer<PaymentsDetailSheet> self(this);
        auto* retry = new AppActionButton(QStringLiteral("Riprova"), [self] { if (self) self->_load(); }, AppActionVariant::primary);
        retry->setObjectName(QStringLiteral("paymentsRetry"));
        m_state->addWidget(retry, 0, Qt::AlignCenter);
    } else if (visible.isEmpty()) {
        const QString text = m_monthFilter ? QString(QStringLiteral("Nessun pagamento in ") + payments_detail::monthLabel(*m_monthFilter) + QLatin1Char('.'))
                           : m_source == PaymentsSource::member
                               ? QStringLiteral("Nessun pagamento registrato per questo cliente.")
                               : QString(QStringLiteral("Nessun pagamento ") + paymentsTitle(m_source).toLower() + QStringLiteral(" registrato."));
        QLabel* none = record_kit::label(text, 13.5, 500, ClientColors::textSecondary());
        none->setObjectName(QStringLiteral("paymentsEmpty"));
        none->setAlignment(Qt::AlignCenter);
        m_state->addSpacing(px(24));
        m_state->addWidget(none);
    }
    m_state->addStretch();
    const bool list = !m_loading && !m_loadError && !visible.isEmpty();
    // Exactly one of the two is shown. They share the same space of the sheet, and looks and
    // lookOf rely on the list being hidden when it has no rows to show.
    m_stateHost->setVisible(!list);
    m_view->setVisible(list);
    m_model->setUnconfirmed(unconfirmedRows());
    // What this computer keeps of its fiscal prints, read once per drawing of the list.
    QHash<QString, LocalReceiptState> kept;
    const UnconfirmedFiscalReceipts keptFile;
    for (const QString& id : keptFile.paymentIds())
        if (const std::optional<UnconfirmedFiscalReceipts::Entry> e = keptFile.find(id)) kept.insert(id, e->state);
    // Read again here because this also runs without rebuild, after a refusal or a change of an
    // intent.
    m_rights = payments_detail::rightsOf(staffPermissionsOf(m_container.read(myStaffPermissionsProvider)));
    m_model->setReceipts(std::move(kept), m_rights);
    m_model->present(visible, m_source, m_selectionMode);
    // Comes last, so the busy and selected marks apply to the rows just presented.
    refreshRowState();
}

void PaymentsDetailSheet::refreshRowState() {
    // Joins two sources: rows this sheet has claimed, including those whose dialog is still open,
    // and rows with a request on the wire, which may have been sent by an earlier sheet.
    QSet<QString> busy = m_busy;
    for (const QString& name : m_intents->names(QStringLiteral("payments/"))) {
        const auto parts = payments_detail::intentParts(name);
        if (parts && m_intents->inFlight(name)) busy.insert(parts->second);
    }
    m_model->setState(busy, m_batch, m_selected);
}

namespace {

// The list as a tall sheet, closed by its own close request.
QCoro::Task<void> showListSheet(QWidget* context, std::function<PaymentsDetailSheet*()> make) {
    std::function<QWidget*(const DialogRoute<bool>&)> build = [make](const DialogRoute<bool>& route) -> QWidget* {
        PaymentsDetailSheet* sheet = make();
        QObject::connect(sheet, &PaymentsDetailSheet::closeRequested, sheet, [route] { route.dismiss(); });
        return sheet;
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.extent = SheetExtent{0.9, 0.5, 0.9};
    options.desktopMaxWidth = 720;
    QCoro::Task<std::optional<bool>> sheet = showAppBottomSheet<bool>(context, build, ClientColors::surface(), options);
    co_await std::move(sheet);
}

}  // namespace

QCoro::Task<void> showPaymentsDetailSheet(QWidget* context, core::ProviderContainer& container, PaymentsSource source) {
    if (!context) co_return;
    // The container is kept by address, in the builder and in the sheet, so it has to outlive the
    // sheet.
    core::ProviderContainer* c = &container;
    QCoro::Task<void> shown = showListSheet(context, [c, source] { return new PaymentsDetailSheet(*c, source); });
    co_await std::move(shown);
}

QCoro::Task<void> showMemberPaymentsSheet(QWidget* context, core::ProviderContainer& container, QString clientId, QString clientName) {
    // Without a client id no payment could match, so the sheet is not opened at all.
    if (!context || clientId.isEmpty()) co_return;
    core::ProviderContainer* c = &container;
    QCoro::Task<void> shown = showListSheet(context, [c, clientId, clientName] { return new PaymentsDetailSheet(*c, clientId, clientName); });
    co_await std::move(shown);
}
