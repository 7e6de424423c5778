// The large gym of the demo: Milano grown in the demo world, and the owner's
// chat of a busy gym (members writing to the gym, a year of messages with
// the desk), with the sizes it ended with.
#include "support/fake_large_gym.h"

#include "support/fake_chat.h"
#include "support/fake_desk_data.h"
#include "support/fake_gym.h"
#include "support/fake_receipts_archive.h"
#include "support/fake_trainer_demo.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>

namespace fake {

namespace large_gym_detail {

const QString kOwner = QStringLiteral("g1");  // the owner's brand account, Milano's identity

// What members write to their gym, and what the desk and the owner tell each other.
const char* const kMemberLines[] = {"Buongiorno, domani la palestra apre alle 6:30?", "Posso sospendere l'abbonamento per due settimane?",
                                    "Ho dimenticato le cuffie nello spogliatoio ieri sera", "Il corso di spinning del giovedì è confermato?",
                                    "Grazie per il rinnovo, tutto a posto!", "Vorrei portare un'amica per una prova"};
const char* const kDeskLines[] = {"Cassa chiusa, tutto in ordine", "Il tornello 2 si è bloccato di nuovo, riavviato",
                                  "Arrivati gli integratori, li ho messi in vetrina", "Oggi 300 ingressi, record del mese!",
                                  "Manca il certificato di tre iscritti, li chiamo domani", "Ok, ci penso io"};
const char* const kOwnerLines[] = {"Perfetto, grazie", "Ricordati di chiudere la cassa alle 21", "Domani arriva il tecnico per le bici",
                                   "Mandami il riepilogo della settimana", "Ottimo lavoro oggi", "Ne parliamo lunedì"};

}  // namespace large_gym_detail

LargeGymSizes startLargeGym(FakeGym& gym, int members) {
    namespace d = large_gym_detail;
    QElapsedTimer timer;
    timer.start();
    setLargeGymMembers(gym, members);
    WorldGym& g = gym.world().gym(QStringLiteral("g1"));
    FakeChat& chat = gym.chat();

    // The owner's inbox: the members who wrote to the gym, a few lines each.
    int conversations = 0;
    for (int i = 0; i < g.regularMembers && conversations < kLargeGymInboxConversations - 1; ++i) {
        const WorldMember& m = g.members.at(i);
        if (m.hasAccount) continue;
        chat.addPerson({m.id, m.username, m.name(), m.picture, m.bio, QStringLiteral("client")});
        const QString id = chat.conversationBetween(d::kOwner, m.id, QStringLiteral("lg-c-%1").arg(i));
        const double ago = 60.0 * 24 * (i % 90) + 37 * (i % 11) + 5;
        chat.post(id, m.id, QJsonObject{{"content", QString::fromUtf8(d::kMemberLines[i % std::size(d::kMemberLines)])}}, ago + 4);
        chat.post(id, d::kOwner, QJsonObject{{"content", QString::fromUtf8(d::kOwnerLines[i % std::size(d::kOwnerLines)])}}, ago + 2);
        if (i % 3 == 0) chat.post(id, m.id, QJsonObject{{"content", QStringLiteral("Grazie mille!")}}, ago);
        ++conversations;
    }
    // A year of messages between the owner and the desk's colleague: 50,000.
    const WorldStaff* desk = g.staff(QStringLiteral("g1-team-5"));
    if (desk) {
        chat.addPerson({desk->id, desk->username, desk->name(), desk->picture, QString(), QStringLiteral("staff")});
        const QString id = chat.conversationBetween(d::kOwner, desk->id, kLargeGymLongConversation);
        const int total = kLargeGymConversationMessages;
        for (int n = 0; n < total; ++n) {
            const bool fromDesk = (n * 7 + n / 5) % 3 != 0;
            const char* line = fromDesk ? d::kDeskLines[n % std::size(d::kDeskLines)] : d::kOwnerLines[n % std::size(d::kOwnerLines)];
            // Oldest first, about ten minutes apart, the last one a minute ago.
            chat.post(id, fromDesk ? desk->id : d::kOwner, QJsonObject{{"content", QString::fromUtf8(line)}},
                      1.0 + double(total - 1 - n) * 10.5);
        }
        ++conversations;
    }

    LargeGymSizes sizes;
    sizes.buildMs = timer.elapsed();
    sizes.members = g.regularMembers;
    sizes.payments = int(g.payments.size());
    const QDate first(g.today.year(), g.today.month(), 1);
    for (const QJsonObject& l : trainer_demo::gymLessons(g, first, first.addMonths(1).addDays(-1)))
        sizes.lessonsThisMonth += l.value("course_status").toString() == QLatin1String("active");
    for (const QJsonValue& r : archiveReceipts(gym, QStringLiteral("g1")))
        sizes.receiptsToday += QDateTime::fromSecsSinceEpoch(r.toObject().value("created").toInteger()).date() == g.today;
    for (int i = 0; i < g.regularMembers; ++i) sizes.checkinsThisYear += g.members.at(i).visitsThisYear;
    sizes.ownerConversations = conversations;
    sizes.longestConversation = desk ? int(chat.messages(kLargeGymLongConversation, d::kOwner).size()) : 0;
    return sizes;
}

}  // namespace fake
