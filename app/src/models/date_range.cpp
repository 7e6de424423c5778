/*
 * Gives both range types hashes that agree with their equality, and writes calendar dates as text.
 * DateTimeRange compares through sameMoment and hashes through momentHash, so the two helpers must
 * change together.
 */
#include "models/date_range.h"

#include <QHash>

size_t qHash(const DateRange& range, size_t seed) noexcept { return qHashMulti(seed, range.from, range.to); }

namespace date_range_detail {
bool sameMoment(const QDateTime& a, const QDateTime& b) {
    if (a.isValid() != b.isValid()) return false;
    // Two invalid times are equal, which fits momentHash giving 0 for both.
    if (!a.isValid()) return true;
    return a == b && (a.timeSpec() == Qt::UTC) == (b.timeSpec() == Qt::UTC);
}
// The flipped low bit tells UTC from other specs at the same instant.
size_t momentHash(const QDateTime& t) { return t.isValid() ? qHash(t.toMSecsSinceEpoch()) ^ size_t(t.timeSpec() == Qt::UTC) : 0; }
}  // namespace date_range_detail

bool DateTimeRange::operator==(const DateTimeRange& other) const {
    return date_range_detail::sameMoment(from, other.from) && date_range_detail::sameMoment(to, other.to);
}

size_t qHash(const DateTimeRange& range, size_t seed) noexcept {
    return qHashMulti(seed, date_range_detail::momentHash(range.from), date_range_detail::momentHash(range.to));
}

QString wireDate(const QDate& date) { return QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day()); }
