// What an entry of the notifications list shows for its type: tint, icon and
// category label, in both languages.

#include "config/app_colors.h"
#include "l10n/app_lang.h"
#include "widgets/community/dashboard_sheets.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

// Checks how a notification record becomes what the user sees and what a tap does. One group of
// cases maps the type to a label, tint and icon, another builds the header text and the chip with
// another gym's name, and the last feeds the record and a role into the tap decision. The cases
// are table rows walked in a loop, so each loop attaches the row's type or description to a
// failure. Labels follow the language held statically by AppLang, which is why the label and
// header tests share this fixture, while the tap test compares no translated text and goes without
// it.
class NotifKindTest : public ::testing::Test {
protected:
    // The label test ends its loop in English, and the header test expects Italian text such as
    // "RICHIESTA AMICIZIA" without choosing a language itself. Without this reset its result would
    // depend on which test ran before.
    void TearDown() override { AppLang::setLanguage(QStringLiteral("it")); }
};

// Full-alpha ARGB, the layout QColor::rgba() returns, so the values compare directly. With 0xFF as
// alpha no listed tint can equal 0, which leaves 0 free to mean the accent in the table below.
constexpr QRgb kGreen = 0xFF4ADE80, kRed = 0xFFF87171, kOrange = 0xFFFB923C, kBlue = 0xFF60A5FA,
               kViolet = 0xFFA78BFA, kPink = 0xFFF472B6, kGrey = 0xFF9E9E9E;

}  // namespace

