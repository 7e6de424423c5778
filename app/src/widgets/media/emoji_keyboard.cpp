/*
 * Fills a scrolling grid with emoji from the recents, a category or a search, and types the tapped
 * one into the target input. selectCategory, setSearching and setQuery each change one piece of
 * state and end in refresh, which rebuilds the list for EmojiGridView. The grid knows only strings
 * and positions: onTap leads to type and noteRecent, while a hold or right click leads through
 * onHold to offerTones and chooseTone. Recents and tones are read from the prefs once, in the
 * constructor, and written back at each change.
 */
#include "widgets/media/emoji_keyboard.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/prefs.h"
#include "icons/icon_library.h"
#include "l10n/app_lang.h"
#include "utils/emoji_catalog.h"
#include "utils/emoji_image_cache.h"
#include "utils/emoji_text_style.h"
#include "widgets/app_menu.h"
#include "widgets/form_field.h"
#include "widgets/long_press.h"
#include "widgets/overlay_host.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTextEdit>
#include <QWheelEvent>
#include <cmath>

namespace {

constexpr double kEmojiCellEmoji = 26;
constexpr double kEmojiCellGap = 2;
constexpr double kEmojiSideInset = 8;
constexpr double kEmojiTopInset = 6;

// Indexed by category number, so the order must follow the categories of emoji_catalog; entry 0 is
// the recents page, which refresh fills from m_recent and not from the table.
const char* const kCategoryIcons[emoji_catalog::kCategoryCount] = {
    "clock-history", "emoji-smile", "bug", "cup-hot", "dribbble", "airplane", "lightbulb", "hash", "flag"};

// A category key of the bar: the icon, in the accent when selected.
class EmojiTab : public QWidget {
public:
    EmojiTab(int category, std::function<void()> onTap) : m_category(category), m_onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("emojiCategory"));
        setProperty("category", category);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(px(42));
    }
    void setSelected(bool on) {
        m_selected = on;
        update();
    }
    void tap() {
        if (m_onTap) m_onTap();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double s = pxF(20);
        IconLibrary::paintTinted(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s),
                                 IconLibrary::setIconPath(QString::fromLatin1(kCategoryIcons[m_category])),
                                 m_selected ? AppColors::primary() : ClientColors::fg(0.45));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) tap();
    }

private:
    int m_category;
    std::function<void()> m_onTap;
    bool m_selected = false;
};

// A key of the bottom bar.
class EmojiKey : public QWidget {
public:
    EmojiKey(const QString& icon, const QString& tip, std::function<void()> onTap) : m_icon(icon), m_onTap(std::move(onTap)) {
        setFixedSize(px(44), px(34));
        setCursor(Qt::PointingHandCursor);
        setToolTip(tip);
    }
    void setActive(bool on) {
        m_active = on;
        update();
    }
    void tap() {
        if (m_onTap) m_onTap();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double s = pxF(19);
        IconLibrary::paintTinted(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), IconLibrary::setIconPath(m_icon),
                                 m_active ? AppColors::primary() : ClientColors::fg(0.55));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) tap();
    }

private:
    QString m_icon;
    std::function<void()> m_onTap;
    bool m_active = false;
};

// Code points that modify or join their neighbours: the zero-width joiner, two variation
// selectors, the enclosing keycap, tag characters and the five skin tone modifiers. isDrawable
// skips them, so a font without separate glyphs for them does not lose whole sequences.
bool isInvisibleJoiner(uint cp) {
    return cp == 0x200D || cp == 0xFE0F || cp == 0xFE0E || cp == 0x20E3 || (cp >= 0xE0020 && cp <= 0xE007F) ||
           (cp >= 0x1F3FB && cp <= 0x1F3FF);
}

// The emoji of the table the font draws, by index (computed once).
const QList<bool>& drawableByIndex() {
    static const QList<bool> drawable = [] {
        QList<bool> out;
        out.reserve(emoji_catalog::count());
        for (int i = 0; i < emoji_catalog::count(); ++i) out.append(EmojiKeyboard::isDrawable(emoji_catalog::emojiAt(i)));
        return out;
    }();
    return drawable;
}

}  // namespace

// --- the grid -----------------------------------------------------------------------------

EmojiGridView::EmojiGridView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("emojiGrid"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Clearing m_pressed makes the release that ends a hold fail the comparison in
    // mouseReleaseEvent, so a hold does not also type the emoji.
    installLongPress(this, [this](QPoint global) {
        const int at = indexAt(mapFromGlobal(global));
        m_pressed = -1;
        update();
        if (at >= 0 && onHold) onHold(m_emoji.at(at), global);
    });
}

