// The stored form of a gym banner and the composer's plain rules as tables:
// reading post and offer maps, the text colour both ways, the button links,
// the targets a category offers, the expiry, the offer body and its
// refusals, the duration note and an edit's body.

#include "models/banner_draft.h"

#include <QJsonArray>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

using banner_rules::Category;
using T = BannerCtaTarget;

// Inserts the pairs one by one, so a repeated key keeps its last value. A QJsonValue() entry stays
// in the map as a null, which lets a row tell a null key from an absent one.
QJsonObject bannerMap(std::initializer_list<std::pair<const char*, QJsonValue>> entries) {
    QJsonObject o;
    for (const auto& [k, v] : entries) o.insert(QLatin1String(k), v);
    return o;
}

}  // namespace

// fromMap() reads posts and offers alike: banner_image_url is tried first, then image_url. The
// blurhash follows the same rule with banner_image_blurhash and image_url_blurhash.
TEST(BannerDraft, AMapReadsByItsKeysWithTheImageFallingBackOnlyWhenAbsentOrNull) {
    const BannerDraft empty = BannerDraft::fromMap({});
    EXPECT_EQ(empty.headline, QString());
    // These are optionals, and the check is that they hold no value at all; an empty text would
    // count as a value and fail.
    EXPECT_FALSE(empty.subhead || empty.ctaLabel || empty.ctaTarget || empty.imageUrl || empty.imageBlurhash);
    EXPECT_EQ(empty.textColor, QColor(255, 255, 255));
    EXPECT_DOUBLE_EQ(empty.overlayOpacity, 0.55);
    EXPECT_DOUBLE_EQ(empty.focalX, 0.5);
    EXPECT_DOUBLE_EQ(empty.focalY, 0.5);
    EXPECT_DOUBLE_EQ(empty.zoom, 1.0);
    EXPECT_FALSE(empty.hasImage());

    const struct Case {
        const char* name;
        QJsonObject map;
        // An optional without a value differs from one holding an empty text, so the rows can tell
        // absent from empty. Plain strings could not, as QString() equals QString("").
        std::optional<QString> url;
        std::optional<QString> blurhash;
    } cases[] = {
        {"a post's own image", bannerMap({{"image_url", "/p.jpg"}, {"image_url_blurhash", "LKO2"}}), "/p.jpg", "LKO2"},
        {"a null banner image falls back",
         bannerMap({{"banner_image_url", QJsonValue()}, {"image_url", "/p.jpg"}}), "/p.jpg", std::nullopt},
        {"an offer's banner image wins", bannerMap({{"banner_image_url", "/o.jpg"}, {"image_url", "/p.jpg"}}), "/o.jpg", std::nullopt},
        {"an empty banner image is kept, not replaced",
         bannerMap({{"banner_image_url", ""}, {"image_url", "/p.jpg"}, {"banner_image_blurhash", ""}, {"image_url_blurhash", "X"}}),
         QString(""), QString("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BannerDraft d = BannerDraft::fromMap(c.map);
        EXPECT_EQ(d.imageUrl, c.url);
        EXPECT_EQ(d.imageBlurhash, c.blurhash);
    }
    // Takes the row with the empty texts by its index, so a row put in before it would change what
    // is checked. Its imageUrl does hold a value, yet hasImage() is false: code that wants to know
    // if there is a picture should ask hasImage() and not the optional.
    const BannerDraft emptyImage = BannerDraft::fromMap(cases[3].map);
    EXPECT_FALSE(emptyImage.hasImage()) << "an empty address is no image";

    // Reading does not limit the numbers, so code that needs the opacity or the zoom within a
    // range has to see to that itself.
    const BannerDraft full = BannerDraft::fromMap(bannerMap({{"banner_headline", "Estate"},
                                                             {"banner_subhead", ""},
                                                             {"banner_cta_label", "Scopri"},
                                                             {"banner_cta_target", "movarafit://offers"},
                                                             {"banner_overlay_opacity", 0.95},
                                                             {"banner_image_zoom", 2.5},
                                                             {"banner_image_focal_x", "0.2"}}));
    EXPECT_EQ(full.headline, QStringLiteral("Estate"));
    EXPECT_EQ(full.subhead, QString("")) << "an empty text is not an absent key";
    EXPECT_EQ(full.ctaLabel, QStringLiteral("Scopri"));
    EXPECT_DOUBLE_EQ(full.overlayOpacity, 0.95) << "nothing is clamped when read";
    EXPECT_DOUBLE_EQ(full.zoom, 2.5);
    EXPECT_DOUBLE_EQ(full.focalX, 0.5) << "a text under a number key counts as absent";
}

// parseBannerHex() trims the text, drops a # wherever it stands and then wants six or eight hex
// digits. Eight are read with the alpha first: 80FF8800 is alpha 128, red 255, green 136, blue 0.
// Five digits, a letter past F or no text at all give white and no error.
TEST(BannerDraft, TheTextColourReadsSixOrEightDigitsAndWritesSixUpperCase) {
    const struct Case {
        std::optional<QString> text;
        QColor read;
        const char* written;
    } cases[] = {
        {QStringLiteral("#ff8800"), QColor(255, 136, 0), "#FF8800"},
        {QStringLiteral("FF8800"), QColor(255, 136, 0), "#FF8800"},
        {QStringLiteral("  #80FF8800 "), QColor(255, 136, 0, 128), "#FF8800"},
        {QStringLiteral("ff#8800"), QColor(255, 136, 0), "#FF8800"},
        {QStringLiteral("#FF880"), QColor(255, 255, 255), "#FFFFFF"},
        {QStringLiteral("#GG8800"), QColor(255, 255, 255), "#FFFFFF"},
        {std::nullopt, QColor(255, 255, 255), "#FFFFFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.value_or(QStringLiteral("(none)")).toStdString());
        BannerDraft d;
        d.textColor = parseBannerHex(c.text);
        EXPECT_EQ(d.textColor, c.read);
        EXPECT_EQ(d.textColor.alpha(), c.read.alpha());
        // The written form has no alpha, so a colour read from eight digits does not come back the
        // same: #80FF8800 is written as #FF8800 and is opaque when read again.
        EXPECT_EQ(d.hexTextColor(), QString::fromLatin1(c.written));
    }
    BannerDraft half;
    // Half of 255 is 127.5. As 128 it is written 80, where cutting it off would give 7F.
    half.textColor = QColor::fromRgbF(0.5f, 0.0f, 1.0f);
    EXPECT_EQ(half.hexTextColor(), QStringLiteral("#8000FF")) << "0.5 rounds half away from zero to 128";
}

TEST(BannerDraft, LinksReadBackAsTheTargetTheyStandFor) {
    // Runs over the list from all(), so a target in it whose link fromUri() does not turn back
    // into the same target fails here.
    for (BannerCtaTarget t : BannerCtaTargetX::all()) EXPECT_EQ(BannerCtaTargetX::fromUri(BannerCtaTargetX::link(t)), t);
    EXPECT_FALSE(BannerCtaTargetX::link(T::none)) << "no link is null, not an empty text";
    // The target and the id are read apart from each other. In offer/42/book the last part makes
    // it bookTrainer and the middle one is the id; gym/12 has no target but still gives the id 12.
    // A link with another scheme gives neither.
    const struct Case {
        std::optional<QString> link;
        BannerCtaTarget target;
        const char* id;
    } cases[] = {
        {QStringLiteral("movarafit://offer/42/book"), T::bookTrainer, "42"},
        {QStringLiteral("movarafit://offer/42"), T::offerDetail, "42"},
        {QStringLiteral("movarafit://offer/self/checkout"), T::offerCheckout, "self"},
        {QStringLiteral("movarafit://event/7"), T::eventRsvp, "7"},
        {QStringLiteral("movarafit://offers"), T::offers, ""},
        {QStringLiteral("movarafit://gym/me"), T::gymProfile, "me"},
        {QStringLiteral("movarafit://gym/12"), T::none, "12"},
        {QStringLiteral("https://movara.app/offer/42"), T::none, ""},
        {std::nullopt, T::none, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.value_or(QStringLiteral("(none)")).toStdString());
        EXPECT_EQ(BannerCtaTargetX::fromUri(c.link), c.target);
        EXPECT_EQ(BannerCtaTargetX::idOf(c.link), QString::fromLatin1(c.id));
    }
    // textOf() gives the type and name of the target as the code spells them, label() the Italian
    // words for it.
    EXPECT_EQ(BannerCtaTargetX::textOf(T::offerCheckout), QStringLiteral("BannerCtaTarget.offerCheckout"));
    EXPECT_EQ(BannerCtaTargetX::label(T::eventRsvp), QStringLiteral("Partecipa all'evento"));
}

// The offer target counts only for an owner's promotion: a plan adds the checkout, a trainer the
// booking, mixed both. The other rows pass "plan" or "mixed" too and still get the list of their
// category.
TEST(BannerDraft, EachCategoryOffersItsTargetsAnOwnersPromotionFollowingTheOfferTarget) {
    const struct Case {
        const char* name;
        Category category;
        bool owner;
        const char* offerTarget;
        // Lists compare item by item, so the order counts as well: none comes first and gymProfile
        // last in each row.
        QList<BannerCtaTarget> targets;
    } cases[] = {
        {"event", Category::event, false, "plan", {T::none, T::eventRsvp, T::gymProfile}},
        {"news", Category::news, true, "plan", {T::none, T::offers, T::gymProfile}},
        {"challenge", Category::challenge, false, "plan", {T::none, T::offers, T::gymProfile}},
        {"a trainer's promotion", Category::promo, false, "mixed", {T::none, T::offers, T::gymProfile}},
        {"an owner's plan offer", Category::promo, true, "plan", {T::none, T::offerDetail, T::offerCheckout, T::gymProfile}},
        {"an owner's trainer offer", Category::promo, true, "trainer", {T::none, T::offerDetail, T::bookTrainer, T::gymProfile}},
        {"an owner's mixed offer", Category::promo, true, "mixed",
         {T::none, T::offerDetail, T::offerCheckout, T::bookTrainer, T::gymProfile}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(banner_rules::availableTargets(c.category, c.owner, QString::fromLatin1(c.offerTarget)), c.targets);
    }
    // Only owners are offered promo. challenge is in neither list, but a stored post of type quest
    // still maps to it, so code that handles categories cannot leave it out.
    EXPECT_EQ(banner_rules::availableCategories(true), (QList<Category>{Category::promo, Category::event, Category::news}));
    EXPECT_EQ(banner_rules::availableCategories(false), (QList<Category>{Category::event, Category::news}));
    EXPECT_EQ(banner_rules::categoryOfPostType(QStringLiteral("quest")), Category::challenge);
    EXPECT_EQ(banner_rules::postTypeOf(Category::challenge), QStringLiteral("quest")) << "an edited challenge keeps its type";
    EXPECT_EQ(banner_rules::categoryOfPostType(QStringLiteral("text")), Category::news);
}

// expiryFrom() takes now as an argument, so the 30 days can be checked exactly. A blank field
// gives a date, while a text that does not read gives no value, and callers have to keep the two
// apart.
TEST(BannerDraft, TheExpiryIsThirtyDaysOnWhenEmptyAndALocalMomentInUtcWhenTyped) {
    const QDateTime now(QDate(2026, 6, 1), QTime(10, 0), Qt::LocalTime);
    EXPECT_EQ(banner_rules::expiryFrom(QStringLiteral("  "), now), now.addDays(30));
    const std::optional<QDateTime> typed = banner_rules::expiryFrom(QStringLiteral(" 2026-12-31 23:59 "), now);
    ASSERT_TRUE(typed);
    // The expected text is worked out from local time as well, so the check holds in whatever zone
    // the tests run.
    EXPECT_EQ(banner_rules::isoUtc(*typed), QDateTime(QDate(2026, 12, 31), QTime(23, 59), Qt::LocalTime).toUTC()
                                                 .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")));
    EXPECT_TRUE(banner_rules::isoUtc(*typed).endsWith(QLatin1String(".000Z")));
    // A date without a time is refused too: "2026-12-31" is not taken as midnight.
    for (const char* bad : {"31/12/2026", "2026-13-01 10:00", "domani", "2026-12-31"})
        EXPECT_FALSE(banner_rules::expiryFrom(QString::fromLatin1(bad), now)) << bad;
    // What an edit shows in the field is read back as the same moment.
    const QDateTime stored = QDateTime::fromString(QStringLiteral("2027-01-15T17:30:00Z"), Qt::ISODate);
    // QDateTime compares moments, so the local time read from the field equals the stored UTC one
    // when both mean 17:30 UTC.
    EXPECT_EQ(banner_rules::expiryFrom(banner_rules::expiryFieldText(stored), now), stored);
}

// offerBody() gives either a body or a refusal text. One form is carried through the whole test:
// first a free offer with a plan, then changed into a percent offer for trainers, which the
// refusals and the fixed amount at the end start from. A change to an early part therefore reaches
// the later ones.
TEST(BannerDraft, TheOfferBodyCarriesTheBannerAndRefusesWhatDoesNotRead) {
    BannerDraft draft;
    draft.subhead = QStringLiteral("  Solo a giugno ");
    draft.ctaTarget = BannerCtaTargetX::link(T::offerCheckout);
    banner_rules::OfferForm form;
    form.discountKind = QStringLiteral("free");
    form.couponText = QStringLiteral("  summer50 ");
    form.planId = QStringLiteral("pl-1");
    const banner_rules::OfferBody free = banner_rules::offerBody(form, draft, QStringLiteral("Estate"), QStringLiteral("/img.png"));
    ASSERT_TRUE(free.body) << free.refusal.toStdString();
    const QJsonObject b = *free.body;
    EXPECT_EQ(b.value("discount_type"), QJsonValue("percent")) << "a free offer is 100 percent";
    EXPECT_EQ(b.value("discount_value"), QJsonValue(100));
    EXPECT_EQ(b.value("coupon_code"), QJsonValue("SUMMER50"));
    EXPECT_EQ(b.value("description"), QJsonValue("Solo a giugno"));
    EXPECT_EQ(b.value("plan_id"), QJsonValue("pl-1"));
    EXPECT_FALSE(b.contains("max_redemptions")) << "an empty limit means no limit";
    // Without trainers the key holds an empty array, not null.
    EXPECT_EQ(b.value("trainers"), QJsonValue(QJsonArray()));
    EXPECT_EQ(b.value("banner_cta_target"), QJsonValue("movarafit://offer/self/checkout"));
    // value() gives undefined for an absent key, and undefined does not equal null, so the key
    // itself has to be in the body.
    EXPECT_EQ(b.value("banner_cta_label"), QJsonValue()) << "none is null";
    EXPECT_EQ(b.value("banner_text_color"), QJsonValue("#FFFFFF"));
    EXPECT_EQ(b.value("banner_image_url"), QJsonValue("/img.png"));
    EXPECT_EQ(b.value("publish_to_feed"), QJsonValue(true));

    // The coupon and the plan id pl-1 stay in the form from the first part. The null plan_id below
    // therefore comes from the trainer target and not from an empty field.
    form.discountKind = QStringLiteral("percent");
    form.target = QStringLiteral("trainer");
    form.trainerIds = {QStringLiteral("t-2"), QStringLiteral("t-1")};
    form.discountText = QStringLiteral("12,5");
    form.limitText = QStringLiteral(" 10 ");
    const banner_rules::OfferBody trainer = banner_rules::offerBody(form, draft, QStringLiteral("Estate"), QString());
    ASSERT_TRUE(trainer.body) << trainer.refusal.toStdString();
    EXPECT_EQ(trainer.body->value("discount_value"), QJsonValue(12.5)) << "a comma reads as the decimal point";
    EXPECT_EQ(trainer.body->value("plan_id"), QJsonValue()) << "a trainer offer sends no plan";
    // The spaces around the typed 10 are dropped, and it is sent as a number, not as text.
    EXPECT_EQ(trainer.body->value("max_redemptions"), QJsonValue(10));
    // t-2 was chosen first and stays first; sorting the ids would put t-1 here.
    EXPECT_EQ(trainer.body->value("trainers").toArray().at(0).toObject(),
              (QJsonObject{{"trainer_id", "t-2"}, {"trainer_offering_id", QJsonValue()}}))
        << "in the order chosen";

    // Each row changes a fresh copy of a form that passes, so the refusal comes from that row's
    // change alone and the changes do not add up.
    const struct Refusal {
        const char* name;
        std::function<void(banner_rules::OfferForm&)> change;
        const char* text;
    } refusals[] = {
        {"no value", [](auto& f) { f.discountText = QString(); }, "Inserisci un valore di sconto"},
        {"zero", [](auto& f) { f.discountText = QStringLiteral("0"); }, "Inserisci un valore di sconto"},
        {"negative", [](auto& f) { f.discountText = QStringLiteral("-5"); }, "Inserisci un valore di sconto"},
        {"words", [](auto& f) { f.discountText = QStringLiteral("venti"); }, "Inserisci un valore di sconto"},
        {"above 100 percent", [](auto& f) { f.discountText = QStringLiteral("120"); }, "Lo sconto in percentuale non può superare 100"},
        {"a blank coupon", [](auto& f) { f.couponText = QStringLiteral("   "); }, "Inserisci un codice coupon"},
        {"a decimal limit", [](auto& f) { f.limitText = QStringLiteral("10.5"); },
         "Limite utilizzo non valido: inserisci un numero intero"},
        {"a limit in words", [](auto& f) { f.limitText = QStringLiteral("dieci"); },
         "Limite utilizzo non valido: inserisci un numero intero"},
        {"no trainer", [](auto& f) { f.trainerIds.clear(); }, "Seleziona almeno un trainer"},
        {"a plan offer without plans",
         [](auto& f) {
             // The form is a trainer offer up to here and sends no plan, so the target is changed
             // as well to make the plan count.
             f.target = QStringLiteral("plan");
             f.planId.reset();
         },
         "Crea prima un piano di abbonamento"},
        {"plans that did not load",
         [](auto& f) {
             f.target = QStringLiteral("mixed");
             f.planId.reset();
             // With this set, the missing plan is put down to the failed loading. Without it the
             // refusal would be the one of the row above, asking for a plan that may already
             // exist.
             f.optionsFailed = true;
         },
         "Impossibile caricare i piani — chiudi e riprova"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        banner_rules::OfferForm f = form;
        r.change(f);
        const banner_rules::OfferBody out = banner_rules::offerBody(f, draft, QStringLiteral("Estate"), QString());
        // A refusal comes without a body, so a caller can tell the two outcomes apart by the body
        // alone.
        EXPECT_FALSE(out.body);
        EXPECT_EQ(out.refusal, QString::fromUtf8(r.text));
    }
    // The limit of 100 belongs to percentages, where 120 is refused above.
    banner_rules::OfferForm fixed = form;
    fixed.discountKind = QStringLiteral("fixed");
    fixed.discountText = QStringLiteral("150");
    EXPECT_TRUE(banner_rules::offerBody(fixed, draft, QStringLiteral("Estate"), QString()).body) << "a fixed amount may pass 100";
}

// offerDurationHint() names the months for percent and free discounts when duration_months is a
// usable number: 12.7 is cut to 12, and 1 takes the singular "mese". No plan, 0 months or the text
// "3" give the sentence without a length. A fixed discount ignores the months, even the 12 passed
// here.
TEST(BannerDraft, TheDurationNoteFollowsTheKindAndThePlansMonths) {
    const auto plan = [](QJsonValue months) { return std::optional<QJsonObject>(QJsonObject{{"id", "p"}, {"duration_months", months}}); };
    EXPECT_EQ(banner_rules::offerDurationHint(QStringLiteral("fixed"), plan(12)),
              QStringLiteral("Sconto fisso: applicato una volta sul primo pagamento del piano."));
    EXPECT_EQ(banner_rules::offerDurationHint(QStringLiteral("percent"), plan(1)),
              QStringLiteral("Lo sconto copre l'intera durata del piano (1 mese)."));
    EXPECT_EQ(banner_rules::offerDurationHint(QStringLiteral("free"), plan(12.7)),
              QStringLiteral("Lo sconto copre l'intera durata del piano (12 mesi)."));
    for (const std::optional<QJsonObject>& none : {std::optional<QJsonObject>(), plan(0), plan(QStringLiteral("3"))})
        EXPECT_EQ(banner_rules::offerDurationHint(QStringLiteral("percent"), none), QStringLiteral("Lo sconto copre l'intera durata del piano."));
}

// editBody() writes its headline argument under both content and banner_headline. The third
// argument is the address of a new picture; without a value, image_url is left out of the body
// altogether and not sent as null.
TEST(BannerDraft, AnEditSendsTheBannerTextsWithoutFocalPointOrZoomAndTheImageOnlyAfterAnUpload) {
    BannerDraft draft;
    draft.subhead = QStringLiteral("Sabato");
    draft.overlayOpacity = 0.4;
    // Differs from the default of 1, so the draft does have a zoom that could be sent.
    draft.zoom = 2;
    banner_rules::EditSchedule schedule;
    schedule.eventDate = QStringLiteral("2026-07-04");
    const QJsonObject kept = banner_rules::editBody(draft, QStringLiteral("Open day"), std::nullopt, schedule);
    // The whole object is compared, so an extra key such as a zoom or image_url fails as surely as
    // a missing one. A label or link without a value goes out as null.
    EXPECT_EQ(kept, (QJsonObject{{"content", "Open day"},
                                 {"banner_headline", "Open day"},
                                 {"banner_subhead", "Sabato"},
                                 {"banner_cta_label", QJsonValue()},
                                 {"banner_cta_target", QJsonValue()},
                                 {"banner_text_color", "#FFFFFF"},
                                 {"banner_overlay_opacity", 0.4},
                                 {"event_date", "2026-07-04"}}));
    const QJsonObject uploaded = banner_rules::editBody(draft, QStringLiteral("Open day"), QStringLiteral("https://cdn/x.webp"), {});
    EXPECT_EQ(uploaded.value("image_url"), QJsonValue("https://cdn/x.webp"));
}

// uploadTypeOf() gives the extension in lower case together with its type. "jpeg" keeps its
// spelling but shares image/jpeg with "jpg". A name without an extension, or no name, is taken as
// jpg, so both parts are filled in these cases too.
TEST(BannerDraft, APickedFilesTypeComesFromItsExtension) {
    const struct Case {
        std::optional<QString> name;
        const char* ext;
        const char* type;
    } cases[] = {
        {QStringLiteral("foto.PNG"), "png", "image/png"},
        {QStringLiteral("banner.webp"), "webp", "image/webp"},
        {QStringLiteral("anim.gif"), "gif", "image/gif"},
        {QStringLiteral("scatto.jpeg"), "jpeg", "image/jpeg"},
        {QStringLiteral("senza-estensione"), "jpg", "image/jpeg"},
        {std::nullopt, "jpg", "image/jpeg"},
    };
    for (const Case& c : cases) {
        const auto [ext, type] = banner_rules::uploadTypeOf(c.name);
        EXPECT_EQ(ext, QString::fromLatin1(c.ext));
        EXPECT_EQ(type, QString::fromLatin1(c.type));
    }
}

// fromMap() turns the number 42 into the text "42", but not the other way round: the text "20" is
// no discount and the text "true" is not true. A null coupon counts as absent.
TEST(BannerDraft, TheCoachsPrefillTurnsValuesIntoTextAndKeepsOnlyANumericDiscount) {
    const BannerComposerPrefill p = BannerComposerPrefill::fromMap(QJsonObject{{"headline", "Estate"},
                                                                               {"plan_id", 42},
                                                                               {"discount_value", "20"},
                                                                               {"first_time_only", "true"},
                                                                               {"coupon", QJsonValue()}});
    EXPECT_EQ(p.headline, QStringLiteral("Estate"));
    EXPECT_EQ(p.planId, QStringLiteral("42"));
    EXPECT_FALSE(p.discountValue);
    EXPECT_FALSE(p.firstTimeOnly) << "only the boolean true";
    EXPECT_FALSE(p.coupon);
    // The same two keys with a real number and a real boolean; here the discount is kept, decimals
    // included.
    EXPECT_EQ(BannerComposerPrefill::fromMap(QJsonObject{{"discount_value", 12.5}, {"first_time_only", true}}).discountValue, 12.5);
}