// Walks the whole table once per language. Only the label may change between the two passes; tint
// and icon are compared with the same values both times.
TEST_F(NotifKindTest, EachTypeHasItsLabelTintAndIconAndTheRestAreAGreyNotice) {
    struct Case {
        const char* type;
        const char* label;
        const char* english;
        QRgb color;  // 0: the accent
        AppGlyph icon;
    };
    // Several types share words with another family yet belong elsewhere:
    // "gym_invite_paperwork_done" is a payment and not an invitation,
    // "nutrition_appointment_booked" is nutrition and not an appointment, "course_enrolled" is a
    // workout and not a course. A lookup by prefix or by contained word has to let these win over
    // the general family. Within a family the ending sets the tint, as with certificate_pending
    // (orange), certificate_approved (green) and certificate_rejected (red).
    const Case cases[] = {
        {"payment_info", "Pagamenti", "Payments", kGreen, AppIcons::wallet},
        {"gym_invite_paperwork_done", "Pagamenti", "Payments", kGreen, AppIcons::wallet},
        {"offer", "Offerta", "Offer", kGreen, AppIcons::offer},
        {"pt_pack_activated", "Pacchetto PT", "PT pack", kGreen, AppIcons::ptPack},
        {"pt_pack_request_declined", "Pacchetto PT", "PT pack", kRed, AppIcons::ptPack},
        {"certificate_pending", "Certificato", "Certificate", kOrange, AppIcons::documentText},
        {"certificate_approved", "Certificato", "Certificate", kGreen, AppIcons::award},
        {"certificate_rejected", "Certificato", "Certificate", kRed, AppIcons::close},
        {"appointment_pending_reminder", "Appuntamento", "Appointment", kOrange, AppIcons::calendarPending},
        {"appointment_payment_confirm", "Incasso", "Payment received", kGreen, AppIcons::receiptText},
        {"appointment_scheduled", "Appuntamento", "Appointment", kBlue, AppIcons::calendar},
        {"appointment_declined", "Appuntamento", "Appointment", kRed, AppIcons::calendar},
        {"nutrition_appointment_booked", "Nutrizione", "Nutrition", kGreen, AppIcons::salad},
        {"nutrition_appointment_canceled", "Nutrizione", "Nutrition", kRed, AppIcons::salad},
        {"diet_self_change", "Dieta", "Diet", kOrange, AppIcons::salad},
        {"chat_post_like", "Mi piace", "Like", kPink, AppIcons::like},
        {"community_comment", "Commento", "Comment", kBlue, AppIcons::message},
        {"community_mention", "Menzione", "Mention", kViolet, AppIcons::mention},
        {"whatsapp_pending", "Messaggio", "Message", kGreen, AppIcons::message},
        {"gym_invite_received", "Invito", "Invitation", kOrange, AppIcons::userAdd},
        {"gym_invite_accepted", "Invito", "Invitation", kGreen, AppIcons::tickCircle},
        {"gym_invite_rejected", "Invito", "Invitation", kRed, AppIcons::close},
        {"gym_invite_cancelled", "Invito", "Invitation", kGrey, AppIcons::calendar},
        {"friend_request", "Richiesta amicizia", "Friend request", kViolet, AppIcons::userAdd},
        {"course_pending", "Corso da approvare", "Course to approve", kOrange, AppIcons::calendarPending},
        {"course_approved", "Corso approvato", "Course approved", kGreen, AppIcons::tickCircle},
        {"course_rejected", "Corso non approvato", "Course not approved", kRed, AppIcons::close},
        {"lesson_moved", "Orario cambiato", "Time changed", kOrange, AppIcons::calendar},
        {"lesson_cancelled", "Lezione cancellata", "Lesson cancelled", kRed, AppIcons::calendar},
        {"schedule_changed", "Calendario", "Calendar", kOrange, AppIcons::calendarPending},
        {"course_enrolled", "Allenamento", "Workout", kBlue, AppIcons::workout},
        {"event_participation", "Evento", "Event", kBlue, AppIcons::calendar},
        {"waitlist_spot", "Struttura", "Facility", kBlue, AppIcons::calendar},
        {"gate_grace_warning", "Accesso palestra", "Gym access", kOrange, AppIcons::attention},
        {"gate_denied", "Accesso negato", "Access denied", kRed, AppIcons::shieldLock},
        {"welcome", "Benvenuto", "Welcome", 0, AppIcons::profile},
        {"staff_password_reset_request", "Sicurezza", "Security", kOrange, AppIcons::security},
        {"send_credentials_link", "Credenziali", "Credentials", kBlue, AppIcons::shieldLock},
        {"report_acknowledged", "Segnalazione", "Report", kGreen, AppIcons::tickCircle},
        {"achievement", "Traguardo", "Milestone", 0, AppIcons::award},
        // Not listed, spelt otherwise, or none at all.
        {"", "Notifica", "Notification", kGrey, AppIcons::message},
        {"Community_like", "Notifica", "Notification", kGrey, AppIcons::message},
        {"gym_challenge", "Notifica", "Notification", kGrey, AppIcons::message},
        {"new_message", "Notifica", "Notification", kGrey, AppIcons::message},
        {"medical_cert_expiring", "Notifica", "Notification", kGrey, AppIcons::message},
    };
    AppLang::setRole(QStringLiteral("client"));
    for (const bool english : {false, true}) {
        AppLang::setLanguage(english ? QStringLiteral("en") : QStringLiteral("it"));
        // Stops the test if the switch did not take effect; otherwise every row of this pass would
        // fail on its label and hide the real cause.
        ASSERT_EQ(AppLang::isEnglish(), english);
        for (const Case& c : cases) {
            // Adds the type and language to any failure in this turn of the loop, as in "offer
            // (en)". The row with an empty type shows up as just " (it)" or " (en)".
            SCOPED_TRACE(std::string(c.type) + (english ? " (en)" : " (it)"));
            const NotificationKind kind = notifKind(QString::fromUtf8(c.type));
            EXPECT_EQ(kind.label, QString::fromUtf8(english ? c.english : c.label));
            // The accent is read at the moment of comparison, so "welcome" and "achievement" must
            // follow the app's primary colour and not a copy of it. For "offer" the value is
            // nonzero and is compared as it stands.
            EXPECT_EQ(kind.color.rgba(), c.color ? c.color : AppColors::primary().rgba());
            EXPECT_EQ(kind.icon, c.icon);
            // A glyph can match the table and still have no icon name to draw from, so the name is
            // checked apart from the glyph.
            EXPECT_FALSE(glyphIconName(kind.icon).isEmpty()) << "the icon draws";
        }
    }
}

