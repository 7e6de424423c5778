// The actions the AI coach proposes, run against the fake backend: what
// confirming each kind sends, the outcome and the audit record it leaves,
// that dismissing sends nothing, that failures keep the action pending with
// their text, that messages left in the offline queue are "In coda" until
// they leave or are refused, and that a role never runs a kind outside its
// rights.

#include "providers/coach_chat_notifier.h"

#include "providers/session_providers.h"
#include "services/sync_queue.h"
#include "support/fake_coach.h"
#include "support/fake_connectivity.h"
#include "support/fake_gym.h"
#include "support/session_test.h"
#include "support/test_util.h"

#include <QJsonArray>
#include <QJsonDocument>

using testsupport::run;
using testsupport::waitUntil;

namespace {

// The client id expected as receiver of the proposed single message.
const QString kGiulia = QStringLiteral("3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01");

// Signs in a demo account, has the fake coach propose an action and hands back the index of the
// reply that holds it. Tests then confirm or dismiss by that index and the action's position
// within the reply.
class CoachActionsTest : public testsupport::SessionTest {
protected:
    // The assertion ends only this helper when sign-in fails; the calling test goes on and fails
    // at its later checks.
    void signInAs(const char* username) { ASSERT_TRUE(session->signIn(QString::fromLatin1(username))); }
    CoachChatNotifier& coach() {
        std::shared_ptr<CoachChatNotifier> n = session->container().read(coachChatProvider);
        // Waits until the stored conversation is restored, since a restore that finished later
        // could change the message list and the indexes taken from it.
        EXPECT_TRUE(waitUntil([&] { return n->restoreFinished(); }));
        // The local pointer ends here, so the reference is valid only as long as the container
        // keeps the notifier.
        return *n;
    }
    // Asks for one action of a kind (or a custom one) and answers the index of the reply.
    int propose(const QString& type) {
        // The fake coach answers this prefix with its sample action of the named kind. The reply
        // is the last message once send has finished, hence size minus one.
        run(coach().send(QStringLiteral("#azione:") + type, std::nullopt, QStringLiteral("image/jpeg")));
        return int(coach().state().messages.size()) - 1;
    }
    int proposeAction(const QJsonObject& action) {
        // The scripted reply serves one chat request and carries the given action as it is, which
        // lets a test propose malformed or unknown actions.
        backend.script("POST", "/api/coach/chat", fake::Reply::json(QJsonObject{{"reply", "Ecco."}, {"actions", QJsonArray{action}}}), 1);
        run(coach().send(QStringLiteral("proposta"), std::nullopt, QStringLiteral("image/jpeg")));
        return int(coach().state().messages.size()) - 1;
    }
    QList<QJsonObject> audit() { return backend.gym().coach().auditLog(); }
    // The record can arrive after the confirmation has finished, so tests wait for it. Pass the
    // earlier size plus one when the log already has entries.
    bool waitForAudit(qsizetype n) { return waitUntil([&] { return audit().size() >= n; }); }
};

// What one kind sends and logs.
struct KindCase {
    const char* account;
    const char* type;
    const char* method;
    // Left empty when the path contains a lesson id, which is known only after the proposal; the
    // test then builds it.
    QString path;  // the request that does the work
    // May be null, in which case the body is not checked.
    std::function<void(const QJsonObject& body)> checkBody;
    // Empty when the text depends on the proposed date; the test then compares it separately.
    QString summary;
    int calls = 1;  // requests of that path one confirmation makes
};

}  // namespace

