// The community's demo content: the gym's showcase of pinned banners,
// promotions and events, the local feed down to a third page, the global
// posts of Torino and beyond, the 25 clips of the video feed, the seeded
// comments and replies, and what the demo client likes, saves and follows.
#include "support/fake_community_demo.h"

#include "core/wall_clock.h"
#include "support/fake_demo_media.h"
#include "support/fake_plan_catalogue.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <memory>

namespace fake::community_demo {

// The list is built on the first call and then shared. Its order matters: likersReply fills up
// from the front, skipping gym profiles, so Giulia is the first filler unless she is the viewer or
// the author.
const QList<Author>& knownAuthors() {
    static const QList<Author> all{kGym, kGiulia, kMarco, kFrancesca, kSara, kLuca, kTorino, kElena};
    return all;
}

// Times are relative to the clock, so the demo looks equally fresh whenever it runs. The result is
// UTC text, the form in which comments keep their time.
QString stampMinutesAgo(qint64 minutes) {
    return core::currentDateTimeUtc().addSecs(-minutes * 60).toString(Qt::ISODate);
}

// This starts from `currentDateTime` and not from the UTC clock, because an event's date is a
// calendar day as people at the gym read it.
QString dayFromNow(int days) { return core::currentDateTime().date().addDays(days).toString(Qt::ISODate); }

// The common base of all seeded posts. It leaves the type, the pin, the event limits and the extra
// fields at their defaults, and callers set those before they append the post, because the list
// stores a copy.
Post makePost(const char* id, const Author& author, const char* scope, const char* content, QStringList images,
              QStringList hashtags, int likes, qint64 minutesAgo) {
    Post p;
    p.id = QString::fromLatin1(id);
    p.author = author;
    p.scope = QString::fromLatin1(scope);
    // A local post belongs to g1. Any other scope gives g2 for the Torino profile and Elena, and
    // no gym for other authors. A local post of Torino therefore needs its gym id set by hand, as
    // p-204 does.
    p.gymId = p.scope == QLatin1String("local") ? QStringLiteral("g1") : (author.id == kTorino.id || author.id == kElena.id
                                                                                ? QStringLiteral("g2")
                                                                                : QString());
    // The text holds accents and emoji, so it is read as UTF-8; ids and scopes are plain ASCII,
    // for which Latin-1 is enough.
    p.content = QString::fromUtf8(content);
    p.images = std::move(images);
    p.hashtags = std::move(hashtags);
    // Seeded likes are only a number, kept apart from the set of accounts that like the post while
    // the backend runs. That is why likersReply has to fill in demo people behind them.
    p.baseLikes = likes;
    p.createdAt = core::currentDateTimeUtc().addSecs(-minutesAgo * 60);
    return p;
}

// A promo's plan: the catalogue's name and price, less `off` euros.
QJsonObject promoPlanOf(const QString& planId, int off) {
    const CataloguePlan* plan = gymPlanById(QStringLiteral("g1"), planId);
    // An unknown plan gives an empty object, so the offer still has its `plan` key but with
    // nothing in it.
    if (!plan) return {};
    // The old price comes from the catalogue and the new one is derived from it, so a change of
    // the catalogue price carries through. With `off` at 10, a plan of 400 euros would show 400
    // and 390.
    QJsonObject out{{"name", plan->name}, {"original_price", plan->priceEuros()}, {"new_price", plan->priceEuros() - off}};
    // A plan without a billing interval leaves the key out and does not send an empty string.
    if (const QString interval = plan->billingInterval(); !interval.isEmpty()) out.insert("billing_interval", interval);
    return out;
}

// A post the gym publishes, written by its owner.
Post gymPost(const char* id, const char* type, const char* content, QStringList images, QStringList hashtags, int likes,
             qint64 minutesAgo) {
    // The scope is fixed to local, which also ties the post to g1. Posts of the Torino gym cannot
    // use this helper and set the same flags themselves.
    Post p = makePost(id, kGym, "local", content, std::move(images), std::move(hashtags), likes, minutesAgo);
    p.postType = QString::fromLatin1(type);
    p.postedAsGym = true;
    // The gym is the visible author, while the owner's account is recorded as the one behind the
    // post, just as the create route does.
    p.realAuthorId = kOwnerId;
    return p;
}

QJsonObject preview(const char* type, const char* title, const char* subtitle, const char* icon) {
    return {{"type", type}, {"title", QString::fromUtf8(title)}, {"subtitle", QString::fromUtf8(subtitle)}, {"icon", icon}};
}

QList<Post> demoPosts() {
    // Read once, so the expiry times below all count from the same instant. The age of each post
    // is taken by makePost from its own reading of the clock.
    const QDateTime now = core::currentDateTimeUtc();
    // The order of the appends does not decide the order of the feed, since demoState sorts the
    // list afterwards. It matters only where `posts.last()` changes the post just added.
    QList<Post> posts;

    // The showcase: the gym's pinned banners.
    Post functional = gymPost("p-101", "news",
                              "Nuova area functional\nRig, kettlebell, slitte e corde: passate a provarla, lo staff vi "
                              "aspetta per una prova guidata!",
                              {"feed-functional-1.jpg", "feed-functional-2.jpg"}, {"functional", "novità"}, 64, 95);
    functional.pinned = true;
    // A banner with headline, subhead and button but no offer and no expiry: the plain news case
    // beside the promotions that follow.
    functional.extra = {{"banner_headline", "Nuova area functional"},
                        {"banner_subhead", "Prova guidata gratuita con lo staff"},
                        {"banner_cta_label", "Scopri la palestra"},
                        {"banner_cta_target", "movarafit://gym/me"}};
    posts.append(functional);

    // The underscore is there because `friend` is a C++ keyword.
    Post friend_ = gymPost("p-130", "promo",
                           "Porta un amico: 2 settimane gratis\nFino a domani il tuo amico si allena con te senza "
                           "pagare. Prenota la prova in reception o dall'app.",
                           {"feed-promo-amico.jpg"}, {"promo"}, 37, 240);
    friend_.pinned = true;
    // It runs out in 20 hours, in keeping with the text's "until tomorrow". The lock reason is an
    // explicit null here, "redeemed" on p-131 and missing altogether on p-142, so clients meet all
    // three forms.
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
    // The prices are written out and not computed: 270 less 30% (81) is 189. The post's text
    // repeats both numbers, so discount, prices and text have to change together.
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
    // 23 base participants against a limit of 40 give an event with plenty of room; p-139 and
    // p-132 cover the nearly full and the full one.
    openDay.maxParticipants = 40;
    openDay.baseParticipants = 23;
    openDay.extra = {{"event_title", "Open day Movara"},
                     {"event_date", dayFromNow(5)},
                     {"event_time", "10:00"},
                     {"event_location", "Movara Fitness Milano, sala corsi"},
                     {"banner_cta_target", "movarafit://event/self"}};
    posts.append(openDay);

    // Built with makePost because a trainer publishes it under his own name. The type and the pin
    // that make it part of the showcase are therefore set by hand.
    Post kettlebell = makePost("p-139", kMarco, "local",
                               "Kettlebell clinic\nSabato mattina un'ora di tecnica su swing, clean e snatch. Porto io i "
                               "kettlebell da 8 a 24 kg.",
                               {"feed-kettlebell.jpg"}, {"kettlebell"}, 21, 700);
    kettlebell.postType = QStringLiteral("event");
    kettlebell.pinned = true;
    // Nine base participants out of ten: the edge case with a single place left, for trying out
    // both a successful join and the refusal after it.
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
    // Unlike the banners above, this one has no `banner_` fields at all, so it has to be presented
    // from its text, its image and its offer.
    monthly.pinned = true;
    // It expires in 2 days, 5 hours and 10 minutes. The price is 59 less 20%, which is 47.2, so a
    // client also has to show a price with cents that is not a whole number of euros.
    monthly.extra = {{"expires_at", now.addSecs(2 * 86400 + 5 * 3600 + 600).toString(Qt::ISODate)},
                     {"offer", QJsonObject{{"id", "of-41"}, {"offer_id", "of-41"}, {"title", "Mensile open -20%"}, {"viewer_locked_reason", QJsonValue()},
                                           {"discount_type", "percent"}, {"discount_value", 20}, {"discount_duration_months", 2},
                                           {"coupon_code", "MOVARA20"}, {"offer_target", "plan"}, {"first_time_only", false},
                                           {"plan", QJsonObject{{"name", "Mensile Open"}, {"original_price", 59}, {"new_price", 47.2},
                                                                {"currency", "eur"}, {"billing_interval", "month"}}}}}};
    posts.append(monthly);

    // Both prices are passed in and nothing checks them against the offer's discount. Whoever
    // changes the percentage has to recompute each pair.
    const auto offering = [](const char* title, double before, double after, const char* interval) {
        return QJsonObject{{"title", QString::fromUtf8(title)}, {"original_price", before}, {"new_price", after}, {"interval", interval}};
    };
    Post packs = gymPost("p-142", "promo",
                         "Personal e nutrizione -15%\nPer chi inizia un percorso: il primo pacchetto con Marco o con "
                         "Francesca costa il 15% in meno.",
                         {"feed-promo-personal.jpg"}, {"personal"}, 9, 320);
    packs.pinned = true;
    // The prices follow the 15%: 450 becomes 382.5, 79 becomes 67.15, 240 becomes 204 and 60
    // becomes 51. The last offering has an empty title and interval, sent as empty strings, to
    // cover incomplete data.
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
    // An amount and not a percentage: 10 euros off both parts, so the single session goes from 45
    // to 35, while the plan's price is derived from the catalogue. There is no expiry, and the
    // lock reason is "first_time".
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
    // This changes the post appended just above, so the two statements must stay together. The map
    // ties the username in the text to a user id, and insightsOf counts its entries as mentions,
    // here one.
    posts.last().extra = {{"mentions", QJsonObject{{"marco_pt", kMarco.id}}}};

    Post fullBody = makePost("p-134", kMarco, "local",
                             "Vi lascio la scheda full body che uso con chi riparte dopo l'estate: tre giri, 45 minuti, "
                             "niente macchinari strani. Salvatela e fatemi sapere! #fullbody",
                             {}, {"fullbody"}, 33, 260);
    // The source fields and the preview describe the attachment on the card, while `attachedPlan`
    // below is the plan itself. The subtitle's 5 exercises and 45 minutes are typed by hand and
    // have to match it.
    fullBody.extra = {{"source_type", "workout"},
                      {"source_id", "w-full-body-marco"},
                      {"source_preview", preview("workout", "Full body 45'", "5 esercizi · 45 min", "fitness_center")}};
    // The preview route returns this object with a `kind` added, and saving it puts a copy with a
    // new id among the viewer's workouts. What is missing here is missing from their copy too.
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
    // A video post carries the name of its clip and no images. It sits in the ordinary feed and is
    // separate from the clips of demoReels.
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
    // A promotion by a trainer, neither pinned nor in the gym's name, with an expiry but no
    // `offer`. It takes its place in the feed by age, among the ordinary posts.
    trainerPromo.postType = QStringLiteral("promo");
    trainerPromo.extra = {{"expires_at", now.addSecs(4 * 86400 + 2 * 3600).toString(Qt::ISODate)}};
    posts.append(trainerPromo);

    posts.append(makePost("p-104", kSara, "local", "Spinning delle 7:00 domani: chi c'è? Porto la playlist anni '90 🎧",
                          {}, {"spinning"}, 12, 410));

    Post split = makePost("p-135", kGiulia, "local",
                          "Dopo tre mesi con questo split da 4 giorni mi trovo benissimo: spinta, tirata, gambe e un giorno "
                          "di richiamo. Se vi serve copiatelo!",
                          {}, {"split"}, 19, 520);
    // The same arrangement as the workout of p-134, with "split" as the type, which makes the save
    // route put the copy among the viewer's splits and mark it inactive.
    split.extra = {{"source_type", "split"},
                   {"source_id", "cs-split-giulia"},
                   {"source_preview", preview("split", "Split 4 giorni", "4 allenamenti a settimana", "calendar_view_week")}};
    // A split is titled by `name` where a workout uses `title`, the same difference the create
    // route makes. The four days use three workouts, since "w-push" comes back on Saturday, so
    // `days_per_week` counts days and not workouts.
    split.attachedPlan = QJsonObject{{"name", "Split 4 giorni"},
                                     {"days_per_week", 4},
                                     {"schedule", QJsonObject{{"lunedi", "w-push"}, {"martedi", "w-pull"}, {"giovedi", "w-legs"}, {"sabato", "w-push"}}}};
    posts.append(split);

    Post workshop = gymPost("p-132", "event",
                            "Workshop di mobilità con la fisioterapista: anche, spalle e colonna. Posti limitati!", {},
                            {"mobilità"}, 26, 900);
    // The limit and the base count are equal, which makes this the event that is full from the
    // start.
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
    // A type and a source id but neither a preview nor a plan. The attachment preview answers 404
    // for this post, and saving it is confirmed with the type alone.
    diet.extra = {{"source_type", "diet"}, {"source_id", "diet-francesca-mattina"}};
    posts.append(diet);

    posts.append(makePost("p-105", kLuca, "local",
                          "Meal prep della domenica: pollo al limone, riso basmati e verdure grigliate per cinque "
                          "giorni. Un'ora di lavoro e la settimana è sistemata. #mealprep",
                          {"feed-mealprep-1.jpg", "feed-mealprep-2.jpg", "feed-mealprep-3.jpg"},
                          {"mealprep", "alimentazione"}, 57, 1440));

    Post squatMonth = gymPost("p-133", "quest", "30 giorni di squat: ogni giorno una serie in più. Chi arriva in fondo?",
                              {}, {"sfida"}, 31, 1500);
    // Pinned like the banners but without a headline. It borrows `event_title` from the events and
    // adds a deadline 30 days ahead, in line with the challenge in its text.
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
    // It applies to the lost bottle of p-110, appended just above, and is the only seeded post
    // with sharing switched off. Another append in between would move the setting to the wrong
    // post.
    posts.last().shareable = false;
    posts.append(makePost("p-111", kGiulia, "local",
                          "Pilates del mercoledì con Chiara: la schiena ringrazia. Consigliatissimo a chi passa le "
                          "giornate alla scrivania. #pilates",
                          {"feed-pilates.jpg"}, {"pilates"}, 22, 4600));
    // A notice of the gym with the ordinary type "text" and no pin, so it ages down the feed like
    // a member's post.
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
        // Rows hold plain pointers to literals and to the shared author constants, so the table
        // copies no strings. An empty tag stands for a post without hashtags.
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
    // The series starts behind p-123, which is 19900 minutes old, and goes back 1300 minutes per
    // row. The fourteenth post is thus 21000 + 13 × 1300 = 37900 minutes old, about 26 days, and
    // sorting leaves the table's order intact.
    qint64 olderAgo = 21000;
    for (const Older& o : older) {
        // An empty tag must give an empty list; passing it on would give a list with one empty
        // hashtag.
        posts.append(makePost(o.id, *o.author, "local", o.content, {}, *o.tag ? QStringList{QString::fromLatin1(o.tag)} : QStringList(),
                              o.likes, olderAgo));
        olderAgo += 1300;
    }

    // An event of the gym starting in a few minutes: its card counts down to it.
    Post rower = makePost("p-140", kMarco, "local",
                          "Sfida al rematore tra pochi minuti in area cardio: 500 metri, vince il tempo migliore. Venite a tifare!",
                          {}, {"sfida", "cardio"}, 7, 25);
    // Not pinned, so in spite of being the newest of the local posts it comes after the whole
    // showcase once the feed is sorted.
    rower.postType = QStringLiteral("event");
    rower.maxParticipants = 12;
    rower.baseParticipants = 8;
    // Date and time are both taken from this one value, so a start that falls after midnight gets
    // the next day's date. The format drops the seconds, so the countdown may begin up to a minute
    // short of nine.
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
    // The flags gymPost would set are set here by hand, since that helper publishes only for the
    // Milan gym and only locally. The gym id is already g2, from the global scope and the Torino
    // author.
    torino.postedAsGym = true;
    torino.realAuthorId = kOwnerId;
    posts.append(torino);
    posts.append(makePost("p-203", kElena, "global", "Domenica di meal prep anche a Torino 🥦", {"feed-mealprep-4.jpg"},
                          {"mealprep"}, 45, 5900));
    // The Torino gym's own feed: for its members only.
    Post members = makePost("p-204", kTorino, "local", "Soci di Torino: sabato sala pesi chiusa per manutenzione, vi aspettiamo domenica!",
                            {}, {"avvisi"}, 12, 900);
    // makePost gave this post g1 because its scope is local. Without the correction it would count
    // as a post of the wrong gym.
    members.gymId = QStringLiteral("g2");
    members.postedAsGym = true;
    members.realAuthorId = kOwnerId;
    posts.append(members);
    // The list is returned unsorted, with pinned and ordinary posts mixed; whoever uses it has to
    // call sortFeed.
    return posts;
}

// The video feed: 25 short upright clips (made at run time) by the gym's people.
QList<Post> demoReels() {
    // Local to the function, like the table of older posts: a clip needs only these four values,
    // and its id, video name and age follow from its position.
    struct Reel {
        const Author* author;
        const char* caption;
        const char* tag;
        int likes;
    };
    // The order of the rows is part of the data. Row 1 becomes p-301 with clip reel-01, and
    // demoState comments on p-301 and p-302 by id, so a new row belongs at the end.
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
    // Ages start at 35 minutes and grow by 97 per row, up to 35 + 24 × 97 = 2363 for the last,
    // about 39 hours. The clips thus come out newest first, which matters because demoState does
    // not sort them.
    qint64 ago = 35;
    for (const Reel& r : reels) {
        // The array has to be a named variable so that its characters are still there while
        // makePost copies them. The ids run from p-301 to p-325.
        const QByteArray id = "p-" + QByteArray::number(300 + n);
        // Elena's clips are global and so get gym g2; those of the other authors, the gym's own
        // included, are local to g1.
        Post p = makePost(id.constData(), *r.author, r.author->id == kElena.id ? "global" : "local", r.caption, {},
                          {QString::fromUtf8(r.tag)}, r.likes, ago);
        p.postType = QStringLiteral("video");
        // The number is padded to two digits with a zero, so the names run from reel-01 to
        // reel-25.
        p.videoName = QStringLiteral("reel-%1").arg(n, 2, 10, QLatin1Char('0'));
        // Clips of the gym get the same two marks as its posts, with the owner as the account
        // behind them.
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

// Returns the new comment's id so that a reply can name it as its parent; a parent of 0 means a
// top-level comment. The post id is not checked, so a mistyped one would store a comment under a
// post that does not exist.
qint64 addComment(CommunityState& s, const QString& postId, const Author& a, const char* text, qint64 minutesAgo,
                  int likes, qint64 parentId = 0) {
    Comment c;
    // Ids follow the order of the calls, so adding a seeded comment in the middle shifts the ids
    // of those after it.
    c.id = s.nextComment++;
    c.authorId = a.id;
    c.username = a.username;
    c.name = a.name;
    c.avatar = a.avatar;
    c.role = a.role;
    // Only a comment in a gym's name carries a gym id, and it is the gym author's own id.
    if (a.role == QLatin1String("gym")) c.gymId = a.id;
    c.content = QString::fromUtf8(text);
    c.createdAt = stampMinutesAgo(minutesAgo);
    c.likeCount = likes;
    c.parentId = parentId;
    // The first comment on a post creates its list; later ones go to the end, in the order of the
    // calls and not by their time.
    s.comments[postId].append(c);
    return c.id;
}

// Pinned posts first, then the newest first; new posts go on top of the unpinned ones.
void sortFeed(QList<Post>& posts) {
    // A stable sort keeps posts with equal pin and time in their present order, so a post put at
    // the front by the create route stays ahead of one with the same time.
    std::stable_sort(posts.begin(), posts.end(), [](const Post& a, const Post& b) {
        // The pin outweighs any age: p-140, 25 minutes old, comes after the pinned posts, which
        // among themselves run p-101 (95 minutes), p-141 (150), p-130 (240) and so on.
        if (a.pinned != b.pinned) return a.pinned;
        return a.createdAt > b.createdAt;
    });
}

StatePtr demoState() {
    auto s = std::make_shared<CommunityState>();
    s->posts = demoPosts();
    // Sorted once here; afterwards the routes that add a post or change a pin have to sort again
    // themselves.
    sortFeed(s->posts);
    // The id is kept for Giulia's reply on the next line. Comments must be younger than their
    // post: p-102 is 180 minutes old, and its comments run from 170 down to 60.
    const qint64 marcoOn102 = addComment(*s, "p-102", kMarco, "Grandissima Giulia! Prossimo obiettivo 90 🔥", 170, 6);
    addComment(*s, "p-102", kGiulia, "Grazie coach! Giovedì si riprova @marco_pt", 160, 2, marcoOn102);
    addComment(*s, "p-102", kSara, "Che forza!!", 150, 2);
    addComment(*s, "p-102", kLuca, "Complimenti, tecnica pulitissima", 120, 1);
    addComment(*s, "p-102", kFrancesca, "💪🔥", 90, 3);
    addComment(*s, "p-102", kGym, "Lo staff è fiero di te! Ti aspettiamo al prossimo test dei massimali", 60, 5);
    // Both answers below name this comment as their parent, Luca's too, so the seeded threads are
    // one level deep and have no replies to replies.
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
    // Times are in minutes here too: the post is 14500 minutes old, so these two comments came 100
    // and 200 minutes after it.
    addComment(*s, "p-120", kMarco, "Meritatissimo, due anni di lavoro costante", 14400, 11);
    addComment(*s, "p-120", kGiulia, "Mitico Luca 💪", 14300, 4);
    // The demo client likes and saves a few posts and follows her friend Sara.
    const QString giulia = kGiulia.id;
    // Likes are filed under the post and saves under the user, so the two loops index in opposite
    // ways. These likes are real entries in the state, unlike the base counts of the posts.
    for (const char* id : {"p-103", "p-106", "p-108", "p-120"}) s->likes[QString::fromLatin1(id)].insert(giulia);
    for (const char* id : {"p-103", "p-105"}) s->saved[giulia].insert(QString::fromLatin1(id));
    // The video feed; the demo client keeps twenty of its clips among her saved posts (two pages).
    s->reels = demoReels();
    // The clips must be in the state before this loop, and there must be at least 20 of them,
    // since `at` does not accept an index past the end. With the two posts above, Giulia has 22
    // saved items.
    for (int i = 0; i < 20; ++i) s->saved[giulia].insert(s->reels.at(i).id);
    // These ids come from the position of the clips in demoReels. p-301 is 35 minutes old and
    // p-302 is 132, so the comments of 30, 25 and 120 minutes ago fall after them.
    addComment(*s, "p-301", kMarco, "Ottimo ritmo Sara, domani lo propongo al corso", 30, 4);
    addComment(*s, "p-301", kGiulia, "Mi hai distrutta solo a guardarlo 😅", 25, 2);
    addComment(*s, "p-302", kLuca, "Finalmente ho capito dove sbagliavo", 120, 3);
    // The follow goes one way: Sara does not follow back, and Giulia follows nobody else, so
    // `is_following` is true for one person in her lists.
    s->follows[giulia] = {kSara.id};
    return s;
}

}  // namespace fake::community_demo
