// The waiver text editor against the fake backend: the title of each kind,
// the "detail" of an error text, loading the gym's text, a missing kind,
// placeholders inserted over a selection and at the end when no cursor was
// ever placed, the dirty state typed back to clean, saving the platform's
// text back, a refused save, the reset after its question, and leaving
// with unsaved changes through the header, Escape and Alt+Left.

#include "screens/owner/settings/owner_waiver_editor_screen.h"

#include "core/router.h"
#include "platform/crash_reporting.h"
#include "support/fake_backend.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/app_routes.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/tinted_box.h"

#include <QAccessible>
#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace owner_waiver_editor_test {

TEST(OwnerWaiverEditorRules, TitlesAndTheDetailOfAnErrorText) {
    EXPECT_EQ(OwnerWaiverEditorScreen::titleOf("adult"), QStringLiteral("Liberatoria maggiorenni"));
    EXPECT_EQ(OwnerWaiverEditorScreen::titleOf("minor"), QStringLiteral("Liberatoria minorenni"));
    EXPECT_EQ(OwnerWaiverEditorScreen::titleOf("day"), QStringLiteral("Liberatoria accesso giornaliero"));
    EXPECT_EQ(OwnerWaiverEditorScreen::titleOf("altro"), QStringLiteral("Liberatoria maggiorenni"));
    EXPECT_EQ(OwnerWaiverEditorScreen::_detail(R"(422: {"detail": "Manca il blocco \"SECONDA FIRMA\""})"),
              QStringLiteral("Manca il blocco \"SECONDA FIRMA\""));
    EXPECT_EQ(OwnerWaiverEditorScreen::_detail(R"({"detail":"uno \n due"})"), QStringLiteral("uno \\n due")) << "other escapes stay";
    EXPECT_EQ(OwnerWaiverEditorScreen::_detail(R"({"error": "x"})"), std::nullopt);
    EXPECT_EQ(OwnerWaiverEditorScreen::_detail(R"({"detail": 12})"), std::nullopt);
}

class WaiverEditorTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    }
    void TearDown() override {
        navigator.reset();
        SessionTest::TearDown();
    }
    OwnerWaiverEditorScreen* open(const QString& kind) {
        if (!navigator) {
            navigator = std::make_unique<core::Navigator>(nullptr);
            navigator->resize(1000, 800);
            navigator->pushPage(new QWidget());
            navigator->show();
        }
        auto* page = new OwnerWaiverEditorScreen(session->container(), kind);
        closed = {};
        testsupport::start(pushRoute<bool>(navigator.get(), AppAnim::pageRoute(page)), closed);
        EXPECT_TRUE(testsupport::waitUntil([&] { return page->loaded() || page->loadError(); }));
        return page;
    }
    AppActionButton* button(const QString& name) const { return navigator->findChild<AppActionButton*>(name); }
    std::unique_ptr<core::Navigator> navigator;
    testsupport::Pending<std::optional<bool>> closed;
};

TEST_F(WaiverEditorTest, PlaceholdersGoOverTheSelectionOrAtTheEndAndTypingBackIsClean) {
    OwnerWaiverEditorScreen* page = open("minor");
    ASSERT_TRUE(page->loaded());
    const QString saved = page->text();
    EXPECT_TRUE(saved.startsWith(QStringLiteral("LIBERATORIA")));
    QAccessibleInterface* named = QAccessible::queryAccessibleInterface(page->editor());
    ASSERT_TRUE(named);
    EXPECT_EQ(named->text(QAccessible::Name), QStringLiteral("Testo della liberatoria")) << "what a screen reader calls the text";
    EXPECT_FALSE(page->_dirty());
    EXPECT_FALSE(button("waiverSave")->isShownEnabled());
    EXPECT_FALSE(button("waiverReset")->isVisible()) << "the platform's text: nothing to reset";
    const QList<TintedBox*> chips = page->findChildren<TintedBox*>(QStringLiteral("waiverPlaceholder"));
    ASSERT_FALSE(chips.isEmpty());

    // No cursor placed yet: the placeholder goes to the end.
    page->_insert(QStringLiteral("nome_palestra"));
    EXPECT_TRUE(page->text().endsWith(QStringLiteral("{{nome_palestra}}")));
    EXPECT_TRUE(page->_dirty());
    EXPECT_TRUE(button("waiverSave")->isShownEnabled());
    page->editor()->setPlainText(saved);
    EXPECT_FALSE(page->_dirty()) << "typed back to the saved text";
    EXPECT_FALSE(button("waiverSave")->isShownEnabled());

    // A selected word is replaced, the cursor lands after the placeholder.
    QTextCursor c(page->editor()->document());
    c.setPosition(saved.indexOf(QStringLiteral("sottoscritto")));
    c.setPosition(saved.indexOf(QStringLiteral("sottoscritto")) + 12, QTextCursor::KeepAnchor);
    page->editor()->setTextCursor(c);
    QTest::mouseClick(chips.first(), Qt::LeftButton);
    const QString expected = QStringLiteral("{{") + chips.first()->property("placeholder").toString() + QStringLiteral("}}");
    EXPECT_TRUE(page->text().contains(QStringLiteral("Il ") + expected + QStringLiteral(" genitore"))) << page->text().toStdString();
    EXPECT_EQ(page->editor()->textCursor().position(), saved.indexOf(QStringLiteral("sottoscritto")) + expected.size());

    // Saved: the stored text comes back, the header tells the version.
    platform::runDetached(page->_save());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !page->saving() && !page->_dirty(); }));
    EXPECT_EQ(backend.requests("PUT", "/api/owner/waiver-templates/minor").last().jsonObject().keys(), QStringList{"text"});
    EXPECT_TRUE(button("waiverReset")->isVisible());

    // The platform's own text typed back: the gym returns to it.
    page->editor()->setPlainText(saved);
    platform::runDetached(page->_save());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !page->saving() && !page->_dirty(); }));
    EXPECT_FALSE(button("waiverReset")->isVisible());
}

