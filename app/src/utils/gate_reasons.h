#pragma once
// Texts for the reason code of a refused entrance (turnstile or QR reader):
// a title, a hint for the member and a hint for the front desk. The code is
// matched exactly (case-sensitive); the texts follow the active language at
// the moment of the call.

#include <QString>

QString gateReasonTitle(const QString& code);
QString gateReasonHint(const QString& code);
QString gateReasonStaffHint(const QString& code);
