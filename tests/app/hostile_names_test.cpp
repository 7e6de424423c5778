// Names other people chose for themselves, and texts the backend sends, as
// the real program shows them: every name of the demo gym's replies carries
// "<b>x</b><img src=file:///etc/hostname>", and each screen shows it
// literally: the client's comments sheet (the authors), the trainer's client
// list and its share sheet, the owner's CRM, the shift planner's day sheet,
// a toast and a dialog with a refusal of the backend, and a post's tooltip.

#include "screens/community/community_app_fixture.h"
#include "screens/community/comments_sheet.h"
#include "widgets/community/comment_session.h"
#include "screens/console_fixture.h"
#include "screens/owner/crm/owner_crm_fixture.h"
#include "screens/owner/crm/owner_crm_lists.h"
#include "screens/owner/shifts/owner_shifts_screen.h"
#include "screens/profiles/user_profile_screen.h"
#include "platform/crash_reporting.h"
#include "screens/trainer/client_share_sheet.h"
#include "screens/trainer/trainer_client_list_view.h"
#include "screens/trainer/trainer_dashboard_screen.h"
#include "support/fake_gym.h"
#include "support/shown_text.h"
#include "support/window_driver.h"
#include "widgets/app_switch.h"
#include "widgets/community/source_preview_card.h"

#include <QDir>
#include <QHelpEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QPainter>
#include <QPixmap>
#include <QToolTip>

namespace hostile_names_test {

using testsupport::kHostileName;
using testsupport::waitUntil;
using testsupport::waitUntilQuiet;

QJsonValue withHostileNames(const QJsonValue& value, const QSet<QString>& keys) {
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue& v : value.toArray()) out.append(withHostileNames(v, keys));
        return out;
    }
    if (!value.isObject()) return value;
    QJsonObject out = value.toObject();
    for (auto it = out.begin(); it != out.end(); ++it) {
        if (keys.contains(it.key()) && it.value().isString() && !it.value().toString().isEmpty())
            it.value() = QString(it.value().toString() + QLatin1Char(' ') + kHostileName);
        else
            it.value() = withHostileNames(it.value(), keys);
    }
    return out;
}

// Which answers get hostile names: those under a path prefix, in the values of those keys.
struct HostileRule {
    QString prefix;
    QSet<QString> keys;
};

// The demo gym's answers with every value a rule names followed by the hostile name.
void giveHostileNames(fake::FakeBackend& backend, const QList<HostileRule>& rules) {
    backend.setHandler([&backend, rules](const fake::RecordedRequest& request) -> std::optional<fake::Reply> {
        QSet<QString> keys;
        for (const HostileRule& rule : rules)
            if (request.path.startsWith(rule.prefix)) keys.unite(rule.keys);
        if (keys.isEmpty()) return std::nullopt;
        std::optional<fake::Reply> reply = backend.gym().handle(request);
        if (!reply || !reply->contentType.startsWith("application/json")) return reply;
        const QJsonDocument doc = QJsonDocument::fromJson(reply->body);
        if (doc.isNull()) return reply;
        const QJsonValue changed = withHostileNames(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()), keys);
        reply->body = changed.isArray() ? QJsonDocument(changed.toArray()).toJson(QJsonDocument::Compact)
                                        : QJsonDocument(changed.toObject()).toJson(QJsonDocument::Compact);
        return reply;
    });
}

// Every shown label under root that holds the name draws it literally;
// how many hold it.
int labelsWithTheName(const QWidget* root) {
    int holding = 0;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (!label->isVisible()) continue;
        const QString raw = label->text();
        if (!raw.contains(QLatin1String("<b>x</b>"), Qt::CaseInsensitive) && !raw.contains(QLatin1String("&lt;b&gt;x"), Qt::CaseInsensitive))
            continue;
        ++holding;
        EXPECT_TRUE(testsupport::shownText(label).contains(kHostileName, Qt::CaseInsensitive))
            << label->objectName().toStdString() << " draws " << testsupport::shownText(label).toStdString();
    }
    return holding;
}

