/*
 * Reduces a name to one initial and paints it centred on a filled circle. The initial is worked
 * out once, at construction; a later change of fill only repaints.
 */
#include "widgets/initial_avatar.h"

#include "config/window_metrics.h"
#include "widgets/layout.h"

#include <QPainter>

QString nameInitial(const QString& name) {
    const QString trimmed = name.trimmed();
    // A name of blanks alone counts as empty too.
    if (trimmed.isEmpty()) return QStringLiteral("?");
    // A whole character, also outside the basic plane.
    const int length = trimmed.at(0).isHighSurrogate() && trimmed.size() > 1 ? 2 : 1;
    // Upper-casing comes last and may lengthen the text: "ß" becomes "SS".
    return trimmed.left(length).toUpper();
}

InitialAvatar::InitialAvatar(const QString& name, double size, QColor fill, QColor ink, QWidget* parent)
    : QWidget(parent), m_initial(nameInitial(name)), m_size(size), m_fill(fill), m_ink(ink) {
    setFixedSize(px(size), px(size));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void InitialAvatar::setFill(const QColor& fill) {
    m_fill = fill;
    update();
}

void InitialAvatar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_fill);
    p.drawEllipse(QRectF(rect()));
    // The letter scales with the circle: a size of 40 gives a font size of 16.8.
    p.setFont(ui::TextStyle::of(m_size * 0.42, 800).font());
    p.setPen(m_ink);
    p.drawText(rect(), Qt::AlignCenter, m_initial);
}
