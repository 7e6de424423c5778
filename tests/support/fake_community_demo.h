#pragma once
// The pieces the community demo's parts share (fake_community_*.cpp): the
// demo authors, the post, comment and state records, a post as the program
// reads it, the checks every route makes of a call, and the route families
// each part registers. Callers outside the community fake use
// fake_community_data.h.

#include "support/fake_gym.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace fake::community_demo {

struct Author {
    QString id;
    QString username;
    QString name;
    QString avatar;  // demo picture name, or empty
    QString role;    // "gym", "owner", "trainer", "nutritionist", "staff", "client"
};

inline const Author kGym{"g1", "movarafitness.milano", "Movara Fitness Milano", "avatar-gym-milano.jpg", "gym"};
inline const Author kGiulia{"3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01", "demo.client", "Giulia Rossi", "avatar-giulia.jpg", "client"};
inline const Author kMarco{"7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02", "demo.trainer", "Marco Bianchi", "avatar-marco.jpg", "trainer"};
inline const Author kFrancesca{"b5d8e1f3-6a2c-4b9d-8e47-2f1a6c3d5b03", "demo.nutri", "Francesca Ferrari", "avatar-francesca.jpg", "nutritionist"};
inline const Author kSara{"g1-m1", "sara.milano", "Sara Conti", "avatar-sara.jpg", "client"};
inline const Author kLuca{"g1-m2", "luca.milano", "Luca Moretti", "avatar-luca.jpg", "client"};
inline const Author kTorino{"g2", "movarafitness.torino", "Movara Fitness Torino", "avatar-gym-torino.jpg", "gym"};
inline const Author kElena{"g2-m1", "elena.torino", "Elena Greco", "avatar-elena.jpg", "client"};
// The owner writes the gym's own posts (they speak for the gym).
inline const QString kOwnerId = QStringLiteral("g1");  // the owner's brand account, Milano's identity

// Every demo author above (fake_community_seed.cpp).
const QList<Author>& knownAuthors();

struct Comment {
    qint64 id = 0;
    QString authorId, username, name;
    QString avatar;  // demo picture name, or empty
    QString role = QStringLiteral("client");
    QString gymId;   // the author's gym, for a gym's own comment
    QString content;
    QString createdAt;
    int likeCount = 0;   // likes beyond likedBy
    QSet<QString> likedBy;
    qint64 parentId = 0;  // 0: a top-level comment
    QString mediaType;    // "image", "gif", "sticker" or empty
    QString fileUrl;
};

struct Post {
    QString id;
    Author author;
    QString realAuthorId;  // who wrote a post published as the gym
    QString gymId;
    QString scope;  // "local" (the gym's) or "global"
    QString postType = QStringLiteral("text");
    QString content;
    QStringList images;  // demo picture names
    QStringList hashtags;
    int baseLikes = 0;
    QDateTime createdAt;
    bool postedAsGym = false;
    bool pinned = false;
    bool shareable = true;
    std::optional<int> maxParticipants;
    int baseParticipants = 0;
    QString videoName;        // demo clip name, or empty
    bool thumbLater = false;  // just uploaded: no thumbnail address yet
    QJsonObject attachedPlan;  // the workout or split a save copies
    QJsonObject extra;         // event, banner, promotion and attachment fields
};

struct CommunityState {
    QList<Post> posts;  // pinned first, then newest first
    QList<Post> reels;  // the video feed's own posts, newest first
    QHash<QString, QList<Comment>> comments;
    QHash<QString, QSet<QString>> likes;         // post -> users who liked it (beyond the base count)
    QHash<QString, QSet<QString>> saved;         // user -> saved posts
    QHash<QString, QSet<QString>> participants;  // post -> users taking part (beyond the base count)
    QHash<QString, QSet<QString>> follows;       // user -> users followed
    QHash<QString, QSet<QString>> showcased;     // user -> mentioning posts shown on their profile
    QList<QJsonObject> views;                    // every view event received
    QList<QJsonObject> shares;                   // every share recorded
    QHash<QString, QJsonObject> commentsByKey;   // idempotency key -> the comment it made
    qint64 nextComment = 9100;
    int nextPost = 500;
};
using StatePtr = std::shared_ptr<CommunityState>;

// The seeded community: posts, reels, comments, likes, saves and follows
// (fake_community_seed.cpp).
StatePtr demoState();
// Pinned posts first, then the newest first; new posts go on top of the unpinned ones.
void sortFeed(QList<Post>& posts);

// Posts and calls (fake_community_data.cpp).
Post* findPost(CommunityState& s, const QString& id);
int likeCountOf(const CommunityState& s, const Post& p);
int participantsOf(const CommunityState& s, const Post& p);
// A post as the viewer sees it (liked, saved, taking part), with the older readers' keys.
QJsonObject postJson(const CommunityState& s, const Post& p, const QString& viewer);
QString viewerOf(const GymCall& call);
// A positive integer of the query, at most `most`; `fallback` without one.
int queryInt(const GymCall& call, const char* key, int fallback, int most);
Reply notFound();
bool unverified(const GymCall& call);
Reply emailNotVerified();
// The gym's managers: its owner (the gym in the owner's gyms) and its staff.
bool managesGymOf(const GymCall& call, const Post& p);
bool isAuthor(const GymCall& call, const Post& p);

// A gym's showcase record: name, logo, members, trainers, from the gym of
// the demo world (fake_community_gym_pages.cpp).
QJsonObject showcaseGym(FakeGym& gym, const QString& gymId);

// The route families, one per part.
void addCommunityFeedRoutes(FakeGym& gym, const StatePtr& s);     // fake_community_feed.cpp
void addGymPageDemoRoutes(FakeGym& gym, const StatePtr& s);       // fake_community_gym_pages.cpp
void addCommunityCommentRoutes(FakeGym& gym, const StatePtr& s);  // fake_community_comments.cpp
void addCommunityPostRoutes(FakeGym& gym, const StatePtr& s);     // fake_community_posts.cpp
void addCommunityPeopleRoutes(FakeGym& gym, const StatePtr& s);   // fake_community_people.cpp

}  // namespace fake::community_demo
