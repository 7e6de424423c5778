#pragma once
// What the community benchmarks add to a feed post to make it an event or
// a gym promotion, as the demo feed's own.

#include <QJsonObject>

namespace community_bench {

// An open day on 11 April 2030 at 10:00, 23 of 40 places taken.
inline void makeEvent(QJsonObject& post) {
    post.insert("post_type", "event");
    post.insert("event_title", "Open day");
    post.insert("event_date", "2030-04-11");
    post.insert("event_time", "10:00");
    post.insert("participant_count", 23);
    post.insert("max_participants", 40);
}

// The gym's quarterly offer, expired since 1 January 2030.
inline void makePromo(QJsonObject& post) {
    post.insert("post_type", "promo");
    post.insert("posted_as_gym", true);
    post.insert("content", "Trimestrale -30%\nSolo questa settimana #promo");
    post.insert("expires_at", "2030-01-01T10:00:00Z");
}

}  // namespace community_bench
