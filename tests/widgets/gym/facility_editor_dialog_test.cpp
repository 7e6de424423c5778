// The facility editor: what it reads from a stored facility, how it checks
// and writes the form (slot, price and capacity texts, key presence, plan
// chips), the texts of failures; and against the fake backend the activity
// type found regardless of case and spaces, created and deleted again when
// the facility then fails, found by the second lookup and kept, the update
// without a type, the photo going up after the record and read back, the
// photo refused before any request, the dialog held open while it saves,
// plans that fail to load, the two layouts and a caller gone before it
// opens.

#include "widgets/gym/facility_editor_dialog.h"

#include "config/window_metrics.h"
#include "core/http_types.h"
#include "core/provider_container.h"
#include "providers/owner_service_provider.h"
#include "services/owner_service.h"
#include "platform/crash_reporting.h"
#include "support/fake_backend.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/app_switch.h"
#include "widgets/choice_chip_flow.h"
#include "widgets/file_pickers.h"
#include "widgets/overlay_route.h"

#include <QAccessible>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace facility_editor_dialog_test {

using namespace facility_editor;

TEST(FacilityEditorRules, TheStoredFacilityFillsTheForm) {
    // No facility means a new one: the slot length starts at 60 and the other text fields are
    // blank.
    const Form blank = formOf(std::nullopt);
    EXPECT_EQ(blank.duration, QStringLiteral("60"));
    EXPECT_TRUE(blank.price.isEmpty() && blank.name.isEmpty() && blank.capacity.isEmpty());

    // Numbers become editable text, so 12.5 is shown as "12.5" with a point. Plan ids may be
    // numbers or strings: both become strings and duplicates go, so 7, "p-2", 7 gives "7", "p-2"
    // in the order first seen.
    const Form stored = formOf(QJsonObject{{"name", "Campo padel 1"}, {"slot_duration", 90}, {"price_per_slot", 12.5},
                                           {"max_participants", 4}, {"requires_booking", true}, {"plan_restricted", "yes"},
                                           {"linked_calendar", "corsi"}, {"included_plan_ids", QJsonArray{7, "p-2", 7}}});
    EXPECT_EQ(stored.duration, QStringLiteral("90"));
    EXPECT_EQ(stored.price, QStringLiteral("12.5"));
    EXPECT_EQ(stored.capacity, QStringLiteral("4"));
    EXPECT_TRUE(stored.requiresBooking);
    EXPECT_FALSE(stored.planRestricted) << "only exactly true switches it on";
    EXPECT_TRUE(stored.linkedCorsi);
    EXPECT_EQ(stored.plans, (QStringList{"7", "p-2"}));

    // The calendar link is recognised by the exact value "corsi", so any other text leaves it off.
    const Form free = formOf(QJsonObject{{"price_per_slot", 0}, {"linked_calendar", "altro"}});
    EXPECT_TRUE(free.price.isEmpty()) << "a stored 0 shows the hint Gratis";
    EXPECT_EQ(free.duration, QStringLiteral("60")) << "no slot length: 60";
    EXPECT_FALSE(free.linkedCorsi);
}

TEST(FacilityEditorRules, PlanChipsShowTheNameAndWholeEuros) {
    // The chip rounds to whole euros, 49.9 to 50. A price of 0 leaves the amount out, a missing
    // name becomes "Piano", and a price stored as the text "20" still counts as a number.
    EXPECT_EQ(planChipLabel({{"name", "Open mensile"}, {"price", 49.9}}), QStringLiteral("Open mensile · 50 €"));
    EXPECT_EQ(planChipLabel({{"name", "Prova"}, {"price", 0}}), QStringLiteral("Prova"));
    EXPECT_EQ(planChipLabel({{"price", "20"}}), QStringLiteral("Piano · 20 €"));
}

