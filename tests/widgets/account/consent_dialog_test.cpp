/*
 * Opens the consent sheet as a task on a test window, drives it mostly by clicks, and checks what
 * it shows and the choice the task returns. The task runs until the sheet is confirmed, cancelled,
 * dismissed or loses its window, so each test brings about one of these and waits for it to finish
 * while the result object is still alive. Just the confirmation with at least one scope gives a
 * choice. Language and role are static settings, so the fixture restores them after each test.
 */
#include "widgets/account/consent_dialog.h"

#include "l10n/app_lang.h"
#include "legal/consent_text.h"
#include "widgets/overlay_fixture.h"
#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/app_switch.h"
#include "widgets/elided_text.h"

#include <QLabel>
#include <QScrollArea>

using testsupport::Pending;
using testsupport::start;
using testsupport::waitUntil;

namespace {

class ConsentDialogTest : public testsupport::OverlayWindowTest {
protected:
    void TearDown() override {
        AppLang::setLanguage(QStringLiteral("it"));
        AppLang::setRoleSilently(QString());
        OverlayWindowTest::TearDown();
    }
    ConsentSheet* open(Pending<std::optional<ConsentChoice>>& out, const QString& name = QStringLiteral("Marco Bianchi"),
                       const QString& role = QStringLiteral("trainer")) {
        start(showConsentDialog(window.get(), name, role), out);
        settle();
        // The pointer is null when the sheet did not appear, so the tests assert on it before
        // using it.
        return find<ConsentSheet>(QStringLiteral("consentSheet"));
    }
    // A click on a widget of the sheet's list, scrolled into view first.
    void tap(QWidget* w) {
        ASSERT_NE(w, nullptr);
        if (auto* scroll = find<QScrollArea>(QStringLiteral("consentScroll"))) scroll->ensureWidgetVisible(w, 0, 0);
        // The scroll moves the widget, so the loop runs once more before the click is aimed at it.
        settle();
        clickOn(w);
    }
    AppActionButton* confirm() const { return find<AppActionButton>(QStringLiteral("consentConfirm")); }
    QString buttonLabel(const QString& name) const {
        AppActionButton* b = find<AppActionButton>(name);
        return b ? b->label() : QStringLiteral("<none>");
    }
};

TEST_F(ConsentDialogTest, TheScopesComeInTheirFixedOrderWithRoleDefaults) {
    QStringList keys;
    for (const ConsentScope& s : allConsentScopes()) keys << s.key;
    // The order is part of the contract: "Accetta tutti" returns the keys in this same order.
    EXPECT_EQ(keys, (QStringList{"weight", "body_composition", "diet", "health_data", "medical_cert", "physique_photos",
                                 "training_data"}));
    struct Case {
        QString role;
        QString label;
        QStringList defaults;
    };
    // The trainer's set also serves "both" and the unknown role "coach", which is its own label as
    // well. Lists are compared in order, and this one does not follow the table: "training_data"
    // comes second here but last there.
    const QStringList trainerSet{"weight", "training_data", "physique_photos", "medical_cert"};
    const Case cases[] = {
        {QStringLiteral("nutritionist"), QStringLiteral("Nutrizionista"),
         {"weight", "body_composition", "diet", "health_data"}},
        {QStringLiteral("trainer"), QStringLiteral("Trainer"), trainerSet},
        {QStringLiteral("both"), QStringLiteral("Trainer / Nutrizionista"), trainerSet},
        {QStringLiteral("coach"), QStringLiteral("coach"), trainerSet},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role.toStdString());
        EXPECT_EQ(consentRoleLabel(c.role), c.label);
        EXPECT_EQ(defaultScopesForRole(c.role), c.defaults);
        Pending<std::optional<ConsentChoice>> out;
        ConsentSheet* sheet = open(out, QStringLiteral("Anna"), c.role);
        ASSERT_NE(sheet, nullptr);
        // The sentence carries the label and not the role key, so "both" reads "Anna (Trainer /
        // Nutrizionista)".
        EXPECT_EQ(labelText(QStringLiteral("consentSentence")),
                  QStringLiteral("Anna (") + c.label + QStringLiteral(") avrà accesso solo agli ambiti che attivi qui sotto."));
        // Only the recommended tiles carry the badge; nothing is preselected.
        for (const QString& key : keys)
            EXPECT_EQ(find<QLabel>(QStringLiteral("consentBadge_") + key) != nullptr, c.defaults.contains(key)) << key.toStdString();
        // The role's defaults are a recommendation; each scope has to be switched on by the user.
        EXPECT_TRUE(sheet->selection().isEmpty());
        // Closes this sheet before the next row opens another with the same object names, which
        // the lookups by name could confuse.
        clickOn(find<AppActionButton>(QStringLiteral("consentCancel")));
        ASSERT_TRUE(waitUntil([&] { return out.done; }));
        // There are two layers: the outer optional is filled when the task ends, and the inner one
        // tells whether a choice was made.
        EXPECT_EQ(*out.value, std::nullopt);
    }
}