// Runs every kind through the same steps: propose, confirm, compare the request, the state and the
// audit record, then confirm again. Requests and records pile up over the cases, so each check is
// made against a count taken just before the confirmation.
TEST_F(CoachActionsTest, ConfirmingEachKindSendsItsRequestMarksItDoneAndLogsIt) {
    const QList<KindCase> cases{
        {"demo.trainer", "send_message", "POST", "/api/messages/send",
         [](const QJsonObject& b) {
             EXPECT_EQ(b.value("receiver_id").toString(), kGiulia);
             EXPECT_TRUE(b.value("content").toString().startsWith("Ciao Giulia!"));
             // Only its presence is checked, because the key's value is not known to the test.
             EXPECT_FALSE(b.value("idempotency_key").toString().isEmpty());
         },
         "Messaggio inviato a Giulia Rossi"},
        {"demo.trainer", "assign_workout", "POST", "/api/trainer/assign_workout",
         [this](const QJsonObject& b) {
             EXPECT_EQ(b.value("workout_id").toString(), "tw-001");
             EXPECT_EQ(b.value("date").toString(), clock.now().date().toString("yyyy-MM-dd"));  // today on the program's clock
         },
         "Scheda \"Forza base A\" assegnata a 3 clienti", 3},
        {"demo.trainer", "create_post", "POST", "/api/community/posts", nullptr, "Post pubblicato nella community"},
        {"demo.trainer", "schedule_lesson", "POST", "/api/schedule/lessons",
         [](const QJsonObject& b) {
             // QJsonObject returns its keys sorted, so this list is alphabetical. Comparing the
             // full list also rules out extra fields.
             EXPECT_EQ(b.keys(), (QStringList{"course_id", "date", "time", "trainer_id"}));
             EXPECT_EQ(b.value("time").toString(), "19:00");
         },
         QString()},
        {"demo.trainer", "cancel_lesson", "POST", QString(), [](const QJsonObject& b) { EXPECT_EQ(b, (QJsonObject{{"scope", "single"}})); },
         "Lezione annullata"},
        {"demo.trainer", "move_lesson", "PATCH", QString(),
         [](const QJsonObject& b) {
             EXPECT_EQ(b.value("notify"), QJsonValue(true));
             EXPECT_EQ(b.value("time").toString(), "18:30");
         },
         "Lezione spostata"},
        {"demo.owner", "create_offer", "POST", "/api/owner/offers",
         [](const QJsonObject& b) { EXPECT_EQ(b, fake::FakeCoach::actionOf("create_offer").value("offer_data").toObject()); },
         "Offerta \"Porta un amico a settembre\" creata"},
        {"demo.owner", "toggle_automation", "POST", "/api/owner/automated-messages/g1-auto-scadenza/toggle",
         [](const QJsonObject& b) { EXPECT_EQ(b, (QJsonObject{{"enabled", true}})); }, "Automazione attivata/disattivata"},
        {"demo.owner", "create_automation", "POST", "/api/owner/automated-messages",
         [](const QJsonObject& b) { EXPECT_EQ(b, fake::FakeCoach::actionOf("create_automation").value("template_data").toObject()); },
         "Automazione \"Bentornato dopo 3 settimane\" creata"},
    };
    QString account;
    for (const KindCase& tc : cases) {
        SCOPED_TRACE(tc.type);
        // The cases are grouped by account, so a new sign-in is needed only where the account
        // changes.
        if (account != QLatin1String(tc.account)) {
            account = QString::fromLatin1(tc.account);
            signInAs(tc.account);
        }
        const int m = propose(QString::fromLatin1(tc.type));
        // A copy taken before the confirmation; the lesson id and the date are read from it later.
        const QJsonObject action = *coach().state().messages.at(m).actions.at(0);
        QString path = tc.path;
        if (path.isEmpty() && QLatin1String(tc.type) == QLatin1String("cancel_lesson"))
            path = QString("/api/schedule/lessons/" + action.value("lesson_id").toString() + "/cancel");
        if (path.isEmpty() && QLatin1String(tc.type) == QLatin1String("move_lesson"))
            path = QString("/api/schedule/lessons/" + action.value("lesson_id").toString());
        const int before = backend.count(tc.method, path);
        const qsizetype audited = audit().size();
        // Counted after the proposal, so the confirmation alone can change it.
        const qsizetype messages = coach().state().messages.size();

        run(coach().confirmAction(m, 0));
        // One confirmation can make several requests: assigning the workout to three clients must
        // raise the count by 3. The assertion also guards the use of the last request below.
        ASSERT_EQ(backend.count(tc.method, path), before + tc.calls);
        // Only the last request's body is inspected; for the workout that is the third of the
        // three.
        if (tc.checkBody) tc.checkBody(backend.requests(tc.method, path).last().jsonObject());
        EXPECT_EQ(coach().state().messages.at(m).stateAt(0), coach_state::sent);
        EXPECT_EQ(coach().state().messages.size(), messages);  // success leaves no text
        // The busy mark has to be cleared on success too, not only after a failure.
        EXPECT_FALSE(coach().actionBusy(m, 0));

        ASSERT_TRUE(waitForAudit(audited + 1));
        const QJsonObject record = audit().last();
        EXPECT_EQ(record.value("action_type").toString(), QString::fromLatin1(tc.type));
        // An empty summary here means that the text is checked elsewhere, not that the record has
        // none.
        if (!tc.summary.isEmpty()) { EXPECT_EQ(record.value("summary").toString(), tc.summary); }
        if (QLatin1String(tc.type) == QLatin1String("assign_workout")) {
            EXPECT_EQ(record.value("target_kind").toString(), "workout");
            EXPECT_EQ(record.value("target_id").toString(), "tw-001");
            // Three clients make one audit record with a count of 3, not three records.
            EXPECT_EQ(record.value("target_count").toInt(), 3);
        }
        if (QLatin1String(tc.type) == QLatin1String("schedule_lesson")) {
            // The date comes from the proposal, so the expected text follows whatever day the fake
            // coach chose.
            EXPECT_EQ(record.value("summary").toString(), QString("Lezione programmata il " + action.value("date").toString()));
        }

        // Done is final: a second confirmation sends nothing.
        run(coach().confirmAction(m, 0));
        EXPECT_EQ(backend.count(tc.method, path), before + tc.calls);
    }
}

