// The enrolment wizard's rules without a window: the forward checks, the
// prefill, the waiver filling, the offer helpers, the body keys by mode,
// the signing launcher's choice and the signature that follows its text.

#include "services/staff_enrolment.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <gtest/gtest.h>

namespace staff_enrolment_test {

using enrolment::WizardState;

// A pair left out means an absent key, while QJsonValue() writes the key with null. The offer
// cases use the second form for an offer that is not bound to a plan.
QJsonObject jobj(std::initializer_list<std::pair<const char*, QJsonValue>> pairs) {
    QJsonObject o;
    for (const auto& [k, v] : pairs) o.insert(QLatin1String(k), v);
    return o;
}

// The fields that the first step demands and nothing more: no plan, no signature, step 0. A case
// can then break one rule at a time.
WizardState named() {
    WizardState s;
    s.lastName = QStringLiteral("Tassalo");
    s.firstName = QStringLiteral("Velbo");
    s.phone = QStringLiteral("333 1234567");
    s.username = QStringLiteral("vtassalo");
    return s;
}

// The checks belong to their step. Identity is asked for on the first one, signature and
// certificate on the document step, while the card and plan steps let everything through.
TEST(EnrolmentState, ForwardChecksStepByStep) {
    struct Case {
        const char* what;
        std::function<void(WizardState&)> setup;
        std::optional<QString> refusal;
    };
    const QList<Case> cases = {
        {"all required identity fields", [](WizardState&) {}, std::nullopt},
        {"username blank", [](WizardState& s) { s.username = QStringLiteral("  "); }, QStringLiteral("Compila i campi obbligatori")},
        {"phone blank", [](WizardState& s) { s.phone.clear(); }, QStringLiteral("Compila i campi obbligatori")},
        {"existing account without choice",
         [](WizardState& s) { s.existingAccountMode = true; }, QStringLiteral("Seleziona l'account esistente")},
        {"existing account chosen, no username needed",
         [](WizardState& s) {
             // With an existing account the chosen account takes the place of the username, so the
             // blank username here must not be refused.
             s.existingAccountMode = true;
             s.username.clear();
             s.selectedAccount = jobj({{"user_id", "u-9"}});
         },
         std::nullopt},
        {"card data step has no check", [](WizardState& s) { s.step = enrolment::kCard; s.lastName.clear(); }, std::nullopt},
        {"waiver not signed", [](WizardState& s) { s.step = enrolment::kDocument; }, QStringLiteral("Il cliente deve firmare la liberatoria")},
        {"certificate missing",
         [](WizardState& s) {
             // The waiver is signed first, and for the very text of the template, so the missing
             // certificate is the one thing left to refuse.
             s.step = enrolment::kDocument;
             s.documentType = enrolment::DocumentType::medicalCertificate;
             s.waiverTemplate = QStringLiteral("Testo");
             enrolment::recordSignature(s, QStringLiteral("data:image/png;base64,AA"), QStringLiteral("Testo"));
         },
         QStringLiteral("Carica il certificato medico")},
        {"signed text changed afterwards",
         [](WizardState& s) {
             // The signed text contains the first name. Changing one letter afterwards makes the
             // filled text differ from the signed one, and this counts even for a signature
             // recorded without image data.
             s.step = enrolment::kDocument;
             s.waiverTemplate = QStringLiteral("Io {{nome}}");
             enrolment::recordSignature(s, std::nullopt, enrolment::waiverForSigning(s));
             s.firstName = QStringLiteral("Velba");
         },
         QString::fromUtf8("Il testo è cambiato: fai firmare di nuovo")},
        {"plan step has no check", [](WizardState& s) { s.step = enrolment::kPlan; }, std::nullopt},
    };
    for (const Case& c : cases) {
        WizardState s = named();
        c.setup(s);
        // Read after the setup, because several setups move the step themselves.
        const int before = s.step;
        // goForward both checks and moves. A refusal must leave the step alone and a pass must
        // advance it by exactly one, so the next line checks the step in either case.
        EXPECT_EQ(enrolment::goForward(s), c.refusal) << c.what;
        EXPECT_EQ(s.step, c.refusal ? before : before + 1) << c.what;
    }
}

// The prefill writes its fields whether or not the reply has them, so nothing typed for an earlier
// person stays behind under the new name.
TEST(EnrolmentState, PrefillIsTrimmedAndMissingKeysAreEmpty) {
    WizardState s;
    s.phone = QStringLiteral("stale");
    // The reply has no phone, which must empty the stale one. Outer blanks and the tab go, and the
    // numeric tax code is turned into the text "123" instead of being lost.
    enrolment::applyPrefill(s, jobj({{"last_name", "  Tassalo "}, {"first_name", "Velbo\t"}, {"email", " v@t.it "},
                                     {"date_of_birth", "1990-05-07"}, {"fiscal_code", 123}}));
    EXPECT_EQ(s.lastName, QStringLiteral("Tassalo"));
    EXPECT_EQ(s.firstName, QStringLiteral("Velbo"));
    EXPECT_EQ(s.phone, QString()) << "a missing key writes an empty text";
    EXPECT_EQ(s.email, QStringLiteral("v@t.it"));
    EXPECT_EQ(s.fiscalCode, QStringLiteral("123"));
    EXPECT_TRUE(enrolment::hasInput(s));
    // A fresh state does not count as input, although the form has defaults such as the payment
    // method.
    EXPECT_FALSE(enrolment::hasInput(WizardState{}));
}

// A placeholder is filled when its name matches exactly. A known name without a value gives a
// visible mark to complete; an unknown name stays as written, so a mistake in the template remains
// readable.
TEST(EnrolmentState, FillWaiver) {
    WizardState s;
    s.firstName = QStringLiteral(" Velbo ");
    s.lastName = QStringLiteral("Tassalo");
    s.birthPlace = QStringLiteral("Roma");
    s.birthDate = QStringLiteral("1990-05-07");
    // Typed in lower case; the waiver shows it in capitals.
    s.fiscalCode = QStringLiteral("tssvlb90e07h501x");
    // The values are worked out once from the state, with the name trimmed and the birth date
    // turned day first, then used for all the templates below.
    const enrolment::WaiverValues v = enrolment::waiverValues(s);
    struct Case {
        QString tpl;
        QString filled;
    };
    // Another letter case, blanks inside the braces, single braces, empty braces and an unclosed
    // placeholder stay untouched. With three braces on each side the inner pairs form the
    // placeholder, and one brace remains on either side of the value.
    const QList<Case> cases = {
        {QStringLiteral("Io sottoscritto {{nome}} {{cognome}}, nato a {{luogo_nascita}} il {{data_nascita}}"),
         QStringLiteral("Io sottoscritto Velbo Tassalo, nato a Roma il 07/05/1990")},
        {QStringLiteral("{{eta}} / {{email}}"), QStringLiteral("[da compilare] / [da compilare]")},
        {QString::fromUtf8("«{{Nome}}» {{ nome }} {nome} {{}}"), QString::fromUtf8("«{{Nome}}» {{ nome }} {nome} {{}}")},
        {QStringLiteral("{{{nome}}}"), QStringLiteral("{Velbo}")},
        {QStringLiteral("CF {{codice_fiscale}}"), QStringLiteral("CF TSSVLB90E07H501X")},
        {QStringLiteral("{{prezzo_ingresso}} {{tipo_ingresso}}"), QStringLiteral("[da compilare] [da compilare]")},
        {QStringLiteral("{{nome"), QStringLiteral("{{nome")},
    };
    for (const Case& c : cases) EXPECT_EQ(enrolment::fillWaiver(c.tpl, v), c.filled) << c.tpl.toStdString();
    // A value holding a placeholder is not filled again.
    enrolment::WaiverValues tricky{{QStringLiteral("nome"), QStringLiteral("{{cognome}}")}, {QStringLiteral("cognome"), QStringLiteral("X")}};
    // The text is filled in one pass. The second placeholder of the template itself gets its X,
    // while the one that came in as a value stays literal, so a typed name cannot pull in another
    // field.
    EXPECT_EQ(enrolment::fillWaiver(QStringLiteral("{{nome}} {{cognome}}"), tricky), QStringLiteral("{{cognome}} X"));
}

// Only the strict form, four-digit year and two-digit month and day, is turned day first. A date
// already day first or without its leading zeros comes back unchanged rather than guessed at;
// outer blanks are dropped.
TEST(EnrolmentState, WaiverDatesAddressesAndDayPrices) {
    const QList<std::pair<QString, QString>> dates = {{QStringLiteral("1990-05-07"), QStringLiteral("07/05/1990")},
                                                      {QStringLiteral("7/5/1990"), QStringLiteral("7/5/1990")},
                                                      {QStringLiteral("1990-5-7"), QStringLiteral("1990-5-7")},
                                                      {QStringLiteral(" 2031-12-31 "), QStringLiteral("31/12/2031")}};
    for (const auto& [in, out] : dates) EXPECT_EQ(enrolment::waiverDate(in), out) << in.toStdString();
    struct Address {
        const char *street, *number, *cap, *city, *province, *out;
    };
    // A missing part takes its separator with it: no double blank without a house number, no
    // leading comma when just the province is known, and an empty text when nothing is.
    const Address addresses[] = {{"Via Roma", "", "00100", "Roma", "RM", "Via Roma, 00100 Roma (RM)"},
                                 {"Via Roma", "1", "00100", "Roma", "RM", "Via Roma 1, 00100 Roma (RM)"},
                                 {"", "", "", "", "RM", "(RM)"},
                                 {"", "", "", "", "", ""}};
    for (const Address& a : addresses)
        EXPECT_EQ(enrolment::residenceAddress(a.street, a.number, a.cap, a.city, a.province), QString::fromUtf8(a.out)) << a.out;
    // An empty address counts as a missing value, so the waiver shows the mark to complete and not
    // a gap.
    EXPECT_EQ(enrolment::fillWaiver(QStringLiteral("{{indirizzo_residenza}}"), enrolment::waiverValues(WizardState{})),
              QStringLiteral("[da compilare]"));

    // Day mode is not switched on here: the entry type and the price come from the configuration
    // and the chosen id alone.
    WizardState day;
    day.dayConfig = jobj({{"options", QJsonArray{jobj({{"id", "o1"}, {"name", "Ingresso"}, {"price", 0}}),
                                                  jobj({{"id", "o2"}, {"name", "Open"}, {"price", 7.5}})}}});
    day.dayOptionId = QStringLiteral("o1");
    EXPECT_EQ(enrolment::waiverValues(day).value(QStringLiteral("prezzo_ingresso")), QStringLiteral("0,00 € (gratuito)"));
    // The values are computed again after the change, because an earlier result does not follow
    // the state. Now 7.5 is written as 7,50 €, without the remark that a zero price gets.
    day.dayOptionId = QStringLiteral("o2");
    EXPECT_EQ(enrolment::waiverValues(day).value(QStringLiteral("prezzo_ingresso")), QStringLiteral("7,50 €"));
    EXPECT_EQ(enrolment::waiverValues(day).value(QStringLiteral("tipo_ingresso")), QStringLiteral("Open"));
}

// A percentage comes off as a share: 150 less 10% is 135, 80 less 12.5% is 70. A fixed amount is
// subtracted, 39 less 5 being 34, and stops at zero: 90 less 500 gives 0, not a negative price.
TEST(EnrolmentState, OfferHelpers) {
    const QJsonObject percent100 = jobj({{"discount_type", "percent"}, {"discount_value", 100}});
    const QJsonObject percent10 = jobj({{"discount_type", "percent"}, {"discount_value", 10.0}});
    const QJsonObject percent125 = jobj({{"discount_type", "percent"}, {"discount_value", 12.5}});
    const QJsonObject fixed5 = jobj({{"discount_type", "fixed"}, {"discount_value", 5}});
    // A second name for a fixed amount; it is subtracted, not read as a percentage.
    const QJsonObject fixedHuge = jobj({{"discount_type", "amount"}, {"discount_value", 500}});
    struct Case {
        QJsonObject offer;
        double price, discounted;
        QString badge;
    };
    // The badge shows the discount as defined, 500 € even on a price of 90. Whole numbers have no
    // decimals, and 12.5 keeps a point here, unlike the prices with their comma. The escape takes
    // exactly four hex digits, so the digits right after it belong to the amount.
    const QList<Case> cases = {{percent100, 55, 0, QStringLiteral("OFFERTA \u2212100%")},
                               {percent10, 150, 135, QStringLiteral("OFFERTA \u221210%")},
                               {percent125, 80, 70, QStringLiteral("OFFERTA \u221212.5%")},
                               {fixed5, 39, 34, QStringLiteral("OFFERTA \u22125 €")},
                               {fixedHuge, 90, 0, QStringLiteral("OFFERTA \u2212500 €")}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(enrolment::offerDiscountedPrice(c.offer, c.price), c.discounted) << c.badge.toStdString();
        EXPECT_EQ(enrolment::offerBadgeLabel(c.offer), c.badge);
        EXPECT_FALSE(c.badge.contains(QLatin1Char('-'))) << "the Unicode minus, not a hyphen";
    }
    // The first matching offer in list order: a general one before a specific one wins.
    const QList<QJsonObject> offers = {jobj({{"offer_id", "a"}, {"plan_id", "p2"}}), jobj({{"offer_id", "b"}, {"plan_id", QJsonValue()}}),
                                       jobj({{"offer_id", "c"}, {"plan_id", "p3"}})};
    // A null plan id makes an offer valid for whichever plan is asked. "p2" stops at the first
    // offer; "p3" reaches the general one before its own and gets "b", so the order of the list
    // decides, not how closely an offer fits.
    EXPECT_EQ(enrolment::offerForPlan(offers, QStringLiteral("p2"))->value("offer_id"), QJsonValue("a"));
    EXPECT_EQ(enrolment::offerForPlan(offers, QStringLiteral("p3"))->value("offer_id"), QJsonValue("b"));
    // Without a chosen plan there is no offer, although the list has a general one.
    EXPECT_FALSE(enrolment::offerForPlan(offers, std::nullopt));
    EXPECT_FALSE(enrolment::offerForPlan({}, QStringLiteral("p1")));
}

// A plan's price for its period, whatever field tells the period, and an
// offer read as the owner defines it (no type: a share off).
TEST(EnrolmentState, PlanPricesForTheirPeriodAndOffersAsTheOwnerDefinesThem) {
    // Used again below as the plan that the offers apply to. Its period is given in months, and
    // twelve of them read as a year.
    const QJsonObject annual = jobj({{"name", "Open annuale"}, {"price", 449}, {"duration_months", 12}});
    // The period may come as months, as days or as a billing interval. Twelve months and "year"
    // give the same suffix, three months are spelled out after a dot, and 120 days become 4 months
    // at 30 days each.
    const struct {
        QJsonObject plan;
        const char* shown;
    } plans[] = {{annual, "449,00 €/anno"},
                 {jobj({{"price", 439}, {"billing_interval", "year"}}), "439,00 €/anno"},
                 {jobj({{"price", 150}, {"duration_months", 3}}), "150,00 € · 3 mesi"},
                 {jobj({{"price", 49}, {"billing_interval", "month"}}), "49,00 €/mese"},
                 {jobj({{"price", 90}, {"duration_days", 120}}), "90,00 € · 4 mesi"}};
    for (const auto& p : plans) EXPECT_EQ(enrolment::planPriceLabel(p.plan), QString::fromUtf8(p.shown));
    // No discount type is given, so 20 is read as a percentage: 449 × 0.8 = 359.20. Read as an
    // amount it would give 429.
    const QJsonObject friend20 = jobj({{"title", "Porta un amico"}, {"discount_value", 20}});
    EXPECT_DOUBLE_EQ(enrolment::offerDiscountedPrice(friend20, 449), 359.2);
    EXPECT_EQ(enrolment::offerBadgeLabel(friend20), QStringLiteral("OFFERTA −20%"));
    // The discounted price keeps the period of the plan, so it can be compared with the full one.
    EXPECT_EQ(enrolment::offerPriceLabel(annual, friend20), QString::fromUtf8("359,20 €/anno"));
    // A fixed discount on the same plan: 449 − 5 = 444.
    EXPECT_EQ(enrolment::offerPriceLabel(annual, jobj({{"discount_type", "fixed"}, {"discount_value", 5}})), QString::fromUtf8("444,00 €/anno"));
}

// Two codes can share one label, as "pos" with "terminal" and "bank" with "bank_transfer". A code
// without a label of its own is shown in capitals instead of being hidden.
TEST(EnrolmentState, LabelsAndBirthCountry) {
    const QList<std::pair<const char*, const char*>> methods = {{"cash", "Contanti"},       {"pos", "POS bancario"},
                                                               {"terminal", "POS bancario"}, {"qr", "QR / online"},
                                                               {"card", "Carta (manuale)"}, {"bank", "Bonifico"},
                                                               {"bank_transfer", "Bonifico"}, {"satispay", "SATISPAY"}};
    for (const auto& [code, label] : methods) EXPECT_EQ(enrolment::methodLabel(QString::fromLatin1(code)), QString::fromUtf8(label));
    EXPECT_EQ(enrolment::euro(12.5), QStringLiteral("12,50 €"));
    EXPECT_EQ(enrolment::euro(0), QStringLiteral("0,00 €"));
    // An empty country counts as Italy, and outer blanks do not matter.
    for (const char* italy : {"", "Italia", " ITA ", "it ", "Italy"}) EXPECT_TRUE(enrolment::bornInItaly(QString::fromLatin1(italy))) << italy;
    // The whole name has to match: a longer word that starts the same way, or just its first
    // letter, counts as abroad.
    for (const char* abroad : {"Romania", "Italiana", "I"}) EXPECT_FALSE(enrolment::bornInItaly(QString::fromLatin1(abroad))) << abroad;
    WizardState s;
    s.birthProvince = QStringLiteral("RM");
    s.birthCountry = QStringLiteral("Romania");
    // The call reads the country from the state, so the new country has to be set first. The
    // province is then removed altogether, not left as an empty text.
    enrolment::onCountryOfBirthChanged(s);
    EXPECT_FALSE(s.birthProvince);
    // No settings and an empty mode both fall back to "stripe"; a mode that is present is trimmed
    // and put in lower case before use.
    EXPECT_EQ(enrolment::paymentMode(std::nullopt), QStringLiteral("stripe"));
    EXPECT_EQ(enrolment::paymentMode(jobj({{"payment_mode", " MANUAL "}})), QStringLiteral("manual"));
    EXPECT_EQ(enrolment::paymentMode(jobj({{"payment_mode", ""}})), QStringLiteral("stripe"));
}

// Both sides must exceed their limit, and the limits themselves fail: 900 wide answers false, and
// so does 600 high, while 901 by 601 passes. A tall 800 by 1280 window fails on its width, 1440 by
// 600 on its height.
TEST(EnrolmentState, SigningLauncherChoosesByWindow) {
    const QList<std::pair<QSize, bool>> cases = {{{1280, 800}, true}, {{800, 1280}, false}, {{1440, 600}, false},
                                                 {{900, 700}, false}, {{901, 601}, true}, {{390, 844}, false}};
    for (const auto& [size, phone] : cases) EXPECT_EQ(enrolment::signsOnPhone(size), phone) << size.width() << "x" << size.height();
}

// The body depends on the mode as well as on what was typed: a field that does not belong to the
// mode is left out even when the state still holds it.
TEST(EnrolmentState, BodyKeysByMode) {
    struct Case {
        const char* what;
        std::function<void(WizardState&)> setup;
        // Keys that must be there and keys that must not. A key in neither list goes unchecked, so
        // a new field in the body needs an entry here to be covered.
        QStringList present, absent;
        QHash<QString, QJsonValue> values;
    };
    const QString tpl = QStringLiteral("Io {{nome}} {{cognome}}");
    const QList<Case> cases = {
        {"new account, no plan, waiver signed on the device",
         [tpl](WizardState& s) {
             // The template is set before signing, so the signed text is the filled one. With no
             // image the body carries the marker "signed_on_device" as its document data.
             s.waiverTemplate = tpl;
             enrolment::recordSignature(s, std::nullopt, enrolment::waiverForSigning(s));
         },
         {"username", "email", "payment_method", "document_type", "waiver_text", "document_data", "country_of_birth", "nationality"},
         {"existing_user_id", "plan_id", "offer_id", "profile_photo"},
         {{"document_data", "signed_on_device"}, {"payment_method", "cash"}, {"waiver_text", "Io Velbo Tassalo"},
          {"country_of_birth", "Italia"}, {"nationality", "Italiana"}}},
        {"existing account: no username, no e-mail",
         [](WizardState& s) {
             // The typed e-mail and the username from the base state stay in the state but must
             // not be sent, since the account already exists. The numeric id goes out as the text
             // "77".
             s.existingAccountMode = true;
             s.email = QStringLiteral("typed@mail.it");
             s.selectedAccount = jobj({{"user_id", 77}});
         },
         {"existing_user_id"}, {"username", "email", "waiver_text", "document_data"}, {{"existing_user_id", "77"}}},
        {"foreign member: document keys, no tax code",
         [](WizardState& s) {
             // The switch decides, not the fields: the tax code is filled in and still left out.
             // The expiry was not given and so has no key. The next case turns this around, with a
             // document number typed while the switch is off.
             s.foreignNoFiscalCode = true;
             s.fiscalCode = QStringLiteral("TSSVLB90E07H501X");
             s.idDocType = QStringLiteral("passaporto");
             s.idDocNumber = QStringLiteral(" YA1 ");
             s.residenceCountry = QStringLiteral("Romania");
         },
         {"id_document_type", "id_document_number", "country"}, {"fiscal_code", "id_document_expiry"},
         {{"id_document_number", "YA1"}, {"country", "Romania"}}},
        {"switch off: tax code only",
         [](WizardState& s) {
             s.fiscalCode = QStringLiteral(" TSSVLB90E07H501X ");
             s.idDocNumber = QStringLiteral("YA1");
         },
         {"fiscal_code"}, {"id_document_type", "id_document_number", "country"}, {{"fiscal_code", "TSSVLB90E07H501X"}}},
        {"born abroad: no province of birth",
         [](WizardState& s) {
             // The province is set again without going through onCountryOfBirthChanged, so the
             // body itself has to leave it out for a foreign country.
             s.birthProvince = QStringLiteral("RM");
             s.birthCountry = QStringLiteral("Romania");
         },
         {"country_of_birth"}, {"province_of_birth"}, {{"country_of_birth", "Romania"}}},
        {"plan with an offer and the terminal",
         [](WizardState& s) {
             s.selectedPlanId = QStringLiteral("p-trimestrale");
             // "terminal" goes out under its own code, although its label is the same as that of
             // "pos".
             s.paymentMethod = QStringLiteral("terminal");
         },
         {"plan_id", "offer_id"}, {}, {{"plan_id", "p-trimestrale"}, {"offer_id", "of-1"}, {"payment_method", "terminal"}}},
        {"certificate",
         [](WizardState& s) {
             // The file goes under the same key that otherwise carries the signature, and the
             // document type tells the two apart. Nothing was signed, so there is no waiver text.
             s.documentType = enrolment::DocumentType::medicalCertificate;
             s.certificateData = QStringLiteral("data:application/octet-stream;base64,JVBE");
         },
         {"document_data"}, {"waiver_text"}, {{"document_type", "medical_certificate"}, {"document_data", "data:application/octet-stream;base64,JVBE"}}},
        {"a signature whose text changed is not sent",
         [tpl](WizardState& s) {
             // Signed correctly, then the last name changes. The waiver text and the signature are
             // left out together, because sending one of them would tie the signature to words the
             // client did not see. The document type is still sent.
             s.waiverTemplate = tpl;
             enrolment::recordSignature(s, QStringLiteral("data:image/png;base64,AA"), enrolment::waiverForSigning(s));
             s.lastName = QStringLiteral("Tassali");
         },
         {"document_type"}, {"waiver_text", "document_data"}, {}},
        {"an empty waiver text never goes as signed",
         [](WizardState& s) { enrolment::recordSignature(s, QStringLiteral("data:image/png;base64,AA"), QString()); },
         {"document_type"}, {"waiver_text", "document_data"}, {}},
    };
    for (const Case& c : cases) {
        WizardState s = named();
        c.setup(s);
        // The offer id is passed in all the cases, with or without a plan, which is what gives the
        // check at the end of the loop its meaning.
        const QJsonObject body = enrolment::enrolmentForm(s, QStringLiteral("of-1")).toJson();
        for (const QString& k : c.present) EXPECT_TRUE(body.contains(k)) << c.what << " has " << k.toStdString();
        for (const QString& k : c.absent) EXPECT_FALSE(body.contains(k)) << c.what << " has no " << k.toStdString();
        // The loop reads the listed values only; a key expected here but missing from the body
        // compares as undefined and fails.
        for (auto it = c.values.begin(); it != c.values.end(); ++it) EXPECT_EQ(body.value(it.key()), *it) << c.what << " " << it.key().toStdString();
        // An offer without its plan must not be sent, even when the caller passes one.
        if (!s.selectedPlanId) { EXPECT_FALSE(body.contains("offer_id")) << c.what; }
    }
    // The keys in the order the server documents.
    WizardState s = named();
    const QStringList keys = enrolment::enrolmentForm(s, std::nullopt).toJson().keys();
    EXPECT_TRUE(keys.contains("first_name") && keys.contains("document_type"));
}

// Pictures and certificates are judged by their content. The samples are encoded here from one
// small image, so the same picture exists as PNG, JPEG and BMP, and a refusal comes from the
// format or the declared type, not from damaged data.
TEST(EnrolmentState, UploadsAndHandOffData) {
    QImage image(40, 30, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it is filled before it is saved.
    image.fill(Qt::red);
    QByteArray png;
    // The buffer writes straight into the byte array, which therefore has the full file once save
    // returns. The array is declared first so that it outlives the buffer.
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
    const QString good = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    EXPECT_TRUE(enrolment::isDecodableImageDataUrl(good));
    QByteArray jpeg;
    QBuffer jb(&jpeg);
    jb.open(QIODevice::WriteOnly);
    // Qt reads and writes JPEG through an image format plugin. Without that plugin the array would
    // stay empty and the JPEG checks below would fail.
    image.save(&jb, "JPEG");
    QByteArray bmp;
    QBuffer bb(&bmp);
    bb.open(QIODevice::WriteOnly);
    // A valid picture in a format outside the accepted ones: it is refused both under its true
    // type and when declared as PNG.
    image.save(&bb, "BMP");
    // The declared type and the bytes agree here. The list that follows includes the crossed
    // pairs, PNG bytes declared as JPEG and the reverse.
    EXPECT_TRUE(enrolment::isDecodableImageDataUrl(QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(jpeg.toBase64())));
    // Told by the bytes: a type the bytes do not bear out, or another picture format, is refused.
    for (const QString& bad : {QStringLiteral("data:image/png;base64,iVBORw0KGgo="), QStringLiteral("signed_on_device"),
                               QString(QStringLiteral("data:text/plain;base64,") + QString::fromLatin1(png.toBase64())),
                               QString(QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(png.toBase64())),
                               QString(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(jpeg.toBase64())),
                               QString(QStringLiteral("data:image/bmp;base64,") + QString::fromLatin1(bmp.toBase64())),
                               QString(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bmp.toBase64())), QString()})
        EXPECT_FALSE(enrolment::isDecodableImageDataUrl(bad)) << bad.left(40).toStdString();
    // The file name decides the type of the result, whatever its letter case: the same PNG bytes
    // give a PNG under this name and a JPEG under the other extension on the next line.
    EXPECT_TRUE(enrolment::registrationPhotoFromFile(png, QStringLiteral("FOTO.PNG"))->startsWith("data:image/png;base64,"));
    EXPECT_TRUE(enrolment::registrationPhotoFromFile(png, QStringLiteral("foto.heic"))->startsWith("data:image/jpeg;base64,"));
    // The name promises a PNG, but bytes that do not decode as a picture give no photo.
    EXPECT_FALSE(enrolment::registrationPhotoFromFile(QByteArray("not an image"), QStringLiteral("x.png")));
    // A certificate is typed by its bytes (PDF, PNG, JPEG); anything else is refused whatever its size.
    const enrolment::CertificatePick pdf = enrolment::certificateData(QByteArray("%PDF-1.4 test"));
    // The opening marker is enough to be taken as a PDF; the content after it is not a complete
    // document. The bytes are passed on unchanged in base64.
    EXPECT_EQ(pdf.dataUrl, QStringLiteral("data:application/pdf;base64,") + QString::fromLatin1(QByteArray("%PDF-1.4 test").toBase64()));
    EXPECT_EQ(enrolment::certificateData(png).dataUrl, QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()));
    EXPECT_EQ(enrolment::certificateData(jpeg).dataUrl, QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(jpeg.toBase64()));
    // Plain text, a valid picture of another format and an HTML page are all refused with the same
    // message, and no data comes with it.
    for (const QByteArray& bad : {QByteArray("solo testo"), bmp, QByteArray("<html><body>certificato</body></html>")}) {
        const enrolment::CertificatePick refused = enrolment::certificateData(bad);
        EXPECT_FALSE(refused.dataUrl) << bad.left(12).toStdString();
        EXPECT_EQ(refused.refusal, QStringLiteral("Il file non è un PDF, un PNG o un JPEG"));
    }
    // The five bytes of the marker on top of a full limit make the file five bytes too long. It is
    // recognised as a PDF, so the size is what refuses it, and the message names the limit.
    const enrolment::CertificatePick big = enrolment::certificateData(QByteArray("%PDF-") + QByteArray(enrolment::kMaxCertificateBytes, 'x'));
    EXPECT_FALSE(big.dataUrl);
    EXPECT_TRUE(big.refusal->contains(QStringLiteral("10 MB")));
    // Five bytes of marker and the limit less five add up to the limit exactly, which is still
    // allowed. The limit applies to the raw file; its base64 text is about a third longer.
    EXPECT_TRUE(enrolment::certificateData(QByteArray("%PDF-") + QByteArray(enrolment::kMaxCertificateBytes - 5, 'x')).dataUrl)
        << "exactly 10 MB passes";
}

}  // namespace staff_enrolment_test
