// The owner's view of a demo gym: the gym of the demo world
// (fake_gym_world) built on its own, the team's weekly shifts and the
// receipt PDFs the owner downloads.
#include "support/fake_owner_model.h"

#include "support/fake_gym.h"

#include <algorithm>

namespace fake {

// Both end days count: Monday to the following Monday covers two Mondays. An invalid date or a
// backwards range gives an empty list. Nothing is random, so the same dates and team give the same
// shifts with the same ids.
QList<OwnerDemoShift> WorldGym::shiftsBetween(const QDate& from, const QDate& to) const {
    QList<OwnerDemoShift> out;
    if (!from.isValid() || !to.isValid() || to < from) return out;
    // Caps the answer at 62 days, the first included: from 1 January of a common year it stops at
    // 3 March.
    const QDate last = std::min(to, from.addDays(61));
    for (QDate d = from; d <= last; d = d.addDays(1)) {
        const int weekday = d.dayOfWeek() - 1;  // 0 Monday
        if (weekday == 6) continue;             // closed on Sunday
        const bool saturday = weekday == 5;
        // Restarts each day and is shared by the whole team, so a day's ids end in -0, -1, -2 in
        // team order; the date in the id keeps the days apart.
        int n = 0;
        auto add = [&](int teamIndex, const char* start, const char* end, const char* label) {
            out.append({gymId + QStringLiteral("-sh-") + d.toString(Qt::ISODate) + QLatin1Char('-') + QString::number(n++),
                        teamIndex, d, QString::fromLatin1(start), QString::fromLatin1(end), QString::fromUtf8(label), true});
        };
        for (int i = 0; i < team.size(); ++i) {
            const WorldStaff& t = team.at(i);
            // Flips from one person to the next and, within a year, from one week to the next: in
            // week 10 staff at index 0 has mornings and index 1 evenings, in week 11 they swap.
            const bool even = (i + d.weekNumber()) % 2 == 0;
            if (t.role == QLatin1String("staff")) {
                if (saturday) {
                    if (even) add(i, "09:00", "18:00", "Reception");
                } else if (even) {
                    add(i, "06:30", "14:00", "Reception mattina");
                } else {
                    add(i, "14:00", "23:00", "Reception sera");
                }
            } else if (t.role == QLatin1String("nutritionist")) {
                if (weekday == 1 || weekday == 3) add(i, "15:00", "19:00", "Consulenze");
            } else if (!saturday || even) {
                // The remaining roles rotate over three days: index 0 has the morning on Monday
                // (0), the evening on Tuesday (1) and the short midday shift on Wednesday (2). On
                // Saturday the third case gives no shift.
                if ((i + weekday) % 3 == 0) add(i, "07:00", "13:00", "Sala pesi");
                else if ((i + weekday) % 3 == 1) add(i, "16:00", "22:00", "Sala e corsi");
                else if (!saturday) add(i, "12:00", "15:00", "Personal training");
            }
        }
    }
    return out;
}

std::shared_ptr<const OwnerDemoGym> buildOwnerDemoGym(const QString& gymId, const QString& gymName, const QDateTime& now,
                                                      const QList<GymAccount>& accounts) {
    return buildWorldGym(gymId, gymName, now, accounts);
}

QByteArray receiptPdfBytes(const QList<QString>& lines, int width, int height) {
    // The text in the standard font's WinAnsi encoding, as a PDF viewer reads
    // it: the Latin letters with their accents, "·", "—" and "€" as written;
    // a character that encoding lacks is a "?".
    auto winAnsi = [](const QString& s) {
        static const QHash<char16_t, char> beyondLatin1{{0x20AC, '\x80'}, {0x2026, '\x85'}, {0x2018, '\x91'}, {0x2019, '\x92'},
                                                        {0x201C, '\x93'}, {0x201D, '\x94'}, {0x2022, '\x95'}, {0x2013, '\x96'},
                                                        {0x2014, '\x97'}};
        QByteArray out;
        for (const QChar ch : s) {
            const char16_t u = ch.unicode();
            // Parentheses delimit a PDF string and the backslash escapes, so unescaped ones in the
            // text would break it.
            if (u == '(' || u == ')' || u == '\\') out += '\\';
            if (u >= 32 && u < 127) out += char(u);
            else if (u >= 0xA0 && u <= 0xFF) out += char(u);
            else out += beyondLatin1.value(u, '?');
        }
        return out;
    };
    // The first baseline is 62 points below the top and T* moves down 16: at height 842 the lines
    // sit at 780, 764, 748.
    QByteArray text = "BT /F1 12 Tf 56 " + QByteArray::number(height - 62) + " Td 16 TL\n";
    for (const QString& l : lines) text += "(" + winAnsi(l) + ") Tj T*\n";
    text += "ET\n";
    // The order matters: the entry at index k becomes object k + 1, and the "2 0 R" style
    // references rely on it.
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(width) + " " + QByteArray::number(height) +
            "] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(text.size()) + " >>\nstream\n" + text + "endstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int k = 0; k < objects.size(); ++k) {
        // Taken before the object is appended, since the xref table needs the byte where it
        // starts; the first is at 9, right after the header.
        offsets.append(pdf.size());
        pdf += QByteArray::number(k + 1) + " 0 obj\n" + objects.at(k) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // An xref entry must be exactly 20 bytes, hence the ten padded digits and the space before the
    // newline.
    for (qsizetype off : offsets) pdf += QByteArray::number(off).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

}  // namespace fake
