// The day-pass settings: prices shown and sent as typed, the first row of
// an empty configuration, row limits, VAT chips (automatic with and
// without its rate, a stored rate that is not offered), the waiver line and
// the acknowledgement; and against the fake backend a save that answers
// the stored configuration, a refused save that keeps the sheet, and the
// legal notes of three levels.

#include "widgets/gym/day_pass_settings_sheet.h"

#include "core/provider_container.h"
#include "platform/crash_reporting.h"
#include "providers/session_providers.h"
#include "services/api_client.h"
#include "support/fake_backend.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "config/window_metrics.h"
#include "widgets/app_button.h"
#include "widgets/app_sheets.h"
#include "widgets/tinted_box.h"

#include <QAccessible>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace day_pass_settings_sheet_test {

using namespace day_pass_settings;

// These checks call plain functions on JSON objects, with no window, session or backend, so a
// failure here points at the reading rules and not at the sheet.
TEST(DayPassSettingsRules, PricesRowsAndTheVatChoiceReadTheConfiguration) {
    // A missing price and a price of zero must stay apart: no value gives empty text, while 0
    // gives "0". A whole number is shown bare, 10 as "10", and a fraction gets a comma and two
    // decimals, so 10.5 becomes "10,50".
    EXPECT_EQ(_priceText(std::nullopt), QString());
    EXPECT_EQ(_priceText(10), QStringLiteral("10"));
    EXPECT_EQ(_priceText(10.5), QStringLiteral("10,50"));
    EXPECT_EQ(_priceText(0), QStringLiteral("0"));

    // An empty configuration still yields one row to fill in. Its id is unset, which later makes
    // saveBody leave the id key out, and its price is blank rather than "0", so it does not pass
    // for a free entry.
    const QList<OptionRow> none = initialRows({});
    ASSERT_EQ(none.size(), 1);
    EXPECT_EQ(none.first().name, QStringLiteral("Ingresso giornaliero"));
    EXPECT_FALSE(none.first().id.has_value());
    EXPECT_TRUE(none.first().price.isEmpty());
    // The stored id is the number 8 and the row holds it as the text "8". The second option has no
    // id at all, and its price goes through the same formatting as above.
    const QList<OptionRow> stored = initialRows({{"options", QJsonArray{QJsonObject{{"id", 8}, {"name", "Prova"}, {"price", 0}},
                                                                        QJsonObject{{"name", "Sauna"}, {"price", 10.5}}}}});
    EXPECT_EQ(stored.at(0).id, QStringLiteral("8"));
    EXPECT_EQ(stored.at(0).price, QStringLiteral("0"));
    EXPECT_EQ(stored.at(1).price, QStringLiteral("10,50"));

    // Without a list in the configuration the five built-in rates apply. A given list replaces
    // them entirely instead of being merged, and 22.0 is read as the integer 22.
    EXPECT_EQ(ivaChoices({}), (QList<int>{0, 4, 5, 10, 22}));
    EXPECT_EQ(ivaChoices({{"iva_choices", QJsonArray{10, 22.0}}}), (QList<int>{10, 22}));
    EXPECT_EQ(autoChipLabel({}), QStringLiteral("Automatica"));
    EXPECT_EQ(autoChipLabel({{"iva_rate_auto", 22}}), QStringLiteral("Automatica · 22%"));
    // A JSON null means that no rate is stored. The 7 comes back although the built-in choices do
    // not contain it: storedRate reports what is stored and leaves the question of what is offered
    // to the chips.
    EXPECT_EQ(storedRate({{"iva_rate_percent", QJsonValue::Null}}), std::nullopt);
    EXPECT_EQ(storedRate({{"iva_rate_percent", 7}}), 7);
    // Only the closing sentence is compared, so the text before it may change freely. The custom
    // wording needs a real boolean true: the string "yes" falls back to the standard text, and no
    // version is then named.
    EXPECT_TRUE(waiverParagraph({{"waiver", QJsonObject{{"is_custom", true}, {"version", 3}}}}).endsWith("Testo della palestra · versione 3."));
    EXPECT_TRUE(waiverParagraph({{"waiver", QJsonObject{{"is_custom", "yes"}}}}).endsWith("Testo di Movara Fit."));
}

