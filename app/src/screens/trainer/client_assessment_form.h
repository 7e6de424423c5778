#pragma once
// The intake assessments of the client panel's "Note" tab: the client's
// dated assessments in a drop-down, the latest one editable and the older
// ones read-only; base data, body type, posture, pathologies, goals,
// history and lifestyle as fields and chips. "Nuova" starts a new one from
// the edits (or the latest), "Salva" stores the latest, the bin deletes the
// one shown after a question. One action at a time: while a create, save or
// delete runs the three buttons wait.

#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

class ClientWorkoutLogPanel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

class ClientAssessmentForm : public QWidget {
    Q_OBJECT
public:
    explicit ClientAssessmentForm(ClientWorkoutLogPanel* panel);

    // Another client: nothing selected, the form emptied, busy and dirty off.
    void resetForClient();
    // A list arrived: the first (latest) is selected and shown.
    void listLoaded();

    const QString& selectedId() const { return m_selected; }
    bool isBusy() const { return m_busy; }
    bool isDirty() const { return m_dirty; }
    // The one shown is the latest (the first of the list).
    bool editable() const;

    QJsonObject _collectAssessmentData() const;
    // The same data written with its keys in the form's order.
    QByteArray collectedText() const;
    void _applyAssessment(const QJsonObject& assessment);
    void _clearAssessmentForm();
    void _markAssessmentDirty();
    // Chooses another assessment of the list (the drop-down's choice).
    void choose(const QString& id);

    QCoro::Task<void> _createAssessment();
    QCoro::Task<void> _saveAssessment();
    QCoro::Task<void> _deleteAssessment();

    QLineEdit* heightField() const { return m_height; }
    QLineEdit* weightField() const { return m_weight; }
    // A chip of a catalogue ("tipologia", "posturale", "freq", …) by its stored value.
    QWidget* chip(const QString& group, const QString& value) const;
    void rebuild();

private:
    struct Options;
    QWidget* section(const QString& title, const QList<QWidget*>& children);
    QWidget* singleChips(const QString& group, const QList<QPair<QString, QString>>& catalogue, std::optional<QString>* value);
    QWidget* multiChips(const QString& group, const QList<QPair<QString, QString>>& catalogue, QSet<QString>* flags);
    QWidget* chipView(const QString& group, const QString& value, const QString& label, bool selected, std::function<void()> onTap);
    QWidget* field(QWidget* input, const QString& label, const QString& suffix = QString());
    QWidget* header();
    void refreshHeader();
    QWidget* emptyCard();
    void setFieldTexts(const QJsonObject& data);
    ClientWorkoutLogPanel* m_panel;
    QVBoxLayout* m_column;
    QWidget* m_header = nullptr;
    QString m_selected;
    bool m_busy = false;
    bool m_dirty = false;
    bool m_applying = false;

    QLineEdit* m_height;
    QLineEdit* m_weight;
    QLineEdit* m_posturaleAltro;
    QLineEdit* m_patologieAltro;
    QLineEdit* m_obiettiviAltro;
    QPlainTextEdit* m_infortuni;
    QPlainTextEdit* m_interventi;
    QPlainTextEdit* m_sport;
    std::optional<QString> m_freq, m_time, m_tipologia, m_sonno, m_stress, m_lavoro, m_fumatore;
    QSet<QString> m_posturale, m_patologie, m_obiettivi;
};
