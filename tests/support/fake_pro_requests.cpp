/*
 * Answers the demo trainer's requests from one in-memory state, built when the routes are
 * registered and shared by the handlers through a shared pointer. Answering a plan change or
 * removing a client takes the row out of that state, so later list calls no longer return it and a
 * repeat gets 404. Rotating the invite code changes what the next link call returns. The
 * commissions stand apart: they come from a fixed table that the other routes do not touch.
 */
#include "support/fake_pro_requests.h"

#include "core/wall_clock.h"
#include "support/fake_backend.h"
#include "support/fake_gym.h"

#include <QDateTime>
#include <QJsonArray>
#include <memory>

namespace fake {

namespace pro_requests {

const QString kProRequestsTrainer = QStringLiteral("demo.trainer");

// The account pointer is tested before the username is read, so a call without an account counts
// as not being the trainer.
bool isProRequestsTrainer(const GymCall& call) { return call.account && call.account->username == kProRequestsTrainer; }

QJsonObject changeItem(const char* name, const char* reason) {
    return QJsonObject{{"exercise_name", QString::fromUtf8(name)}, {"reason", QString::fromUtf8(reason)}};
}

// The route handlers hold this state together, so it lives as long as one of them does. A second
// registration would build a fresh one with its own lists and code.
struct ProRequestsState {
    QList<QJsonObject> changeRequests;
    QString code = QStringLiteral("LUCA-7Q2F");
    int rotations = 0;
    QList<QJsonObject> joined;

    ProRequestsState() {
        // The clock is read once here, so the dates of the rows are fixed at registration and do
        // not move with later calls.
        const QDateTime now = core::currentDateTimeUtc();
        const auto ago = [&](int days) { return now.addDays(-days).toString(Qt::ISODate); };
        // The ids are JSON numbers, while the respond route compares them as text. Message and
        // items can each be empty: the first request has items but no message, the second a
        // message but no items.
        changeRequests = {
            QJsonObject{{"id", 101}, {"client_name", "Giulia Conti"}, {"target_type", "workout"}, {"target_title", "Forza A — parte alta"},
                        {"message", ""},
                        {"items", QJsonArray{changeItem("Panca piana", "Mi fa male la spalla destra oltre i 60 kg"),
                                             changeItem("Lat machine", "")}},
                        {"created_at", ago(1)}},
            QJsonObject{{"id", 102}, {"client_name", "Marco Bianchi"}, {"target_type", "split"}, {"target_title", "Split 4 giorni"},
                        {"message", QString::fromUtf8("Il giovedì lavoro fino a tardi: si può spostare la sessione gambe al sabato?")},
                        {"items", QJsonArray{}}, {"created_at", ago(2)}},
            QJsonObject{{"id", 103}, {"client_name", "Sara Greco"}, {"target_type", "workout"}, {"target_title", "Gambe e glutei"},
                        {"message", QString::fromUtf8("In palestra la pressa è spesso occupata all'ora in cui vengo.")},
                        {"items", QJsonArray{changeItem("Leg press", "Sempre occupata"), changeItem("Affondi bulgari", "Perdo l'equilibrio"),
                                             changeItem("Hip thrust", ""), changeItem("Leg curl", "Crampi al polpaccio"),
                                             changeItem("Calf raise", "")}},
                        {"created_at", ago(4)}},
        };
        // The rows do not all carry the same keys: the second has no name or picture, and the
        // third has no username and a date without a time in since.
        joined = {
            QJsonObject{{"client_id", "inv-c1"}, {"name", "Elena Martini"}, {"username", "elena.m"}, {"picture", ""},
                        {"since", now.addDays(-12).toString(Qt::ISODate)}},
            QJsonObject{{"client_id", "inv-c2"}, {"username", "davide.rossi"}, {"since", now.addDays(-30).toString(Qt::ISODate)}},
            QJsonObject{{"client_id", "inv-c3"}, {"name", "Chiara Fontana"}, {"picture", "/storage/v1/object/public/avatars/demo/chiara.jpg"},
                        {"since", now.addDays(-45).date().toString(Qt::ISODate)}},
        };
    }

