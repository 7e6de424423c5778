/*
 * Grows a plain-text editor with its content and offers user suggestions while an "@handle" is
 * being typed before the caret. Text, caret and selection signals lead to one handler, which looks
 * for a mention, waits out a debounce, searches through the client service and fills a panel in
 * the window's overlay. Tapping a row replaces the typed handle with the chosen username. The
 * current mention is the shared state: showing the panel needs it and hiding the panel clears it,
 * so code that applies a suggestion must copy it first. Dead keys are composed by hand, across two
 * key presses.
 */
#include "widgets/community/mention_autocomplete_field.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/provider_container.h"
#include "models/community_posts.h"
#include "platform/crash_reporting.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "widgets/app_switch.h"
#include "widgets/network_image.h"
#include "widgets/overlay_host.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

using L1 = QLatin1StringView;

// ASCII letters, digits and underscore only: an accented letter or a space ends a handle. The dot
// is left out because findActiveMention has position rules for it.
bool mentionHandleChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

// The combining mark and the standalone accent of a dead key (none for the others).
struct DeadAccent {
    char16_t combining;
    char16_t spacing;
};
// An empty result means an ordinary key, which keyPressEvent then passes on to the hook and the
// editor.
std::optional<DeadAccent> deadAccentOf(int key) {
    switch (key) {
    case Qt::Key_Dead_Grave: return DeadAccent{0x0300, u'`'};
    case Qt::Key_Dead_Acute: return DeadAccent{0x0301, 0x00B4};
    case Qt::Key_Dead_Circumflex: return DeadAccent{0x0302, u'^'};
    case Qt::Key_Dead_Tilde: return DeadAccent{0x0303, u'~'};
    case Qt::Key_Dead_Diaeresis: return DeadAccent{0x0308, 0x00A8};
    default: return std::nullopt;
    }
}

// The way back from combining to standalone accent, so that just the mark has to be stored between
// key presses. The default covers the diaeresis, the fifth mark deadAccentOf can give; a new
// accent there needs a case here too.
char16_t spacingOf(QChar combining) {
    switch (combining.unicode()) {
    case 0x0300: return u'`';
    case 0x0301: return 0x00B4;
    case 0x0302: return u'^';
    case 0x0303: return u'~';
    default: return 0x00A8;
    }
}

}  // namespace

// --- the suggestion panel -----------------------------------------------------

// One suggested user: avatar, "@username" and the gym.
class MentionSuggestionRow final : public QWidget {
public:
    MentionSuggestionRow(const QJsonObject& user, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), m_onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("mentionSuggestion"));
        setProperty("username", posts::text(user, L1("username")));
        setCursor(Qt::PointingHandCursor);
        // Taking focus on a click would blur the field, whose focusOutEvent closes the panel
        // before the tap is delivered.
        setFocusPolicy(Qt::NoFocus);
        // Repaints the row when the pointer enters or leaves, which paintEvent needs for its hover
        // tint.
        setAttribute(Qt::WA_Hover);
        const QString username = posts::text(user, L1("username"));
        auto* letter = ui::text(username.isEmpty() ? QStringLiteral("?") : username.left(1).toUpper(),
                                ui::TextStyle::of(11, 800, ClientColors::textSecondary()));
        letter->setAlignment(Qt::AlignCenter);
        const QString picture = posts::text(user, L1("profile_picture"));
        auto* avatar = new NetAvatar(picture.isEmpty() ? std::nullopt : std::optional<QString>(picture), 14,
                                     NetImageSize::avatarSm, ClientColors::fg(0.08), letter);
        avatar->setFixedSize(px(28), px(28));
        auto* name = ui::text(QLatin1Char('@') + username, ui::TextStyle::of(13, 700, ClientColors::textPrimary()));
        name->setObjectName(QStringLiteral("mentionSuggestionName"));
        auto* texts = ui::vbox({ui::stretch(), name});
        const QString gym = posts::text(user, L1("gym_name"));
        if (!gym.isEmpty()) {
            auto* line = ui::text(gym, ui::TextStyle::of(11, 500, ClientColors::textSecondary()));
            ui::add(texts, {ui::gap(1), line});
        }
        ui::add(texts, {ui::stretch()});
        auto* row = ui::hbox({avatar, ui::gap(10), texts, ui::stretch()});
        ui::padding(row, 12, 6, 12, 6);
        setLayout(row);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!underMouse()) return;
        QPainter p(this);
        p.fillRect(rect(), ClientColors::fg(0.05));
    }
    // The tap counts on release inside the row, so dragging off before letting go cancels it. The
    // callback may close the panel that holds this row, so nothing here touches the row
    // afterwards.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->pos()) && m_onTap) m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// The list's frame, kept for as long as a mention is open while its content is swapped on each
