// Sharing texts and plan links, and the plan change request dialog, against
// the demo backend with the outside-link opener recorded.

#include "widgets/library/plan_share.h"

#include "config/app_links.h"
#include "providers/auth_notifier.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "support/fake_backend.h"
#include "widgets/library/plan_change_request_dialog.h"
#include "widgets/library/plan_tools_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QUrlQuery>

namespace {

using testsupport::Pending;

// Drives the sharing and plan change flows the way a person would. A test starts a flow as a
// coroutine without waiting for it, clicks the widgets that the flow shows in the fixture's
// window, then waits for the `done` flag of its Pending before it reads the result. Links meant
// for outside programs end up in `opened`, and requests are read back from the demo backend, so
// both can be compared exactly.
class PlanShareTest : public testsupport::PlanToolsTest {
protected:
    // The base comes first because it builds the window and the session. The recorder answers
    // true, so the code under test takes each link as opened and goes on.
    void SetUp() override {
        PlanToolsTest::SetUp();
        setExternalUrlOpenerForTesting([this](const QUrl& url) {
            opened << url;
            return true;
        });
    }
    // The recorder captures `this`, so it is taken out before the fixture goes away; the order
    // mirrors SetUp.
    void TearDown() override {
        setExternalUrlOpenerForTesting({});
        PlanToolsTest::TearDown();
    }
    // The sheet's task finishes only after a choice, so it is started, not awaited, and the click
    // comes while it is suspended. The result is an optional inside an optional: value_or flattens
    // it, so a run that never finished and one that ended without a choice both give nullopt.
    std::optional<QString> shareAndPick(const QString& text, const QString& option) {
        Pending<std::optional<QString>> shared;
        testsupport::start(shareTextSmart(window.get(), text), shared);
        EXPECT_TRUE(clickWhenShown(option));
        EXPECT_TRUE(testsupport::waitUntil([&] { return shared.done; }));
        return shared.value.value_or(std::nullopt);
    }
    // Gives a void task a value, so that a Pending<bool> can follow it. The task is taken by
    // value: it then lives in this coroutine's frame, not in the caller's temporary.
    static QCoro::Task<bool> finished(QCoro::Task<void> task) {
        co_await std::move(task);
        co_return true;
    }
    // Grows through a whole test and is not cleared between shares, so the second link opened is
    // at index 1.
    QList<QUrl> opened;
    Pending<bool> linkRun;
};

TEST_F(PlanShareTest, WhatsAppAndEmailGetTheTextEncodedOnceAndTheClipboardGetsItAsIs) {
    // Each odd character catches a different mistake: a bare & would cut the query value short, a
    // bare % would be read as an escape, and the line break and accents get lost without UTF-8
    // percent-encoding.
    const QString text = withAppDownloadFooter(QStringLiteral("Gambe – città\nserie 3×10 (100%) & più"));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n\nNon hai l'app? Scarica Movara Fit qui:\n") + AppLinks::downloadPageUrl()));

    EXPECT_EQ(shareAndPick(text, QStringLiteral("shareWhatsApp")), QStringLiteral("whatsapp"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].host(), QStringLiteral("wa.me"));
    // FullyDecoded undoes one layer of encoding. Text encoded twice would still hold escapes here
    // and differ.
    EXPECT_EQ(QUrlQuery(opened[0]).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded), text);
    EXPECT_TRUE(opened[0].toString(QUrl::FullyEncoded).contains(QStringLiteral("%0A")));
    // Encoded once, "100%" becomes "100%25"; encoded twice it would be "100%2525", which this
    // check does not match.
    EXPECT_TRUE(opened[0].toString(QUrl::FullyEncoded).contains(QStringLiteral("(100%25)")));

