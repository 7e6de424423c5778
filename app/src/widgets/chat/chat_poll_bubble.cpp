/*
 * Draws a poll inside a chat bubble and turns clicks on its options into votes. The constructor
 * fixes the width and runs layoutRows, which computes the rectangles and the widget's fixed size;
 * painting and hit testing then read those rectangles. Rows, text boxes and poll options share one
 * index, so a change to the options needs a new layout before the next paint. A press is
 * remembered in m_pressed and becomes a vote on release over the same row.
 */
#include "widgets/chat/chat_poll_bubble.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "icons/icon_library.h"
#include "l10n/app_lang.h"
#include "widgets/chat_parts.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

namespace {

// Inside the block: 12 px at the sides, 10 at the top, 8 at the bottom.
constexpr double kPollSide = 12, kPollTop = 10, kPollBottom = 8;
constexpr double kPollRowPadH = 10, kPollRowPadV = 9, kPollMarker = 17;

QFont pollQuestionFont() { return chat_look::font(14.5, 600); }
QFont pollOptionFont() { return chat_look::font(13.5); }
QFont pollCountFont() { return chat_look::font(12); }
QFont pollFooterFont() { return chat_look::font(11); }

// Measures with the word wrap paintEvent draws with; 1e6 leaves the height unbounded. Empty text
// still yields one line of height, which keeps its place from collapsing.
QRectF wrappedBox(const QFont& font, const QString& text, double width) {
    const QFontMetricsF fm(font);
    if (text.isEmpty()) return QRectF(0, 0, 0, fm.height());
    return fm.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
}

}  // namespace

// The block becomes the timestamp's parent before layoutRows places it in the block's own
// coordinates. The width is held between 230 and 320 scaled pixels, so a smaller maxWidth still
// gives 230. Without onVote the poll is read-only and keeps the normal cursor.
ChatPollBlock::ChatPollBlock(const chat_polls::PollView& poll, const QColor& ink, const QColor& secondary, const QColor& mark,
                             int maxWidth, ChatTimestamp* timestamp, std::function<void(qint64)> onVote, QWidget* parent)
    : QWidget(parent), m_poll(poll), m_ink(ink), m_secondary(secondary), m_mark(mark), m_timestamp(timestamp),
      m_onVote(std::move(onVote)) {
    setObjectName(QStringLiteral("chatPoll"));
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(false);
    m_width = std::clamp(maxWidth, px(230), px(320));
    if (m_timestamp) m_timestamp->setParent(this);
    layoutRows();
    if (m_onVote) setCursor(Qt::PointingHandCursor);
}

// Works downwards with y as the running top edge. At scale 1 and width 300, inner is 276; the
// question starts at x 12 + 16 + 6 = 34 and is 254 wide.
void ChatPollBlock::layoutRows() {
    const double w = m_width;
    const double inner = w - pxF(kPollSide) * 2;
    double y = pxF(kPollTop);
    const double glyph = pxF(16);
    const QRectF question = wrappedBox(pollQuestionFont(), m_poll.question, inner - glyph - pxF(6));
    // Centres the glyph on the question's first line, not on the whole text: a 20 px line moves a
    // 16 px glyph down by 2.
    m_glyph = QRectF(pxF(kPollSide), y + std::max(0.0, (QFontMetricsF(pollQuestionFont()).height() - glyph) / 2), glyph, glyph);
    m_question = QRectF(pxF(kPollSide) + glyph + pxF(6), y, inner - glyph - pxF(6), question.height());
    y += std::max(glyph, question.height()) + pxF(10);
    m_rows.clear();
    m_texts.clear();
    const QFontMetricsF countMetrics(pollCountFont());
    for (qsizetype i = 0; i < m_poll.options.size(); ++i) {
        const chat_polls::OptionView& o = m_poll.options.at(i);
        const double countWidth = countMetrics.horizontalAdvance(QString::number(o.count)) + pxF(2);
        // Each row gives up the room its own count needs: with inner 276 and a countWidth of 9,
        // the text gets 276 - 20 - 17 - 8 - 9 - 8 = 214. The floor of 20 keeps the wrap width
        // positive.
        const double textWidth = std::max(pxF(20), inner - pxF(kPollRowPadH) * 2 - pxF(kPollMarker) - pxF(8) - countWidth - pxF(8));
        const QRectF text = wrappedBox(pollOptionFont(), o.text, textWidth);
        const double h = std::max(pxF(kPollMarker), text.height()) + pxF(kPollRowPadV) * 2;
        if (i > 0) y += pxF(6);
        m_rows.append(QRectF(pxF(kPollSide), y, inner, h));
        m_texts.append(QRectF(pxF(kPollSide) + pxF(kPollRowPadH) + pxF(kPollMarker) + pxF(8), y + pxF(kPollRowPadV),
                              textWidth, h - pxF(kPollRowPadV) * 2));
        y += h;
    }
    y += pxF(8);
    const double footerH = std::max(QFontMetricsF(pollFooterFont()).height(),
                                    m_timestamp ? double(m_timestamp->sizeHint().height()) : 0.0);
    m_footer = QRectF(pxF(kPollSide), y, inner, footerH);
    if (m_timestamp) {
        const QSize ts = m_timestamp->sizeHint();
        m_timestamp->setGeometry(int(m_footer.right() - ts.width()), int(m_footer.center().y() - ts.height() / 2.0), ts.width(),
                                 ts.height());
    }
    y += footerH + pxF(kPollBottom);
    m_size = QSize(int(w), int(std::ceil(y)));
    setFixedSize(m_size);
}

