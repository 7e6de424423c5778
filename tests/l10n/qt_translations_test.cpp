// Qt's own pieces speak the program's language: a text field's context
// menu and a button box in Italian for Italian users, Qt's English again
// for English ones.

#include "l10n/qt_translations.h"

#include "l10n/app_lang.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

QStringList contextMenuTexts() {
    QLineEdit field;
    field.setText(QStringLiteral("Mario"));
    std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QStringList out;
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) out << action->text().section(QLatin1Char('\t'), 0, 0);
    return out;
}

QString cancelText() {
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text();
}

}  // namespace

TEST(QtTranslations, ContextMenusAndButtonBoxesFollowTheProgramsLanguage) {
    ASSERT_TRUE(l10n::installQtTranslations(QStringLiteral("it")))
        << "qtbase_it.qm in " << l10n::qtTranslationsFolder().toStdString() << " (qt6-translations-l10n)";
    EXPECT_EQ(contextMenuTexts(), QStringList({QStringLiteral("Ann&ulla"), QStringLiteral("&Rifai"), QStringLiteral("&Taglia"),
                                               QStringLiteral("&Copia"), QStringLiteral("&Incolla"), QStringLiteral("Elimina"),
                                               QStringLiteral("Seleziona tutto")}));
    EXPECT_EQ(cancelText(), QStringLiteral("Annulla"));

    EXPECT_FALSE(l10n::installQtTranslations(QStringLiteral("en")));
    EXPECT_TRUE(contextMenuTexts().contains(QStringLiteral("&Copy")));
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel"));

    // Following the program's language: a desk clerk has Italian whatever the
    // code; a client who chose English gets Qt's English once signed in.
    AppLang::setRoleSilently(QStringLiteral("staff"));
    AppLang::setLanguage(QStringLiteral("en"));
    l10n::followLanguageWithQtTranslations();
    EXPECT_TRUE(contextMenuTexts().contains(QStringLiteral("&Copia")));
    AppLang::setRole(QStringLiteral("client"));  // ticks: English is active now
    EXPECT_TRUE(contextMenuTexts().contains(QStringLiteral("&Copy")));
    AppLang::setRole(QStringLiteral("owner"));
    EXPECT_TRUE(contextMenuTexts().contains(QStringLiteral("&Copia")));
    AppLang::setLanguage(QStringLiteral("it"));
    AppLang::setRoleSilently(QString());
    l10n::installQtTranslations(QStringLiteral("en"));
}

#include "core/modules.h"
#include "support/test_util.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>

// The print dialog of the plan exports (the documents module's, as the
// program opens it) in Italian; MOVARA_SCREENSHOT_DIR keeps a picture of
// it and of a text field's context menu.
TEST(QtTranslations, ThePrintDialogAndATextFieldsMenuSpeakItalian) {
    ASSERT_TRUE(l10n::installQtTranslations(QStringLiteral("it")));
    const QString shots = qEnvironmentVariable("MOVARA_SCREENSHOT_DIR");
    if (!shots.isEmpty()) QDir().mkpath(shots);
    QWidget window;
    window.resize(900, 700);
    window.show();

    using PrintPdf = int(QWidget*, const QByteArray&, const QString&, QString&);
    auto* print = core::moduleFunction<PrintPdf>("AppDocs", "movaraPrintPdf");
    ASSERT_NE(print, nullptr);
    QStringList seen;
    bool looked = false;
    QTimer::singleShot(0, &window, [&] {
        testsupport::waitUntil([] { return qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()) != nullptr; });
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        looked = true;
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
            if (b->isVisible()) seen << b->text();
        for (QLabel* l : dialog->findChildren<QLabel*>())
            if (l->isVisible()) seen << l->text();
        if (!shots.isEmpty()) dialog->grab().save(shots + QStringLiteral("/print-dialog-it.png"));
        dialog->reject();
    });
    QString error;
    EXPECT_EQ(print(&window, QByteArray(), QStringLiteral("Scheda di allenamento"), error), 0) << "cancelled";
    ASSERT_TRUE(looked);
    const QString all = seen.join(QLatin1Char('|'));
    EXPECT_TRUE(seen.contains(QStringLiteral("Stam&pa")) || seen.contains(QStringLiteral("Stampa"))) << all.toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("Annulla"))) << all.toStdString();
    EXPECT_FALSE(seen.contains(QStringLiteral("&Print")) || seen.contains(QStringLiteral("Cancel"))) << all.toStdString();

    if (!shots.isEmpty()) {
        QLineEdit field(&window);
        field.setText(QStringLiteral("Mario Rossi"));
        field.setGeometry(20, 20, 300, 32);
        field.show();
        std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        menu->popup(window.mapToGlobal(QPoint(40, 56)));
        testsupport::waitUntil([&] { return menu->isVisible(); });
        menu->grab().save(shots + QStringLiteral("/text-field-menu-it.png"));
        menu->close();
    }
    l10n::installQtTranslations(QStringLiteral("en"));
}

// A receipt's job ("Ricevuta 244/2026") names the document without a
// slash, so "Stampa su file" proposes a file and not a folder that does
// not exist; the dialog is wide enough to read the file's path whole.
TEST(QtTranslations, APrintJobWithASlashProposesAFileAndTheDialogShowsItsPath) {
    QWidget window;
    window.resize(900, 700);
    window.show();
    using PrintPdf = int(QWidget*, const QByteArray&, const QString&, QString&);
    auto* print = core::moduleFunction<PrintPdf>("AppDocs", "movaraPrintPdf");
    ASSERT_NE(print, nullptr);
    QString docName, title;
    int width = 0;
    QTimer::singleShot(0, &window, [&] {
        testsupport::waitUntil([] { return qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()) != nullptr; });
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        docName = dialog->printer()->docName();
        title = dialog->windowTitle();
        width = dialog->width();
        dialog->reject();
    });
    QString error;
    EXPECT_EQ(print(&window, QByteArray(), QStringLiteral("Ricevuta 244/2026"), error), 0) << "cancelled";
    EXPECT_EQ(docName, QStringLiteral("Ricevuta 244-2026"));
    EXPECT_EQ(title, QStringLiteral("Ricevuta 244/2026")) << "the title says the job as written";
    EXPECT_GE(width, 620);
}