    EXPECT_EQ(shareAndPick(text, QStringLiteral("shareEmail")), QStringLiteral("email"));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1].scheme(), QStringLiteral("mailto"));
    const QUrlQuery mail(opened[1]);
    EXPECT_EQ(mail.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("Movara Fit"));
    EXPECT_EQ(mail.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), text);  // accents and line breaks intact

    EXPECT_EQ(shareAndPick(text, QStringLiteral("shareCopy")), QStringLiteral("copy"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
    EXPECT_EQ(toastText(), QStringLiteral("Copiato negli appunti"));

    // A space becomes %20 and not +, the marks -_.!~*'() stay as they are, and é turns into its
    // two UTF-8 bytes, C3 and A9.
    EXPECT_EQ(encodeUriComponent(QStringLiteral("a b-_.!~*'()é")), QStringLiteral("a%20b-_.!~*'()%C3%A9"));
}

TEST_F(PlanShareTest, AShareLinkIsSharedWithItsTitleAndFailuresSayWhy) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    testsupport::start(finished(sharePlanLink(window.get(), c(), QStringLiteral("workout"), QStringLiteral("w-42"))), linkRun);
    ASSERT_TRUE(clickWhenShown(QStringLiteral("shareCopy")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return linkRun.done; }));
    const QList<fake::RecordedRequest> sent = backend.requests(QStringLiteral("POST"), QStringLiteral("/api/plans/share-link"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].json().toObject(), (QJsonObject{{"kind", "workout"}, {"workout_id", "w-42"}}));
    const QString clip = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(clip.startsWith(QStringLiteral("Allenamento condiviso\nhttps://movara.fit/plan/"))) << clip.toStdString();
    EXPECT_TRUE(clip.endsWith(AppLinks::downloadPageUrl()));

    // An empty toast marks the case in which the link is created and the share sheet opens.
    struct Case {
        fake::Reply reply;
        QString toast;
    };
    // In order: a link without a title is still shared; a title without a link is a failure; a
    // refusal with a detail shows that detail word for word; an error without one falls back to
    // the general message.
    const QList<Case> cases{{fake::Reply::json(QJsonObject{{"url", "https://movara.fit/plan/x"}}), QString()},
                            {fake::Reply::json(QJsonObject{{"title", "Solo titolo"}}), QStringLiteral("Impossibile creare il link")},
                            {fake::Reply::detail(403, QStringLiteral("Piano non condivisibile")), QStringLiteral("Piano non condivisibile")},
                            {fake::Reply::text("oops", 500), QStringLiteral("Impossibile creare il link")}};
    for (const Case& tc : cases) {
        backend.script(QStringLiteral("POST"), QStringLiteral("/api/plans/share-link"), tc.reply, 1);
        // Clears the previous run's `done`; otherwise the waits below would end at once on the old
        // result.
        linkRun.reset();
        testsupport::start(finished(sharePlanLink(window.get(), c(), QStringLiteral("diet"))), linkRun);
        if (tc.toast.isEmpty()) {
            ASSERT_TRUE(clickWhenShown(QStringLiteral("shareCopy")));
            ASSERT_TRUE(testsupport::waitUntil([&] { return linkRun.done; }));
            // With no title there is no heading line: the text starts at the link, and the blank
            // line before the footer follows.
            EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("https://movara.fit/plan/x\n\n")));
        } else {
            ASSERT_TRUE(testsupport::waitUntil([&] { return linkRun.done; }));
            EXPECT_EQ(toastText(), tc.toast);
            EXPECT_FALSE(shown(QStringLiteral("shareTargets")));
        }
    }
}

TEST_F(PlanShareTest, AChangeRequestSendsTheChosenExercisesWithTheirReasonsInListOrder) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    // The last exercise has no id, to show that its item leaves the key out instead of sending an
    // empty one.
    const QList<PlanChangeExercise> exercises{{QStringLiteral("Squat"), QStringLiteral("ex-1")},
                                              {QStringLiteral("Affondi"), QStringLiteral("ex-2")},
                                              {QStringLiteral("Leg press"), std::nullopt}};
    Pending<bool> sent;
    testsupport::start(showPlanChangeRequestSheet(window.get(), c(), exercises, QStringLiteral("Gambe A"), QStringLiteral("w-7")), sent);
    // Nothing chosen, nothing written: the dialog asks for something.
    ASSERT_TRUE(clickWhenShown(QStringLiteral("planChangeSend")));
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return shownText(QStringLiteral("planChangeError")) == QStringLiteral("Scegli almeno un esercizio o scrivi cosa vorresti"); }))
        << shownText(QStringLiteral("planChangeError")).toStdString();

    // Looks the row up anew on each call instead of keeping a pointer across toggles. A row counts
    // once it is visible and has a height, that is, once it is laid out and can be clicked;
    // nullptr after two seconds without one.
    auto choice = [&](const QString& name) -> QWidget* {
        QWidget* found = nullptr;
        testsupport::waitUntil([&] {
            for (QWidget* w : window->findChildren<QWidget*>(QStringLiteral("planChangeExercise")))
                if (w->isVisible() && w->property("exerciseName").toString() == name && w->height() > 0) found = w;
            return found != nullptr;
        }, 2000);
        return found;
    };
    // An ASSERT inside a lambda leaves only the lambda, so the test goes on after a failed toggle;
    // the checks that follow each use catch that.
    auto toggle = [&](const QString& name) {
        QWidget* w = choice(name);
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(40, 15));
        settle();
    };
    // Null both when the row is missing and when the row is there without its reason field.
    auto reasonOf = [&](const QString& name) -> QPlainTextEdit* {
        QWidget* w = choice(name);
        return w ? w->findChild<QPlainTextEdit*>(QStringLiteral("planChangeReason")) : nullptr;
    };
    toggle(QStringLiteral("Affondi"));
    ASSERT_TRUE(reasonOf(QStringLiteral("Affondi")));
    reasonOf(QStringLiteral("Affondi"))->setPlainText(QStringLiteral("non li sopporto"));
    toggle(QStringLiteral("Affondi"));  // un-chosen: the reason is kept but not sent
    settle();
    // The row is checked first, since reasonOf would also be null without it; only then does the
    // next line prove that un-choosing removed the field.
    ASSERT_TRUE(choice(QStringLiteral("Affondi")));
    EXPECT_FALSE(reasonOf(QStringLiteral("Affondi")));
    toggle(QStringLiteral("Squat"));
    toggle(QStringLiteral("Leg press"));
    ASSERT_TRUE(reasonOf(QStringLiteral("Leg press")));
    reasonOf(QStringLiteral("Leg press"))->setPlainText(QStringLiteral("   mi fa male il ginocchio  "));
    // The message left by the empty send has gone now that something is chosen.
    EXPECT_FALSE(shown(QStringLiteral("planChangeError")));

    // Scripted for one request: the first send fails and the retry gets the demo backend's own
    // answer.
    backend.script(QStringLiteral("POST"), QStringLiteral("/api/client/plan-change-requests"), fake::Reply::text("down", 503), 1);
    ASSERT_TRUE(clickWhenShown(QStringLiteral("planChangeSend")));
    ASSERT_TRUE(testsupport::waitUntil([&] {
        auto* error = shown<QLabel>(QStringLiteral("planChangeError"));
        return error && error->text() == QStringLiteral("Invio non riuscito, riprova");
    }));
    EXPECT_EQ(reasonOf(QStringLiteral("Leg press"))->toPlainText(), QStringLiteral("   mi fa male il ginocchio  "));  // kept
    ASSERT_TRUE(clickWhenShown(QStringLiteral("planChangeSend")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return sent.done; }));
    EXPECT_EQ(sent.value, true);
    EXPECT_EQ(toastText(), QStringLiteral("Richiesta inviata al trainer"));
    const QList<fake::RecordedRequest> requests = backend.requests(QStringLiteral("POST"), QStringLiteral("/api/client/plan-change-requests"));
    // The failed send is recorded too, so last() is the retry.
    ASSERT_EQ(requests.size(), 2);
    const QJsonObject body = requests.last().json().toObject();
    EXPECT_EQ(body.value("workout_id").toString(), QStringLiteral("w-7"));
    EXPECT_EQ(body.value("message").toString(), QString());
    // Squat, chosen without a reason, sends an empty string; Leg press sends its reason trimmed,
    // although the field kept the spaces; Affondi is absent despite the reason typed earlier.
    EXPECT_EQ(body.value("items").toArray(),
              (QJsonArray{QJsonObject{{"exercise_name", "Squat"}, {"exercise_id", "ex-1"}, {"reason", ""}},
                          QJsonObject{{"exercise_name", "Leg press"}, {"reason", "mi fa male il ginocchio"}}}));
}

