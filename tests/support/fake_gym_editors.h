#pragma once
// The gym editors' writes on the fake backend, kept per gym for the life of
// the backend: activity types created (a name the gym already has, in any
// letter case, is refused with 409) and deleted, facilities created (a name
// and an "activity_type_id" of the gym required) and changed, and a
// facility's photo (a multipart "file" of PNG, JPEG or WEBP bytes, served
// back from its "image_url"). The owner's lists of activity types and
// facilities and the facilities bundle answer with these changes. The gym's
// cover picture (POST a multipart "file", DELETE), and the public gym
// profile answering what the owner saved (name, bio, address, hours, logo
// and cover).

namespace fake {

class FakeGym;

void addGymEditorRoutes(FakeGym& gym);

}  // namespace fake
