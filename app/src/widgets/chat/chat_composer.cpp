/*
 * Turns typing, pastes and taps at the foot of a conversation into signals; it sends and records
 * nothing by itself. The field reports submits and pictures, the round buttons report presses, and
 * the bar weighs them against two pieces of state: the voice state and whether the trimmed text is
 * empty. Both feed one refresh that sets the buttons' actions and looks, so they have to be stored
 * before it runs. The owner answers the requests and drives the display back through setVoiceState
 * and setRecordingElapsed.
 */
#include "widgets/chat/chat_composer.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/rounded_outline.h"
#include "config/window_metrics.h"
#include "icons/icon_library.h"
#include "l10n/app_lang.h"
#include "widgets/app_anim.h"
#include "widgets/chat_parts.h"
#include "widgets/elided_label.h"
#include "widgets/focus_ring.h"
#include "widgets/kit_accessible.h"
#include "widgets/layout.h"

#include <QAbstractTextDocumentLayout>
#include <QBoxLayout>
#include <QBuffer>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>

namespace {

// In order of preference: insertFromMimeData stops at the first type the source has, so a
// clipboard that offers one picture as both PNG and JPEG is taken as PNG.
const QStringList& pictureTypes() {
    static const QStringList types{QStringLiteral("image/png"), QStringLiteral("image/gif"), QStringLiteral("image/webp"),
                                   QStringLiteral("image/jpeg")};
    return types;
}

}  // namespace

// --- ChatComposerField ----------------------------------------------------------

ChatComposerField::ChatComposerField(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("chatComposerField"));
    setPlaceholderText(AppLang::t(QStringLiteral("Scrivi un messaggio...")));
    setAccessibleName(AppLang::t(QStringLiteral("Messaggio")));
    setFont(chat_look::font(14));
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    // Colours by palette, not a style sheet: a sheet restyles the field and
    // its children each time a conversation opens.
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, ClientColors::textPrimary());
    pal.setColor(QPalette::PlaceholderText, ClientColors::textTertiary());
    setPalette(pal);
    document()->setDocumentMargin(px(2));
    // Vertically fixed, so the layout takes the height from sizeHint as it is. Without the
    // updateGeometry call on each text change the field would keep its old height.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { updateGeometry(); });
}

int ChatComposerField::wantedHeight() const {
    const QFontMetricsF fm(font());
    // Widens the font's line spacing by 1.3 / 1.2: a spacing of 18 counts as 19.5. At scale 1,
    // three lines with a margin of 2 on both sides give ceil(58.5 + 4) = 63, and 67 with the final
    // px(4).
    const double line = fm.lineSpacing() * 1.3 / 1.2;
    int lines = 0;
    // Counts wrapped lines, not paragraphs: each block adds the lines its layout made. A block not
    // laid out yet has 0 lines and counts as 1, so an empty document still gets the height of one
    // line.
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        lines += std::max(1, b.layout() ? b.layout()->lineCount() : 1);
    lines = std::clamp(lines, 1, kMaxLines);
    return int(std::ceil(lines * line + 2 * document()->documentMargin())) + px(4);
}

QSize ChatComposerField::sizeHint() const { return {px(200), wantedHeight()}; }
QSize ChatComposerField::minimumSizeHint() const { return {px(60), wantedHeight()}; }

// Keys other than Enter go straight to the editor. Enter is tested for Shift or Alt first, then
// for a composition, then for auto-repeat; Ctrl+Enter passes the first test like a plain Enter and
// submits too.
void ChatComposerField::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    if (event->modifiers() & (Qt::ShiftModifier | Qt::AltModifier)) {
        insertPlainText(QStringLiteral("\n"));
        event->accept();
        return;
    }
    if (m_composing) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    // Accepted before the repeat test, so holding Enter down submits once and the repeats are
    // swallowed instead of becoming line breaks.
    if (!event->isAutoRepeat()) Q_EMIT submitRequested();
}

void ChatComposerField::inputMethodEvent(QInputMethodEvent* event) {
    // Preedit text is what the input method shows but has not committed. The event that commits or
    // cancels it carries an empty preedit string, which clears the flag keyPressEvent reads.
    m_composing = !event->preeditString().isEmpty();
    QPlainTextEdit::inputMethodEvent(event);
}

