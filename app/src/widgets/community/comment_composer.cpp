/*
 * Lays out the comment input row and turns key presses, button taps and panel choices into the
 * owner's callbacks. Three pieces of state steer it: a send under way (set by the owner through
 * setSending), a picture being handed over, and the open panel. refreshButtons derives the look of
 * the buttons from them, so it has to run after each change. The field's keys reach handleKey
 * through a hook. Sending leaves the text in place here; the owner reads it with text() and
 * empties it with clear().
 */
#include "widgets/community/comment_composer.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "icons/icon_library.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "platform/haptics.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/media/emoji_gif_panel.h"
#include "widgets/file_pickers.h"
#include "widgets/community/mention_autocomplete_field.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

// A square control of the composer: an icon of the set, or a spinner while busy; no taps while disabled.
class ComposerSquareButton final : public QWidget {
public:
    ComposerSquareButton(QString icon, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), m_icon(std::move(icon)), m_onTap(std::move(onTap)) {
        setFixedSize(px(44), px(44));
        setCursor(Qt::PointingHandCursor);
        // Without focus of its own, a click on a button leaves the keyboard in the text field, so
        // typing goes on.
        setFocusPolicy(Qt::NoFocus);
    }
    void setIcon(const QString& icon) {
        m_icon = icon;
        update();
    }
    void setTint(const QColor& tint) {
        m_tint = tint;
        update();
    }
    // Gates tap() and dims the icon, but leaves the widget enabled for Qt, so hover, tooltip and
    // mouse events still arrive.
    void setActive(bool active) {
        m_active = active;
        setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    bool isActive() const { return m_active; }
    // The loop exists only while busy. The early return matters: a second setBusy(true) would
    // start another AppLoop and lose the pointer to the first.
    void setBusy(bool busy) {
        if (busy == m_busy) return;
        m_busy = busy;
        if (busy) {
            m_spin = new AppLoop(this, 900);
            connect(m_spin, &AppLoop::tick, this, [this](double phase) {
                m_phase = phase;
                update();
            });
            m_spin->start();
        } else if (m_spin) {
            m_spin->deleteLater();
            m_spin = nullptr;
        }
        update();
    }
    bool isBusy() const { return m_busy; }
    void tap() {
        if (m_active && !m_busy && m_onTap) m_onTap();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // An unset QColor is invalid, which selects the secondary text colour, read anew at each
        // paint.
        const QColor ink = m_tint.isValid() ? m_tint : ClientColors::textSecondary();
        if (m_busy) {
            const double s = pxF(20);
            paintKitSpinner(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), AppColors::primary(), pxF(2), m_phase);
            return;
        }
        if (underMouse() && m_active) {
            p.setPen(Qt::NoPen);
            p.setBrush(ClientColors::fg(0.06));
            p.drawEllipse(QRectF(rect()).adjusted(px(3), px(3), -px(3), -px(3)));
        }
        // The icon is centred: with px at 1:1, a 21 icon in the 44 square starts at (44 - 21) / 2
        // = 11.5.
        const double s = pxF(21);
        p.setOpacity(m_active ? 1.0 : 0.4);
        IconLibrary::paintTinted(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), IconLibrary::setIconPath(m_icon), ink);
    }
    // The release must fall inside the square, so dragging off the button before letting go
    // cancels the click.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->pos())) tap();
    }
    // paintEvent asks underMouse() for the hover disc, so entering and leaving must each cause a
    // repaint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    QString m_icon;
    std::function<void()> m_onTap;
    QColor m_tint;
    bool m_active = true;
    bool m_busy = false;
    double m_phase = 0;
    AppLoop* m_spin = nullptr;
};

namespace {

// The field's rounded box: the control border, in the accent while the field has the focus.
class CommentComposerPill final : public QWidget {
public:
    explicit CommentComposerPill(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("commentComposerPill")); }
    void setFocused(bool focused) {
        m_focused = focused;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The box is inset by half the pen width because the stroke is centred on its edge;
        // otherwise its outer half would be cut off by the widget's bounds.
        const double w = std::max(0.5, pxF(AppBorder::controlWidth()));
        const QRectF box = QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2);
        // Half the height gives a full pill for one line, and 22 caps it as the field grows. At
        // 1:1 with a 1 wide border, a 44 high pill has a 43 high box and radius 21.5; at 100 high
        // the radius is 22.
        const double r = std::min(box.height() / 2, pxF(22));
        p.setPen(QPen(m_focused ? AppColors::primary() : AppBorder::controlColor(), w));
        p.setBrush(ClientColors::fg(0.03));
        p.drawRoundedRect(box, r, r);
    }

