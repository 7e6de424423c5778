// The day pass's rules without a window: the entry type settled after a
// load, the checks of "Avanti" in their order, the adults-only age, the
// former visitors' lines and their reuse, the summary rows, the request
// body by case, the result dialog's texts, the signature that stops
// counting when the filled text changes and the payment method that leaves
// day mode as one the registration knows.

#include "services/staff_day_pass.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace staff_day_pass_test {

using enrolment::WizardState;

// Inserts pair by pair, so a repeated key keeps its last value. Keys are read as Latin-1, which
// means a non-ASCII key in a UTF-8 source would come out garbled. The QJsonValue side lets
// numbers, texts, nulls and nested objects share one list.
QJsonObject dobj(std::initializer_list<std::pair<const char*, QJsonValue>> pairs) {
    QJsonObject o;
    for (const auto& [k, v] : pairs) o.insert(QLatin1String(k), v);
    return o;
}

// The id and the price are JSON values rather than typed arguments, so a case can offer a numeric
// id or a null price. QJsonValue() writes the key with null, meaning no price set yet, while 0
// means a free entry; the rules tell the two apart.
QJsonObject dayOpt(const QJsonValue& id, const char* name, const QJsonValue& price) {
    return dobj({{"id", id}, {"name", QString::fromUtf8(name)}, {"price", price}});
}

// A configured reply with the options under test. The waiver template names the visitor, the entry
// type and the price, so a change to one of them gives a different filled text; the signature
// tests rely on this. The rate of 22.0 is what the summary later shows as "22% (inclusa)".
QJsonObject dayConfigOf(const QJsonArray& options) {
    return dobj({{"configured", true},
                 {"options", options},
                 {"iva_rate_effective", 22.0},
                 {"legal_ack_at", "2026-01-01T09:00:00Z"},
                 {"waiver", dobj({{"waiver_text", "Io {{nome}} {{cognome}} entro con {{tipo_ingresso}} a {{prezzo_ingresso}}."}})}});
}

// A visitor ready for the waiver step: adult, with a priced entry.
WizardState readyVisitor() {
    // The state starts without a chosen entry, so applying the configuration settles it on the
    // first priced option, "dp-single" at 12. Entering day mode also leaves the step at 0 and the
    // payment method at "cash", and the cases below start from there.
    WizardState s;
    enrolment::enterDayMode(s);
    enrolment::applyDayConfig(s, dayConfigOf({dayOpt("dp-single", "Ingresso singolo", 12), dayOpt(8, "Prova gratuita", 0)}));
    // The blanks around the last name stay in the state. Wherever a test expects the name without
    // them, in the waiver text, the summary or the request body, it checks the trimming too.
    s.lastName = QStringLiteral(" Ferrante ");
    s.firstName = QStringLiteral("Giada");
    s.phone = QStringLiteral("+39 348 220 7781");
    s.birthDate = QStringLiteral("1991-06-12");
    return s;
}

// The age rules take the current day as an argument. A fixed day keeps the eighteenth-birthday
// boundary in the same place whenever the suite runs.
const QDate kToday(2026, 12, 20);