TEST_F(ConsentDialogTest, ConfirmNeedsAScopeAndReturnsTheKeysInTheOrderSwitchedOn) {
    Pending<std::optional<ConsentChoice>> out;
    ConsentSheet* sheet = open(out);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(buttonLabel(QStringLiteral("consentConfirm")), QStringLiteral("Seleziona almeno un dato"));
    // With nothing chosen the button shows a prompt in place of the count, and pressing it must
    // leave the sheet open and the task running.
    clickOn(confirm());
    settle();
    EXPECT_FALSE(out.done);

    // "Accetta tutti" then "Deseleziona tutti" leaves nothing chosen.
    auto* selectAll = find<AppActionButton>(QStringLiteral("consentSelectAll"));
    ASSERT_NE(selectAll, nullptr);
    EXPECT_EQ(selectAll->label(), QStringLiteral("Accetta tutti"));
    tap(selectAll);
    // Seven is the length of the scope table, so a new scope changes this number and the "Confermo
    // (7)" label below.
    EXPECT_EQ(sheet->selection().size(), 7);
    EXPECT_EQ(selectAll->label(), QStringLiteral("Deseleziona tutti"));
    EXPECT_EQ(buttonLabel(QStringLiteral("consentConfirm")), QStringLiteral("Confermo (7)"));
    tap(selectAll);
    EXPECT_TRUE(sheet->selection().isEmpty());
    ASSERT_NE(confirm(), nullptr);
    EXPECT_FALSE(confirm()->isShownEnabled());

    // A switch, then a tap on a tile: "diet" first, "weight" second.
    tap(find<AppSwitch>(QStringLiteral("consentSwitch_diet")));
    // The tile acts as a switch for its scope, so a tap anywhere on it counts; the switch is read
    // afterwards to confirm that it followed.
    tap(find<QWidget>(QStringLiteral("consentTile_weight")));
    auto* weight = find<AppSwitch>(QStringLiteral("consentSwitch_weight"));
    ASSERT_NE(weight, nullptr);
    EXPECT_TRUE(weight->isOn());
    EXPECT_EQ(buttonLabel(QStringLiteral("consentConfirm")), QStringLiteral("Confermo (2)"));
    clickOn(confirm());
    ASSERT_TRUE(waitUntil([&] { return out.done; }));
    ASSERT_TRUE(out.value->has_value());
    // "diet" comes first because it was switched on first, although "weight" leads the table.
    EXPECT_EQ((*out.value)->scopes, (QStringList{"diet", "weight"}));
    // The choice carries the version of the text the user saw; it must match the "v2" named in the
    // notice.
    EXPECT_EQ((*out.value)->textVersion, QStringLiteral("v2"));
}

TEST_F(ConsentDialogTest, AcceptAllListsTheKeysInTableOrder) {
    Pending<std::optional<ConsentChoice>> out;
    ConsentSheet* sheet = open(out);
    ASSERT_NE(sheet, nullptr);
    // "training_data" is last in the table. Switched on first, it would lead the result if
    // "Accetta tutti" merely appended the missing keys, so this tells a rebuilt list from an
    // extended one.
    sheet->setScope(QStringLiteral("training_data"), true);
    tap(find<AppActionButton>(QStringLiteral("consentSelectAll")));
    clickOn(confirm());
    ASSERT_TRUE(waitUntil([&] { return out.done; }));
    ASSERT_TRUE(out.value->has_value());
    QStringList keys;
    for (const ConsentScope& s : allConsentScopes()) keys << s.key;
    EXPECT_EQ((*out.value)->scopes, keys);
}