void EmojiGridView::setEmoji(QStringList emoji) {
    m_emoji = std::move(emoji);
    m_offset = 0;
    update();
}

// At least 1, because cellRect divides by m_perRow. A new column count changes the content height,
// so the offset is clamped again.
void EmojiGridView::setPerRow(int perRow) {
    if (perRow == m_perRow) return;
    m_perRow = std::max(1, perRow);
    setOffset(m_offset);
    update();
}

// Widget coordinates, already shifted by the scroll offset, so a cell can lie above or below the
// view. At scale 1, a width of 350 with 8 per row leaves 334 between the insets; minus 7 gaps of 2
// that is 320, or 40 per cell. Index 9 is row 1, column 1: x is 8 + 42 = 50, y is 6 + 42 = 48
// minus the offset.
QRect EmojiGridView::cellRect(int index) const {
    if (index < 0) return {};
    const double usable = width() - 2 * pxF(kEmojiSideInset);
    const double cell = (usable - (m_perRow - 1) * pxF(kEmojiCellGap)) / m_perRow;
    const double rowHeight = pxF(kEmojiCellEmoji + 14);
    const int row = index / m_perRow, col = index % m_perRow;
    return QRectF(pxF(kEmojiSideInset) + col * (cell + pxF(kEmojiCellGap)), pxF(kEmojiTopInset) + row * (rowHeight + pxF(kEmojiCellGap)) - m_offset, cell,
                  rowHeight)
        .toAlignedRect();
}

// Rounds the row count up and measures the last row by its first cell, which exists even in a
// partly filled row: 20 emoji at 8 per row give (20 + 7) / 8 = 3 rows, so index 16. m_offset is
// added back because cellRect subtracted it.
int EmojiGridView::contentHeight() const {
    if (m_emoji.isEmpty()) return 0;
    const int rows = int((m_emoji.size() + m_perRow - 1) / m_perRow);
    const QRect last = cellRect(int((rows - 1) * m_perRow));
    return last.bottom() + m_offset + px(kEmojiTopInset);
}

// The inner max gives an upper bound of 0 when the content is shorter than the view; std::clamp
// needs a bound not below 0.
void EmojiGridView::setOffset(int offset) {
    m_offset = std::clamp(offset, 0, std::max(0, contentHeight() - height()));
    update();
}

// Finds the row by its first cell, then compares the cells of that row only. Gaps, insets, the
// unused end of the last row and an empty list give -1, so callers must check before indexing
// m_emoji.
int EmojiGridView::indexAt(const QPoint& pos) const {
    for (int row = 0;; ++row) {
        const int first = row * m_perRow;
        if (first >= m_emoji.size()) return -1;
        const QRect r = cellRect(first);
        if (pos.y() < r.top()) return -1;
        if (pos.y() <= r.bottom()) {
            for (int i = first; i < std::min<int>(int(m_emoji.size()), first + m_perRow); ++i)
                if (cellRect(i).contains(pos)) return i;
            return -1;
        }
    }
}

void EmojiGridView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    for (int i = 0; i < m_emoji.size(); ++i) {
        const QRect r = cellRect(i);
        if (r.bottom() < 0) {
            // Jumps to the last index of the hidden row; the loop's increment then lands on the
            // next row. With 8 per row, i = 0 becomes 7 and then 8.
            i += m_perRow - 1 - (i % m_perRow);
            continue;
        }
        if (r.top() > height()) break;
        if (i == m_pressed) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(ClientColors::fg(0.08));
            p.drawRoundedRect(QRectF(r), pxF(8), pxF(8));
        }
        // From the shared emoji pictures: each drawn once per size and pixel ratio.
        emoji_images::drawCentered(p, QRectF(r).translated(0.5, 0.5), m_emoji.at(i), px(kEmojiCellEmoji));
    }
}

void EmojiGridView::mousePressEvent(QMouseEvent* event) {
    m_pressed = indexAt(event->position().toPoint());
    if (event->button() == Qt::RightButton && m_pressed >= 0) {
        const QString e = m_emoji.at(m_pressed);
        m_pressed = -1;
        update();
        if (onHold) onHold(e, event->globalPosition().toPoint());
        return;
    }
    update();
}