TEST(DayPassSettingsRules, TheBodySendsPricesAsTextAndOneVatKey) {
    // Three rows for three cases: a stored option whose name and price carry outer spaces, a new
    // free one, and a new one whose price is nothing but spaces.
    const QList<OptionRow> rows{{QStringLiteral("dp-1"), QStringLiteral(" Ingresso "), QStringLiteral(" 10,50 ")},
                                {std::nullopt, QStringLiteral("Prova"), QStringLiteral("0")},
                                {std::nullopt, QStringLiteral("Settimana"), QStringLiteral("  ")}};
    // The whole object is compared, so an extra key would fail too. Names and prices are trimmed,
    // the price stays text ("10,50", "0"), a blank price becomes null and not "0", and rows
    // without an id send no id key.
    EXPECT_EQ(saveBody(rows, std::nullopt, false),
              (QJsonObject{{"options", QJsonArray{QJsonObject{{"id", "dp-1"}, {"name", "Ingresso"}, {"price", "10,50"}},
                                                  QJsonObject{{"name", "Prova"}, {"price", "0"}},
                                                  QJsonObject{{"name", "Settimana"}, {"price", QJsonValue::Null}}}},
                           {"iva_auto", true},
                           {"legal_ack", false}}));
    // The two VAT keys exclude each other. A chosen rate writes iva_rate_percent and no iva_auto,
    // while no rate, as in the body above, writes iva_auto and no percentage.
    const std::optional<QJsonObject> rated = saveBody(rows, 10, true);
    ASSERT_TRUE(rated);
    EXPECT_EQ(rated->value("iva_rate_percent"), QJsonValue(10));
    EXPECT_FALSE(rated->contains("iva_auto"));
    // One row with a blank name is enough to give no body at all, even with a valid price and
    // rate. The sheet relies on this to send nothing.
    EXPECT_EQ(saveBody({{std::nullopt, QStringLiteral("  "), QStringLiteral("5")}}, 10, true), std::nullopt);
}

// Fixture for the sheet itself: a signed-in owner session against the fake backend and a host
// window of fixed size, which the height checks depend on.
class DayPassSheetTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // A failed sign-in is fatal here, so the test body is skipped and window stays null.
        // TearDown still runs then, and resetting an empty pointer does no harm.
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
        window = std::make_unique<QWidget>();
        window->resize(1100, 900);
        window->show();
    }
    void TearDown() override {
        // The window goes first, taking the sheet with it, because the sheet was given the
        // session's container and the base class tears the session down next.
        window.reset();
        SessionTest::TearDown();
    }
    // Reads the configuration through the ApiClient of the same container that the sheet receives,
    // so the sheet and the checks talk to one backend.
    QJsonObject config() {
        const std::shared_ptr<ApiClient> api = session->container().read(apiClientProvider);
        return testsupport::run(api->get(QStringLiteral("/api/staff/day-pass/config"))).map();
    }
    // Looked up afresh on each call and null while no sheet is up. chips() uses the result without
    // a check, so a test first waits until sheet() is not null.
    DayPassSettingsSheet* sheet() const { return window->findChild<DayPassSettingsSheet*>(QStringLiteral("dayPassSettingsSheet")); }
    QList<TintedBox*> chips() const { return sheet()->findChildren<TintedBox*>(QStringLiteral("dayPassIvaChip")); }
    std::unique_ptr<QWidget> window;
    // Two levels of optional: the outer one is filled when the call has ended, the inner one when
    // there is a saved configuration. Hence the double test and the double dereference after a
    // save.
    testsupport::Pending<std::optional<QJsonObject>> result;
};

