/*
 * Keeps one process-wide table from a failed image URL to the monotonic time of its failure; a
 * lookup that finds a mark past the time limit drops it, so no timer is needed.
 */
#include "utils/dead_image_urls.h"

#include "core/clock.h"

#include <QHash>

namespace {

constexpr qint64 kDeadImageMemoryMs = 120 * 1000;

// URL -> monotonic time of its failure.
QHash<QString, qint64>& deadImageMarks() {
    static QHash<QString, qint64> marks;
    return marks;
}

}  // namespace

bool isDeadImageUrl(const QString& url) {
    auto& marks = deadImageMarks();
    const auto it = marks.constFind(url);
    if (it == marks.cend()) return false;
    // The comparison is strict: a mark exactly 120 s old has expired.
    if (core::Clock::instance().monotonicMs() - it.value() < kDeadImageMemoryMs) return true;
    marks.erase(it);
    return false;
}

void markDeadImageUrl(const QString& url) {
    if (url.isEmpty()) return;
    deadImageMarks().insert(url, core::Clock::instance().monotonicMs());
}

void clearNetImageFailureCache() { deadImageMarks().clear(); }

int deadImageUrlCount() { return int(deadImageMarks().size()); }
