#pragma once
// A poll inside a chat bubble: the question under a poll glyph, one row per
// option with its count and a bar behind it as wide as its share of the
// voters (in the accent at 18 %), the viewer's own choices marked, then
// "n voti" (and "· selezione multipla") and the time. A tap on an option
// votes, only for a message the backend has stored (not pending, not
// queued). Everything is drawn from the message's poll map, so the bubble
// follows every change of it (own votes, live updates, reloads).

#include "models/chat_polls.h"

#include <QColor>
#include <QJsonObject>
#include <QRectF>
#include <QWidget>
#include <functional>

class ChatTimestamp;

class ChatPollBlock : public QWidget {
    Q_OBJECT
public:
    // mark: the poll glyph, the own choices' marks and the share bars (the
    // accent on others' bubbles, the ink on the own accent bubble);
    // onVote: none while the message cannot be voted on.
    ChatPollBlock(const chat_polls::PollView& poll, const QColor& ink, const QColor& secondary, const QColor& mark,
                  int maxWidth, ChatTimestamp* timestamp, std::function<void(qint64 optionId)> onVote,
                  QWidget* parent = nullptr);

    const chat_polls::PollView& poll() const { return m_poll; }
    bool canVote() const { return bool(m_onVote); }
    // The box of an option row (widget coordinates); empty when out of range.
    QRectF optionRect(int index) const;
    // As a click on the row.
    void tapOption(int index);
    QString footerText() const;
    QSize sizeHint() const override { return m_size; }
    QSize minimumSizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent*) override;

private:
    void layoutRows();
    int rowAt(const QPointF& at) const;

    chat_polls::PollView m_poll;
    QColor m_ink, m_secondary, m_mark;
    int m_width = 0;
    QSize m_size;
    ChatTimestamp* m_timestamp = nullptr;
    std::function<void(qint64)> m_onVote;
    // Laid out once per build.
    QRectF m_glyph, m_question;
    QList<QRectF> m_rows, m_texts;
    QRectF m_footer;
    int m_pressed = -1;
};