// A tap counts only if press and release hit the same cell. m_pressed is taken and reset before
// onTap, because typing may replace the list through noteRecent and refresh.
void EmojiGridView::mouseReleaseEvent(QMouseEvent* event) {
    const int at = indexAt(event->position().toPoint());
    const int pressed = m_pressed;
    m_pressed = -1;
    update();
    if (event->button() != Qt::LeftButton) return;
    if (at >= 0 && at == pressed && onTap) onTap(m_emoji.at(at));
}

void EmojiGridView::wheelEvent(QWheelEvent* event) {
    // Qt reports 120 for one notch of a usual wheel, so a notch scrolls 60 pixels; turning up is
    // positive and lowers the offset.
    setOffset(m_offset - event->angleDelta().y() / 2);
    event->accept();
}

void EmojiGridView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    setOffset(m_offset);
}

// --- the keyboard -------------------------------------------------------------------------

bool EmojiKeyboard::isDrawable(const QString& emoji) {
    if (!hasEmojiFont()) return true;  // nothing to test against: the drawn mark stands in
    static const QFontMetrics metrics(emojiTextStyle(kEmojiCellEmoji));
    // Each remaining code point must be in the font. A keycap made of 1, U+FE0F and U+20E3 is thus
    // judged by the digit alone.
    for (const uint cp : emoji.toUcs4())
        if (!isInvisibleJoiner(cp) && !metrics.inFontUcs4(cp)) return false;
    return true;
}

// One column per 42 logical pixels, kept between 8 and 16: 300 gives 7 and becomes 8, 500 gives
// 11, 800 gives 19 and becomes 16.
int EmojiKeyboard::perRow(int logicalWidth) { return std::clamp(logicalWidth / 42, 8, 16); }

EmojiKeyboard::EmojiKeyboard(QWidget* target, std::shared_ptr<core::Prefs> prefs, QWidget* parent)
    : QWidget(parent), m_target(target), m_prefs(std::move(prefs)) {
    setObjectName(QStringLiteral("emojiKeyboard"));
    if (m_prefs) {
        // A missing or malformed value parses to an empty array. Entries that are not text, empty
        // ones and those beyond kMaxRecent are dropped.
        const QJsonArray recent = QJsonDocument::fromJson(m_prefs->getString(kRecentKey).value_or(QString()).toUtf8()).array();
        for (const QJsonValue& v : recent)
            if (v.isString() && !v.toString().isEmpty() && m_recent.size() < kMaxRecent) m_recent.append(v.toString());
        const QJsonObject tones = QJsonDocument::fromJson(m_prefs->getString(kTonesKey).value_or(QString()).toUtf8()).object();
        for (auto it = tones.begin(); it != tones.end(); ++it)
            if (it.value().isDouble()) m_tones.insert(it.key(), std::clamp(it.value().toInt(), 0, 5));
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new QWidget();
    m_bar->setObjectName(QStringLiteral("emojiCategoryBar"));
    auto* bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(px(4), 0, px(4), 0);
    bar->setSpacing(0);
    for (int c = 0; c < emoji_catalog::kCategoryCount; ++c) {
        auto* tab = new EmojiTab(c, [this, c] { selectCategory(c); });
        m_tabs.append(tab);
        bar->addWidget(tab, 1);
    }
    column->addWidget(m_bar);
    m_searchRow = new QWidget();
    auto* sr = new QHBoxLayout(m_searchRow);
    sr->setContentsMargins(px(10), px(4), px(10), px(4));
    FormFieldLook look;
    look.padY = 7;
    m_search = formField(AppLang::t(QStringLiteral("Cerca")), QString(), look);
    m_search->setObjectName(QStringLiteral("emojiSearch"));
    column->addWidget(m_searchRow);
    m_body = new QStackedWidget();
    m_grid = new EmojiGridView();
    m_grid->onTap = [this](const QString& e) { type(e); };
    m_grid->onHold = [this](const QString& e, const QPoint& at) { offerTones(e, at); };
    auto* empty = new QLabel(AppLang::t(QStringLiteral("Nessun emoji recente")));
    empty->setObjectName(QStringLiteral("emojiNoRecent"));
    empty->setAlignment(Qt::AlignCenter);
    QFont ef = empty->font();
    ef.setPixelSize(px(13));
    empty->setFont(ef);
    QPalette ep = empty->palette();
    ep.setColor(QPalette::WindowText, ClientColors::textSecondary());
    empty->setPalette(ep);
    m_emptyRecent = empty;
    m_body->addWidget(m_grid);
    m_body->addWidget(empty);
    column->addWidget(m_body, 1);
    auto* bottom = new QWidget();
    bottom->setObjectName(QStringLiteral("emojiBottomBar"));
    auto* bl = new QHBoxLayout(bottom);
    bl->setContentsMargins(px(6), 0, px(6), px(2));
    auto* searchKey = new EmojiKey(QStringLiteral("search"), AppLang::t(QStringLiteral("Cerca")), [this] { setSearching(!m_searching); });
    searchKey->setObjectName(QStringLiteral("emojiSearchKey"));
    bl->addWidget(searchKey);
    bl->addStretch(1);
    auto* back = new EmojiKey(QStringLiteral("backspace"), QStringLiteral("⌫"), [this] { backspace(); });
    back->setObjectName(QStringLiteral("emojiBackspace"));
    bl->addWidget(back);
    column->addWidget(bottom);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& t) { setQuery(t); });
    sr->addWidget(m_search);
    m_searchRow->hide();
    // Must come after the widgets are made: refresh, reached from here, uses the grid, the stacked
    // body and the label for empty recents.
    selectCategory(0);
}