TEST(FacilityEditorRules, TheFirstRefusalWinsAndNothingElseIsRefused) {
    // Fills the four text fields and leaves the switches and plans at their defaults, so the table
    // below tests the text rules by themselves.
    const auto withFields = [](const char* name, const char* slot, const char* price, const char* capacity) {
        Form f;
        f.name = QString::fromUtf8(name);
        f.duration = QString::fromUtf8(slot);
        f.price = QString::fromUtf8(price);
        f.capacity = QString::fromUtf8(capacity);
        return f;
    };
    const QString noName = QStringLiteral("Scrivi il nome della struttura.");
    const QString badPrice = QStringLiteral("Il prezzo non è un numero valido.");
    const QString badSlot = QStringLiteral("La durata del turno non è valida.");
    const QString badCapacity = QStringLiteral("La capienza non è valida.");
    // The cases with several mistakes fix the order: the name is refused before all else, and a
    // bad price before a bad slot. Blank slot, price and capacity are accepted, as is " 12 " with
    // its spaces, while 0, -5 and 1.5 are refused as slot lengths.
    const struct {
        Form form;
        std::optional<QString> refusal;
    } cases[] = {
        {withFields("   ", "0", "abc", "x"), noName},
        {withFields("Sauna", "", "", ""), std::nullopt},
        {withFields("Sauna", "45", "12,5", "8"), std::nullopt},
        {withFields("Sauna", "0", "abc", ""), badPrice},
        {withFields("Sauna", "60", "-3", ""), badPrice},
        {withFields("Sauna", "0", "", ""), badSlot},
        {withFields("Sauna", "-5", "", ""), badSlot},
        {withFields("Sauna", "1.5", "", ""), badSlot},
        {withFields("Sauna", "60", "", "2.5"), badCapacity},
        {withFields("Sauna", "60", "", "abc"), badCapacity},
        {withFields("Sauna", "60", "", " 12 "), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(validationError(c.form), c.refusal) << c.form.name.toStdString() << c.form.duration.toStdString();
    // The restriction is tested on a form that is otherwise valid, so the switch alone causes the
    // refusal and one chosen plan lifts it.
    Form restricted = withFields("Sauna", "", "", "");
    restricted.planRestricted = true;
    EXPECT_EQ(validationError(restricted), QStringLiteral("Per \"Solo coi piani inclusi\" scegli almeno un piano."));
    restricted.plans = {"p1"};
    EXPECT_EQ(validationError(restricted), std::nullopt);
}

TEST(FacilityEditorRules, TheBodyCarriesDefaultsAndLeavesABlankCapacityOut) {
    Form f;
    f.name = QStringLiteral("  Sauna ");
    f.duration = QString();
    f.price = QStringLiteral("12,5");
    f.plans = {"p2", "p1"};
    // A blank slot length is written as 60 and the comma in "12,5" is read as a decimal mark. An
    // unlinked calendar is sent as an explicit null, whereas a blank capacity has no key. The
    // plans keep the order p2, p1.
    const QJsonObject body = saveBody(f);
    EXPECT_EQ(body, (QJsonObject{{"name", "Sauna"}, {"slot_duration", 60}, {"price_per_slot", 12.5}, {"linked_calendar", QJsonValue::Null},
                                 {"requires_booking", false}, {"plan_restricted", false}, {"included_plan_ids", QJsonArray{"p2", "p1"}}}));
    f.price.clear();
    f.capacity = QStringLiteral(" 6 ");
    f.linkedCorsi = true;
    const QJsonObject second = saveBody(f);
    // A blank price is sent as 0, not left out like a blank capacity. This matches the reading
    // side, where a stored 0 shows as a blank field.
    EXPECT_EQ(second.value("price_per_slot"), QJsonValue(0));
    EXPECT_EQ(second.value("max_participants"), QJsonValue(6));
    EXPECT_EQ(second.value("linked_calendar"), QJsonValue("corsi"));
}

TEST(FacilityEditorRules, FailuresReadTheDetailOrAPlainText) {
    // Without a body the error carries no reply at all, as when the connection fails. With one it
    // carries a status 400 reply holding that body.
    const auto httpFailure = [](std::optional<QJsonValue> body) {
        std::optional<http::HttpResponse> reply;
        if (body) {
            reply.emplace();
            reply->statusCode = 400;
            reply->data = *body;
        }
        return std::make_exception_ptr(http::HttpError(http::ErrorKind::badResponse, {}, reply, QStringLiteral("failed")));
    };
    // The detail is shown when it is a string. A detail of another type and a missing reply both
    // give the network text, and an exception that is no HttpError gives the general one.
    EXPECT_EQ(errText(httpFailure(QJsonObject{{"detail", "Nome già usato"}})), QStringLiteral("Nome già usato"));
    EXPECT_EQ(errText(httpFailure(QJsonObject{{"detail", QJsonArray{"x"}}})), QStringLiteral("Errore di rete, riprova"));
    EXPECT_EQ(errText(httpFailure(std::nullopt)), QStringLiteral("Errore di rete, riprova"));
    EXPECT_EQ(errText(std::make_exception_ptr(std::runtime_error("boom"))), QStringLiteral("Errore imprevisto"));
}

// Encodes a single-colour picture in the given format. The same arguments are expected to give the
// same bytes, since the upload check compares what was sent with a second call.
QByteArray imageBytes(const char* format, QSize size = {64, 40}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0x0E, 0xA5, 0xE9));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer has to be open for writing before the image is saved into it.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Fixture for the editor: an owner session, a host window wide enough for the two halves side by
// side, and helpers that type, pick a file and read what was sent.
class FacilityEditorTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
        window = std::make_unique<QWidget>();
        window->resize(1100, 860);
        window->show();
    }
    void TearDown() override {
        // The replaced file dialog is set through a free function and not held by the fixture, so
        // it is cleared here to keep one test's file from reaching the next.
        setFileDialogForTesting({});
        window.reset();
        SessionTest::TearDown();
    }
    // Opens the editor and waits until it shows: a dialog put into its holder
    // is found at once but shown (and laid out) only by the next turn of the
    // event loop, so its width and halves mean nothing before then.
    FacilityEditor* open(std::optional<QJsonObject> facility = std::nullopt) {
        // Cleared first, so that an earlier outcome in the same test cannot satisfy the wait
        // below.
        result = {};
        testsupport::start(showFacilityEditor(window.get(), session->container(), std::move(facility)), result);
        // The wait also ends when the call finishes without a dialog, in which case null is
        // returned and the caller's assertion reports it. EXPECT is used because a fatal assertion
        // cannot stand in a function that returns a value.
        EXPECT_TRUE(testsupport::waitUntil([&] { return (editor() && editor()->isVisible()) || result.done; }));
        return editor();
    }
    FacilityEditor* editor() const { return window->findChild<FacilityEditor*>(QStringLiteral("facilityEditor")); }
    AppActionButton* button(const QString& name) const { return window->findChild<AppActionButton*>(name); }
    void type(const QString& field, const QString& text) {
        auto* edit = editor()->findChild<QLineEdit*>(field);
        // A fatal assertion leaves just this helper and not the calling test. The field name in
        // the message tells which lookup failed.
        ASSERT_NE(edit, nullptr) << field.toStdString();
        edit->setText(text);
    }
    void pickFile(const QString& name, const QByteArray& bytes) {
        const QString path = QDir(dir.path()).filePath(name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Closed before the pick, so that all bytes are on disk when the editor reads the file.
        f.close();
        // The path is captured by copy, because the replacement stays set after this function has
        // returned.
        setFileDialogForTesting([path](const FileDialogRequest&) { return QStringList{path}; });
        editor()->_pickImage();
    }
    QJsonObject lastBody(const QString& method, const QString& path) const {
        const QList<fake::RecordedRequest> sent = backend.requests(method, path);
        // With no matching request this gives an empty object, so the checks on its values fail
        // normally instead of last() being called on an empty list.
        return sent.isEmpty() ? QJsonObject() : sent.last().jsonObject();
    }
    std::unique_ptr<QWidget> window;
    testsupport::Pending<bool> result;
    QTemporaryDir dir;
};

