#pragma once
// The emoji keyboard bound to a text input (a QPlainTextEdit, QTextEdit or
// QLineEdit): the category bar (recent, smileys, animals, food,
// activities, places, objects, symbols, flags), the grid of the category
// and a bottom bar with the search key and backspace. A tap types the emoji
// at the input's cursor (with the tone last chosen for it); a long press or
// a secondary click on an emoji that takes a skin tone offers the six
// forms. Up to 28 recent emoji are kept in the preferences and shown first;
// emoji the emoji font cannot draw are left out. The search matches the
// Italian and English names and keywords (utils/emoji_catalog).
//
// The grid is painted: only the rows in view are drawn, each emoji once per
// size into a pixmap.

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

namespace core {
class Prefs;
}
class QLineEdit;
class QStackedWidget;
class EmojiGridView;

class EmojiKeyboard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxRecent = 28;
    static inline const QString kRecentKey = QStringLiteral("emoji_recent_v1");
    static inline const QString kTonesKey = QStringLiteral("emoji_skin_tones_v1");

    EmojiKeyboard(QWidget* target, std::shared_ptr<core::Prefs> prefs, QWidget* parent = nullptr);
    ~EmojiKeyboard() override;

    // Emoji per row for a width: width / 42, held between 8 and 16.
    static int perRow(int logicalWidth);

    // 0 recent … 8 flags.
    int category() const { return m_category; }
    void selectCategory(int category);
    bool searching() const { return m_searching; }
    void setSearching(bool on);
    void setQuery(const QString& text);
    QLineEdit* searchField() const { return m_search; }
    // The emoji the grid shows now, in order.
    QStringList shownEmoji() const;
    QStringList recent() const { return m_recent; }
    // What a tap on an emoji does: typed at the cursor, noted as recent.
    void type(const QString& emoji);
    void backspace();
    // The tone chosen for an emoji (0 none).
    int toneOf(const QString& emoji) const;
    void chooseTone(const QString& emoji, int tone);
    EmojiGridView* grid() const { return m_grid; }
    // The text under an empty recent list.
    QWidget* emptyRecent() const { return m_emptyRecent; }

    // Whether the emoji font draws every code point of the emoji.
    static bool isDrawable(const QString& emoji);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void noteRecent(const QString& emoji);
    void saveTones();
    void offerTones(const QString& emoji, const QPoint& globalPos);

    QPointer<QWidget> m_target;
    std::shared_ptr<core::Prefs> m_prefs;
    int m_category = 0;
    bool m_searching = false;
    QString m_query;
    QStringList m_recent;
    QHash<QString, int> m_tones;

    QWidget* m_bar = nullptr;
    QList<QWidget*> m_tabs;
    QStackedWidget* m_body = nullptr;
    EmojiGridView* m_grid = nullptr;
    QWidget* m_emptyRecent = nullptr;
    QWidget* m_searchRow = nullptr;
    QLineEdit* m_search = nullptr;
};

// The painted grid: cells of 26 px emoji, 2 px apart, 8 px in at the sides and 6 above and below.
class EmojiGridView : public QWidget {
    Q_OBJECT
public:
    explicit EmojiGridView(QWidget* parent = nullptr);
    void setEmoji(QStringList emoji);
    const QStringList& emoji() const { return m_emoji; }
    void setPerRow(int perRow);
    int perRow() const { return m_perRow; }
    // The cell of a position (widget coordinates, offset included).
    QRect cellRect(int index) const;
    int indexAt(const QPoint& pos) const;
    int contentHeight() const;
    void setOffset(int offset);
    int offset() const { return m_offset; }

    std::function<void(const QString&)> onTap;
    std::function<void(const QString&, const QPoint& globalPos)> onHold;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QStringList m_emoji;
    int m_perRow = 8;
    int m_offset = 0;
    int m_pressed = -1;
};
