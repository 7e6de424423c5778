// Two views the owner's settings and client pages place: the card of one
// waiver kind (its status from the backend, read again after the editor)
// and the result of a sports-body card import (counts, outcomes, issues),
// the latter also after a real CSV sent to the fake backend.

#include "widgets/client_record/tesseramento_import_result_dialog.h"
#include "widgets/client_record/waiver_template_card.h"

#include "core/provider_container.h"
#include "platform/crash_reporting.h"
#include "providers/owner_service_provider.h"
#include "services/owner_service.h"
#include "support/fake_backend.h"
#include "support/fake_waiver_templates.h"
#include "widgets/account_sheets_fixture.h"

#include <QPointer>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace waiver_and_card_import_test {

using testsupport::waitUntil;

// The status line is a plain function of three inputs: the reply's entry for the kind, whether a
// read failed, and the time zone. The zone is passed in, so the expected day does not depend on
// the machine that runs the test.
TEST(WaiverTemplateStatus, TextsByKindAndStatus) {
    const QTimeZone rome("Europe/Rome");
    // The zone comes from the time zone data Qt finds at run time. Without it the case that moves
    // the day could not hold, so the test stops here.
    ASSERT_TRUE(rome.isValid());
    // An empty status means that nothing was read yet, and the failed flag then chooses between
    // loading and unavailable. For the Rome case, 23:30 UTC on 31 January is 00:30 on 1 February
    // at UTC+1, hence 01/02/2025. A missing version reads as 0, an unreadable date drops the date
    // part, and an is_custom that is not a JSON boolean counts as false.
    const struct {
        const char* name;
        std::optional<QJsonObject> status;
        bool failed;
        const char* text;
    } cases[] = {
        {"loading", std::nullopt, false, "Caricamento…"},
        {"failed before any status", std::nullopt, true, "Stato non disponibile"},
        {"own text, Rome moves the day", QJsonObject{{"is_custom", true}, {"version", 3}, {"updated_at", "2025-01-31T23:30:00Z"}}, false,
         "Testo della palestra · versione 3 · dal 01/02/2025"},
        {"own text without a version", QJsonObject{{"is_custom", true}}, false, "Testo della palestra · versione 0"},
        {"unreadable date", QJsonObject{{"is_custom", true}, {"version", 2}, {"updated_at", "ieri"}}, false, "Testo della palestra · versione 2"},
        {"is_custom missing", QJsonObject{{"version", 5}}, false, "Testo di Movara Fit"},
        {"is_custom not a boolean", QJsonObject{{"is_custom", "true"}}, false, "Testo di Movara Fit"},
    };
    for (const auto& c : cases) EXPECT_EQ(waiverTemplateStatusText(c.status, c.failed, rome), QString::fromUtf8(c.text)) << c.name;
    EXPECT_EQ(waiverTemplateTitle("adult"), QStringLiteral("Liberatoria maggiorenni"));
    EXPECT_EQ(waiverTemplateTitle("minor"), QStringLiteral("Liberatoria minorenni"));
    EXPECT_EQ(waiverTemplateTitle("day"), QStringLiteral("Liberatoria accesso giornaliero"));
    EXPECT_EQ(waiverTemplateTitle("other"), QStringLiteral("Liberatoria maggiorenni")) << "any other kind shows as adult";
}

class WaiverCardTest : public testsupport::AccountSheetsTest {
protected:
    // The cards live in the window and were given the session's container, so the window is closed
    // before the base class tears down the rest.
    void TearDown() override {
        closeWindow();
        AccountSheetsTest::TearDown();
    }
    core::ProviderContainer& c() { return session->container(); }
    // Puts a new card into the fixture's window. The layout is created on the first call only, so
    // a second card in the same test joins it. Adding the card to the layout makes the window its
    // parent and owner: the returned pointer is only borrowed, though a test may delete the card
    // early.
    WaiverTemplateCard* card(const QString& kind) {
        if (!window->layout()) new QHBoxLayout(window.get());
        auto* w = new WaiverTemplateCard(c(), kind);
        window->layout()->addWidget(w);
        window->show();
        return w;
    }
    // A label that is not found gives an empty string, so a wrong name fails the comparison
    // instead of dereferencing null.
    QString text(WaiverTemplateCard* w, const char* name) {
        QLabel* l = w->findChild<QLabel*>(QString::fromLatin1(name));
        return l ? l->text() : QString();
    }
};

