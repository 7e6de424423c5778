#include "widgets/plain_text.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTextDocument>
#include <QTextFormat>
#include <QTextObjectInterface>
#include <QToolTip>
#include <QUrl>
#include <QWidget>
#include <cstring>

namespace {

bool& plainTextFlag() {
    static bool installed = false;
    return installed;
}

const char* const kOwnPicturesProperty = "movaraOwnPicturesOnly";

// The pictures of a rich-text label: only those of the program's own
// addresses ("movara-…", such as the emoji pictures), from the document's
// resources and providers. Any other picture (a "file:" or "data:" address,
// a bare path, a "qrc:" or ":/" resource, whatever its size attributes say)
// takes no room and draws nothing: Qt's own image handler would read files
// and resources before it asks any provider.
class OwnPicturesOnly : public QObject, public QTextObjectInterface {
public:
    using QObject::QObject;

    // What Q_INTERFACES would give (the layout finds the interface by its
    // id), without a meta-object of its own.
    void* qt_metacast(const char* name) override {
        if (name && std::strcmp(name, qobject_interface_iid<QTextObjectInterface*>()) == 0)
            return static_cast<QTextObjectInterface*>(this);
        return QObject::qt_metacast(name);
    }

    QSizeF intrinsicSize(QTextDocument* doc, int, const QTextFormat& format) override {
        const QTextImageFormat image = format.toImageFormat();
        const QImage picture = ownPicture(doc, image);
        if (picture.isNull()) return {};
        if (image.hasProperty(QTextFormat::ImageWidth) && image.hasProperty(QTextFormat::ImageHeight))
            return {image.width(), image.height()};
        return QSizeF(picture.size()) / picture.devicePixelRatio();
    }
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int, const QTextFormat& format) override {
        const QImage picture = ownPicture(doc, format.toImageFormat());
        if (!picture.isNull()) painter->drawImage(rect, picture);
    }

private:
    static QImage ownPicture(QTextDocument* doc, const QTextImageFormat& format) {
        const QUrl url(format.name());
        if (!doc || !url.scheme().startsWith(QLatin1String("movara-"))) return {};
        const QVariant data = doc->resource(QTextDocument::ImageResource, url);
        return data.userType() == QMetaType::QImage ? data.value<QImage>() : QImage();
    }
};

// Puts the picture rule on the label's document (made when it got rich
// text; the same one for its later texts) and lays the text out again.
void protectLabelPictures(QLabel* label, bool layOutAgain) {
    QTextDocument* doc = label->findChild<QTextDocument*>();
    if (!doc || doc->property(kOwnPicturesProperty).toBool()) return;
    doc->setProperty(kOwnPicturesProperty, true);
    doc->documentLayout()->registerHandler(QTextFormat::ImageObject, new OwnPicturesOnly(doc));
    if (layOutAgain) {
        const QString text = label->text();
        label->setText(QString());
        label->setText(text);
    }
}

// Sees every event of the program; acts on two kinds only.
class PlainTextGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Polish:
            // A label left on Qt's guess becomes plain text before it is first
            // shown (Qt's own tooltip label among them: it is polished before
            // its first text); one that set Qt::RichText keeps it.
            if (auto* label = qobject_cast<QLabel*>(watched)) {
                if (label->textFormat() == Qt::AutoText) label->setTextFormat(Qt::PlainText);
                else if (label->textFormat() == Qt::RichText) protectLabelPictures(label, true);
            }
            break;
        case QEvent::ToolTip: {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (!widget || widget->toolTip().isEmpty()) break;  // an item view or a painted widget answers itself
            auto* help = static_cast<QHelpEvent*>(event);
            QToolTip::showText(help->globalPos(), ui::plainToolTip(widget->toolTip()), widget, QRect(), widget->toolTipDuration());
            return true;
        }
        default:
            break;
        }
        return false;
    }
};

}  // namespace

namespace ui {

void installPlainText() {
    if (plainTextFlag() || !qApp) return;
    plainTextFlag() = true;
    auto* guard = new PlainTextGuard(qApp);
    qApp->installEventFilter(guard);
}

void setRichText(QLabel* label, const QString& html) {
    if (!label) return;
    label->setTextFormat(Qt::RichText);
    label->setText(html);
    protectLabelPictures(label, false);  // before the first layout, which would load the pictures
}

bool plainTextInstalled() { return plainTextFlag(); }

QString richPiece(const QString& text) {
    QString out = text.toHtmlEscaped();
    out.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return out;
}

QString plainToolTip(const QString& text) {
    // With the guard, Qt's tooltip label is itself plain text (it is polished
    // before its first text): the text goes as it is. Without it, Qt guesses
    // the format from the text: an escaped paragraph then draws as typed.
    if (text.isEmpty() || plainTextFlag()) return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

void showPlainToolTip(const QPoint& globalPos, const QString& text, QWidget* widget, const QRect& rect) {
    QToolTip::showText(globalPos, plainToolTip(text), widget, rect);
}

}  // namespace ui
