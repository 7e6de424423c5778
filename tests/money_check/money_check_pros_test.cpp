// The money check's runs through a trainer's answers to booking requests
// the client paid by card, in the real program: "Accetta" (the payment
// taken) and "Rifiuta" (the card refunded), each sent while the backend
// applies the answer and then drops it, answers 502 after applying it,
// answers late, drops it before applying, or the program is stopped and
// started again before the outcome is known (the window goes with it). The
// trainer does what the row offers ("Verifica", the answer again once
// "Verifica" says it was not recorded) until the request has left the
// pending list; the backend then holds exactly one applied answer for it,
// under one key, and no answer of the other kind.
//
// The nutritionist's consultation payments at her desk meet the same faults:
// the payment recorded from the consultation's pill ("Registra pagamento",
// the tender), "Verifica" on the consultation when its outcome was not
// known, the payment again once "Verifica" says it was not recorded; the
// practice's ledger then holds one payment for the consultation.
//
// MOVARA_MONEY_SEED picks another seed; the figures are printed at the end.

#include "money_check/money_check_kit.h"
#include "screens/nutritionist/nutritionist_home_screen.h"
#include "screens/nutritionist/nutritionist_schedule_screen.h"
#include "screens/console_fixture.h"
#include "support/fake_backend.h"
#include "support/fake_gym.h"
#include "support/fake_gym_world.h"
#include "support/fake_nutritionist_data.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"
#include "widgets/calendar/week_calendar_grid.h"
#include "widgets/lazy_row_list.h"
#include "widgets/pro/trainer_requests_panel.h"
#include "widgets/shell/sidebar_kit.h"

#include <QJsonArray>
#include <QLabel>
#include <QTest>

#include <random>

