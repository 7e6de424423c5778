#include "widgets/form_field.h"

#include "config/app_colors.h"
#include "config/app_style.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "widgets/calendar_paint.h"
#include "widgets/layout.h"

#include <QLabel>
#include <QLineEdit>
#include <QEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVBoxLayout>

QString formFieldStyle(const FormFieldLook& look) {
    return QStringLiteral("QLineEdit { background: %1; border: none; border-radius: %2px; padding: %3px %4px;"
                          " color: %5; font-size: %6px; selection-background-color: %7; }"
                          " QLineEdit:focus { background: %8; }")
        .arg(ClientColors::fg(look.fill).name(QColor::HexArgb))
        .arg(px(look.radius))
        .arg(px(look.padY))
        .arg(px(look.padX))
        .arg(ClientColors::textPrimary().name(QColor::HexArgb))
        .arg(px(look.fontPx))
        .arg(AppColors::primary().name(QColor::HexArgb))
        .arg(ClientColors::fg(look.fill + 0.03).name(QColor::HexArgb));
}

namespace {

// The field drawn as its style sheet describes it, without a style sheet: a
// style sheet per field is parsed, and polishes the field over again, each
// time one is built (a form with twenty fields spent most of its opening
// there). A style sheet set on it later takes over the drawing.
class FormFieldEdit : public QLineEdit {
public:
    FormFieldEdit(const QString& text, const FormFieldLook& look) : QLineEdit(text), m_look(look) {
        setAttribute(Qt::WA_MacShowFocusRect, false);
        QFont f = font();
        f.setPixelSize(px(look.fontPx));
        setFont(f);
        useOwnLook(true);
        QPalette pal = palette();
        const QColor ink = ClientColors::textPrimary();
        QColor placeholder = ink;
        placeholder.setAlpha((ink.alpha() + 1) / 2);
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            pal.setColor(group, QPalette::Text, ink);
            pal.setColor(group, QPalette::PlaceholderText, placeholder);
            pal.setColor(group, QPalette::Base, Qt::transparent);
            pal.setColor(group, QPalette::Highlight, AppColors::primary());
        }
        setPalette(pal);
    }

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::StyleChange) {
            const bool own = styleSheet().isEmpty();
            if (own != m_own) useOwnLook(own);
        }
        QLineEdit::changeEvent(event);
    }
    void paintEvent(QPaintEvent* event) override {
        if (m_own) {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            const QColor fill = ClientColors::fg(hasFocus() ? m_look.fill + 0.03 : m_look.fill);
            const double radius = std::min<double>(px(m_look.radius), std::min(width(), height()) / 2.0);
            // From a kept image: a rounded fill of a field's height is
            // handed to the raster engine's thread pool, which costs far
            // more than the fill on a busy machine.
            QByteArray look("formFieldFill");
            const QRgb rgba = fill.rgba();
            look.append(reinterpret_cast<const char*>(&rgba), sizeof rgba);
            look.append(reinterpret_cast<const char*>(&radius), sizeof radius);
            calendar_paint::drawCachedShape(p, QRectF(rect()), look, [&](QPainter& g, const QRectF& at) {
                g.setPen(Qt::NoPen);
                g.setBrush(fill);
                g.drawRoundedRect(at, radius, radius);
            });
        }
        QLineEdit::paintEvent(event);
    }
    void focusInEvent(QFocusEvent* event) override {
        QLineEdit::focusInEvent(event);
        update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QLineEdit::focusOutEvent(event);
        update();
    }

private:
    // The padding the style sheet would give, or none when a style sheet draws the field.
    void useOwnLook(bool own) {
        m_own = own;
        setProperty(AppStyle::kOwnFieldLook, own);
        setFrame(!own);
        const int padX = own ? px(m_look.padX) : 0, padY = own ? px(m_look.padY) : 0;
        setTextMargins(padX, padY, padX, padY);
    }

    FormFieldLook m_look;
    bool m_own = true;
};

}  // namespace

QLineEdit* formField(const QString& hint, const QString& text, const FormFieldLook& look) {
    auto* field = new FormFieldEdit(text, look);
    field->setPlaceholderText(hint);
    return field;
}

QPlainTextEdit* formTextArea(const QString& hint, const QString& text, int lines, int maxLength, const FormFieldLook& look) {
    auto* field = new QPlainTextEdit(text);
    field->setPlaceholderText(hint);
    field->setTabChangesFocus(true);
    field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    field->setStyleSheet(formFieldStyle(look).replace(QStringLiteral("QLineEdit"), QStringLiteral("QPlainTextEdit")));
    field->ensurePolished();
    // The lines as the text area lays them out (the style sheet's font), its
    // padding and the document's margins.
    const int line = field->fontMetrics().height() + 1;
    field->setFixedHeight(std::max(1, lines) * line + 2 * px(look.padY) + 2 * int(field->document()->documentMargin()) + 2);
    if (maxLength > 0) {
        // Connected before any caller's handler, so those read the text already cut.
        QObject::connect(field, &QPlainTextEdit::textChanged, field, [field, maxLength] {
            const int excess = int(field->document()->characterCount()) - 1 - maxLength;
            if (excess <= 0) return;
            // What was just typed goes (before the cursor); a text set whole loses its end.
            QTextCursor cursor = field->textCursor();
            if (cursor.position() < excess) cursor.movePosition(QTextCursor::End);
            const int end = cursor.position();
            cursor.setPosition(end - excess);
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            field->setTextCursor(cursor);
        });
    }
    return field;
}

QWidget* labelledField(const QString& label, QWidget* field) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(6));
    column->addWidget(ui::text(label, ui::TextStyle::of(12.5, 600, ClientColors::textSecondary())));
    column->addWidget(field);
    // A screen reader reads the field by the label above it.
    if (field && field->accessibleName().isEmpty()) field->setAccessibleName(label);
    return box;
}