// The header is the label in capitals. Only "gate_denied" adds a person, after a colon, with the
// name trimmed but its case kept: "  Luca Rossi " gives "ACCESSO NEGATO: Luca Rossi". The second
// half checks when a gym's name is shown next to a notification.
TEST_F(NotifKindTest, HeadersNameTheDeniedPersonAndOtherGymsShowTheirName) {
    struct Header {
        const char* what;
        QJsonObject notification;
        const char* header;
    };
    // The spaces around the name are deliberate, since the expected headers have none. The same
    // object also serves inside a list and on a "welcome" record, two places where the name must
    // be left out.
    const QJsonObject memberName{{"member_name", "  Luca Rossi "}};
    // The data may be an object or JSON text holding one, and both give the same header. A list,
    // text that does not parse and an object without a usable name all fall back to the bare
    // label. A blank name does not end the search: " " under "name" is passed over and
    // "client_name" supplies Anna Greco. A type that is not text counts as no type.
    const Header headers[] = {
        {"a plain kind", {{"type", "friend_request"}}, "RICHIESTA AMICIZIA"},
        {"no type", {}, "NOTIFICA"},
        {"a type that is not text", {{"type", 7}}, "NOTIFICA"},
        {"denied, data as a map", {{"type", "gate_denied"}, {"data", memberName}}, "ACCESSO NEGATO: Luca Rossi"},
        {"denied, data as JSON text",
         {{"type", "gate_denied"}, {"data", "{\"member_name\":\"Luca Rossi\"}"}},
         "ACCESSO NEGATO: Luca Rossi"},
        {"denied, the first name not blank",
         {{"type", "gate_denied"}, {"data", QJsonObject{{"name", " "}, {"client_name", "Anna Greco"}}}},
         "ACCESSO NEGATO: Anna Greco"},
        {"denied, data a list", {{"type", "gate_denied"}, {"data", QJsonArray{memberName}}}, "ACCESSO NEGATO"},
        {"denied, data not JSON", {{"type", "gate_denied"}, {"data", "{member_name: Luca"}}, "ACCESSO NEGATO"},
        {"denied, JSON text of a list", {{"type", "gate_denied"}, {"data", "[1,2]"}}, "ACCESSO NEGATO"},
        {"denied, no name", {{"type", "gate_denied"}, {"data", QJsonObject{{"gate", "Ingresso 1"}}}}, "ACCESSO NEGATO"},
        {"a name on another kind is not shown", {{"type", "welcome"}, {"data", memberName}}, "BENVENUTO"},
    };
    for (const Header& h : headers) EXPECT_EQ(notifHeader(h.notification), QString::fromUtf8(h.header)) << h.what;

    // Equal to the gym id "owner-1" used in some rows below; that equality is what marks a gym as
    // the user's own.
    const QString me = QStringLiteral("owner-1");
    struct Gym {
        const char* what;
        QJsonObject notification;
        QString userId;
        const char* chip;
    };
    // A name comes back only when the record has a gym id, that id differs from the user's, and
    // the gym name is not empty. A null id counts as missing, while the number 42 counts as an id.
    // With nobody signed in the user id is empty, so "owner-1" differs from it and the name is
    // shown. An empty chip text means nothing to show.
    const Gym gyms[] = {
        {"no gym id", {{"gym_name", "Movara Navigli"}}, me, ""},
        {"the user's own gym", {{"gym_id", "owner-1"}, {"gym_name", "Movara Navigli"}}, me, ""},
        {"another gym", {{"gym_id", "owner-2"}, {"gym_name", "Movara Navigli"}}, me, "Movara Navigli"},
        {"another gym, number id", {{"gym_id", 42}, {"gym_name", "Movara Isola"}}, me, "Movara Isola"},
        {"another gym without a name", {{"gym_id", "owner-2"}, {"gym_name", ""}}, me, ""},
        {"nobody signed in", {{"gym_id", "owner-1"}, {"gym_name", "Movara Navigli"}}, QString(), "Movara Navigli"},
        {"a null gym id", {{"gym_id", QJsonValue()}, {"gym_name", "Movara Navigli"}}, me, ""},
    };
    for (const Gym& g : gyms) EXPECT_EQ(otherGymName(g.notification, g.userId), QString::fromUtf8(g.chip)) << g.what;
}

