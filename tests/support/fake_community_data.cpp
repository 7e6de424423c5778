#include "support/fake_community_data.h"

#include "core/wall_clock.h"
#include "support/fake_client_plans.h"
#include "support/fake_client_workouts.h"
#include "support/fake_demo_media.h"
#include "support/fake_gym.h"
#include "support/fake_plan_catalogue.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>
#include <cmath>
#include <memory>
#include <optional>

namespace fake {

namespace community_demo {

struct Author {
    QString id;
    QString username;
    QString name;
    QString avatar;  // demo picture name, or empty
    QString role;    // "gym", "owner", "trainer", "nutritionist", "staff", "client"
};

const Author kGym{"g1", "movarafitness.milano", "Movara Fitness Milano", "avatar-gym-milano.jpg", "gym"};
const Author kGiulia{"3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01", "demo.client", "Giulia Rossi", "avatar-giulia.jpg", "client"};
const Author kMarco{"7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02", "demo.trainer", "Marco Bianchi", "avatar-marco.jpg", "trainer"};
const Author kFrancesca{"b5d8e1f3-6a2c-4b9d-8e47-2f1a6c3d5b03", "demo.nutri", "Francesca Ferrari", "avatar-francesca.jpg", "nutritionist"};
const Author kSara{"g1-m1", "sara.milano", "Sara Conti", "avatar-sara.jpg", "client"};
const Author kLuca{"g1-m2", "luca.milano", "Luca Moretti", "avatar-luca.jpg", "client"};
const Author kTorino{"g2", "movarafitness.torino", "Movara Fitness Torino", "avatar-gym-torino.jpg", "gym"};
const Author kElena{"g2-m1", "elena.torino", "Elena Greco", "avatar-elena.jpg", "client"};
// The owner writes the gym's own posts (they speak for the gym).
const QString kOwnerId = QStringLiteral("g1");  // the owner's brand account, Milano's identity

const QList<Author>& knownAuthors() {
    static const QList<Author> all{kGym, kGiulia, kMarco, kFrancesca, kSara, kLuca, kTorino, kElena};
    return all;
}

struct Comment {
    qint64 id = 0;
    QString authorId, username, name;
    QString avatar;  // demo picture name, or empty
    QString role = QStringLiteral("client");
    QString gymId;   // the author's gym, for a gym's own comment
    QString content;
    QString createdAt;
    int likeCount = 0;   // likes beyond likedBy
    QSet<QString> likedBy;
    qint64 parentId = 0;  // 0: a top-level comment
    QString mediaType;    // "image", "gif", "sticker" or empty
    QString fileUrl;
};

struct Post {
    QString id;
    Author author;
    QString realAuthorId;  // who wrote a post published as the gym
    QString gymId;
    QString scope;  // "local" (the gym's) or "global"
    QString postType = QStringLiteral("text");
    QString content;
    QStringList images;  // demo picture names
    QStringList hashtags;
    int baseLikes = 0;
    QDateTime createdAt;
    bool postedAsGym = false;
    bool pinned = false;
    bool shareable = true;
    std::optional<int> maxParticipants;
    int baseParticipants = 0;
    QString videoName;        // demo clip name, or empty
    bool thumbLater = false;  // just uploaded: no thumbnail address yet
    QJsonObject attachedPlan;  // the workout or split a save copies
    QJsonObject extra;         // event, banner, promotion and attachment fields
};

struct CommunityState {
    QList<Post> posts;  // pinned first, then newest first
    QList<Post> reels;  // the video feed's own posts, newest first
    QHash<QString, QList<Comment>> comments;
    QHash<QString, QSet<QString>> likes;         // post -> users who liked it (beyond the base count)
    QHash<QString, QSet<QString>> saved;         // user -> saved posts
    QHash<QString, QSet<QString>> participants;  // post -> users taking part (beyond the base count)
    QHash<QString, QSet<QString>> follows;       // user -> users followed
    QHash<QString, QSet<QString>> showcased;     // user -> mentioning posts shown on their profile
    QList<QJsonObject> views;                    // every view event received
    QList<QJsonObject> shares;                   // every share recorded
    QHash<QString, QJsonObject> commentsByKey;   // idempotency key -> the comment it made
    qint64 nextComment = 9100;
    int nextPost = 500;
};
using StatePtr = std::shared_ptr<CommunityState>;

QString stampMinutesAgo(qint64 minutes) {
    return core::currentDateTimeUtc().addSecs(-minutes * 60).toString(Qt::ISODate);
}

QString dayFromNow(int days) { return core::currentDateTime().date().addDays(days).toString(Qt::ISODate); }

QJsonObject authorJson(const Author& a) {
    return {{"id", a.id},
            {"username", a.username},
            {"name", a.name},
            {"profile_picture", a.avatar.isEmpty() ? QJsonValue() : QJsonValue(demoMediaPath(a.avatar))}};
}

Post makePost(const char* id, const Author& author, const char* scope, const char* content, QStringList images,
              QStringList hashtags, int likes, qint64 minutesAgo) {
    Post p;
    p.id = QString::fromLatin1(id);
    p.author = author;
    p.scope = QString::fromLatin1(scope);
    p.gymId = p.scope == QLatin1String("local") ? QStringLiteral("g1") : (author.id == kTorino.id || author.id == kElena.id
                                                                                ? QStringLiteral("g2")
                                                                                : QString());
    p.content = QString::fromUtf8(content);
    p.images = std::move(images);
    p.hashtags = std::move(hashtags);
    p.baseLikes = likes;
    p.createdAt = core::currentDateTimeUtc().addSecs(-minutesAgo * 60);
    return p;
}

// A post the gym publishes, written by its owner.
// A promo's plan: the catalogue's name and price, less `off` euros.
QJsonObject promoPlanOf(const QString& planId, int off) {
    const CataloguePlan* plan = gymPlanById(QStringLiteral("g1"), planId);
    if (!plan) return {};
    QJsonObject out{{"name", plan->name}, {"original_price", plan->priceEuros()}, {"new_price", plan->priceEuros() - off}};
    if (const QString interval = plan->billingInterval(); !interval.isEmpty()) out.insert("billing_interval", interval);
    return out;
}

Post gymPost(const char* id, const char* type, const char* content, QStringList images, QStringList hashtags, int likes,
             qint64 minutesAgo) {
    Post p = makePost(id, kGym, "local", content, std::move(images), std::move(hashtags), likes, minutesAgo);
    p.postType = QString::fromLatin1(type);
    p.postedAsGym = true;
    p.realAuthorId = kOwnerId;
    return p;
}

QJsonObject preview(const char* type, const char* title, const char* subtitle, const char* icon) {
    return {{"type", type}, {"title", QString::fromUtf8(title)}, {"subtitle", QString::fromUtf8(subtitle)}, {"icon", icon}};
}

QList<Post> demoPosts() {
    const QDateTime now = core::currentDateTimeUtc();
    QList<Post> posts;

    // The showcase: the gym's pinned banners.
    Post functional = gymPost("p-101", "news",
                              "Nuova area functional\nRig, kettlebell, slitte e corde: passate a provarla, lo staff vi "
                              "aspetta per una prova guidata!",
                              {"feed-functional-1.jpg", "feed-functional-2.jpg"}, {"functional", "novità"}, 64, 95);
    functional.pinned = true;
    functional.extra = {{"banner_headline", "Nuova area functional"},
                        {"banner_subhead", "Prova guidata gratuita con lo staff"},
                        {"banner_cta_label", "Scopri la palestra"},
                        {"banner_cta_target", "movarafit://gym/me"}};
    posts.append(functional);

    Post friend_ = gymPost("p-130", "promo",
                           "Porta un amico: 2 settimane gratis\nFino a domani il tuo amico si allena con te senza "
                           "pagare. Prenota la prova in reception o dall'app.",
                           {"feed-promo-amico.jpg"}, {"promo"}, 37, 240);
    friend_.pinned = true;
    friend_.extra = {{"banner_headline", "Porta un amico: 2 settimane gratis"},
                     {"banner_subhead", "Solo fino a domani"},
                     {"banner_cta_label", "Prenota la prova"},
                     {"banner_cta_target", "movarafit://offer/of-21/book"},
                     {"expires_at", now.addSecs(20 * 3600).toString(Qt::ISODate)},
                     {"offer", QJsonObject{{"id", "of-21"}, {"offer_id", "of-21"}, {"title", "Prova amico"}, {"viewer_locked_reason", QJsonValue()},
                                           {"discount_type", "percent"}, {"discount_value", 100}, {"coupon_code", "AMICO2SETT"},
                                           {"offer_target", "plan"}, {"first_time_only", true}}}};
    posts.append(friend_);

    Post quarter = gymPost("p-131", "promo",
                           "Trimestrale -30%\nSolo per questa settimana il trimestrale open costa 189 € invece di 270 €.",
                           {"feed-promo-trimestrale.jpg"}, {"promo"}, 52, 1300);
    quarter.pinned = true;
    quarter.extra = {{"banner_headline", "Trimestrale open -30%"},
                     {"banner_cta_target", "movarafit://offer/of-17/checkout"},
                     {"expires_at", now.addSecs(3 * 86400 + 5 * 3600).toString(Qt::ISODate)},
                     {"offer", QJsonObject{{"id", "of-17"}, {"offer_id", "of-17"}, {"title", "Trimestrale open"}, {"viewer_locked_reason", "redeemed"},
                                           {"discount_type", "percent"}, {"discount_value", 30}, {"discount_duration_months", 3},
                                           {"plan", QJsonObject{{"name", "Trimestrale Open"}, {"original_price", 270}, {"new_price", 189},
                                                                {"billing_interval", "month"}}}}}};
    posts.append(quarter);

    Post openDay = gymPost("p-106", "event",
                           "Sabato open day: prove gratuite di tutti i corsi dalle 10 alle 18, porta un amico e "
                           "allenatevi insieme!",
                           {"feed-openday.jpg"}, {"openday"}, 88, 1600);
    openDay.pinned = true;
    openDay.maxParticipants = 40;
    openDay.baseParticipants = 23;
    openDay.extra = {{"event_title", "Open day Movara"},
                     {"event_date", dayFromNow(5)},
                     {"event_time", "10:00"},
                     {"event_location", "Movara Fitness Milano, sala corsi"},
                     {"banner_cta_target", "movarafit://event/self"}};
    posts.append(openDay);

    Post kettlebell = makePost("p-139", kMarco, "local",
                               "Kettlebell clinic\nSabato mattina un'ora di tecnica su swing, clean e snatch. Porto io i "
                               "kettlebell da 8 a 24 kg.",
                               {"feed-kettlebell.jpg"}, {"kettlebell"}, 21, 700);
    kettlebell.postType = QStringLiteral("event");
    kettlebell.pinned = true;
    kettlebell.maxParticipants = 10;
    kettlebell.baseParticipants = 9;
    kettlebell.extra = {{"event_title", "Kettlebell clinic"},
                        {"event_date", dayFromNow(6)},
                        {"event_time", "09:30"},
                        {"event_location", "Area functional"}};
    posts.append(kettlebell);

    // Pinned offers: a monthly plan with a coupon that can go on the next
    // renewal, the trainers' packs, and a mixed one taking euros off.
    Post monthly = gymPost("p-141", "promo",
                           "Mensile open -20%\nDue mesi a prezzo ridotto per chi rinnova entro la settimana. Usa il codice in "
                           "reception o applicalo dall'app al prossimo rinnovo.",
                           {"feed-promo-trimestrale.jpg"}, {"promo"}, 18, 150);
    monthly.pinned = true;
    monthly.extra = {{"expires_at", now.addSecs(2 * 86400 + 5 * 3600 + 600).toString(Qt::ISODate)},
                     {"offer", QJsonObject{{"id", "of-41"}, {"offer_id", "of-41"}, {"title", "Mensile open -20%"}, {"viewer_locked_reason", QJsonValue()},
                                           {"discount_type", "percent"}, {"discount_value", 20}, {"discount_duration_months", 2},
                                           {"coupon_code", "MOVARA20"}, {"offer_target", "plan"}, {"first_time_only", false},
                                           {"plan", QJsonObject{{"name", "Mensile Open"}, {"original_price", 59}, {"new_price", 47.2},
                                                                {"currency", "eur"}, {"billing_interval", "month"}}}}}};
    posts.append(monthly);

    const auto offering = [](const char* title, double before, double after, const char* interval) {
        return QJsonObject{{"title", QString::fromUtf8(title)}, {"original_price", before}, {"new_price", after}, {"interval", interval}};
    };
    Post packs = gymPost("p-142", "promo",
                         "Personal e nutrizione -15%\nPer chi inizia un percorso: il primo pacchetto con Marco o con "
                         "Francesca costa il 15% in meno.",
                         {"feed-promo-personal.jpg"}, {"personal"}, 9, 320);
    packs.pinned = true;
    packs.extra = {{"expires_at", now.addSecs(6 * 86400).toString(Qt::ISODate)},
                   {"offer", QJsonObject{{"id", "of-42"}, {"offer_id", "of-42"}, {"title", "Personal e nutrizione -15%"},
                                         {"discount_type", "percent"}, {"discount_value", 15}, {"coupon_code", "PT15"},
                                         {"offer_target", "trainer"}, {"first_time_only", true},
                                         {"trainers", QJsonArray{
                                              QJsonObject{{"trainer_id", kMarco.id}, {"username", kMarco.username}, {"role", "trainer"},
                                                          {"profile_picture", demoMediaPath(kMarco.avatar)},
                                                          {"applied_offerings", QJsonArray{offering("10 lezioni personal", 450, 382.5, "one_time"),
                                                                                           offering("Coaching online", 79, 67.15, "monthly")}}},
                                              QJsonObject{{"trainer_id", kFrancesca.id}, {"username", kFrancesca.username}, {"role", "nutritionist"},
                                                          {"profile_picture", demoMediaPath(kFrancesca.avatar)},
                                                          {"applied_offerings", QJsonArray{offering("Percorso nutrizione", 240, 204, "trimester"),
                                                                                           offering("", 60, 51, "")}}}}}}}};
    posts.append(packs);

    Post comeback = gymPost("p-143", "promo",
                            "Rientro dopo l'estate\nAbbonamento e una seduta con il personal trainer: 10 € in meno su entrambi.",
                            {"feed-promo-rientro.jpg"}, {"promo"}, 14, 600);
    comeback.pinned = true;
    comeback.extra = {{"offer", QJsonObject{{"id", "of-43"}, {"offer_id", "of-43"}, {"title", "Rientro"}, {"discount_type", "amount"},
                                            {"discount_value", 10}, {"offer_target", "mixed"}, {"first_time_only", true},
                                            {"viewer_locked_reason", "first_time"}, {"coupon_code", "RIENTRO10"},
                                            {"plan", promoPlanOf(QStringLiteral("g1-plan-open-12m"), 10)},
                                            {"trainers", QJsonArray{QJsonObject{{"trainer_id", kMarco.id}, {"username", kMarco.username},
                                                                                {"profile_picture", demoMediaPath(kMarco.avatar)},
                                                                                {"applied_offerings", QJsonArray{offering("Seduta singola", 45, 35, "")}}}}}}}};
    posts.append(comeback);

    // The feed.
    posts.append(makePost("p-102", kGiulia, "local",
                          "Nuovo record di squat: 80 kg per 5 ripetizioni! 🏋️‍♀️ Sei mesi fa facevo fatica con 40. "
                          "Grazie coach @marco_pt per la pazienza. #legday #pr",
                          {"feed-squat-pr.jpg"}, {"legday", "pr"}, 41, 180));
    posts.last().extra = {{"mentions", QJsonObject{{"marco_pt", kMarco.id}}}};

    Post fullBody = makePost("p-134", kMarco, "local",
                             "Vi lascio la scheda full body che uso con chi riparte dopo l'estate: tre giri, 45 minuti, "
                             "niente macchinari strani. Salvatela e fatemi sapere! #fullbody",
                             {}, {"fullbody"}, 33, 260);
    fullBody.extra = {{"source_type", "workout"},
                      {"source_id", "w-full-body-marco"},
                      {"source_preview", preview("workout", "Full body 45'", "5 esercizi · 45 min", "fitness_center")}};
    fullBody.attachedPlan = QJsonObject{{"title", "Full body 45'"},
                                        {"difficulty", "Principiante"},
                                        {"duration", 45},
                                        {"image_url", QJsonValue()},
                                        {"exercises", QJsonArray{QJsonObject{{"name", "Goblet squat"}, {"sets", 3}, {"reps", "12"}, {"rest", 60}},
                                                                 QJsonObject{{"name", "Panca manubri"}, {"sets", 3}, {"reps", "10"}, {"rest", 75}},
                                                                 QJsonObject{{"name", "Rematore manubrio"}, {"sets", 3}, {"reps", "10"}, {"rest", 60}},
                                                                 QJsonObject{{"name", "Affondi indietro"}, {"sets", 3}, {"reps", "10"}, {"rest", 60}},
                                                                 QJsonObject{{"name", "Plank"}, {"sets", 3}, {"reps", "40\""}, {"rest", 45}}}}};
    posts.append(fullBody);

    Post reel = makePost("p-137", kSara, "local", "Circuito HIIT di stamattina: 40\" lavoro, 20\" pausa, 5 giri. Chi mi segue domani? 🔥",
                         {}, {"hiit"}, 58, 300);
    reel.postType = QStringLiteral("video");
    reel.videoName = QStringLiteral("reel-hiit");
    // Just uploaded: its thumbnail is still being made (the media route has it from the second retry).
    reel.thumbLater = true;
    posts.append(reel);

    posts.append(makePost("p-103", kMarco, "local",
                          "Consiglio della settimana: nello stacco rumeno tieni il bilanciere attaccato alle gambe e "
                          "spingi il bacino indietro, non piegare la schiena. Meglio 10 kg in meno e zero dolori. #tecnica",
                          {"feed-stacco-1.jpg", "feed-stacco-2.jpg", "feed-stacco-3.jpg"}, {"tecnica", "stacco"}, 38, 320));

    Post trainerPromo = makePost("p-138", kMarco, "local",
                                 "Pacchetto 10 lezioni personal\nFino a domenica il pacchetto costa il 15% in meno: "
                                 "programma su misura e controllo della tecnica a ogni seduta. Scrivimi per info!",
                                 {}, {"personal"}, 12, 380);
    trainerPromo.postType = QStringLiteral("promo");
    trainerPromo.extra = {{"expires_at", now.addSecs(4 * 86400 + 2 * 3600).toString(Qt::ISODate)}};
    posts.append(trainerPromo);

    posts.append(makePost("p-104", kSara, "local", "Spinning delle 7:00 domani: chi c'è? Porto la playlist anni '90 🎧",
                          {}, {"spinning"}, 12, 410));

    Post split = makePost("p-135", kGiulia, "local",
                          "Dopo tre mesi con questo split da 4 giorni mi trovo benissimo: spinta, tirata, gambe e un giorno "
                          "di richiamo. Se vi serve copiatelo!",
                          {}, {"split"}, 19, 520);
    split.extra = {{"source_type", "split"},
                   {"source_id", "cs-split-giulia"},
                   {"source_preview", preview("split", "Split 4 giorni", "4 allenamenti a settimana", "calendar_view_week")}};
    split.attachedPlan = QJsonObject{{"name", "Split 4 giorni"},
                                     {"days_per_week", 4},
                                     {"schedule", QJsonObject{{"lunedi", "w-push"}, {"martedi", "w-pull"}, {"giovedi", "w-legs"}, {"sabato", "w-push"}}}};
    posts.append(split);

    Post workshop = gymPost("p-132", "event",
                            "Workshop di mobilità con la fisioterapista: anche, spalle e colonna. Posti limitati!", {},
                            {"mobilità"}, 26, 900);
    workshop.maxParticipants = 12;
    workshop.baseParticipants = 12;
    workshop.extra = {{"event_title", "Workshop di mobilità"},
                      {"event_date", dayFromNow(2)},
                      {"event_time", "18:30"},
                      {"event_location", "Sala yoga"}};
    posts.append(workshop);

    Post diet = makePost("p-136", kFrancesca, "local",
                         "Il menu della settimana che propongo a chi si allena la mattina presto: colazioni ricche, pranzi "
                         "leggeri, cena con proteine e verdure. #alimentazione",
                         {"diet-menu-settimana.jpg"}, {"alimentazione"}, 44, 1200);
    diet.extra = {{"source_type", "diet"}, {"source_id", "diet-francesca-mattina"}};
    posts.append(diet);

    posts.append(makePost("p-105", kLuca, "local",
                          "Meal prep della domenica: pollo al limone, riso basmati e verdure grigliate per cinque "
                          "giorni. Un'ora di lavoro e la settimana è sistemata. #mealprep",
                          {"feed-mealprep-1.jpg", "feed-mealprep-2.jpg", "feed-mealprep-3.jpg"},
                          {"mealprep", "alimentazione"}, 57, 1440));

    Post squatMonth = gymPost("p-133", "quest", "30 giorni di squat: ogni giorno una serie in più. Chi arriva in fondo?",
                              {}, {"sfida"}, 31, 1500);
    squatMonth.pinned = true;
    squatMonth.extra = {{"event_title", "Sfida 30 giorni di squat"},
                        {"quest_deadline", dayFromNow(30)},
                        {"quest_xp_reward", 250}};
    posts.append(squatMonth);

    posts.append(makePost("p-107", kFrancesca, "local",
                          "Promemoria: l'idratazione conta quanto le proteine. Almeno 30-35 ml d'acqua per kg di peso "
                          "al giorno, di più nei giorni di allenamento intenso.",
                          {}, {"alimentazione"}, 29, 2100));
    posts.append(makePost("p-108", kSara, "local", "Primo mese completato senza saltare un allenamento 💪 #costanza",
                          {"feed-primo-mese.jpg"}, {"costanza"}, 73, 2900));
    posts.append(makePost("p-109", kMarco, "local",
                          "Giovedì alle 19:30 Cross Training con circuito a coppie: 6 stazioni, 45 secondi di lavoro. "
                          "Restano 3 posti! #crosstraining",
                          {"feed-crosstraining.jpg"}, {"crosstraining"}, 19, 3300));
    posts.append(makePost("p-110", kLuca, "local", "Qualcuno ha trovato una borraccia blu nello spogliatoio uomini?",
                          {}, {}, 3, 3900));
    posts.last().shareable = false;
    posts.append(makePost("p-111", kGiulia, "local",
                          "Pilates del mercoledì con Chiara: la schiena ringrazia. Consigliatissimo a chi passa le "
                          "giornate alla scrivania. #pilates",
                          {"feed-pilates.jpg"}, {"pilates"}, 22, 4600));
    posts.append(gymPost("p-112", "text",
                         "Orari del ponte: domenica chiusi, lunedì aperti dalle 9 alle 14. Buone feste a tutti!", {},
                         {"orari"}, 15, 5200));
    posts.append(makePost("p-113", kSara, "local", "Trazioni: da zero a tre in due mesi. Prossimo obiettivo cinque!",
                          {"feed-trazioni.jpg"}, {"pr", "trazioni"}, 47, 6100));
    posts.append(makePost("p-114", kMarco, "local",
                          "Riscaldamento prima della panca: 5 minuti di mobilità delle spalle e due serie leggere. "
                          "Non saltatelo.",
                          {"feed-panca.jpg"}, {"tecnica", "panca"}, 31, 7300));
    posts.append(makePost("p-115", kLuca, "local", "Settimana di scarico. Mi sembra di barare 😅", {}, {}, 9, 8200));
    posts.append(makePost("p-116", kGiulia, "local", "Colazione pre-allenamento: yogurt greco, avena e mirtilli.",
                          {"feed-colazione.jpg"}, {"alimentazione"}, 26, 9100));
    posts.append(makePost("p-117", kFrancesca, "local",
                          "Gli spuntini non sono il nemico: una mela con una manciata di mandorle tiene a bada la fame "
                          "fino a cena.",
                          {}, {"alimentazione"}, 18, 10400));
    posts.append(makePost("p-118", kSara, "local", "Zumba del venerdì sera = miglior antistress della settimana",
                          {"feed-zumba.jpg"}, {"zumba"}, 34, 11800));
    posts.append(makePost("p-119", kMarco, "local",
                          "Nuove schede di maggio pronte: chi ha l'abbonamento con personal le trova nell'app da lunedì.",
                          {}, {}, 14, 13000));
    posts.append(makePost("p-120", kLuca, "local", "Primo 100 kg di panca! Ci ho messo due anni ma ce l'ho fatta",
                          {"feed-panca-100.jpg"}, {"pr", "panca"}, 96, 14500));
    posts.append(makePost("p-121", kGiulia, "local", "Qualcuno per il corso di Yoga della domenica mattina?", {},
                          {"yoga"}, 8, 16000));
    posts.append(makePost("p-122", kSara, "local", "Corsa al parco dopo la palestra: 5 km in 27 minuti",
                          {"feed-corsa.jpg"}, {"cardio"}, 21, 17800));
    posts.append(makePost("p-123", kMarco, "local",
                          "Ricordate: il recupero fa parte dell'allenamento. Dormire 7-8 ore vale più di un integratore.",
                          {}, {"recupero"}, 40, 19900));
    // Older posts of the gym: the feed runs to a third page.
    struct Older {
        const char* id;
        const Author* author;
        const char* content;
        const char* tag;
        int likes;
    };
    const Older older[] = {
        {"p-150", &kSara, "Prima volta al corso di Kettlebell: braccia distrutte ma che soddisfazione!", "kettlebell", 17},
        {"p-151", &kMarco, "Consiglio della settimana: nello stacco tenete il bilanciere vicino alle tibie, sempre.", "tecnica", 29},
        {"p-152", &kLuca, "Qualcuno sa se sabato pomeriggio la sala corsi è libera?", "", 2},
        {"p-153", &kFrancesca, "Proteine a colazione: due uova o uno yogurt greco e partite col piede giusto.", "alimentazione", 22},
        {"p-154", &kGiulia, "Terza settimana di fila senza saltare un allenamento. Piccoli passi!", "costanza", 35},
        {"p-155", &kSara, "Spinning delle 7: chi c'era stamattina? Musica fantastica.", "spinning", 12},
        {"p-156", &kMarco, "Ricordate di riportare i dischi sul rack: la sala è di tutti 🙏", "", 41},
        {"p-157", &kLuca, "Nuove scarpe da squat provate oggi: tutta un'altra stabilità.", "legday", 9},
        {"p-158", &kFrancesca, "Idea per la cena: salmone al forno, patate dolci e insalata. 20 minuti in tutto.", "mealprep", 27},
        {"p-159", &kGiulia, "Stretching dopo la corsa: 10 minuti che le gambe ringraziano.", "mobilita", 11},
        {"p-160", &kSara, "Obiettivo di giugno: 10 trazioni di fila. Ci siamo quasi!", "obiettivi", 19},
        {"p-161", &kMarco, "Il riposo tra le serie conta: 2-3 minuti sui pesanti, 60-90 secondi sugli accessori.", "tecnica", 33},
        {"p-162", &kLuca, "Sala pesi piena alle 18, vuota alle 14. Pausa pranzo in palestra da oggi.", "", 6},
        {"p-163", &kGiulia, "Il mio primo mese in Movara: grazie a tutti per l'accoglienza ❤️", "community", 48},
    };
    qint64 olderAgo = 21000;
    for (const Older& o : older) {
        posts.append(makePost(o.id, *o.author, "local", o.content, {}, *o.tag ? QStringList{QString::fromLatin1(o.tag)} : QStringList(),
                              o.likes, olderAgo));
        olderAgo += 1300;
    }

    // An event of the gym starting in a few minutes: its card counts down to it.
    Post rower = makePost("p-140", kMarco, "local",
                          "Sfida al rematore tra pochi minuti in area cardio: 500 metri, vince il tempo migliore. Venite a tifare!",
                          {}, {"sfida", "cardio"}, 7, 25);
    rower.postType = QStringLiteral("event");
    rower.maxParticipants = 12;
    rower.baseParticipants = 8;
    const QDateTime rowerStart = core::currentDateTime().addSecs(9 * 60);
    rower.extra = {{"event_title", "Sfida al rematore"},
                   {"event_date", rowerStart.date().toString(Qt::ISODate)},
                   {"event_time", rowerStart.time().toString(QStringLiteral("HH:mm"))},
                   {"event_location", "Area cardio"}};
    posts.append(rower);

    // Beyond the gym: the global feed.
    posts.append(makePost("p-201", kElena, "global", "Prima gara di powerlifting: 110 kg di stacco. Emozione pazzesca! #powerlifting",
                          {"feed-gara.jpg"}, {"powerlifting", "pr"}, 132, 240));
    Post torino = makePost("p-202", kTorino, "global",
                           "Movara Fitness Torino: da maggio corsi di Pilates Reformer tutte le mattine.",
                           {"feed-reformer.jpg"}, {"pilates"}, 77, 2600);
    torino.postedAsGym = true;
    torino.realAuthorId = kOwnerId;
    posts.append(torino);
    posts.append(makePost("p-203", kElena, "global", "Domenica di meal prep anche a Torino 🥦", {"feed-mealprep-4.jpg"},
                          {"mealprep"}, 45, 5900));
    // The Torino gym's own feed: for its members only.
    Post members = makePost("p-204", kTorino, "local", "Soci di Torino: sabato sala pesi chiusa per manutenzione, vi aspettiamo domenica!",
                            {}, {"avvisi"}, 12, 900);
    members.gymId = QStringLiteral("g2");
    members.postedAsGym = true;
    members.realAuthorId = kOwnerId;
    posts.append(members);
    return posts;
}

// The video feed: 25 short upright clips (made at run time) by the gym's people.
QList<Post> demoReels() {
    struct Reel {
        const Author* author;
        const char* caption;
        const char* tag;
        int likes;
    };
    const Reel reels[] = {
        {&kSara, "Tabata da 4 minuti per chiudere l'allenamento: provatelo e ditemi! #hiit", "hiit", 58},
        {&kMarco, "Swing con il kettlebell: la spinta parte dai fianchi, non dalle braccia. #tecnica", "tecnica", 74},
        {&kLuca, "Prima volta alla sbarra senza elastico 😮‍💨", "trazioni", 23},
        {&kGiulia, "Squat con fermo di due secondi: brucia ma funziona #legday", "legday", 41},
        {&kGym, "Un giro nella nuova area functional: rig, slitte e corde vi aspettano!", "functional", 112},
        {&kElena, "Stacco da terra: 100 kg per la prima volta a Torino!", "pr", 96},
        {&kMarco, "Tre esercizi per le spalle che potete fare con un solo manubrio. #spalle", "spalle", 37},
        {&kSara, "Spinning delle 7: la salita finale è stata durissima", "spinning", 19},
        {&kFrancesca, "Meal prep in 10 minuti: pollo, riso e verdure per tre giorni. #mealprep", "mealprep", 44},
        {&kLuca, "Panca piana, ultima serie della giornata #panca", "panca", 28},
        {&kGiulia, "Mobilità delle anche prima della corsa: 5 minuti ben spesi #mobilita", "mobilita", 31},
        {&kMarco, "Affondi camminati con i manubri: busto dritto e passo lungo. #tecnica", "tecnica", 52},
        {&kGym, "Open day di sabato: ecco cosa vi siete persi 🎉", "openday", 87},
        {&kSara, "Corda per 3 minuti senza fermarsi: obiettivo raggiunto! #cardio", "cardio", 35},
        {&kElena, "Pilates reformer: la schiena ringrazia #pilates", "pilates", 48},
        {&kLuca, "Farmer walk con 32 kg per mano, le braccia non ci sono più", "forza", 17},
        {&kMarco, "Plank con tocco della spalla: il bacino resta fermo. #core", "core", 29},
        {&kGiulia, "Hip thrust, nuovo massimale: 90 kg! #pr", "pr", 63},
        {&kFrancesca, "Lo spuntino pre-allenamento perfetto in 30 secondi #alimentazione", "alimentazione", 26},
        {&kSara, "Box jump: da 50 a 60 cm in un mese", "pliometria", 33},
        {&kGym, "Lezione di prova di cross training: giovedì alle 19:30", "crosstraining", 45},
        {&kLuca, "Rematore con bilanciere, tecnica da rivedere? Consigli ben accetti", "tecnica", 12},
        {&kMarco, "Riscaldamento in 6 minuti prima di qualunque allenamento #riscaldamento", "riscaldamento", 58},
        {&kElena, "Domenica di corsa lungo il Po, 12 km", "cardio", 39},
        {&kGiulia, "Stretching finale, il momento più bello della giornata", "stretching", 21},
    };
    QList<Post> out;
    int n = 1;
    qint64 ago = 35;
    for (const Reel& r : reels) {
        const QByteArray id = "p-" + QByteArray::number(300 + n);
        Post p = makePost(id.constData(), *r.author, r.author->id == kElena.id ? "global" : "local", r.caption, {},
                          {QString::fromUtf8(r.tag)}, r.likes, ago);
        p.postType = QStringLiteral("video");
        p.videoName = QStringLiteral("reel-%1").arg(n, 2, 10, QLatin1Char('0'));
        if (r.author->role == QLatin1String("gym")) {
            p.postedAsGym = true;
            p.realAuthorId = kOwnerId;
        }
        out.append(p);
        ++n;
        ago += 97;
    }
    return out;
}

qint64 addComment(CommunityState& s, const QString& postId, const Author& a, const char* text, qint64 minutesAgo,
                  int likes, qint64 parentId = 0) {
    Comment c;
    c.id = s.nextComment++;
    c.authorId = a.id;
    c.username = a.username;
    c.name = a.name;
    c.avatar = a.avatar;
    c.role = a.role;
    if (a.role == QLatin1String("gym")) c.gymId = a.id;
    c.content = QString::fromUtf8(text);
    c.createdAt = stampMinutesAgo(minutesAgo);
    c.likeCount = likes;
    c.parentId = parentId;
    s.comments[postId].append(c);
    return c.id;
}

// Pinned posts first, then the newest first; new posts go on top of the unpinned ones.
void sortFeed(QList<Post>& posts) {
    std::stable_sort(posts.begin(), posts.end(), [](const Post& a, const Post& b) {
        if (a.pinned != b.pinned) return a.pinned;
        return a.createdAt > b.createdAt;
    });
}

StatePtr demoState() {
    auto s = std::make_shared<CommunityState>();
    s->posts = demoPosts();
    sortFeed(s->posts);
    const qint64 marcoOn102 = addComment(*s, "p-102", kMarco, "Grandissima Giulia! Prossimo obiettivo 90 🔥", 170, 6);
    addComment(*s, "p-102", kGiulia, "Grazie coach! Giovedì si riprova @marco_pt", 160, 2, marcoOn102);
    addComment(*s, "p-102", kSara, "Che forza!!", 150, 2);
    addComment(*s, "p-102", kLuca, "Complimenti, tecnica pulitissima", 120, 1);
    addComment(*s, "p-102", kFrancesca, "💪🔥", 90, 3);
    addComment(*s, "p-102", kGym, "Lo staff è fiero di te! Ti aspettiamo al prossimo test dei massimali", 60, 5);
    const qint64 giuliaOn103 =
        addComment(*s, "p-103", kGiulia, "Da quando lo faccio così niente più mal di schiena, grazie", 300, 3);
    addComment(*s, "p-103", kMarco, "È proprio questo il punto: schiena neutra e core attivo", 280, 4, giuliaOn103);
    addComment(*s, "p-103", kLuca, "Anche io, e carico di più", 260, 1, giuliaOn103);
    addComment(*s, "p-104", kGiulia, "Io ci sono! Playlist approvata", 400, 1);
    addComment(*s, "p-104", kLuca, "Presente anche io", 395, 0);
    addComment(*s, "p-105", kFrancesca, "Ottima divisione dei macro, aggiungerei un po' di grassi buoni", 1400, 8);
    addComment(*s, "p-106", kSara, "Porto mia sorella!", 1500, 2);
    addComment(*s, "p-134", kGiulia, "Salvata, la provo giovedì!", 200, 3);
    addComment(*s, "p-137", kLuca, "Domani ci sono, ma vado piano 😅", 280, 1);
    addComment(*s, "p-130", kSara, "Porto il mio compagno di corsa!", 200, 4);
    addComment(*s, "p-120", kMarco, "Meritatissimo, due anni di lavoro costante", 14400, 11);
    addComment(*s, "p-120", kGiulia, "Mitico Luca 💪", 14300, 4);
    // The demo client likes and saves a few posts and follows her friend Sara.
    const QString giulia = kGiulia.id;
    for (const char* id : {"p-103", "p-106", "p-108", "p-120"}) s->likes[QString::fromLatin1(id)].insert(giulia);
    for (const char* id : {"p-103", "p-105"}) s->saved[giulia].insert(QString::fromLatin1(id));
    // The video feed; the demo client keeps twenty of its clips among her saved posts (two pages).
    s->reels = demoReels();
    for (int i = 0; i < 20; ++i) s->saved[giulia].insert(s->reels.at(i).id);
    addComment(*s, "p-301", kMarco, "Ottimo ritmo Sara, domani lo propongo al corso", 30, 4);
    addComment(*s, "p-301", kGiulia, "Mi hai distrutta solo a guardarlo 😅", 25, 2);
    addComment(*s, "p-302", kLuca, "Finalmente ho capito dove sbagliavo", 120, 3);
    s->follows[giulia] = {kSara.id};
    return s;
}

Post* findPost(CommunityState& s, const QString& id) {
    for (Post& p : s.posts)
        if (p.id == id) return &p;
    for (Post& p : s.reels)
        if (p.id == id) return &p;
    return nullptr;
}

int likeCountOf(const CommunityState& s, const Post& p) { return p.baseLikes + int(s.likes.value(p.id).size()); }
int participantsOf(const CommunityState& s, const Post& p) {
    return p.baseParticipants + int(s.participants.value(p.id).size());
}

QJsonObject postJson(const CommunityState& s, const Post& p, const QString& viewer) {
    QJsonArray images;
    for (const QString& name : p.images) images.append(name.startsWith(QLatin1Char('/')) ? name : demoMediaPath(name));
    QJsonArray more;
    for (qsizetype i = 1; i < images.size(); ++i) more.append(QJsonObject{{"url", images.at(i)}, {"blurhash", QJsonValue()}});
    const bool liked = s.likes.value(p.id).contains(viewer);
    const bool saved = s.saved.value(viewer).contains(p.id);
    const QJsonValue avatar = p.author.avatar.isEmpty() ? QJsonValue() : QJsonValue(demoMediaPath(p.author.avatar));
    const QString gymName = p.gymId == QLatin1String("g1")   ? kGym.name
                            : p.gymId == QLatin1String("g2") ? kTorino.name
                                                             : QString();
    QJsonObject o{{"id", p.id},
                  {"post_type", p.postType},
                  {"content", p.content},
                  {"author_id", p.author.id},
                  {"author_username", p.author.username},
                  {"author_name", p.author.name},
                  {"author_profile_picture", avatar},
                  {"author_role", p.author.role},
                  {"author_is_official", false},
                  {"real_author_id", p.realAuthorId.isEmpty() ? QJsonValue(p.author.id) : QJsonValue(p.realAuthorId)},
                  {"posted_as_gym", p.postedAsGym},
                  {"gym_id", p.gymId.isEmpty() ? QJsonValue() : QJsonValue(p.gymId)},
                  {"gym_name", gymName.isEmpty() ? QJsonValue() : QJsonValue(gymName)},
                  {"scope", p.scope},
                  {"created_at", p.createdAt.toString(Qt::ISODate)},
                  {"image_url", images.isEmpty() ? QJsonValue() : images.first()},
                  {"image_url_blurhash", QJsonValue()},
                  {"additional_image_urls", more},
                  {"like_count", likeCountOf(s, p)},
                  {"is_liked_by_me", liked},
                  {"is_saved_by_me", saved},
                  {"comment_count", int(s.comments.value(p.id).size())},
                  {"share_url", p.shareable ? QJsonValue(QStringLiteral("https://movara.app/p/") + p.id) : QJsonValue()},
                  {"is_pinned", p.pinned},
                  {"mentions", QJsonObject()},
                  // Older readers (the home panel, the chat's post cards).
                  {"author", authorJson(p.author)},
                  {"user_id", p.author.id},
                  {"username", p.author.username},
                  {"images", images},
                  {"hashtags", QJsonArray::fromStringList(p.hashtags)},
                  {"liked", liked},
                  {"saved", saved}};
    if (p.postType == QLatin1String("event")) {
        o.insert("is_participating", s.participants.value(p.id).contains(viewer));
        o.insert("participant_count", participantsOf(s, p));
        o.insert("max_participants", p.maxParticipants ? QJsonValue(*p.maxParticipants) : QJsonValue());
    }
    if (!p.videoName.isEmpty()) {
        o.insert("video_url", demoMediaPath(p.videoName + QStringLiteral(".mp4")));
        if (!p.thumbLater) o.insert("video_thumb_url", demoMediaPath(p.videoName + QStringLiteral(".jpg")));
    }
    for (auto it = p.extra.begin(); it != p.extra.end(); ++it) o.insert(it.key(), it.value());
    return o;
}

QJsonObject commentJson(const Comment& c, const QString& viewer) {
    const QJsonValue avatar = c.avatar.isEmpty() ? QJsonValue() : QJsonValue(demoMediaPath(c.avatar));
    return {{"id", c.id},
            {"author_id", c.authorId},
            {"author_username", c.username},
            {"author_role", c.role},
            {"author_gym_id", c.gymId.isEmpty() ? QJsonValue() : QJsonValue(c.gymId)},
            {"author_profile_picture", avatar},
            {"parent_comment_id", c.parentId > 0 ? QJsonValue(c.parentId) : QJsonValue()},
            {"is_liked_by_me", c.likedBy.contains(viewer)},
            {"media_type", c.mediaType.isEmpty() ? QJsonValue() : QJsonValue(c.mediaType)},
            {"file_url", c.fileUrl.isEmpty() ? QJsonValue() : QJsonValue(c.fileUrl)},
            {"user_id", c.authorId},
            {"username", c.username},
            {"name", c.name},
            {"content", c.content},
            {"like_count", c.likeCount + int(c.likedBy.size())},
            {"created_at", c.createdAt}};
}

// The comment with this id, and the post it belongs to.
Comment* findComment(CommunityState& s, qint64 id, QString* postId = nullptr) {
    for (auto it = s.comments.begin(); it != s.comments.end(); ++it)
        for (Comment& c : it.value())
            if (c.id == id) {
                if (postId) *postId = it.key();
                return &c;
            }
    return nullptr;
}

// The known handles a text mentions ("@name", lower case, each once).
QJsonArray resolvedMentions(const QString& text, FakeGym& gym) {
    static const QRegularExpression handle(
        QStringLiteral("(?<![A-Za-z0-9_@])@([A-Za-z0-9_](?:[A-Za-z0-9_]|\\.(?=[A-Za-z0-9_])){1,29})"));
    QJsonArray out;
    QSet<QString> seen;
    for (auto it = handle.globalMatch(text); it.hasNext();) {
        const QString name = it.next().captured(1).toLower();
        if (seen.contains(name)) continue;
        seen.insert(name);
        bool known = gym.account(name) != nullptr || name == QLatin1String("marco_pt");  // the trainer's handle in posts
        for (const Author& a : knownAuthors()) known = known || a.username == name;
        if (known) out.append(name);
    }
    return out;
}

QString commentOrigin(const RecordedRequest& request) {
    return QStringLiteral("http://") + QString::fromLatin1(request.header("host").value_or("127.0.0.1"));
}

QString viewerOf(const GymCall& call) { return call.account ? call.account->userId : QString(); }

int queryInt(const GymCall& call, const char* key, int fallback, int most) {
    bool ok = false;
    const int v = call.request.queryValue(QString::fromLatin1(key)).value_or(QString()).toInt(&ok);
    return ok && v > 0 ? std::min(v, most) : fallback;
}

// One cursor page of posts: the cursor is the offset of the page's first post ("o<n>").
QJsonObject postPage(const CommunityState& s, const QList<const Post*>& all, const GymCall& call, int defaultLimit) {
    const int limit = queryInt(call, "limit", defaultLimit, 100);
    const QString cursor = call.request.queryValue(QStringLiteral("cursor")).value_or(QString());
    int offset = cursor.startsWith(QLatin1Char('o')) ? cursor.mid(1).toInt() : 0;
    offset = std::clamp(offset, 0, int(all.size()));
    QJsonArray posts;
    for (int i = offset; i < std::min(int(all.size()), offset + limit); ++i)
        posts.append(postJson(s, *all.at(i), viewerOf(call)));
    const bool more = offset + limit < all.size();
    return {{"posts", posts},
            {"next_cursor", more ? QJsonValue(QStringLiteral("o%1").arg(offset + limit)) : QJsonValue()},
            {"has_more", more}};
}

// A gym's own post outside Milano's feed is read by its members only.
bool membersOnly(const Post& p) { return p.scope == QLatin1String("local") && p.gymId == QLatin1String("g2"); }

QList<const Post*> feedOf(const CommunityState& s, const GymCall& call) {
    const QString scope = call.request.queryValue(QStringLiteral("scope")).value_or(QStringLiteral("local"));
    const QString tag = call.request.queryValue(QStringLiteral("hashtag")).value_or(QString());
    const bool withImage = call.request.queryValue(QStringLiteral("with_image")) == QStringLiteral("true");
    const bool global = scope == QLatin1String("global") || scope == QLatin1String("discover");
    // A hashtag's feed: "all" is the gym's posts and the global ones together.
    const bool everywhere = scope == QLatin1String("all");
    const QString ranking = call.request.queryValue(QStringLiteral("ranking")).value_or(QString());
    const auto hasTag = [&tag](const Post& p) {
        for (const QString& t : p.hashtags)
            if (t.compare(tag, Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    QList<const Post*> out;
    for (const Post& p : s.posts) {
        // The global feed also carries the gym posts anyone may read; a gym's
        // members-only posts stay in that gym's feed.
        const bool local = (p.scope == QLatin1String("local") || p.scope == QLatin1String("both")) && p.gymId != QLatin1String("g2");
        const bool inScope = everywhere ? local || !membersOnly(p) : global ? !p.pinned && !membersOnly(p) : local;
        if (!inScope) continue;
        if (!tag.isEmpty() && !hasTag(p)) continue;
        if (withImage && p.images.isEmpty()) continue;
        out.append(&p);
    }
    // "time": newest first, pinned or not; "smart": the most liked first (then newest).
    if (ranking == QLatin1String("time")) {
        std::stable_sort(out.begin(), out.end(), [](const Post* a, const Post* b) { return a->createdAt > b->createdAt; });
    } else if (ranking == QLatin1String("smart")) {
        std::stable_sort(out.begin(), out.end(), [&s](const Post* a, const Post* b) {
            const int la = a->baseLikes + int(s.likes.value(a->id).size());
            const int lb = b->baseLikes + int(s.likes.value(b->id).size());
            return la != lb ? la > lb : a->createdAt > b->createdAt;
        });
    }
    return out;
}

Reply notFound() { return Reply::detail(404, QStringLiteral("Post non trovato")); }

Reply forMembers() { return Reply::detail(403, QStringLiteral("Riservato ai membri della palestra")); }

bool unverified(const GymCall& call) { return call.account && !call.account->emailVerified; }
Reply emailNotVerified() { return Reply::detail(403, QStringLiteral("email_not_verified")); }

// The gym's managers: its owner (the gym in the owner's gyms) and its staff.
bool managesGymOf(const GymCall& call, const Post& p) {
    if (!call.account || p.gymId.isEmpty()) return false;
    const QString role = call.account->role;
    return (role == QLatin1String("owner") || role == QLatin1String("staff")) && call.account->gymIds.contains(p.gymId);
}

bool isAuthor(const GymCall& call, const Post& p) {
    const QString viewer = viewerOf(call);
    return !viewer.isEmpty() && (p.author.id == viewer || p.realAuthorId == viewer);
}


// Who liked a post, most recent first: the accounts that liked it here, then
// the demo people behind its base count, as far as the limit and the total go.
QJsonObject likersReply(const CommunityState& s, FakeGym& gym, const Post& p, const GymCall& call) {
    const QString viewer = viewerOf(call);
    const int total = likeCountOf(s, p);
    const int limit = std::min(queryInt(call, "limit", 3, 100), total);
    const QSet<QString> followed = s.follows.value(viewer);
    // Friends of the demo: Giulia and Sara.
    const auto friends = [&viewer](const QString& other) {
        const QSet<QString> pair{kGiulia.id, kSara.id};
        return viewer != other && pair.contains(viewer) && pair.contains(other);
    };
    QJsonArray likers;
    QSet<QString> listed;
    const auto add = [&](const QString& id, const QString& username, const QString& name, const QString& avatar) {
        if (likers.size() >= limit || listed.contains(id)) return;
        listed.insert(id);
        likers.append(QJsonObject{{"user_id", id},
                                  {"username", username},
                                  {"name", name},
                                  {"profile_picture", avatar.isEmpty() ? QJsonValue() : QJsonValue(demoMediaPath(avatar))},
                                  {"is_me", id == viewer},
                                  {"is_friend", friends(id)},
                                  {"is_following", followed.contains(id)}});
    };
    QStringList live = s.likes.value(p.id).values();
    std::sort(live.begin(), live.end());
    if (live.removeOne(viewer)) live.prepend(viewer);
    for (const QString& userId : live) {
        QString avatar;
        for (const Author& a : knownAuthors())
            if (a.id == userId) avatar = a.avatar;
        if (const GymAccount* a = gym.accountById(userId)) add(a->userId, a->username, a->fullName(), avatar);
    }
    for (const Author& a : knownAuthors())
        if (a.role != QLatin1String("gym") && a.id != p.author.id && a.id != viewer) add(a.id, a.username, a.name, a.avatar);
    return {{"likers", likers}, {"total", total}};
}

// A post's statistics for its author: hourly buckets for a post of the last
// two days, else daily ones (at most 30), made up from the post's age and likes.
QJsonObject insightsOf(const CommunityState& s, const Post& p) {
    const QDateTime now = core::currentDateTimeUtc();
    const qint64 ageHours = std::max<qint64>(1, p.createdAt.secsTo(now) / 3600);
    const bool hourly = ageHours <= 48;
    const int likes = likeCountOf(s, p);
    const int comments = int(s.comments.value(p.id).size());
    int shares = 0;
    for (const QJsonObject& share : s.shares)
        if (share.value("post_id").toString() == p.id) ++shares;
    int saves = 0;
    for (auto it = s.saved.begin(); it != s.saved.end(); ++it)
        if (it.value().contains(p.id)) ++saves;
    QJsonArray points;
    const int count = hourly ? int(std::min<qint64>(24, ageHours + 1)) : int(std::min<qint64>(30, ageHours / 24 + 1));
    QDateTime start = hourly ? p.createdAt : QDateTime(p.createdAt.date(), QTime(0, 0), QTimeZone::utc());
    start.setTime(QTime(start.time().hour(), 0));
    if (!hourly) start.setTime(QTime(0, 0));
    int views = 0, peakAt = 0, peakViews = -1;
    int left[4] = {likes, comments, shares, saves};
    for (int i = 0; i < count; ++i) {
        // A burst at first, then a slow tail.
        const int v = int(std::lround((likes * 3 + 20) * std::exp(-0.35 * i) * (1.0 + 0.3 * std::sin(i * 1.7))));
        views += v;
        if (v > peakViews) {
            peakViews = v;
            peakAt = i;
        }
        QJsonObject point{{"t", (hourly ? start.addSecs(i * 3600) : start.addDays(i)).toString(Qt::ISODate)}, {"views", v}};
        const char* keys[4] = {"likes", "comments", "shares", "saves"};
        for (int k = 0; k < 4; ++k) {
            const int part = i == count - 1 ? left[k] : std::min(left[k], (left[k] + 1) / 2);
            left[k] -= part;
            point.insert(QLatin1String(keys[k]), part);
        }
        points.append(point);
    }
    QJsonObject totals{{"views", views},      {"unique_viewers", views * 2 / 3}, {"likes", likes},  {"comments", comments},
                       {"shares", shares},    {"saves", saves},                  {"mentions", int(p.extra.value("mentions").toObject().size())}};
    if (p.postType == QLatin1String("event")) totals.insert("participants", participantsOf(s, p));
    QJsonObject out{{"post", QJsonObject{{"content_preview", p.content.left(140)}, {"created_at", p.createdAt.toString(Qt::ISODate)}}},
                    {"totals", totals},
                    {"timeline", QJsonObject{{"bucket", hourly ? "hour" : "day"}, {"points", points}}}};
    if (count > 0) out.insert("peak", QJsonObject{{"t", points.at(peakAt).toObject().value("t")}});
    return out;
}

QJsonObject showcaseGym(const QString& gymId) {
    if (gymId == QLatin1String("g2"))
        return {{"id", "g2"},
                {"name", kTorino.name},
                {"logo", demoMediaPath(kTorino.avatar)},
                {"logo_blurhash", QJsonValue()},
                {"bio", "Pilates Reformer, sala pesi e corsi ogni giorno nel cuore di Torino."},
                {"city", "Torino"},
                {"member_count", demoGymMemberCount(QStringLiteral("g2"))},
                {"trainers", QJsonArray()},
                {"trainer_count", 4},
                {"owner_id", "g2"},
                {"family_ids", QJsonArray{"g2"}}};
    QJsonArray trainers;
    trainers.append(QJsonObject{{"id", kMarco.id},
                                {"username", kMarco.username},
                                {"name", kMarco.name},
                                {"profile_picture", demoMediaPath(kMarco.avatar)}});
    trainers.append(QJsonObject{{"id", kFrancesca.id},
                                {"username", kFrancesca.username},
                                {"name", kFrancesca.name},
                                {"profile_picture", QJsonValue()}});
    return {{"id", "g1"},
            {"name", kGym.name},
            {"logo", demoMediaPath(kGym.avatar)},
            {"logo_blurhash", QJsonValue()},
            {"bio", "Sala pesi, area functional e più di 40 corsi a settimana in zona Porta Romana. Aperti tutti i giorni."},
            {"city", "Milano"},
            {"member_count", demoGymMemberCount(QStringLiteral("g1"))},
            {"trainers", trainers},
            {"trainer_count", 6},
            {"owner_id", "g1"},
            {"family_ids", QJsonArray{"g1"}}};
}

// The people the discover tab suggests and the search finds.
struct Person {
    Author who;
    int followers = 0;
    QString bio;
    QString gymName;
};

const QList<Person>& discoverPeople() {
    static const QList<Person> all{
        {kMarco, 1240, "Personal trainer, forza e ipertrofia. Coach di sala a Milano.", "Movara Fitness Milano"},
        {{"t-201", "chiara.coach", "Chiara Esposito", {}, "trainer"}, 860, "Functional training e mobilità.", "Movara Fitness Milano"},
        {{"t-202", "davide.pt", "Davide Romano", {}, "trainer"}, 999, "Preparazione atletica per runner.", "Movara Fitness Torino"},
        {kFrancesca, 540, "Nutrizionista sportiva: piani semplici, risultati veri.", "Movara Fitness Milano"},
        {kSara, 312, "Sala pesi alle 6:30, poi ufficio.", "Movara Fitness Milano"},
        {kLuca, 128, "Runner della domenica, mezza maratona a marzo.", "Movara Fitness Milano"},
        {kElena, 2310, "Powerlifting, 110 kg di stacco.", "Movara Fitness Torino"},
        {kGiulia, 96, "Squat, yoga e tanta costanza.", "Movara Fitness Milano"},
    };
    return all;
}

QJsonObject personJson(const CommunityState& s, const Person& p, const QString& viewer) {
    const bool following = s.follows.value(viewer).contains(p.who.id);
    return {{"id", p.who.id},
            {"username", p.who.username},
            {"name", p.who.name},
            {"profile_picture", p.who.avatar.isEmpty() ? QJsonValue() : QJsonValue(demoMediaPath(p.who.avatar))},
            {"role", p.who.role},
            {"bio", p.bio},
            {"gym_name", p.gymName},
            {"follower_count", p.followers + (following ? 1 : 0)},
            {"is_following", following},
            {"is_blocked_by_me", false}};
}

struct DiscoverGym {
    const char* id;
    const char* name;
    const char* city;
    const char* address;
    int members;
    const char* logo;
};

const QList<DiscoverGym>& discoverGyms() {
    static const QList<DiscoverGym> all{
        {"g1", "Movara Fitness Milano", "Milano", "Corso di Porta Romana 61", demoGymMemberCount(QStringLiteral("g1")), "avatar-gym-milano.jpg"},
        {"g2", "Movara Fitness Torino", "Torino", "Via Po 18", demoGymMemberCount(QStringLiteral("g2")), "avatar-gym-torino.jpg"},
        {"g3", "Movara Fitness Bologna", "Bologna", "", demoGymMemberCount(QStringLiteral("g3")), ""},
    };
    return all;
}

// A gym's public page: the Milano gym for its id (also its community account
// and its owner's brand account); Torino for "g2".
QString gymOfPage(const QString& id) {
    if (id == QLatin1String("g2")) return QStringLiteral("g2");
    if (id == QLatin1String("g1")) return QStringLiteral("g1");
    return QString();
}

QJsonArray demoGymHours() {
    QJsonArray week;
    const char* open[] = {"06:30", "06:30", "06:30", "06:30", "06:30", "09:00"};
    const char* close[] = {"22:30", "22:30", "22:30", "22:30", "22:00", "19:00"};
    for (int day = 0; day < 6; ++day)
        week.append(QJsonObject{{"day", day}, {"closed", false}, {"open", open[day]}, {"close", close[day]}});
    week.append(QJsonObject{{"day", 6}, {"closed", true}, {"open", QJsonValue()}, {"close", QJsonValue()}});
    return week;
}

QJsonArray demoGymTrainers() {
    struct T {
        const char* id;
        const char* username;
        const char* avatar;
        const char* specialties;
    };
    static const T all[] = {
        {"7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02", "demo.trainer", "avatar-marco.jpg", "Forza e ipertrofia"},
        {"t-201", "chiara.coach", "", "Functional training e mobilità"},
        {"t-203", "andrea.box", "", "Boxe e condizionamento"},
        {"t-204", "valentina.yoga", "", "Yoga e pilates matwork"},
        {"t-205", "matteo.run", "", "Preparazione per runner"},
        {"t-206", "silvia.pt", "", ""},
    };
    QJsonArray trainers;
    for (const T& t : all)
        trainers.append(QJsonObject{{"id", t.id},
                                    {"username", t.username},
                                    {"profile_picture", *t.avatar ? QJsonValue(demoMediaPath(QString::fromLatin1(t.avatar))) : QJsonValue()},
                                    {"profile_picture_blurhash", QJsonValue()},
                                    {"specialties", QString::fromUtf8(t.specialties)}});
    return trainers;
}

void addGymPageDemoRoutes(FakeGym& gym, const StatePtr& s) {
    gym.route("GET", "/api/gyms/:id/profile", [s](const GymCall& call) {
        const QString gymId = gymOfPage(call.param("id"));
        if (gymId.isEmpty()) return Reply::detail(404, QStringLiteral("Palestra non trovata"));
        const QString viewer = viewerOf(call);
        QJsonObject profile = showcaseGym(gymId);
        const bool milano = gymId == QLatin1String("g1");
        profile.insert("cover_image", demoMediaPath(milano ? QStringLiteral("feed-functional-1.jpg") : QStringLiteral("feed-openday.jpg")));
        profile.insert("address", milano ? QStringLiteral("Corso di Porta Romana 61, Milano") : QStringLiteral("Via Po 18, Torino"));
        profile.insert("latitude", milano ? 45.4556 : 45.0692);
        profile.insert("longitude", milano ? 9.2020 : 7.6934);
        profile.insert("site_name", milano ? QStringLiteral("Porta Romana") : QStringLiteral("Centro"));
        const QString owner = profile.value("owner_id").toString();
        const bool following = s->follows.value(viewer).contains(owner);
        profile.insert("follower_count", (milano ? 2310 : 845) + (following ? 1 : 0));
        profile.insert("is_following", following);
        profile.insert("opening_hours", demoGymHours());
        profile.insert("trainers", milano ? demoGymTrainers() : QJsonArray());
        QJsonArray posts;
        for (const Post& p : s->posts) {
            if (p.gymId != gymId || !p.postedAsGym) continue;
            QJsonObject post = postJson(*s, p, viewer);
            // Older posts of the gym name their likes "likes_count" only.
            if (p.id == QLatin1String("p-101")) post.insert("likes_count", post.take("like_count"));
            posts.append(post);
        }
        profile.insert("posts", posts);
        // Rights: the owner edits brand and site, the gym's staff the site only.
        const GymAccount* a = call.account;
        const bool ownsIt = a && a->role == QLatin1String("owner") && a->gymIds.contains(gymId);
        const bool staffHere = a && a->role == QLatin1String("staff") && a->gymIds.contains(gymId);
        profile.insert("is_manager", ownsIt || staffHere);
        profile.insert("can_edit_site", ownsIt || staffHere);
        profile.insert("can_edit_brand", ownsIt);
        return Reply::json(profile);
    });
    gym.route("PUT", "/api/community/posts/:id", [s](const GymCall& call) {
        Post* p = findPost(*s, call.param("id"));
        if (!p) return notFound();
        if (!managesGymOf(call, *p) && !isAuthor(call, *p)) return Reply::detail(403, QStringLiteral("Non puoi modificare questo post"));
        if (unverified(call)) return emailNotVerified();
        const QJsonObject body = call.request.jsonObject();
        for (auto it = body.begin(); it != body.end(); ++it) {
            if (it.key() == QLatin1String("content")) {
                p->content = it.value().toString();
            } else if (it.key() == QLatin1String("image_url")) {
                p->images = QStringList{it.value().toString()};
            } else {
                p->extra.insert(it.key(), it.value());
            }
        }
        return Reply::json(postJson(*s, *p, viewerOf(call)));
    });
    // The event's calendar file: no session needed (the calendar program fetches it).
    gym.route(
        "GET", "/api/community/posts/:id/calendar.ics",
        [s](const GymCall& call) {
            const Post* p = findPost(*s, call.param("id"));
            if (!p || p->postType != QLatin1String("event")) return notFound();
            const QString day = p->extra.value("event_date").toString().remove(QLatin1Char('-'));
            const QString time = p->extra.value("event_time").toString().remove(QLatin1Char(':'));
            QString ics = QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Movara//Eventi//IT\r\nBEGIN:VEVENT\r\nUID:") + p->id +
                          QStringLiteral("@movara\r\n");
            ics += time.isEmpty() ? QString(QStringLiteral("DTSTART;VALUE=DATE:") + day)
                                  : QString(QStringLiteral("DTSTART:") + day + QLatin1Char('T') + time + QStringLiteral("00"));
            ics += QStringLiteral("\r\nSUMMARY:") + p->extra.value("event_title").toString(p->content.section(QLatin1Char('\n'), 0, 0)) +
                   QStringLiteral("\r\nLOCATION:") + p->extra.value("event_location").toString() + QStringLiteral("\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
            return Reply::text(ics.toUtf8(), 200, "text/calendar");
        },
        GymAccess::open);
    // An owner's offer; published to the feed it becomes a pinned promotion of the gym.
    gym.route("POST", "/api/owner/offers", [s](const GymCall& call) {
        const GymAccount* a = call.account;
        if (!a || a->role != QLatin1String("owner")) return Reply::detail(403, QStringLiteral("Solo il titolare può creare offerte"));
        if (unverified(call)) return emailNotVerified();
        QJsonObject offer = call.request.jsonObject();
        if (offer.value("title").toString().trimmed().isEmpty()) return Reply::detail(422, QStringLiteral("Il titolo è obbligatorio"));
        const QString id = QStringLiteral("of-%1").arg(s->nextPost++);
        offer.insert("id", id);
        if (offer.value("publish_to_feed").toBool()) {
            Post p;
            p.id = QStringLiteral("p-%1").arg(s->nextPost++);
            p.createdAt = core::currentDateTimeUtc();
            p.author = kGym;
            p.realAuthorId = a->userId;
            p.postedAsGym = true;
            p.pinned = true;
            p.postType = QStringLiteral("promo");
            p.scope = QStringLiteral("local");
            p.gymId = a->gymIds.value(0);
            p.content = offer.value("title").toString();
            const QString image = offer.value("banner_image_url").toString();
            if (!image.isEmpty()) p.images.append(image);
            for (auto it = offer.begin(); it != offer.end(); ++it)
                if (it.key().startsWith(QLatin1String("banner_")) && it.key() != QLatin1String("banner_image_url")) p.extra.insert(it.key(), it.value());
            p.extra.insert("offer", QJsonObject{{"id", id}, {"offer_id", id}, {"title", offer.value("title")}, {"viewer_locked_reason", QJsonValue()},
                                                {"discount_type", offer.value("discount_type")}, {"discount_value", offer.value("discount_value")},
                                                {"coupon_code", offer.value("coupon_code")}, {"offer_target", offer.value("offer_target")},
                                                {"first_time_only", offer.value("first_time_only")}});
            s->posts.prepend(p);
            sortFeed(s->posts);
            offer.insert("post_id", p.id);
        }
        return Reply::json(offer, 201);
    });
}

}  // namespace community_demo

namespace {

QHash<const FakeGym*, std::weak_ptr<community_demo::CommunityState>>& communityStates() {
    // Kept to the very end of the process: the states hold routes' captures that must not be torn down by exit handlers.
    static auto* states = new QHash<const FakeGym*, std::weak_ptr<community_demo::CommunityState>>;
    return *states;
}

community_demo::StatePtr communityStateOf(const FakeGym& gym) { return communityStates().value(&gym).lock(); }

}  // namespace

bool demoFollows(const FakeGym& gym, const QString& viewer, const QString& target) {
    const community_demo::StatePtr s = communityStateOf(gym);
    return s && s->follows.value(viewer).contains(target);
}

void setDemoFollow(const FakeGym& gym, const QString& viewer, const QString& target, bool follow) {
    const community_demo::StatePtr s = communityStateOf(gym);
    if (!s) return;
    if (follow) {
        s->follows[viewer].insert(target);
    } else {
        s->follows[viewer].remove(target);
    }
}

QList<QString> demoFollowersOf(const FakeGym& gym, const QString& target) {
    QList<QString> out;
    if (const community_demo::StatePtr s = communityStateOf(gym))
        for (auto it = s->follows.cbegin(); it != s->follows.cend(); ++it)
            if (it.value().contains(target)) out.append(it.key());
    std::sort(out.begin(), out.end());
    return out;
}

QList<QString> demoFollowedBy(const FakeGym& gym, const QString& viewer) {
    const community_demo::StatePtr s = communityStateOf(gym);
    QList<QString> out = s ? s->follows.value(viewer).values() : QList<QString>();
    std::sort(out.begin(), out.end());
    return out;
}

QJsonArray demoPostsOf(const FakeGym& gym, const QString& authorId, const QString& viewer) {
    QJsonArray out;
    if (const community_demo::StatePtr s = communityStateOf(gym))
        for (const community_demo::Post& p : s->posts)
            if (p.author.id == authorId && !p.postedAsGym) out.append(community_demo::postJson(*s, p, viewer));
    return out;
}

QJsonArray demoPostsMentioning(const FakeGym& gym, const QString& userId, const QString& viewer) {
    QJsonArray out;
    if (const community_demo::StatePtr s = communityStateOf(gym))
        for (const community_demo::Post& p : s->posts) {
            const QJsonObject mentions = p.extra.value(QLatin1String("mentions")).toObject();
            for (auto it = mentions.begin(); it != mentions.end(); ++it)
                if (it.value().toString() == userId) {
                    out.append(community_demo::postJson(*s, p, viewer));
                    break;
                }
        }
    return out;
}

void addCommunityDemoRoutes(FakeGym& gym) {
    using namespace community_demo;
    const StatePtr s = demoState();
    communityStates().insert(&gym, s);

    gym.route("GET", "/api/community/feed", [s](const GymCall& call) {
        return Reply::json(postPage(*s, feedOf(*s, call), call, 20));
    });
    addGymPageDemoRoutes(gym, s);
    gym.route("GET", "/api/community/videos-feed", [s](const GymCall& call) {
        QList<const Post*> videos;
        for (const Post& p : s->reels) videos.append(&p);
        return Reply::json(postPage(*s, videos, call, 10));
    });
    gym.route("GET", "/api/community/saved-posts", [s](const GymCall& call) {
        QList<const Post*> saved;
        for (const QList<Post>* list : {&s->posts, &s->reels})
            for (const Post& p : *list)
                if (s->saved.value(viewerOf(call)).contains(p.id)) saved.append(&p);
        return Reply::json(postPage(*s, saved, call, 20));
    });
    // Where the signed-in user is named: the demo client in a post of Marco's
    // (it can go on her profile) and in a comment of Sara's under p-104.
    gym.route("GET", "/api/community/my-mentions", [s](const GymCall& call) {
        QJsonArray out;
        if (viewerOf(call) != kGiulia.id) return Reply::json(QJsonObject{{"posts", out}});
        const QSet<QString> shown = s->showcased.value(viewerOf(call));
        for (const Post& p : s->posts) {
            if (p.id == QLatin1String("p-114")) {
                QJsonObject post = postJson(*s, p, viewerOf(call));
                post.insert("mention_kind", "post");
                post.insert("can_showcase", true);
                post.insert("shown_on_profile", shown.contains(p.id));
                out.append(post);
            } else if (p.id == QLatin1String("p-104")) {
                QJsonObject post = postJson(*s, p, viewerOf(call));
                post.insert("mention_kind", "comment");
                post.insert("mention_author_username", kSara.username);
                post.insert("mention_comment_excerpt", QStringLiteral("@demo.client ti tengo la bici in prima fila, non fare tardi!"));
                out.append(post);
            }
        }
        return Reply::json(QJsonObject{{"posts", out}});
    });
    gym.route("POST", "/api/community/mentions/:id/showcase", [s](const GymCall& call) {
        const bool show = call.request.jsonObject().value(QLatin1String("show")).toBool();
        if (call.param("id") != QLatin1String("p-114") || viewerOf(call) != kGiulia.id)
            return Reply::detail(404, QStringLiteral("Menzione non trovata"));
        if (show) s->showcased[viewerOf(call)].insert(call.param("id"));
        else s->showcased[viewerOf(call)].remove(call.param("id"));
        return Reply::json(QJsonObject{{"status", "ok"}, {"shown_on_profile", show}});
    });
    gym.route("GET", "/api/community/my-posts", [s](const GymCall& call) {
        QList<const Post*> mine;
        for (const Post& p : s->posts)
            if (p.author.id == viewerOf(call)) mine.append(&p);
        return Reply::json(postPage(*s, mine, call, 50));
    });
    gym.route("GET", "/api/community/pinned", [s](const GymCall& call) {
        const QString gymId = call.request.queryValue(QStringLiteral("gym_id")).value_or(QStringLiteral("g1"));
        const int limit = queryInt(call, "limit", 10, 10);
        QJsonArray pinned;
        for (const Post& p : s->posts)
            if (p.pinned && p.gymId == gymId && pinned.size() < limit) pinned.append(postJson(*s, p, viewerOf(call)));
        return Reply::json(QJsonObject{{"gym", showcaseGym(gymId)}, {"posts", pinned}});
    });
    gym.route("GET", "/api/community/events/upcoming", [s](const GymCall& call) {
        QJsonArray events;
        for (const Post& p : s->posts)
            if (p.postType == QLatin1String("event") && events.size() < 6) events.append(postJson(*s, p, viewerOf(call)));
        return Reply::json(events);
    });
    gym.route("GET", "/api/community/hashtags/suggested", [s](const GymCall&) {
        QHash<QString, int> counts;
        for (const Post& p : s->posts)
            for (const QString& tag : p.hashtags) ++counts[tag];
        QList<std::pair<int, QString>> ranked;
        for (auto it = counts.begin(); it != counts.end(); ++it) ranked.append({-it.value(), it.key()});
        std::sort(ranked.begin(), ranked.end());
        QJsonArray tags;
        for (int i = 0; i < std::min<qsizetype>(8, ranked.size()); ++i)
            tags.append(QJsonObject{{"tag", ranked.at(i).second}, {"post_count", -ranked.at(i).first}});
        return Reply::json(tags);
    });
    gym.route("POST", "/api/community/posts/views", [s](const GymCall& call) {
        const QJsonArray events = call.request.jsonObject().value("events").toArray();
        for (const QJsonValue& e : events) s->views.append(e.toObject());
        return Reply::json(QJsonObject{{"recorded", int(events.size())}});
    });
    gym.route("GET", "/api/community/posts/:id", [s](const GymCall& call) {
        const Post* p = findPost(*s, call.param("id"));
        if (!p) return notFound();
        if (membersOnly(*p) && !call.account->gymIds.contains(p->gymId)) return forMembers();
        return Reply::json(postJson(*s, *p, viewerOf(call)));
    });
    gym.route(
        "GET", "/api/community/posts/:id/public",
        [s](const GymCall& call) {
            const Post* p = findPost(*s, call.param("id"));
            if (!p) return notFound();
            if (membersOnly(*p)) return forMembers();
            return Reply::json(postJson(*s, *p, QString()));
        },
        GymAccess::open);
    gym.route("GET", "/api/community/posts/:id/comments", [s](const GymCall& call) {
        if (!findPost(*s, call.param("id"))) return notFound();
        QJsonArray comments;
        const QList<Comment> all = s->comments.value(call.param("id"));
        const int limit = queryInt(call, "limit", 20, 200);
        for (int i = 0; i < std::min<qsizetype>(limit, all.size()); ++i)
            comments.append(commentJson(all.at(i), viewerOf(call)));
        return Reply::json(QJsonObject{{"comments", comments}, {"total", int(all.size())}});
    });
    gym.route("POST", "/api/community/posts/:id/comments", [s, &gym](const GymCall& call) {
        const QString postId = call.param("id");
        if (!findPost(*s, postId)) return notFound();
        if (unverified(call)) return emailNotVerified();
        const QJsonObject body = call.request.jsonObject();
        const QString key = body.value("idempotency_key").toString();
        if (!key.isEmpty() && s->commentsByKey.contains(key)) return Reply::json(s->commentsByKey.value(key), 200);
        const QString content = body.value("content").toString().trimmed();
        const QString mediaType = body.value("media_type").toString();
        QString fileUrl = body.value("file_url").toString();
        const QString objectPath = body.value("image_object_path").toString();
        if (mediaType == QLatin1String("image") && !objectPath.isEmpty())
            fileUrl = commentOrigin(call.request) + QStringLiteral("/storage/v1/object/public/community/") + objectPath;
        const bool hasMedia = !mediaType.isEmpty() && !fileUrl.isEmpty();
        if (content.isEmpty() && !hasMedia) return Reply::detail(400, QStringLiteral("Il commento è vuoto"));
        if (content.size() > 1000) return Reply::detail(400, QStringLiteral("Il commento è troppo lungo"));
        Comment c;
        c.id = s->nextComment++;
        c.authorId = call.account->userId;
        c.username = call.account->username;
        c.name = call.account->fullName();
        c.role = call.account->role;
        for (const Author& a : knownAuthors())
            if (a.id == c.authorId) c.avatar = a.avatar;
        c.content = content;
        c.createdAt = core::currentDateTimeUtc().toString(Qt::ISODate);
        c.parentId = body.value("parent_comment_id").toInteger(0);
        if (hasMedia) {
            c.mediaType = mediaType;
            c.fileUrl = fileUrl;
        }
        s->comments[postId].append(c);
        QJsonObject answer = commentJson(c, viewerOf(call));
        answer.insert("resolved_mentions", resolvedMentions(content, gym));
        if (!key.isEmpty()) s->commentsByKey.insert(key, answer);
        return Reply::json(answer, 201);
    });
    gym.route("POST", "/api/community/comments/:id/like", [s](const GymCall& call) {
        Comment* c = findComment(*s, call.param("id").toLongLong());
        if (!c) return Reply::detail(404, QStringLiteral("Commento non trovato"));
        if (unverified(call)) return emailNotVerified();
        if (call.request.jsonObject().value("liked").toBool()) {
            c->likedBy.insert(viewerOf(call));
        } else {
            c->likedBy.remove(viewerOf(call));
        }
        return Reply::json(QJsonObject{{"liked", c->likedBy.contains(viewerOf(call))},
                                       {"like_count", c->likeCount + int(c->likedBy.size())}});
    });
    gym.route("DELETE", "/api/community/comments/:id", [s](const GymCall& call) {
        QString postId;
        const Comment* c = findComment(*s, call.param("id").toLongLong(), &postId);
        if (!c) return Reply::detail(404, QStringLiteral("Commento non trovato"));
        if (c->authorId != viewerOf(call)) return Reply::detail(403, QStringLiteral("Puoi eliminare solo i tuoi commenti"));
        const qint64 id = c->id;
        s->comments[postId].removeIf([id](const Comment& each) { return each.id == id; });
        return Reply::empty(204);
    });
    gym.route("POST", "/api/comments/:id/report", [s](const GymCall& call) {
        if (!findComment(*s, call.param("id").toLongLong())) return Reply::detail(404, QStringLiteral("Commento non trovato"));
        return Reply::json(QJsonObject{{"reported", true}}, 201);
    });
    gym.route("GET", "/api/community/posts/:id/likers", [s, &gym](const GymCall& call) {
        const Post* p = findPost(*s, call.param("id"));
        if (!p) return notFound();
        return Reply::json(likersReply(*s, gym, *p, call));
    });
    gym.route("GET", "/api/community/posts/:id/insights", [s](const GymCall& call) {
        const Post* p = findPost(*s, call.param("id"));
        if (!p) return notFound();
        if (!isAuthor(call, *p)) return Reply::detail(403, QStringLiteral("Solo l'autore può vedere le statistiche"));
        return Reply::json(insightsOf(*s, *p));
    });
    gym.route("POST", "/api/community/posts/:id/like", [s](const GymCall& call) {
        const Post* p = findPost(*s, call.param("id"));
        if (!p) return notFound();
        if (unverified(call)) return emailNotVerified();
        const bool liked = call.request.jsonObject().value("liked").toBool();
        if (liked) {
            s->likes[p->id].insert(viewerOf(call));
        } else {
            s->likes[p->id].remove(viewerOf(call));
        }
        return Reply::json(QJsonObject{{"liked", liked}, {"like_count", likeCountOf(*s, *p)}});
    });
    for (const char* method : {"POST", "DELETE"}) {
        const bool save = QLatin1String(method) == QLatin1String("POST");
        gym.route(method, "/api/community/posts/:id/save", [s, save](const GymCall& call) {
            if (!findPost(*s, call.param("id"))) return notFound();
            if (save) {
                s->saved[viewerOf(call)].insert(call.param("id"));
            } else {
                s->saved[viewerOf(call)].remove(call.param("id"));
            }
            return Reply::json(QJsonObject{{"saved", save}});
        });
    }
    gym.route("POST", "/api/community/posts/:id/participate", [s](const GymCall& call) {
        const Post* p = findPost(*s, call.param("id"));
        if (!p || p->postType != QLatin1String("event")) return notFound();
        if (unverified(call)) return emailNotVerified();
        const bool joining = call.request.jsonObject().value("participating").toBool();
        QSet<QString>& who = s->participants[p->id];
        if (joining && !who.contains(viewerOf(call))) {
            if (p->maxParticipants && participantsOf(*s, *p) >= *p->maxParticipants)
                return Reply::detail(409, QStringLiteral("Evento al completo"));
            who.insert(viewerOf(call));
        } else if (!joining) {
            who.remove(viewerOf(call));
        }
        return Reply::json(QJsonObject{{"participating", joining}, {"participant_count", participantsOf(*s, *p)}});
    });
    gym.route("POST", "/api/community/posts/:id/share", [s](const GymCall& call) {
        if (!findPost(*s, call.param("id"))) return notFound();
        s->shares.append(QJsonObject{{"post_id", call.param("id")}, {"channel", call.request.jsonObject().value("channel")}});
        return Reply::json(QJsonObject{{"shared", true}});
    });
    gym.route("POST", "/api/community/posts/:id/pin", [s](const GymCall& call) {
        Post* p = findPost(*s, call.param("id"));
        if (!p) return notFound();
        if (!managesGymOf(call, *p) && !isAuthor(call, *p))
            return Reply::detail(403, QStringLiteral("Solo la palestra può gestire i contenuti in evidenza"));
        p->pinned = !p->pinned;
        sortFeed(s->posts);
        return Reply::json(QJsonObject{{"id", call.param("id")}, {"is_pinned", findPost(*s, call.param("id"))->pinned}});
    });
    // The plan a post carries, as the import sheet shows it ("kind" and the plan's own fields).
    gym.route("GET", "/api/community/posts/:id/attachment-preview", [s](const GymCall& call) {
        const Post* p = findPost(*s, call.param("id"));
        if (!p) return notFound();
        const QString type = p->extra.value("source_type").toString();
        if (type.isEmpty() || p->attachedPlan.isEmpty()) return Reply::detail(404, QStringLiteral("Il post non ha un piano allegato"));
        QJsonObject preview = p->attachedPlan;
        preview.insert("kind", type);
        return Reply::json(preview);
    });
    gym.route("POST", "/api/community/posts/:id/save-to-my-plans", [s, &gym](const GymCall& call) {
        const Post* p = findPost(*s, call.param("id"));
        if (!p) return notFound();
        const QString type = p->extra.value("source_type").toString();
        if (type.isEmpty()) return Reply::detail(400, QStringLiteral("Il post non ha un piano allegato"));
        ClientWorkoutStore* store = gym.clientWorkouts();
        if ((type == QLatin1String("workout") || type == QLatin1String("split")) && store) {
            ClientPlans& plans = store->of(*call.account);
            QJsonObject copy = p->attachedPlan;
            copy.insert("id", store->newId(type == QLatin1String("workout") ? "cw" : "cs"));
            if (type == QLatin1String("workout")) {
                plans.workouts.append(copy);
            } else {
                copy.insert("is_active", false);
                plans.splits.append(copy);
            }
            return Reply::json(QJsonObject{{"type", type}, {type, copy}}, 201);
        }
        return Reply::json(QJsonObject{{"type", type}}, 201);
    });
    gym.route("GET", "/api/client/user-by-username/:username", [&gym](const GymCall& call) {
        QString name = call.param("username").toLower();
        // The demo trainer's handle in posts.
        if (name == QLatin1String("marco_pt")) name = kMarco.username;
        if (const GymAccount* a = gym.account(name))
            return Reply::json(QJsonObject{{"id", a->userId}, {"username", a->username}, {"name", a->fullName()}, {"role", a->role}});
        for (const Author& a : knownAuthors())
            if (a.username == name)
                return Reply::json(QJsonObject{{"id", a.id}, {"username", a.username}, {"name", a.name}, {"role", a.role}});
        return Reply::detail(404, QStringLiteral("Utente non trovato"));
    });
    gym.route("POST", "/api/community/posts", [s, &gym](const GymCall& call) {
        Post p;
        p.id = QStringLiteral("p-%1").arg(s->nextPost++);
        p.createdAt = core::currentDateTimeUtc();
        const GymAccount& a = *call.account;
        p.author = Author{a.userId, a.username, a.fullName(), {}, a.role};
        for (const FormPart& part : call.request.multipartParts()) {
            if (part.name == QLatin1String("content")) p.content = part.text();
            if (part.name == QLatin1String("post_type")) p.postType = part.text();
            if (part.name == QLatin1String("scope")) p.scope = part.text();
            if (part.name == QLatin1String("image_object_path") || part.name == QLatin1String("additional_image_object_paths"))
                p.images.append(QStringLiteral("/storage/") + part.text());
            if (part.name == QLatin1String("prefilled_image_url") ||
                part.name == QLatin1String("additional_prefilled_image_urls"))
                p.images.append(part.text());
            if (part.name == QLatin1String("posted_as_gym")) p.postedAsGym = part.text() == QLatin1String("true");
            if (part.name == QLatin1String("source_type")) p.extra.insert("source_type", part.text());
            if (part.name == QLatin1String("source_id")) p.extra.insert("source_id", part.text());
            if (part.name.startsWith(QLatin1String("banner_")) || part.name.startsWith(QLatin1String("event_")) ||
                part.name == QLatin1String("expires_at")) {
                const QString text = part.text();
                bool number = false;
                const double value = text.toDouble(&number);
                const bool numeric = part.name == QLatin1String("banner_overlay_opacity") || part.name.startsWith(QLatin1String("banner_image_"));
                p.extra.insert(part.name, numeric && number ? QJsonValue(value) : QJsonValue(text));
            }
            if (part.name == QLatin1String("video_object_path"))
                p.extra.insert("video_url", QString(QStringLiteral("/storage/v1/object/public/community/") + part.text()));
        }
        const QString sourceType = p.extra.value("source_type").toString();
        if (p.content.trimmed().isEmpty() && p.images.isEmpty() && sourceType.isEmpty() && !p.extra.contains("video_url"))
            return Reply::detail(422, QStringLiteral("Il post è vuoto"));
        if (!sourceType.isEmpty()) {
            // The preview of the attached plan, with the title of the author's own copy.
            QString title = sourceType == QLatin1String("diet") ? QStringLiteral("I miei macros") : QStringLiteral("Workout");
            if (ClientWorkoutStore* store = gym.clientWorkouts(); store && sourceType != QLatin1String("diet")) {
                const ClientPlans& plans = store->of(a);
                for (const QJsonValue& v : sourceType == QLatin1String("split") ? plans.splits : plans.workouts) {
                    const QJsonObject w = v.toObject();
                    if (w.value("id").toVariant().toString() == p.extra.value("source_id").toString())
                        title = w.value(sourceType == QLatin1String("split") ? "name" : "title").toString(title);
                }
                p.attachedPlan = QJsonObject{{"title", title}};
            }
            const char* icon = sourceType == QLatin1String("diet") ? "restaurant"
                               : sourceType == QLatin1String("split") ? "calendar_view_week" : "fitness_center";
            p.extra.insert("source_preview", QJsonObject{{"type", sourceType}, {"title", title}, {"subtitle", a.fullName()},
                                                         {"icon", QString::fromLatin1(icon)}});
        }
        // The gym's banners (promotions, events, news) go to its showcase; its
        // trainers may publish them in the gym's name too.
        const bool banner = p.extra.contains("banner_headline") &&
                            QStringList{"promo", "event", "news", "quest"}.contains(p.postType);
        if (banner) p.pinned = true;
        if (p.postedAsGym) {
            if (a.role != QLatin1String("owner") && a.role != QLatin1String("staff") && !(banner && a.role == QLatin1String("trainer")))
                return Reply::detail(403, QStringLiteral("Solo la palestra può pubblicare a suo nome"));
            p.realAuthorId = a.userId;
            p.author = kGym;
        }
        if (p.scope.isEmpty()) p.scope = QStringLiteral("local");
        if (p.scope == QLatin1String("local") || p.scope == QLatin1String("both")) p.gymId = a.gymIds.value(0);
        s->posts.prepend(p);
        sortFeed(s->posts);
        return Reply::json(postJson(*s, *findPost(*s, p.id), viewerOf(call)), 201);
    });
    gym.route("DELETE", "/api/community/posts/:id", [s](const GymCall& call) {
        for (qsizetype i = 0; i < s->posts.size(); ++i) {
            const Post& p = s->posts.at(i);
            if (p.id != call.param("id")) continue;
            const bool gymsOwn = p.postedAsGym && call.account && call.account->role == QLatin1String("owner") &&
                                 call.account->gymIds.contains(p.gymId);
            const bool banner = p.pinned && managesGymOf(call, p);
            if (!isAuthor(call, p) && !gymsOwn && !banner)
                return Reply::detail(403, QStringLiteral("Non puoi eliminare questo post"));
            s->posts.removeAt(i);
            return Reply::json(QJsonObject{{"deleted", true}});
        }
        return notFound();
    });
    gym.route("GET", "/api/client/discover", [s](const GymCall& call) {
        const QString viewer = viewerOf(call);
        const QString q = call.request.queryValue(QStringLiteral("q")).value_or(QString()).trimmed().toLower();
        if (!q.isEmpty()) {
            QJsonArray gyms;
            for (const DiscoverGym& g : discoverGyms()) {
                const QString name = QString::fromUtf8(g.name);
                const QString city = QString::fromUtf8(g.city);
                if (!name.toLower().contains(q) && !city.toLower().contains(q)) continue;
                // Friends here: the people the viewer follows who train there.
                QJsonArray friendNames;
                for (const Person& p : discoverPeople())
                    if (s->follows.value(viewer).contains(p.who.id) && p.gymName == name)
                        friendNames.append(p.who.name.section(QLatin1Char(' '), 0, 0));
                gyms.append(QJsonObject{{"id", g.id},
                                        {"name", name},
                                        {"city", city},
                                        {"address", QString::fromUtf8(g.address)},
                                        {"member_count", g.members},
                                        {"logo", *g.logo ? QJsonValue(demoMediaPath(QString::fromLatin1(g.logo))) : QJsonValue()},
                                        {"friends_here", int(friendNames.size())},
                                        {"friend_names", friendNames}});
            }
            return Reply::json(QJsonObject{{"gyms", gyms}});
        }
        QJsonArray trainers, nutritionists, athletes;
        for (const Person& p : discoverPeople()) {
            if (p.who.id == viewer) continue;
            const QJsonObject person = personJson(*s, p, viewer);
            if (p.who.role == QLatin1String("trainer")) {
                trainers.append(person);
            } else if (p.who.role == QLatin1String("nutritionist")) {
                nutritionists.append(person);
            } else {
                athletes.append(person);
            }
        }
        return Reply::json(QJsonObject{{"trainers", trainers}, {"nutritionists", nutritionists}, {"athletes", athletes}});
    });
    gym.route("GET", "/api/client/search-users", [s](const GymCall& call) {
        const QString q = call.request.queryValue(QStringLiteral("q")).value_or(QString()).trimmed().toLower();
        const int limit = queryInt(call, "limit", 20, 50);
        QJsonArray users;
        if (q.size() >= 1)
            for (const Person& p : discoverPeople()) {
                if (p.who.id == viewerOf(call) || users.size() >= limit) continue;
                if (p.who.username.contains(q) || p.who.name.toLower().contains(q))
                    users.append(personJson(*s, p, viewerOf(call)));
            }
        return Reply::json(users);
    });
    for (const char* method : {"POST", "DELETE"}) {
        const bool follow = QLatin1String(method) == QLatin1String("POST");
        gym.route(method, "/api/users/:id/follow", [s, follow, &gym](const GymCall& call) {
            const QString target = call.param("id");
            if (target == viewerOf(call)) return Reply::detail(400, QStringLiteral("Non puoi seguire te stesso"));
            bool known = gym.accountById(target) || target.startsWith(QLatin1String("g1-")) ||
                         target.startsWith(QLatin1String("g2-"));
            for (const Person& p : discoverPeople()) known = known || p.who.id == target;
            // The gyms' community accounts are followed too.
            for (const Author& a : knownAuthors()) known = known || a.id == target;
            if (!known) return Reply::detail(404, QStringLiteral("Utente non trovato"));
            if (follow) {
                s->follows[viewerOf(call)].insert(target);
            } else {
                s->follows[viewerOf(call)].remove(target);
            }
            return Reply::json(QJsonObject{{"following", follow}});
        });
    }
}

int demoGymMemberCount(const QString& gymId) {
    if (gymId == QLatin1String("g1")) return 1284;
    if (gymId == QLatin1String("g2")) return 640;
    if (gymId == QLatin1String("g3")) return 410;
    return 0;
}

}  // namespace fake