EmojiKeyboard::~EmojiKeyboard() = default;

void EmojiKeyboard::selectCategory(int category) {
    m_category = std::clamp(category, 0, emoji_catalog::kCategoryCount - 1);
    for (int i = 0; i < m_tabs.size(); ++i) static_cast<EmojiTab*>(m_tabs.at(i))->setSelected(i == m_category && !m_searching);
    refresh();
}

// The search row replaces the category bar. m_category is not touched, so closing the search
// returns to the page that was open.
void EmojiKeyboard::setSearching(bool on) {
    m_searching = on;
    m_searchRow->setVisible(on);
    m_bar->setVisible(!on);
    if (on) {
        m_search->setFocus();
    } else {
        // Clearing would otherwise emit textChanged and run setQuery, giving a second refresh;
        // m_query is therefore cleared by hand.
        const QSignalBlocker block(m_search);
        m_search->clear();
        m_query.clear();
    }
    refresh();
}

void EmojiKeyboard::setQuery(const QString& text) {
    m_query = text;
    refresh();
}

QStringList EmojiKeyboard::shownEmoji() const { return m_grid->emoji(); }

void EmojiKeyboard::refresh() {
    QStringList shown;
    const QList<bool>& drawable = drawableByIndex();
    // Shared by search and categories: drops indexes outside the table and emoji that fail
    // isDrawable, and applies the remembered tone.
    const auto add = [&](int index) {
        if (index >= 0 && index < drawable.size() && drawable.at(index))
            shown.append(emoji_catalog::withSkinTone(emoji_catalog::emojiAt(index), toneOf(emoji_catalog::emojiAt(index))));
    };
    if (m_searching) {
        for (const int i : emoji_catalog::search(m_query)) add(i);
    } else if (m_category == 0) {
        // Recents hold the string as typed, tone included, so none is applied here. Those read
        // from the prefs need not be in the table, hence the test on the string.
        for (const QString& e : std::as_const(m_recent))
            if (isDrawable(e)) shown.append(e);
    } else {
        for (const int i : emoji_catalog::indicesOf(emoji_catalog::Category(m_category))) add(i);
    }
    m_grid->setEmoji(shown);
    const bool noRecent = !m_searching && m_category == 0 && shown.isEmpty();
    m_body->setCurrentWidget(noRecent ? m_emptyRecent : static_cast<QWidget*>(m_grid));
}

// Inserts at the cursor, replacing a selection. QPlainTextEdit does not derive from QTextEdit and
// so needs its own branch. With no target, or one of another type, nothing is inserted but the
// emoji still becomes a recent.
void EmojiKeyboard::type(const QString& emoji) {
    if (emoji.isEmpty()) return;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(m_target.data())) {
        plain->textCursor().insertText(emoji);
        plain->ensureCursorVisible();
    } else if (auto* rich = qobject_cast<QTextEdit*>(m_target.data())) {
        rich->textCursor().insertText(emoji);
    } else if (auto* line = qobject_cast<QLineEdit*>(m_target.data())) {
        line->insert(emoji);
    }
    noteRecent(emoji);
}