TEST_F(FacilityEditorTest, ANewFacilityReusesTheTypeOfItsNameAndItsPhotoGoesUpAfterIt) {
    FacilityEditor* e = open();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(button("facilitySave")->label(), QStringLiteral("Crea struttura"));
    ASSERT_NE(e->findChild<ChoiceChipFlow*>(QStringLiteral("facilityPlanChips")), nullptr);
    EXPECT_GT(e->findChild<ChoiceChipFlow*>(QStringLiteral("facilityPlanChips"))->count(), 0) << "the gym's plans as chips";
    // The name differs from the stored type in case and outer spaces. The type must still be
    // found, while the facility keeps the spelling typed here, trimmed to "piscina".
    type("facilityName", QStringLiteral("  piscina "));
    type("facilityPrice", QStringLiteral("12,5"));
    pickFile(QStringLiteral("vasca.png"), imageBytes("PNG"));
    ASSERT_TRUE(e->hasPickedPhoto());
    EXPECT_EQ(button("facilityPickPhoto")->label(), QStringLiteral("Cambia"));
    // Picking a photo only keeps it in the editor, which is why the count is checked before the
    // save is pressed.
    EXPECT_EQ(backend.count("POST", "/api/owner/facilities"), 0) << "nothing goes up before the save";
    button("facilitySave")->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return result.done; }));
    EXPECT_EQ(result.value, true);
    EXPECT_EQ(backend.count("POST", "/api/owner/activity-types"), 0) << "Piscina exists: no type is created";
    const QJsonObject body = lastBody("POST", "/api/owner/facilities");
    EXPECT_EQ(body.value("name"), QJsonValue("piscina"));
    EXPECT_EQ(body.value("activity_type_id"), QJsonValue("g1-at-piscina"));
    EXPECT_EQ(body.value("price_per_slot"), QJsonValue(12.5));
    EXPECT_FALSE(body.contains("max_participants"));

    // The photo went up under the created id, as picked, and the list answers it.
    const QList<fake::RecordedRequest> all = backend.requests();
    // Both positions come from one list of recorded requests, so comparing them compares the order
    // of sending. The photo must come later, because its path needs the id given to the new
    // record.
    int record = -1, photo = -1;
    for (int i = 0; i < all.size(); ++i) {
        if (all[i].method == "POST" && all[i].path == "/api/owner/facilities") record = i;
        if (all[i].method == "POST" && all[i].path.endsWith("/image")) photo = i;
    }
    ASSERT_GE(photo, 0);
    EXPECT_LT(record, photo);
    const QList<fake::FormPart> parts = all[photo].multipartParts();
    // One part and nothing else, with the picked file's own name and its bytes unchanged, so the
    // editor must not encode the picture again.
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(parts.first().name, QStringLiteral("file"));
    EXPECT_EQ(parts.first().filename, QStringLiteral("vasca.png"));
    EXPECT_EQ(parts.first().bytes, imageBytes("PNG"));
    // Asks for the list anew through the service: the image address must be on the stored
    // facility, not merely in the reply to the upload.
    const std::shared_ptr<OwnerService> service = session->container().read(ownerServiceProvider);
    const QList<QJsonObject> listed = testsupport::run(service->getFacilitiesFlat());
    QString imageUrl;
    for (const QJsonObject& f : listed)
        if (f.value("name") == QJsonValue("piscina")) imageUrl = f.value("image_url").toString();
    ASSERT_TRUE(imageUrl.startsWith("/uploads/facilities/")) << imageUrl.toStdString();
}

