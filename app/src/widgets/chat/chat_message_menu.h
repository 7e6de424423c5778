#pragma once
// The action menu of a chat message (a long press or a secondary click on
// its bubble): over the conversation a 54 % shade, and beside the pressed
// bubble a column of the reaction bar (six emoji, the user's own one
// tinted), a copy of the bubble and the list of actions. A tap outside the
// column, Escape or any resize of the window closes it; choosing an emoji
// or an action closes it and answers the choice.
//
// Placement: with the bubble's rectangle the bar sits 70 px above the
// bubble, the column kept 8 px inside the chat's height and 14 px from its
// right (own messages) or left edge; without one it is centred in the chat.

#include "models/chat_actions.h"

#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

struct MessageMenuRow {
    QString key;
    QString icon;
    QString label;  // translated
    bool destructive = false;
};

struct MessageMenuSpec {
    bool isMe = false;
    std::optional<QString> currentReaction;
    QWidget* preview = nullptr;  // the menu takes it
    QList<MessageMenuRow> rows;
    // In the coordinates of the window (the overlay's area).
    std::optional<QRect> anchor;
    std::function<QRect()> chatRect;
};

class MessageActionMenu : public QWidget {
    Q_OBJECT
public:
    MessageActionMenu(MessageMenuSpec spec, QWidget* parent = nullptr);

    // "react:<emoji>" or a row's key.
    void choose(const QString& choice);
    void dismiss();
    QStringList rowKeys() const;
    QStringList rowLabels() const;
    QString currentReaction() const { return m_spec.currentReaction.value_or(QString()); }
    QWidget* column() const { return m_column; }
    QWidget* preview() const { return m_spec.preview; }
    QRect shadeRect() const;
    // Lays the column out for the overlay's area (the overlay calls it).
    QRect placeIn(const QRect& area);
    std::function<void(std::optional<QString>)> onDone;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    MessageMenuSpec m_spec;
    QWidget* m_column = nullptr;
    QSize m_initialSize;
    bool m_closing = false;
    double m_shade = 1;
};

// Shows the menu over the window of `context`; the choice, or none.
QCoro::Task<std::optional<QString>> showMessageActionMenu(QWidget* context, MessageMenuSpec spec);

// The label and icon of an action key (chat_actions::menuKeys).
MessageMenuRow messageMenuRowFor(const QString& key);