TEST_F(DayPassSheetTest, MilanoSavesItsPricesAndTheReplyIsTheStoredConfiguration) {
    const QJsonObject stored = config();
    EXPECT_EQ(stored.value("legal_notes").toArray().size(), 3);
    // The call is started and not waited for, since it ends only when the sheet closes. The test
    // has to drive the sheet in the meantime and then reads the outcome from result.
    testsupport::start(showDayPassSettingsSheet(window.get(), session->container(), stored), result);
    ASSERT_TRUE(testsupport::waitUntil([&] { return sheet() != nullptr; }));
    EXPECT_EQ(sheet()->findChildren<QWidget*>(QStringLiteral("dayPassLegalNote")).size(), 3);
    EXPECT_TRUE(sheet()->legalAck()) << "Milano acknowledged the notes already";
    // A centred card 600 px wide, as tall as its body (the window bounds it: the body scrolls past that).
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    QWidget* frame = window->findChild<QWidget*>(QStringLiteral("dayPassSheetFrame"));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width(), px(600));
    // The expected height is the smaller of what the content needs at this width and the limit for
    // a centred sheet in this window, so the check holds whether or not the body has to scroll.
    EXPECT_EQ(frame->height(), std::min(frame->heightForWidth(frame->width()), centredSheetMaxHeight(window->height(), false)));
    // A lower bound beside the exact check: in the 900 px window the card must be taller than 450
    // px.
    EXPECT_GT(frame->height(), window->height() / 2) << "not a short box over the wizard";
    EXPECT_EQ(sheet()->findChild<AppActionButton*>(QStringLiteral("dayPassWaiver"))->label(), QStringLiteral("Modifica il testo"));
    const QList<OptionRow> rows = sheet()->rows();
    ASSERT_EQ(rows.size(), 4);
    // The third stored type is free and the fourth has no price. The rows must show that
    // difference as "0" and blank, because the save turns the first into "0" and the second into
    // null.
    EXPECT_EQ(rows.at(2).price, QStringLiteral("0"));
    EXPECT_TRUE(rows.at(3).price.isEmpty());
    // 22% is stored and offered.
    bool selected22 = false;
    // The automatic chip has an object name of its own and is not among chips(), so this loop sees
    // the rate chips alone.
    for (TintedBox* c : chips()) selected22 |= c->property("selected").toBool() && c->property("label") == QStringLiteral("22%");
    EXPECT_TRUE(selected22);

    while (sheet()->rows().size() < maxRows) sheet()->addRow();
    // At maxRows the add button must be shown as disabled. The loop above counts rows() again on
    // each pass, so it ends as soon as the limit is reached.
    EXPECT_FALSE(sheet()->findChild<AppActionButton*>(QStringLiteral("dayPassAddRow"))->isShownEnabled());
    // Rows are removed from the last one down, so the indexes still to come stay valid. Stopping
    // at 4 leaves the four stored rows, 0 to 3, in place.
    for (int i = sheet()->rows().size() - 1; i >= 4; --i) sheet()->removeRow(i);
    // The fields of removed rows can still be found for a moment, as the screen reader test below
    // shows by waiting for them to go. Letting the event loop settle keeps the lookup by position
    // reliable.
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    sheet()->findChildren<QLineEdit*>(QStringLiteral("dayPassOptionPrice")).at(0)->setText(QStringLiteral("12,50"));
    sheet()->chooseRate(10);
    sheet()->setLegalAck(false);
    window->findChild<AppActionButton*>(QStringLiteral("dayPassSave"))->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return result.done; }));
    ASSERT_TRUE(result.value && *result.value);
    // The request is checked apart from the reply because they differ in form: the price leaves as
    // the text "12,50" and comes back as the number 12.5. The sheet does not convert it.
    const QJsonObject body = backend.requests("PUT", "/api/owner/day-pass/config").last().jsonObject();
    EXPECT_EQ(body.value("options").toArray().at(0).toObject().value("price"), QJsonValue("12,50"));
    EXPECT_EQ(body.value("options").toArray().at(2).toObject().value("price"), QJsonValue("0"));
    EXPECT_EQ(body.value("iva_rate_percent"), QJsonValue(10));
    EXPECT_EQ(body.value("legal_ack"), QJsonValue(false));
    const QJsonObject saved = **result.value;
    EXPECT_EQ(saved.value("options").toArray().at(0).toObject().value("price"), QJsonValue(12.5));
    EXPECT_EQ(saved.value("iva_rate_percent"), QJsonValue(10));
    // The flag goes out as a boolean and is stored as a time. Sending false must clear that time,
    // so null is expected here although the notes had been acknowledged at the start.
    EXPECT_TRUE(saved.value("legal_ack_at").isNull());
    EXPECT_EQ(config().value("iva_rate_percent"), QJsonValue(10)) << "kept for the run";
}

// A screen reader reaches each price by the type it is for, as the type is typed.
TEST_F(DayPassSheetTest, EachPriceFieldIsNamedAfterItsTypeForScreenReaders) {
    testsupport::start(showDayPassSettingsSheet(window.get(), session->container(), config()), result);
    ASSERT_TRUE(testsupport::waitUntil([&] { return sheet() != nullptr; }));
    // The fields are searched for again at each call, because adding and removing rows changes
    // them. A field without an accessible interface yields "(none)", so the comparison fails with
    // a readable list instead of a crash.
    const auto names = [&] {
        QStringList out;
        for (QLineEdit* price : sheet()->findChildren<QLineEdit*>(QStringLiteral("dayPassOptionPrice"))) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(price);
            out << (a ? a->text(QAccessible::Name) : QStringLiteral("(none)"));
        }
        return out;
    };
    EXPECT_EQ(names(), (QStringList{"Prezzo per \"Ingresso singolo\"", "Prezzo per \"Ingresso + corso\"", "Prezzo per \"Prova gratuita\"",
                                    "Prezzo per \"Settimana di prova\""}));
    // Only the name field is edited, yet the name of the price field beside it must change. The
    // outer spaces test that the spoken name is trimmed.
    sheet()->findChildren<QLineEdit*>(QStringLiteral("dayPassOptionName")).at(1)->setText(QStringLiteral(" Ingresso con sauna "));
    sheet()->addRow();
    const QStringList now = names();
    // Fatal, because at(4) below needs the fifth entry to exist.
    ASSERT_EQ(now.size(), 5);
    EXPECT_EQ(now.at(1), QStringLiteral("Prezzo per \"Ingresso con sauna\"")) << "renamed as the type is typed";
    EXPECT_EQ(now.at(4), QStringLiteral("Prezzo")) << "a new row has no type yet";
    sheet()->removeRow(0);
    // Removing a row does not take its fields away at once, so the count is awaited. With row 0
    // gone, the renamed second type moves to position 0.
    ASSERT_TRUE(testsupport::waitUntil([&] { return names().size() == 4; })) << "the removed row's fields go";
    EXPECT_EQ(names().at(0), QStringLiteral("Prezzo per \"Ingresso con sauna\"")) << "the rows laid out again keep their names";
}

