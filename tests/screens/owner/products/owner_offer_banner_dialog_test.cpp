// The offer editor's feed banner picks its picture through the program's
// own file dialog, in Italian (title, labels, buttons, tool tips and column
// heads), and the file chosen in it becomes the banner's picture; as
// demo.owner against the fake backend.

#include "screens/owner/dashboard/owner_dashboard_screen.h"

#include "screens/console_fixture.h"
#include "support/fake_backend.h"
#include "support/test_util.h"
#include "l10n/qt_translations.h"
#include "widgets/app_switch.h"
#include "widgets/community/banner_editor_panel.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

namespace owner_offer_banner_dialog_test {

// Takes the app from its start to an open sheet for a new offer. The test then switches publishing
// on, clicks the banner's picture tile and works the file dialog from a timer while that click is
// still in progress.
class OwnerOfferBannerDialogTest : public testsupport::ConsoleTest {
protected:
    // Looked up afresh at each call, and null while no dashboard is shown, so callers that wait
    // for it test it first.
    OwnerDashboardScreen* dash() { return shown<OwnerDashboardScreen>(); }
    // Each stage needs the one before it, so the first that fails returns false and the test stops
    // at a single assertion.
    bool openedNewOffer() {
        startApp(QSize(1440, 900));
        if (!signInTo(QStringLiteral("demo.owner"), QStringLiteral("/owner"))) return false;
        if (!until([&] { return dash() && !dash()->loading() && shown<QWidget>(QStringLiteral("productsNewOffer")); })) return false;
        testsupport::waitUntilQuiet();
        // The click is made at the button's place on the screen, so the button is scrolled into
        // view first.
        dash()->body()->ensureWidgetVisible(shown<QWidget>(QStringLiteral("productsNewOffer")));
        QWidget* add = shown<QWidget>(QStringLiteral("productsNewOffer"));
        QTest::mouseClick(add, Qt::LeftButton, {}, add->rect().center());
        return until([&] { return shown<QWidget>(QStringLiteral("productsOfferSheet")) != nullptr; }) && testsupport::waitUntilQuiet();
    }
};

// What the dialog shows, read while it is open.
struct DialogSeen {
    // Stays false if no file dialog came up, which tells that case from a dialog with the wrong
    // texts.
    bool open = false;
    // Plain copies, since the dialog has closed by the time they are compared. One left empty
    // means its widget was not found.
    QString title, lookIn, fileName, fileType, accept, reject, back, parent, newFolder, nameHead, sizeHead, dateHead;
};

TEST_F(OwnerOfferBannerDialogTest, TheBannerPictureComesThroughTheItalianFileDialog) {
    // Qt's own Italian, as the program installs it at start.
    ASSERT_TRUE(l10n::installQtTranslations(QStringLiteral("it")));
    // The translation applies to the whole application. A destructor puts English back even when a
    // failed ASSERT leaves the test early.
    struct BackToQtsEnglish {
        ~BackToQtsEnglish() { l10n::installQtTranslations(QStringLiteral("en")); }
    } backToEnglish;
    ASSERT_TRUE(openedNewOffer());
    auto* publish = shown<AppSwitch>(QStringLiteral("productsOfferPublish"));
    ASSERT_TRUE(publish);
    // The switch is turned before the banner panel and its tile are looked up.
    publish->toggle();
    testsupport::waitUntilQuiet();
    ASSERT_TRUE(shown<BannerEditorPanel>(QStringLiteral("productsOfferBanner")));
    QWidget* tile = shown<QWidget>(QStringLiteral("bannerImageTile"));
    ASSERT_TRUE(tile);
    // Every link kind is whole inside the panel (they wrap rather than run off its edge).
    auto* panel = shown<BannerEditorPanel>(QStringLiteral("productsOfferBanner"));
    const QList<QWidget*> targets = panel->findChildren<QWidget*>(QStringLiteral("bannerTarget"));
    // Keeps the loop below from passing over an empty list.
    ASSERT_GE(targets.size(), 4);
    for (QWidget* chip : targets) {
        // A chip's own position is relative to its direct parent, so it is mapped to the panel
        // before the two are compared.
        const QRect inPanel(chip->mapTo(panel, QPoint(0, 0)), chip->size());
        EXPECT_TRUE(panel->rect().contains(inPanel)) << chip->property("target").toString().toStdString();
        // A chip squeezed to fit would still lie inside the panel, so it must also have the width
        // it asks for.
        EXPECT_GE(chip->width(), chip->sizeHint().width()) << chip->property("target").toString().toStdString();
    }

    const QString dir = testsupport::freshDir(QStringLiteral("offer-banner-dialog"));
    const QString png = QDir(dir).filePath(QStringLiteral("promo-estate.png"));
    QImage image(64, 40, QImage::Format_RGB32);
    image.fill(QColor(120, 80, 200));
    // The file has to exist on disk, because the dialog selects it there.
    ASSERT_TRUE(image.save(png, "PNG"));

    DialogSeen seen;
    // The dialog runs its own loop: it is read, then the picture chosen in it, from a turn of that loop.
    std::function<void()> look;
    int tries = 0;
    // Declared first and assigned here because the function names itself when it sets the next
    // timer.
    look = [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            // The first turn may come before the dialog is visible. It looks again every 50 ms, at
            // most 599 times, about 30 seconds.
            if (++tries < 600) QTimer::singleShot(50, qApp, look);
            return;
        }
        // These are the object names Qt gives the parts of its own dialog; a native one has no
        // such children. A missing part gives an empty text, which fails the comparison instead of
        // crashing.
        auto label = [dialog](const char* name) {
            auto* l = dialog->findChild<QLabel*>(QLatin1String(name));
            return l ? l->text() : QString();
        };
        auto tip = [dialog](const char* name) {
            auto* b = dialog->findChild<QToolButton*>(QLatin1String(name));
            return b ? b->toolTip() : QString();
        };
        seen.open = true;
        seen.title = dialog->windowTitle();
        seen.lookIn = label("lookInLabel");
        seen.fileName = label("fileNameLabel");
        seen.fileType = label("fileTypeLabel");
        QPushButton* open = nullptr;
        if (auto* box = dialog->findChild<QDialogButtonBox*>()) {
            if ((open = box->button(QDialogButtonBox::Open))) seen.accept = open->text();
            if (QPushButton* b = box->button(QDialogButtonBox::Cancel)) seen.reject = b->text();
        }
        seen.back = tip("backButton");
        seen.parent = tip("toParentButton");
        seen.newFolder = tip("newFolderButton");
        // In Qt's file model column 0 is the name, 1 the size and 3 the date; column 2, the type,
        // is not checked.
        if (auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView")); tree && tree->model()) {
            seen.nameHead = tree->model()->headerData(0, Qt::Horizontal).toString();
            seen.sizeHead = tree->model()->headerData(1, Qt::Horizontal).toString();
            seen.dateHead = tree->model()->headerData(3, Qt::Horizontal).toString();
        }
        // The texts are all read by now, since choosing the file closes the dialog. The folder is
        // set first, so that the file is in the list when it is selected.
        dialog->setDirectory(dir);
        dialog->selectFile(png);
        // Without an Open button the dialog is rejected, because the click on the tile returns
        // only once the dialog's loop ends.
        if (open) open->click();
        else dialog->reject();
    };
    // Must be set before the click, which does not return while the dialog is open.
    QTimer::singleShot(0, qApp, look);
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());

    ASSERT_TRUE(seen.open) << "the banner's picture tile opens the file dialog";
    EXPECT_EQ(seen.title, QStringLiteral("Scegli un'immagine"));
    EXPECT_EQ(seen.lookIn, QStringLiteral("Cerca in:"));
    // The & marks the shortcut letter and is part of the text Qt returns, here and in "&Apri".
    EXPECT_EQ(seen.fileName, QStringLiteral("&Nome del file:"));
    EXPECT_EQ(seen.fileType, QStringLiteral("File di tipo:"));
    EXPECT_EQ(seen.accept, QStringLiteral("&Apri"));
    EXPECT_EQ(seen.reject, QStringLiteral("Annulla"));
    EXPECT_EQ(seen.back, QStringLiteral("Indietro"));
    EXPECT_EQ(seen.parent, QStringLiteral("Cartella superiore"));
    EXPECT_EQ(seen.newFolder, QStringLiteral("Crea nuova cartella"));
    EXPECT_EQ(seen.nameHead, QStringLiteral("Nome"));
    EXPECT_EQ(seen.sizeHead, QStringLiteral("Dimensione"));
    EXPECT_EQ(seen.dateHead, QStringLiteral("Data di modifica"));
    // The file chosen in the dialog is the banner's picture.
    EXPECT_TRUE(testsupport::waitUntil([&] { return shown<QWidget>(QStringLiteral("bannerPickedPicture")) != nullptr; }));
    // Its remove mark is read as what it does, not as the cross it draws.
    QWidget* remove = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] { return (remove = shown<QWidget>(QStringLiteral("bannerImageRemove"))) != nullptr; }));
    // This is the interface a screen reader uses. It can be null, so it is checked before the name
    // is read.
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(remove);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Rimuovi immagine"));
}

}  // namespace owner_offer_banner_dialog_test