// update. It holds no search state: the field passes in users, loading flag and callback.
class MentionSuggestionPanel final : public QWidget {
public:
    explicit MentionSuggestionPanel(QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("mentionSuggestionPanel"));
        setFocusPolicy(Qt::NoFocus);
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(px(1), px(6), px(1), px(6));
        m_scroll = new QScrollArea(this);
        m_scroll->setWidgetResizable(true);
        m_scroll->setFocusPolicy(Qt::NoFocus);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        outer->addWidget(m_scroll);
    }
    // Rebuilds the whole content, and hides QWidget::show() for this class without making the
    // widget visible. Users win over the loading flag: earlier rows stay up during a new search,
    // and the spinner appears just when there are none.
    void show(const QList<QJsonObject>& users, bool loading, const std::function<void(const QJsonObject&)>& apply) {
        auto* content = new QWidget();
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        if (users.isEmpty() && loading) {
            column->addWidget(new KitSpinner(18, AppColors::primary(), 2), 0, Qt::AlignCenter);
        } else if (users.isEmpty()) {
            auto* hint = ui::text(QStringLiteral("Continua a digitare per cercare utenti"),
                                  ui::TextStyle::of(12, 500, ClientColors::textSecondary()));
            hint->setObjectName(QStringLiteral("mentionSuggestionHint"));
            hint->setContentsMargins(px(12), px(6), px(12), px(6));
            column->addWidget(hint);
        } else {
            // Each row captures its own copy of the user, so a tap doesn't depend on the caller's
            // list still existing.
            for (const QJsonObject& user : users) column->addWidget(new MentionSuggestionRow(user, [apply, user] { apply(user); }, nullptr));
        }
        // QScrollArea takes ownership of the new content and deletes the old one.
        m_scroll->setWidget(content);
        ui::clearScrollArea(m_scroll);
        // Measured here because wantedHeight() is read later, when the overlay places the panel.
        m_contentHeight = content->sizeHint().height();
    }
    // Content plus the layout's top and bottom margins, capped so that longer lists scroll. With
    // px(n) equal to n, 100 of content gives 114, while 400 gives 240.
    int wantedHeight() const { return std::min(px(240), m_contentHeight + px(12) + 2); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in on each side, so the one-pixel outline falls wholly inside the widget
        // and isn't clipped.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(ClientColors::fg(0.12), 1));
        p.setBrush(ClientColors::surface());
        p.drawRoundedRect(box, px(12), px(12));
    }

private:
    QScrollArea* m_scroll = nullptr;
    int m_contentHeight = 0;
};

// --- the field ----------------------------------------------------------------------

MentionAutocompleteField::MentionAutocompleteField(core::ProviderContainer& container, Options options, QWidget* parent)
    : QPlainTextEdit(parent), m_container(container), m_options(std::move(options)) {
    setObjectName(QStringLiteral("mentionAutocompleteField"));
    setPlaceholderText(m_options.placeholder);
    setFont(m_options.style.font());
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    const QColor ink = m_options.style.color.isValid() ? m_options.style.color : ClientColors::textPrimary();
    // HexArgb keeps the colour's alpha, which the plain hex form would drop.
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; border: none; color: %1; }")
                      .arg(ink.name(QColor::HexArgb)));
    QPalette pal = palette();
    pal.setColor(QPalette::PlaceholderText, ClientColors::textTertiary());
    setPalette(pal);
    document()->setDocumentMargin(px(2));
    // With a fixed vertical policy the layout follows sizeHint(), so the height changes when
    // updateGeometry() announces a new hint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_debounce = m_container.clock().createTimer(this);
    m_debounce->setSingleShot(true);
    // The query is read when the timer fires, so a burst of typing searches for its last text.
    connect(m_debounce, &core::ClockTimer::timeout, this, [this] { platform::runDetached(fetchSuggestions(m_pendingQuery)); });
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        updateGeometry();
        onTextOrCaretChanged();
    });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { onTextOrCaretChanged(); });
    connect(this, &QPlainTextEdit::selectionChanged, this, [this] { onTextOrCaretChanged(); });
}