TEST_F(WaiverCardTest, ACardReadsItsKindAndReadsAgain) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    WaiverTemplateCard* minor = card("minor");
    // No load is requested here: the card starts its first one itself. The count of finished loads
    // is what the test waits on, 1, then 2, then 3, so each check sees the result of its own read.
    ASSERT_TRUE(waitUntil([&] { return minor->loadsDone() == 1; }));
    EXPECT_EQ(text(minor, "waiverTemplateStatus"), QStringLiteral("Testo di Movara Fit"));
    EXPECT_EQ(minor->findChild<AppActionButton*>(QStringLiteral("waiverTemplateEdit"))->label(), QStringLiteral("Leggi e modifica"));

    // A text saved meanwhile (the editor's save): read again, the card shows its version.
    testsupport::run(c().read(ownerServiceProvider)->saveWaiverTemplate(QStringLiteral("minor"), QStringLiteral("Testo per i minori")));
    // The load is started without waiting for it, and the wait below on the count tells when its
    // answer has been taken in.
    platform::runDetached(minor->load());
    ASSERT_TRUE(waitUntil([&] { return minor->loadsDone() == 2; }));
    // Only the start is compared, because the date that follows depends on when the test runs.
    EXPECT_TRUE(text(minor, "waiverTemplateStatus").startsWith(QString::fromUtf8("Testo della palestra · versione 1 · dal ")));
    EXPECT_EQ(minor->findChild<AppActionButton*>(QStringLiteral("waiverTemplateEdit"))->label(), QStringLiteral("Modifica il testo"));

    // A later failure keeps what was shown.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/owner/waiver-templates"), fake::Reply::detail(500, QStringLiteral("x")), 1);
    platform::runDetached(minor->load());
    ASSERT_TRUE(waitUntil([&] { return minor->loadsDone() == 3; }));
    // The failure is recorded although the label still shows the text of the second read. Only a
    // card that never had a status falls back to the unavailable text.
    EXPECT_TRUE(minor->failed());
    EXPECT_TRUE(text(minor, "waiverTemplateStatus").startsWith(QString::fromUtf8("Testo della palestra")));
}

TEST_F(WaiverCardTest, AMissingKindIsUnavailable) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/owner/waiver-templates"),
                   fake::Reply::json(QJsonObject{{"adult", QJsonObject{{"is_custom", false}}}}), 1);
    // The scripted reply succeeds but holds only the adult entry, so the load finishes with
    // nothing for this card's kind. That must read as unavailable, not as the default text.
    WaiverTemplateCard* minor = card("minor");
    ASSERT_TRUE(waitUntil([&] { return minor->loadsDone() == 1; }));
    EXPECT_EQ(text(minor, "waiverTemplateStatus"), QStringLiteral("Stato non disponibile"));
    EXPECT_TRUE(minor->findChild<AppActionButton*>(QStringLiteral("waiverTemplateEdit"))->isShownEnabled())
        << "the editor opens also without a status";
}

// A card that goes while the gym's texts load: nothing of it is read when they come.
TEST_F(WaiverCardTest, ACardDeletedWhileItsTextsLoadIsLeftAlone) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    const QString path = QStringLiteral("/api/owner/waiver-templates");
    // Holding the answers leaves the request pending, which opens the gap between question and
    // reply in which the card can be deleted.
    backend.setAnswersHeld(true, path);
    // A QPointer turns null when its object is destroyed, so it can be checked after the delete,
    // where a raw pointer would dangle.
    QPointer<WaiverTemplateCard> minor = card("minor");
    // Once an answer is held, the card's request has reached the backend. Deleting the card before
    // that would not test a load under way.
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(path) == 1; }));
    // A direct delete destroys the card at once, where deleteLater would wait for the event loop.
    // The card also takes itself out of its parent window, so it is not deleted twice.
    delete minor.data();
    ASSERT_TRUE(minor.isNull());
    // Holding ends before the release, so that the request of the new card below is answered
    // normally.
    backend.setAnswersHeld(false, path);
    backend.releaseHeld();
    // The late answer is processed here, with the card already gone. Code that still used the card
    // would run during this wait.
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    // A new card still reads and shows its kind.
    WaiverTemplateCard* again = card("minor");
    ASSERT_TRUE(waitUntil([&] { return again->loadsDone() == 1; }));
    EXPECT_EQ(text(again, "waiverTemplateStatus"), QStringLiteral("Testo di Movara Fit"));
}

