// The system's print dialog as the documents module opens it: "Stampa su
// file" proposes the document's name in the folder of the last save, its
// "..." opens the program's own save dialog, and its buttons are plain
// text under the application style.

#include "config/app_style.h"
#include "config/app_theme.h"
#include "core/modules.h"
#include "l10n/qt_translations.h"
#include "support/test_util.h"
#include "widgets/file_pickers.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QToolButton>
#include <QTreeView>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// What the print dialog showed: the file "Stampa su file" proposes and the
// texts of its buttons that carry an icon.
struct PrintDialogSeen {
    bool shown = false;
    QString outputFile;
    QStringList buttonsWithIcons;
};

// Opens the print dialog for jobName, looks at it (and does `also` in it), cancels it.
PrintDialogSeen openAndCancel(const QString& jobName, const std::function<void(QPrintDialog&)>& also = {}) {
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
        if (also) also(*dialog);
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

// The "..." beside the output file opens a save dialog that lists the folder
// in the program's language; the file chosen there fills the field and
// selects printing to a file.
TEST_F(PlanPrintTest, TheOutputFilesBrowserListsItsFolderInTheProgramsLanguage) {
    ASSERT_TRUE(l10n::installQtTranslations(QStringLiteral("it")));
    struct BackToQtsEnglish {
        ~BackToQtsEnglish() { l10n::installQtTranslations(QStringLiteral("en")); }
    } backToEnglish;
    const QString exports = testsupport::freshDir(QStringLiteral("print-browse"));
    ASSERT_TRUE(QDir().mkpath(exports + QStringLiteral("/Ricevute")));
    file_pickers::rememberSavedFile(exports + QStringLiteral("/scheda.pdf"));
    QString browsedIn, folderKind, field, printer;
    const PrintDialogSeen seen = openAndCancel(QStringLiteral("Ricevuta 12/2026"), [&](QPrintDialog& dialog) {
        auto* browse = dialog.findChild<QToolButton*>(QStringLiteral("fileBrowser"));
        ASSERT_NE(browse, nullptr);
        QTimer::singleShot(0, &dialog, [&] {
            testsupport::waitUntil([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; });
            auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!files) return;
            browsedIn = files->directory().absolutePath();
            auto* view = files->findChild<QTreeView*>(QStringLiteral("treeView"));
            testsupport::waitUntil([&] {
                if (!view || !view->model() || view->model()->rowCount(view->rootIndex()) != 1) return false;
                folderKind = view->model()->index(0, 2, view->rootIndex()).data().toString();
                return !folderKind.isEmpty();
            });
            // The name a person types.
            if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText(QStringLiteral("ricevuta-dodici.pdf"));
            static_cast<QDialog*>(files)->accept();  // QFileDialog::accept, which checks the name
        });
        browse->click();
        if (auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("filename"))) field = edit->text();
        if (auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"))) printer = printers->currentText();
    });
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(browsedIn, exports);
    EXPECT_EQ(folderKind, QStringLiteral("Cartella"));
    EXPECT_EQ(field, exports + QStringLiteral("/ricevuta-dodici.pdf"));
    EXPECT_EQ(printer, QStringLiteral("Stampa su file (PDF)"));
}