TEST_F(DayPassSheetTest, ARefusalKeepsTheSheetAndARateNotOfferedGoesBackUnchanged) {
    QJsonObject stored = config();
    // 7 is not among the offered rates. It is written into the local copy handed to the sheet, and
    // the backend keeps its own value.
    stored.insert("iva_rate_percent", 7);
    testsupport::start(showDayPassSettingsSheet(window.get(), session->container(), stored), result);
    ASSERT_TRUE(testsupport::waitUntil([&] { return sheet() != nullptr; }));
    for (TintedBox* c : chips()) EXPECT_FALSE(c->property("selected").toBool()) << c->property("label").toString().toStdString();
    // The automatic chip must stay unselected as well. Selecting it would suggest that no rate is
    // stored, while 7 is still in force.
    EXPECT_FALSE(sheet()->findChild<TintedBox*>(QStringLiteral("dayPassIvaAuto"))->property("selected").toBool());
    // The sheet does not judge whether a price is a number: "dieci" is sent as typed, and it is
    // the backend that refuses it.
    sheet()->findChildren<QLineEdit*>(QStringLiteral("dayPassOptionPrice")).at(0)->setText(QStringLiteral("dieci"));
    window->findChild<AppActionButton*>(QStringLiteral("dayPassSave"))->activate();
    // The request is awaited before the end of saving, because "not saving" is also true before a
    // save has begun and would end the wait too early.
    ASSERT_TRUE(backend.waitForRequests("PUT", "/api/owner/day-pass/config", 1));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !sheet()->saving(); }));
    // Nobody touched the VAT choice, so the stored 7 must go back as it came, even though no chip
    // stands for it.
    EXPECT_EQ(backend.requests("PUT", "/api/owner/day-pass/config").last().jsonObject().value("iva_rate_percent"), QJsonValue(7));
    EXPECT_FALSE(result.done) << "the sheet stays with the edits";
    EXPECT_EQ(sheet()->rows().at(0).price, QStringLiteral("dieci"));

    sheet()->findChildren<QLineEdit*>(QStringLiteral("dayPassOptionName")).at(1)->setText(QStringLiteral("  "));
    window->findChild<AppActionButton*>(QStringLiteral("dayPassSave"))->activate();
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    // The 1 is the refused request from before. The wait above gives a wrongly sent second request
    // time to arrive before it is counted.
    EXPECT_EQ(backend.count("PUT", "/api/owner/day-pass/config"), 1) << "a row without a name sends nothing";
}

TEST_F(DayPassSheetTest, TheLegalNotesAloneShowTheNotesOfTheirLevels) {
    // The notes return nothing, so the pending result has an empty type and serves merely to hold
    // the started call.
    testsupport::Pending<std::monostate> closed;
    testsupport::start(showDayPassLegalNotes(window.get(), config()), closed);
    ASSERT_TRUE(testsupport::waitUntil([&] { return window->findChild<DayPassLegalNotes*>() != nullptr; }));
    QStringList levels;
    // The levels are collected in the order in which the cards are found and compared as a list,
    // so both the set of notes and their order are fixed.
    for (QWidget* card : window->findChildren<QWidget*>(QStringLiteral("dayPassLegalNote"))) levels << card->property("level").toString();
    EXPECT_EQ(levels, (QStringList{"high", "medium", "low"}));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("dayPassRegime"))->text(), QStringLiteral("Regime della palestra: Regime ordinario"));
    // Built directly, without parent or window: an empty configuration must create no label at
    // all, which rules out a regime line without a regime.
    DayPassLegalNotes empty(QJsonObject{});
    EXPECT_TRUE(empty.findChildren<QLabel*>().isEmpty());
}

}  // namespace day_pass_settings_sheet_test