TEST_F(PlanShareTest, WithoutExercisesOnlyTheNoteIsAskedAndTrainerLockedIsRecognisedExactly) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    Pending<bool> sent;
    testsupport::start(showPlanChangeRequestSheet(window.get(), c(), {}, QStringLiteral("Petto"), QStringLiteral("w-9")), sent);
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown(QStringLiteral("planChangeNote")) != nullptr; }));
    EXPECT_FALSE(shown(QStringLiteral("planChangeExercise")));
    auto* note = shown<QPlainTextEdit>(QStringLiteral("planChangeNote"));
    ASSERT_TRUE(note);
    // Spaces alone count as nothing written.
    note->setPlainText(QStringLiteral("   "));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("planChangeSend")));
    EXPECT_TRUE(testsupport::waitUntil([&] { return shownText(QStringLiteral("planChangeError")) == QStringLiteral("Scrivi cosa vorresti cambiare"); }))
        << shownText(QStringLiteral("planChangeError")).toStdString();
    ASSERT_TRUE(clickWhenShown(QStringLiteral("planChangeCancel")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return sent.done; }));
    // Cancelling finishes the task with false, which differs from a task still running, whose
    // value is unset.
    EXPECT_EQ(sent.value, false);
    EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/api/client/plan-change-requests")), 0);

    // The backend's refusals, through the real client.
    struct Case {
        fake::Reply reply;
        bool locked;
    };
    // Recognised only with status 403 and a text that begins with the marker, whether it comes as
    // a detail or as a plain body; more words may follow. A leading space, another status or the
    // marker under another JSON key does not count.
    const QList<Case> cases{{fake::Reply::detail(403, QStringLiteral("trainer_locked: piano bloccato")), true},
                            {fake::Reply::text("trainer_locked", 403), true},
                            {fake::Reply::detail(403, QStringLiteral(" trainer_locked")), false},
                            {fake::Reply::detail(409, QStringLiteral("trainer_locked")), false},
                            {fake::Reply::json(QJsonObject{{"message", "trainer_locked"}}, 403), false}};
    for (const Case& tc : cases) {
        backend.script(QStringLiteral("POST"), QStringLiteral("/api/client/plan-change-requests"), tc.reply, 1);
        std::exception_ptr error;
        try {
            testsupport::run(c().read(clientServiceProvider)->createPlanChangeRequest({}, QStringLiteral("x"), QStringLiteral("w")));
        } catch (...) {
            error = std::current_exception();
        }
        // If the call did not throw, the pointer stays null and the test stops here, before
        // judging an error that does not exist.
        ASSERT_TRUE(error);
        EXPECT_EQ(isTrainerLockedError(error), tc.locked);
    }
    // The same words in an ordinary exception are not enough: the error has to come from a backend
    // reply.
    EXPECT_FALSE(isTrainerLockedError(std::make_exception_ptr(std::runtime_error("trainer_locked"))));
}

}  // namespace