// Unlike hidePanel(), this emits no visibility signal while the field is being destroyed.
MentionAutocompleteField::~MentionAutocompleteField() {
    // The panel lives in the window's overlay: it goes with the field.
    if (QWidget* panel = m_panel.data()) {
        OverlayHost* host = window() ? OverlayHost::of(this) : nullptr;
        if (host && host->contains(panel)) {
            host->remove(panel);
        } else {
            delete panel;
        }
    }
}

bool MentionAutocompleteField::suggestionsShown() const { return !m_panel.isNull(); }

// Walks back from the caret to the nearest "@" and returns the range from it to the caret. "hi
// @de" with the caret at 6 gives {3, 6}; a caret right after "@" gives an empty handle, still a
// mention. Text after the caret isn't looked at.
std::optional<MentionAutocompleteField::ActiveMention> MentionAutocompleteField::findActiveMention(const QString& text,
                                                                                                   int caret) {
    if (caret <= 0 || caret > text.size()) return std::nullopt;
    // Usernames hold dots too, never first nor two in a row ("@demo." is a name being typed).
    for (int i = caret - 1; i >= 0; --i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('@')) {
            // An "@" right after a handle character or another "@" is no mention, which keeps
            // addresses such as "a@b" from opening the panel.
            if (i > 0 && (mentionHandleChar(text.at(i - 1)) || text.at(i - 1) == QLatin1Char('@'))) return std::nullopt;
            if (caret - i - 1 > kMaxHandleLength) return std::nullopt;
            if (i + 1 < caret && text.at(i + 1) == QLatin1Char('.')) return std::nullopt;
            return ActiveMention{i, caret};
        }
        if (c == QLatin1Char('.')) {
            if (i + 1 < caret && text.at(i + 1) == QLatin1Char('.')) return std::nullopt;
            continue;
        }
        if (!mentionHandleChar(c)) return std::nullopt;
    }
    return std::nullopt;
}

QWidget* MentionAutocompleteField::suggestionPanel() const { return m_panel.data(); }

// Counts wrapped lines, not paragraphs. A block without a layout, or not yet laid out, counts as
// one, so the result is at least 1.
int MentionAutocompleteField::lineCount() const {
    int lines = 0;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        lines += std::max(1, b.layout() ? b.layout()->lineCount() : 1);
    return std::max(1, lines);
}

int MentionAutocompleteField::wantedHeight() const {
    const QFontMetricsF fm(font());
    int lines = std::max(lineCount(), m_options.minLines);
    // The cap comes after the minimum, so it wins if the two conflict; zero or less means no cap.
    // Six lines with a maximum of 4 give a height for 4, and the rest scrolls.
    if (m_options.maxLines > 0) lines = std::min(lines, m_options.maxLines);
    return int(std::ceil(lines * fm.lineSpacing() + 2 * document()->documentMargin())) + px(4);
}

QSize MentionAutocompleteField::sizeHint() const { return {px(200), wantedHeight()}; }
QSize MentionAutocompleteField::minimumSizeHint() const { return {px(60), wantedHeight()}; }

// One edit can bring several signals, so this may run more than once for a keystroke; each run
// restarts the debounce. A selection counts as no mention.
void MentionAutocompleteField::onTextOrCaretChanged() {
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) {
        if (const std::optional<ActiveMention> mention = findActiveMention(toPlainText(), cursor.position())) {
            m_mention = mention;
            // Skips the "@" itself: {3, 6} in "hi @de" reads 2 characters from position 4, "de".
            scheduleSearch(toPlainText().mid(mention->start + 1, mention->end - mention->start - 1));
            return;
        }
    }
    hidePanel();
}

// Three cases by length: an empty handle drops old results and shows the hint, one character shows
// what is already held without searching, and two or more start the delayed search.
void MentionAutocompleteField::scheduleSearch(const QString& query) {
    m_debounce->stop();
    if (query.isEmpty()) {
        m_suggestions.clear();
        m_loading = false;
        showOrUpdatePanel();
        return;
    }
    if (query.size() == 1) {
        showOrUpdatePanel();
        return;
    }
    m_pendingQuery = query;
    m_debounce->start(kSearchDelayMs);
}

