#pragma once
// The desk's enrolment wizard over a shown window (DeskSheetsTest) at
// 1280x800, in the light look when MOVARA_SCREENSHOT_LOOK asks for it:
// opened for a desk account, its fields typed by name, and the receipt it
// prints written to a fresh folder and read back as text.

#include "../../widgets/desk/desk_sheets_fixture.h"
#include "config/client_colors.h"
#include "screens/desk/staff_enrolment_wizard.h"
#include "support/pdf_text.h"
#include "support/test_util.h"

#include <QFile>
#include <QLineEdit>
#include <variant>

namespace testsupport {

class EnrolmentWizardFixture : public DeskSheetsTest {
protected:
    void SetUp() override {
        DeskSheetsTest::SetUp();
        if (qEnvironmentVariable("MOVARA_SCREENSHOT_LOOK") == QLatin1String("light")) ClientColors::setLight(true);
        window->resize(1280, 800);
    }
    void TearDown() override {
        DeskSheetsTest::TearDown();
        ClientColors::setLight(false);
    }
    // Signs in as `user` and opens the wizard over the window (null when it does not show).
    ClientRegistrationWizard* openWizard(const QString& user, EnrolmentWizardOptions options = {}) {
        EXPECT_TRUE(session->signIn(user));
        start(showClientRegistrationWizard(window.get(), c(), options), m_presented);
        ClientRegistrationWizard* w = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (w = wizard()) != nullptr; }));
        return w;
    }
    ClientRegistrationWizard* wizard() const { return shown<ClientRegistrationWizard>(QStringLiteral("enrolmentWizard")); }
    void type(const QString& field, const QString& text) {
        auto* edit = shown<QLineEdit>(field + QStringLiteral("Edit"));
        ASSERT_TRUE(edit) << field.toStdString();
        edit->setText(text);
    }
    // "Sì" to the print question, then the printed receipt's text (the PDF
    // written to a fresh folder `dir` and read back; empty when none came).
    QString printedReceiptText(const QString& dir) {
        if (!waitShown(QStringLiteral("receiptPrintYes"))) return QString();
        press(QStringLiteral("receiptPrintYes"));
        if (!waitUntil([&] { return !printed.isEmpty(); })) return QString();
        QFile file(freshDir(dir) + QStringLiteral("/ricevuta.pdf"));
        if (!file.open(QIODevice::WriteOnly)) return QString();
        file.write(printed.last());
        file.close();
        if (!file.open(QIODevice::ReadOnly)) return QString();
        return pdfText(file.readAll());
    }

    Pending<std::monostate> m_presented;
};

}  // namespace testsupport