// Applying a configuration keeps the chosen id if it is still offered. Otherwise it takes the
// first option with a price, where 0 counts as a price, then the first option of all, and with an
// empty list no id remains.
TEST(DayPassRules, TheEntryTypeIsSettledAfterEveryLoad) {
    struct Case {
        const char* what;
        // An empty optional means that no entry was chosen before the load, and in the field after
        // the options that none can be chosen.
        std::optional<QString> before;
        QJsonArray options;
        std::optional<QString> after;
        // No value stands for an entry that is not for sale, 0.0 for a free one. Folding both into
        // zero would let an unpriced entry through as free.
        std::optional<double> price;
    };
    const QList<Case> cases = {
        {"unpriced first, free numeric id kept as text", std::nullopt,
         {dayOpt("dp-week", "Settimana", QJsonValue()), dayOpt(8, "Prova gratuita", 0)}, QStringLiteral("8"), 0.0},
        {"the chosen id still offered stays", QStringLiteral("dp-course"),
         {dayOpt("dp-single", "Singolo", 12), dayOpt("dp-course", "Corso", 18)}, QStringLiteral("dp-course"), 18.0},
        {"a vanished id falls back to the first priced", QStringLiteral("dp-gone"),
         {dayOpt("dp-week", "Settimana", QJsonValue()), dayOpt("dp-course", "Corso", 18)}, QStringLiteral("dp-course"), 18.0},
        {"all unpriced: the first, not for sale", QStringLiteral("dp-gone"),
         {dayOpt("dp-a", "A", QJsonValue()), dobj({{"id", "dp-b"}, {"name", "B"}})}, QStringLiteral("dp-a"), std::nullopt},
        {"no options", QStringLiteral("dp-single"), {}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        WizardState s;
        // The id goes in before the load, as a choice left from an earlier list, so that the call
        // has something to keep or to replace.
        s.dayOptionId = c.before;
        enrolment::applyDayConfig(s, dayConfigOf(c.options));
        EXPECT_EQ(s.dayOptionId, c.after) << c.what;
        EXPECT_EQ(enrolment::dayPrice(s), c.price) << c.what;
        // An empty option list is still a reply that arrived, so it must not be marked as a failed
        // load.
        EXPECT_FALSE(s.dayConfigFailed) << c.what;
    }
    // The three price states get three labels: null asks for a price, 0 reads as free, and 12.5 is
    // written with a decimal comma and two places, 12,50.
    const QList<std::pair<QJsonObject, QString>> labels = {{dayOpt(1, "x", QJsonValue()), QStringLiteral("prezzo da impostare")},
                                                          {dayOpt(1, "x", 0), QStringLiteral("gratuito")},
                                                          {dayOpt(1, "x", 12.5), QStringLiteral("12,50 €")}};
    for (const auto& [option, label] : labels) EXPECT_EQ(enrolment::dayOptionPriceLabel(option), label);

    // The hint and the legal notice follow the configuration.
    WizardState s;
    EXPECT_FALSE(enrolment::dayLegalNoticeDue(s)) << "nothing without a configuration";
    // This reply has no acknowledgement time, no priced option and no waiver. The legal notice,
    // not due a moment ago on the state without a configuration, now is, and so is the price hint.
    enrolment::applyDayConfig(s, dobj({{"configured", false}, {"options", QJsonArray()}}));
    EXPECT_TRUE(enrolment::dayLegalNoticeDue(s));
    EXPECT_TRUE(enrolment::dayPriceHintDue(s));
    EXPECT_FALSE(s.dayWaiverText) << "no waiver in the reply";
}

// A year counts once the birthday is reached: eighteen years to the day give 18, one day short
// gives 17. Someone born on 29 February turns a year older on 1 March of a common year. Outer
// blanks and a time part are ignored, while a day-first date with slashes or an empty text gives
// no age at all rather than 0.
TEST(DayPassRules, AgeCountsWholeYearsAndOnlyAdultsPass) {
    struct Case {
        QString birth;
        QDate today;
        std::optional<int> age;
    };
    const QList<Case> cases = {
        {QStringLiteral("2008-12-20"), kToday, 18},
        {QStringLiteral("2008-12-21"), kToday, 17},
        {QStringLiteral("2008-02-29"), QDate(2026, 2, 28), 17},
        {QStringLiteral("2008-02-29"), QDate(2026, 3, 1), 18},
        {QStringLiteral(" 1990-05-04T00:00:00Z "), kToday, 36},
        {QStringLiteral("04/05/1990"), kToday, std::nullopt},
        {QString(), kToday, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(enrolment::ageFromDob(c.birth, c.today), c.age) << c.birth.toStdString();

    WizardState s = readyVisitor();
    // The same one-day boundary seen through the refusal. The other fields are complete and the
    // entry is priced, so age is the one thing that differs between this check and the next.
    s.birthDate = QStringLiteral("2008-12-21");
    EXPECT_EQ(enrolment::dayNextRefusal(s, false, kToday),
              QStringLiteral("Accesso giornaliero solo per maggiorenni: per un minorenne usa la registrazione completa con la firma dei "
                             "genitori"));
    s.birthDate = QStringLiteral("2008-12-20");
    EXPECT_EQ(enrolment::dayNextRefusal(s, false, kToday), std::nullopt);
}

// Several cases hold two faults at once, and the message they expect fixes which check comes
// first. Reordering the checks would change what the staff are told, even though the visitor would
// still be refused.
TEST(DayPassRules, AvantiRefusesInItsOrder) {
    struct Case {
        const char* what;
        // Each setup starts from a complete visitor and states just its departure from it; an
        // empty body is the passing case.
        std::function<void(WizardState&)> setup;
        // Changes the wording for an unpriced entry: staff are told that the owner has to set the
        // price, the owner is told where to set it.
        bool owner;
        std::optional<QString> refusal;
    };
    const QString missing = QStringLiteral("Compila cognome, nome, data di nascita e telefono");
    const QList<Case> cases = {
        {"everything there", [](WizardState&) {}, false, std::nullopt},
        {"blank phone before an unreadable date",
         [](WizardState& s) {
             // A phone made of blanks counts as missing. The date cannot be read either, yet the
             // expected message is the one about missing fields.
             s.phone = QStringLiteral("  ");
             s.birthDate = QStringLiteral("ieri");
         },
         false, missing},
        {"unreadable date", [](WizardState& s) { s.birthDate = QStringLiteral("12/06/1991"); }, false,
         QStringLiteral("Data di nascita non valida")},
        {"a minor before an unpriced entry",
         [](WizardState& s) {
             // This makes the visitor 16 on the fixed day, and the entry has no price either; the
             // adults-only message has to win.
             s.birthDate = QStringLiteral("2010-01-01");
             s.dayOptionId = QStringLiteral("nope");
             // Writing into the loaded configuration bypasses applyDayConfig, so the chosen id is
             // not settled again. In the two unpriced cases below "dp-single" therefore stays
             // chosen although the list no longer holds it, and an id that is not in the list has
             // no price.
             s.dayConfig->insert("options", QJsonArray{dayOpt("dp-week", "Settimana", QJsonValue())});
         },
         false, QStringLiteral("Accesso giornaliero solo per maggiorenni: per un minorenne usa la registrazione completa con la firma dei genitori")},
        {"unpriced entry, staff",
         [](WizardState& s) { s.dayConfig->insert("options", QJsonArray{dayOpt("dp-week", "Settimana", QJsonValue())}); }, false,
         QStringLiteral("Il titolare deve prima impostare il prezzo dell'ingresso giornaliero")},
        {"unpriced entry, owner",
         [](WizardState& s) { s.dayConfig->insert("options", QJsonArray{dayOpt("dp-week", "Settimana", QJsonValue())}); }, true,
         QString::fromUtf8("Imposta il prezzo dell'ingresso da «Prezzi e avvertenze»")},
        {"no configuration yet", [](WizardState& s) { s.dayConfig.reset(); }, false,
         QStringLiteral("Il titolare deve prima impostare il prezzo dell'ingresso giornaliero")},
        {"a free entry passes", [](WizardState& s) { s.dayOptionId = QStringLiteral("8"); }, false, std::nullopt},
        {"link on without an account", [](WizardState& s) { s.dayLinkAccount = true; }, false,
         QStringLiteral("Seleziona l'account da collegare, o togli il collegamento")},
        {"e-mail, document and tax code are never checked",
         [](WizardState& s) {
             // A malformed e-mail, a document type without a number and a one-letter tax code
             // together still give no refusal.
             s.email = QStringLiteral("non-una-mail");
             s.idDocType = QStringLiteral("passaporto");
             s.fiscalCode = QStringLiteral("x");
         },
         false, std::nullopt},
    };
    for (const Case& c : cases) {
        // A fresh visitor for each case keeps one setup from leaking into the next.
        WizardState s = readyVisitor();
        c.setup(s);
        EXPECT_EQ(enrolment::dayNextRefusal(s, c.owner, kToday), c.refusal) << c.what;
    }

    // Step 1 wants the signature, for the text as it is now.
    WizardState s = readyVisitor();
    // dayNext runs the check of the current step and moves on when there is no refusal. The
    // assertions stop the test here on failure, because the lines below make sense only on the
    // waiver step.
    ASSERT_EQ(enrolment::dayNext(s, false, kToday), std::nullopt);
    ASSERT_EQ(s.step, enrolment::kDayWaiver);
    // The refused call leaves the step where it was: after the signature, the same call goes from
    // the waiver to the payment step.
    EXPECT_EQ(enrolment::dayNext(s, false, kToday), QStringLiteral("Il cliente deve firmare la liberatoria giornaliera"));
    // The text is read first and then handed to recordSignature, because a signature counts for
    // one exact text. First name, last name, entry and price are filled in, with 12 written as
    // 12,00 €.
    const QString signedText = enrolment::waiverForSigning(s);
    EXPECT_EQ(signedText, QStringLiteral("Io Giada Ferrante entro con Ingresso singolo a 12,00 €."));
    enrolment::recordSignature(s, QStringLiteral("data:image/png;base64,iVBO"), signedText);
    EXPECT_EQ(enrolment::dayNext(s, false, kToday), std::nullopt);
    EXPECT_EQ(s.step, enrolment::kDayPayment);
    // Submitting has its own check of the signature, which passes here because the text has not
    // moved since it was signed.
    EXPECT_EQ(enrolment::daySubmitRefusal(s), std::nullopt);
}

// The signature is compared with the text as it would be filled now, so no setter has to remember
// to cancel it when a field changes.
TEST(DayPassRules, ASignatureStopsCountingWhenTheEntryOrItsPriceChanges) {
    WizardState s = readyVisitor();
    // Setting the step directly skips the checks of step 0; the visitor would pass them anyway.
    s.step = enrolment::kDayWaiver;
    enrolment::recordSignature(s, QStringLiteral("data:image/png;base64,iVBO"), enrolment::waiverForSigning(s));
    s.dayOptionId = QStringLiteral("8");  // another entry, another price in the text
    EXPECT_EQ(enrolment::dayNextRefusal(s, false, kToday), QString::fromUtf8("Il testo è cambiato: fai firmare di nuovo"));
    // The check is repeated at payment, so an entry changed after the waiver step cannot go out
    // with the old signature.
    s.step = enrolment::kDayPayment;
    EXPECT_EQ(enrolment::daySubmitRefusal(s), QString::fromUtf8("Il testo è cambiato: fai firmare di nuovo"));
    // The stale signature was kept, not erased: choosing the first entry again restores the signed
    // text character for character, and the signature counts once more.
    s.dayOptionId = QStringLiteral("dp-single");
    EXPECT_EQ(enrolment::daySubmitRefusal(s), std::nullopt) << "back to the signed text";
    EXPECT_EQ(enrolment::dayPassForm(s).waiverText, QStringLiteral("Io Giada Ferrante entro con Ingresso singolo a 12,00 €."));
}

TEST(DayPassRules, EnteringAndLeavingDayMode) {
    WizardState s;
    s.lastName = QStringLiteral("Ferrante");
    // A registration left halfway: an existing account chosen, a later step, the terminal as
    // payment method and a signature. Entering day mode has to clear these and keep the typed
    // fields.
    s.existingAccountMode = true;
    s.selectedAccount = dobj({{"user_id", "u1"}});
    s.step = 3;
    s.paymentMethod = QStringLiteral("terminal");
    // The signed text is arbitrary. It makes the later check on waiverSigned test a real reset
    // instead of the default value.
    enrolment::recordSignature(s, QStringLiteral("data:image/png;base64,iVBO"), QStringLiteral("x"));
    enrolment::enterDayMode(s);
    EXPECT_TRUE(s.dayMode);
    EXPECT_FALSE(s.existingAccountMode);
    EXPECT_FALSE(s.selectedAccount);
    EXPECT_EQ(s.step, 0);
    EXPECT_FALSE(s.waiverSigned);
    EXPECT_EQ(s.paymentMethod, QStringLiteral("cash"));
    EXPECT_EQ(s.lastName, QStringLiteral("Ferrante")) << "typed fields carry over";

    // On the way out "pos" becomes "cash", while "cash" and "terminal" pass unchanged. Entering is
    // stricter: there the terminal chosen above turned into "cash".
    struct Case {
        QString method, after;
    };
    for (const Case& c : QList<Case>{{QStringLiteral("pos"), QStringLiteral("cash")},
                                     {QStringLiteral("cash"), QStringLiteral("cash")},
                                     {QStringLiteral("terminal"), QStringLiteral("terminal")}}) {
        WizardState d = readyVisitor();
        d.paymentMethod = c.method;
        // The link, the account, a search result and a signature are all filled in, so the checks
        // below can tell what leaving clears from what it keeps.
        d.dayLinkAccount = true;
        d.selectedAccount = dobj({{"user_id", "u1"}});
        d.dayVisitorResults = {dobj({{"last_name", "Riva"}})};
        enrolment::recordSignature(d, QStringLiteral("data:image/png;base64,iVBO"), enrolment::waiverForSigning(d));
        enrolment::leaveDayMode(d);
        EXPECT_FALSE(d.dayMode);
        EXPECT_EQ(d.paymentMethod, c.after) << c.method.toStdString();
        EXPECT_FALSE(d.dayLinkAccount);
        EXPECT_FALSE(d.selectedAccount);
        EXPECT_FALSE(d.waiverSigned);
        // The chosen entry, the visitor search and the typed names survive; the account link and
        // the signature do not.
        EXPECT_EQ(d.dayOptionId, QStringLiteral("dp-single"));
        EXPECT_EQ(d.dayVisitorResults.size(), 1) << "the visitor search stays";
        EXPECT_EQ(d.firstName, QStringLiteral("Giada"));
    }
}

// The name goes last name first, and a missing half leaves no stray blank. The line joins visits,
// last visit and phone with a middle dot, leaving the phone out when it is missing or empty.
TEST(DayPassRules, FormerVisitorsLinesAndReuse) {
    struct Line {
        QJsonObject visitor;
        QString name, line;
    };
    // A missing visit count reads as one, in the singular. The last visit loses its time and is
    // written day first; a missing or unreadable one becomes a dash instead of dropping the part.
    const QList<Line> lines = {
        {dobj({{"last_name", "Ricciardi"}, {"first_name", "Emma"}, {"visits", 3}, {"last_visit", "2026-12-08T17:15:00"},
               {"phone", "+39 347 551 2093"}}),
         QStringLiteral("Ricciardi Emma"), QStringLiteral("3 ingressi · ultimo 08/12/2026 · +39 347 551 2093")},
        {dobj({{"last_name", "Pace"}, {"first_name", "Leonardo"}, {"visits", 1}, {"last_visit", "2026-11-10T10:00:00"}}),
         QStringLiteral("Pace Leonardo"), QStringLiteral("1 ingresso · ultimo 10/11/2026")},
        {dobj({{"first_name", "Marta"}, {"phone", ""}}), QStringLiteral("Marta"), QString::fromUtf8("1 ingresso · ultimo —")},
        {dobj({{"last_name", "Riva"}, {"last_visit", "ieri"}}), QStringLiteral("Riva"), QString::fromUtf8("1 ingresso · ultimo —")},
    };
    for (const Line& l : lines) {
        EXPECT_EQ(enrolment::dayVisitorName(l.visitor), l.name);
        EXPECT_EQ(enrolment::dayVisitorLine(l.visitor), l.line) << l.line.toStdString();
    }

    // An account already linked before the reuse. It stays when the visitor record has a null user
    // id and gives way when the record brings its own.
    const QJsonObject earlier = dobj({{"user_id", "u-old"}, {"username", "old"}});
    struct Reuse {
        const char* what;
        QJsonObject visitor;
        bool linked;
        QString userId;
    };
    const QList<Reuse> reuses = {
        {"without a user id the earlier account stays",
         dobj({{"last_name", " Ricciardi "}, {"first_name", "Emma"}, {"phone", "+39 347"}, {"date_of_birth", "1994-03-18"},
               {"id_document_type", "carta_identita"}, {"id_document_number", " CA48 "}, {"user_id", QJsonValue()}}),
         true, QStringLiteral("u-old")},
        {"with a user id the link goes on with that account",
         dobj({{"last_name", "Pace"}, {"first_name", "Leonardo"}, {"user_id", " u-leo "}, {"username", "leo.pace"}}), true,
         QStringLiteral("u-leo")},
    };
    for (const Reuse& r : reuses) {
        WizardState s = readyVisitor();
        // Neither visitor record has an e-mail. The old one must be emptied all the same, or one
        // person's address would stay on another person's form.
        s.email = QStringLiteral("typed@before.it");
        s.dayLinkAccount = true;
        s.selectedAccount = earlier;
        s.dayVisitorQuery = QStringLiteral("ric");
        // The search state is filled so that clearing it shows. The call gets the visitor from the
        // case and not from this list, so the argument outlives the clearing.
        s.dayVisitorResults = {r.visitor};
        s.dayVisitorSearched = true;
        enrolment::useDayVisitor(s, r.visitor);
        EXPECT_EQ(s.dayLinkAccount, r.linked) << r.what;
        EXPECT_EQ(s.selectedAccount->value("user_id").toString(), r.userId) << r.what;
        EXPECT_TRUE(s.email.isEmpty()) << "replaced, empty values included: " << r.what;
        EXPECT_TRUE(s.dayVisitorResults.isEmpty());
        EXPECT_FALSE(s.dayVisitorSearched);
        EXPECT_TRUE(s.dayVisitorQuery.isEmpty());
        EXPECT_EQ(s.dayOptionId, QStringLiteral("dp-single")) << "the entry is not touched";
    }
    WizardState s = readyVisitor();
    enrolment::useDayVisitor(s, reuses.at(1).visitor);
    // The account is rebuilt from the record with the id trimmed and the name put first name
    // first, the reverse of the search line. Comparing whole objects also rejects an extra key.
    EXPECT_EQ(*s.selectedAccount, dobj({{"user_id", "u-leo"}, {"username", "leo.pace"}, {"name", "Leonardo Pace"}}));
    // A second reuse on the same state overwrites the first one's fields, again with the outer
    // blanks removed.
    enrolment::useDayVisitor(s, reuses.at(0).visitor);
    EXPECT_EQ(s.lastName, QStringLiteral("Ricciardi"));
    EXPECT_EQ(s.idDocType, QStringLiteral("carta_identita"));
    EXPECT_EQ(s.idDocNumber, QStringLiteral("CA48"));
}

TEST(DayPassRules, SummaryRowsAndTheRequestBodyByCase) {
    using Rows = QList<std::pair<QString, QString>>;
    // Turns the rows into plain pairs, so that one comparison covers labels, values and their
    // order.
    const auto rowsOf = [](const WizardState& s) {
        Rows out;
        for (const enrolment::DaySummaryRow& r : enrolment::daySummaryRows(s)) out.append({r.label, r.value});
        return out;
    };
    WizardState paid = readyVisitor();
    paid.email = QStringLiteral(" giada@example.it ");
    // Signed with the text as it now stands, which makes the last row read as signed. The e-mail
    // set above is not in the text, so it has no bearing on the signature.
    enrolment::recordSignature(paid, QStringLiteral("data:image/png;base64,iVBO"), enrolment::waiverForSigning(paid));
    EXPECT_EQ(rowsOf(paid), (Rows{{"Cliente", "Ferrante Giada"},
                                  {"Nato/a il", "12/06/1991"},
                                  {"Telefono", "+39 348 220 7781"},
                                  {"Email", "giada@example.it"},
                                  {"Ingresso", "Ingresso singolo"},
                                  {"Prezzo", QString::fromUtf8("12,00 €")},
                                  {"IVA", "22% (inclusa)"},
                                  {"Account", "Nessuno"},
                                  {"Liberatoria", "Firmata"}}));
    // The opposite of the paid case: a price of 0 is shown as a word and drops the VAT row, an
    // empty e-mail drops its row, and without a signature the summary says so instead of refusing.
    WizardState free = readyVisitor();
    free.dayOptionId = QStringLiteral("8");
    free.dayLinkAccount = true;
    // The account has a numeric id and no username, so its row is just the @ sign that goes before
    // one.
    free.selectedAccount = dobj({{"user_id", 41}});
    EXPECT_EQ(rowsOf(free), (Rows{{"Cliente", "Ferrante Giada"},
                                  {"Nato/a il", "12/06/1991"},
                                  {"Telefono", "+39 348 220 7781"},
                                  {"Ingresso", "Prova gratuita"},
                                  {"Prezzo", "Gratuito"},
                                  {"Account", "@"},
                                  {"Liberatoria", "Non firmata"}}));

    struct Body {
        const char* what;
        std::function<void(WizardState&)> setup;
        QJsonObject expected;
        // Last and defaulted, so that the cases with image data can leave it out.
        bool noImage = false;
    };
    const QString text = QStringLiteral("Io Giada Ferrante entro con Ingresso singolo a 12,00 €.");
    // The expected body when the optional fields are empty: e-mail, tax code, document and account
    // keys are absent, not sent as empty texts. The method is "pos", so a case that expects this
    // body has to set it, since the visitor starts with "cash".
    const QJsonObject base = dobj({{"first_name", "Giada"},
                                   {"last_name", "Ferrante"},
                                   {"phone", "+39 348 220 7781"},
                                   {"date_of_birth", "1991-06-12"},
                                   {"option_id", "dp-single"},
                                   {"option_name", "Ingresso singolo"},
                                   {"payment_method", "pos"},
                                   {"waiver_text", text},
                                   {"document_data", "data:image/png;base64,iVBO"}});
    // Copies the base, then adds or replaces keys. It cannot take one away.
    const auto with = [&](std::initializer_list<std::pair<const char*, QJsonValue>> extra) {
        QJsonObject o = base;
        for (const auto& [k, v] : extra) o.insert(QLatin1String(k), v);
        return o;
    };
    const QList<Body> bodies = {
        {"paid by POS", [](WizardState& s) { s.paymentMethod = QStringLiteral("pos"); }, base},
        {"a free entry still says cash",
         [](WizardState& s) { s.dayOptionId = QStringLiteral("8"); },
         with({{"option_id", "8"}, {"option_name", "Prova gratuita"}, {"payment_method", "cash"},
               {"waiver_text", QString::fromUtf8("Io Giada Ferrante entro con Prova gratuita a 0,00 € (gratuito).")}})},
        {"a linked account",
         [](WizardState& s) {
             s.paymentMethod = QStringLiteral("pos");
             // The account id is sent when the link is on and an account is chosen. The next case
             // has the account but not the link and expects the plain base body.
             s.dayLinkAccount = true;
             s.selectedAccount = dobj({{"user_id", "u-leo"}, {"username", "leo.pace"}});
         },
         with({{"existing_user_id", "u-leo"}})},
        {"a chosen account without the link sends none",
         [](WizardState& s) {
             s.paymentMethod = QStringLiteral("pos");
             s.selectedAccount = dobj({{"user_id", "u-leo"}});
         },
         base},
        {"a document number without its type, optional texts trimmed",
         [](WizardState& s) {
             s.paymentMethod = QStringLiteral("pos");
             // The number is sent although no document type was given, and the three texts lose
             // their outer blanks.
             s.idDocNumber = QStringLiteral(" AY1234567 ");
             s.email = QStringLiteral(" giada@example.it ");
             s.fiscalCode = QStringLiteral(" FRRGDI91H52F205X ");
         },
         with({{"id_document_number", "AY1234567"}, {"email", "giada@example.it"}, {"fiscal_code", "FRRGDI91H52F205X"}})},
        {"signed on the device without image data", [](WizardState& s) { s.paymentMethod = QStringLiteral("pos"); },
         with({{"document_data", "signed_on_device"}}), true},
    };
    for (const Body& b : bodies) {
        WizardState s = readyVisitor();
        b.setup(s);
        // Signing has to follow the setup, because the setup may choose another entry. Signed
        // before it, the free-entry case would hold a signature for the text at 12,00 €. Without
        // an image the body carries the marker "signed_on_device" in place of the data.
        enrolment::recordSignature(s, b.noImage ? std::nullopt : std::optional<QString>(QStringLiteral("data:image/png;base64,iVBO")),
                                   enrolment::waiverForSigning(s));
        // Whole objects are compared, so a key too many fails as surely as one missing.
        EXPECT_EQ(enrolment::dayPassForm(s).toJson(), b.expected) << b.what;
    }
}

// The texts follow the reply. The method is named for a paid entry and left out when the price is
// 0 or the reply has no method; a missing option name leaves the quotes empty.
TEST(DayPassRules, TheResultDialogSaysWhatTheReplySays) {
    struct Case {
        QJsonObject reply;
        QString headline, visits, account;
    };
    // Chosen by the user id in the reply: a null or missing one gives the first sentence, a text
    // the second.
    const QString none = QStringLiteral("Nessun account creato: lo trovi nel CRM tra i Giornalieri.");
    const QString linked = QStringLiteral("Collegato al suo account Movara Fit.");
    const QList<Case> cases = {
        {dobj({{"name", "Giada Ferrante"}, {"option_name", "Ingresso singolo"}, {"price", 12}, {"payment_method", "pos"},
               {"visits_before", 0}, {"user_id", QJsonValue()}}),
         QString::fromUtf8("Giada Ferrante entra oggi con «Ingresso singolo» · 12,00 € · POS bancario."), QStringLiteral("Prima volta qui."), none},
        {dobj({{"option_name", "Prova gratuita"}, {"price", 0}, {"payment_method", "cash"}, {"visits_before", 1}, {"user_id", "u-leo"}}),
         QString::fromUtf8("Ferrante Giada entra oggi con «Prova gratuita» · gratuito."), QString::fromUtf8("Era già venuto/a 1 volta."),
         linked},
        {dobj({{"name", "Emma"}, {"price", 18}, {"visits_before", 2}}), QString::fromUtf8("Emma entra oggi con «» · 18,00 €."),
         QString::fromUtf8("Era già venuto/a 2 volte."), none},
    };
    for (const Case& c : cases) {
        // The second argument is the name to fall back on. It shows in the case whose reply has no
        // name and is ignored when the reply brings one.
        const enrolment::DayPassResultText t = enrolment::dayPassResultText(c.reply, QStringLiteral("Ferrante Giada"));
        EXPECT_EQ(t.headline, c.headline);
        EXPECT_EQ(t.visits, c.visits);
        EXPECT_EQ(t.account, c.account);
    }
}

}  // namespace staff_day_pass_test
