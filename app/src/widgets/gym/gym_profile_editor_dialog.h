#pragma once
// The dialog "Modifica profilo" in which a manager edits a gym's public page.
// The brand part (cover, logo, name, bio) and the site part (address,
// opening hours) show only when the caller may edit them. Only what changed
// is sent, in a fixed order: one settings call (a new name carries the
// editor's own password), then the cover (upload, or DELETE when removed),
// then the logo. Pictures are checked when picked (over 10 MB or not an
// image: refused with the reason, nothing kept) and go up only on "Salva".
// A refused step keeps the dialog open with what was typed and the steps
// already done stay saved; while it saves the dialog cannot be closed.
//
//   const GymProfileEditOutcome done = co_await showGymProfileEditor(this, container, brand, site, profile);
//   if (done != GymProfileEditOutcome::unchanged) reload();

#include "models/gym_hours.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "widgets/overlay_route.h"

namespace core {
class ProviderContainer;
}
class AppActionButton;
class AppActionIconButton;
class ElidedText;
class GymCoverBox;
class PasswordField;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

// saved: every step done and the dialog closed itself; partial: closed after
// at least one step was saved; unchanged: closed with nothing saved.
enum class GymProfileEditOutcome { saved, partial, unchanged };
// "GymProfileEditOutcome.saved" and so on.
QString gymProfileEditOutcomeText(GymProfileEditOutcome outcome);

namespace gym_profile_editor {

// A week as one comparable text ("" without one): day, closed, open, close
// joined by "|", the days joined by ",".
QString hoursKey(const std::optional<GymWeek>& week);
// apiErrorText of the failure; the server's "Incorrect password" reads "Password errata".
QString errorText(std::exception_ptr error);
// The week's summary that wraps only between its runs ("Lun–Ven 07:00–22:00"
// stays on one line): no-break spaces and word joiners inside each run.
QString hoursSummaryText(const std::optional<GymWeek>& week);

}  // namespace gym_profile_editor

// The dialog's content and state.
class GymProfileEditor : public QWidget {
    Q_OBJECT
public:
    // onStep: called after each step the backend accepted.
    GymProfileEditor(core::ProviderContainer& container, const QJsonObject& profile, bool brand, bool site,
                     std::function<void()> onStep, QWidget* parent = nullptr);
    ~GymProfileEditor() override;

    void setRoute(DialogRoute<bool> route) { m_route = route; }
    void setActions(AppActionButton* cancel, AppActionButton* save);

    bool _brand() const { return m_brand; }
    bool _site() const { return m_site; }
    bool _nameChanged() const;
    bool _bioChanged() const;
    bool _addressChanged() const;
    bool _hoursChanged() const;
    bool _coverChanged() const;
    bool _logoChanged() const;
    bool _hasCover() const;
    bool _dirty() const;
    bool _canSave() const;

    bool saving() const { return m_saving; }
    std::optional<QString> errorText() const { return m_error; }
    std::optional<GymWeek> hours() const { return m_hours; }
    bool coverRemoved() const { return m_coverRemoved; }
    bool hasPickedCover() const { return m_pickedCover.has_value(); }
    bool hasPickedLogo() const { return m_pickedLogo.has_value(); }
    QString coverUrl() const { return m_coverUrl; }
    QString logoUrl() const { return m_logoUrl; }

    void _pickCover();
    void _pickLogo();
    void _clearCover();
    QCoro::Task<void> _editHours();
    QCoro::Task<void> _save();

private:
    struct Picked {
        QByteArray bytes;
        QString name;
    };
    std::optional<Picked> _pickImage(const QString& title);
    QCoro::Task<std::optional<QString>> _upload(QString path, QString key, Picked picked);
    QWidget* _coverSection();
    QWidget* _logoRow();
    QWidget* _brandFields();
    QWidget* _siteFields();
    QWidget* _hoursRow();
    void refreshCover();
    void refreshLogo();
    void refreshHours();
    void refreshState();
    void showError(std::optional<QString> text);
    void setSaving(bool saving);

    core::ProviderContainer& m_container;
    bool m_brand;
    bool m_site;
    std::function<void()> m_onStep;
    DialogRoute<bool> m_route;

    QString m_savedName, m_savedBio, m_savedAddress;
    std::optional<GymWeek> m_savedHours;
    std::optional<GymWeek> m_hours;
    QString m_coverUrl, m_logoUrl;
    std::optional<Picked> m_pickedCover, m_pickedLogo;
    bool m_coverRemoved = false;
    bool m_saving = false;
    std::optional<QString> m_error;

    QLineEdit* m_name = nullptr;
    QPlainTextEdit* m_bio = nullptr;
    QLineEdit* m_address = nullptr;
    PasswordField* m_password = nullptr;
    QWidget* m_passwordBox = nullptr;
    GymCoverBox* m_coverPreview = nullptr;
    AppActionIconButton* m_clearCoverButton = nullptr;
    AppActionButton* m_coverButton = nullptr;
    QVBoxLayout* m_logoHolder = nullptr;
    AppActionButton* m_logoButton = nullptr;
    ElidedText* m_hoursSummary = nullptr;
    AppActionButton* m_hoursButton = nullptr;
    QLabel* m_errorLabel = nullptr;
    AppActionButton* m_cancel = nullptr;
    AppActionButton* m_save = nullptr;
};

// Shows the editor for the profile (a gym's public profile map) with the two
// rights; answers how it closed.
QCoro::Task<GymProfileEditOutcome> showGymProfileEditor(QWidget* context, core::ProviderContainer& container, bool brand, bool site,
                                                        QJsonObject profile);
