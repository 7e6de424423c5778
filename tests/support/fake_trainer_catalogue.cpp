// The demo exercise catalogue: about 400 gym exercises by muscle group, built
// from movements and the ways they are done, plus the group-course activities.
#include "support/fake_trainer_demo.h"

#include <QRegularExpression>

namespace fake::trainer_demo {

namespace catalogue_detail {

// Rows are expanded by exerciseCatalogue into one exercise for each entry of ways, so a row with
// four ways gives four exercises that share group, type and level. The same movement may have more
// than one row: Crunch appears once as beginner and once as intermediate, because the level
// belongs to the row and not to a single way. The table fills the fields by position, so
// reordering them here means reordering the values of the rows too.
struct Movement {
    // Read with fromLatin1, so it has to stay plain ASCII, unlike name. It is sent as muscle_group
    // and also printed inside the description sentence.
    const char* group;  // canonical muscle group
    // Read as UTF-8, because some names carry accents, such as Mobilità anche. It forms the start
    // of the exercise name and, in lower case, the name used in the first step.
    const char* name;
    // Compared as exact text with "cardio", which sets the cardio flag and the longer default
    // duration. A capital letter or another spelling would quietly turn the row into a 45 second
    // exercise. The value is sent as written, so the mixed case of the four values reaches the
    // client.
    const char* type;   // "Compound", "Isolation", "bodyweight", "cardio"
    const char* level;  // "beginner", "intermediate", "advanced"
    // An entry is appended to name after one space and is worded to read on from it: Panca piana
    // and con manubri give Panca piana con manubri. The order counts, because ids are handed out
    // in it.
    QStringList ways;   // how it is done; empty: the movement alone
};

// These lists are built during static initialisation, while the table in movements copies them on
// its first call. That call must therefore come after this source file's globals are ready, which
// a static initialiser in another source file could not rely on. Making a list longer or shorter
// also shifts the ids of the exercises that follow the rows using it.
const QStringList kBarbellDumbbell{"con bilanciere", "con manubri", "al multipower"};
const QStringList kCables{"ai cavi", "con elastico"};
const QStringList kFreeAndMachine{"con manubri", "ai cavi", "alla macchina"};

// clang-format off
const QList<Movement>& movements() {
    // Built once, on the first call, and kept until the program ends. Row order is part of the
    // data, because ids are running numbers: Panca piana takes ex-001 to ex-004, Panca inclinata
    // ex-005 to ex-007, Panca declinata ex-008 and ex-009. A row or way added in the middle
    // renumbers what follows and changes which exercises get a video, as that depends on the
    // number too. Rows added at the end leave the existing ids alone.
    static const QList<Movement> table{
        // petto
        {"petto", "Panca piana", "Compound", "intermediate", {"con bilanciere", "con manubri", "al multipower", "presa stretta"}},
        {"petto", "Panca inclinata", "Compound", "intermediate", kBarbellDumbbell},
        {"petto", "Panca declinata", "Compound", "advanced", {"con bilanciere", "con manubri"}},
        {"petto", "Croci su panca piana", "Isolation", "beginner", {"con manubri", "ai cavi"}},
        {"petto", "Croci su panca inclinata", "Isolation", "intermediate", {"con manubri", "ai cavi"}},
        {"petto", "Croci ai cavi", "Isolation", "intermediate", {"dall'alto", "dal basso", "a metà altezza"}},
        {"petto", "Chest press", "Compound", "beginner", {"alla macchina", "unilaterale", "convergente"}},
        {"petto", "Spinte inclinate", "Compound", "beginner", kFreeAndMachine},
        {"petto", "Pectoral machine", "Isolation", "beginner", {}},
        {"petto", "Piegamenti sulle braccia", "bodyweight", "beginner", {"classici", "presa larga", "presa stretta", "declinati", "sulle ginocchia", "con battuta"}},
        {"petto", "Dip alle parallele", "bodyweight", "advanced", {"a corpo libero", "zavorrati", "assistiti"}},
        {"petto", "Pullover", "Isolation", "intermediate", {"con manubrio", "con bilanciere", "ai cavi"}},
        {"petto", "Svend press", "Isolation", "beginner", {}},
        {"petto", "Floor press", "Compound", "intermediate", {"con bilanciere", "con manubri"}},
        // schiena
        {"schiena", "Trazioni alla sbarra", "bodyweight", "advanced", {"presa prona", "presa supina", "presa neutra", "zavorrate", "assistite"}},
        {"schiena", "Lat machine", "Compound", "beginner", {"presa larga", "presa stretta", "presa inversa", "al petto", "unilaterale"}},
        {"schiena", "Rematore", "Compound", "intermediate", {"con bilanciere", "con manubrio", "su panca inclinata", "al T-bar", "Yates"}},
        {"schiena", "Pulley basso", "Compound", "beginner", {"presa stretta", "presa larga", "unilaterale"}},
        {"schiena", "Pulldown a braccia tese", "Isolation", "intermediate", {"ai cavi", "con corda"}},
        {"schiena", "Stacco da terra", "Compound", "advanced", {"classico", "sumo", "con trap bar", "da blocchi"}},
        {"schiena", "Hyperextension", "bodyweight", "beginner", {"a corpo libero", "con disco"}},
        {"schiena", "Good morning", "Compound", "advanced", {"con bilanciere", "con elastico"}},
        {"schiena", "Row machine", "Compound", "beginner", {"presa neutra", "presa prona"}},
        {"schiena", "Superman a terra", "bodyweight", "beginner", {}},
        {"schiena", "Rematore inverso", "bodyweight", "intermediate", {"al multipower", "agli anelli", "al TRX"}},
        // spalle
        {"spalle", "Lento avanti", "Compound", "intermediate", {"con bilanciere", "con manubri", "al multipower", "seduto"}},
        {"spalle", "Military press", "Compound", "advanced", {"in piedi", "con push press"}},
        {"spalle", "Arnold press", "Compound", "intermediate", {}},
        {"spalle", "Alzate laterali", "Isolation", "beginner", {"con manubri", "ai cavi", "alla macchina", "da seduto", "inclinato"}},
        {"spalle", "Alzate frontali", "Isolation", "beginner", {"con manubri", "con disco", "ai cavi", "con bilanciere"}},
        {"spalle", "Alzate posteriori", "Isolation", "beginner", {"con manubri", "ai cavi", "alla reverse fly"}},
        {"spalle", "Face pull", "Isolation", "intermediate", {"con corda", "con elastico"}},
        {"spalle", "Shoulder press", "Compound", "beginner", {"alla macchina", "unilaterale"}},
        {"spalle", "Tirate al mento", "Compound", "intermediate", {"con bilanciere", "ai cavi", "con manubri"}},
        {"spalle", "Landmine press", "Compound", "intermediate", {"in piedi", "in ginocchio"}},
        // bicipiti
        {"bicipiti", "Curl", "Isolation", "beginner", {"con bilanciere", "con bilanciere EZ", "con manubri", "ai cavi", "alternato"}},
        {"bicipiti", "Curl a martello", "Isolation", "beginner", {"con manubri", "con corda", "incrociato"}},
        {"bicipiti", "Curl su panca Scott", "Isolation", "intermediate", {"con bilanciere EZ", "con manubrio", "alla macchina"}},
        {"bicipiti", "Curl concentrato", "Isolation", "beginner", {}},
        {"bicipiti", "Curl su panca inclinata", "Isolation", "intermediate", {}},
        {"bicipiti", "Curl ragno", "Isolation", "intermediate", {"con bilanciere", "con manubri"}},
        {"bicipiti", "Curl 21", "Isolation", "advanced", {}},
        {"bicipiti", "Curl ai cavi alti", "Isolation", "intermediate", {"bilaterale", "unilaterale"}},
        // tricipiti
        {"tricipiti", "French press", "Isolation", "intermediate", {"con bilanciere EZ", "con manubri", "su panca inclinata"}},
        {"tricipiti", "Pushdown ai cavi", "Isolation", "beginner", {"con barra", "con corda", "presa inversa", "unilaterale"}},
        {"tricipiti", "Estensioni sopra la testa", "Isolation", "beginner", {"con manubrio", "con corda", "con bilanciere EZ"}},
        {"tricipiti", "Kickback", "Isolation", "beginner", {"con manubrio", "ai cavi"}},
        {"tricipiti", "Panca presa stretta", "Compound", "intermediate", {"con bilanciere", "al multipower"}},
        {"tricipiti", "Dip su panca", "bodyweight", "beginner", {"a corpo libero", "con disco"}},
        {"tricipiti", "Piegamenti a diamante", "bodyweight", "intermediate", {}},
        {"tricipiti", "Tate press", "Isolation", "advanced", {}},
        // avambracci e trapezi
        {"avambracci", "Curl di polso", "Isolation", "beginner", {"con bilanciere", "con manubri", "inverso"}},
        {"avambracci", "Farmer walk", "Compound", "intermediate", {"con manubri", "con kettlebell", "con trap bar"}},
        {"avambracci", "Curl inverso", "Isolation", "beginner", {"con bilanciere EZ", "ai cavi"}},
        {"avambracci", "Dead hang", "bodyweight", "beginner", {}},
        {"trapezi", "Scrollate", "Isolation", "beginner", {"con bilanciere", "con manubri", "al multipower", "alla trap bar"}},
        {"trapezi", "Rack pull", "Compound", "advanced", {}},
        // addominali
        {"addominali", "Crunch", "bodyweight", "beginner", {"a terra", "su fitball", "ai cavi", "inverso", "obliquo", "alla macchina"}},
        {"addominali", "Plank", "bodyweight", "beginner", {"frontale", "laterale", "con tocco spalla", "su fitball"}},
        {"addominali", "Sollevamento gambe", "bodyweight", "intermediate", {"alla sbarra", "alla sedia romana", "a terra"}},
        {"addominali", "Russian twist", "bodyweight", "intermediate", {"a corpo libero", "con disco", "con palla medica"}},
        {"addominali", "Ab wheel", "bodyweight", "advanced", {"in ginocchio", "in piedi"}},
        {"addominali", "Mountain climber", "bodyweight", "beginner", {"classico", "incrociato"}},
        {"addominali", "Dead bug", "bodyweight", "beginner", {}},
        {"addominali", "Pallof press", "Isolation", "intermediate", {"ai cavi", "con elastico"}},
        {"addominali", "Hollow hold", "bodyweight", "intermediate", {}},
        {"addominali", "V-up", "bodyweight", "intermediate", {}},
        {"addominali", "Bicycle crunch", "bodyweight", "beginner", {}},
        {"addominali", "Woodchopper", "Isolation", "intermediate", {"ai cavi", "con manubrio"}},
        // gambe
        {"gambe", "Squat", "Compound", "intermediate", {"con bilanciere", "frontale", "al multipower", "goblet", "box squat", "pause squat", "a corpo libero"}},
        {"gambe", "Leg press", "Compound", "beginner", {"45 gradi", "orizzontale", "piedi alti", "unilaterale"}},
        {"gambe", "Affondi", "Compound", "beginner", {"in avanti", "indietro", "camminati", "laterali", "con manubri", "con bilanciere"}},
        {"gambe", "Bulgarian split squat", "Compound", "intermediate", {"con manubri", "con bilanciere", "al multipower"}},
        {"gambe", "Leg extension", "Isolation", "beginner", {"bilaterale", "unilaterale"}},
        {"gambe", "Hack squat", "Compound", "intermediate", {"alla macchina", "inverso"}},
        {"gambe", "Step-up", "Compound", "beginner", {"con manubri", "con bilanciere", "a corpo libero"}},
        {"gambe", "Pistol squat", "bodyweight", "advanced", {"assistito", "completo"}},
        {"gambe", "Sissy squat", "bodyweight", "advanced", {}},
        {"gambe", "Wall sit", "bodyweight", "beginner", {}},
        {"gambe", "Jump squat", "bodyweight", "intermediate", {"a corpo libero", "con manubri"}},
        {"gambe", "Belt squat", "Compound", "intermediate", {}},
        // glutei
        {"glutei", "Hip thrust", "Compound", "intermediate", {"con bilanciere", "alla macchina", "unilaterale", "con elastico"}},
        {"glutei", "Glute bridge", "bodyweight", "beginner", {"a terra", "unilaterale", "con bilanciere"}},
        {"glutei", "Slanci posteriori", "Isolation", "beginner", {"ai cavi", "alla macchina", "a quattro zampe"}},
        {"glutei", "Abduzioni", "Isolation", "beginner", {"alla macchina", "ai cavi", "con elastico"}},
        {"glutei", "Frog pump", "bodyweight", "beginner", {}},
        {"glutei", "Kettlebell swing", "Compound", "intermediate", {"a due mani", "a una mano"}},
        {"glutei", "Cable pull-through", "Compound", "intermediate", {}},
        // femorali
        {"femorali", "Stacco rumeno", "Compound", "intermediate", {"con bilanciere", "con manubri", "unilaterale"}},
        {"femorali", "Leg curl", "Isolation", "beginner", {"sdraiato", "seduto", "in piedi"}},
        {"femorali", "Stacco a gambe tese", "Compound", "advanced", {"con bilanciere", "con manubri"}},
        {"femorali", "Nordic curl", "bodyweight", "advanced", {"assistito", "completo"}},
        {"femorali", "Leg curl su fitball", "bodyweight", "intermediate", {}},
        // adduttori e polpacci
        {"adduttori", "Adduzioni", "Isolation", "beginner", {"alla macchina", "ai cavi", "con elastico"}},
        {"adduttori", "Copenhagen plank", "bodyweight", "advanced", {}},
        {"adduttori", "Squat sumo", "Compound", "intermediate", {"con manubrio", "con kettlebell", "con bilanciere"}},
        {"polpacci", "Calf raise", "Isolation", "beginner", {"in piedi", "seduto", "alla leg press", "al multipower", "unilaterale"}},
        {"polpacci", "Donkey calf raise", "Isolation", "intermediate", {}},
        {"polpacci", "Saltelli con la corda", "cardio", "beginner", {}},
        // collo
        {"collo", "Flessioni del collo", "Isolation", "beginner", {"con disco", "isometriche"}},
        {"collo", "Estensioni del collo", "Isolation", "beginner", {"con imbragatura", "isometriche"}},
        // full body
        {"full-body", "Burpees", "bodyweight", "intermediate", {"classici", "con salto", "senza piegamento"}},
        {"full-body", "Thruster", "Compound", "advanced", {"con bilanciere", "con manubri", "con kettlebell"}},
        {"full-body", "Clean and press", "Compound", "advanced", {"con bilanciere", "con kettlebell"}},
        {"full-body", "Girata al petto", "Compound", "advanced", {"dalla sospensione", "da terra"}},
        {"full-body", "Snatch", "Compound", "advanced", {"con manubrio", "con kettlebell"}},
        {"full-body", "Turkish get-up", "Compound", "advanced", {}},
        {"full-body", "Wall ball", "Compound", "intermediate", {}},
        {"full-body", "Man maker", "Compound", "advanced", {}},
        {"full-body", "Bear crawl", "bodyweight", "beginner", {}},
        {"full-body", "Sled push", "Compound", "intermediate", {}},
        {"full-body", "Battle rope", "cardio", "intermediate", {"onde alternate", "onde doppie", "slam"}},
        // more machines, kettlebells, suspension trainer and mobility
        {"petto", "Spinte su panca", "Compound", "beginner", {"con kettlebell", "con elastico", "alla Hammer"}},
        {"petto", "Croci", "Isolation", "beginner", kCables},
        {"petto", "Piegamenti al TRX", "bodyweight", "intermediate", {"classici", "con apertura"}},
        {"schiena", "Rematore al TRX", "bodyweight", "beginner", {"presa neutra", "presa prona", "unilaterale"}},
        {"schiena", "Pullover machine", "Isolation", "intermediate", {}},
        {"schiena", "Low row", "Compound", "beginner", {"alla Hammer", "unilaterale", "presa alta"}},
        {"schiena", "Kettlebell row", "Compound", "intermediate", {"a una mano", "in plank"}},
        {"schiena", "Rematore Pendlay", "Compound", "advanced", {}},
        {"schiena", "Bird dog", "bodyweight", "beginner", {}},
        {"spalle", "Alzate a Y", "Isolation", "beginner", {"su panca inclinata", "ai cavi", "al TRX"}},
        {"spalle", "Rotazioni esterne", "Isolation", "beginner", {"ai cavi", "con elastico", "con manubrio"}},
        {"spalle", "Pike push-up", "bodyweight", "intermediate", {"a terra", "con piedi rialzati"}},
        {"spalle", "Handstand push-up", "bodyweight", "advanced", {"al muro", "libero"}},
        {"spalle", "Kettlebell press", "Compound", "intermediate", {"in piedi", "mezzo inginocchiato", "bottom-up"}},
        {"bicipiti", "Curl", "Isolation", "beginner", {"al TRX", "con kettlebell", "con elastico", "Zottman"}},
        {"bicipiti", "Curl alla macchina", "Isolation", "beginner", {"bilaterale", "unilaterale"}},
        {"tricipiti", "Estensioni al TRX", "bodyweight", "intermediate", {}},
        {"tricipiti", "JM press", "Compound", "advanced", {}},
        {"tricipiti", "Dip machine", "Compound", "beginner", {}},
        {"addominali", "Crunch", "bodyweight", "intermediate", {"con piedi sollevati", "al TRX", "a bicicletta"}},
        {"addominali", "Plank", "bodyweight", "intermediate", {"con sollevamento gamba", "al TRX", "dinamico"}},
        {"addominali", "Toes to bar", "bodyweight", "advanced", {}},
        {"addominali", "Dragon flag", "bodyweight", "advanced", {}},
        {"addominali", "Side bend", "Isolation", "beginner", {"con manubrio", "ai cavi"}},
        {"addominali", "Sit-up", "bodyweight", "beginner", {"classico", "con palla medica", "su panca declinata"}},
        {"gambe", "Squat", "Compound", "intermediate", {"con kettlebell", "al TRX", "con elastico", "Zercher"}},
        {"gambe", "Affondi", "Compound", "intermediate", {"al multipower", "con kettlebell", "con salto"}},
        {"gambe", "Pendulum squat", "Compound", "intermediate", {}},
        {"gambe", "Spanish squat", "bodyweight", "beginner", {}},
        {"gambe", "Leg press", "Compound", "intermediate", {"piedi stretti", "piedi larghi"}},
        {"gambe", "Cossack squat", "bodyweight", "intermediate", {}},
        {"glutei", "Hip thrust", "Compound", "beginner", {"a corpo libero", "con manubrio"}},
        {"glutei", "Stacco sumo con kettlebell", "Compound", "beginner", {}},
        {"glutei", "Donkey kick", "Isolation", "beginner", {"a terra", "al multipower"}},
        {"glutei", "Fire hydrant", "Isolation", "beginner", {"a corpo libero", "con elastico"}},
        {"glutei", "Reverse hyper", "Isolation", "intermediate", {}},
        {"glutei", "Monster walk", "Isolation", "beginner", {}},
        {"femorali", "Glute ham raise", "bodyweight", "advanced", {}},
        {"femorali", "Stacco rumeno", "Compound", "intermediate", {"con kettlebell", "al multipower"}},
        {"femorali", "Leg curl", "Isolation", "beginner", {"ai cavi", "con elastico"}},
        {"polpacci", "Calf raise", "Isolation", "intermediate", {"con manubri", "su gradino", "alla calf machine"}},
        {"polpacci", "Tibialis raise", "Isolation", "beginner", {}},
        {"full-body", "Kettlebell clean", "Compound", "intermediate", {"a una mano", "doppio"}},
        {"full-body", "Devil press", "Compound", "advanced", {}},
        {"full-body", "Squat thrust", "bodyweight", "beginner", {}},
        {"full-body", "Farmer carry sopra la testa", "Compound", "advanced", {}},
        {"full-body", "Sandbag clean", "Compound", "intermediate", {}},
        {"full-body", "Tire flip", "Compound", "advanced", {}},
        {"full-body", "Medicine ball slam", "Compound", "beginner", {}},
        {"full-body", "Sled pull", "Compound", "intermediate", {"in avanti", "indietro"}},
        {"full-body", "Box jump", "bodyweight", "intermediate", {"classico", "laterale", "step-down"}},
        {"full-body", "Broad jump", "bodyweight", "intermediate", {}},
        {"cardio", "Cyclette reclinata", "cardio", "beginner", {}},
        {"cardio", "Tapis roulant curvo", "cardio", "advanced", {}},
        {"cardio", "Shadow boxing", "cardio", "beginner", {}},
        {"cardio", "Salti laterali", "cardio", "beginner", {}},
        {"cardio", "High knees", "cardio", "beginner", {}},
        {"cardio", "Navetta", "cardio", "intermediate", {"10 metri", "20 metri"}},
        {"cardio", "Camminata inclinata", "cardio", "beginner", {}},
        {"cardio", "Sprint", "cardio", "advanced", {"in salita", "in piano"}},
        {"full-body", "Mobilità anche", "bodyweight", "beginner", {"90/90", "a quattro zampe", "in piedi"}},
        {"full-body", "Mobilità toracica", "bodyweight", "beginner", {"con rotazione", "al foam roller"}},
        {"full-body", "Mobilità spalle", "bodyweight", "beginner", {"con bastone", "con elastico"}},
        {"full-body", "Cat-cow", "bodyweight", "beginner", {}},
        {"full-body", "Inchworm", "bodyweight", "beginner", {}},
        {"full-body", "World's greatest stretch", "bodyweight", "beginner", {}},
        {"gambe", "Stretching quadricipiti", "bodyweight", "beginner", {"in piedi", "a terra"}},
        {"femorali", "Stretching femorali", "bodyweight", "beginner", {"seduto", "in piedi", "con elastico"}},
        {"glutei", "Stretching piriforme", "bodyweight", "beginner", {}},
        {"schiena", "Foam roller dorsale", "bodyweight", "beginner", {}},
        {"petto", "Push-up plus", "bodyweight", "beginner", {}},
        {"spalle", "Wall slide", "bodyweight", "beginner", {}},
        // cardio
        {"cardio", "Tapis roulant", "cardio", "beginner", {"camminata", "corsa", "in salita", "intervalli"}},
        {"cardio", "Cyclette", "cardio", "beginner", {"costante", "intervalli"}},
        {"cardio", "Ellittica", "cardio", "beginner", {}},
        {"cardio", "Vogatore", "cardio", "intermediate", {"costante", "intervalli"}},
        {"cardio", "Stair climber", "cardio", "intermediate", {}},
        {"cardio", "Assault bike", "cardio", "advanced", {"sprint", "costante"}},
        {"cardio", "Jumping jack", "cardio", "beginner", {}},
        {"cardio", "Skip alto", "cardio", "beginner", {}},
        {"cardio", "Corsa sul posto", "cardio", "beginner", {}},
        {"cardio", "SkiErg", "cardio", "intermediate", {}},
    };
    // Hands out the static table itself, so the reference stays valid after the call, and const
    // keeps a caller from changing it for later ones.
    return table;
}

// The group-course activities of the gym and the blocks a course lesson is
// made of, by the course picker's groups (yoga, pilates, stretch, cardio,
// warmup, cooldown).
struct CourseActivity {
    // UTF-8 like the movement names, with accents as in Mobilità delle anche. The name is used
    // whole, as a course activity has no ways to append.
    const char* name;
    // Sent under muscle_group, although values such as yoga or warmup are no muscles. The exact
    // text "cardio" also sets the cardio flag, a job that type does for movements.
    const char* group;
    // Sent unchanged as default_duration: 3000 is a lesson of 50 minutes, 40 a single Burpee
    // block. Full lessons and short blocks share the table.
    int seconds;
};
const QList<CourseActivity>& courseActivities() {
    // Position matters here as well, since it gives the id and decides about the video; the 36
    // rows become course-ex-01 to course-ex-36. A name may also occur among the movements: Corsa
    // sul posto is in both tables, so the finished catalogue holds it twice and the id, not the
    // name, tells the two apart.
    static const QList<CourseActivity> table{
        {"Pilates matwork", "pilates", 3000}, {"Yoga flow", "yoga", 3600}, {"Spinning", "cardio", 2700},
        {"Zumba", "cardio", 3600}, {"Total body", "cardio", 3000}, {"Step coreografico", "cardio", 2700},
        {"Functional training", "cardio", 3000}, {"Cross training", "cardio", 3600}, {"Gag", "cardio", 2700},
        {"Postural training", "stretch", 3000}, {"Boxe fit", "cardio", 3600}, {"Aquagym", "cardio", 2700},
        {"Saluto al sole", "yoga", 300}, {"Posizione del guerriero", "yoga", 90}, {"Cane a testa in giù", "yoga", 60},
        {"Albero in equilibrio", "yoga", 60}, {"Respirazione diaframmatica", "yoga", 180},
        {"Hundred", "pilates", 90}, {"Roll up", "pilates", 60}, {"Single leg stretch", "pilates", 60},
        {"Side kick series", "pilates", 90}, {"Swimming a terra", "pilates", 45},
        {"Allungamento catena posteriore", "stretch", 90}, {"Mobilità delle anche", "stretch", 120},
        {"Stretching dei flessori", "stretch", 60}, {"Apertura toracica", "stretch", 60},
        {"Sprint in salita", "cardio", 45}, {"Burpee", "cardio", 40}, {"Mountain climber", "cardio", 40},
        {"Corsa sul posto", "cardio", 60}, {"Riscaldamento articolare", "warmup", 300}, {"Jumping jack leggeri", "warmup", 60},
        {"Pedalata a bassa resistenza", "warmup", 300}, {"Defaticamento in bici", "cooldown", 300},
        {"Rilassamento guidato", "cooldown", 240}, {"Stretching finale", "cooldown", 180},
    };
    // Like movements, this returns the one static table by reference and copies nothing.
    return table;
}
// clang-format on

QString slugOf(const QString& name) {
    // Matches a whole run of characters outside a-z and 0-9, so a run becomes one dash and not
    // several. Being static, the pattern is set up once and reused for the later names.
    static const QRegularExpression other(QStringLiteral("[^a-z0-9]+"));
    // Lower case has to come first, because the pattern knows just small letters: without this
    // step the P of Panca would be replaced by a dash.
    QString slug = name.toLower();
    // The letter à is turned into a plain a before the pattern runs, which would otherwise swallow
    // it. Croci ai cavi a metà altezza becomes croci-ai-cavi-a-meta-altezza, with the word metà
    // still readable.
    slug.replace(QChar(0x00E0), QLatin1Char('a'));
    // Spaces, slashes and apostrophes are treated alike: dall'alto becomes dall-alto and 90/90
    // becomes 90-90. A name that ends in such a character leaves a dash at the end, which the loop
    // below cuts off.
    slug.replace(other, QStringLiteral("-"));
    while (slug.endsWith(QLatin1Char('-'))) slug.chop(1);
    // A name made up of symbols alone ends as an empty string: it first shrinks to one dash, which
    // is then removed. The loop stops there, as an empty string does not end with a dash.
    return slug;
}

// The steps are built from the movement and not from the way, so the exercises of one row get
// identical steps: Panca piana con manubri and Panca piana presa stretta both speak of "panca
// piana".
QJsonArray stepsFor(const Movement& m) {
    // Decoded from UTF-8 before toLower, so that accented letters are handled as letters and not
    // as separate bytes. Lowering lets the name stand in the middle of the sentence; proper names
    // lose their capital too, as in "curl su panca scott".
    const QString name = QString::fromUtf8(m.name).toLower();
    // Only the first sentence depends on the movement, the other three are fixed. Their order is
    // the order in which the exercise is carried out, and a JSON array keeps it.
    return QJsonArray{QStringLiteral("Posizionati e imposta la postura corretta per %1").arg(name),
                      QStringLiteral("Esegui il movimento in modo controllato, senza slanci"),
                      QStringLiteral("Espira nella fase di spinta, inspira nel ritorno"),
                      QStringLiteral("Mantieni il core attivo per tutta la serie")};
}

}  // namespace catalogue_detail

// Builds the list in two passes, first the movements multiplied by their ways, then the course
// activities. Both passes give their objects the same basic keys, so a reader can treat the list
// as one; type "Course" and the id prefix mark the second kind. The result is a new list on each
// call, so a caller may change it without touching the tables, and repeated calls give the same
// content.
QList<QJsonObject> exerciseCatalogue() {
    namespace d = catalogue_detail;
    QList<QJsonObject> out;
    // Runs on across rows and muscle groups and is not reset per movement. It is the source of
    // both the id and the choice of which exercises have a video.
    int n = 0;
    for (const d::Movement& m : d::movements()) {
        const QString base = QString::fromUtf8(m.name);
        // A movement without ways is given a list holding one empty string, so the loop below
        // still runs once. Looping over the empty list itself would drop Pectoral machine, Arnold
        // press and the other plain movements from the catalogue.
        const QStringList ways = m.ways.isEmpty() ? QStringList{QString()} : m.ways;
        for (const QString& way : ways) {
            // Raised before use, so numbering starts at 1 and the first exercise is ex-001.
            ++n;
            // The empty way made above selects the bare name, which avoids a trailing space:
            // Pectoral machine stays as it is, while Lat machine with presa larga becomes Lat
            // machine presa larga.
            const QString name = way.isEmpty() ? base : base + QLatin1Char(' ') + way;
            // Wrapping both sides in QLatin1String compares the characters; comparing the raw
            // pointers would compare addresses. The flag follows type and not group, so Saltelli
            // con la corda counts as cardio although its group is polpacci, and so does Battle
            // rope in full-body.
            const bool cardio = QLatin1String(m.type) == QLatin1String("cardio");
            // The number is padded to at least three digits, so ids sort as text up to ex-999; a
            // larger number would be written in full, not cut. The description fills both places
            // in one arg call, so a percent sign inside a name could not be taken for a
            // placeholder. The duration is in seconds, as for the course activities: 900 is a
            // quarter of an hour, 45 one short set.
            QJsonObject e{{"id", QStringLiteral("ex-%1").arg(n, 3, 10, QLatin1Char('0'))},
                          {"name", name},
                          {"muscle_group", QString::fromLatin1(m.group)},
                          {"type", QString::fromLatin1(m.type)},
                          {"difficulty", QString::fromLatin1(m.level)},
                          {"description", QStringLiteral("%1: esercizio per %2.").arg(name, QString::fromLatin1(m.group))},
                          {"steps", d::stepsFor(m)},
                          {"cardio", cardio},
                          {"default_duration", cardio ? 900 : 45}};
            // Every third exercise has a video in the catalogue.
            if (n % 3 == 1)
                e.insert("video_url", QStringLiteral("/storage/v1/object/public/exercise-videos/catalog/%1.mp4").arg(d::slugOf(name)));
            // By now video_url is set for the numbers 1, 4, 7 and so on. Exercise 16, Croci ai
            // cavi a metà altezza, has one ending in croci-ai-cavi-a-meta-altezza.mp4. The others
            // lack the key altogether and do not carry a null, so a reader must test for its
            // presence.
            out.append(e);
        }
    }
    // A counter of its own keeps the course ids independent of the movement table: adding
    // movements does not move course-ex-01.
    int c = 0;
    for (const d::CourseActivity& a : d::courseActivities()) {
        ++c;
        const QString name = QString::fromUtf8(a.name);
        // The keys mirror those of a movement, with fixed values where a course has no data: steps
        // is an empty array and not absent, and difficulty is the same throughout. The cardio flag
        // is read from the group, since type is "Course" here and cannot tell. Two digits are the
        // minimum width of the number, enough for 99 activities to sort as text.
        QJsonObject e{{"id", QStringLiteral("course-ex-%1").arg(c, 2, 10, QLatin1Char('0'))},
                      {"name", name},
                      {"muscle_group", QString::fromLatin1(a.group)},
                      {"type", "Course"},
                      {"difficulty", "beginner"},
                      {"description", QStringLiteral("Lezione di gruppo: %1.").arg(name)},
                      {"steps", QJsonArray()},
                      {"cardio", QLatin1String(a.group) == QLatin1String("cardio")},
                      {"default_duration", a.seconds}};
        // Every other block has a demonstration video of its own.
        if (c % 2 == 1) e.insert("video_id", QStringLiteral("cv-%1").arg(d::slugOf(name)));
        // Odd numbers have received a video_id by now: Pilates matwork is number 1 and gets
        // cv-pilates-matwork, Yoga flow is number 2 and gets none. This is an identifier under
        // another key than the video_url path of the movements, so the two kinds need separate
        // handling.
        out.append(e);
    }
    // The order is that of the tables, movements before courses, with no sorting by name or group.
    return out;
}

}  // namespace fake::trainer_demo
