#pragma once
// Joining a gym by the code it gave the member: a small dialog (the dumbbell,
// "Unisciti a una Palestra", a centred upper-case code field, "Unisciti" and
// "Annulla") that sends POST "/api/client/join-gym" {"gym_code"} with the
// code trimmed but otherwise as typed. On success the client's home data is
// fetched again on its next read, the dialog closes and "Iscritto alla
// palestra!" shows on the caller; a refusal shows the server's "detail" (or
// "Codice non valido") and keeps the code for another try.
//
// One join at a time: while one runs, the button shows a spinner and Enter
// does nothing.
//
// Opened by the gym discovery page ("Hai un codice? Inseriscilo qui").

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

class QLineEdit;
class PrimaryButton;

namespace core {
class ProviderContainer;
}

class JoinGymDialog : public QWidget {
    Q_OBJECT
public:
    // `caller`: where the success toast shows (the dialog has closed by then).
    JoinGymDialog(core::ProviderContainer& container, QWidget* caller, QWidget* parent = nullptr);

    // The button's and Enter's action.
    QCoro::Task<void> _join();
    bool isBusy() const { return m_busy; }
    QLineEdit* field() const { return m_field; }
    PrimaryButton* joinButton() const { return m_button; }

private:
    core::ProviderContainer& m_container;
    QPointer<QWidget> m_caller;
    QLineEdit* m_field = nullptr;
    PrimaryButton* m_button = nullptr;
    bool m_busy = false;
};

// Joins the signed-in user to the gym of `code` (sent as given). On success
// the client's home data is invalidated and none is returned; on failure the
// reply's "detail", else `fallback`.
QCoro::Task<std::optional<QString>> joinGymByCode(core::ProviderContainer& container, QString code, QString fallback);

// Shows the dialog over the caller's window (a tap outside closes it); ends when it has closed.
QCoro::Task<void> showJoinGymDialog(QWidget* context, core::ProviderContainer& container);
