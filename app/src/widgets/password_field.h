#pragma once
// A field for a secret. Nothing typed into it can leave through the
// clipboard, a drag or a context menu, input methods are told not to learn
// from it, and the text is wiped when the field or its window goes away.
//
// Two looks:
// - `revealLast` (the login form): the field draws its own mask. Each typed
//   character is shown in clear for 800 ms ("abc" shows "••c", then "•••");
//   the password itself is held apart from what the field displays.
// - `plain`: the platform's own password echo.
#include <QLineEdit>
#include <QString>

namespace core {
class ClockTimer;
}

class PasswordField : public QLineEdit {
    Q_OBJECT
public:
    enum class Look { revealLast, plain };
    static constexpr int kRevealMs = 800;
    static inline const QChar kBullet = QChar(0x2022);

    explicit PasswordField(Look look = Look::revealLast, QWidget* parent = nullptr);
    ~PasswordField() override;

    // The password as typed (not what the field displays).
    QString password() const;
    // Wipes the held password and the field.
    void clearPassword();
    bool isMasked() const { return m_masked; }
    // Flips between masked and shown; no reveal of the last character.
    void toggleObscure();
    void setMasked(bool masked);
    bool revealPending() const;

Q_SIGNALS:
    void maskedChanged(bool masked);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void onEdited(const QString& displayed);
    void showMask();
    static void wipe(QString& s);

    Look m_look;
    QString m_held;
    bool m_masked = true;
    core::ClockTimer* m_reveal = nullptr;
};
