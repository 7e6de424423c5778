#pragma once
// The large gym of the demo: Milano of the demo world grown to thousands of
// members in every list (the desk's, the CRM's, the gym page's, the
// invitations'), with a year of its payments, a timetable of 2,000 lessons a
// month, 300 receipts a day and the owner's chat of a busy gym (an inbox of
// 500 conversations, one of 50,000 messages). Built at once, so the first
// request finds it ready; what it holds and how long it took are reported.
// The program's demo ("--large-gym"), the soak and the benchmarks use it.

#include "support/fake_gym_world.h"

#include <QString>

namespace fake {

class FakeGym;

struct LargeGymSizes {
    int members = 0;             // regular members of Milano
    int payments = 0;            // Milano's payments of the year
    int lessonsThisMonth = 0;    // lessons of the active courses from the 1st to the month's end
    int receiptsToday = 0;       // the receipts archive's rows of today
    int checkinsThisYear = 0;    // the members' visits of the last 365 days
    int ownerConversations = 0;  // the owner's inbox
    int longestConversation = 0; // messages of the owner's longest conversation
    qint64 buildMs = 0;          // real milliseconds to build all of it
};

// Grows Milano of the gym's demo world to `members` regular members and
// fills the owner's chat (call after loadDemoData and before any request).
LargeGymSizes startLargeGym(FakeGym& gym, int members = kLargeGymMembers);

// The conversation of 50,000 messages between the owner and the desk in the large gym.
inline const QString kLargeGymLongConversation = QStringLiteral("lg-desk");

}  // namespace fake