// Covers the three ways to save a proposed workout: as a new one, over an existing one, and as a
// new one under another title. The steps build on each other, since the second needs the folder
// that the first one creates.
TEST_F(CoachActionsTest, AWorkoutIsCreatedAndFiledInItsFolderOrReplacesTheChosenOne) {
    signInAs("demo.trainer");
    const int m = propose("create_workout");
    run(coach().confirmAction(m, 0));
    ASSERT_EQ(backend.count("POST", "/api/trainer/workouts"), 1);
    const QJsonObject sent = backend.requests("POST", "/api/trainer/workouts").last().jsonObject();
    // The whole workout object is compared, so the folder name must not slip into the request.
    EXPECT_EQ(sent, fake::FakeCoach::actionOf("create_workout").value("workout").toObject());
    // No folder "Veyla" yet: made first, then the workout is put in exactly that one.
    ASSERT_EQ(backend.count("POST", "/api/trainer/workout-folders"), 1);
    EXPECT_EQ(backend.requests("POST", "/api/trainer/workout-folders").last().jsonObject(), (QJsonObject{{"name", "Veyla"}}));
    const QList<fake::RecordedRequest> all = backend.requests();
    // The new workout's id is chosen by the backend, so the filing request is found by the start
    // and end of its path.
    const auto filed = std::find_if(all.begin(), all.end(), [](const fake::RecordedRequest& r) {
        return r.method == "POST" && r.path.startsWith("/api/trainer/workouts/") && r.path.endsWith("/folders");
    });
    // Stops the test before the iterator is dereferenced if no such request was sent.
    ASSERT_NE(filed, all.end());
    EXPECT_EQ(filed->jsonObject().value("folder_ids").toArray().size(), 1);
    EXPECT_EQ(coach().state().messages.at(m).stateAt(0), coach_state::sent);
    ASSERT_TRUE(waitForAudit(1));
    EXPECT_EQ(audit().last().value("summary").toString(), "Scheda \"Full body principiante\" creata");

    // Another proposal saved over an existing workout, its folder found whatever the case.
    QJsonObject again = fake::FakeCoach::actionOf("create_workout");
    // The folder was created as "Veyla"; the other spelling must lead to the same one.
    again.insert("folder_name", "VEYLA");
    const int m2 = proposeAction(again);
    // The third argument is a new title, empty here, and the fourth the workout to replace, which
    // turns the POST into a PUT on that id.
    run(coach().confirmAction(m2, 0, QString(), QStringLiteral("tw-001")));
    ASSERT_EQ(backend.count("PUT", "/api/trainer/workouts/tw-001"), 1);
    // Still 1 from the first part: no second folder was created.
    EXPECT_EQ(backend.count("POST", "/api/trainer/workout-folders"), 1);  // the existing one
    EXPECT_EQ(backend.count("POST", "/api/trainer/workouts/tw-001/folders"), 1);

    // Saved under a free name: only the title changes.
    const int m3 = proposeAction(fake::FakeCoach::actionOf("create_workout"));
    // The spaces around the title are deliberate: the name has to arrive trimmed.
    run(coach().confirmAction(m3, 0, QStringLiteral("  Full body principiante (2) ")));
    EXPECT_EQ(backend.requests("POST", "/api/trainer/workouts").last().jsonObject().value("title").toString(),
              "Full body principiante (2)");
}

