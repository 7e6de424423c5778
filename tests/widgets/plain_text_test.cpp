#include "widgets/plain_text.h"

#include "support/shown_text.h"
#include "utils/emoji_text.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_toast.h"
#include "widgets/community/comment_body.h"
#include "widgets/layout.h"
#include "widgets/load_error_view.h"
#include "widgets/overlay_fixture.h"
#include "widgets/wrap_label.h"

#include <QBuffer>
#include <QFile>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QToolTip>
#include <QVBoxLayout>
#include <functional>
#include <memory>

namespace plain_text_test {

using testsupport::kHostileName;
using testsupport::shownText;

// Names and texts from other people through every text helper of the kit,
// and through the program-wide guard for the rest: each shows the text as
// it was typed, before and after the label is first shown.
class PlainTextTest : public testsupport::OverlayWindowTest {
protected:
    void SetUp() override {
        OverlayWindowTest::SetUp();
        ui::installPlainText();  // as the program does at start
    }
    void TearDown() override {
        QToolTip::hideText();
        OverlayWindowTest::TearDown();
    }
    // Puts the label in the window and shows it (its first polish).
    QLabel* showInWindow(QLabel* label) {
        auto* column = window->layout() ? static_cast<QVBoxLayout*>(window->layout()) : new QVBoxLayout(window.get());
        column->addWidget(label);
        label->show();
        settle();
        return label;
    }
};

struct LabelHelper {
    const char* name;
    std::function<QLabel*(const QString&)> make;
};

TEST_F(PlainTextTest, EveryLabelHelperShowsTheNameAsTyped) {
    const ui::TextStyle style = ui::TextStyle::of(14, 600);
    const LabelHelper helpers[] = {
        {"ui::text", [&](const QString& t) { return ui::text(t, style); }},
        {"ui::keptText", [&](const QString& t) { return ui::keptText(t, style); }},
        {"WrapLabel", [](const QString& t) { return new WrapLabel(t); }},
        {"WrapLabel (one line)", [](const QString& t) { return new WrapLabel(t, nullptr, false); }},
        {"CommentTapLabel", [](const QString& t) { return new CommentTapLabel(t, [] {}); }},
        {"a label made by hand (the guard)", [](const QString& t) { return new QLabel(t); }},
    };
    for (const LabelHelper& h : helpers) {
        SCOPED_TRACE(h.name);
        QLabel* label = h.make(kHostileName);
        // Helpers make plain text labels at once; a hand-made one becomes plain when first shown.
        if (QLatin1String(h.name) != QLatin1String("a label made by hand (the guard)")) { EXPECT_EQ(shownText(label), kHostileName); }
        showInWindow(label);
        EXPECT_EQ(shownText(label), kHostileName);
        // A later text stays plain too (a row refilled with the next name).
        label->setText(QStringLiteral("<font size=6 color=red>Anna</font>"));
        EXPECT_EQ(shownText(label), QStringLiteral("<font size=6 color=red>Anna</font>"));
    }
    // A label that opted in to rich text keeps it.
    auto* rich = new QLabel;
    rich->setTextFormat(Qt::RichText);
    rich->setText(QStringLiteral("<b>%1</b>").arg(ui::richPiece(kHostileName)));
    showInWindow(rich);
    EXPECT_EQ(rich->textFormat(), Qt::RichText);
    EXPECT_EQ(shownText(rich), kHostileName);
}

TEST_F(PlainTextTest, ToastsDialogTitlesErrorsAndTooltipsShowTheNameAsTyped) {
    showAppToast(window.get(), kHostileName);
    settle();
    QWidget* toast = currentAppToast();
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(shownText(toast->findChild<QLabel*>(QStringLiteral("appToastMessage"))), kHostileName);

    ToastOptions withAction;
    withAction.actionLabel = kHostileName;
    withAction.onAction = [] {};
    showAppToast(window.get(), QStringLiteral("Messaggio"), withAction);
    settle();
    ASSERT_NE(currentAppToast(), nullptr);
    EXPECT_EQ(shownText(currentAppToast()->findChild<QLabel*>(QStringLiteral("appToastAction"))), kHostileName);

    testsupport::Pending<std::optional<bool>> pending;
    testsupport::start(showAppDialog<bool>(window.get(), kHostileName, new QLabel(QStringLiteral("Contenuto"))), pending);
    settle();
    EXPECT_EQ(shownText(find<QLabel>(QStringLiteral("appDialogTitle"))), kHostileName);

    LoadErrorView error(kHostileName);
    EXPECT_EQ(shownText(error.messageLabel()), kHostileName);

    // A widget's own tooltip (an uploaded file's name) and one a painted widget shows itself.
    auto* file = new QLabel(QStringLiteral("certificato.pdf"));
    file->setToolTip(kHostileName);
    showInWindow(file);
    QHelpEvent help(QEvent::ToolTip, file->rect().center(), file->mapToGlobal(file->rect().center()));
    QCoreApplication::sendEvent(file, &help);
    ASSERT_TRUE(testsupport::waitUntil([] { return QToolTip::isVisible(); }));
    EXPECT_EQ(testsupport::shownToolTip(), kHostileName);
    QToolTip::hideText();
    ui::showPlainToolTip(file->mapToGlobal(QPoint(2, 2)), QStringLiteral("Riga 1\n") + kHostileName, file);
    ASSERT_TRUE(testsupport::waitUntil([] { return QToolTip::isVisible(); }));
    EXPECT_EQ(testsupport::shownToolTip(), QStringLiteral("Riga 1\n") + kHostileName);
}

// What a tooltip draws: Qt's own tooltip label (a window of its own) reads
// the text as typed, plain, wide enough for it, whichever way it was asked
// for; an empty text shows no tooltip.
TEST_F(PlainTextTest, EveryTooltipIsDrawnAsTyped) {
    auto* file = new QLabel(QStringLiteral("certificato.pdf"));
    showInWindow(file);
    auto* list = new QListWidget();
    list->addItem(QStringLiteral("riga"));
    list->setFixedSize(200, 80);
    window->layout()->addWidget(list);
    list->show();
    settle();
    const QPoint rowAt = list->visualItemRect(list->item(0)).center();
    struct Way {
        const char* name;
        std::function<void(const QString&)> show;
    };
    const Way ways[] = {
        {"a widget's own tooltip", [&](const QString& text) {
             file->setToolTip(text);
             QHelpEvent help(QEvent::ToolTip, file->rect().center(), file->mapToGlobal(file->rect().center()));
             QCoreApplication::sendEvent(file, &help);
         }},
        {"showPlainToolTip", [&](const QString& text) { ui::showPlainToolTip(file->mapToGlobal(QPoint(2, 2)), text, file); }},
        {"an item view's tooltip role", [&](const QString& text) {
             list->item(0)->setToolTip(ui::plainToolTip(text));
             QHelpEvent help(QEvent::ToolTip, rowAt, list->viewport()->mapToGlobal(rowAt));
             QCoreApplication::sendEvent(list->viewport(), &help);
         }},
    };
    const QString texts[] = {QStringLiteral("Nuovo esercizio"), QStringLiteral("Serie < 3 e <b>grassetto</b>"), kHostileName};
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        for (const QString& text : texts) {
            SCOPED_TRACE(text.toStdString());
            way.show(text);
            ASSERT_TRUE(testsupport::waitUntil([] { return testsupport::shownToolTipLabel() != nullptr; }));
            QLabel* label = testsupport::shownToolTipLabel();
            EXPECT_EQ(testsupport::shownToolTip(), text);
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
            EXPECT_EQ(label->text(), text);
            // The whole text fits the label (on more lines when Qt wraps it).
            const QRect box = label->contentsRect();
            const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, box.width(), 10000),
                                                                   label->wordWrap() ? int(Qt::TextWordWrap) : 0, text);
            EXPECT_LE(needed.width(), box.width());
            EXPECT_LE(needed.height(), box.height());
        }
        // An empty text shows no tooltip (Qt shows one, when it does, within the event).
        QToolTip::hideText();
        ASSERT_TRUE(testsupport::waitUntil([] { return testsupport::shownToolTipLabel() == nullptr; }));
        way.show(QString());
        settle();
        EXPECT_EQ(testsupport::shownToolTipLabel(), nullptr);
        EXPECT_FALSE(QToolTip::isVisible());
    }
}