// The window as a picture <name>.png in $MOVARA_SCREENSHOT_DIR with the
// tooltip shown now drawn where it shows (Qt's tooltip label is a window of
// its own, which a grab of the window leaves out).
void keepWithToolTip(QWidget* window, const QString& name) {
    const QString dir = qEnvironmentVariable("MOVARA_SCREENSHOT_DIR");
    if (dir.isEmpty() || !window) return;
    QCoreApplication::processEvents();
    QPixmap picture = window->grab();
    if (QLabel* tip = testsupport::shownToolTipLabel()) {
        QPainter painter(&picture);
        painter.drawPixmap(window->mapFromGlobal(tip->mapToGlobal(QPoint(0, 0))), tip->grab());
    }
    QDir().mkpath(dir);
    picture.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The tooltip a widget shows when the pointer rests on it (kept as a
// picture over the window when one is named and pictures are asked for).
QString restOn(QWidget* w, const QString& picture = QString()) {
    QToolTip::hideText();
    const QPoint at = w->rect().center();
    QHelpEvent help(QEvent::ToolTip, at, w->mapToGlobal(at));
    QCoreApplication::sendEvent(w, &help);
    waitUntil([] { return QToolTip::isVisible(); });
    const QString shown = testsupport::shownToolTip();
    if (!picture.isEmpty()) {
        const QString look = ClientColors::isLight() ? QStringLiteral("light") : QStringLiteral("dark");
        keepWithToolTip(w->window(), QStringLiteral("%1-%2x%3-%4").arg(picture).arg(w->window()->width()).arg(w->window()->height()).arg(look));
    }
    QToolTip::hideText();
    return shown;
}

const QSet<QString> kPeopleNames{"name", "first_name", "last_name", "full_name", "display_name", "client_name", "author_username"};

class CommunityNamesTest : public testsupport::CommunityAppTest {};

TEST_F(CommunityNamesTest, TheClientReadsHostileAuthorsAndPlanTitlesLiterally) {
    giveHostileNames(backend, {{QStringLiteral("/api/community"), {"author_username", "title"}}});
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    ASSERT_TRUE(openCommunity(QStringLiteral("/community")));
    // A post's attached plan: its title in the card and in the tooltip.
    PostCard* fullBody = card(QStringLiteral("p-134"));
    ASSERT_TRUE(fullBody);
    reveal(fullBody);
    SourcePreviewCard* plan = fullBody->findChild<SourcePreviewCard*>(QStringLiteral("sourcePreviewCard"));
    ASSERT_TRUE(plan);
    EXPECT_TRUE(restOn(plan, QStringLiteral("tooltip-hostile-plan-title")).contains(kHostileName)) << restOn(plan).toStdString();

    PostCard* squat = card(QStringLiteral("p-102"));
    ASSERT_TRUE(squat);
    reveal(squat);
    EXPECT_GE(labelsWithTheName(squat), 1) << "the author's name on the card";
    squat->commentButton()->click();
    CommentsSheet* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = visible<CommentsSheet>()) && !sheet->comments()->loading(); }));
    settle();
    int authors = 0;
    for (QLabel* l : sheet->findChildren<QLabel*>(QStringLiteral("sheetCommentAuthor"))) {
        if (!l->isVisible()) continue;
        ++authors;
        EXPECT_TRUE(testsupport::shownText(l).endsWith(kHostileName)) << testsupport::shownText(l).toStdString();
    }
    EXPECT_GE(authors, 2);
    EXPECT_GE(labelsWithTheName(sheet), authors);
}

TEST_F(CommunityNamesTest, AProfileAndTheDialogAboutItShowTheHostileNameLiterally) {
    giveHostileNames(backend, {{QStringLiteral("/api/users"), {"username", "first_name", "last_name", "full_name"}}});
    ASSERT_TRUE(signInTo(QStringLiteral("demo.client"), QStringLiteral("/home")));
    app->router()->go(QStringLiteral("/user/g1-m2"));
    UserProfileScreen* luca = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (luca = visible<UserProfileScreen>()) && luca->userId() == QLatin1String("g1-m2") && !luca->isLoading(); }));
    settle();
    EXPECT_GE(labelsWithTheName(luca), 1) << "the name at the top of the page";
    // "Bloccare @…?" with the name the profile came with.
    const QString username = luca->profile()->value("username").toString();
    ASSERT_TRUE(username.endsWith(kHostileName));
    platform::runDetached(luca->handleSafetyAction(QStringLiteral("block"), username));
    QLabel* title = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (title = visible<QLabel>(QStringLiteral("appDialogTitle"))) != nullptr; }));
    EXPECT_EQ(testsupport::shownText(title), QStringLiteral("Bloccare @") + username + QStringLiteral("?"));
}

class ConsoleNamesTest : public testsupport::ConsoleTest {};

