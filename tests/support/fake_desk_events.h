#pragma once
// Desk events in the demo: POST "/dev/desk-event" (open, loopback only, as
// the whole fake backend) sends a "client_checkin" or "client_denied" frame
// to every connected staff and owner, as a turnstile would. The body is the
// frame's fields; "type" defaults to "client_checkin", and a check-in
// without a name takes a member of the gym. scripts/desk-event posts it.

namespace fake {

class FakeBackend;

void serveDemoDeskEvents(FakeBackend& backend);

}  // namespace fake
