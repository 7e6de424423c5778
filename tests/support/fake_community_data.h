#pragma once
// The community of the demo gym on the fake backend, with the post keys the
// program reads ("author_id", "author_role", "real_author_id", "gym_id",
// "is_liked_by_me", "is_saved_by_me", "additional_image_urls", "share_url",
// "mentions", "source_preview" …) beside the older ones the home panel and
// the chat cards read. Movara Fitness Milano's showcase (gym with trainers
// and "family_ids"; a promotion ending in 20 h that books an offer, a
// redeemed one, the open day with a limit, a trainer's clinic), a full
// event, a challenge, news, attached workout, split and diet, a video post
// and a trainer's promotion; posts of Torino and beyond in the global feed.
// Likes, saves, participation (a full event refuses with 409), views,
// shares, pins, plan copies, comments, follows and new posts change the
// in-memory state; a delete is allowed to the author, to the owner of a
// gym's post and to the gym's owner or staff for a banner, else 403 "detail".

#include <QJsonArray>
#include <QList>
#include <QString>

namespace fake {

class FakeGym;

void addCommunityDemoRoutes(FakeGym& gym);

// What the other demo routes of the same gym read and change of its
// community (nothing before addCommunityDemoRoutes): the follow relation,
// a person's posts as a viewer sees them (newest first), and the posts
// whose "mentions" name a user.
bool demoFollows(const FakeGym& gym, const QString& viewer, const QString& target);
void setDemoFollow(const FakeGym& gym, const QString& viewer, const QString& target, bool follow);
QList<QString> demoFollowersOf(const FakeGym& gym, const QString& target);
QList<QString> demoFollowedBy(const FakeGym& gym, const QString& viewer);
QJsonArray demoPostsOf(const FakeGym& gym, const QString& authorId, const QString& viewer);
QJsonArray demoPostsMentioning(const FakeGym& gym, const QString& userId, const QString& viewer);

// How many regular members a demo gym has as the demo starts ("g1" Milano,
// "g2" Torino, "g3" Bologna): its page, the discover list and its members
// list ("/api/client/gym-members") show as many (the large gym more: its
// world's count).
int demoGymMemberCount(const QString& gymId);

}  // namespace fake
