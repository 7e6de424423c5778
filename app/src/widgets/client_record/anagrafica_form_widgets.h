#pragma once
// Form controls for a person's identity data, shared by the client record's
// personal-data editor and the desk's enrolment wizard. None of them
// validates, normalises or sends anything: the form owning them reads their
// values and is told of every choice.
//
// - ProvinceDropdown: "—" and the 111 Italian province codes.
// - CountryAutocompleteField: a free text field that suggests up to 8
//   names of a list containing what was typed (any case, anywhere in the
//   name); a chosen name becomes the whole text.
// - GenderSegment: one half of the two-way gender choice; the form decides
//   what a tap means (select, clear).
// - ForeignIdentityBlock: document type, number, expiry (a tap opens the
//   form's date picker) and country of residence, for a member without an
//   Italian tax code.
// - IdentityTextField: the labelled one-line field these forms use (helper
//   text, prefix icon, word or letter capitalisation, read-only with a tap).
// Labels, hints and helper texts are fixed Italian texts.

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class AppDropdownFormField;

inline const QString kEpsHelperText = QStringLiteral("Necessario per tessera EPS");

// The document types stored and sent, with their shown texts.
struct IdentityDocumentType {
    std::optional<QString> value;  // none: "—"
    QString label;
};
const QList<IdentityDocumentType>& identityDocumentTypes();

class IdentityTextField : public QWidget {
    Q_OBJECT
public:
    enum class Capitalise { none, words, characters };
    struct Options {
        QString label{};
        QString hint{};
        QString helper{};
        QString icon{};  // a set icon name before the text
        Capitalise capitalise = Capitalise::none;
        int maxLength = 0;  // 0: none
        bool numeric = false;
        // Read-only: the field cannot be typed into; a tap runs onTap.
        std::function<void()> onTap{};
    };
    IdentityTextField(Options options, const QString& text = QString(), QWidget* parent = nullptr);
    QLineEdit* lineEdit() const { return m_edit; }
    QString text() const;
    void setText(const QString& text);
    // A required field left empty when the form was sent on: "Campo
    // obbligatorio" in the danger colour under it, also told to a screen reader.
    void setMissing(bool missing);
    bool missing() const { return m_missing; }
    // What typing a text does to it (the field's capitalisation).
    static QString capitalised(const QString& before, const QString& after, Capitalise mode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Options m_options;
    QLineEdit* m_edit;
    QString m_last;
    QLabel* m_missingNote = nullptr;
    bool m_missing = false;
};

class ProvinceDropdown : public QWidget {
    Q_OBJECT
public:
    ProvinceDropdown(const QString& label, const QString& helper, std::optional<QString> selected,
                     std::function<void(std::optional<QString>)> onChanged, QWidget* parent = nullptr);
    AppDropdownFormField* field() const { return m_field; }
    // "—" and the codes, as the menu lists them.
    static QStringList itemLabels();

private:
    AppDropdownFormField* m_field;
};

class CountryAutocompleteField : public QWidget {
    Q_OBJECT
public:
    CountryAutocompleteField(QStringList names, const QString& label, const QString& hint, const QString& helper = QString(),
                             const QString& text = QString(), QWidget* parent = nullptr);
    ~CountryAutocompleteField() override;
    QLineEdit* lineEdit() const;
    QString text() const;
    // The names offered now (empty while the panel is closed).
    QStringList shownSuggestions() const { return m_shown; }
    bool panelOpen() const;
    // What a tap on a suggestion does.
    void choose(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshSuggestions();
    void closePanel();

    QStringList m_names;
    IdentityTextField* m_field;
    QPointer<QWidget> m_panel;
    QStringList m_shown;
};

class GenderSegment : public QWidget {
    Q_OBJECT
public:
    GenderSegment(const QString& label, bool selected, std::function<void()> onTap, QWidget* parent = nullptr);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QString label() const { return m_label; }
    void activate();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

private:
    QString m_label;
    bool m_selected;
    double m_look;  // 0 … 1, animated over 150 ms
    std::function<void()> m_onTap;
};

class ForeignIdentityBlock : public QWidget {
    Q_OBJECT
public:
    ForeignIdentityBlock(std::optional<QString> documentType, std::function<void(std::optional<QString>)> onTypeChanged,
                         std::function<void()> onExpiryTap, QStringList countries, QWidget* parent = nullptr);
    AppDropdownFormField* typeField() const { return m_type; }
    IdentityTextField* numberField() const { return m_number; }
    IdentityTextField* expiryField() const { return m_expiry; }
    CountryAutocompleteField* residenceField() const { return m_residence; }

private:
    AppDropdownFormField* m_type;
    IdentityTextField* m_number;
    IdentityTextField* m_expiry;
    CountryAutocompleteField* m_residence;
};

// Gives a form drop-down the look of the identity text fields beside it
// (filled box of their height, the same caption above).
void styleIdentityDropdown(AppDropdownFormField* field);

// The document type drop-down of both forms.
AppDropdownFormField* identityDocumentTypeField(const QString& label, const QString& helper, std::optional<QString> selected,
                                                std::function<void(std::optional<QString>)> onChanged, QWidget* parent = nullptr);