// Has to say yes to whatever insertFromMimeData can take: the editor asks here whether a drag may
// be dropped, so a picture refused here would never arrive that way.
bool ChatComposerField::canInsertFromMimeData(const QMimeData* source) const {
    if (!source) return false;
    for (const QString& type : pictureTypes())
        if (source->hasFormat(type)) return true;
    return source->hasImage() || QPlainTextEdit::canInsertFromMimeData(source);
}

void ChatComposerField::insertFromMimeData(const QMimeData* source) {
    if (!source) return;
    // Encoded formats come first and their bytes pass on unchanged, so a GIF keeps its animation,
    // which decoding to a QImage would lose. The first type found ends the method: one insertion,
    // one picture.
    for (const QString& type : pictureTypes()) {
        if (!source->hasFormat(type)) continue;
        Q_EMIT imageInserted(source->data(type), type);
        return;
    }
    // Bitmap data in none of those formats is encoded as PNG, so receivers still get file bytes
    // with a matching type. If the data does not convert to an image, the bytes stay empty and the
    // signal goes out all the same; receivers have to check for that.
    if (source->hasImage()) {
        const QImage image = qvariant_cast<QImage>(source->imageData());
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.isNull()) image.save(&buffer, "PNG");
        Q_EMIT imageInserted(bytes, QStringLiteral("image/png"));
        return;
    }
    // Text is inserted as plain text, whatever markup came with it.
    if (source->hasText()) insertPlainText(source->text());
}

void ChatComposerField::mousePressEvent(QMouseEvent* event) {
    QPlainTextEdit::mousePressEvent(event);
    Q_EMIT tapped();
}

void ChatComposerField::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    Q_EMIT focusChanged(true);
}

void ChatComposerField::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    Q_EMIT focusChanged(false);
}

// --- ChatSendButton ---------------------------------------------------------------

ChatSendButton::ChatSendButton(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("chatSendButton"));
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
    // A push button named by its tip ("Messaggio vocale", "Invia"), reached with Tab.
    setFocusPolicy(Qt::TabFocus);
    kit_accessible::setPressable(this, true);
}

// Shared by the keyboard and a screen reader's press; the mouse handler makes the same test
// itself. While uploading, a press is dropped without a signal.
void ChatSendButton::activate() {
    if (m_mode != Mode::uploading) Q_EMIT clicked();
}

void ChatSendButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        event->accept();
        activate();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ChatSendButton::focusInEvent(QFocusEvent* event) {
    focus_ring::noteFocus(this, event);
    QWidget::focusInEvent(event);
}

void ChatSendButton::focusOutEvent(QFocusEvent* event) {
    focus_ring::noteFocus(this, event);
    QWidget::focusOutEvent(event);
}

QSize ChatSendButton::sizeHint() const { return {px(42), px(42)}; }

namespace {

QColor sendFillOf(ChatSendButton::Mode mode) {
    switch (mode) {
    case ChatSendButton::Mode::microphone: return ClientColors::fg(0.08);
    case ChatSendButton::Mode::recording: return QColor::fromRgb(0xEF4444);
    case ChatSendButton::Mode::ready:
    case ChatSendButton::Mode::uploading: break;
    }
    return AppColors::primary();
}

// Blends each channel on its own, alpha included: halfway between an alpha of 0.08 and an opaque
// colour the result has 0.54.
QColor sendMix(const QColor& a, const QColor& b, double t) {
    QColor c;
    c.setRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
              a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
    return c;
}

}  // namespace

void ChatSendButton::setMode(Mode mode) {
    if (mode == m_mode) return;
    // Reads the old mode and level, so it has to come before both are replaced. If a fade is still
    // running, the new one starts from the colour now on screen; halfway from red to the accent it
    // begins at that mix instead of jumping to either end.
    m_from = m_level >= 1 ? sendFillOf(m_mode) : sendMix(m_from, m_to, m_level);
    m_mode = mode;
    m_to = sendFillOf(mode);
    setCursor(mode == Mode::uploading ? Qt::ArrowCursor : Qt::PointingHandCursor);
    // While uploading: a greyed button for a screen reader, offering no press.
    setFocusPolicy(mode == Mode::uploading ? Qt::NoFocus : Qt::TabFocus);
    // The timer is made at the first upload and reused. Twelve steps of 80 ms turn the ring once
    // in 960 ms; any other mode stops the timer, so the button does not go on repainting.
    if (mode == Mode::uploading) {
        if (!m_spin) {
            m_spin = new QTimer(this);
            m_spin->setInterval(80);
            connect(m_spin, &QTimer::timeout, this, [this] {
                m_step = (m_step + 1) % 12;
                update();
            });
        }
        m_spin->start();
    } else if (m_spin) {
        m_spin->stop();
    }
    // Back to 0 before the animation starts, as its steps write m_level. When run returns false
    // the level goes straight to 1, or the circle would stay at the old colour.
    m_level = 0;
    if (!AppAnim::run(this, 150, [this](double t) {
            m_level = t;
            update();
        })) {
        m_level = 1;
    }
    update();
}

void ChatSendButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = m_level >= 1 ? sendFillOf(m_mode) : sendMix(m_from, m_to, m_level);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(rect()));
    if (m_mode == Mode::uploading) {
        const double inset = pxF(11);
        QPen ring(Qt::white, pxF(2.2));
        ring.setCapStyle(Qt::RoundCap);
        p.setPen(ring);
        p.setBrush(Qt::NoBrush);
        // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock. Each
        // step is 30 degrees and the minus sign makes the turn clockwise: step 3 starts at -90
        // degrees, which is six o'clock. The span of 270 degrees leaves a quarter open, without
        // which no turning would be seen.
        p.drawArc(QRectF(rect()).adjusted(inset, inset, -inset, -inset), -m_step * 30 * 16, 270 * 16);
        return;
    }
    const bool mic = m_mode == Mode::microphone;
    const double s = pxF(mic ? 20 : 19);
    const QColor ink = mic ? ClientColors::fg(0.6) : QColor(Qt::white);
    // The send icon is centred and then moved right by pxF(1): in a button 42 wide at scale 1 its
    // 19 start at 11.5 + 1 = 12.5, while the microphone's 20 start at 11.
    IconLibrary::paintTinted(p, QRectF((width() - s) / 2 + (mic ? 0 : pxF(1)), (height() - s) / 2, s, s),
                             IconLibrary::setIconPath(mic ? QStringLiteral("mic-fill") : QStringLiteral("send-fill")), ink);
    if (focus_ring::visible(this)) focus_ring::paint(p, QRectF(rect()), height() / 2.0);
}

void ChatSendButton::mouseReleaseEvent(QMouseEvent* event) {
    if (m_mode == Mode::uploading) return;
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT clicked();
}

// --- ChatRecordingPill -----------------------------------------------------------

namespace {
const QColor kRecordingRed = QColor::fromRgb(0xEF4444);
}

ChatRecordingPill::ChatRecordingPill(std::function<void()> onDiscard, QWidget* parent)
    : QWidget(parent), m_onDiscard(std::move(onDiscard)) {
    setObjectName(QStringLiteral("chatRecordingPill"));
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(px(16), 0, px(10), 0);
    row->setSpacing(px(10));
    QWidget* dot = ui::dot(8, kRecordingRed);
    row->addWidget(dot, 0, Qt::AlignVCenter);
    auto* label = new ChatPlainText(AppLang::t(QStringLiteral("Registrando…")), chat_look::font(14, 600), kRecordingRed, px(200));
    label->setObjectName(QStringLiteral("chatRecordingLabel"));
    row->addWidget(label, 0, Qt::AlignVCenter);
    m_elapsed = new ChatPlainText(QStringLiteral("0:00"), chat_look::font(13), ClientColors::textSecondary(), px(80));
    m_elapsed->setObjectName(QStringLiteral("chatRecordingElapsed"));
    row->addWidget(m_elapsed, 0, Qt::AlignVCenter);
    row->addStretch(1);
    auto* close = new ChatTapBox([this] { discard(); });
    close->setObjectName(QStringLiteral("chatRecordingDiscard"));
    close->setFixedSize(px(32), px(32));
    close->setCursor(Qt::PointingHandCursor);
    close->setToolTip(AppLang::t(QStringLiteral("Annulla")));
    auto* closeRow = new QHBoxLayout(close);
    closeRow->setContentsMargins(0, 0, 0, 0);
    closeRow->addWidget(new ChatIcon(QStringLiteral("x-lg"), 18, kRecordingRed), 0, Qt::AlignCenter);
    row->addWidget(close, 0, Qt::AlignVCenter);
}

void ChatRecordingPill::setElapsed(const QString& text) {
    if (m_elapsed) m_elapsed->setText(text);
}

