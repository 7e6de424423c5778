#pragma once
// The date and time of day as the program sees them: read from the process
// clock (core::Clock::instance(): the system's, or the virtual clock a test
// installs), never straight from the system, so that every "today" of the
// program agrees with the clock its timers run on. A light header for
// default arguments and models.

#include <QDateTime>

namespace core {

QDateTime currentDateTime();     // local time
QDateTime currentDateTimeUtc();
QDate currentDate();             // the local calendar day

}  // namespace core