TEST_F(FacilityEditorTest, ATypeMadeForAFailedSaveIsDeletedAndAnOldOneIsKept) {
    FacilityEditor* e = open();
    ASSERT_NE(e, nullptr);
    type("facilityName", QStringLiteral("Sauna"));
    // The failure is placed on the facility request, after the type has been created, since that
    // is the moment when a type without a facility would be left behind.
    backend.script("POST", "/api/owner/facilities", fake::Reply::detail(500, QStringLiteral("Archivio non raggiungibile")), 1);
    button("facilitySave")->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return e->errorText().has_value(); }));
    EXPECT_EQ(e->errorText(), QStringLiteral("Archivio non raggiungibile"));
    EXPECT_FALSE(e->saving());
    EXPECT_EQ(backend.count("POST", "/api/owner/activity-types"), 1);
    // The id of the new type is not known in advance, so it is taken from the refused facility
    // request, which already carried it.
    const QString madeId = QJsonDocument::fromJson(backend.requests("POST", "/api/owner/facilities").last().body).object()
                               .value("activity_type_id").toString();
    // Awaited and not merely counted, because the deletion may reach the backend after the error
    // text has appeared.
    ASSERT_TRUE(backend.waitForRequests("DELETE", "/api/owner/activity-types/" + madeId, 1));
    EXPECT_EQ(e->findChild<QLineEdit*>("facilityName")->text(), QStringLiteral("Sauna")) << "the input stays";
    EXPECT_FALSE(result.done);

    // The creation fails, the second lookup finds the type: it is used and kept.
    type("facilityName", QStringLiteral("sala PESI"));
    // The first lookup is made to answer an empty list, so the editor tries to create the type,
    // and that is refused. The next lookup gets the real list and finds the existing type. The
    // facility request is then dropped, which tests what happens to a type that was found and not
    // made.
    backend.script("GET", "/api/owner/activity-types", fake::Reply::json(QJsonArray()), 1);
    backend.script("POST", "/api/owner/activity-types", fake::Reply::detail(503, QStringLiteral("Occupato")), 1);
    backend.script("POST", "/api/owner/facilities", fake::Reply::dropped(), 1);
    // Marks where this part begins. The save before it sent a DELETE of its own, which must not be
    // counted here.
    const int deletes = backend.requests().size();
    button("facilitySave")->activate();
    // Waiting for this exact text keeps the message of the earlier failure from ending the wait
    // too soon.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !e->saving() && e->errorText() == QStringLiteral("Errore di rete, riprova"); }));
    EXPECT_EQ(lastBody("POST", "/api/owner/facilities").value("activity_type_id"), QJsonValue("g1-at-pesi"));
    // Proving that no DELETE is sent needs time for one to arrive, so the check follows once all
    // is quiet.
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    for (const fake::RecordedRequest& r : backend.requests().mid(deletes)) EXPECT_NE(r.method, "DELETE") << r.path.toStdString();

    // Nothing found at all: the category cannot be made.
    type("facilityName", QStringLiteral("Cardio"));
    // The creation succeeds but its reply holds no id, so it is of no use. No type called Cardio
    // is found either, and the save must stop with the category message.
    backend.script("POST", "/api/owner/activity-types", fake::Reply::json(QJsonObject{{"ok", true}}), 1);
    button("facilitySave")->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !e->saving() && e->errorText() == QStringLiteral("Impossibile creare la categoria"); }));
}