namespace money_check_pros_test {

using namespace money_check;
using fake::WorldAppointment;
using fake::WorldGym;

const QString kPost = QStringLiteral("POST");

class MoneyCheckProsTest : public testsupport::ConsoleTest {
protected:
    QString toastText() {
        QWidget* t = currentAppToast();
        auto* text = t ? t->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
        return text ? text->text() : QString();
    }
    // The program started (or started again), the trainer signed in, "Richieste" open.
    void openPanel(bool signedIn = false) {
        panel = nullptr;
        startApp(QSize(1440, 900));
        ASSERT_FALSE(HasFatalFailure());
        if (!signedIn) ASSERT_TRUE(signInTo(QStringLiteral("demo.trainer"), QStringLiteral("/trainer")));
        else ASSERT_TRUE(until([&] { return router() && router()->location() == QStringLiteral("/trainer"); }));
        SidebarNavItem* entry = nullptr;
        ASSERT_TRUE(until([&] { return (entry = shown<SidebarNavItem>(QStringLiteral("trainerRequests"))) != nullptr; }));
        entry->activate();
        ASSERT_TRUE(until([&] { return (panel = shown<TrainerRequestsScreen>(QStringLiteral("trainerRequestsScreen"))) != nullptr; }));
    }
    void restartProgram() {
        panel = nullptr;
        app.reset();
        QCoreApplication::processEvents();
        session->restart();
        ASSERT_EQ(session->settled().status, AuthStatus::authenticated) << "the session restored from its stores";
        ASSERT_NO_FATAL_FAILURE(openPanel(true));
    }
    bool pending(const QString& id) const {
        if (!panel) return false;
        for (const QJsonObject& r : panel->pendingRows())
            if (trainer_requests::idOf(r) == id) return true;
        return false;
    }
    // The row of that key ("pending:<id>", "pendingUnknown:<id>") when it shows.
    QWidget* rowNow(const QString& key) const {
        if (!panel) return nullptr;
        QWidget* w = panel->list()->widgetWithKeyPrefix(key + QLatin1Char(':'));
        return w && w->isVisible() ? w : nullptr;
    }
    bool pressIn(QWidget* in, const QString& name) {
        auto* b = in ? in->findChild<KitPressable*>(name) : nullptr;
        if (!b) return false;
        b->activate();
        return true;
    }
    bool pressShown(const QString& name) {
        KitPressable* b = nullptr;
        if (!until([&] { return (b = shown<KitPressable>(name)) != nullptr; })) return false;
        b->activate();
        return true;
    }
    // The answer on the request's row: "Accetta", or "Rifiuta" and its confirmation.
    void answer(const QString& id, bool accept) {
        QWidget* r = nullptr;
        ASSERT_TRUE(until([&] { return (r = rowNow(QStringLiteral("pending:") + id)) != nullptr; }));
        ASSERT_TRUE(pressIn(r, accept ? QStringLiteral("pendingAccept") : QStringLiteral("pendingReject")));
        if (!accept) { ASSERT_TRUE(pressShown(QStringLiteral("declineConfirm"))); }
    }
    TrainerRequestsScreen* panel = nullptr;
    std::mt19937 draws;
};

TEST_F(MoneyCheckProsTest, CardPaidRequestsAcceptedOrRefundedUnderRandomFaultsAnswerOnce) {
    draws.seed(seed() ^ 0x7A11u);
    MoneyFigures figures;
    constexpr int kRuns = 16;
    // Requests paid by card, like the demo's own, one a run.
    WorldGym& g1 = backend.gym().world().gym(QStringLiteral("g1"));
    const WorldAppointment* model = g1.appointment(QStringLiteral("ap-20"));
    ASSERT_TRUE(model);
    const WorldAppointment paid = *model;
    QStringList ids;
    for (int run = 0; run < kRuns; ++run) {
        WorldAppointment a = paid;
        a.id = QStringLiteral("ap-mc-%1").arg(run);
        a.startTime = QStringLiteral("%1:00").arg(7 + run, 2, 10, QLatin1Char('0'));
        a.date = paid.date.addDays(1);
        g1.appointments.append(a);
        ids << a.id;
    }
    ASSERT_NO_FATAL_FAILURE(openPanel());
    // The faults this part meets: the four on the wire, and the program restarted.
    const MoneyFault kinds[] = {MoneyFault::none,         MoneyFault::dropAfterApply,  MoneyFault::badGatewayAfterApply,
                                MoneyFault::lateAnswer,   MoneyFault::dropBeforeApply, MoneyFault::restart};
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE(run);
        const QString id = ids.at(run);
        // Each fault once for each answer, then drawn.
        const bool accept = run % 2 == 1;
        const quint32 table = quint32(2 * std::size(kinds));
        const MoneyFault fault = kinds[quint32(run) < table ? quint32(run) / 2 : draws() % std::size(kinds)];
        figures.begin(QString::fromLatin1(accept ? "accept, " : "refund, ") + QString::fromLatin1(faultName(fault)));
        const QString path = QStringLiteral("/api/trainer/appointments/") + id + (accept ? QStringLiteral("/accept") : QStringLiteral("/decline"));
        const QString other = QStringLiteral("/api/trainer/appointments/") + id + (accept ? QStringLiteral("/decline") : QStringLiteral("/accept"));
        ASSERT_TRUE(until([&] { return pending(id); }));
        armFault(backend, fault, path, draws);
        ASSERT_NO_FATAL_FAILURE(answer(id, accept));
        ASSERT_TRUE(backend.waitForRequests(kPost, path, 1));
        if (fault == MoneyFault::restart) {
            ASSERT_TRUE(until([&] { return toastText().startsWith(QStringLiteral("Esito non confermato")); })) << toastText().toStdString();
            ASSERT_NO_FATAL_FAILURE(restartProgram());
            // Read back: still not known on its row, or no longer pending (the backend took the answer).
            EXPECT_TRUE(until([&] { return rowNow(QStringLiteral("pendingUnknown:") + id) || (!panel->pendingRows().isEmpty() && !pending(id)); }))
                << "read back after the restart";
        }
        // What the row offers, pressed until the request has its answer (a few rounds at most).
        bool answered = false;
        for (int k = 0; k < 6 && !answered; ++k) {
            ASSERT_TRUE(until([&] {
                if (!pending(id) || rowNow(QStringLiteral("pendingUnknown:") + id)) return true;
                return rowNow(QStringLiteral("pending:") + id) && !panel->isBusy(id);
            })) << faultName(fault);
            if (!pending(id)) answered = true;
            else if (QWidget* unknown = rowNow(QStringLiteral("pendingUnknown:") + id)) {
                const int reads = backend.count(QStringLiteral("GET"), QStringLiteral("/api/trainer/appointments/pending"));
                ASSERT_TRUE(pressIn(unknown, QStringLiteral("pendingVerify")));
                ASSERT_TRUE(until([&] {
                    return backend.count(QStringLiteral("GET"), QStringLiteral("/api/trainer/appointments/pending")) > reads &&
                           !rowNow(QStringLiteral("pendingUnknown:") + id);
                })) << "Verifica reads the pending list";
            } else {
                const int sent = backend.count(kPost, path);
                ASSERT_NO_FATAL_FAILURE(answer(id, accept));
                ASSERT_TRUE(until([&] { return backend.count(kPost, path) > sent; })) << "the answer sent again";
            }
        }
        if (!answered) ++figures.busyLeft;
        EXPECT_TRUE(answered) << faultName(fault);
        const int applied = backend.appliedKeys(kPost, path);
        figures.count(applied, answered);
        EXPECT_EQ(applied, 1) << faultName(fault) << ": answered once";
        EXPECT_EQ(backend.appliedKeys(kPost, other), 0) << "never the other answer";
        const WorldAppointment* a = g1.appointment(id);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->status, accept ? QStringLiteral("confirmed") : QStringLiteral("declined"));
        const QList<fake::RecordedRequest> sent = backend.requests(kPost, path);
        for (const fake::RecordedRequest& r : sent)
            EXPECT_EQ(r.jsonObject().value("idempotency_key"), sent.first().jsonObject().value("idempotency_key")) << "one key for the one answer";
    }
    figures.report("trainer's card-paid requests (accept, refund)", seed());
}

