#pragma once
// What a page shows instead of its content when the signed-in role lacks the
// area's right (a desk member whose role leaves the area out): a lock, the
// title ("Accesso ai corsi non consentito") and the reason with whom to ask,
// centred. A page reached by a link or a notification shows it exactly as
// one reached from the sidebar would, and reads nothing of the area.

#include <QString>
#include <QWidget>

class QLabel;

class LockedAreaView : public QWidget {
    Q_OBJECT
public:
    // The title is read as "<name>Title", the reason as "<name>Reason".
    LockedAreaView(const QString& title, const QString& reason, const QString& name, QWidget* parent = nullptr);
    QLabel* titleLabel() const { return m_title; }
    QLabel* reasonLabel() const { return m_reason; }

private:
    QLabel* m_title;
    QLabel* m_reason;
};