QString ChatRecordingPill::elapsed() const { return m_elapsed ? m_elapsed->text() : QString(); }

void ChatRecordingPill::discard() {
    // Only passes the wish on: the pill neither hides itself nor stops the recording. With an
    // empty callback nothing happens.
    if (m_onDiscard) m_onDiscard();
}

QSize ChatRecordingPill::sizeHint() const { return {px(200), px(42)}; }

void ChatRecordingPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    p.fillPath(path, colors::withAlpha(kRecordingRed, 0.12));
}

// --- ChatIconButton ---------------------------------------------------------------

ChatIconButton::ChatIconButton(const QString& icon, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_onTap(std::move(onTap)), m_tint(ClientColors::fg(0.6)) {
    setObjectName(QStringLiteral("chatIconButton"));
    // m_bare is still false at this point, so the size is fixed at 42. Code that sets it
    // afterwards has to fix the size again, as the bar does for its emoji toggle, which becomes
    // 32.
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TranslucentBackground);
    kit_accessible::setPressable(this, true);
    setOnTap(m_onTap);
}

void ChatIconButton::setOnTap(std::function<void()> onTap) {
    // The action doubles as the enabled flag. An empty function greys the button, takes it out of
    // the Tab order and makes tap do nothing, so there is no second state to keep in step.
    m_onTap = std::move(onTap);
    setCursor(m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // A push button named by its tip ("Allega"), reached with Tab while it
    // taps; without a tap a greyed one, offering no press.
    setFocusPolicy(m_onTap ? Qt::TabFocus : Qt::NoFocus);
    update();
}

void ChatIconButton::setTint(const QColor& tint) {
    m_tint = tint;
    update();
}

QSize ChatIconButton::sizeHint() const { return m_bare ? QSize(px(32), px(32)) : QSize(px(42), px(42)); }

void ChatIconButton::tap() {
    if (m_onTap) m_onTap();
}

void ChatIconButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_onTap ? 1.0 : 0.45);
    if (!m_bare) {
        p.setPen(Qt::NoPen);
        p.setBrush(ClientColors::fg(0.08));
        p.drawEllipse(QRectF(rect()));
    }
    const double s = pxF(m_bare ? 20 : 21);
    IconLibrary::paintTinted(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), IconLibrary::setIconPath(m_icon), m_tint);
    if (m_onTap && focus_ring::visible(this)) {
        p.setOpacity(1.0);
        focus_ring::paint(p, QRectF(rect()), height() / 2.0);
    }
}

void ChatIconButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) tap();
}