TEST(CardImportResult, CountsSectionsAndRows) {
    // The updated and created counts come from the reply's numbers, the skipped and error counts
    // from the length of their lists. In the last case created stays 1 although its list has two
    // entries, while one skipped row and two errors give 1 and 2. A section needs entries to list:
    // 3 updated with an empty list gives no title.
    const struct {
        const char* name;
        QJsonObject reply;
        std::array<int, 5> counts;  // total, updated, created, skipped, errors
        QStringList sections;
    } cases[] = {
        {"only the rows", {{"total_rows", 0}}, {0, 0, 0, 0, 0}, {}},
        {"a count without its list", {{"total_rows", 4}, {"updated", 3}, {"updated_clients", QJsonArray()}}, {4, 3, 0, 0, 0}, {}},
        {"every section",
         {{"total_rows", 9}, {"updated", 1}, {"created", 1},
          {"updated_clients", QJsonArray{QJsonObject{{"member_name", "Anna"}}}},
          {"created_clients", QJsonArray{QJsonObject{{"member_name", "Bruno"}}, "not a map"}},
          {"skipped", QJsonArray{QJsonObject{{"row", 3}}}},
          {"errors", QJsonArray{QJsonObject{{"row", 4}}, QJsonObject{{"row", 5}}}}},
         {9, 1, 1, 1, 2},
         {"Tessere promosse → Attiva", "Nuove tessere create", "Righe saltate", "Errori"}},
    };
    for (const auto& c : cases) {
        const TesseramentoImportSummary s = TesseramentoImportSummary::of(c.reply);
        // The outer parentheses keep the commas of the braced list from being read as separate
        // macro arguments.
        EXPECT_EQ((std::array<int, 5>{s.totalRows, s.updated, s.created, s.skipped, s.errors}), c.counts) << c.name;
        EXPECT_EQ(s.sectionTitles(), c.sections) << c.name;
    }

    // Names are trimmed, and an empty name or a missing number becomes a dash. The detail joins
    // the expiry and the match with a dot only when both exist. Known match codes get a readable
    // label, while one such as manual is shown as it came.
    const struct {
        QJsonObject row;
        const char* name;
        const char* number;
        const char* detail;
    } outcomes[] = {
        {{{"member_name", " Irene "}, {"tessera_number", "CSEN-9"}, {"expiry_date", "2025-12-31"}, {"match_by", "email"}}, "Irene", "CSEN-9",
         "Scade 2025-12-31  ·  match: Email"},
        {{{"member_name", "Marco"}, {"match_by", "manual"}}, "Marco", "—", "match: manual"},
        {{{"member_name", ""}, {"expiry_date", "2026-01-31"}}, "—", "—", "Scade 2026-01-31"},
        {{{"member_name", "Sara"}, {"match_by", "fiscal_code"}}, "Sara", "—", "match: Codice Fiscale"},
        {{{"member_name", "Luca"}, {"match_by", "name_dob"}}, "Luca", "—", "match: Nome + Data Nascita"},
        {{{"member_name", "Vale"}}, "Vale", "—", ""},
    };
    for (const auto& o : outcomes) {
        const TesseramentoOutcome got = tesseramentoOutcome(o.row);
        EXPECT_EQ(got.name, QString::fromUtf8(o.name));
        EXPECT_EQ(got.number, QString::fromUtf8(o.number));
        EXPECT_EQ(got.detail, QString::fromUtf8(o.detail));
    }
    // The detail wins over the reason when both are present, the reason fills in when it is alone,
    // and neither gives an empty text. A missing row number shows as #?.
    const struct {
        QJsonObject row;
        const char* number;
        const char* text;
    } issues[] = {
        {{{"row", 14}, {"detail", "Codice fiscale non valido"}, {"reason", "altro"}}, "#14", "Codice fiscale non valido"},
        {{{"row", 14}, {"reason", "Socio non trovato"}}, "#14", "Socio non trovato"},
        {{{"row", 14}}, "#14", ""},
        {{{"detail", "x"}}, "#?", "x"},
    };
    for (const auto& i : issues) {
        const TesseramentoIssue got = tesseramentoIssue(i.row);
        EXPECT_EQ(got.row, QString::fromUtf8(i.number));
        EXPECT_EQ(got.text, QString::fromUtf8(i.text));
    }
}

class CardImportTest : public testsupport::AccountSheetsTest {};

TEST_F(CardImportTest, ARealFileIsImportedAndItsReplyShown) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    // A header line and two data rows, split by semicolons, so the total below must be 2: the
    // header is not counted.
    const QByteArray csv = "Cognome;Nome;Codice Fiscale;Numero tessera;Scadenza\r\n"
                           "Rossi;Mario;RSSMRA80A01F205X;CSEN-1001;2026-08-31\r\n"
                           "Nessuno;Qui;XXXXXX00X00X000X;CSEN-1002;2026-08-31\r\n";
    const QJsonObject reply = testsupport::run(session->container().read(ownerServiceProvider)->tesseramentoImportCsv(csv, QStringLiteral("tessere.csv")));
    const TesseramentoImportSummary s = TesseramentoImportSummary::of(reply);
    EXPECT_EQ(s.totalRows, 2);
    // How the rows divide among the four outcomes is left open. The sum only proves that no row is
    // lost or counted twice.
    EXPECT_EQ(s.updated + s.created + s.skipped + s.errors, 2) << "every row has an outcome";
    window->show();
    bool closed = false;
    // The callback holds a reference to the local flag, so it may run only while this test body
    // does. The press below is what triggers it.
    QWidget* dialog = TesseramentoImportResultDialog(reply, [&] { closed = true; });
    // The window becomes the dialog's owner. Reparenting also hides a widget in Qt, so show has to
    // come after it.
    dialog->setParent(window.get());
    dialog->resize(440, 500);
    dialog->show();
    settle();
    EXPECT_EQ(shownText(QStringLiteral("tessImportTotal")), QStringLiteral("2 righe nel file"));
    press(QStringLiteral("tessImportClose"));
    EXPECT_TRUE(closed);
}

}  // namespace waiver_and_card_import_test