private:
    bool m_focused = false;
};

}  // namespace

// The panel is not built here; togglePanel creates it on each opening. The callbacks are tested
// before each call, so any of them may be empty.
CommentComposer::CommentComposer(core::ProviderContainer& container, Callbacks callbacks, int panelHeight, QWidget* parent)
    : QWidget(parent), m_container(container), m_callbacks(std::move(callbacks)), m_panelHeight(panelHeight) {
    setObjectName(QStringLiteral("commentComposer"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(px(6));
    auto* row = new QHBoxLayout();
    row->setSpacing(px(4));
    m_pill = new CommentComposerPill(this);
    m_pill->setMinimumHeight(px(44));
    auto* pillRow = new QHBoxLayout(m_pill);
    pillRow->setContentsMargins(0, 0, px(12), 0);
    pillRow->setSpacing(0);
    // The button, key and panel lambdas hold this guarded pointer, so one that runs after the
    // composer is gone does nothing.
    QPointer<CommentComposer> self(this);
    m_toggle = new ComposerSquareButton(QStringLiteral("emoji-smile"), [self] {
        if (self) self->togglePanel();
    }, m_pill);
    m_toggle->setObjectName(QStringLiteral("commentPanelToggle"));
    m_toggle->setToolTip(AppLang::t(QStringLiteral("Emoji, GIF e sticker")));
    MentionAutocompleteField::Options options;
    options.minLines = 1;
    options.maxLines = 6;
    options.placeholder = AppLang::t(QStringLiteral("Scrivi un commento..."));
    options.style = ui::TextStyle::of(14, 400, ClientColors::textPrimary());
    m_field = new MentionAutocompleteField(container, options, m_pill);
    m_field->setObjectName(QStringLiteral("commentField"));
    m_field->setKeyHook([self](QKeyEvent* e) { return self && self->handleKey(e); });
    // Remembered for handleKey, which must leave Enter to the field while the suggestions are
    // showing.
    connect(m_field, &MentionAutocompleteField::suggestionsVisibilityChanged, this, [this](bool shown) { m_mentionsOpen = shown; });
    connect(m_field, &MentionAutocompleteField::focusChanged, this, [this](bool focused) {
        static_cast<CommentComposerPill*>(m_pill)->setFocused(focused);
    });
    // Aligned at the bottom, the toggle stays beside the last line when the field grows to several
    // lines.
    pillRow->addWidget(m_toggle, 0, Qt::AlignBottom);
    pillRow->addWidget(m_field, 1, Qt::AlignVCenter);
    m_picture = new ComposerSquareButton(QStringLiteral("image"), [self] {
        if (self) platform::runDetached(self->pickImage());
    }, this);
    m_picture->setObjectName(QStringLiteral("commentPictureButton"));
    m_picture->setToolTip(AppLang::t(QStringLiteral("Foto")));
    m_send = new ComposerSquareButton(QStringLiteral("send"), [self] {
        if (self && self->m_callbacks.onSend) self->m_callbacks.onSend();
    }, this);
    m_send->setObjectName(QStringLiteral("commentSendButton"));
    m_send->setTint(AppColors::primary());
    m_send->setToolTip(AppLang::t(QStringLiteral("Invia")));
    row->addWidget(m_pill, 1, Qt::AlignBottom);
    row->addWidget(m_picture, 0, Qt::AlignBottom);
    row->addWidget(m_send, 0, Qt::AlignBottom);
    m_column->addLayout(row);
    // Comes last because it dereferences all three buttons.
    refreshButtons();
}

QString CommentComposer::text() const { return m_field->toPlainText(); }

// setPlainText leaves the cursor at the start; moving it to the end lets the user type on after a
// prefilled text such as a mention.
void CommentComposer::setText(const QString& text) {
    m_field->setPlainText(text);
    QTextCursor cursor = m_field->textCursor();
    cursor.movePosition(QTextCursor::End);
    m_field->setTextCursor(cursor);
}

void CommentComposer::clear() { m_field->clear(); }

void CommentComposer::setSending(bool sending) {
    if (sending == m_sending) return;
    m_sending = sending;
    refreshButtons();
}

// Read when a panel is created, so a panel already open keeps its height and the next one takes
// the new value.
void CommentComposer::setPanelHeight(int height) { m_panelHeight = height; }

QWidget* CommentComposer::sendButton() const { return m_send; }
QWidget* CommentComposer::pictureButton() const { return m_picture; }
QWidget* CommentComposer::panelToggle() const { return m_toggle; }

// While sending, all three buttons are inactive and the send button spins. While a picture is
// handed over only the picture button is inactive, with an hourglass; text can still be sent.
void CommentComposer::refreshButtons() {
    m_send->setBusy(m_sending);
    m_send->setActive(!m_sending);
    m_picture->setActive(!m_sending && !m_picking);
    m_picture->setIcon(m_picking ? QStringLiteral("hourglass-split") : QStringLiteral("image"));
    m_toggle->setActive(!m_sending);
    m_toggle->setTint(m_panel ? AppColors::primary() : ClientColors::textSecondary());
}

void CommentComposer::focusInput() { m_field->setFocus(Qt::OtherFocusReason); }

// Opening focuses the field first, then builds the panel on it. Closing goes through closePanel,
// which does not report, so onPanelToggled is called here.
void CommentComposer::togglePanel() {
    if (m_sending) return;
    Haptics::light();
    if (m_panel) {
        closePanel();
        if (m_callbacks.onPanelToggled) m_callbacks.onPanelToggled(false);
        focusInput();
        return;
    }
    focusInput();
    QPointer<CommentComposer> self(this);
    m_panel = new EmojiGifPanel(
        m_container, m_field,
        [self](const QString& url) {
            if (self) self->choseMedia(QStringLiteral("gif"), url);
        },
        [self](const QString& url) {
            if (self) self->choseMedia(QStringLiteral("sticker"), url);
        },
        m_panelHeight, this);
    m_panel->setObjectName(QStringLiteral("commentEmojiPanel"));
    m_column->addWidget(m_panel);
    refreshButtons();
    if (m_callbacks.onPanelToggled) m_callbacks.onPanelToggled(true);
}

// m_panel is cleared before refreshButtons, which reads it for the toggle's tint. The deletion is
// deferred because choseMedia gets here from the panel's own callback, and deleting the panel at
// once would destroy it while its code still runs.
void CommentComposer::closePanel() {
    if (!m_panel) return;
    EmojiGifPanel* panel = m_panel;
    m_panel = nullptr;
    m_column->removeWidget(panel);
    panel->hide();
    panel->deleteLater();
    refreshButtons();
}

// The panel is closed and reported before the choice is handed on, so the owner's onMedia already
// sees panelOpen() as false.
void CommentComposer::choseMedia(const QString& kind, const QString& url) {
    closePanel();
    if (m_callbacks.onPanelToggled) m_callbacks.onPanelToggled(false);
    if (m_callbacks.onMedia) m_callbacks.onMedia(kind, url);
}

QCoro::Task<void> CommentComposer::pickImage() {
    if (m_picking || m_sending) co_return;
    QPointer<CommentComposer> self(this);
    const std::optional<PickedMedia> picked = pickImageCompat(90, 1600.0);
    // The composer may have been destroyed while the picker was open, so self is tested before any
    // member is read.
    if (!picked || !self || !m_callbacks.onImage) co_return;
    // The hourglass covers the owner's onImage task, which starts after the choice, not the
    // choosing itself.
    m_picking = true;
    refreshButtons();
    std::exception_ptr failure;
    try {
        QCoro::Task<void> handing = m_callbacks.onImage(picked->bytes, picked->name);
        co_await std::move(handing);
    } catch (...) {
        // The failure is kept so that the flag and buttons are reset on both paths; it is rethrown
        // at the end for whoever runs the task.
        failure = std::current_exception();
    }
    if (self) {
        m_picking = false;
        refreshButtons();
    }
    if (failure) std::rethrow_exception(failure);
}

// The order of the tests decides. Open suggestions win over everything; then Shift or Alt inserts
// a line break; then a character being composed keeps its Enter. Control, Command and the keypad
// flag are not in the mask, so Ctrl+Enter goes on to send.
bool CommentComposer::handleKey(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter) return false;
    if (m_mentionsOpen) return false;
    if (event->modifiers() & (Qt::ShiftModifier | Qt::AltModifier)) {
        m_field->insertPlainText(QStringLiteral("\n"));
        event->accept();
        return true;
    }
    if (m_field->isComposing()) return false;
    event->accept();
    // A held Enter is swallowed, so it neither sends again nor adds lines.
    if (event->isAutoRepeat()) return true;
    // Blank text sends nothing, yet the key still counts as consumed; returning false would let
    // the field insert a new line.
    if (!m_sending && !text().trimmed().isEmpty() && m_callbacks.onSend) m_callbacks.onSend();
    return true;
}

// Draws nothing itself: the pill and the buttons paint their own shapes.
void CommentComposer::paintEvent(QPaintEvent*) {}