TEST_F(FacilityEditorTest, AnEditSendsNoTypeAndTheDialogStaysWhileItSaves) {
    // The stored facility does carry a type id, so its absence from the update below shows that
    // the editor leaves it out on purpose and not for want of a value.
    const QJsonObject stored{{"id", "g1-fac-pesi"}, {"name", "Sala pesi"}, {"slot_duration", 60}, {"price_per_slot", 0},
                             {"max_participants", 80}, {"linked_calendar", "corsi"}, {"activity_type_id", "g1-at-pesi"}};
    FacilityEditor* e = open(stored);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(button("facilitySave")->label(), QStringLiteral("Salva"));
    EXPECT_TRUE(e->findChild<QLineEdit*>("facilityPrice")->text().isEmpty());
    type("facilityCapacity", QStringLiteral("2.5"));
    button("facilitySave")->activate();
    // Read directly after the press, without a wait: the form is checked before anything goes out.
    EXPECT_EQ(e->errorText(), QStringLiteral("La capienza non è valida."));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(backend.count("PUT", "/api/owner/facilities/g1-fac-pesi"), 0) << "a refused form sends nothing";

    type("facilityCapacity", QString());
    type("facilityName", QStringLiteral("Sala pesi grande"));
    // The stored facility is linked to the calendar, so this one toggle switches the link off.
    e->findChild<AppSwitch*>("facilityLinkedCorsi")->toggle();
    // The answer is held back so that the save stays under way while the controls are examined.
    // This has to be set before the button is pressed.
    backend.setAnswersHeld(true, "/api/owner/facilities/g1-fac-pesi");
    button("facilitySave")->activate();
    ASSERT_TRUE(backend.waitForRequests("PUT", "/api/owner/facilities/g1-fac-pesi", 1));
    EXPECT_TRUE(e->saving());
    EXPECT_EQ(button("facilitySave")->label(), QStringLiteral("Salvataggio…"));
    EXPECT_FALSE(button("facilityCancel")->isShownEnabled());
    // The close control belongs to the dialog around the editor and not to the editor, so the
    // search starts from the window.
    QWidget* close = editor()->window()->findChild<QWidget*>(QStringLiteral("appCloseButton"));
    ASSERT_TRUE(close);
    EXPECT_FALSE(close->isVisible()) << "no close control while it saves";
    OverlayRoute::pop(e);  // what the close control and a click beside the dialog do
    QTest::keyClick(e, Qt::Key_Escape);
    // Gives a dialog that was wrongly closed the time to vanish, since otherwise the next check
    // could pass too early.
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_NE(editor(), nullptr) << "Escape and the close control leave it open";
    EXPECT_FALSE(result.done);
    // Holding is switched off before the waiting answer is released, and the save then runs to its
    // end.
    backend.setAnswersHeld(false, "/api/owner/facilities/g1-fac-pesi");
    backend.releaseHeld("/api/owner/facilities/g1-fac-pesi");
    ASSERT_TRUE(testsupport::waitUntil([&] { return result.done; }));
    EXPECT_EQ(result.value, true);
    const QJsonObject body = lastBody("PUT", "/api/owner/facilities/g1-fac-pesi");
    EXPECT_FALSE(body.contains("activity_type_id"));
    EXPECT_FALSE(body.contains("max_participants")) << "a blank capacity is left out";
    // Unlinking must be sent as an explicit null, in contrast to the blank capacity, which has no
    // key at all.
    EXPECT_EQ(body.value("linked_calendar"), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(body.value("name"), QJsonValue("Sala pesi grande"));
}

TEST_F(FacilityEditorTest, PhotosThatCannotGoUpAreRefusedAtOnceAndAFailedUploadStillSaves) {
    FacilityEditor* e = open(QJsonObject{{"id", "g1-fac-spinning"}, {"name", "Sala spinning"}});
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(button("facilityPickPhoto")->label(), QStringLiteral("Scegli"));
    // The content decides and not the extension: the name ends in .jpg, but the bytes cannot be
    // read as a picture.
    pickFile(QStringLiteral("note.jpg"), QByteArray("not a picture at all"));
    EXPECT_EQ(e->errorText(), QStringLiteral("Il file non è un'immagine leggibile"));
    EXPECT_FALSE(e->hasPickedPhoto());
    // These 11 MB of one letter are not a picture either, yet the message is about the size, so
    // the size is checked before the content.
    pickFile(QStringLiteral("enorme.jpg"), QByteArray(11 * 1024 * 1024, 'x'));
    EXPECT_EQ(e->errorText(), QStringLiteral("L'immagine supera i 10 MB"));
    EXPECT_FALSE(e->hasPickedPhoto());

    pickFile(QStringLiteral("sala.jpg"), imageBytes("JPEG"));
    ASSERT_TRUE(e->hasPickedPhoto());
    // A successful pick also clears the message left by the refused one.
    EXPECT_EQ(e->errorText(), std::nullopt);
    // Here the photo fails after the facility has been stored. The dialog must still close with
    // true, and one upload request is expected, not a repeated one.
    backend.script("POST", "/api/owner/facilities/g1-fac-spinning/image", fake::Reply::detail(500, QStringLiteral("Disco pieno")), 1);
    button("facilitySave")->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return result.done; }));
    EXPECT_EQ(result.value, true) << "the facility is saved though its photo is not";
    EXPECT_EQ(backend.count("POST", "/api/owner/facilities/g1-fac-spinning/image"), 1);
    EXPECT_EQ(backend.requests("POST", "/api/owner/facilities/g1-fac-spinning/image").first().multipartParts().first().filename,
              QStringLiteral("sala.jpg"));
}

