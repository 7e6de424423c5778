#pragma once
// The community of the demo gym on the fake backend: a feed of posts with
// photos, comments and likes (gym and global scope, cursor pages), events,
// hashtags, saved posts, new posts and the follow graph. Likes, saves,
// comments, follows and new posts change the in-memory state.

namespace fake {

class FakeGym;

void addCommunityDemoRoutes(FakeGym& gym);

}  // namespace fake