QRectF ChatPollBlock::optionRect(int index) const {
    return index >= 0 && index < m_rows.size() ? m_rows.at(index) : QRectF();
}

QString ChatPollBlock::footerText() const {
    QString text = chat_polls::votersText(m_poll.voters);
    if (m_poll.multiple) text += QStringLiteral("  ") + AppLang::t(QStringLiteral("· selezione multipla"));
    return text;
}

// Reports the option's id and leaves m_poll alone, so marks and counts do not change here; an
// option already chosen is reported the same way.
void ChatPollBlock::tapOption(int index) {
    if (!m_onVote || index < 0 || index >= m_poll.options.size()) return;
    m_onVote(m_poll.options.at(index).id);
}

// Gives -1 for the question, the footer and the gaps between rows.
int ChatPollBlock::rowAt(const QPointF& at) const {
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).contains(at)) return int(i);
    return -1;
}

// Presses that hit no option go to QWidget, which ignores them so that the parent gets them. A
// press on an option is kept here.
void ChatPollBlock::mousePressEvent(QMouseEvent* event) {
    if (!m_onVote || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = rowAt(event->position());
    update();
    if (m_pressed < 0) QWidget::mousePressEvent(event);
}

// Pressing row 1 and releasing on row 2 votes for nothing. m_pressed is cleared before tapOption,
// so the callback already finds the block without a pressed row.
void ChatPollBlock::mouseReleaseEvent(QMouseEvent* event) {
    const int pressed = m_pressed;
    m_pressed = -1;
    update();
    if (pressed >= 0 && event->button() == Qt::LeftButton && rowAt(event->position()) == pressed) {
        tapOption(pressed);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// Drops the pending press, so a release that follows cannot vote.
void ChatPollBlock::leaveEvent(QEvent*) {
    if (m_pressed < 0) return;
    m_pressed = -1;
    update();
}

void ChatPollBlock::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = m_mark;
    IconLibrary::paintTinted(p, m_glyph, IconLibrary::setIconPath(QStringLiteral("bar-chart-fill")), accent);
    p.setFont(pollQuestionFont());
    p.setPen(m_ink);
    p.drawText(m_question, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, m_poll.question);
    const double radius = pxF(10);
    const QPen border(AppBorder::color(), std::max(1.0, pxF(AppBorder::width())));
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const chat_polls::OptionView& o = m_poll.options.at(i);
        const QRectF row = m_rows.at(i);
        QPainterPath shape;
        shape.addRoundedRect(row, radius, radius);
        // A fraction of 0.25 fills 69 of 276 px. The clip is there because a very short bar gets
        // tighter corners than the row and would stick out at the left; restore lifts it before
        // the border, whose outer half lies outside the shape.
        if (o.fraction > 0) {
            p.save();
            p.setClipPath(shape);
            QPainterPath bar;
            bar.addRoundedRect(QRectF(row.left(), row.top(), row.width() * o.fraction, row.height()), radius, radius);
            p.fillPath(bar, colors::withAlpha(accent, 0.18));
            p.restore();
        }
        if (i == m_pressed) p.fillPath(shape, colors::withAlpha(m_ink, 0.06));
        p.setPen(border);
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape.translated(0, 0));
        const double marker = pxF(kPollMarker);
        const QRectF markerBox(row.left() + pxF(kPollRowPadH), row.center().y() - marker / 2, marker, marker);
        IconLibrary::paintTinted(p, markerBox,
                                 IconLibrary::setIconPath(o.mine ? QStringLiteral("check-circle-fill") : QStringLiteral("circle")),
                                 o.mine ? accent : m_secondary);
        p.setFont(pollOptionFont());
        p.setPen(m_ink);
        p.drawText(m_texts.at(i), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, o.text);
        p.setFont(pollCountFont());
        p.setPen(m_secondary);
        // The right inset is the padding layoutRows left free beside the count.
        p.drawText(QRectF(row.left(), row.top(), row.width() - pxF(kPollRowPadH), row.height()), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(o.count));
    }
    p.setFont(pollFooterFont());
    p.setPen(m_secondary);
    p.drawText(m_footer, Qt::AlignLeft | Qt::AlignVCenter, footerText());
}
