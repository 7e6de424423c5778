// "Gestione Consensi" against the demo client's consents: the groups, the
// scope switches, revoking, completing a pending consent, and the lists the
// server may send.

#include "widgets/account/consent_management_sheet.h"

#include "widgets/account_sheets_fixture.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "widgets/app_switch.h"
#include "widgets/account/consent_dialog.h"

#include <QJsonArray>

using testsupport::Pending;
using testsupport::start;
using testsupport::waitUntil;

namespace {

const QString kList = QStringLiteral("/api/client/consents");
// Serves two uses: completing a pending consent and changing the scopes of an active one. Both
// send the full list of scopes, not just the change.
const QString kGrant = QStringLiteral("/api/client/consent");
const QString kRevoke = QStringLiteral("/api/client/consent/revoke");
// The professional of the demo's pending consent, number 11; the next id belongs to the active
// consent, number 12.
const QString kNutriId = QStringLiteral("b5d8e1f3-6a2c-4b9d-8e47-2f1a6c3d5b03");
const QString kTrainerId = QStringLiteral("7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02");

// Tiles are found by group and consent id, so the same consent changes name with its status:
// "consentActive_12" becomes "consentRevoked_12" once revoked.
class ConsentManagementTest : public testsupport::AccountSheetsTest {
protected:
    void SetUp() override {
        AccountSheetsTest::SetUp();
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    }
    ConsentManagementSheet* open() {
        // Each opening gets its own result object. The one before must have finished by then,
        // because its task would still write to it; tests that open the sheet repeatedly call
        // closeSheet in between.
        closed = std::make_unique<Pending<bool>>();
        // The sheet's task has no result to wait for, so this wrapper returns true. Window and
        // service are passed as parameters, which the coroutine keeps in its own frame; captures
        // would live in the temporary lambda, which is gone after this statement while the task
        // still runs.
        start([](QWidget* w, std::shared_ptr<ClientService> s) -> QCoro::Task<bool> {
            co_await showConsentManagementSheet(w, s);
            co_return true;
        }(window.get(), c().read(clientServiceProvider)),
              *closed);
        ConsentManagementSheet* sheet = nullptr;
        // An ASSERT cannot be used in a function that returns a value, so on a timeout the result
        // may be null and callers check it. Loading also ends when the request fails, so this
        // works for the error case too.
        EXPECT_TRUE(waitUntil([&] {
            sheet = shown<ConsentManagementSheet>(QStringLiteral("consentManagementSheet"));
            return sheet && !sheet->isLoading();
        }));
        settle();
        return sheet;
    }
    void closeSheet() {
        press(QStringLiteral("consentManagementClose"));
        ASSERT_TRUE(waitUntil([&] { return closed->done; }));
    }
    QStringList texts(const QString& name) const {
        QStringList out;
        // The search also finds hidden labels, which are skipped. The order is that of the widget
        // tree, and the tests compare it with the order expected on the sheet.
        for (QLabel* l : window->findChildren<QLabel*>(name))
            if (l->isVisible()) out << l->text();
        return out;
    }
    // The named widget inside the tile of a consent.
    template <typename T>
    T* inTile(const QString& tile, const QString& name) const {
        // Switches and subtitles bear the same names on several tiles, so the search starts at the
        // tile and not at the window.
        QWidget* card = shown<QWidget>(tile);
        if (!card) return nullptr;
        for (T* w : card->findChildren<T*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    // The subtitle of a consent's tile ("<none>" when not shown).
    QString subtitleOf(const QString& tile) const {
        auto* l = inTile<QLabel>(tile, QStringLiteral("consentSubtitle"));
        return l ? l->text() : QStringLiteral("<none>");
    }
    // Whether the switch of a scope in a consent's tile is on; none when not shown.
    std::optional<bool> scopeOn(const QString& tile, const QString& key) const {
        // The result has three states: on, off and not shown. A missing switch therefore fails a
        // comparison with false instead of passing as off.
        auto* s = inTile<AppSwitch>(tile, QStringLiteral("consentScope_") + key);
        return s ? std::optional<bool>(s->isOn()) : std::nullopt;
    }
    void toggleScope(const QString& tile, const QString& key) {
        auto* s = inTile<AppSwitch>(tile, QStringLiteral("consentScope_") + key);
        ASSERT_NE(s, nullptr) << key.toStdString();
        // Toggled directly, so the switch need not be scrolled into view for a click.
        s->toggle();
    }
    std::unique_ptr<Pending<bool>> closed;
};

TEST_F(ConsentManagementTest, TheDemoConsentsAreGroupedAsPendingActiveAndRevoked) {
    ConsentManagementSheet* sheet = open();
    ASSERT_NE(sheet, nullptr);
    shot(QStringLiteral("consent-management-sheet"));
    EXPECT_EQ(texts(QStringLiteral("consentSection")), (QStringList{"Da confermare", "Attivi", "Revocati"}));
    EXPECT_EQ(texts(QStringLiteral("consentPendingSentence")),
              QStringList{QStringLiteral("Francesca Ferrari (Nutrizionista) attende la tua autorizzazione")});
    // The date is written day first without leading zeros.
    EXPECT_EQ(subtitleOf(QStringLiteral("consentActive_12")), QStringLiteral("Trainer  ·  5/3/2026"));
    for (const char* key : {"weight", "training_data", "medical_cert"})
        EXPECT_EQ(scopeOn(QStringLiteral("consentActive_12"), QString::fromLatin1(key)), true) << key;
    // An active tile also shows scopes that were not granted, switched off, so that they can be
    // added later.
    EXPECT_EQ(scopeOn(QStringLiteral("consentActive_12"), QStringLiteral("diet")), false);
    // Chips belong to the revoked consent, where nothing can be switched; known keys appear under
    // their titles.
    EXPECT_EQ(texts(QStringLiteral("consentChip")), (QStringList{"Peso corporeo", "Dieta e alimentazione", "Foto fisico"}));
    EXPECT_EQ(texts(QStringLiteral("consentRevokedReason")), QStringList{QStringLiteral("Motivo: Fine del percorso di preparazione")});
}

TEST_F(ConsentManagementTest, WhatTheServerSendsDecidesTheGroupsAndTexts) {
    // Has neither name nor role, for the fallback "Sconosciuto" and the empty brackets after it.
    const QJsonObject pendingNoName{{"id", 1}, {"professional_id", "p1"}, {"status", "pending"}};
    const QJsonObject activeNoDate{{"id", 2}, {"professional_id", "p2"}, {"professional_name", "Sara Neri"},
                                   {"professional_role", "trainer"}, {"scopes", QJsonArray{"weight"}}, {"status", "active"}};
    // In UTC this moment is already 1 January 2026 at 04:30, yet the tile must show 31/12/2025:
    // the date is taken as written, with no change of time zone. The unknown scope key must appear
    // as it stands.
    const QJsonObject revokedOddKey{{"id", 3}, {"professional_id", "p3"}, {"professional_name", "Luca"}, {"status", "revoked"},
                                    {"scopes", QJsonArray{"sleep_data"}}, {"granted_at", "2025-12-31T23:30:00-05:00"}};
    const QJsonObject expired{{"id", 4}, {"professional_id", "p4"}, {"status", "expired"}};
    struct Case {
        const char* name;
        QJsonArray list;
        QStringList sections;
        // Depends on the list being empty and not on the groups: a lone "expired" consent falls
        // into no group, yet the empty state must stay away.
        bool emptyState;
    };
    const Case cases[] = {
        {"only pending", QJsonArray{pendingNoName}, {"Da confermare"}, false},
        {"only an unknown status", QJsonArray{expired}, {}, false},
        {"nothing", QJsonArray{}, {}, true},
        {"active and revoked", QJsonArray{revokedOddKey, expired, activeNoDate}, {"Attivi", "Revocati"}, false},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        // Scripted before the opening, since the sheet asks for its list as it opens.
        backend.script(QStringLiteral("GET"), kList, fake::Reply::json(QJsonObject{{"consents", cs.list}}), 1);
        ASSERT_NE(open(), nullptr);
        EXPECT_EQ(texts(QStringLiteral("consentSection")), cs.sections);
        EXPECT_EQ(shown<QWidget>(QStringLiteral("consentManagementEmpty")) != nullptr, cs.emptyState);
        closeSheet();
    }
    // The last case: the fallbacks of a tile.
    backend.script(QStringLiteral("GET"), kList, fake::Reply::json(QJsonObject{{"consents", QJsonArray{pendingNoName, activeNoDate, revokedOddKey}}}), 1);
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(texts(QStringLiteral("consentPendingSentence")), QStringList{QStringLiteral("Sconosciuto () attende la tua autorizzazione")});
    // A missing date leaves its separator behind, and so does a missing role in the next check.
    EXPECT_EQ(subtitleOf(QStringLiteral("consentActive_2")), QStringLiteral("Trainer  ·  "));
    EXPECT_EQ(subtitleOf(QStringLiteral("consentRevoked_3")), QStringLiteral("  ·  31/12/2025"));
    EXPECT_EQ(texts(QStringLiteral("consentChip")), QStringList{QStringLiteral("sleep_data")});
    closeSheet();

    // A failed load must end in a sheet that shows the server's detail, instead of one that goes
    // on loading.
    backend.script(QStringLiteral("GET"), kList, fake::Reply::detail(500, QStringLiteral("database down")), 1);
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(texts(QStringLiteral("consentManagementError")), QStringList{QStringLiteral("Errore: database down")});
}

TEST_F(ConsentManagementTest, AScopeSwitchSendsTheWholeListOnceAndAFailureKeepsItOff) {
    ConsentManagementSheet* sheet = open();
    ASSERT_NE(sheet, nullptr);
    // Holding the reply keeps the first change unfinished, which is what the second move and the
    // busy checks need.
    backend.script(QStringLiteral("POST"), kGrant, fake::Reply::json(QJsonObject{{"status", "active"}}).heldBack(), 1);
    AppSwitch* diet = inTile<AppSwitch>(QStringLiteral("consentActive_12"), QStringLiteral("consentScope_diet"));
    ASSERT_NE(diet, nullptr);
    // Index 1 of the demo list is consent 12. The object is copied, so it stays usable when the
    // sheet replaces its list.
    const QJsonObject consent = sheet->consents()->at(1);
    diet->toggle();
    // Goes straight to the sheet, bypassing the switch. The entry "12:diet" is already marked
    // busy, so this call must not send a second request.
    sheet->toggleScope(consent, QStringLiteral("diet"), true);  // a second move while the first runs
    settle();
    EXPECT_TRUE(sheet->busy().contains(QStringLiteral("12:diet")));
    // The busy mark is tied to one scope of one consent, so it is looked for under that scope's
    // name within the tile.
    EXPECT_NE(inTile<QWidget>(QStringLiteral("consentActive_12"), QStringLiteral("consentScopeBusy_diet")), nullptr);
    backend.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return sheet->busy().isEmpty(); }));
    // The tiles are drawn anew with the reply; their new switches show a turn of the loop later.
    EXPECT_TRUE(waitUntil([&] { return scopeOn(QStringLiteral("consentActive_12"), QStringLiteral("diet")) == true; }));
    const auto sent = backend.requests(QStringLiteral("POST"), kGrant);
    ASSERT_EQ(sent.size(), 1);
    // The new key is added at the end of the granted ones. No text version is sent, unlike when a
    // pending consent is completed.
    EXPECT_EQ(sent.first().jsonObject(),
              (QJsonObject{{"professional_id", kTrainerId}, {"scopes", QJsonArray{"weight", "training_data", "medical_cert", "diet"}}}));

