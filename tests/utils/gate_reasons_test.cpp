/*
 * Pins the texts shown for a gate's refusal code: a title and a hint for the member, and a
 * separate hint for staff. One table of codes and Italian texts drives both the Italian test and
 * the English one, and unknown codes run through the same table as fallbacks. The language, role
 * and English entries belong to AppLang and are shared by the whole process, so the fixture sets
 * Italian before a test and the tests switch from there.
 */
#include "utils/gate_reasons.h"

#include "l10n/app_lang.h"

#include "support/test_util.h"

#include <gtest/gtest.h>

namespace gate_reasons_test {

class GateReasonsTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so this constructor runs again even
    // after a test that ended as an English client.
    testsupport::ScopedLanguage m_language{QStringLiteral("owner"), QStringLiteral("it")};
};

// Plain UTF-8 pointers let the table be constexpr; the tests turn them into QString with fromUtf8,
// which keeps the accented letters intact.
struct Texts {
    const char* code;
    const char* title;
    const char* hint;
    const char* staffHint;
};

// Codes match exactly: upper case or a leading space leads to the fallback texts, and the staff
// hint repeats the code untouched, hence the two spaces after "Motivo:" in one row. The code "{r}"
// equals the placeholder of the template and must still come out as itself. An empty code gets its
// own staff sentence, as there is nothing to repeat. A new row also needs English entries for its
// title and member hint, or the last test here fails.
constexpr Texts kExpected[] = {
    {"subscription_expired", "Abbonamento scaduto", "Rivolgiti alla reception per rinnovare l'abbonamento.",
     "L'abbonamento è scaduto: proponi il rinnovo."},
    {"no_subscription", "Nessun abbonamento attivo", "Rivolgiti alla reception per rinnovare l'abbonamento.",
     "Nessun abbonamento attivo: va registrato."},
    {"subscription_unpaid", "Abbonamento non pagato",
     "Il pagamento dell'abbonamento non è andato a buon fine. Rivolgiti alla reception.",
     "Pagamento dell'abbonamento non riuscito: da sistemare."},
    {"invalid_subscription_period", "Periodo abbonamento non valido",
     "Contatta la palestra: c'è un problema con il tuo periodo di abbonamento.",
     "Periodo di abbonamento incoerente: controlla la scheda."},
    {"tesseramento_expired", "Tessera scaduta", "Rivolgiti alla reception per rinnovare la tessera EPS.",
     "Tessera EPS scaduta: da rinnovare."},
    {"tesseramento_missing", "Tessera mancante", "Rivolgiti alla reception per emettere la tessera EPS.",
     "Tessera EPS mancante: da emettere."},
    {"corsi_only_no_booking_today", "Nessuna lezione prenotata oggi",
     "Il tuo piano include solo i corsi: prenota una lezione per accedere alla palestra.",
     "Piano solo corsi senza una lezione prenotata oggi."},
    {"corsi_only_outside_window", "Fuori orario della lezione",
     "Puoi entrare con il QR da 30 min prima fino a fine lezione.",
     "Piano solo corsi: è fuori dalla finestra della sua lezione."},
    {"plan_outside_hours", "Fuori dalla fascia oraria del piano",
     "Il tuo abbonamento consente l'ingresso solo in alcune fasce orarie: le trovi nel tuo piano nell'app.",
     "Il piano del cliente ha fasce orarie ed è fuori orario: proponi un piano a orario pieno."},
    {"facility_plan_required", "Struttura non inclusa nel piano",
     "Questa struttura è riservata ad alcuni piani. Rivolgiti alla reception per passare a un piano che la include.",
     "Il piano non include questa struttura: proponi un piano che la include."},
    {"facility_full", "Sala al completo",
     "In questo momento non ci sono posti liberi. Prenota un orario dall'app per garantirti l'accesso.",
     "La sala è al completo in questo momento."},
    {"facility_closed", "Sala chiusa",
     "La sala è temporaneamente chiusa dal gestore. Controlla gli orari disponibili nell'app.",
     "La sala è chiusa in questa fascia."},
    {"token_expired", "Codice scaduto", "Il QR è scaduto prima della scansione. Rigeneralo e riprova.",
     "QR scaduto: deve rigenerarlo e riprovare."},
    {"not_member", "Non iscritto a questa palestra", "Lo scanner non ti riconosce come membro. Contatta lo staff.",
     "Non risulta iscritto a questa palestra."},
    {"inactive_member", "Account disattivato", "Il tuo account è stato disattivato. Chiedi allo staff di riattivarlo.",
     "Account disattivato: va riattivato."},
    {"not_in_gym", "Nessuna palestra collegata", "Non risulti iscritto a nessuna palestra. Contatta lo staff.",
     "Non è iscritto a nessuna palestra."},
    {"gym_not_found", "Palestra non trovata", "Riprova o contatta lo staff.", "Palestra non trovata per questo lettore."},
    // fallbacks
    {"SUBSCRIPTION_EXPIRED", "Accesso negato", "Riprova o contatta lo staff.", "Motivo: SUBSCRIPTION_EXPIRED"},
    {"Subscription_expired", "Accesso negato", "Riprova o contatta lo staff.", "Motivo: Subscription_expired"},
    {" subscription_expired", "Accesso negato", "Riprova o contatta lo staff.", "Motivo:  subscription_expired"},
    {"badge_blocked", "Accesso negato", "Riprova o contatta lo staff.", "Motivo: badge_blocked"},
    {"{r}", "Accesso negato", "Riprova o contatta lo staff.", "Motivo: {r}"},
    {"", "Accesso negato", "Riprova o contatta lo staff.", "Motivo non specificato."},
};