void ChatIconButton::keyPressEvent(QKeyEvent* event) {
    if (m_onTap && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        event->accept();
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ChatIconButton::focusInEvent(QFocusEvent* event) {
    focus_ring::noteFocus(this, event);
    QWidget::focusInEvent(event);
}

void ChatIconButton::focusOutEvent(QFocusEvent* event) {
    focus_ring::noteFocus(this, event);
    QWidget::focusOutEvent(event);
}

// --- ChatComposerBar --------------------------------------------------------------

namespace {

// The rounded pill around the field: hairline border in the accent while focused.
class ComposerPill : public QWidget {
public:
    // The field is made inside the pill: a styled field made elsewhere and
    // moved in would be styled a second time.
    ComposerPill(QWidget* toggle, QWidget* parent) : QWidget(parent), m_field(new ChatComposerField(this)) {
        setObjectName(QStringLiteral("chatComposerPill"));
        setAttribute(Qt::WA_TranslucentBackground);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(px(6), px(5), px(10), px(5));
        row->setSpacing(px(4));
        row->addWidget(toggle, 0, Qt::AlignBottom);
        row->addWidget(m_field, 1, Qt::AlignVCenter);
        QObject::connect(m_field, &ChatComposerField::focusChanged, this, [this](bool) { update(); });
    }
    ChatComposerField* field() const { return m_field; }
    QSize sizeHint() const override {
        // Not lower than the 42 of the round buttons beside it, so a short text keeps the row
        // even. Above that the field decides: at scale 1 a field 67 high gives a pill of 79, which
        // includes the margins of 5 above and below.
        return {px(200), std::max(px(42), m_field->wantedHeight() + px(12))};
    }
    QSize minimumSizeHint() const override { return {px(80), sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool focused = m_field->hasFocus();
        rounded_outline::paint(p, r, pxF(21), ClientColors::isLight() ? QColor(Qt::white) : ClientColors::fg(0.06),
                               focused ? AppColors::primary() : AppBorder::controlColor(), std::max(1.0, pxF(AppBorder::width())));
    }

private:
    ChatComposerField* m_field;
};

}  // namespace

ChatComposerBar::ChatComposerBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("chatComposerBar"));
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_emoji = new ChatIconButton(QStringLiteral("emoji-smile"), [this] { Q_EMIT emojiToggleRequested(); });
    m_emoji->setObjectName(QStringLiteral("chatEmojiToggle"));
    m_emoji->m_bare = true;
    m_emoji->setFixedSize(m_emoji->sizeHint());
    m_emoji->setToolTip(QStringLiteral("Emoji · GIF · Sticker"));
    // The toggle has to exist first, since the pill's layout takes it in and makes the pill its
    // parent. The field goes the other way: the pill creates and owns it, and the bar only keeps
    // the pointer.
    auto* pill = new ComposerPill(m_emoji, this);
    m_pill = pill;
    m_field = pill->field();
    m_attach = new ChatIconButton(QStringLiteral("paperclip"), [this] { Q_EMIT attachRequested(); });
    m_attach->setObjectName(QStringLiteral("chatAttachButton"));
    m_attach->setToolTip(AppLang::t(QStringLiteral("Allega")));
    m_send = new ChatSendButton();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(px(10), px(8), px(10), px(10));
    row->setSpacing(px(8));
    row->addWidget(m_pill, 1, Qt::AlignBottom);
    row->addWidget(m_attach, 0, Qt::AlignBottom);
    row->addWidget(m_send, 0, Qt::AlignBottom);
    m_recordingPill = new ChatRecordingPill([this] { Q_EMIT discardRecordingRequested(); });
    m_recordingPill->hide();
    // Index 1 is right after the text pill, with the same stretch. Just one of the two is visible
    // at a time, so they take turns in the same place.
    row->insertWidget(1, m_recordingPill, 1, Qt::AlignBottom);
    // Refits on each change, as a new line alters the height without altering whether there is
    // text. The rest runs only when that answer flips: two spaces still count as empty, and the
    // first letter after them brings the send icon. m_hasText is stored before refreshButtons
    // reads it.
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
        const bool has = !m_field->toPlainText().trimmed().isEmpty();
        refit();
        if (has == m_hasText) return;
        m_hasText = has;
        refreshButtons();
        Q_EMIT hasTextChanged(has);
    });
    // Unlike the button, Enter does not turn into a record request on an empty field: it emits
    // sendRequested whatever the text is, so the receiver has to be ready for blank text.
    connect(m_field, &ChatComposerField::submitRequested, this, [this] {
        if (m_voice == VoiceState::idle) Q_EMIT sendRequested();
    });
    connect(m_field, &ChatComposerField::imageInserted, this, &ChatComposerBar::imageInserted);
    // The button knows only that it was pressed; the meaning comes from the voice state first and
    // the text second. Text left in the hidden field therefore cannot turn the press that stops a
    // recording into a send.
    connect(m_send, &ChatSendButton::clicked, this, [this] {
        switch (m_voice) {
        case VoiceState::uploading: return;
        case VoiceState::recording: Q_EMIT stopRecordingRequested(); return;
        case VoiceState::idle: break;
        }
        if (m_hasText)
            Q_EMIT sendRequested();
        else
            Q_EMIT recordRequested();
    });
    refreshButtons();
}

void ChatComposerBar::setVoiceState(VoiceState state) {
    if (state == m_voice) return;
    // Stored before refreshButtons, which derives the buttons from it. The text pill is hidden,
    // not cleared, so a draft is back unchanged afterwards. The time is reset on entry, or the
    // previous note's duration would show until the first update.
    m_voice = state;
    const bool recording = state == VoiceState::recording;
    m_pill->setVisible(!recording);
    m_recordingPill->setVisible(recording);
    if (recording) m_recordingPill->setElapsed(QStringLiteral("0:00"));
    refreshButtons();
}

void ChatComposerBar::setRecordingElapsed(const QString& text) { m_recordingPill->setElapsed(text); }

