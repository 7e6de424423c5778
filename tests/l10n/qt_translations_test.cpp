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