// The query is taken by value because the coroutine outlives the call that started it, and
// m_pendingQuery can change while it waits.
QCoro::Task<void> MentionAutocompleteField::fetchSuggestions(QString query) {
    // Retyping the same handle reuses the list. An empty list doesn't count as a result to reuse,
    // so that query is searched again.
    if (query == m_lastQuery && !m_suggestions.isEmpty()) {
        showOrUpdatePanel();
        co_return;
    }
    // The field can be destroyed during the wait; no member may be touched after it until this
    // pointer is checked.
    QPointer<MentionAutocompleteField> self(this);
    m_loading = true;
    showOrUpdatePanel();
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    QList<QJsonObject> found;
    bool failed = false;
    try {
        QCoro::Task<QList<QJsonObject>> searching = service->searchUsers(query);
        found = co_await std::move(searching);
    } catch (...) {
        failed = true;
    }
    if (!self) co_return;
    m_loading = false;
    if (failed) {
        m_suggestions.clear();
        hidePanel();
        co_return;
    }
    m_lastQuery = query;
    QList<QJsonObject> shown;
    for (const QJsonObject& user : std::as_const(found)) {
        // Blocked users are skipped before counting, so they don't use up places in the capped
        // list.
        if (posts::flag(user, L1("is_blocked_by_me"))) continue;
        shown.append(user);
        if (shown.size() == kMaxSuggestions) break;
    }
    m_suggestions = shown;
    showOrUpdatePanel();
}

// Opens the panel or refreshes the open one. It can run after a delayed search, so mention and
// focus are tested again: if either is gone, the panel closes instead.
void MentionAutocompleteField::showOrUpdatePanel() {
    if (!m_mention || !hasFocus()) {
        hidePanel();
        return;
    }
    OverlayHost* host = OverlayHost::of(this);
    if (!host || !host->isMounted()) return;
    const bool opening = !m_panel;
    if (opening) {
        m_panel = new MentionSuggestionPanel();
        QPointer<MentionAutocompleteField> self(this);
        OverlayEntryOptions options;
        options.placement = [self](const QRect& area, QWidget* entry) -> QRect {
            auto* panel = static_cast<MentionSuggestionPanel*>(entry);
            // The host may ask for a position when the field is hidden or gone; an empty rectangle
            // then leaves nothing to see.
            if (!self || !self->isVisible()) return QRect(area.topLeft(), QSize(0, 0));
            OverlayHost* h = OverlayHost::of(self);
            const QPoint below = self->mapTo(self->window(), QPoint(0, self->height() + px(4)));
            QPoint inHost = h ? h->mapFrom(self->window(), below) : below;
            const int width = self->width() > 0 ? self->width() : px(280);
            // Moves from below the field to above it with the same gap. With px(n) equal to n, a
            // field at 500 of height 40 gives 544 below; a panel of 200 goes to 544 - 40 - 8 - 200
            // = 296 and ends at 496, 4 above the field.
            const int height = panel->wantedHeight();
            // A field near the bottom (a composer pinned there) gets the panel above it.
            if (inHost.y() + height > area.bottom() + 1) inHost.setY(inHost.y() - self->height() - px(8) - height);
            return QRect(inHost, QSize(width, height));
        };
        host->insert(m_panel, options);
    }
    QPointer<MentionAutocompleteField> self(this);
    static_cast<MentionSuggestionPanel*>(m_panel.data())->show(m_suggestions, m_loading, [self](const QJsonObject& user) {
        if (self) self->applySuggestion(user);
    });
    // Runs after the content is replaced, because placement reads the new wanted height.
    host->relayout();
    if (opening) Q_EMIT suggestionsVisibilityChanged(true);
}

// Ends the mention even when no panel is open. Repeated calls are harmless: the signal goes out
// just when there was a panel to close.
void MentionAutocompleteField::hidePanel() {
    m_mention.reset();
    if (!m_panel) return;
    QWidget* panel = m_panel.data();
    // Cleared before the removal, so a call that comes back in meanwhile finds no panel to close
    // twice.
    m_panel = nullptr;
    if (OverlayHost* host = OverlayHost::of(this); host && host->contains(panel)) {
        host->remove(panel);
    } else {
        // Deferred, since the call may come from a row's own mouse handler inside this panel.
        panel->deleteLater();
    }
    Q_EMIT suggestionsVisibilityChanged(false);
}

