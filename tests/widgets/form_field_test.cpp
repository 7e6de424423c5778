// The kit's filled text field is drawn without a style sheet, as its style
// sheet (formFieldStyle, still set by the views that add an outline) draws
// it: same size, same pixels, empty with its hint or with text, with and
// without the focus, in both looks; and a style sheet set on it later
// takes over its drawing.

#include "widgets/form_field.h"

#include "config/app_theme.h"
#include "config/client_colors.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The field as it shows over its window.
QImage formFieldPixels(QLineEdit* field) {
    QCoreApplication::processEvents();
    return field->window()->grab(field->geometry()).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage formFieldShot(QLineEdit* field) {
    field->setFocus(Qt::OtherFocusReason);
    return formFieldPixels(field);
}

}  // namespace

TEST(FormField, IsDrawnAsItsStyleSheetDrawsIt) {
    const int flashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);  // the caret is drawn steadily
    struct Look {
        const char* why;
        FormFieldLook look;
    };
    FormFieldLook small;
    small.padX = 6;
    FormFieldLook row;
    row.padY = 7;
    row.fontPx = 13;
    FormFieldLook bare;
    bare.radius = 8;
    bare.fill = 0.03;
    bare.padX = 8;
    bare.padY = 6;
    const Look looks[] = {{"the default field", {}}, {"a narrow number", small}, {"a row's field", row}, {"a quiet field", bare}};
    for (const bool light : {false, true}) {
        ClientColors::setLight(light);
        AppTheme::apply(*qApp);
        for (const Look& l : looks) {
            for (const QString& text : {QString(), QStringLiteral("Pilates matwork, tutti i livelli")}) {
                QWidget window;
                window.resize(460, 200);
                QLineEdit* painted = formField(QStringLiteral("Nome Corso"), text, l.look);
                auto* styled = new QLineEdit(text);
                styled->setPlaceholderText(QStringLiteral("Nome Corso"));
                styled->setStyleSheet(formFieldStyle(l.look));
                painted->setParent(&window);
                styled->setParent(&window);
                window.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
                EXPECT_EQ(painted->sizeHint(), styled->sizeHint()) << l.why << (light ? " light" : " dark");
                const QSize size(400, styled->sizeHint().height());
                painted->setGeometry(QRect(QPoint(10, 10), size));
                styled->setGeometry(QRect(QPoint(10, 100), size));
                EXPECT_EQ(formFieldShot(painted), formFieldShot(styled)) << l.why << (light ? " light, " : " dark, ") << text.toStdString();
                window.setFocus();
                QCoreApplication::processEvents();
                EXPECT_EQ(formFieldPixels(painted), formFieldPixels(styled))
                    << l.why << " without the focus" << (light ? " light, " : " dark, ") << text.toStdString();
            }
        }
    }
    // A style sheet set later (an outline for a missing name) draws the field alone.
    QWidget window;
    QLineEdit* painted = formField(QStringLiteral("Nome"), QString());
    auto* styled = new QLineEdit;
    styled->setPlaceholderText(QStringLiteral("Nome"));
    const QString outlined = formFieldStyle() + QStringLiteral(" QLineEdit { border: 1px solid #ff0000; }");
    painted->setStyleSheet(outlined);
    styled->setStyleSheet(outlined);
    painted->setParent(&window);
    styled->setParent(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    painted->setGeometry(10, 10, 300, styled->sizeHint().height());
    styled->setGeometry(10, 100, 300, styled->sizeHint().height());
    EXPECT_EQ(formFieldShot(painted), formFieldShot(styled));
    ClientColors::setLight(false);
    AppTheme::apply(*qApp);
    QApplication::setCursorFlashTime(flashTime);
}

TEST(FormField, TheTextAreaTakesNewLinesStopsAtItsLimitAndShowsItsLines) {
    QWidget window;
    QPlainTextEdit* area = formTextArea(QStringLiteral("Una riga di contesto"), QStringLiteral("Prova"), 2, 8);
    area->setParent(&window);
    area->setFixedWidth(240);
    window.show();
    area->setFocus(Qt::OtherFocusReason);
    area->moveCursor(QTextCursor::End);
    QTest::keyClick(area, Qt::Key_Return);
    QTest::keyClicks(area, QStringLiteral("gratis"));
    EXPECT_EQ(area->toPlainText(), QStringLiteral("Prova\ngr")) << "typing past eight characters inserts nothing";
    area->moveCursor(QTextCursor::Start);
    QTest::keyClicks(area, QStringLiteral("XY"));
    EXPECT_EQ(area->toPlainText(), QStringLiteral("Prova\ngr")) << "nor at the start";
    area->setPlainText(QStringLiteral("Un testo molto più lungo"));
    EXPECT_EQ(area->toPlainText().size(), 8) << "a text set from outside is cut too";
    // Two lines of text fit without scrolling.
    area->setPlainText(QStringLiteral("A\nB"));
    QCoreApplication::processEvents();
    EXPECT_EQ(area->verticalScrollBar()->maximum(), 0);
}

// A screen reader reads a labelled field by its label; a name given on purpose stays.
TEST(FormField, ALabelledFieldIsNamedByItsLabel) {
    struct Case {
        const char* label;
        const char* given;  // the field's own name, if any
        const char* read;
    };
    for (const Case& c : {Case{"Nome", "", "Nome"}, Case{"Email", "Email di lavoro", "Email di lavoro"}}) {
        QLineEdit* field = formField(QStringLiteral("Es. Pulizie"));
        if (*c.given) field->setAccessibleName(QString::fromUtf8(c.given));
        std::unique_ptr<QWidget> box(labelledField(QString::fromUtf8(c.label), field));
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(field);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->role(), QAccessible::EditableText);
        EXPECT_EQ(read->text(QAccessible::Name), QString::fromUtf8(c.read)) << c.label;
    }
}