TEST_F(ConsentDialogTest, TheNoticeFoldsAndIsExpandedAgainOnTheNextOpening) {
    Pending<std::optional<ConsentChoice>> first;
    ConsentSheet* sheet = open(first);
    ASSERT_NE(sheet, nullptr);
    QLabel* notice = find<QLabel>(QStringLiteral("consentNotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->text().startsWith(QStringLiteral("Stai per consentire a un professionista")));
    // The last sentence names the version and date of the text, so both have to be updated here
    // when the notice changes.
    EXPECT_TRUE(notice->text().endsWith(
        QStringLiteral("Confermando, dichiari di aver letto questa informativa nella versione v2 del 15/05/2026.")));
    tap(find<QWidget>(QStringLiteral("consentNoticeHeader")));
    EXPECT_FALSE(sheet->noticeExpanded());
    // Folding takes the notice out of reach of the lookup, while its header and chevron remain and
    // allow it to be opened again.
    EXPECT_EQ(find<QLabel>(QStringLiteral("consentNotice")), nullptr);
    auto* chevron = find<AppGlyphIcon>(QStringLiteral("consentNoticeChevron"));
    ASSERT_NE(chevron, nullptr);
    EXPECT_EQ(chevron->glyph(), AppIcons::chevronDown);
    clickAt(QPoint(10, 10));  // the dimmed part above the sheet
    ASSERT_TRUE(waitUntil([&] { return first.done; }));
    EXPECT_EQ(*first.value, std::nullopt);

    // A fresh result object is needed, as the first one is already marked done and would end the
    // wait below at once.
    Pending<std::optional<ConsentChoice>> second;
    ConsentSheet* again = open(second);
    ASSERT_NE(again, nullptr);
    // The folded state belongs to one sheet and is not remembered, so each new opening shows the
    // notice in full.
    EXPECT_TRUE(again->noticeExpanded());
    EXPECT_NE(find<QLabel>(QStringLiteral("consentNotice")), nullptr);
    // Closed before the test ends: its task resumes a turn of the loop later.
    clickOn(find<AppActionButton>(QStringLiteral("consentCancel")));
    ASSERT_TRUE(waitUntil([&] { return second.done; }));
    EXPECT_EQ(*second.value, std::nullopt);
}

TEST_F(ConsentDialogTest, EnglishTranslatesTheFrameButKeepsTheLegalTextsItalian) {
    AppLang::setRoleSilently(QStringLiteral("client"));
    AppLang::setLanguage(QStringLiteral("en"));
    // Guards the rest of the test: if the role and language set above did not lead to English, the
    // failures below would be misleading.
    ASSERT_TRUE(AppLang::isEnglish());
    Pending<std::optional<ConsentChoice>> out;
    ConsentSheet* sheet = open(out);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(labelText(QStringLiteral("consentTitle")), QStringLiteral("What do you want to share?"));
    EXPECT_EQ(labelText(QStringLiteral("consentNoticeTitle")), QStringLiteral("Privacy notice (version v2)"));
    EXPECT_EQ(buttonLabel(QStringLiteral("consentSelectAll")), QStringLiteral("Accept all"));
    EXPECT_EQ(buttonLabel(QStringLiteral("consentConfirm")), QStringLiteral("Select at least one item"));
    EXPECT_EQ(buttonLabel(QStringLiteral("consentCancel")), QStringLiteral("Cancel"));
    // The titles follow the language in force when the table is asked for, whereas the keys do not
    // change with it.
    EXPECT_EQ(allConsentScopes().first().title, QStringLiteral("Body weight"));
    // Italian stays: the sentence, the reasons, the badge, the notice and the footer.
    EXPECT_EQ(labelText(QStringLiteral("consentSentence")),
              QStringLiteral("Marco Bianchi (Trainer) avrà accesso solo agli ambiti che attivi qui sotto."));
    auto* reason = find<ElidedText>(QStringLiteral("consentReason_weight"));
    ASSERT_NE(reason, nullptr);
    // Compared with the legal text's own source rather than a copy, so an edit of the wording
    // there does not break this test.
    EXPECT_EQ(reason->text(), consent_text::scopeInfo().value(QStringLiteral("weight")).reason);
    EXPECT_EQ(labelText(QStringLiteral("consentBadge_weight")), QStringLiteral("consigliato"));
    EXPECT_EQ(labelText(QStringLiteral("consentNotice")), consent_text::privacyNotice());
    EXPECT_TRUE(labelText(QStringLiteral("consentFooter")).startsWith(QStringLiteral("Confermando dichiari")));
    // A sheet whose window goes resolves with no choice, a turn of the loop later.
    window.reset();
    ASSERT_TRUE(testsupport::waitUntil([&] { return out.done; }));
    // The outer optional may be empty in this ending, so it is tested before the inner one is
    // read.
    EXPECT_FALSE(out.value && *out.value) << "a sheet that goes gives no choice";
}

}  // namespace
