#include "widgets/wrap_label.h"

#include <QEvent>

WrapLabel::WrapLabel(const QString& text, QWidget* parent) : QLabel(text, parent) { setWordWrap(true); }

int WrapLabel::heightForWidth(int width) const {
    // QLabel::setText is not virtual: a new text is noticed here.
    if (text() != m_measured) {
        m_heights.clear();
        m_measured = text();
    }
    const auto it = m_heights.constFind(width);
    if (it != m_heights.constEnd()) return *it;
    if (m_heights.size() >= 16) m_heights.clear();
    const int height = QLabel::heightForWidth(width);
    m_heights.insert(width, height);
    return height;
}

void WrapLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) m_heights.clear();
    QLabel::changeEvent(event);
}

bool WrapLabel::event(QEvent* event) {
    if (event->type() == QEvent::ContentsRectChange) m_heights.clear();
    return QLabel::event(event);
}
