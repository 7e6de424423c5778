#pragma once
// A plain multi-line text input that suggests people while an @mention is
// typed. The mention under the caret is the "@" (not right after a letter,
// digit, "_" or another "@") followed by at most 30 of A-Z, a-z, 0-9, "_"
// up to the caret. From two characters on, users are searched 200 ms after
// the last keystroke (ClientService::searchUsers); the first five the user
// has not blocked show in a panel under the field, and a click on one
// writes "@", the username in lower case and a space in place of the
// mention. The panel hides on focus loss, when the caret leaves the mention,
// on a failed search and after a choice; every appearance and disappearance
// is told through suggestionsVisibilityChanged.
//
// The field grows from minLines to maxLines (0: no limit), then scrolls.
// A key hook runs before the field's own handling (the comment composer's
// Enter); a dead key or an input method composing counts as composing until
// the character is confirmed: Enter then confirms it.

#include <QJsonObject>
#include <QList>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "widgets/layout.h"

namespace core {
class ClockTimer;
class ProviderContainer;
}
class MentionSuggestionPanel;

class MentionAutocompleteField : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int kMaxHandleLength = 30;
    static constexpr int kSearchDelayMs = 200;
    static constexpr int kMaxSuggestions = 5;

    struct Options {
        int minLines = 1;
        int maxLines = 0;  // 0: no limit
        QString placeholder;
        ui::TextStyle style = ui::TextStyle::of(14, 400);
    };

    MentionAutocompleteField(core::ProviderContainer& container, Options options, QWidget* parent = nullptr);
    ~MentionAutocompleteField() override;

    // The mention being typed: the offsets of its "@" and of the caret.
    struct ActiveMention {
        int start = 0;
        int end = 0;
        bool operator==(const ActiveMention&) const = default;
    };
    static std::optional<ActiveMention> findActiveMention(const QString& text, int caret);

    std::optional<ActiveMention> activeMention() const { return m_mention; }
    bool suggestionsShown() const;
    QWidget* suggestionPanel() const;
    const QList<QJsonObject>& suggestions() const { return m_suggestions; }
    bool isLoading() const { return m_loading; }
    // Writes "@<username> " over the active mention (nothing without one or without a username).
    void applySuggestion(const QJsonObject& user);

    // Runs first for every key press; true when it consumed the key.
    void setKeyHook(std::function<bool(QKeyEvent*)> hook) { m_keyHook = std::move(hook); }
    // An input method or a dead key is composing a character.
    bool isComposing() const { return m_imeComposing || !m_deadAccent.isNull(); }
    // The height for the text: minLines up to maxLines lines, plus the margins.
    int wantedHeight() const;
    int lineCount() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void suggestionsVisibilityChanged(bool shown);
    void focusChanged(bool focused);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void onTextOrCaretChanged();
    void scheduleSearch(const QString& query);
    QCoro::Task<void> fetchSuggestions(QString query);
    void showOrUpdatePanel();
    void hidePanel();
    bool handleDeadKey(QKeyEvent* event);

    core::ProviderContainer& m_container;
    Options m_options;
    std::function<bool(QKeyEvent*)> m_keyHook;
    std::optional<ActiveMention> m_mention;
    QList<QJsonObject> m_suggestions;
    bool m_loading = false;
    QString m_lastQuery;
    QString m_pendingQuery;
    core::ClockTimer* m_debounce = nullptr;
    QPointer<QWidget> m_panel;  // a MentionSuggestionPanel
    bool m_imeComposing = false;
    QChar m_deadAccent;  // the combining mark of a pending dead key
};