class MoneyCheckConsultationsTest : public MoneyCheckProsTest {
protected:
    // The program started (or started again), the nutritionist signed in, her week's agenda open.
    void openAgenda(bool signedIn = false) {
        screen = nullptr;
        startApp(QSize(1440, 900));
        ASSERT_FALSE(HasFatalFailure());
        if (!signedIn) ASSERT_TRUE(signInTo(QStringLiteral("demo.nutri"), QStringLiteral("/nutritionist")));
        else ASSERT_TRUE(until([&] { return router() && router()->location() == QStringLiteral("/nutritionist"); }));
        NutritionistHomeScreen* home = nullptr;
        ASSERT_TRUE(until([&] { return (home = shown<NutritionistHomeScreen>(QStringLiteral("nutritionistHomeScreen"))) != nullptr; }));
        home->goTo(1);
        ASSERT_TRUE(until([&] {
            return (screen = shown<NutritionistScheduleScreen>(QStringLiteral("nutritionistScheduleScreen"))) && screen->weekGrid() &&
                   !screen->weekGrid()->config().events.isEmpty();
        }));
    }
    void restartAgenda() {
        screen = nullptr;
        app.reset();
        QCoreApplication::processEvents();
        session->restart();
        ASSERT_EQ(session->settled().status, AuthStatus::authenticated);
        ASSERT_NO_FATAL_FAILURE(openAgenda(true));
    }
    // A click on the consultation's pill: its dialog.
    void openConsultation(const QString& id) {
        std::optional<QRectF> rect;
        ASSERT_TRUE(until([&] { return screen->weekGrid() && (rect = screen->weekGrid()->pillRect(id)).has_value(); })) << id.toStdString();
        QTest::mouseClick(screen->weekGrid(), Qt::LeftButton, {}, rect->center().toPoint());
        ASSERT_TRUE(until([&] { return shown<QWidget>(QStringLiteral("appointmentDetail")) != nullptr; }));
    }
    bool pressButton(const QString& name) {
        AppActionButton* b = nullptr;
        if (!until([&] { return (b = shown<AppActionButton>(name)) != nullptr; })) return false;
        b->activate();
        return true;
    }
    // "Registra pagamento" and the tender's confirmation.
    void pay() {
        ASSERT_TRUE(pressButton(QStringLiteral("appointmentRecordPayment")));
        ASSERT_TRUE(pressButton(QStringLiteral("deskTenderConfirm")));
    }
    NutritionistScheduleScreen* screen = nullptr;
};

