/*
 * Answers size questions from two levels of memory before asking QLabel. Heights are looked up
 * first in the label's own table by width, then in a program-wide table under a byte key built
 * from the label's inputs; size hints use only the program-wide one. Labels that can't be
 * described by such a key get an empty one and go to QLabel. Change events drop the label's own
 * heights and font key, while the shared entries stay, since changed inputs lead to another key.
 */
#include "widgets/wrap_label.h"

#include <QEvent>
#include <QTextDocument>

namespace {

// Measurements of plain text labels, program-wide, under a label's measure
// key: heights at widths ('h'), size hints ('s'), minimum size hints ('m').
struct WrapLabelMeasures {
    QHash<QByteArray, int> heights;
    QHash<QByteArray, QSize> sizes;
};

constexpr qsizetype kWrapLabelMeasures = 4096;

// Heights and sizes share one limit of 4096 entries, and reaching it empties both tables. That
// happens before the reference is returned, so a caller's lookup and insert work on the same
// contents.
WrapLabelMeasures& wrapLabelMeasures() {
    static WrapLabelMeasures measures;
    if (measures.heights.size() + measures.sizes.size() >= kWrapLabelMeasures) {
        measures.heights.clear();
        measures.sizes.clear();
    }
    return measures;
}

}  // namespace

WrapLabel::WrapLabel(const QString& text, QWidget* parent, bool wrap) : QLabel(parent) {
    setTextFormat(Qt::PlainText);  // rich text only by setting Qt::RichText (widgets/plain_text.h)
    setText(text);
    setWordWrap(wrap);
}

void WrapLabel::checkMeasured() const {
    // QLabel::setText and setWordWrap are not virtual: a change is noticed here.
    const bool interactive = textInteractionFlags() != Qt::NoTextInteraction;
    // Called before each lookup in m_heights, whose entries are keyed by width alone and would
    // otherwise outlive the text they were measured for.
    if (text() != m_measured || wordWrap() != m_measuredWrap || interactive != m_measuredInteractive) {
        m_heights.clear();
        m_measured = text();
        m_measuredWrap = wordWrap();
        m_measuredInteractive = interactive;
    }
}

QByteArray WrapLabel::measureKey(char what, int width) const {
    // A label with a text document (rich or selectable text) or a shortcut
    // measures through more than the inputs below: not kept.
    if (textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable) || buddy() ||
        !pixmap().isNull() || movie() || textFormat() == Qt::RichText || textFormat() == Qt::MarkdownText ||
        (textFormat() == Qt::AutoText && Qt::mightBeRichText(text())))
        return {};
    // The font as text and the device's resolution: worked out again only
    // when the font or the screen changed.
    if (m_fontKey.isEmpty()) m_fontKey = (font().toString() + QLatin1Char('@') + QString::number(logicalDpiY())).toUtf8();
    const QMargins m = contentsMargins();
    // Every input that affects a measurement must be in the key, or two differing labels would
    // share a result. The fourteen integers go in as raw bytes, which is enough for a key that
    // never leaves the process.
    const int values[] = {int(alignment()), int(wordWrap()), margin(), indent(), frameWidth(), m.left(), m.top(), m.right(), m.bottom(),
                          minimumWidth(), minimumHeight(), maximumWidth(), int(layoutDirection()), width};
    const QString& shown = text();
    QByteArray key;
    key.reserve(1 + m_fontKey.size() + qsizetype(sizeof values) + shown.size() * qsizetype(sizeof(QChar)));
    key.append(what);
    key.append(m_fontKey);
    key.append(reinterpret_cast<const char*>(values), sizeof values);
    key.append(reinterpret_cast<const char*>(shown.constData()), shown.size() * qsizetype(sizeof(QChar)));
    return key;
}

int WrapLabel::heightForWidth(int width) const {
    checkMeasured();
    const auto it = m_heights.constFind(width);
    if (it != m_heights.constEnd()) return *it;
    // Holds at most 16 widths per label: a seventeenth new width empties the table and starts
    // again.
    if (m_heights.size() >= 16) m_heights.clear();
    const QByteArray key = measureKey('h', width);
    int height = 0;
    // An empty key always means "not kept", as a real one begins with the measurement's letter.
    // The height still goes into the label's own table below.
    if (key.isEmpty()) {
        height = QLabel::heightForWidth(width);
    } else {
        WrapLabelMeasures& measures = wrapLabelMeasures();
        const auto kept = measures.heights.constFind(key);
        height = kept != measures.heights.constEnd() ? *kept : *measures.heights.insert(key, QLabel::heightForWidth(width));
    }
    m_heights.insert(width, height);
    return height;
}

QSize WrapLabel::sizeHint() const {
    // Polishing can change the font through the style, so it has to come before the key is built.
    // The width is 0 because a hint doesn't depend on one.
    ensurePolished();
    const QByteArray key = measureKey('s', 0);
    if (key.isEmpty()) return QLabel::sizeHint();
    WrapLabelMeasures& measures = wrapLabelMeasures();
    const auto kept = measures.sizes.constFind(key);
    return kept != measures.sizes.constEnd() ? *kept : *measures.sizes.insert(key, QLabel::sizeHint());
}

QSize WrapLabel::minimumSizeHint() const {
    ensurePolished();
    // The letter 'm' keeps this result apart from the 's' entries in the same table.
    const QByteArray key = measureKey('m', 0);
    if (key.isEmpty()) return QLabel::minimumSizeHint();
    WrapLabelMeasures& measures = wrapLabelMeasures();
    const auto kept = measures.sizes.constFind(key);
    return kept != measures.sizes.constEnd() ? *kept : *measures.sizes.insert(key, QLabel::minimumSizeHint());
}

void WrapLabel::changeEvent(QEvent* event) {
    // Cleared before QLabel handles the change, so nothing asked during that handling is answered
    // with old measurements.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_heights.clear();
        m_fontKey.clear();
    }
    QLabel::changeEvent(event);
}

bool WrapLabel::event(QEvent* event) {
    // New contents margins change the room left for text at a given width. The program-wide key
    // already contains the margins.
    if (event->type() == QEvent::ContentsRectChange) m_heights.clear();
    if (event->type() == QEvent::ScreenChangeInternal || event->type() == QEvent::Polish) m_fontKey.clear();
    return QLabel::event(event);
}