TEST_F(FacilityEditorTest, WithoutPlansTheStoredRulesGoBackUnchanged) {
    // The failure has to be set before the editor opens, because the plans are loaded on the way
    // to showing it.
    backend.script("GET", "/api/owner/subscription-plans", fake::Reply::detail(500, QStringLiteral("x")), 1);
    FacilityEditor* e = open(QJsonObject{{"id", "g1-fac-corsi-a"}, {"name", "Sala corsi A"}, {"plan_restricted", true},
                                         {"included_plan_ids", QJsonArray{"g1-plan-open-1m"}}});
    ASSERT_NE(e, nullptr);
    // The chips are not created at all, whereas the switch exists and is hidden. isVisibleTo asks
    // about the switch relative to the editor, whatever the state of the window around it.
    EXPECT_EQ(e->findChild<ChoiceChipFlow*>(QStringLiteral("facilityPlanChips")), nullptr);
    EXPECT_FALSE(e->findChild<AppSwitch*>("facilityPlanRestricted")->isVisibleTo(e));
    button("facilitySave")->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return result.done; }));
    const QJsonObject body = lastBody("PUT", "/api/owner/facilities/g1-fac-corsi-a");
    // With no plans to choose from, the user could neither see nor repair these rules, so the
    // stored values must come back untouched and must not block the save.
    EXPECT_EQ(body.value("plan_restricted"), QJsonValue(true));
    EXPECT_EQ(body.value("included_plan_ids"), QJsonValue(QJsonArray{"g1-plan-open-1m"}));
}