TEST_F(MoneyCheckConsultationsTest, ConsultationPaymentsUnderRandomFaultsArePaidOnceOrNotAtAll) {
    draws.seed(seed() ^ 0xC011u);
    MoneyFigures figures;
    // Consultations of the shown week still to be paid, like the demo's own, one a run, each its own price.
    WorldGym& g1 = backend.gym().world().gym(QStringLiteral("g1"));
    const WorldAppointment* model = g1.appointment(QStringLiteral("na-14"));
    ASSERT_TRUE(model);
    ASSERT_EQ(model->paymentStatus, QStringLiteral("pending"));
    const WorldAppointment due = *model;
    QStringList ids;
    for (int run = 0; run < 12; ++run) {
        WorldAppointment a = due;
        a.id = QStringLiteral("na-mc-%1").arg(run);
        a.date = run < 7 ? due.date : due.date.addDays(1);
        a.startTime = QStringLiteral("%1:00").arg(run < 7 ? 10 + run : 4 + run, 2, 10, QLatin1Char('0'));
        a.price = 40 + run;
        g1.appointments.append(a);
        ids << a.id;
    }
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/owner/offers/applicable"), fake::Reply::json(QJsonObject{{"offers", QJsonArray()}}));
    ASSERT_NO_FATAL_FAILURE(openAgenda());
    const MoneyFault kinds[] = {MoneyFault::none,       MoneyFault::dropAfterApply,  MoneyFault::badGatewayAfterApply,
                                MoneyFault::lateAnswer, MoneyFault::dropBeforeApply, MoneyFault::restart};
    for (int run = 0; run < int(ids.size()); ++run) {
        SCOPED_TRACE(run);
        const QString id = ids.at(run);
        const MoneyFault fault = kinds[quint32(run) < std::size(kinds) ? quint32(run) : draws() % std::size(kinds)];
        figures.begin(fault);
        const QString path = QStringLiteral("/api/nutritionist/appointments/") + id + QStringLiteral("/record-payment");
        const auto paidIn = [&] {
            int n = 0;
            for (const QJsonObject& p : fake::nutritionistDeskPayments(backend.gym())) n += p.value("appointment_id").toString() == id;
            return n;
        };
        armFault(backend, fault, path, draws);
        QString before = toastText();
        ASSERT_NO_FATAL_FAILURE(openConsultation(id));
        ASSERT_NO_FATAL_FAILURE(pay());
        ASSERT_TRUE(backend.waitForRequests(kPost, path, 1));
        ASSERT_TRUE(until([&] { return toastText() != before && !toastText().isEmpty(); })) << "the payment's outcome told";
        if (fault == MoneyFault::restart) { ASSERT_NO_FATAL_FAILURE(restartAgenda()); }
        // What the consultation offers, pressed until it reads paid (a few rounds at most).
        bool paid = false;
        for (int k = 0; k < 10 && !paid; ++k) {
            ASSERT_NO_FATAL_FAILURE(openConsultation(id));
            ASSERT_TRUE(until([&] { return shown<AppActionButton>(QStringLiteral("appointmentClose")) != nullptr; }));
            before = toastText();
            if (shown<QLabel>(QStringLiteral("appointmentBusy"))) {
                // Still on its way: looked at again.
                ASSERT_TRUE(pressButton(QStringLiteral("appointmentClose")));
                ASSERT_TRUE(until([&] { return !shown<QWidget>(QStringLiteral("appointmentDetail")); }));
            } else if (shown<AppActionButton>(QStringLiteral("appointmentVerifyPayment"))) {
                EXPECT_FALSE(shown<AppActionButton>(QStringLiteral("appointmentRecordPayment"))) << "no second payment before the check";
                ASSERT_TRUE(pressButton(QStringLiteral("appointmentVerifyPayment")));
                ASSERT_TRUE(until([&] { return toastText() != before && toastText().startsWith(QStringLiteral("Verificato")); }))
                    << toastText().toStdString();
            } else if (shown<AppActionButton>(QStringLiteral("appointmentRecordPayment"))) {
                const int sent = backend.count(kPost, path);
                ASSERT_NO_FATAL_FAILURE(pay());
                ASSERT_TRUE(until([&] { return backend.count(kPost, path) > sent && toastText() != before && !toastText().isEmpty(); }));
            } else {
                paid = true;  // neither offered: the consultation reads paid
                EXPECT_TRUE(shown<QLabel>(QStringLiteral("appointmentPayment")) &&
                            shown<QLabel>(QStringLiteral("appointmentPayment"))->text().contains(QStringLiteral("pagato"), Qt::CaseInsensitive))
                    << (shown<QLabel>(QStringLiteral("appointmentPayment")) ? shown<QLabel>(QStringLiteral("appointmentPayment"))->text().toStdString() : "");
                ASSERT_TRUE(pressButton(QStringLiteral("appointmentClose")));
                ASSERT_TRUE(until([&] { return !shown<QWidget>(QStringLiteral("appointmentDetail")); }));
            }
        }
        if (!paid) ++figures.busyLeft;
        EXPECT_TRUE(paid) << faultName(fault);
        const int added = paidIn();
        figures.count(added, paid);
        EXPECT_EQ(added, paid ? 1 : 0) << faultName(fault);
        const QList<fake::RecordedRequest> sent = backend.requests(kPost, path);
        for (const fake::RecordedRequest& r : sent)
            EXPECT_EQ(r.jsonObject().value("idempotency_key"), sent.first().jsonObject().value("idempotency_key")) << "one key for the one payment";
    }
    figures.report("consultation payments", seed());
}

}  // namespace money_check_pros_test