TEST_F(GateReasonsTest, TextsOfEveryCode) {
    for (const auto& e : kExpected) {
        // Names the code in a failure, since the three checks below share their lines across the
        // whole table.
        SCOPED_TRACE(e.code);
        const QString code = QString::fromUtf8(e.code);
        EXPECT_EQ(gateReasonTitle(code), QString::fromUtf8(e.title));
        EXPECT_EQ(gateReasonHint(code), QString::fromUtf8(e.hint));
        EXPECT_EQ(gateReasonStaffHint(code), QString::fromUtf8(e.staffHint));
    }
}

// The member needs the same advice in both cases, while the desk must tell a renewal from a first
// registration. Comparing the results with each other keeps this rule tested when the wording
// changes.
TEST_F(GateReasonsTest, ExpiredAndMissingSubscriptionShareTheMemberHint) {
    EXPECT_EQ(gateReasonHint(QStringLiteral("no_subscription")), gateReasonHint(QStringLiteral("subscription_expired")));
    EXPECT_NE(gateReasonStaffHint(QStringLiteral("no_subscription")),
              gateReasonStaffHint(QStringLiteral("subscription_expired")));
}

TEST_F(GateReasonsTest, TextsFollowTheLanguageAtCallTime) {
    // The key is the template with its placeholder, not the finished sentence. The lookup
    // therefore has to happen before the code is filled in: "Motivo: {r}" becomes "Reason: {r}"
    // and then "Reason: badge_blocked".
    AppLang::addEnglish({{QStringLiteral("Motivo: {r}"), QStringLiteral("Reason: {r}")}});
    const QString code = QStringLiteral("badge_blocked");
    // The English entry exists by now but must have no effect while Italian is active.
    EXPECT_EQ(gateReasonStaffHint(code), QStringLiteral("Motivo: badge_blocked"));
    AppLang::setRole(QStringLiteral("client"));
    AppLang::setLanguage(QStringLiteral("en"));
    EXPECT_EQ(gateReasonStaffHint(code), QStringLiteral("Reason: badge_blocked"));
    // Going back to Italian shows that no text is kept from the earlier call in English.
    AppLang::setLanguage(QStringLiteral("it"));
    EXPECT_EQ(gateReasonStaffHint(code), QStringLiteral("Motivo: badge_blocked"));
}

TEST_F(GateReasonsTest, AnEnglishMemberReadsTitlesAndHintsInEnglishWhileTheDeskHintsStayItalian) {
    // The member's texts show in the client's gym-access code; the desk's only to staff.
    AppLang::setRole(QStringLiteral("client"));
    AppLang::setLanguage(QStringLiteral("en"));
    // If the switch didn't take effect, the comparisons below would fail for each row; stopping
    // here points at the real cause.
    ASSERT_TRUE(AppLang::isEnglish());
    for (const auto& e : kExpected) {
        SCOPED_TRACE(e.code);
        const QString code = QString::fromUtf8(e.code);
        // These two checks prove just that the text differs from the Italian one. The exact
        // English wording is checked for a few samples further down.
        EXPECT_NE(gateReasonTitle(code), QString::fromUtf8(e.title)) << "an English row for every title";
        EXPECT_NE(gateReasonHint(code), QString::fromUtf8(e.hint)) << "and every member hint";
        // "Motivo: {r}" gets an English entry in the test above.
        const QString staffHint = QString::fromUtf8(e.staffHint);
        // Whether that English entry exists depends on which tests ran earlier in the process, so
        // rows built from the template are skipped. "Motivo non specificato." has no colon after
        // the first word and is still compared.
        if (!staffHint.startsWith(QStringLiteral("Motivo: "))) {
            EXPECT_EQ(gateReasonStaffHint(code), staffHint);
        }
    }
    // Each entry holds a code, then its title and member hint. The last two show that an unknown
    // code and an empty one share the English fallback.
    const std::pair<const char*, std::pair<const char*, const char*>> samples[] = {
        {"subscription_expired", {"Subscription expired", "Ask at the front desk to renew your subscription."}},
        {"facility_full", {"Room full", "There are no free places right now. Book a time in the app to make sure you get in."}},
        {"no_such_code", {"Access denied", "Try again or contact the staff."}},
        {"", {"Access denied", "Try again or contact the staff."}},
    };
    for (const auto& [code, texts] : samples) {
        SCOPED_TRACE(code);
        EXPECT_EQ(gateReasonTitle(QString::fromUtf8(code)), QString::fromUtf8(texts.first));
        EXPECT_EQ(gateReasonHint(QString::fromUtf8(code)), QString::fromUtf8(texts.second));
    }
}

}  // namespace gate_reasons_test