TEST_F(FacilityEditorTest, PlanChipsToggleAndTheHalvesStackBelowTheirWidth) {
    FacilityEditor* e = open();
    ASSERT_NE(e, nullptr);
    auto* chips = e->findChild<ChoiceChipFlow*>(QStringLiteral("facilityPlanChips"));
    ASSERT_NE(chips, nullptr);
    // The keyboard part below goes to row 2, so at least three plans are needed.
    ASSERT_GE(chips->count(), 3);
    // Ids are read from the model by row, which keeps the checks free of particular plan ids.
    const auto idOf = [&](int row) { return chips->model()->index(row, 0).data(ChoiceChipModel::IdRole).toString(); };
    // A click toggles the chip under the pointer, in the order chosen.
    QTest::mouseClick(chips, Qt::LeftButton, {}, chips->chipRect(1).center());
    ASSERT_TRUE(chips->isChosen(1));
    QTest::mouseClick(chips, Qt::LeftButton, {}, chips->chipRect(0).center());
    ASSERT_TRUE(chips->isChosen(0));
    // Row 1 was clicked before row 0, so the form lists them in that order and not in the order of
    // the chips.
    EXPECT_EQ(e->form().plans, (QStringList{idOf(1), idOf(0)})) << "in the order chosen";

    // The keyboard: the arrows move, Space toggles.
    chips->setFocus(Qt::TabFocusReason);
    QTest::keyClick(chips, Qt::Key_Home);
    QTest::keyClick(chips, Qt::Key_Right);
    QTest::keyClick(chips, Qt::Key_Right);
    // Home goes to row 0 and two steps right lead to row 2. Moving alone chooses nothing: Space
    // does.
    EXPECT_EQ(chips->currentRow(), 2);
    QTest::keyClick(chips, Qt::Key_Space);
    EXPECT_TRUE(chips->isChosen(2));
    QTest::keyClick(chips, Qt::Key_Home);
    QTest::keyClick(chips, Qt::Key_Space);
    EXPECT_FALSE(chips->isChosen(0));
    // Taking row 0 out leaves the others in their order, row 1 and then the newly added row 2.
    EXPECT_EQ(e->form().plans, (QStringList{idOf(1), idOf(2)}));

    // Screen readers: a list of check boxes named after the plans, toggled by their action.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(chips);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    ASSERT_EQ(list->childCount(), chips->count());
    QAccessibleInterface* third = list->child(2);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->role(), QAccessible::CheckBox);
    EXPECT_EQ(third->text(QAccessible::Name), chips->fullText(2));
    // Row 2 was chosen by keyboard, so the accessible state has to reflect changes made by other
    // means than the accessible action.
    EXPECT_TRUE(third->state().checked);
    EXPECT_EQ(list->indexOfChild(third), 2);
    ASSERT_NE(third->actionInterface(), nullptr);
    // The action must take the same path as a click: the chip, the state reported to screen
    // readers and the plans in the form are all checked after it.
    third->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(chips->isChosen(2));
    EXPECT_FALSE(third->state().checked);
    EXPECT_EQ(e->form().plans, (QStringList{idOf(1)}));

    EXPECT_TRUE(e->sideBySide()) << "the 1100 px window leaves the content " << e->width() << " px";
    window->resize(700, 860);
    // The new width reaches the editor with a later layout pass, so the test waits until it is
    // below the limit, scaled by px, before asking which layout is used.
    ASSERT_TRUE(testsupport::waitUntil([&] { return e->isVisible() && e->width() < px(facility_editor::sideBySideWidth); })) << e->width();
    EXPECT_FALSE(e->sideBySide());
    EXPECT_TRUE(e->findChild<QWidget*>("facilityHorizontalRule")->isVisibleTo(e));
    button("facilityCancel")->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return result.done; }));
    // Cancelling ends the call with false, a definite answer, and not with a missing value.
    EXPECT_EQ(result.value, false);
}

TEST_F(FacilityEditorTest, ACallerGoneWhileThePlansLoadGetsFalseAndNoDialog) {
    // The caller is a child of the window, so it can be deleted alone while the window stays to be
    // searched for a dialog.
    auto* caller = new QWidget(window.get());
    caller->show();
    backend.setAnswersHeld(true, "/api/owner/subscription-plans");
    testsupport::start(showFacilityEditor(caller, session->container()), result);
    // The request proves that the call is under way and waiting for the plans. Deleting the caller
    // earlier would test a different moment.
    ASSERT_TRUE(backend.waitForRequests("GET", "/api/owner/subscription-plans", 1));
    // Deleted directly and not through deleteLater, so the caller is certainly gone before the
    // held answer is released.
    delete caller;
    backend.setAnswersHeld(false, "/api/owner/subscription-plans");
    backend.releaseHeld("/api/owner/subscription-plans");
    ASSERT_TRUE(testsupport::waitUntil([&] { return result.done; }));
    EXPECT_EQ(result.value, false);
    // Besides the false result, no editor may be left in the window that outlived the caller.
    EXPECT_EQ(editor(), nullptr);
}

}  // namespace facility_editor_dialog_test
