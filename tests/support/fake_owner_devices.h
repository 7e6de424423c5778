#pragma once
// The gym's turnstile devices, their pairing, the device key, the shower
// and gate settings and the e-mail sending settings in the fake backend,
// kept per gym for the life of the backend:
// - GET "/api/kiosk/devices": "devices" (each "last_seen" relative to the
//   reply's "server_time"), the gym's "facilities", "ping_seconds" 60;
//   PATCH and DELETE "/api/kiosk/devices/<id>" (an unknown facility is 400).
// - POST "/api/kiosk/pair-code": a six-digit "code", "qr_payload"
//   ("kalp-" and the code) and "expires_at" 15 minutes on; POST
//   "/demo/kiosk/activate" plays what a device does with the activation code
//   ({"pairing", "hw_serial"}; the device's call, never the program's, so
//   it lives among the demo's controls): a live code registers a device
//   that is online from then on (and answers the gym's device key).
// - POST "/api/owner/generate-device-key"; GET "/api/pi-setup/<key>" (the
//   set-up script of a gym's current key) and "/api/pi-setup/<key>.sha256"
//   (its SHA-256 in hex and the file name, as sha256sum writes it).
// - PUT "/api/owner/shower-settings" ("timer_minutes", "daily_limit" whole
//   numbers from 0, "turnstile_gate_seconds" 2..15), kept in the settings
//   bundle ("shower", "settings.gate_duration", "settings.device_api_key").
// - GET/PUT "/api/owner/smtp-settings" (the password never answered, only
//   "smtp_password_set"), POST ".../test" ("message"; 400 while nothing is
//   configured), GET "/api/owner/smtp-oauth/<provider>/authorize" (an
//   address on this backend's loopback http that, when visited, connects the
//   mailbox), DELETE "/api/owner/smtp-oauth"; the bundle's "smtp" follows.
// Milano has three devices (online, offline, never seen; one tied to a
// facility no longer offered); Torino none.

#include <QByteArray>
#include <QString>

namespace fake {

class FakeGym;

void addOwnerDeviceRoutes(FakeGym& gym);

// The set-up script served for a device key (the bytes whose SHA-256 is served beside it).
QByteArray kioskSetupScript(const QString& key);

}  // namespace fake
