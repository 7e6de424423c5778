#pragma once
// The upload endpoints of the fake backend and the storage the signed URLs
// point at (the fake backend itself): signed upload URLs, the PUT that
// stores the bytes, public reads of stored files and the multipart fallback.

namespace fake {

class FakeGym;

// Kinds the signed-URL route accepts: the ones the program uploads; any
// other kind is refused with 403.
void addUploadRoutes(FakeGym& gym);

}  // namespace fake