// What a tap does, by type and role: the route or the flow, and what it leaves for the next page.
TEST(NotificationTapTest, EachRoutingRowOpensItsPageOrFlowForEachRole) {
    using A = NotificationTap::Action;
    // The expected outcome of one tap. The route matters for A::go and stays empty for the flows;
    // the id is what a flow opens with, always as text, so a waitlist_id of 5 is expected as "5".
    struct Case {
        QJsonObject notification;
        const char* role;  // nullptr: nobody signed in
        A action;
        const char* route;
        const char* id;
    };
    const QJsonObject postAndComment{{"post_id", "41"}, {"comment_id", "7"}};
    // The role picks both the action and the route's prefix: "community_like" leads a client to
    // "/community" and an owner to "/owner/community", while staff get A::go with an empty route.
    // A flow that needs an id gives way when the id is missing or unreadable: "chat_message"
    // without a readable conversation opens the inbox, "gym_invite_received" without an invite
    // does nothing, and "lesson_moved" with "dodici" opens course booking where "12" opens the
    // reconfirmation. Types match by exact case, so "Friend_Request" does nothing.
    const Case cases[] = {
        {{{"type", "chat_message"}, {"data", QJsonObject{{"conversation_id", "c-9"}}}}, "client", A::openChat, "", "c-9"},
        {{{"type", "chat_post_like"}}, "trainer", A::openInbox, "", ""},
        {{{"type", "diet_self_change"}, {"data", QJsonObject{{"client_id", "u-1"}, {"client_name", "Anna"}}}}, "nutritionist",
         A::chatWithUser, "", "u-1"},
        {{{"type", "diet_self_change"}}, "nutritionist", A::none, "", ""},
        {{{"type", "community_like"}, {"data", postAndComment}}, "client", A::go, "/community", ""},
        {{{"type", "community_like"}, {"data", postAndComment}}, "owner", A::go, "/owner/community", ""},
        {{{"type", "community_like"}, {"data", postAndComment}}, "staff", A::go, "", ""},
        {{{"type", "new_post"}}, "nutritionist", A::go, "/nutritionist/community", ""},
        {{{"type", "appointment_payment_confirm"}}, "trainer", A::go, "/trainer/profile", ""},
        {{{"type", "appointment_confirmed"}}, "owner", A::bookAppointment, "", ""},
        {{{"type", "appointment_confirmed"}}, "trainer", A::go, "/trainer/profile", ""},
        {{{"type", "nutrition_appointment_booked"}}, "nutritionist", A::go, "/nutritionist/schedule", ""},
        {{{"type", "facility_booked"}}, "staff", A::go, "/staff", ""},
        {{{"type", "appointment"}}, nullptr, A::bookAppointment, "", ""},
        {{{"type", "friend_request"}}, "client", A::friends, "", ""},
        {{{"type", "certificate_pending"}}, "staff", A::go, "/staff/documents", ""},
        {{{"type", "certificate_pending"}}, "owner", A::none, "", ""},
        {{{"type", "medical_cert_expired"}}, "staff", A::go, "/staff/settings", ""},
        {{{"type", "certificate_rejected"}}, "client", A::go, "/profile", ""},
        {{{"type", "course_pending"}}, "owner", A::go, "/owner/courses", ""},
        {{{"type", "course_approved"}}, "trainer", A::go, "/trainer/courses", ""},
        {{{"type", "course_rejected"}}, "staff", A::go, "/staff/courses", ""},
        {{{"type", "lesson_moved"}, {"data", "{\"lesson_id\":\"12\"}"}}, "client", A::lessonReconfirm, "", ""},
        {{{"type", "lesson_moved"}, {"data", QJsonObject{{"lesson_id", "dodici"}}}}, "client", A::courseBooking, "", ""},
        {{{"type", "lesson_cancelled"}}, "client", A::courseBooking, "", ""},
        {{{"type", "course_enrolled"}}, "trainer", A::go, "/trainer", ""},
        {{{"type", "course"}}, "client", A::go, "/home", ""},
        {{{"type", "waitlist_spot"}, {"data", QJsonObject{{"waitlist_id", 5}}}}, "client", A::waitlist, "", "5"},
        {{{"type", "waitlist_spot"}}, "staff", A::go, "/staff", ""},
        {{{"type", "gym_invite_received"}, {"data", QJsonObject{{"invite_id", "i-3"}}}}, "trainer", A::gymInvite, "", "i-3"},
        {{{"type", "gym_invite_received"}}, "trainer", A::none, "", ""},
        {{{"type", "gym_invite_rejected"}}, "owner", A::refreshInvites, "", ""},
        {{{"type", "gym_invite_paperwork_done"}, {"data", QJsonObject{{"invite_id", "i-4"}}}}, "owner", A::paymentChoice, "", "i-4"},
        {{{"type", "staff_password_reset_request"}, {"data", QJsonObject{{"staff_id", "s-1"}}}}, "owner",
         A::staffPasswordReset, "", "s-1"},
        {{{"type", "gym_transfer"}}, "owner", A::go, "/owner/settings", ""},
        {{{"type", "gym_transfer"}}, "nutritionist", A::go, "/nutritionist/profile", ""},
        {{{"type", "gym_transfer"}}, "client", A::go, "/profile", ""},
        {{{"type", "Friend_Request"}}, "client", A::none, "", ""},
        {{{"type", "chat_message"}, {"data", QJsonArray{QJsonObject{{"conversation_id", "c-1"}}}}}, "client", A::openInbox, "", ""},
    };
    for (const Case& tc : cases) {
        // Nobody signed in has to arrive as an absent role. Building a QString from the null
        // pointer would give an empty role instead, which is a different input.
        const std::optional<QString> role = tc.role ? std::optional<QString>(QString::fromLatin1(tc.role)) : std::nullopt;
        const NotificationTap tap = notificationTapFor(tc.notification, role);
        // Many rows share a type and differ only by role, so both go into the message, as in
        // "gym_transfer as owner".
        const std::string trace = tc.notification.value("type").toString().toStdString() + " as " + (tc.role ? tc.role : "nobody");
        // Three separate expectations, so a wrong action does not hide a wrong route or id. The
        // empty strings are compared too: a flow that also set a route would fail here.
        EXPECT_EQ(tap.action, tc.action) << trace;
        EXPECT_EQ(tap.route, QString::fromLatin1(tc.route)) << trace;
        EXPECT_EQ(tap.id, QString::fromLatin1(tc.id)) << trace;
    }
    // What the community row leaves for the feed, and the lesson's number.
    const NotificationTap liked = notificationTapFor({{"type", "community_like"}, {"data", postAndComment}}, QStringLiteral("staff"));
    // The post and comment ids are left for the feed even for staff, whose row above has an empty
    // route.
    EXPECT_EQ(liked.pendingPostId, "41");
    EXPECT_EQ(liked.pendingCommentId, "7");
    const NotificationTap commentOnly =
        notificationTapFor({{"type", "community_comment"}, {"data", QJsonObject{{"comment_id", "7"}}}}, QStringLiteral("client"));
    // A comment is only left pending together with its post. With a comment id alone both stay
    // empty, yet the tap still goes to the community page.
    EXPECT_TRUE(commentOnly.pendingPostId.isEmpty());
    EXPECT_TRUE(commentOnly.pendingCommentId.isEmpty());
    EXPECT_EQ(commentOnly.route, "/community");
    // The lesson id is given as a number here and as the text "12" in the table; both forms are
    // read.
    EXPECT_EQ(notificationTapFor({{"type", "lesson_moved"}, {"data", QJsonObject{{"lesson_id", 12}}}}, QStringLiteral("client")).lessonId, 12);
    EXPECT_TRUE(notificationTapFor({{"type", "appointment_payment_confirm"}}, QStringLiteral("owner")).bumpRequests);
    // A request without the staff member's name still opens, with "?" standing in for it.
    EXPECT_EQ(notificationTapFor({{"type", "staff_password_reset_request"}, {"data", QJsonObject{{"staff_id", "s"}}}}, QStringLiteral("owner")).name, "?");
}
