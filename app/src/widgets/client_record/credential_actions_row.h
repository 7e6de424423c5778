#pragma once
// The three credential buttons of the client record: "Invia credenziali",
// "Reimposta password", "Cambia username". From 560 px they stand side by
// side at their natural width (wrapping when needed); below that the send
// button takes the whole width and the other two share a row under it,
// labelled "Password" and "Username" below 410 px. While one flow runs the
// three are disabled (setBusy), so a second tap starts nothing.

#include "models/client_record.h"

#include <QWidget>
#include <functional>

class AppActionButton;

class CredentialActionsRow : public QWidget {
    Q_OBJECT
public:
    // onSend gets the send button, under which the channel menu opens.
    CredentialActionsRow(std::function<void(QWidget* sendButton)> onSend, std::function<void()> onReset,
                         std::function<void()> onChangeUsername, QWidget* parent = nullptr);

    client_record::CredentialsLayout layoutKind() const { return m_kind; }
    AppActionButton* sendButton() const { return m_send; }
    AppActionButton* resetButton() const { return m_reset; }
    AppActionButton* usernameButton() const { return m_username; }
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Places the buttons for a width; answers the height they take.
    int place(int width, bool apply);
    void setKind(client_record::CredentialsLayout kind);

    AppActionButton* m_send;
    AppActionButton* m_reset;
    AppActionButton* m_username;
    client_record::CredentialsLayout m_kind = client_record::CredentialsLayout::row;
    bool m_busy = false;
};