// One confirmation goes to at most twenty people. Of 24 recipients the first 20 are tried, 3 are
// refused, and 17 are reported and logged. Total refusal and an empty list are the two limits
// checked after that.
TEST_F(CoachActionsTest, ABulkMessageReachesTheFirstTwentyCountsWhatFailedAndRecordsWhatWasSent) {
    signInAs("demo.owner");
    const int m = propose("send_bulk_message");  // 24 recipients
    const QJsonArray recipients = coach().state().messages.at(m).actions.at(0)->value("recipients").toArray();
    // More than twenty are needed here, or the limit would not be reached.
    ASSERT_EQ(recipients.size(), 24);
    // Three of the twenty are refused by the backend.
    backend.gym().route("POST", "/api/messages/send", [](const fake::GymCall& call) {
        const QString to = call.request.jsonObject().value("receiver_id").toString();
        // Matches recipients by the end of their id, so the three refusals fall on known people
        // whatever the order of sending.
        if (to.endsWith("043") || to.endsWith("050") || to.endsWith("057")) return fake::Reply::detail(403, "bloccato");
        return fake::Reply::json(QJsonObject{{"id", 1}, {"content", call.request.jsonObject().value("content")}});
    });
    run(coach().confirmAction(m, 0));
    const QList<fake::RecordedRequest> sends = backend.requests("POST", "/api/messages/send");
    // Refused attempts count as sends: the limit applies to people tried, and a refusal does not
    // bring in the twenty-first.
    ASSERT_EQ(sends.size(), 20);
    EXPECT_EQ(sends.first().jsonObject().value("receiver_id").toString(), recipients.at(0).toObject().value("id").toString());
    // Index 19 is the twentieth recipient. Together with the first, it shows that the front of the
    // list was used, in its order.
    EXPECT_EQ(sends.last().jsonObject().value("receiver_id").toString(), recipients.at(19).toObject().value("id").toString());
    EXPECT_EQ(coach().state().messages.at(m).stateAt(0), coach_state::sent);
    // A partial delivery counts as done, yet it leaves a text, unlike a full success.
    EXPECT_EQ(coach().state().messages.last().text, "Inviato a 17 su 20 destinatari — per gli altri riprova più tardi.");
    ASSERT_TRUE(waitForAudit(1));
    EXPECT_EQ(audit().last().value("target_count").toInt(), 17) << "those actually messaged, not the whole list";
    EXPECT_EQ(audit().last().value("summary").toString(), "Messaggio inviato a 17 destinatari");

    // Everyone refused: nothing delivered, the action stays to be tried again.
    backend.gym().route("POST", "/api/messages/send", [](const fake::GymCall&) { return fake::Reply::detail(403, "bloccato"); });
    const int m2 = propose("send_bulk_message");
    run(coach().confirmAction(m2, 0));
    // Unlike the partial case, the state goes back to pending, so the whole message can be
    // confirmed again.
    EXPECT_EQ(coach().state().messages.at(m2).stateAt(0), coach_state::pending);
    EXPECT_EQ(coach().state().messages.last().text, "Invio non riuscito — nessun messaggio consegnato, riprova tra poco.");

    // Nobody to reach: done without a call.
    const int before = backend.count("POST", "/api/messages/send");
    // An empty list is a valid proposal and ends as sent, not as a failure.
    QJsonObject none = fake::FakeCoach::actionOf("send_bulk_message");
    none.insert("recipients", QJsonArray());
    const int m3 = proposeAction(none);
    run(coach().confirmAction(m3, 0));
    EXPECT_EQ(backend.count("POST", "/api/messages/send"), before);
    EXPECT_EQ(coach().state().messages.at(m3).stateAt(0), coach_state::sent);
}