void MentionAutocompleteField::applySuggestion(const QJsonObject& user) {
    if (!m_mention) return;
    const QString username = posts::text(user, L1("username")).toLower();
    if (username.isEmpty()) return;
    // A copy, because hidePanel() below resets m_mention.
    const ActiveMention mention = *m_mention;
    const QString inserted = QLatin1Char('@') + username + QLatin1Char(' ');
    hidePanel();
    QTextCursor cursor = textCursor();
    // Selects from "@" to the caret and replaces it. In "ciao @de" the range {5, 8} becomes "@demo
    // " and the caret lands at 5 + 6 = 11, after the space.
    cursor.setPosition(mention.start);
    cursor.setPosition(mention.end, QTextCursor::KeepAnchor);
    cursor.insertText(inserted);
    cursor.setPosition(mention.start + int(inserted.size()));
    setTextCursor(cursor);
    // The edit fires the change handlers, which may have set a mention again.
    hidePanel();
}

// Finishes an accent begun by an earlier dead key; returns true when the key is used up. Escape
// drops the accent.
bool MentionAutocompleteField::handleDeadKey(QKeyEvent* event) {
    if (m_deadAccent.isNull()) return false;
    const int key = event->key();
    // Modifiers leave the accent waiting, so Shift can be pressed for a capital letter.
    if (key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Control || key == Qt::Key_Meta ||
        key == Qt::Key_AltGr)
        return false;
    const QChar mark = m_deadAccent;
    m_deadAccent = QChar();
    event->accept();
    if (key == Qt::Key_Escape) return true;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter confirms the accent alone.
        insertPlainText(QString(QChar(spacingOf(mark))));
        return true;
    }
    const QString typed = event->text();
    if (typed.isEmpty()) return true;
    // Composition to one character decides the result: "e" with the acute mark gives "é", while
    // "x" has no such form and comes out as the standalone accent followed by "x".
    const QString composed = QString(typed + mark).normalized(QString::NormalizationForm_C);
    insertPlainText(composed.size() == 1 ? composed : QString(QChar(spacingOf(mark))) + typed);
    return true;
}

void MentionAutocompleteField::keyPressEvent(QKeyEvent* event) {
    // Dead keys are stored and not shown, and don't reach the hook. A second one replaces the
    // accent that was waiting.
    if (const std::optional<DeadAccent> accent = deadAccentOf(event->key())) {
        m_deadAccent = QChar(accent->combining);
        event->accept();
        return;
    }
    // The hook sees every other key first (it leaves Enter alone while a character is composed).
    if (m_keyHook && m_keyHook(event)) return;
    if (handleDeadKey(event)) return;
    QPlainTextEdit::keyPressEvent(event);
}

void MentionAutocompleteField::inputMethodEvent(QInputMethodEvent* event) {
    // Set before the base class handles the event, so handlers fired by its edit see the current
    // state. An empty preedit means composition has ended.
    m_imeComposing = !event->preeditString().isEmpty();
    QPlainTextEdit::inputMethodEvent(event);
}

// Data without text, such as a bare image, inserts nothing.
void MentionAutocompleteField::insertFromMimeData(const QMimeData* source) {
    // Pasted text comes in plain, whatever markup came with it.
    if (source && source->hasText()) insertPlainText(source->text());
}

void MentionAutocompleteField::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    Q_EMIT focusChanged(true);
}

void MentionAutocompleteField::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    hidePanel();
    Q_EMIT focusChanged(false);
}

// The panel is placed in the overlay, not inside the field, so it has to be laid out again to
// follow the field's size.
void MentionAutocompleteField::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    if (m_panel)
        if (OverlayHost* host = OverlayHost::of(this)) host->relayout();
}

void MentionAutocompleteField::moveEvent(QMoveEvent* event) {
    QPlainTextEdit::moveEvent(event);
    if (m_panel)
        if (OverlayHost* host = OverlayHost::of(this)) host->relayout();
}
