#pragma once
// The backend's addresses: base URL, websocket origin and the builders of
// every REST path that has a variable part.

#include <QString>

namespace ApiConfig {

// The backend base URL: the build setting, or MOVARA_BACKEND_URL when set
// in the environment (no trailing slash).
QString baseUrl();
// Overrides the base URL for this process (tests, the --backend option).
void setBaseUrl(const QString& url);
// The websocket origin: the base URL with its first "http" replaced by "ws".
QString wsUrl();

}  // namespace ApiConfig