TEST_F(ConsoleNamesTest, TheTrainerReadsHostileClientNamesAndRefusalsLiterally) {
    giveHostileNames(backend, {{QStringLiteral("/api/trainer"), kPeopleNames}, {QStringLiteral("/api/trainer/gym/colleagues"), {"username"}}});
    startApp();
    ASSERT_TRUE(signInTo(QStringLiteral("demo.trainer"), QStringLiteral("/trainer")));
    TrainerDashboardScreen* d = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (d = shown<TrainerDashboardScreen>()) && d->bundle() && d->desktopList() && waitUntilQuiet(); }));
    // The list draws its rows itself, the names as they came.
    TrainerClientListView* list = d->desktopList();
    ASSERT_GT(list->clientModel()->rowCount(), 0);
    for (const auto& e : list->clientModel()->entries()) EXPECT_TRUE(e.client.name.endsWith(kHostileName)) << e.client.name.toStdString();
    const QString luca = QStringLiteral("g1-m2");
    list->scrollTo(list->clientModel()->index(list->clientModel()->rowOf(luca)));
    QCoreApplication::processEvents();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->rowRect(luca).center());
    ASSERT_TRUE(waitUntil([&] { return waitUntilQuiet() && labelsWithTheName(d) >= 1; })) << "the client's header";

    // The share sheet: the client in the title, the colleagues in the rows.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->rowRect(luca).center());
    QWidget* share = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (share = shown<QWidget>(QStringLiteral("action_share"))) != nullptr; }));
    testsupport::clickThrough(app.get(), share);
    ClientShareSheet* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = shown<ClientShareSheet>()) && !sheet->loading() && waitUntilQuiet(); }));
    EXPECT_TRUE(testsupport::shownText(shown<QLabel>(QStringLiteral("shareTitle"))).contains(kHostileName, Qt::CaseInsensitive));
    EXPECT_GE(labelsWithTheName(sheet), 2);

    // A refusal in the backend's own words, in a toast.
    const QString shares = QStringLiteral("/api/trainer/clients/") + luca + QStringLiteral("/shares");
    backend.script(QStringLiteral("POST"), shares, fake::Reply::detail(500, kHostileName), 1);
    AppSwitch* first = nullptr;
    for (QWidget* row : allShown<QWidget>(QStringLiteral("shareRow")))
        if (!first) first = row->findChild<AppSwitch*>(QStringLiteral("shareSwitch"));
    ASSERT_TRUE(first);
    testsupport::clickThrough(app.get(), first);
    ASSERT_TRUE(waitUntil([&] { return currentAppToast() != nullptr; }));
    auto* toast = currentAppToast()->findChild<QLabel*>(QStringLiteral("appToastMessage"));
    EXPECT_TRUE(testsupport::shownText(toast).endsWith(kHostileName)) << testsupport::shownText(toast).toStdString();
}

class CrmNamesTest : public testsupport::OwnerCrmFixture {};

TEST_F(CrmNamesTest, TheOwnerReadsHostileMemberNamesLiterally) {
    giveHostileNames(backend, {{QStringLiteral("/api/owner/crm"), kPeopleNames}, {QStringLiteral("/api/clients/"), kPeopleNames}});
    startApp();
    ASSERT_TRUE(opened());
    // The member list draws its rows itself, the names as they came.
    crm::ListPanel* members = shown<crm::ListPanel>(QStringLiteral("crmClientPanel"));
    ASSERT_TRUE(members);
    ASSERT_FALSE(members->looks().isEmpty());
    for (const crm::RowLook& l : members->looks()) EXPECT_TRUE(l.title.endsWith(kHostileName)) << l.title.toStdString();
    // The member's sheet.
    members->openRow(0);
    QLabel* name = nullptr;
    ASSERT_TRUE(until([&] { return (name = shown<QLabel>(QStringLiteral("crmDetailName"))) != nullptr && waitUntilQuiet(); }));
    EXPECT_TRUE(testsupport::shownText(name).endsWith(kHostileName)) << testsupport::shownText(name).toStdString();
}

class ShiftNamesTest : public testsupport::ConsoleTest {};

TEST_F(ShiftNamesTest, TheDaySheetShowsHostileStaffNamesLiterally) {
    giveHostileNames(backend, {{QStringLiteral("/api/owner/shifts"), kPeopleNames}});
    startApp();
    ASSERT_TRUE(signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner")));
    router()->go(QStringLiteral("/owner/shifts"));
    OwnerShiftsScreen* s = nullptr;
    ASSERT_TRUE(until([&] { return (s = shown<OwnerShiftsScreen>()) && s->shown() == OwnerShiftsScreen::Shown::page && !s->stale(); }));
    const QDate today = core::Clock::instance().now().date();
    s->_openDaySheet(today.addDays(1 - today.dayOfWeek()));
    QWidget* day = nullptr;
    ASSERT_TRUE(until([&] { return (day = shown<QWidget>(QStringLiteral("shiftDaySheet"))) != nullptr && waitUntilQuiet(); }));
    EXPECT_GE(labelsWithTheName(day), 2) << "the people on shift that day";
}

}  // namespace hostile_names_test
