#pragma once
// Pictures for the demo data, drawn on request: "/media/demo/<name>.jpg"
// (feed photos: gym equipment on a coloured backdrop; "diet-…" names a
// plate of food) and
// "/media/demo/<name>.png" (stickers and GIF stills on a transparent
// ground), "<name>.webp" (stickers as WebP) and "<name>-<w>x<h>.gif"
// (animated GIFs of that size). The same name always gives the same picture.

#include <QString>

namespace fake {

class FakeGym;

void addDemoMediaRoutes(FakeGym& gym);

// The backend path of a demo picture ("/media/demo/" + name).
QString demoMediaPath(const QString& name);

// The picture of a demo account by its user name ("demo.trainer"): the one
// path its account, public page, posts, chats and bookings all carry, so a
// person looks the same on every screen. Empty for an account without one.
QString demoAvatarOf(const QString& username);

}  // namespace fake
