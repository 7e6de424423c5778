/*
 * Serves a gym's receipt archive: the list, the deletion of one receipt and its PDF. No receipts
 * are stored; archiveRows derives them afresh from the demo world on each call, and
 * archiveReceipts filters out the ids deleted so far. This works because a receipt's id comes out
 * the same every time. The deleted ids live in a state per gym object, found through a registry,
 * so addReceiptArchiveRoutes must run before a deletion can be made.
 */
#include "support/fake_receipts_archive.h"

#include "core/wall_clock.h"
#include "support/fake_gym.h"
#include "support/fake_gym_world.h"

#include <QBuffer>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSet>
#include <QTimeZone>

#include <algorithm>

#include <memory>

namespace fake {
namespace {

struct ArchiveState {
    QHash<QString, QSet<QString>> deleted;  // gym id -> receipt ids
};

// Lets archiveReceipts, a free function that only gets the gym, reach the same state the delete
// route writes to. The key is the gym's address.
QHash<const FakeGym*, std::shared_ptr<ArchiveState>>& archiveRegistry() {
    // Kept to the very end of the process: the states hold routes' captures that must not be torn down by exit handlers.
    static auto* registry = new QHash<const FakeGym*, std::shared_ptr<ArchiveState>>;
    return *registry;
}

bool archiveDesk(const GymCall& call) {
    return call.account && (call.account->role == QLatin1String("owner") || call.account->role == QLatin1String("staff"));
}

QString archiveGymOf(const GymCall& call) {
    const QString asked = QString::fromUtf8(call.request.header("x-gym-id").value_or(QByteArray()));
    // The header chooses among the account's own gyms only. A gym it does not belong to is ignored
    // in favour of its first one, without an error.
    if (!asked.isEmpty() && call.account->gymIds.contains(asked)) return asked;
    return call.account->gymIds.value(0);
}

// Built from the request's Host header, so the links lead back to the address and port the client
// used.
QString archiveBase(const GymCall& call) {
    return QStringLiteral("http://") + QString::fromUtf8(call.request.header("host").value_or(QByteArrayLiteral("127.0.0.1")));
}

// The gym's receipts, newest first: one for each payment of its year in the
// demo world (the sports receipt of a desk payment, the card's for one paid
// online), and in the large gym the desk's small sales of the last month
// too, so that a day there issues its 300 receipts.
QList<QJsonObject> archiveRows(FakeGym& gym, const QString& gymId) {
    const WorldGym& g = gym.world().gym(gymId);
    QList<QJsonObject> out;
    out.reserve(int(g.payments.size()));
    // Walked from the end: the payments are stored oldest first, which the early break in the loop
    // below relies on too.
    for (qsizetype k = g.payments.size() - 1; k >= 0; --k) {
        const OwnerDemoPayment& p = g.payments.at(k);
        // An index outside the member list means a payment without a known member, shown as
        // "Cliente al banco".
        const WorldMember* m = p.memberIndex >= 0 && p.memberIndex < g.members.size() ? &g.members.at(p.memberIndex) : nullptr;
        const QString source = p.method == QLatin1String("stripe") ? QStringLiteral("stripe") : QStringLiteral("manual");
        QJsonObject row{{"id", p.id},
                        {"payment_id", p.id},
                        {"created", p.paidAt.toSecsSinceEpoch()},
                        {"amount_cents", p.amountCents},
                        {"currency", "eur"},
                        {"description", p.description},
                        {"client_name", m ? m->name() : QStringLiteral("Cliente al banco")},
                        {"is_ricevuta_sportiva", source != QLatin1String("stripe")},
                        {"source", source}};
        // A card payment online has the card's receipt only, no numbered sports receipt.
        if (source != QLatin1String("stripe")) row.insert("receipt_code", p.receiptNumber);
        out.append(row);
    }
    // The archive keeps the desk's receipts of the half year before the year
    // of payments too, numbered in their own year.
    if (!g.payments.isEmpty()) {
        const QDate first = g.payments.first().paidAt.date();
        int number = 0;
        // Copies the desk payments of the first 182 days after the oldest one and dates them 365
        // days earlier. Online payments are skipped and use up no number.
        for (const OwnerDemoPayment& p : g.payments) {
            if (p.paidAt.date() > first.addDays(182)) break;
            if (p.method == QLatin1String("stripe")) continue;
            const QDateTime at = p.paidAt.addDays(-365);
            // The suffix keeps the copy's id apart from the payment it was made from, so deleting
            // one leaves the other.
            const QString id = p.id + QStringLiteral("-prev");
            const WorldMember* m = p.memberIndex >= 0 && p.memberIndex < g.members.size() ? &g.members.at(p.memberIndex) : nullptr;
            // The number starts at 9001 and is padded to six digits: the first copy, if it falls
            // in 2024, gets "2024/009001".
            out.append(QJsonObject{{"id", id},
                                   {"payment_id", id},
                                   {"created", at.toSecsSinceEpoch()},
                                   {"amount_cents", p.amountCents},
                                   {"currency", "eur"},
                                   {"description", p.description},
                                   {"client_name", m ? m->name() : QStringLiteral("Cliente al banco")},
                                   {"is_ricevuta_sportiva", true},
                                   {"source", "manual"},
                                   {"receipt_code", QStringLiteral("%1/%2").arg(at.date().year()).arg(9000 + ++number, 6, 10, QLatin1Char('0'))}});
        }
    }
    if (gym.world().largeGymMembers() > 0 && gymId == QLatin1String("g1")) {
        static const char* const items[] = {"Bevanda isotonica", "Barretta proteica", "Acqua naturale", "Caffè", "Asciugamano"};
        static const qint64 prices[] = {200, 250, 100, 120, 800};
        // Payments of either kind count towards a day's total, and the sales only fill the gap.
        // With a target of 300 and 120 payments, n runs from 120 to 299 and adds 180 sales.
        QHash<QDate, int> perDay;
        for (const OwnerDemoPayment& p : g.payments) ++perDay[p.paidAt.date()];
        QList<QJsonObject> sales;
        for (int back = 0; back < 30; ++back) {
            const QDate day = g.today.addDays(-back);
            // Day 7 is Sunday, which gets no sales.
            if (day.dayOfWeek() == 7) continue;
            for (int n = perDay.value(day); n < kLargeGymReceiptsPerDay; ++n) {
                // Item, time and id are computed from n and back, not drawn at random, so repeated
                // calls agree. For n = 3 and back = 2 the item is 23 % 5 = 3, "Caffè" at 120
                // cents.
                const int item = (n * 7 + back) % 5;
                // Spreads the sales over 840 minutes from 07:00, so the last possible minute is
                // 20:59. For n = 3 and back = 2 that is 111 + 22 = 133 minutes, or 09:13.
                QDateTime at(day, QTime(7, 0).addSecs(60 * ((n * 37 + back * 11) % 840)));
                // A sale of today that would lie in the future is moved to n + 1 minutes before
                // the world's now.
                if (at > g.now) at = g.now.addSecs(-60 * (n + 1));
                // The PDF route recognises a desk sale by the "arch-" prefix, so the two must
                // change together.
                const QString id = QStringLiteral("arch-%1-%2-%3").arg(gymId, day.toString(QStringLiteral("yyyyMMdd"))).arg(n);
                sales.append(QJsonObject{{"id", id},
                                         {"payment_id", id},
                                         {"created", at.toSecsSinceEpoch()},
                                         {"amount_cents", prices[item]},
                                         {"currency", "eur"},
                                         {"description", QString::fromUtf8(items[item])},
                                         {"client_name", QStringLiteral("Cliente al banco")},
                                         {"is_ricevuta_sportiva", false},
                                         {"source", "manual"},
                                         {"receipt_code", QStringLiteral("B%1/%2").arg(day.toString(QStringLiteral("yyMMdd"))).arg(n + 1, 3, 10, QLatin1Char('0'))}});
            }
        }
        out.append(sales);
        // Sales and payments overlap in time, so the whole list is ordered again by "created",
        // newest first. Receipts of the same second keep their relative order.
        std::stable_sort(out.begin(), out.end(), [](const QJsonObject& a, const QJsonObject& b) {
            return a.value("created").toInteger() > b.value("created").toInteger();
        });
    }
    return out;
}

}  // namespace

// Draws a one-page A5 receipt into memory from a row as archiveRows builds it.
QByteArray receiptArchivePdf(const QJsonObject& r) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A5));
    // At 72 dots per inch one unit is one point, which makes the A5 page about 419 by 595 and lets
    // the coordinates below be read as points. Page size and resolution are set before the painter
    // starts on the writer.
    writer.setResolution(72);
    writer.setTitle(QStringLiteral("Ricevuta sportiva"));
    QPainter p(&writer);
    const QRectF page(0, 0, 419, 595);
    p.fillRect(QRectF(0, 0, page.width(), 90), QColor(0xFF, 0x37, 0x00));
    QFont f(QStringLiteral("Helvetica"));
    f.setPixelSize(20);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(24, 20, 360, 30), QStringLiteral("Movara Fitness Milano ASD"));
    f.setPixelSize(12);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRectF(24, 52, 360, 20), QStringLiteral("Via Tortona 27, 20144 Milano · C.F. 97812340157"));
    p.setPen(Qt::black);
    f.setPixelSize(16);
    f.setBold(true);
    p.setFont(f);
    const QString code = r.value("receipt_code").toString();
    // A row without a receipt_code, such as an online card payment, gets the title without a
    // number.
    p.drawText(QRectF(24, 120, 360, 24), QStringLiteral("Ricevuta sportiva") + (code.isEmpty() ? QString() : QStringLiteral(" N. ") + code));
    f.setPixelSize(13);
    f.setBold(false);
    p.setFont(f);
    const QDateTime at = QDateTime::fromSecsSinceEpoch(r.value("created").toInteger(), Qt::UTC);
    const qint64 cents = r.value("amount_cents").toInteger();
    // Cents are split with integers and padded to two digits: 1205 gives "12,05", not "12,5".
    const QStringList lines{QStringLiteral("Data: ") + at.toString(QStringLiteral("dd/MM/yyyy")),
                            QStringLiteral("Ricevuto da: ") + r.value("client_name").toString(),
                            QStringLiteral("Causale: ") + r.value("description").toString(),
                            QStringLiteral("Totale: EUR %1,%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'))};
    double y = 170;
    for (const QString& line : lines) {
        p.drawText(QRectF(24, y, 370, 20), line);
        y += 28;
    }
    // Ending the painter finishes the document in the buffer. Left to the destructor, that would
    // come after the return value is taken.
    p.end();
    return bytes;
}

QJsonArray archiveReceipts(FakeGym& gym, const QString& gymId) {
    const auto it = archiveRegistry().constFind(&gym);
    // A gym whose routes were never added has no entry and counts as having no deletions.
    const QSet<QString> gone = it == archiveRegistry().constEnd() ? QSet<QString>() : (*it)->deleted.value(gymId);
    QJsonArray out;
    for (const QJsonObject& r : archiveRows(gym, gymId))
        if (!gone.contains(r.value("id").toString())) out.append(r);
    return out;
}

void addReceiptArchiveRoutes(FakeGym& gym) {
    auto state = std::make_shared<ArchiveState>();
    // Replaces an entry left under the same address, so a gym starts with nothing deleted.
    archiveRegistry().insert(&gym, state);
    FakeGym* self = &gym;
    gym.route("GET", "/api/owner/receipts", [self](const GymCall& call) {
        if (!archiveDesk(call)) return Reply::detail(403, QStringLiteral("Solo per la palestra"));
        QJsonArray rows = archiveReceipts(*self, archiveGymOf(call));
        const QString base = archiveBase(call);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QJsonObject r = rows[i].toObject();
            // Points to the PDF route registered below. The object is a copy, so it is written
            // back into the array afterwards.
            r.insert("ricevuta_pdf_url", QString(base + QStringLiteral("/api/owner/payments/") + r.value("id").toString() + QStringLiteral("/ricevuta-pdf")));
            rows[i] = r;
        }
        return Reply::json(rows);
    });
    gym.route("DELETE", "/api/owner/receipts/:receiptId", [self, state](const GymCall& call) {
        if (!archiveDesk(call)) return Reply::detail(403, QStringLiteral("Solo per la palestra"));
        const QString gymId = archiveGymOf(call);
        const QString id = call.param("receiptId");
        // Searches the filtered list, so deleting the same receipt a second time ends in the 404.
        for (const QJsonValue& v : archiveReceipts(*self, gymId)) {
            const QJsonObject r = v.toObject();
            if (r.value("id").toString() != id) continue;
            if (r.value("source").toString() == QLatin1String("stripe"))
                return Reply::detail(400, QStringLiteral("Le ricevute Stripe non si eliminano: usa lo storno."));
            // Only the id is noted; the payment stays in the demo world, and the next listing
            // leaves the receipt out.
            state->deleted[gymId].insert(id);
            return Reply::json(QJsonObject{{"ok", true}});
        }
        return Reply::detail(404, QStringLiteral("Ricevuta non trovata"));
    });
    const QString pattern = QStringLiteral("/api/owner/payments/:paymentId/ricevuta-pdf");
    // Fetched before the same pattern is registered again, so it is the handler that was there
    // until now. It may be empty, which the last line of the new handler allows for.
    FakeGym::RouteHandler earlier = gym.routeHandler("GET", pattern);
    gym.route("GET", pattern, [self, earlier](const GymCall& call) {
        // A receipt of the archive (the gym's payments of the year and the desk's sales); any other to the earlier route.
        const QString id = call.param("paymentId");
        // Desk callers get archive PDFs for "arch-" sales and for ids such as "g1-pay-…" when g1
        // is the gym they act for. A payment id not found in the archive, a deleted one for
        // instance, goes on to the earlier route.
        if (archiveDesk(call) && (id.startsWith(QLatin1String("arch-")) || id.startsWith(archiveGymOf(call) + QStringLiteral("-pay-")))) {
            for (const QJsonValue& v : archiveReceipts(*self, archiveGymOf(call)))
                if (v.toObject().value("id").toString() == id) return Reply::text(receiptArchivePdf(v.toObject()), 200, "application/pdf");
            if (id.startsWith(QLatin1String("arch-"))) return Reply::detail(404, QStringLiteral("Ricevuta non trovata"));
        }
        // Reached with an "arch-" id only by callers who are not desk staff. These ids are never
        // passed to the earlier route.
        if (id.startsWith(QLatin1String("arch-"))) return Reply::detail(403, QStringLiteral("Solo per la palestra"));
        return earlier ? earlier(call) : Reply::detail(404, QStringLiteral("Pagamento non trovato"));
    });
}

}  // namespace fake