// A picture at 200 × 200 px: a label that loads it is at least that tall.
QByteArray bigPng() {
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST_F(PlainTextTest, RichTextLoadsNoLocalPicture) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("big.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bigPng());
    file.close();
    ASSERT_TRUE(QFile::exists(QStringLiteral(":/assets/movara-icon.svg")));
    const QString sources[] = {
        QUrl::fromLocalFile(path).toString(),
        path,
        QStringLiteral("qrc:/assets/movara-icon.svg"),
        QStringLiteral(":/assets/movara-icon.svg"),
        QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bigPng().toBase64()),
    };
    for (const QString& source : sources) {
        SCOPED_TRACE(source.left(60).toStdString());
        const QString html = QStringLiteral("<img src=\"%1\">").arg(source);
        // Through the kit, measured before it is ever shown.
        const auto kit = std::make_unique<QLabel>();
        ui::setRichText(kit.get(), html);
        EXPECT_LT(kit->sizeHint().height(), 30);
        EXPECT_LT(kit->sizeHint().width(), 30);
        // A label set to rich text by hand, once shown; with a text given after that too.
        auto* byHand = new QLabel;
        byHand->setTextFormat(Qt::RichText);
        byHand->setText(html);
        showInWindow(byHand);
        EXPECT_LT(byHand->sizeHint().height(), 30);
        EXPECT_LT(byHand->sizeHint().width(), 30);
        byHand->setText(html + QStringLiteral(" "));
        EXPECT_LT(byHand->sizeHint().height(), 30);
    }
    // The program's own pictures (the colour emoji inside a text) still show.
    const QString heart = QString::fromUtf8("Ciao \xE2\x9D\xA4\xEF\xB8\x8F");
    if (emoji_text::hasColourEmoji(heart)) {
        auto* plain = ui::text(QStringLiteral("Ciao "), ui::TextStyle::of(14, 400));
        auto* withEmoji = new QLabel;
        withEmoji->setFont(plain->font());
        ui::setRichText(withEmoji, emoji_text::toRichText(heart, 14));
        EXPECT_GT(withEmoji->sizeHint().width(), plain->sizeHint().width() + 8);
        delete plain;
        delete withEmoji;
    }
}

}  // namespace plain_text_test
