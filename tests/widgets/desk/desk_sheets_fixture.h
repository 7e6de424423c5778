#pragma once
// The desk's money sheets over the demo backend: a shown window, kit tiles
// tapped through the window as a person does, and the receipts printed
// through the documents module's print hook (kept as the PDF bytes and the
// job names the program gave them).

#include "../account_sheets_fixture.h"
#include "support/fake_backend.h"
#include "support/window_driver.h"
#include "widgets/plan_format_sheet.h"
#include "widgets/tinted_box.h"

#include <QLineEdit>
#include <QTest>

namespace testsupport {

class DeskSheetsTest : public AccountSheetsTest {
protected:
    void SetUp() override {
        AccountSheetsTest::SetUp();
        PlanFileDialogs dialogs;
        dialogs.print = [this](QWidget*, const QByteArray& pdf, const QString& job) {
            printed.append(pdf);
            jobs.append(job);
            return printAccepted;
        };
        setPlanFileDialogsForTesting(dialogs);
    }
    void TearDown() override {
        setPlanFileDialogsForTesting({});
        backend.clearRandomFaults();
        backend.releaseHeld();
        closeWindow();
        AccountSheetsTest::TearDown();
    }
    // Taps the shown kit tile of that name.
    void tap(const QString& name) {
        settle();
        auto* box = shown<TintedBox>(name);
        ASSERT_TRUE(box) << name.toStdString();
        clickThrough(window.get(), box);
        settle();
    }

    // Types into the shown field of that name as a person types, over what
    // it held (the sheets read what was edited).
    void typeInto(const QString& name, const QString& text) {
        auto* field = shown<QLineEdit>(name);
        ASSERT_TRUE(field) << name.toStdString();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        settle();
    }

    QList<QByteArray> printed;
    QStringList jobs;
    // What the print dialog answers (false: the person cancelled it).
    bool printAccepted = true;
};

}  // namespace testsupport