// Removes the selection if there is one, else the character before the cursor. At the start of the
// text the cursor cannot move, the selection stays empty and nothing is removed.
void EmojiKeyboard::backspace() {
    if (auto* plain = qobject_cast<QPlainTextEdit*>(m_target.data())) {
        QTextCursor c = plain->textCursor();
        if (!c.hasSelection()) c.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        plain->setTextCursor(c);
    } else if (auto* rich = qobject_cast<QTextEdit*>(m_target.data())) {
        QTextCursor c = rich->textCursor();
        if (!c.hasSelection()) c.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    } else if (auto* line = qobject_cast<QLineEdit*>(m_target.data())) {
        line->backspace();
    }
}

// Moves the emoji to the front without duplicates; toned and plain forms are different strings and
// so separate entries. emoji must not be a reference into m_recent, since removeAll would destroy
// it before prepend reads it. The refresh comes last because it replaces the grid's list, where a
// tapped string comes from.
void EmojiKeyboard::noteRecent(const QString& emoji) {
    m_recent.removeAll(emoji);
    m_recent.prepend(emoji);
    while (m_recent.size() > kMaxRecent) m_recent.removeLast();
    if (m_prefs) {
        m_prefs->setString(kRecentKey,
                           QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(m_recent)).toJson(QJsonDocument::Compact)));
    }
    // The recent page follows at once; the others keep their place.
    if (!m_searching && m_category == 0) refresh();
}

// Looks the tone up under the table's own entry, the same key chooseTone writes. Emoji outside the
// table, those that take no tone and those without a choice yet give 0.
int EmojiKeyboard::toneOf(const QString& emoji) const {
    const int at = emoji_catalog::indexOf(emoji);
    if (at < 0 || !emoji_catalog::takesSkinTone(at)) return 0;
    return m_tones.value(emoji_catalog::emojiAt(at), 0);
}

// The tone must be in m_tones before the last refresh, which rebuilds the page with it; type alone
// refreshes only the recents page.
void EmojiKeyboard::chooseTone(const QString& emoji, int tone) {
    const int at = emoji_catalog::indexOf(emoji);
    if (at < 0 || !emoji_catalog::takesSkinTone(at)) return;
    const QString base = emoji_catalog::emojiAt(at);
    m_tones.insert(base, std::clamp(tone, 0, 5));
    saveTones();
    type(emoji_catalog::withSkinTone(base, tone));
    refresh();
}

void EmojiKeyboard::saveTones() {
    if (!m_prefs) return;
    QJsonObject tones;
    for (auto it = m_tones.cbegin(); it != m_tones.cend(); ++it) tones.insert(it.key(), it.value());
    m_prefs->setString(kTonesKey, QString::fromUtf8(QJsonDocument(tones).toJson(QJsonDocument::Compact)));
}

void EmojiKeyboard::offerTones(const QString& emoji, const QPoint& globalPos) {
    const int at = emoji_catalog::indexOf(emoji);
    if (at < 0 || !emoji_catalog::takesSkinTone(at)) return;
    const QString base = emoji_catalog::emojiAt(at);
    QList<AppMenuEntry> entries;
    for (int tone = 0; tone <= 5; ++tone) {
        AppMenuEntry e;
        e.value = tone;
        e.height = 44;
        const QString shown = emoji_catalog::withSkinTone(base, tone);
        e.build = [shown] {
            auto* label = new QLabel(shown);
            label->setFont(emojiTextStyle(24));
            return static_cast<QWidget*>(label);
        };
        entries.append(e);
    }
    QPointer<EmojiKeyboard> self(this);
    OverlayHost* host = OverlayHost::of(this);
    const QPoint local = host ? host->area()->mapFromGlobal(globalPos) : mapFromGlobal(globalPos);
    const QRect position(local, QSize(px(80), 0));
    AppMenuConstraints limits;
    limits.minWidth = px(72);
    limits.maxWidth = px(90);
    // Everything is passed as a parameter, since parameters are copied into the coroutine frame
    // while captures would die with this temporary lambda. The returned task is dropped; a QCoro
    // coroutine runs on without it. self is a QPointer because the keyboard may be deleted while
    // the menu is open.
    [](QPointer<EmojiKeyboard> self, QList<AppMenuEntry> entries, QRect position, AppMenuConstraints limits,
       QString base) -> QCoro::Task<void> {
        if (!self) co_return;
        const std::optional<QVariant> tone = co_await showAppMenu(self, entries, position, limits);
        if (!self || !tone) co_return;
        self->chooseTone(base, tone->toInt());
    }(self, entries, position, limits, base);
}

void EmojiKeyboard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Dividing by pxF(1) turns the width back into logical pixels, which perRow expects.
    m_grid->setPerRow(perRow(int(width() / pxF(1))));
}
