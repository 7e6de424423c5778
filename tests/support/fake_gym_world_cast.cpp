// The demo world's named people: each demo gym's members whom the demo
// tells something about (the desk's regulars, the community's league, the
// demo trainer's and nutritionist's clients) and the team beside the demo
// accounts. One person is one row here, whatever role looks at them.
#include "support/fake_gym_world_cast.h"

namespace fake::world_cast {

namespace cast_detail {

// The only trainer id that this code hands out: milano() writes it into trainerId for the members
// in marcoList. It is a namespace-scope QString, so a static initialiser in another source file
// may run before it is built and must not rely on it.
const QString kMarco = QStringLiteral("7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02");

// Names, plans, goals and bios can hold accented letters, and fromLatin1 would turn each of those
// into two wrong characters. Ids, usernames and status words are plain ASCII and go through
// fromLatin1 instead.
QString u8(const char* s) { return QString::fromUtf8(s); }

// A member the desk knows: subscription, plan, days to its end, certificate, its days, waiver.
NamedMember desk(const char* id, const char* first, const char* last, bool female, const char* subscription, const char* plan,
                 int ends, const char* certificate, int certDays, bool waiver) {
    NamedMember m;
    m.id = QString::fromLatin1(id);
    m.first = u8(first);
    m.last = u8(last);
    m.female = female;
    // A null subscription gives a null QString, meaning the person has none. The rows that use it,
    // m-119 and m-205, also pass an empty plan and 0 days.
    m.subscription = subscription ? QString::fromLatin1(subscription) : QString();
    m.plan = u8(plan);
    // A day offset rather than a date, so the row keeps its meaning whenever the demo runs.
    // Negative means already ended: m-103 is past_due with -4.
    m.planEndsInDays = ends;
    m.certificate = QString::fromLatin1(certificate);
    // Stored as given and not checked against the certificate status. "missing" goes with 0, while
    // m-114 is "rejected" with 200 days, so the status has to be read first and the number only as
    // a detail of it.
    m.certificateExpiresInDays = certDays;
    m.waiverSigned = waiver;
    return m;
}

// A member of the community's league: username, streak, gems, bio.
NamedMember regular(const char* id, const char* username, const char* first, const char* last, bool female, int streak, int gems,
                    const char* bio, const char* plan = "Open mensile", int ends = 17) {
    // Subscription, certificate and waiver are fixed to the good case, so a league member in any
    // other state has to be built with desk() and given the league fields afterwards. With the
    // defaults, g1-m3 gets "Open mensile" ending in 17 days.
    NamedMember m = desk(id, first, last, female, "active", plan, ends, "valid", 150, true);
    m.username = QString::fromLatin1(username);
    m.streak = streak;
    m.gems = gems;
    m.bio = u8(bio);
    return m;
}

// One of the demo trainer's clients (rank: the place in the trainer's list).
NamedMember client(const char* id, const char* first, const char* last, bool female, const char* plan, int ends) {
    // No trainer and no rank are set here. Both come from the loop in milano(), so a client whose
    // id is absent from marcoList ends up without a trainer.
    NamedMember m = desk(id, first, last, female, "active", plan, ends, "valid", 200, true);
    return m;
}

// Changes the row in place and sets both fields together, so a rank does not appear without its
// trainer. Ranks start at 0.
void followedBy(NamedMember& m, const QString& trainer, int rank) {
    m.trainerId = trainer;
    m.trainerRank = rank;
}

// Besides the figures, this marks the member as followed by a nutritionist and sets the practice
// status to "Active", so any other status must be assigned after the call. Mind the two fats: the
// second number is the body fat percentage, the last one the daily grams. Swapping them compiles,
// since int and double convert silently. Calories are not derived from the macros: 150, 250 and 70
// g come to about 2230 kcal beside the 2200 given for the first member.
void body(NamedMember& m, double weight, double fat, double goal, int calories, int protein, int carbs, int fatG, const char* what) {
    m.weightKg = weight;
    m.bodyFatPct = fat;
    m.goalKg = goal;
    m.calories = calories;
    m.protein = protein;
    m.carbs = carbs;
    m.fat = fatG;
    m.goal = u8(what);
    m.nutritionist = true;
    m.practiceStatus = QStringLiteral("Active");
}

// Works in two stages: first all rows are appended, then one loop over the finished list adds
// trainers, ranks and extras by id, whichever helper built the row. A row appended after that loop
// would get none of these.
QList<NamedMember> milano() {
    QList<NamedMember> out;
    // The demo member: her facts are the ones every screen of hers and of her professionals shows.
    NamedMember giulia = desk("3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01", "Giulia", "Rossi", true, "active", "Open annuale", 214, "valid",
                              190, true);
    giulia.username = QStringLiteral("demo.client");
    giulia.email = QStringLiteral("giulia.rossi@example.com");
    giulia.phone = QStringLiteral("+39 347 5512093");
    giulia.birthDate = QStringLiteral("1994-05-17");
    giulia.heightCm = 168;
    body(giulia, 63.4, 26.2, 60.0, 2200, 150, 250, 70, "Ricomposizione corporea");
    giulia.streak = 12;
    giulia.gems = 340;
    giulia.bio = u8("Tre allenamenti a settimana, niente scuse.");
    giulia.joinedDaysAgo = 412;
    // append() stores a copy, so everything about her has to be set before this point, apart from
    // what the loop below adds.
    out.append(giulia);
    // The demo member whose plan is the weight room only.
    NamedMember paolo = desk("8d3b6f1e-2c4a-4f7d-b5e9-6a1c0d2e8f06", "Paolo", "Greco", false, "active", "Open mensile", 19, "valid",
                             230, true);
    // This row gets no body() call and its id is not in marcoList, so it carries no weight, no
    // targets and no trainer.
    paolo.username = QStringLiteral("demo.pesi");
    paolo.email = QStringLiteral("paolo.greco@example.com");
    paolo.joinedDaysAgo = 388;
    paolo.streak = 5;
    out.append(paolo);
    // The desk's regulars.
    out << desk("m-101", "Matteo", "Colombo", false, "active", "Open mensile", 18, "valid", 240, true)
        << desk("m-102", "Sara", "Esposito", true, "active", "Open trimestrale", 51, "expiring", 12, true)
        << desk("m-103", "Davide", "Russo", false, "past_due", "Open mensile", -4, "valid", 160, true)
        << desk("m-104", "Chiara", "Gallo", true, "active", "Open annuale", 301, "expired", -9, true)
        << desk("m-105", "Federico", "Conti", false, "trialing", "Settimana prova", 5, "pending", 365, false)
        << desk("m-106", "Elena", "Marino", true, "active", "Open mensile", 22, "valid", 98, true)
        << desk("m-107", "Simone", "Greco", false, "expiring", "Open trimestrale", 3, "expiring", 5, true)
        << desk("m-108", "Martina", "Bruno", true, "active", "Studenti mensile", 27, "missing", 0, false)
        << desk("m-109", "Lorenzo", "Fontana", false, "canceled", "Open mensile", -20, "expired", -41, true)
        << desk("m-110", "Alice", "Caruso", true, "active", "Open annuale", 133, "valid", 212, true)
        << desk("m-111", "Riccardo", "Moretti", false, "manual", "Carnet 10 ingressi", 60, "valid", 75, true)
        << desk("m-112", "Valentina", "Barbieri", true, "active", "Open trimestrale", 64, "expiring", 20, true)
        << desk("m-113", "Tommaso", "Lombardi", false, "active", "Open mensile", 9, "valid", 310, true)
        << desk("m-114", "Beatrice", "Giordano", true, "expired", "Open mensile", -2, "rejected", 200, false)
        << desk("m-115", "Andrea", "Rinaldi", false, "active", "Open annuale", 250, "valid", 280, true)
        << desk("m-116", "Giorgia", "Mancini", true, "active", "Open mensile", 14, "expiring", 3, true)
        << desk("m-117", "Nicolò", "Serra", false, "unpaid", "Open mensile", -1, "valid", 120, true)
        << desk("m-118", "Camilla", "Vitale", true, "active", "Open trimestrale", 70, "valid", 150, true)
        << desk("m-119", "Pietro", "Ferri", false, nullptr, "", 0, "missing", 0, false)
        << desk("m-120", "Aurora", "Coppola", true, "active", "Studenti mensile", 11, "valid", 200, true)
        << desk("m-121", "Gabriele", "De Luca", false, "active", "Open mensile", 25, "pending", -15, true);
    // The league's regulars (the community, the chat, the trainer's first clients).
    out << regular("g1-m1", "sara.milano", "Sara", "Conti", true, 41, 1280, "Maratoneta della domenica, CrossFit il resto della settimana.",
                   "Open annuale", 160)
        << regular("g1-m2", "luca.milano", "Luca", "Moretti", false, 33, 1115, "Powerlifting e caffè. Stacco 200 kg entro l'estate.",
                   "Open semestrale", 97)
        << regular("g1-m3", "chiara.milano", "Chiara", "Esposito", true, 27, 860, "Yoga al mattino, pesi la sera.")
        << regular("g1-m5", "francesca.ricci", "Francesca", "Ricci", true, 9, 295, "", "Open trimestrale", 40)
        << regular("g1-m6", "davide.sartori", "Davide", "Sartori", false, 15, 270, "Spinning il martedì e il giovedì.")
        << regular("g1-m7", "elena.villa", "Elena", "Villa", true, 6, 240, "", "Solo corsi", 12)
        << regular("g1-m8", "alessio.bruno", "Alessio", "Bruno", false, 4, 205, "Nuovo in palestra, consigli benvenuti!")
        << regular("g1-m9", "martina.gallo", "Martina", "Gallo", true, 8, 180, "", "Open annuale", 201)
        << regular("g1-m10", "simone.costa", "Simone", "Costa", false, 3, 150, "")
        << regular("g1-m11", "giorgia.fontana", "Giorgia", "Fontana", true, 2, 95, "Pilates e camminate.", "Solo corsi", 21);
    // The demo trainer's other clients.
    struct C {
        // The fields are filled by position from the brace lists below. Three neighbouring ones
        // are char pointers, so exchanging two of them would compile and only show up on screen.
        const char* id;
        const char* first;
        const char* last;
        bool female;
        const char* plan;
        int ends;
    };
    // The numbers follow the place in the trainer's list, counted from 1. 11 and 22 are left out
    // because g1-m10 and m-118, who already have rows above, hold those places. Adding a tc-11
    // here would not rank it, since only marcoList decides that.
    const C clients[] = {
        {"tc-04", "Chiara", "Pellegrino", true, "Open trimestrale", 33}, {"tc-05", "Matteo", "Esposito", false, "Open mensile", 12},
        {"tc-06", "Federica", "Colombo", true, "Open annuale", 250},     {"tc-07", "Andrea", "Marino", false, "Open mensile", 6},
        {"tc-08", "Martina", "Greco", true, "Open semestrale", 120},     {"tc-09", "Davide", "Bruno", false, "Open trimestrale", 58},
        {"tc-10", "Elena", "Gallo", true, "Open mensile", 21},           {"tc-12", "Valentina", "Fontana", true, "Open annuale", 300},
        {"tc-13", "Lorenzo", "Caruso", false, "Open mensile", 2},        {"tc-14", "Alessia", "Mancini", true, "Open trimestrale", 71},
        {"tc-15", "Riccardo", "Lombardi", false, "Open mensile", 26},    {"tc-16", "Beatrice", "Barbieri", true, "Mattina", 15},
        {"tc-17", "Francesco", "Rinaldi", false, "Open annuale", 180},   {"tc-18", "Ilaria", "Leone", true, "Open mensile", 9},
        {"tc-19", "Tommaso", "Longo", false, "Open semestrale", 44},     {"tc-20", "Noemi", "Gentile", true, "Studenti mensile", 19},
        {"tc-21", "Gabriele", "Martinelli", false, "Open mensile", 28},  {"tc-23", "Stefano", "Serra", false, "Open trimestrale", 80},
        {"tc-24", "Aurora", "Ferri", true, "Open mensile", 4},           {"tc-25", "Nicola", "De Luca", false, "Open annuale", 90},
    };
    for (const C& c : clients) out << client(c.id, c.first, c.last, c.female, c.plan, c.ends);

    // Who follows whom: the demo trainer's list in its order, the demo nutritionist's clients.
    const QStringList marcoList{QStringLiteral("3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01"), "g1-m1", "g1-m2", "tc-04", "tc-05", "tc-06",
                                "tc-07", "tc-08", "tc-09", "tc-10", "g1-m10", "tc-12", "tc-13", "tc-14", "tc-15", "tc-16", "tc-17",
                                "tc-18", "tc-19", "tc-20", "tc-21", "m-118", "tc-23", "tc-24", "tc-25"};
    // The reference matters: with a copy, every change made in this loop would be lost.
    for (NamedMember& m : out) {
        // indexOf gives -1 for an id not in the list, and such a member keeps no trainer.
        // Otherwise the index is the rank: the first id gets 0, tc-04 gets 3 and m-118 gets 21.
        // Reordering marcoList therefore reorders the trainer's clients.
        const int rank = int(marcoList.indexOf(m.id));
        if (rank >= 0) followedBy(m, kMarco, rank);
        // The branches exclude each other, so an id gets its extras from one branch only. A second
        // branch for the same id further down would never run.
        if (m.id == QLatin1String("m-102")) {
            body(m, 71.8, 29.1, 65, 1700, 115, 180, 58, "Dimagrimento");
            m.picture = QStringLiteral("avatar-sara-esposito.jpg");
            // Has to follow body(), which has just written "Active".
            m.practiceStatus = QStringLiteral("At Risk");
            m.heightCm = 166;
            m.quietDays = 2;  // not in since the day before yesterday
            // waiverSigned stays true from the desk row, so this member has signed the waiver but
            // not the second signature. Code that looks only at the first flag will not notice.
            m.waiverSecondSignature = false;  // signed on paper before the onerous clauses were added
        } else if (m.id == QLatin1String("m-106")) {
            body(m, 55.2, 21.0, 57, 2100, 125, 260, 65, "Aumento massa magra");
            // A full web address, where the other pictures here are bare file names. Whoever reads
            // the field has to cope with both forms.
            m.picture = QStringLiteral("https://images.example.org/avatars/elena-marino.jpg");
            m.heightCm = 163;
        } else if (m.id == QLatin1String("m-110")) {
            body(m, 66.0, 26.3, 63, 1800, 110, 200, 60, "Alimentazione sportiva");
            m.heightCm = 170;
        } else if (m.id == QLatin1String("m-113")) {
            body(m, 88.5, 22.4, 82, 2400, 170, 260, 75, "Dimagrimento");
            m.heightCm = 182;
            m.birthDate = QStringLiteral("1984-09-02");
            m.quietDays = 16;  // paused: away for work
            // Written over the "Active" set by body(). The spelling is lower case, as is "new"
            // below, while "Active" and "At Risk" are capitalised, so comparisons must match the
            // case or ignore it.
            m.practiceStatus = QStringLiteral("paused");
        } else if (m.id == QLatin1String("m-118")) {
            // A first visit still to come: no reading and no targets yet.
            body(m, 59.7, 0, 58, 0, 0, 0, 0, "Prima visita");
            // Also after body(), which still marks the member as having a nutritionist. The zeros
            // passed for fat, calories and macros mean not known yet and should not be shown or
            // averaged as readings. The same member is in marcoList too, so both professionals see
            // this row.
            m.practiceStatus = QStringLiteral("new");
        } else if (m.id == QLatin1String("g1-m1")) {
            m.picture = QStringLiteral("avatar-sara.jpg");
        } else if (m.id == QLatin1String("g1-m2")) {
            m.picture = QStringLiteral("avatar-luca.jpg");
        } else if (m.id == QLatin1String("m-101")) {
            // The league's Matteo: he came back in January.
            m.username = QStringLiteral("matteo.colombo");
            // The row was built by desk(), which leaves the league fields alone, so they are
            // filled in here instead of adding a second row for the same person. The bio speaks of
            // weight, but body() is not called and no reading is set.
            m.streak = 12;
            m.gems = 310;
            m.bio = u8("Ho ricominciato a gennaio: -6 kg finora.");
        } else if (m.id == QLatin1String("m-109") || m.id == QLatin1String("m-114")) {
            m.quietDays = 40;  // gone since the plan ended
        } else if (m.id == QLatin1String("m-119")) {
            m.quietDays = 9;
        }
        if (m.id == QLatin1String("3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01")) m.nutritionist = true;
    }
    return out;
}

// Neither followedBy() nor body() is used for this gym, so its members have no trainer, weight or
// targets from here.
QList<NamedMember> torino() {
    QList<NamedMember> out;
    out << desk("m-201", "Stefano", "Longo", false, "active", "Open mensile", 16, "valid", 180, true)
        << desk("m-202", "Irene", "Pellegrini", true, "active", "Open annuale", 280, "expiring", 8, true)
        << desk("m-203", "Marco", "Gentile", false, "past_due", "Open mensile", -6, "valid", 90, true)
        << desk("m-204", "Francesca", "Villa", true, "active", "Open trimestrale", 40, "expired", -3, true)
        << desk("m-205", "Luca", "Farina", false, nullptr, "", 0, "missing", 0, false)
        << desk("m-206", "Anna", "Cattaneo", true, "active", "Open mensile", 21, "valid", 260, true);
    // Runs before the league member is appended, so it sees the desk rows only.
    for (NamedMember& m : out)
        if (m.id == QLatin1String("m-204")) m.birthDate = QStringLiteral("1984-05-14");  // on her sports body's card
    // The empty bio has to be written out, because the plan and its days come after it and default
    // arguments can only be dropped from the end.
    NamedMember elena = regular("g2-m1", "elena.torino", "Elena", "Greco", true, 7, 220, "", "Open trimestrale", 63);
    elena.picture = QStringLiteral("avatar-elena.jpg");
    out << elena;
    return out;
}

// A gym with a single named member, on trial with 7 days left, which gives screens their empty
// state to show.
QList<NamedMember> bologna() {
    // The client who joined today: nothing logged yet, no weight, no goal.
    NamedMember matteo = desk("5e1b7c3d-9f2a-4d6e-b8c1-3a7f0d2e9b06", "Matteo", "Galli", false, "trialing", "Settimana prova", 7,
                              "missing", 0, false);
    matteo.username = QStringLiteral("demo.nuovo");
    matteo.email = QStringLiteral("matteo.galli@example.com");
    // Today is written as -1, not 0. Code that simply subtracts the value from the current date
    // would land on tomorrow, so it has to handle -1 first.
    matteo.joinedDaysAgo = -1;  // today
    return {matteo};
}

// Builds one team row and derives the sub-role from the role. The picture may be null and then
// becomes a null QString. A session rate of 0 on a trainer, as for g1-team-3, goes with giving no
// sessions.
NamedStaff pro(const char* id, const char* username, const char* first, const char* last, const char* role, QStringList specialties,
               int commission, double rate, const char* picture) {
    NamedStaff s;
    s.id = QString::fromLatin1(id);
    s.username = QString::fromLatin1(username);
    s.first = u8(first);
    s.last = u8(last);
    s.role = QString::fromLatin1(role);
    // Anything other than exactly "staff" becomes "istruttore", so a misspelt role would quietly
    // produce an instructor.
    s.subRole = s.role == QLatin1String("staff") ? QStringLiteral("reception") : QStringLiteral("istruttore");
    s.specialties = specialties;
    s.commissionPercent = commission;
    s.sessionRate = rate;
    s.picture = picture ? QString::fromLatin1(picture) : QString();
    return s;
}

// Takes and returns the row by value, so it can wrap pro() right inside the list in namedTeam().
NamedStaff withoutHours(NamedStaff s) {
    s.keepsHours = false;
    return s;
}

// Replaces the sub-role that pro() derived, so it has to wrap the finished row. The role itself
// stays "trainer", which means the nutritionist side shows only in subRole.
NamedStaff both(NamedStaff s) {
    s.subRole = QStringLiteral("both");
    return s;
}

}  // namespace cast_detail

// The list is built afresh on each call, so a caller may change its copy without affecting others.
// An unknown gym id gives an empty list, not an error.
QList<NamedMember> namedMembers(const QString& gymId) {
    if (gymId == QLatin1String("g1")) return cast_detail::milano();
    if (gymId == QLatin1String("g2")) return cast_detail::torino();
    if (gymId == QLatin1String("g3")) return cast_detail::bologna();
    return {};
}

// The trainer behind kMarco has no row here, so code that resolves a member's trainerId cannot
// rely on this list alone. An unknown gym has an empty team.
QList<NamedStaff> namedTeam(const QString& gymId) {
    using cast_detail::both;
    using cast_detail::pro;
    using cast_detail::withoutHours;
    if (gymId == QLatin1String("g1"))
        return {pro("g1-team-1", "sara.colombo", "Sara", "Colombo", "trainer", {"Pilates", "Yoga"}, 35, 35, "avatar-sara-colombo.jpg"),
                // Takes sessions but never set the hours they are booked in.
                withoutHours(pro("g1-team-2", "davide.marino", "Davide", "Marino", "trainer", {"Functional", "Cross training"}, 30, 30,
                                 "avatar-davide-marino.jpg")),
                // Teaches courses only: no sessions.
                pro("g1-team-3", "elena.greco", "Elena", "Greco", "trainer", {"Spinning", "Zumba"}, 30, 0, nullptr),
                // A trainer who is a nutritionist too.
                both(pro("g1-team-4", "matteo.conti", "Matteo", "Conti", "trainer", {"Bodybuilding", "Preparazione atletica"}, 40, 45,
                         "avatar-matteo-conti.jpg")),
                pro("g1-team-5", "chiara.galli", "Chiara", "Galli", "staff", {}, 0, 0, nullptr),
                pro("g1-team-6", "nicola.ferri", "Nicola", "Ferri", "staff", {}, 0, 0, nullptr)};
    if (gymId == QLatin1String("g2"))
        return {pro("g2-team-1", "paolo.rinaldi", "Paolo", "Rinaldi", "trainer", {"Functional", "Kettlebell"}, 30, 35, nullptr),
                pro("g2-team-2", "marta.fontana", "Marta", "Fontana", "trainer", {"Pilates", "Postural"}, 30, 35, nullptr),
                pro("g2-team-3", "simone.caruso", "Simone", "Caruso", "staff", {}, 0, 0, nullptr),
                pro("g2-team-4", "alice.moretti", "Alice", "Moretti", "staff", {}, 0, 0, nullptr)};
    if (gymId == QLatin1String("g3"))
        return {pro("g3-team-1", "ettore.bassi", "Ettore", "Bassi", "trainer", {"Calisthenics", "Functional"}, 30, 30, nullptr)};
    return {};
}

// Unlike namedTeam(), this returns a person for any gym id, known or not. Commission and rate are
// 0.
NamedStaff pendingProfessional(const QString& gymId) {
    using cast_detail::pro;
    if (gymId == QLatin1String("g1"))
        return pro("g1-pending-1", "irene.vitale", "Irene", "Vitale", "trainer", {"Yoga", "Mobilità"}, 0, 0, nullptr);
    // For "g2" the id becomes "g2-pending-1". The temporary byte array lives until the whole
    // expression ends, and pro() copies the text before that; keeping the constData() pointer in a
    // variable first would leave it dangling. The username is the same for every gym other than
    // g1, so only the id tells these people apart.
    return pro(QString(gymId + QStringLiteral("-pending-1")).toLatin1().constData(), "ettore.serra", "Ettore", "Serra", "trainer",
               {"Calisthenics"}, 0, 0, nullptr);
}

// The headcount of the whole gym, not of the named rows: g1 counts 284 while milano() lists 53,
// leaving 231 unnamed. When adding named members, keep their number within this figure.
int gymSize(const QString& gymId) {
    if (gymId == QLatin1String("g1")) return 284;
    if (gymId == QLatin1String("g2")) return 132;
    if (gymId == QLatin1String("g3")) return 58;
    return 0;  // a gym just opened: nobody yet
}

// Any id other than g2 and g3, even an unknown one, gets the g1 address, whereas gymSize() answers
// 0 for it. An address is therefore no sign that the gym exists.
QString gymAddress(const QString& gymId) {
    if (gymId == QLatin1String("g2")) return QStringLiteral("Corso Vinzaglio 14, 10121 Torino TO");
    if (gymId == QLatin1String("g3")) return QStringLiteral("Via Zamboni 33, 40126 Bologna BO");
    return QStringLiteral("Via Tortona 27, 20144 Milano MI");
}

// Falls back in the same way as gymAddress(). The two must change together, or a gym would show a
// city that differs from the one in its address.
QString gymCity(const QString& gymId) {
    if (gymId == QLatin1String("g2")) return QStringLiteral("Torino");
    if (gymId == QLatin1String("g3")) return QStringLiteral("Bologna");
    return QStringLiteral("Milano");
}

}  // namespace fake::world_cast
