// The labels of the backend's state words: a table of words and their Italian
// labels, the "_by_" rule, unknown words, English for a client who chose it;
// and every reading of a state that shows it to a person, fed words it has no
// case of its own for, never shows the raw word.

#include "l10n/status_words.h"

#include "italian_fixture.h"
#include "l10n/app_lang.h"
#include "models/booking_lists.h"
#include "models/client_record_sections.h"
#include "models/desk_member.h"

#include <QJsonObject>
#include <functional>
#include <gtest/gtest.h>

namespace status_words_test {

using l10n_test::u8;

class StatusWordsTest : public l10n_test::ItalianTest {};

TEST_F(StatusWordsTest, WordsReadAsTheirItalianLabel) {
    struct Case {
        const char* word;
        const char* label;
        bool known;
    };
    const Case cases[] = {
        {"paused_by_owner", "Sospeso dal gestore", true},
        {"paused_by_member", "Sospeso dal cliente", true},
        {"paused", "In pausa", true},
        {"past_due", "Pagamento in ritardo", true},
        {"PAST-DUE", "Pagamento in ritardo", true},
        {"  trialing ", "In prova", true},
        {"incomplete_expired", "Scaduto", true},
        {"canceled", "Annullato", true},
        {"cancelled", "Annullato", true},
        {"cancelled_by_gym", "Annullato", true},
        {"pending_trainer", "In attesa del trainer", true},
        {"no_show", "Assente", true},
        {"no show", "Assente", true},
        {"waitlisted", "In lista d'attesa", true},
        {"waitlist", "In lista d'attesa", true},
        {"requires_payment_method", "Metodo di pagamento richiesto", true},
        {"partially_refunded", "Rimborsato in parte", true},
        {"succeeded", "Pagato", true},
        {"exhausted", "Esaurito", true},
        {"rescheduled", "Stato sconosciuto", false},
        {"moved_by_owner", "Stato sconosciuto", false},
        {"_by_owner", "Stato sconosciuto", false},
        {"<b>active</b>", "Stato sconosciuto", false},
        {"", "", false},
        {"   ", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(status_words::label(u8(c.word)), u8(c.label));
        EXPECT_EQ(status_words::known(u8(c.word)), c.known);
    }
}

TEST_F(StatusWordsTest, AClientWhoChoseEnglishReadsEnglish) {
    AppLang::setLanguage(QStringLiteral("en"));
    AppLang::setRoleSilently(QStringLiteral("client"));
    ASSERT_TRUE(AppLang::isEnglish());
    EXPECT_EQ(status_words::label(QStringLiteral("paused_by_owner")), QStringLiteral("Paused by the gym"));
    EXPECT_EQ(status_words::label(QStringLiteral("past_due")), QStringLiteral("Payment overdue"));
    EXPECT_EQ(status_words::label(QStringLiteral("whatever_else")), QStringLiteral("Unknown state"));
}

// How a payment was made reads as the desk's word for it, whatever the case
// or spaces the backend sends; a method without a word keeps its name (a
// brand) in capitals.
TEST_F(StatusWordsTest, PaymentMethodsReadAsTheDesksWords) {
    const struct {
        const char* code;
        const char* label;
    } methods[] = {
        {"cash", "Contanti"},      {"CASH", "Contanti"},        {" Cash ", "Contanti"},   {"pos", "POS bancario"},
        {"POS", "POS bancario"},   {"terminal", "POS bancario"}, {"qr", "QR / online"},   {"card", "Carta (manuale)"},
        {"bank", "Bonifico"},      {"bank_transfer", "Bonifico"}, {"satispay", "SATISPAY"}, {"", ""},
    };
    for (const auto& m : methods) EXPECT_EQ(status_words::paymentMethod(u8(m.code)), u8(m.label)) << m.code;
}

// Every reading of a state shown to a person, with the backend's words it has
// no case of its own for: the label is the shared one, never the raw word.
TEST_F(StatusWordsTest, NoShownReadingPassesTheRawWordThrough) {
    const std::pair<const char*, std::function<QString(const QString&)>> readings[] = {
        {"client record subscription", [](const QString& s) { return client_record::subscriptionStatusLabel(s); }},
        {"client record appointment", [](const QString& s) { return client_record::appointmentBadge(s).label; }},
        {"client record lesson", [](const QString& s) { return client_record::lessonStatusLabel(s); }},
        {"client record pack", [](const QString& s) { return client_record::packStatusBadge(s).label; }},
        {"booking list", [](const QString& s) { return booking_lists::statusBadge(s).text; }},
        {"desk member badge",
         [](const QString& s) {
             return desk_member::subscriptionBadge(QJsonObject{{QStringLiteral("subscription_status"), s}}).label;
         }},
    };
    const struct {
        const char* word;
        const char* label;
    } words[] = {
        {"paused_by_owner", "Sospeso dal gestore"},
        {"suspended", "Sospeso"},
        {"refunded", "Rimborsato"},
        {"rescheduled", "Stato sconosciuto"},
    };
    for (const auto& [name, read] : readings) {
        for (const auto& w : words) {
            SCOPED_TRACE(std::string(name) + " / " + w.word);
            EXPECT_EQ(read(u8(w.word)), u8(w.label));
        }
    }
}

}  // namespace status_words_test
