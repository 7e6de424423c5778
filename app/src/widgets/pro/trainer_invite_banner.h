#pragma once
// The banner of the registration forms while a trainer's invite is pending:
// who invites, what happens once the account exists, and a button that
// drops the invite. Nothing is shown without an intent or for a deferred one.

#include <QWidget>

class QLabel;
class QHBoxLayout;

class TrainerInviteBanner : public QWidget {
    Q_OBJECT
public:
    explicit TrainerInviteBanner(QWidget* parent = nullptr);
    // The title shown ("Ti registri come utente di …").
    QString title() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    QHBoxLayout* m_row = nullptr;
    QWidget* m_avatar = nullptr;
    QLabel* m_title = nullptr;
};