    backend.script(QStringLiteral("POST"), kGrant, fake::Reply::detail(500, QStringLiteral("x")), 1);
    toggleScope(QStringLiteral("consentActive_12"), QStringLiteral("physique_photos"));
    ASSERT_TRUE(waitToast(QStringLiteral("Errore. Riprova.")));
    // The switch was moved before the request failed, so it has to return to off, the state the
    // server still holds.
    EXPECT_TRUE(waitUntil([&] { return scopeOn(QStringLiteral("consentActive_12"), QStringLiteral("physique_photos")) == false; }));
}

TEST_F(ConsentManagementTest, SwitchingOffTheLastScopeAsksToRevokeTheConsent) {
    // This list answers the first load only. The reload after revoking comes from the demo backend
    // itself, which is why a pending group absent here appears at the end; the id 12 must also
    // exist there for the revocation to succeed.
    backend.script(QStringLiteral("GET"), kList,
                   fake::Reply::json(QJsonObject{{"consents", QJsonArray{QJsonObject{{"id", 12}, {"professional_id", kTrainerId},
                                                                                      {"professional_name", "Marco Bianchi"},
                                                                                      {"professional_role", "trainer"},
                                                                                      {"scopes", QJsonArray{"weight"}},
                                                                                      {"status", "active"}}}}}),
                   1);
    ASSERT_NE(open(), nullptr);
    // "weight" is the single granted scope, so switching it off would leave an empty list; the
    // sheet asks about revoking instead of sending that.
    toggleScope(QStringLiteral("consentActive_12"), QStringLiteral("weight"));
    ASSERT_TRUE(waitShown(QStringLiteral("consentRevokeCancel")));
    EXPECT_TRUE(shownText(QStringLiteral("consentRevokeQuestion")).startsWith(
        QStringLiteral("Vuoi revocare l'accesso ai tuoi dati per Marco Bianchi?")));
    press(QStringLiteral("consentRevokeCancel"));
    EXPECT_TRUE(waitUntil([&] { return scopeOn(QStringLiteral("consentActive_12"), QStringLiteral("weight")) == true; }));
    // Cancelling restores the switch and must reach neither address.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kGrant) + backend.count(QStringLiteral("POST"), kRevoke), 0);

    // "Revoca" and the confirmation: the demo backend revokes, the list reloads.
    press(QStringLiteral("consentRevoke"));
    ASSERT_TRUE(waitShown(QStringLiteral("consentRevokeConfirm")));
    press(QStringLiteral("consentRevokeConfirm"));
    ASSERT_TRUE(waitToast(QStringLiteral("Consenso revocato")));
    // The toast and the reloaded list are awaited separately, because the list needs a further
    // request.
    ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("consentRevoked_12")) != nullptr; }));
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), kRevoke).first().jsonObject(), (QJsonObject{{"consent_id", 12}}));
    EXPECT_EQ(texts(QStringLiteral("consentSection")), (QStringList{"Da confermare", "Revocati"}));
}