TEST_F(WaiverEditorTest, ARefusedSaveKeepsTheTextAndTheResetAsksFirst) {
    OwnerWaiverEditorScreen* page = open("day");
    ASSERT_TRUE(page->loaded());
    EXPECT_TRUE(button("waiverReset")->isVisible()) << "Milano wrote its own day waiver";
    EXPECT_EQ(navigator->findChild<AppModuleBar*>(QStringLiteral("waiverBar"))->subtitleLabel()->text(),
              QStringLiteral("Testo della palestra · versione 3"));
    page->editor()->setPlainText(QStringLiteral("Solo una riga"));
    backend.script("PUT", "/api/owner/waiver-templates/day",
                   fake::Reply::detail(422, QStringLiteral("Manca il blocco \"SECONDA FIRMA\"")), 1);
    platform::runDetached(page->_save());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !page->saving(); }));
    EXPECT_EQ(page->text(), QStringLiteral("Solo una riga"));
    EXPECT_TRUE(page->_dirty());

    page->editor()->setPlainText(QStringLiteral("Testo nuovo\n\nSECONDA FIRMA\nApprovo."));
    platform::runDetached(page->_reset());
    ASSERT_TRUE(testsupport::waitUntil([&] { return button("waiverResetNo") != nullptr; }));
    button("waiverResetNo")->activate();
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(backend.count("PUT", "/api/owner/waiver-templates/day"), 1) << "no answer, no reset";
    platform::runDetached(page->_reset());
    ASSERT_TRUE(testsupport::waitUntil([&] { return button("waiverResetYes") != nullptr; }));
    button("waiverResetYes")->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count("PUT", "/api/owner/waiver-templates/day") == 2 && !page->saving(); }));
    EXPECT_EQ(backend.requests("PUT", "/api/owner/waiver-templates/day").last().jsonObject(), (QJsonObject{{"reset", true}}));
    EXPECT_FALSE(page->_dirty());
    EXPECT_FALSE(button("waiverReset")->isVisible());
}

TEST_F(WaiverEditorTest, UnsavedChangesAskBeforeEveryWayOutAndAMissingKindFailsToLoad) {
    OwnerWaiverEditorScreen* page = open("minor");
    ASSERT_TRUE(page->loaded());
    page->editor()->setFocus();
    page->editor()->insertPlainText(QStringLiteral("x"));
    ASSERT_TRUE(page->_dirty());
    EXPECT_FALSE(navigator->pop()) << "a plain pop is held";
    for (const auto& press : {std::pair{Qt::Key_Escape, Qt::NoModifier}, std::pair{Qt::Key_Left, Qt::AltModifier}}) {
        QTest::keyClick(page->editor(), press.first, press.second);
        ASSERT_TRUE(testsupport::waitUntil([&] { return button("waiverStay") != nullptr; })) << press.first;
        button("waiverStay")->activate();
        ASSERT_TRUE(testsupport::waitUntil([&] { return button("waiverStay") == nullptr; }));
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        EXPECT_FALSE(closed.done);
    }
    page->requestLeave();
    ASSERT_TRUE(testsupport::waitUntil([&] { return button("waiverLeave") != nullptr; }));
    button("waiverLeave")->activate();
    ASSERT_TRUE(testsupport::waitUntil([&] { return closed.done; }));

    backend.script("GET", "/api/owner/waiver-templates", fake::Reply::json(QJsonObject{{"adult", QJsonObject{{"text", "x"}}}}), 1);
    OwnerWaiverEditorScreen* missing = open("minor");
    EXPECT_EQ(missing->loadError(), QStringLiteral("Impossibile caricare il testo."));
    EXPECT_EQ(missing->editor(), nullptr);
    EXPECT_TRUE(navigator->pop()) << "nothing typed: it closes freely";
}

// The page closed while the gym's texts load: nothing of it is read when they come.
TEST_F(WaiverEditorTest, APageClosedWhileItsTextLoadsIsLeftAlone) {
    OwnerWaiverEditorScreen* first = open("adult");
    ASSERT_TRUE(first->loaded());
    ASSERT_TRUE(navigator->pop());
    ASSERT_TRUE(testsupport::waitUntil([&] { return closed.done; }));
    const QString path = QStringLiteral("/api/owner/waiver-templates");
    backend.setAnswersHeld(true, path);
    QPointer<OwnerWaiverEditorScreen> page = new OwnerWaiverEditorScreen(session->container(), QStringLiteral("minor"));
    closed = {};
    testsupport::start(pushRoute<bool>(navigator.get(), AppAnim::pageRoute(page)), closed);
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount(path) == 1; }));
    EXPECT_FALSE(page->loaded());
    EXPECT_TRUE(navigator->pop()) << "nothing typed: it closes freely";
    ASSERT_TRUE(testsupport::waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return page.isNull() && closed.done;
    }));
    backend.setAnswersHeld(false, path);
    backend.releaseHeld();
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_TRUE(page.isNull());
}

}  // namespace owner_waiver_editor_test