// Each case confirms while offline, checks the queued state in memory and in its stored form, then
// reconnects and waits for the outcome. The audit record must wait for real delivery: none while
// queued, none after a refusal, one after the messages have left.
TEST_F(CoachActionsTest, MessagesConfirmedOfflineAreInCodaUntilTheyLeaveOrAreRefused) {
    struct Case {
        const char* name;
        const char* type;
        int sends;             // messages the confirmation leaves in the queue
        bool refusedLater;     // the backend refuses them once the connection is back
        // The refused state is final for the queue and differs from pending, which a failure while
        // online leaves behind.
        QString state;         // the action's state after that
        QString summary;       // the audit record then ("" none)
        int count;             // its target_count (0: none)
    };
    const QList<Case> cases{
        {"one message that leaves", "send_message", 1, false, coach_state::sent, "Messaggio inviato a Giulia Rossi", 0},
        {"one message refused", "send_message", 1, true, coach_state::refused, QString(), 0},
        {"twenty that leave", "send_bulk_message", 20, false, coach_state::sent, "Messaggio inviato a 20 destinatari", 20},
        {"twenty refused", "send_bulk_message", 20, true, coach_state::refused, QString(), 0},
    };
    signInAs("demo.owner");
    // The same queue the notifier uses, so its counts show what the confirmation really left
    // waiting.
    std::shared_ptr<SyncQueue> queue = session->container().read(syncQueueProvider);
    ASSERT_TRUE(queue);
    // Every demo recipient can be messaged (the gym knows only some of the bulk list's people).
    backend.gym().route("POST", "/api/messages/send", [](const fake::GymCall& call) {
        return fake::Reply::json(QJsonObject{{"id", 1}, {"content", call.request.jsonObject().value("content")}});
    });
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        const int m = propose(QString::fromLatin1(tc.type));
        const qsizetype audited = audit().size();
        // Set after the proposal, because the coach's own reply still needs the connection.
        session->connectivity->setOnline(false);
        // No use count is given, so every one of up to twenty sends is dropped, not just the
        // first.
        backend.script("POST", "/api/messages/send", fake::Reply::dropped());
        run(coach().confirmAction(m, 0));
        EXPECT_EQ(coach().state().messages.at(m).stateAt(0), coach_state::queued) << "only queued: not \"Fatto\"";
        // One entry per recipient: the 24 proposed people are cut to 20 in the queue as well.
        EXPECT_EQ(queue->pendingCount(), tc.sends);
        // The helper is given the test clock, so waits inside the queue that depend on that clock
        // can pass.
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !queue->isDraining(); }));
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        EXPECT_EQ(audit().size(), audited) << "nothing was sent yet";
        // Kept so on the device too.
        const QJsonObject stored = QJsonDocument::fromJson(coach_store::messageText(coach().state().messages.at(m))).object();
        EXPECT_EQ(coach_store::messageFromJson(stored).stateAt(0), coach_state::queued);

        // Removes the dropped replies before the connection returns; the accepting route then
        // answers again, unless the case scripts a refusal.
        backend.clearScripts();
        if (tc.refusedLater) backend.script("POST", "/api/messages/send", fake::Reply::detail(403, QStringLiteral("bloccato")));
        // Comes after the scripts because the queue may start sending as soon as it is online.
        session->connectivity->setOnline(true);
        // For twenty messages the state must hold until the group's outcome is known, so the test
        // waits for the state and not for a number of requests.
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return coach().state().messages.at(m).stateAt(0) != coach_state::queued; }));
        EXPECT_EQ(coach().state().messages.at(m).stateAt(0), tc.state);
        // Refused messages leave the pending count too; they are kept in a separate list of failed
        // items.
        EXPECT_EQ(queue->pendingCount(), 0);
        if (tc.summary.isEmpty()) {
            // With no record to wait for, the test lets all work settle before it concludes that
            // none was written.
            ASSERT_TRUE(testsupport::waitUntilQuiet());
            EXPECT_EQ(audit().size(), audited) << "nothing arrived";
        } else {
            // Exactly one more record is awaited, even when twenty messages were delivered.
            ASSERT_TRUE(waitForAudit(audited + 1));
            EXPECT_EQ(audit().last().value("summary").toString(), tc.summary);
            if (tc.count > 0) { EXPECT_EQ(audit().last().value("target_count").toInt(), tc.count) << "those that arrived"; }
        }
        backend.clearScripts();
        // Refused items stay listed until dismissed, and would otherwise be carried into the next
        // case on the same queue.
        for (const QJsonObject& failed : queue->failedItems()) queue->dismissFailed(failed.value("id").toString());
    }
}