void ChatComposerBar::refreshButtons() {
    const bool idle = m_voice == VoiceState::idle;
    // Attaching needs the idle state. The emoji toggle loses its action only during an upload;
    // while recording it keeps it but is hidden together with the text pill.
    m_attach->setOnTap(idle ? std::function<void()>([this] { Q_EMIT attachRequested(); }) : std::function<void()>());
    m_emoji->setOnTap(m_voice != VoiceState::uploading ? std::function<void()>([this] { Q_EMIT emojiToggleRequested(); })
                                                        : std::function<void()>());
    ChatSendButton::Mode mode = ChatSendButton::Mode::microphone;
    if (m_voice == VoiceState::uploading)
        mode = ChatSendButton::Mode::uploading;
    else if (m_voice == VoiceState::recording)
        mode = ChatSendButton::Mode::recording;
    else if (m_hasText)
        mode = ChatSendButton::Mode::ready;
    m_send->setMode(mode);
    m_send->setToolTip(mode == ChatSendButton::Mode::microphone ? AppLang::t(QStringLiteral("Messaggio vocale"))
                                                                : AppLang::t(QStringLiteral("Invia")));
}

QString ChatComposerBar::text() const { return m_field->toPlainText(); }

void ChatComposerBar::setEmojiPanelOpen(bool open) {
    m_emoji->setTint(open ? AppColors::primary() : ClientColors::fg(0.6));
}

void ChatComposerBar::setText(const QString& text) {
    // setPlainText emits textChanged at once, so hasText, the buttons and the height are up to
    // date when this method returns. It leaves the caret at the start, hence the move to the end,
    // where typing goes on.
    m_field->setPlainText(text);
    QTextCursor c = m_field->textCursor();
    c.movePosition(QTextCursor::End);
    m_field->setTextCursor(c);
}

void ChatComposerBar::refit() {
    // The pill's height is computed from the field's, and the bar's from the pill's, so all three
    // have to be announced as changed, from the inside out.
    m_field->updateGeometry();
    m_pill->updateGeometry();
    updateGeometry();
}

void ChatComposerBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ClientColors::background());
    p.setPen(QPen(AppBorder::color(), std::max(1.0, pxF(AppBorder::width()))));
    // At y = 0.5 a pen of 1 px fills exactly the top pixel row; at 0 half of it would fall outside
    // the widget.
    p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
}

// --- ChatReplyStrip ----------------------------------------------------------------

ChatReplyStrip::ChatReplyStrip(const QString& title, const QString& snippet, std::function<void()> onClose,
                               QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("chatReplyStrip"));
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(px(16), px(8), px(8), px(6));
    row->setSpacing(px(8));
    auto* col = new QVBoxLayout();
    col->setSpacing(px(2));
    // Makes one label of the strip. Line breaks become spaces, so a long message still takes a
    // single line, and the ignored width lets the label shrink and elide instead of widening the
    // window.
    const auto line = [](const QString& text, const QFont& font, const QColor& color, const char* name) {
        QString one = text;
        one.replace(QLatin1Char('\n'), QLatin1Char(' '));
        auto* label = new ElidedLabel(one);
        label->setObjectName(QLatin1String(name));
        label->setFont(font);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, color);
        label->setPalette(pal);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        return label;
    };
    auto* head = line(title, chat_look::font(12, 700), AppColors::primary(), "chatReplyStripTitle");
    auto* body = line(snippet, chat_look::font(12.5), ClientColors::textSecondary(), "chatReplyStripSnippet");
    col->addWidget(head);
    col->addWidget(body);
    row->addLayout(col, 1);
    auto* close = new ChatTapBox(std::move(onClose));
    close->setObjectName(QStringLiteral("chatReplyStripClose"));
    close->setFixedSize(px(32), px(32));
    close->setCursor(Qt::PointingHandCursor);
    auto* closeRow = new QHBoxLayout(close);
    closeRow->setContentsMargins(0, 0, 0, 0);
    closeRow->addWidget(new ChatIcon(QStringLiteral("x-lg"), 16, ClientColors::fg(0.6)), 0, Qt::AlignCenter);
    row->addWidget(close, 0, Qt::AlignVCenter);
}

void ChatReplyStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ClientColors::background());
    // Follows the row's margins: 8 from the top, 6 from the bottom, so at scale 1 and a height of
    // 50 the bar is 36 tall. It covers x from 8 to 11, clear of the text, which starts at 16.
    p.fillRect(QRectF(pxF(8), pxF(8), pxF(3), height() - pxF(14)), AppColors::primary());
}
