#pragma once
// The fake backend's push-device, delivery and trainer gym endpoints:
// registering and removing this computer's push token, acknowledging chat
// delivery, and a trainer changing the gym he works in.

namespace fake {

class FakeGym;

void addDeviceRoutes(FakeGym& gym);

}  // namespace fake