// Covers both failures the backend reports and actions too malformed to send. Each must leave the
// action pending, add one text from the coach and write no audit record.
TEST_F(CoachActionsTest, FailuresKeepTheActionPendingWithTheirText) {
    signInAs("demo.owner");
    struct Case {
        const char* name;
        QJsonObject action;
        // Null for the malformed actions, which fail without a scripted reply.
        std::function<void()> script;
        QString text;
    };
    QJsonObject noOffer = fake::FakeCoach::actionOf("create_offer");
    // Without this object there is nothing to send as the offer.
    noOffer.remove("offer_data");
    QJsonObject notAList = fake::FakeCoach::actionOf("assign_workout");
    // A string where an array belongs; it must count as a failure and not as an empty list, which
    // would pass as done.
    notAList.insert("clients", "Giulia");
    // The text depends on the reply: a readable detail is appended, the known code
    // email_not_verified gets its own sentence, and an HTML page is not shown to the user but
    // replaced by the general text.
    const QList<Case> cases{
        {"a detail from the backend", fake::FakeCoach::actionOf("create_offer"),
         [this] { backend.script("POST", "/api/owner/offers", fake::Reply::detail(409, "Esiste già un'offerta con questo coupon"), 1); },
         "Operazione non riuscita: Esiste già un'offerta con questo coupon"},
        {"an unverified e-mail", fake::FakeCoach::actionOf("send_message"),
         [this] { backend.script("POST", "/api/messages/send", fake::Reply::detail(403, "email_not_verified"), 1); },
         "Il tuo account non ha l'email verificata: serve per inviare messaggi. Verificala da Impostazioni → Account."},
        {"a server page", fake::FakeCoach::actionOf("toggle_automation"),
         [this] {
             backend.script("POST", "/api/owner/automated-messages/g1-auto-scadenza/toggle",
                            fake::Reply::text("<html>down</html>", 502, "text/html"), 1);
         },
         "Operazione non riuscita — riprova tra poco."},
        {"no offer object", noOffer, nullptr, "Operazione non riuscita — riprova tra poco."},
        {"clients that are not a list", notAList, nullptr, "Operazione non riuscita — riprova tra poco."},
    };
    QList<int> proposed;
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        const int m = proposeAction(tc.action);
        // The index stays usable later because the failure texts are added after it.
        proposed.append(m);
        if (tc.script) tc.script();
        const qsizetype audited = audit().size();
        run(coach().confirmAction(m, 0));
        const CoachChatState s = coach().state();
        EXPECT_EQ(s.messages.at(m).stateAt(0), coach_state::pending);
        // The reply at index m was the last message, so there were m + 1; the failure text makes m
        // + 2. With m = 1 that is 3 messages.
        ASSERT_EQ(s.messages.size(), m + 2);
        EXPECT_EQ(s.messages.last().role, "model");
        EXPECT_EQ(s.messages.last().text, tc.text);
        // A busy mark left behind would block the retry made at the end.
        EXPECT_FALSE(coach().actionBusy(m, 0));
        EXPECT_EQ(audit().size(), audited);  // only completed actions are logged
    }
    // Pending again means it can be confirmed again.
    const int m = proposed.first();
    // Makes sure the retried action is the offer. Its refusal was scripted for one use only, so
    // the same request now reaches the normal backend and succeeds.
    ASSERT_EQ(coach().state().messages.at(m).actions.at(0)->value("type").toString(), "create_offer");
    run(coach().confirmAction(m, 0));
    EXPECT_EQ(coach().state().messages.at(m).stateAt(0), coach_state::sent);
}

