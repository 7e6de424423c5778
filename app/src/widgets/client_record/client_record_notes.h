#pragma once
// The internal notes of a client in the record sheet: observations the
// gym's people keep (a call, a request, a report), shown to owner, staff,
// trainers and nutritionists. Anyone who sees them can add one; only the
// notes the backend marks as the user's own ("is_own") can be edited or
// deleted. The notes live in the professionals' notes store, so every
// change ends with a reload of the record.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class PrimaryButton;
namespace record_kit {
class HeaderAction;
}

class RecordNotesSection : public QWidget {
    Q_OBJECT
public:
    RecordNotesSection(core::ProviderContainer& container, QList<QJsonObject> notes, QString clientId,
                       std::function<void()> onChanged, QWidget* parent = nullptr);
    bool busy() const { return m_busy; }
    QCoro::Task<void> _openEditor(std::optional<QJsonObject> note);
    QCoro::Task<void> _delete(QJsonObject note);

private:
    void rebuild();

    core::ProviderContainer& m_container;
    QList<QJsonObject> m_notes;
    QString m_clientId;
    std::function<void()> m_onChanged;
    bool m_busy = false;
    QWidget* m_shell = nullptr;
};

// The editor of one note (a new one without `note`).
class NoteEditorSheet : public QWidget {
    Q_OBJECT
public:
    NoteEditorSheet(core::ProviderContainer& container, QString clientId, std::optional<QJsonObject> note,
                    std::function<void(std::optional<QJsonObject>)> close, QWidget* parent = nullptr);
    bool isEdit() const { return m_note.has_value(); }
    bool busy() const { return m_busy; }
    QLineEdit* titleField() const { return m_title; }
    QPlainTextEdit* contentField() const { return m_content; }
    QCoro::Task<void> _submit();

private:
    void refresh();

    core::ProviderContainer& m_container;
    QString m_clientId;
    std::optional<QJsonObject> m_note;
    std::function<void(std::optional<QJsonObject>)> m_close;
    bool m_busy = false;
    std::optional<QString> m_error;
    QLineEdit* m_title;
    QPlainTextEdit* m_content;
    QLabel* m_errorLabel;
    PrimaryButton* m_save;
    QWidget* m_closeButton = nullptr;
};

// The body of a note's create or edit request: {"title", "content"}, trimmed.
QJsonObject noteWriteBody(const QString& title, const QString& content);
