// The clients' data change requests at the top of the nutritionist's
// "Clienti" page in the real program against the demo backend: the values
// as the cards show them, an approval and a refused answer, and a reload
// asked before an answer arrived that must not bring the answered request back.

#include "widgets/pro/nutritionist_change_requests_section.h"

#include "core/provider_container.h"
#include "providers/nutritionist_data_providers.h"
#include "screens/console_fixture.h"
#include "screens/nutritionist/nutritionist_dashboard_screen.h"
#include "screens/nutritionist/nutritionist_home_screen.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>

namespace change_requests_section_test {

const QString kList = QStringLiteral("/api/nutritionist/data-change-requests");

TEST(ChangeRequestValues, LabelsAndValues) {
    struct Case {
        const char* key;
        QJsonValue value;
        const char* label;
        const char* shown;
    } cases[] = {{"weight", 72.5, "Peso", "72,5 kg"},
                 {"gender", "female", "Sesso", "Donna"},
                 {"gender", "male", "Sesso", "Uomo"},
                 {"gender", "altro", "Sesso", "altro"},
                 {"height_cm", 170, "Altezza", "170 cm"},
                 {"weight_goal", 60, "Obiettivo peso", "60 kg"},
                 {"daily_steps_bucket", "8-10k", "Passi giornalieri", "8-10k"},
                 {"colore_preferito", true, "colore_preferito", "true"},
                 {"allergies", QJsonArray{"Lattosio", "Glutine"}, "Allergie", "[Lattosio, Glutine]"},
                 {"activity_level", QJsonValue::Null, "Attività", "null"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(change_requests::fieldLabel(QString::fromLatin1(c.key)), QString::fromUtf8(c.label));
        EXPECT_EQ(change_requests::formatValue(QString::fromLatin1(c.key), c.value), QString::fromUtf8(c.shown));
    }
    // Numbers as decoded: a whole one shows no point, a decimal one its shortest form.
    const QJsonObject parsed = QJsonDocument::fromJson(R"({"b": 72, "c": 72.50, "d": {"x": 1}})").object();
    EXPECT_EQ(change_requests::valueText(parsed.value("b")), QStringLiteral("72"));
    EXPECT_EQ(change_requests::valueText(parsed.value("c")), QStringLiteral("72.5"));
    EXPECT_EQ(change_requests::valueText(parsed.value("d")), QStringLiteral("{x: 1}"));
}

class ChangeRequestsTest : public testsupport::ConsoleTest {
protected:
    bool until(const std::function<bool()>& f) { return testsupport::waitUntilAdvancing(clock, f); }
    QString toastText() {
        QWidget* t = currentAppToast();
        auto* text = t ? t->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
        return text ? text->text() : QString();
    }
    NutritionistChangeRequestsSection* openClients() {
        startApp(QSize(1440, 900));
        if (HasFatalFailure()) return nullptr;
        if (!signInTo(QStringLiteral("demo.nutri"), QStringLiteral("/nutritionist"))) return nullptr;
        NutritionistChangeRequestsSection* section = nullptr;
        // The list is read and its cards are on screen (new children show a turn later).
        until([&] {
            return (section = shown<NutritionistChangeRequestsSection>(QStringLiteral("nutritionistChangeRequests"))) && section->requests() &&
                   (section->requests()->isEmpty() || shown<QWidget>(QStringLiteral("changeRequestsTitle")));
        });
        return section;
    }
    // A request's card once it is on screen.
    QWidget* card(const QString& id) {
        QWidget* w = nullptr;
        until([&] { return (w = shown<QWidget>(QStringLiteral("changeRequest_") + id)) != nullptr; });
        return w;
    }
    bool pressIn(QWidget* card, const QString& name) {
        auto* b = card ? card->findChild<AppActionButton*>(name) : nullptr;
        if (!b) return false;
        b->activate();
        return true;
    }
};

TEST_F(ChangeRequestsTest, AnswersAndAReloadThatDoesNotBringThemBack) {
    NutritionistChangeRequestsSection* section = openClients();
    ASSERT_TRUE(section);
    ASSERT_EQ(section->requests()->size(), 3);
    EXPECT_EQ(labelText(QStringLiteral("changeRequestsTitle")), QStringLiteral("Richieste modifica dati (3)"));
    const QList<fake::RecordedRequest> loads = backend.requests(QStringLiteral("GET"), kList);
    ASSERT_FALSE(loads.isEmpty());
    EXPECT_EQ(loads.first().queryValue("status"), QStringLiteral("pending"));
    QWidget* second = card(QStringLiteral("cr-2"));
    ASSERT_TRUE(second);
    QStringList values;
    for (QLabel* l : second->findChildren<QLabel*>(QStringLiteral("changeRequestValue"))) values << l->text();
    EXPECT_TRUE(values.contains(QStringLiteral("70,5 kg"))) << values.join(" | ").toStdString();
    keepShot(QStringLiteral("nutritionist-change-requests-1440x900.png"));

    // The first request's client is open beside the list, with the goal she has now.
    const QString client = card(QStringLiteral("cr-1")) ? section->requests()->first().value("client_id").toString() : QString();
    ASSERT_FALSE(client.isEmpty());
    auto* dashboard = shown<NutritionistDashboardScreen>();
    ASSERT_TRUE(dashboard);
    dashboard->selectClient(client);
    ASSERT_TRUE(until([&] { return labelText(QStringLiteral("nutriCurrentGoal")).startsWith(QStringLiteral("Obiettivo attuale")); }));
    EXPECT_FALSE(labelText(QStringLiteral("nutriCurrentGoal")).contains(QStringLiteral(">61 kg<")));
    const auto goalField = [&] {
        auto* field = shown<QLineEdit>(QStringLiteral("nutriGoalWeight"));
        return field ? field->text() : QStringLiteral("<none>");
    };
    const QString goalBefore = goalField();
    ASSERT_NE(goalBefore, QStringLiteral("61"));

    // A refused answer: "Errore", the request stays and is active again.
    backend.script(QStringLiteral("POST"), kList + QStringLiteral("/cr-1/respond"), fake::Reply::detail(500, QStringLiteral("Errore interno")), 1);
    ASSERT_TRUE(pressIn(card(QStringLiteral("cr-1")), QStringLiteral("changeRequestApprove")));
    ASSERT_TRUE(until([&] { return toastText() == QStringLiteral("Errore"); }));
    EXPECT_FALSE(section->isBusy(QStringLiteral("cr-1")));
    EXPECT_EQ(section->requests()->size(), 3);

    // A reload asked before the answer arrives: its reply (still holding the
    // request, as the list was read first) must not bring it back.
    backend.setAnswersHeld(true, kList);
    session->container().invalidate(nutritionistDataProvider);
    ASSERT_TRUE(until([&] { return backend.heldCount(kList) == 1; }));
    backend.setAnswersHeld(false, kList);
    ASSERT_TRUE(pressIn(card(QStringLiteral("cr-1")), QStringLiteral("changeRequestApprove")));
    EXPECT_TRUE(section->isBusy(QStringLiteral("cr-1")));
    ASSERT_TRUE(until([&] { return toastText() == QStringLiteral("Modifica approvata"); }));
    const QList<fake::RecordedRequest> answers = backend.requests(QStringLiteral("POST"), kList + QStringLiteral("/cr-1/respond"));
    ASSERT_FALSE(answers.isEmpty());
    EXPECT_EQ(answers.last().jsonObject(), (QJsonObject{{"decision", "approved"}}));
    EXPECT_EQ(section->requests()->size(), 2);
    // What was approved is her goal now, on screen without reopening her.
    ASSERT_TRUE(until([&] { return labelText(QStringLiteral("nutriCurrentGoal")).contains(QStringLiteral(">61 kg<")); }))
        << labelText(QStringLiteral("nutriCurrentGoal")).toStdString();
    // The field beside "Imposta" shows it too, also once she is opened again,
    // and a press without typing writes nothing back.
    EXPECT_TRUE(until([&] { return goalField() == QStringLiteral("61"); })) << goalField().toStdString();
    dashboard->selectClient(client);
    ASSERT_TRUE(until([&] { return labelText(QStringLiteral("nutriCurrentGoal")).contains(QStringLiteral(">61 kg<")); }));
    EXPECT_EQ(goalField(), QStringLiteral("61"));
    const QString goalPath = QStringLiteral("/api/nutritionist/client/weight-goal");
    const int goalWrites = backend.count(QStringLiteral("POST"), goalPath);
    ASSERT_TRUE(pressIn(shown<QWidget>(QStringLiteral("nutriRecordContent")), QStringLiteral("nutriSetGoal")));
    ASSERT_TRUE(until([&] { return toastText() == QStringLiteral("Obiettivo già impostato: scrivi quello nuovo"); }));
    EXPECT_EQ(backend.count(QStringLiteral("POST"), goalPath), goalWrites) << "no goal written without typing it";
    backend.releaseHeld(kList);
    ASSERT_TRUE(until([&] { return backend.heldCount(kList) == 0 && !section->isLoading(); }));
    EXPECT_TRUE(testsupport::advanceQuietly(clock, 200, 10));
    for (const QJsonObject& r : *section->requests()) EXPECT_NE(r.value("id"), QStringLiteral("cr-1"));
    EXPECT_EQ(section->requests()->size(), 2);

    // A rejection; then the last; with none left the section takes no room.
    ASSERT_TRUE(pressIn(card(QStringLiteral("cr-2")), QStringLiteral("changeRequestReject")));
    ASSERT_TRUE(until([&] { return toastText() == QStringLiteral("Modifica rifiutata"); }));
    ASSERT_TRUE(pressIn(card(QStringLiteral("cr-3")), QStringLiteral("changeRequestApprove")));
    ASSERT_TRUE(until([&] { return section->requests()->isEmpty(); }));
    EXPECT_EQ(section->height(), 0);
}

TEST_F(ChangeRequestsTest, TheLinesFollowTheOrderTheClientAsked) {
    backend.script(QStringLiteral("GET"), kList,
                   fake::Reply::text(R"([{"id": "x1", "client_name": "Luca Ferri", "message": "",
                                          "payload": {"weight": 72.5, "gender": "female", "height_cm": 170, "colore": "blu"}},
                                         {"id": "x2", "payload": 5, "message": "Solo una nota"}])",
                                     200, "application/json"));
    NutritionistChangeRequestsSection* section = openClients();
    ASSERT_TRUE(section);
    ASSERT_EQ(section->requests()->size(), 2);
    QWidget* first = card(QStringLiteral("x1"));
    ASSERT_TRUE(first);
    QStringList labels, values;
    for (QLabel* l : first->findChildren<QLabel*>(QStringLiteral("changeRequestLabel"))) labels << l->text();
    for (QLabel* l : first->findChildren<QLabel*>(QStringLiteral("changeRequestValue"))) values << l->text();
    EXPECT_EQ(labels, (QStringList{"Peso", "Sesso", "Altezza", "colore"}));
    EXPECT_EQ(values, (QStringList{"72,5 kg", "Donna", "170 cm", "blu"}));
    EXPECT_FALSE(first->findChild<QLabel*>(QStringLiteral("changeRequestMessage"))) << "an empty message shows nothing";
    // A payload that is not a map: an empty box, the message, the default name.
    QWidget* other = card(QStringLiteral("x2"));
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->findChildren<QLabel*>(QStringLiteral("changeRequestLabel")).isEmpty());
    EXPECT_EQ(other->findChild<QLabel*>(QStringLiteral("changeRequestMessage"))->text(), QStringLiteral("Solo una nota"));
    EXPECT_EQ(other->findChild<QLabel*>(QStringLiteral("changeRequestClient"))->text(), QStringLiteral("Cliente"));
}

}  // namespace change_requests_section_test