// Two guards against unwanted sends: a dismissed action can no longer be confirmed, and an action
// already running ignores a second press.
TEST_F(CoachActionsTest, DismissingSendsNothingAndTwoQuickPressesMakeOneCall) {
    signInAs("demo.trainer");
    const int m = propose("send_message");
    // Marks where the requests of the dismissal begin, so those of the proposal are left out of
    // the path check.
    const qsizetype requests = backend.requests().size();
    coach().dismissAction(m, 0);
    EXPECT_EQ(coach().state().messages.at(m).stateAt(0), coach_state::dismissed);
    // Dismissal is final: the later confirmation must not revive the action.
    run(coach().confirmAction(m, 0));
    EXPECT_EQ(backend.count("POST", "/api/messages/send"), 0);
    // Only the thread sync may follow.
    for (const fake::RecordedRequest& r : backend.requests().mid(requests)) EXPECT_TRUE(r.path.startsWith("/api/coach/chats/")) << r.path.toStdString();

    const int m2 = propose("send_message");
    backend.gym().route("POST", "/api/messages/send", [](const fake::GymCall& call) {
        // The delay keeps the first send open long enough for the second press to fall within it.
        return fake::Reply::json(QJsonObject{{"id", 9}, {"content", call.request.jsonObject().value("content")}}).withDelay(150);
    });
    // Started but not awaited, so the test can act while it is still running.
    auto first = coach().confirmAction(m2, 0);
    // The mark must be set before the call first gives up control; if it came later, a second
    // quick press could slip through.
    EXPECT_TRUE(coach().actionBusy(m2, 0));
    run(coach().confirmAction(m2, 0));  // ignored while the first runs
    // The running call is moved into run, which waits for its end; only then are the count and the
    // final state settled.
    run(std::move(first));
    EXPECT_EQ(backend.count("POST", "/api/messages/send"), 1);
    EXPECT_EQ(coach().state().messages.at(m2).stateAt(0), coach_state::sent);
}

// An action that may not run is left as it was: still pending, with no request, no text and no
// audit record. This differs from a failure, which does leave a text.
TEST_F(CoachActionsTest, KindsOutsideTheTableOrTheRoleNeverRun) {
    signInAs("demo.trainer");
    // An owner's kind proposed to a trainer: refused, nothing sent, nothing said.
    const int m = propose("create_offer");
    // Taken after the proposal, so any message added by the confirmation would show.
    const qsizetype messages = coach().state().messages.size();
    run(coach().confirmAction(m, 0));
    EXPECT_EQ(backend.count("POST", "/api/owner/offers"), 0);
    EXPECT_EQ(coach().state().messages.at(m).stateAt(0), coach_state::pending);
    EXPECT_EQ(coach().state().messages.size(), messages);

    // A kind the program does not know, and the ones the screen handles: nothing happens.
    for (const char* type : {"unknown_kind", "navigate"}) {
        // The known client id makes the action look complete, so it is the kind alone that keeps
        // it from running.
        const int k = proposeAction(QJsonObject{{"type", type}, {"client_id", kGiulia}});
        const qsizetype before = coach().state().messages.size();
        const int writes = backend.count("POST", "/api/messages/send");
        run(coach().confirmAction(k, 0));
        EXPECT_EQ(coach().state().messages.at(k).stateAt(0), coach_state::pending) << type;
        EXPECT_EQ(coach().state().messages.size(), before) << type;
        EXPECT_EQ(backend.count("POST", "/api/messages/send"), writes) << type;
    }
    // Checked once at the end, for the owner's kind and both others together.
    EXPECT_TRUE(audit().isEmpty());
}
