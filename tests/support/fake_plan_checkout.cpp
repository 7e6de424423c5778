/*
 * Plays a hosted card checkout from the request for a link to the paid plan. The checkout route
 * checks the offering and stores a session, the page route shows it with its price, and the pay
 * route marks it paid and tells the catalogue's onPaid. The three routes share one store per gym,
 * which planCheckouts reads from outside through a registry keyed by the gym's address.
 * payPlanCheckoutPage presses the button over real HTTP, so the routes must be registered and the
 * server reachable first.
 */
#include "support/fake_plan_checkout.h"

#include "support/fake_gym.h"
#include "support/test_util.h"

#include <QHash>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <memory>

namespace fake {

namespace {

struct CheckoutStore {
    QList<PlanCheckoutSession> sessions;
    int next = 1;
    // The pointer leads into the list and holds until the next session is appended, so use it
    // within the request that asked for it.
    PlanCheckoutSession* find(const QString& id) {
        for (PlanCheckoutSession& s : sessions)
            if (s.id == id) return &s;
        return nullptr;
    }
};

QHash<const FakeGym*, std::shared_ptr<CheckoutStore>>& checkoutStores() {
    // Kept to the very end of the process, as the gym's other demo states.
    static auto* stores = new QHash<const FakeGym*, std::shared_ptr<CheckoutStore>>;
    return *stores;
}

// Title and text are escaped here, but form goes in as it is and must already be valid markup.
QByteArray page(const QString& title, const QString& text, const QByteArray& form = {}) {
    return "<!doctype html><html lang=\"it\"><meta charset=\"utf-8\"><title>Pagamento</title><h1>" + title.toHtmlEscaped().toUtf8() +
           "</h1><p>" + text.toHtmlEscaped().toUtf8() + "</p>" + form + "</html>";
}

}  // namespace

void addPlanCheckoutRoutes(FakeGym& gym, PlanCheckoutCatalogue catalogue) {
    auto store = std::make_shared<CheckoutStore>();
    // Inserting replaces an earlier store under the same address, so a gym registered again starts
    // with no sessions.
    checkoutStores().insert(&gym, store);
    gym.route("POST", "/api/client/trainer-subscriptions/checkout", [store, catalogue](const GymCall& call) {
        const QString offering = call.request.jsonObject().value(QLatin1String("offering_id")).toString();
        if (offering.isEmpty()) return Reply::detail(422, QStringLiteral("offering_id obbligatorio"));
        // offering is called without a check and must be set. running and onPaid may be left
        // empty: then no plan counts as running, and a payment is just recorded on the session.
        if (catalogue.offering(offering).isEmpty()) return Reply::detail(404, QStringLiteral("Piano non trovato"));
        const QString viewer = call.account ? call.account->userId : QString();
        if (catalogue.running && catalogue.running(viewer, offering))
            return Reply::detail(409, QStringLiteral("Hai già questo piano attivo"));
        // The number is taken after the checks have passed, so refused requests leave no gaps: the
        // first session is "cs_plan_1", the next "cs_plan_2".
        PlanCheckoutSession s{QStringLiteral("cs_plan_%1").arg(store->next++), viewer, offering, 0};
        store->sessions.append(s);
        // The link reuses the host and port the caller reached the server at, so it leads back to
        // this same server. The fallback has no port.
        const QString host = QString::fromLatin1(call.request.header("host").value_or("127.0.0.1"));
        return Reply::json(QJsonObject{{"checkout_url", QStringLiteral("http://%1/demo/plan-checkout/%2").arg(host, s.id)},
                                       {"session_id", s.id}});
    });
    gym.route(
        "GET", "/demo/plan-checkout/:sid",
        [store, catalogue](const GymCall& call) {
            const PlanCheckoutSession* s = store->find(call.param("sid"));
            if (!s) return Reply::text(page(QStringLiteral("Link non valido"), QString()), 404, "text/html; charset=utf-8");
            const QJsonObject o = catalogue.offering(s->offeringId);
            // Written the Italian way: 49.9 becomes "49,90 €".
            const QString price =
                QString::number(o.value(QLatin1String("price")).toDouble(), 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')) +
                QString::fromUtf8(" €");
            if (s->payments > 0)
                return Reply::text(page(o.value(QLatin1String("title")).toString(), QStringLiteral("Pagamento completato.")), 200,
                                   "text/html; charset=utf-8");
            return Reply::text(page(o.value(QLatin1String("title")).toString(), price,
                                    "<form method=\"post\" action=\"/demo/plan-checkout/" + s->id.toUtf8() +
                                        "/pay\"><button type=\"submit\">Paga</button></form>"),
                               200, "text/html; charset=utf-8");
        },
        GymAccess::open);
    gym.route(
        "POST", "/demo/plan-checkout/:sid/pay",
        [store, catalogue](const GymCall& call) {
            PlanCheckoutSession* s = store->find(call.param("sid"));
            if (!s) return Reply::text(page(QStringLiteral("Link non valido"), QString()), 404, "text/html; charset=utf-8");
            // A page paid already takes nothing more.
            if (s->payments == 0) {
                // Set before the callback runs, so onPaid receives a session that already counts
                // as paid. A second press skips this block and gets the same thank-you page with
                // status 200.
                s->payments = 1;
                if (catalogue.onPaid) catalogue.onPaid(*s);
            }
            return Reply::text(page(QStringLiteral("Grazie"), QStringLiteral("Pagamento completato.")), 200, "text/html; charset=utf-8");
        },
        GymAccess::open);
}

QList<PlanCheckoutSession> planCheckouts(const FakeGym& gym) {
    // A gym without these routes gives a null store here, hence an empty list. The lookup adds
    // nothing to the registry.
    const std::shared_ptr<CheckoutStore> store = checkoutStores().value(&gym);
    return store ? store->sessions : QList<PlanCheckoutSession>{};
}

int payPlanCheckoutPage(const QString& checkoutUrl) {
    QNetworkAccessManager net;
    QNetworkRequest request(QUrl(checkoutUrl + QStringLiteral("/pay")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    QNetworkReply* reply = net.post(request, QByteArray());
    const bool done = testsupport::waitUntil([reply] { return reply->isFinished(); });
    // Without a finished reply the status stays 0. The reply is then aborted and deleted while its
    // network manager still exists.
    const int status = done ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
    reply->abort();
    delete reply;
    return status;
}

}  // namespace fake