TEST_F(ConsentManagementTest, CompletingAPendingConsentRecordsTheChoiceOrTellsWhyNot) {
    struct Case {
        const char* name;
        // The row without a reply is handled by the demo backend and must come last: it makes the
        // consent active, after which there is no pending one left to complete.
        std::optional<fake::Reply> reply;
        // Just the conflict (409) with a detail shows the server's own words. A conflict without
        // one, and a 500 even with the detail "boom", give the general message.
        QString toast;
    };
    const Case cases[] = {
        {"conflict with detail", fake::Reply::detail(409, QStringLiteral("Consenso già registrato")), QStringLiteral("Consenso già registrato")},
        {"conflict without detail", fake::Reply::json(QJsonObject{{"code", "x"}}, 409), QStringLiteral("Errore. Riprova.")},
        {"server error", fake::Reply::detail(500, QStringLiteral("boom")), QStringLiteral("Errore. Riprova.")},
        {"recorded", std::nullopt, QStringLiteral("Consenso registrato.")},
    };
    // Opened once for the whole table: a failed attempt leaves the consent pending, so its button
    // is there again for the next row.
    ConsentManagementSheet* sheet = open();
    ASSERT_NE(sheet, nullptr);
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        if (cs.reply) backend.script(QStringLiteral("POST"), kGrant, *cs.reply, 1);
        press(QStringLiteral("consentComplete"));
        ConsentSheet* choose = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (choose = shown<ConsentSheet>(QStringLiteral("consentSheet"))) != nullptr; }));
        EXPECT_TRUE(shownText(QStringLiteral("consentSentence")).startsWith(QStringLiteral("Francesca Ferrari (Nutrizionista)")));
        // The role suggests "diet" but does not select it, so it has to be switched on before the
        // confirmation has any effect.
        EXPECT_TRUE(choose->suggestedScopes().contains(QStringLiteral("diet")));
        choose->setScope(QStringLiteral("diet"), true);
        press(QStringLiteral("consentConfirm"));
        ASSERT_TRUE(waitToast(cs.toast)) << toastText().toStdString();
        // Requests add up over the rows, so the last one is this row's. It carries the version of
        // the text that was shown along with the chosen scopes.
        EXPECT_EQ(backend.requests(QStringLiteral("POST"), kGrant).last().jsonObject(),
                  (QJsonObject{{"professional_id", kNutriId}, {"scopes", QJsonArray{"diet"}}, {"consent_text_version", "v2"}}));
    }
    // The same consent, number 11, now has an active tile, and with it the pending group is gone.
    ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("consentActive_11")) != nullptr; }));
    EXPECT_EQ(texts(QStringLiteral("consentSection")), (QStringList{"Attivi", "Revocati"}));
}

}  // namespace
