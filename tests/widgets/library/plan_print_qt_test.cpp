// The system's print dialog as the documents module opens it: "Stampa su
// file" proposes the document's name in the folder of the last save, and
// its buttons are plain text under the application style.

#include "config/app_style.h"
#include "config/app_theme.h"
#include "core/modules.h"
#include "support/test_util.h"
#include "widgets/file_pickers.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// What the print dialog showed: the file "Stampa su file" proposes and the
// texts of its buttons that carry an icon.
struct PrintDialogSeen {
    bool shown = false;
    QString outputFile;
    QStringList buttonsWithIcons;
};

PrintDialogSeen openAndCancel(const QString& jobName) {
    QWidget window;
    window.resize(900, 700);
    window.show();
    using PrintPdf = int(QWidget*, const QByteArray&, const QString&, QString&);
    auto* print = core::moduleFunction<PrintPdf>("AppDocs", "movaraPrintPdf");
    EXPECT_NE(print, nullptr);
    PrintDialogSeen seen;
    if (!print) return seen;
    QTimer::singleShot(0, &window, [&] {
        testsupport::waitUntil([] { return qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()) != nullptr; });
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        seen.shown = true;
        if (auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("filename"))) seen.outputFile = field->text();
        for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>())
            for (QAbstractButton* b : box->buttons())
                if (!b->icon().isNull()) seen.buttonsWithIcons << b->text();
        dialog->reject();
    });
    QString error;
    EXPECT_EQ(print(&window, QByteArray(), jobName, error), 0) << "cancelled";
    return seen;
}

// Beneath the application style, a desktop style that puts its stock icons
// on dialog buttons, as desktops' themes do under X11.
class IconButtonsDesktopStyle : public QProxyStyle {
public:
    IconButtonsDesktopStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const override {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

class PlanPrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        QApplication::setStyle(new AppStyle(new IconButtonsDesktopStyle()));
        AppStyle::ensureInstalled(*qApp)->setTheme(AppTheme::darkTheme());
    }
    void TearDown() override {
        file_pickers::rememberSavedFile(QString());
        QApplication::setStyle(QStringLiteral("Fusion"));
    }
};

}  // namespace

TEST_F(PlanPrintTest, PrintingToAFileProposesTheFolderOfTheLastSave) {
    const QString exports = testsupport::freshDir(QStringLiteral("print-exports"));
    file_pickers::rememberSavedFile(exports + QStringLiteral("/scheda-marco.pdf"));
    const PrintDialogSeen seen = openAndCancel(QStringLiteral("Ricevuta 244/2026"));
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.outputFile, exports + QStringLiteral("/Ricevuta 244-2026.pdf"));

    // Before any save (or once its folder is gone): the documents folder, or the home without one.
    file_pickers::rememberSavedFile(exports + QStringLiteral("/gone/scheda.pdf"));
    const PrintDialogSeen first = openAndCancel(QStringLiteral("Scheda di allenamento"));
    ASSERT_TRUE(first.shown);
    EXPECT_EQ(first.outputFile, file_pickers::firstSaveFolder() + QStringLiteral("/Scheda di allenamento.pdf"));
}

TEST_F(PlanPrintTest, ThePrintDialogsButtonsAreTextWithoutStockIcons) {
    const PrintDialogSeen seen = openAndCancel(QStringLiteral("Scheda di allenamento"));
    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(seen.buttonsWithIcons.isEmpty()) << seen.buttonsWithIcons.join(QLatin1Char(',')).toStdString();
}
