#pragma once
// "Crea sondaggio": the sheet in which a chat user writes a poll — a
// question (up to 300 characters), two to ten options (up to 100 each;
// three empty fields at first, remove buttons while there are more than
// two, "Aggiungi opzione" while there are fewer than ten) and "Selezione
// multipla". It sends nothing: it closes with
//   {"question": trimmed question, "options": [trimmed non-empty options in
//    field order], "multiple": bool}
// or with nothing when dismissed. Two options that are the same once
// trimmed and compared without case are refused ("Opzioni duplicate"): the
// button stays off and every field keeps what was typed.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class AppSwitch;
namespace chat_sheet {
class FilledButton;
}
class QLabel;
class QLineEdit;
class QVBoxLayout;

class PollComposerSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kQuestionMax = 300;
    static constexpr int kOptionMax = 100;
    static constexpr int kMaxOptions = 10;
    static constexpr int kMinOptions = 2;

    explicit PollComposerSheet(std::function<void(const QJsonObject&)> onCreate, QWidget* parent = nullptr);

    QLineEdit* questionField() const { return m_question; }
    QList<QLineEdit*> optionFields() const { return m_options; }
    // The remove button of an option row (nullptr when the rows show none).
    QWidget* removeButtonOf(int index) const;
    QWidget* addButton() const { return m_add; }
    chat_sheet::FilledButton* createButton() const { return m_create; }
    AppSwitch* multipleSwitch() const { return m_multiple; }
    QLabel* duplicateNotice() const { return m_duplicates; }

    void addOption();
    void removeOption(int index);
    // The trimmed, non-empty option texts in field order.
    QStringList validOptions() const;
    bool hasDuplicates() const;
    bool canCreate() const;
    QJsonObject result() const;
    void create();

private:
    void refresh();
    QWidget* optionRow(QLineEdit* field);

    std::function<void(const QJsonObject&)> m_onCreate;
    QLineEdit* m_question = nullptr;
    QList<QLineEdit*> m_options;
    QList<QWidget*> m_rows;
    QVBoxLayout* m_rowsLayout = nullptr;
    QWidget* m_add = nullptr;
    AppSwitch* m_multiple = nullptr;
    QLabel* m_duplicates = nullptr;
    chat_sheet::FilledButton* m_create = nullptr;
};

// The composer in the app's bottom sheet (a centred card on wide windows); the poll, or none.
QCoro::Task<std::optional<QJsonObject>> showPollComposer(QWidget* context);

// What a chat message carries for a composed poll: "question", "options" as
// {"id": position from 0, "text"}, "multiple" (true only when the poll says
// true) and "votes" (empty).
QJsonObject pollPayloadFor(const QJsonObject& composed);