    QJsonObject link() const {
        const QString url = QStringLiteral("https://movara.fit/i/") + code;
        const QString android = QStringLiteral("https://play.google.com/store/apps/details?id=fit.movara.app&referrer=invite%3D") + code;
        const QString ios = QStringLiteral("https://apps.apple.com/it/app/movara-fit/id6450000000?ct=") + code;
        return QJsonObject{{"url", url}, {"android_url", android}, {"ios_url", ios}, {"code", code}};
    }
};

// The commissions of one period: the gym takes 12 % of what the trainer earns.
QJsonObject commissionsFor(const QString& period) {
    struct Figures {
        const char* period;
        double appt;
        int apptCount;
        double sub;
        int subCount;
    };
    static const Figures figures[] = {{"month", 540, 12, 240, 3}, {"last_month", 765, 17, 320, 4},
                                      {"year", 6930, 154, 2880, 36}, {"all", 11245, 250, 4160, 52}};
    for (const Figures& f : figures) {
        if (period != QLatin1String(f.period)) continue;
        const double total = f.appt + f.sub;
        // The due amount is rounded to cents: total times 12 is the share in hundredths, rounded
        // to a whole number and divided by 100. For the month, 540 + 240 = 780 and 780 * 12 =
        // 9360, so 93.6 is due.
        return QJsonObject{{"commission_rate", 12}, {"commission_due", qRound(total * 12.0) / 100.0}, {"total_revenue", total},
                           {"appt_revenue", f.appt}, {"appt_count", f.apptCount}, {"sub_revenue", f.sub}, {"sub_count", f.subCount}};
    }
    // An empty object marks an unknown period; the route turns it into a 422.
    return QJsonObject{};
}

}  // namespace pro_requests

void addProRequestsDemoRoutes(FakeGym& gym) {
    using namespace pro_requests;
    const auto state = std::make_shared<ProRequestsState>();
    gym.route("GET", "/api/trainer/plan-change-requests", [state](const GymCall& call) {
        QJsonArray out;
        // Without status=pending, or for another account, the answer is an empty list and not an
        // error.
        if (isProRequestsTrainer(call) && call.request.queryValue(QStringLiteral("status")).value_or(QString()) == QLatin1String("pending"))
            for (const QJsonObject& r : state->changeRequests) out.append(r);
        return Reply::json(out);
    });
    gym.route("POST", "/api/trainer/plan-change-requests/:id/respond", [state](const GymCall& call) {
        const QJsonObject body = call.request.jsonObject();
        const QString decision = body.value("decision").toString();
        // A missing decision reads as an empty string and is refused here too, before a request is
        // taken from the list.
        if (decision != QLatin1String("approved") && decision != QLatin1String("rejected"))
            return Reply::detail(422, QStringLiteral("Decisione non valida"));
        for (qsizetype i = 0; i < state->changeRequests.size(); ++i) {
            if (QString::number(state->changeRequests.at(i).value("id").toInteger()) != call.param("id")) continue;
            // takeAt removes the request as it is answered; the loop returns straight after, so
            // the shifted indexes are not used.
            QJsonObject answered = state->changeRequests.takeAt(i);
            answered.insert("status", decision);
            if (body.contains("response_message")) answered.insert("response_message", body.value("response_message"));
            return Reply::json(answered);
        }
        return Reply::detail(404, QStringLiteral("Richiesta non trovata"));
    });
    gym.route("GET", "/api/trainer/invite-link", [state](const GymCall& call) {
        if (!isProRequestsTrainer(call)) return Reply::detail(403, QStringLiteral("Solo per i trainer"));
        return Reply::json(state->link());
    });
    gym.route("POST", "/api/trainer/invite-link/rotate", [state](const GymCall& call) {
        if (!isProRequestsTrainer(call)) return Reply::detail(403, QStringLiteral("Solo per i trainer"));
        static const char* codes[] = {"LUCA-K8M3", "LUCA-P4T9", "LUCA-Z2W6"};
        // The old count is used before the increment: the first rotation takes entry 0, the third
        // entry 2 and the fourth wraps to entry 0. The starting code is not in the array, so it
        // does not come back.
        state->code = QString::fromLatin1(codes[state->rotations++ % 3]);
        return Reply::json(state->link());
    });
    gym.route("GET", "/api/trainer/invite-link/clients", [state](const GymCall& call) {
        QJsonArray out;
        if (isProRequestsTrainer(call))
            for (const QJsonObject& c : state->joined) out.append(c);
        return Reply::json(out);
    });
    gym.route("DELETE", "/api/trainer/invite-link/clients/:clientId", [state](const GymCall& call) {
        for (qsizetype i = 0; i < state->joined.size(); ++i) {
            if (state->joined.at(i).value("client_id").toString() != call.param("clientId")) continue;
            state->joined.removeAt(i);
            return Reply::json(QJsonObject{{"status", "removed"}});
        }
        return Reply::detail(404, QStringLiteral("Cliente non trovato"));
    });
    gym.route("GET", "/api/trainer/my-commissions", [](const GymCall& call) {
        // Other accounts get an empty object in a normal reply here, unlike the 403 of the invite
        // link routes.
        if (!isProRequestsTrainer(call)) return Reply::json(QJsonObject{});
        const QString period = call.request.queryValue(QStringLiteral("period")).value_or(QStringLiteral("month"));
        const QJsonObject figures = commissionsFor(period);
        if (figures.isEmpty()) return Reply::detail(422, QStringLiteral("Periodo non valido"));
        return Reply::json(figures);
    });
}

}  // namespace fake
