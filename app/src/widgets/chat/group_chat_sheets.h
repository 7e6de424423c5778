#pragma once
// The chat's sheets about people and groups:
// - group creation (group_create_sheet.cpp): friends picked with a search,
//   then a name (up to 60), a description (up to 300) and an optional photo;
//   "Crea gruppo" uploads the photo and creates the group, and the sheet
//   closes with the new group's map;
// - group information (group_info_sheet.cpp): photo, name, description,
//   member count and members with their roles; everyone mutes, opens a
//   member's profile or a chat with them, and leaves; administrators also
//   rename, describe, change the photo, add friends, promote and remove;
// - the contact card and the avatar preview (contact_info_sheet.cpp):
//   picture, name, role and bio; profile, mute for 8 hours, a week or until
//   turned on, block and unblock;
// - the shared pieces here: the member action sheet, the mute-duration
//   picker, the group avatar and the error text of a failed request.
//
// A change runs as: the confirmation where there is one, the request, the
// success notice, the caller's change callback, a reload of the sheet; a
// failure shows the server's "detail" (else a fallback) as an error notice
// and changes nothing. No change is shown before the backend confirmed it.

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
namespace chat_sheet {
class FilledButton;
class PillButton;
}  // namespace chat_sheet
class AppSearchField;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QVBoxLayout;

// The text of a failed request: the reply's "detail" when it is a non-empty text, else the fallback.
QString groupSheetErrorDetail(std::exception_ptr error, const QString& fallback);

// How long a mute lasts: a number of hours, or none (until turned back on).
struct MuteDurationChoice {
    std::optional<int> hours;
};
// "Silenzia notifiche per...": "8 ore", "1 settimana", "Finché non le riattivo"; none when dismissed.
QCoro::Task<std::optional<MuteDurationChoice>> showMuteDurationPicker(QWidget* context);
// The body of the picker (its rows call onChoice).
QWidget* muteDurationPickerBody(std::function<void(MuteDurationChoice)> onChoice);

// The round group picture: radius 36 on a light tint, a group glyph without a picture.
QWidget* groupAvatar(const std::optional<QString>& pictureUrl);

// Further rows of a member's action sheet, built with the sheet's own widget (rows close it with OverlayRoute::pop).
using GroupMemberExtraBuilder = std::function<QList<QWidget*>(QWidget* sheet)>;
// A member's sheet: avatar and name ("Utente" when empty), "Vedi profilo",
// "Messaggia" (a one-to-one chat), then the extra rows.
QCoro::Task<void> showGroupMemberActions(QWidget* context, core::ProviderContainer& container,
                                         std::optional<QString> pictureUrl, QString userId, QString name,
                                         GroupMemberExtraBuilder extraBuilder);
QWidget* groupMemberActionsBody(QWidget* context, core::ProviderContainer& container,
                                const std::optional<QString>& pictureUrl, const QString& userId, const QString& name,
                                const GroupMemberExtraBuilder& extraBuilder);

// --- group creation ------------------------------------------------------------------------

class CreateGroupSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNameMax = 60;
    static constexpr int kDescriptionMax = 300;

    CreateGroupSheet(core::ProviderContainer& container, std::function<void(const QJsonObject&)> onCreated,
                     QWidget* parent = nullptr);

    static QString friendId(const QJsonObject& f);
    static QString friendName(const QJsonObject& f);

    bool isLoading() const { return m_loading; }
    int step() const { return m_step; }
    const QList<QJsonObject>& friends() const { return m_friends; }
    // The ids ticked, in the order they were ticked.
    const QStringList& selectedIds() const { return m_selected; }
    QList<QJsonObject> filteredFriends() const;
    void setQuery(const QString& text);
    void toggle(const QString& id);
    void goToDetails();
    void goBack();
    // A photo as a pick gives it (bytes and file name).
    void setPhoto(const QByteArray& bytes, const QString& fileName);
    void pickPhoto();
    QCoro::Task<void> create();
    bool isCreating() const { return m_creating; }

    AppSearchField* searchField() const { return m_search; }
    chat_sheet::FilledButton* nextButton() const { return m_next; }
    chat_sheet::FilledButton* createButton() const { return m_create; }
    QLineEdit* nameField() const { return m_name; }
    QPlainTextEdit* descriptionField() const { return m_description; }
    QLabel* memberCountLabel() const { return m_count; }
    QString emptyText() const { return m_emptyText; }

private:
    QCoro::Task<void> loadFriends();
    void rebuildPicker();
    void refreshDetails();

    core::ProviderContainer& m_container;
    std::function<void(const QJsonObject&)> m_onCreated;
    QList<QJsonObject> m_friends;
    bool m_loading = true;
    QStringList m_selected;
    int m_step = 0;
    QByteArray m_photo;
    QString m_photoName;
    bool m_creating = false;
    QString m_query;
    QString m_emptyText;

    QLabel* m_title = nullptr;
    QWidget* m_back = nullptr;
    QStackedWidget* m_steps = nullptr;
    AppSearchField* m_search = nullptr;
    QWidget* m_chips = nullptr;
    class QBoxLayout* m_chipsRow = nullptr;
    QVBoxLayout* m_rows = nullptr;
    chat_sheet::FilledButton* m_next = nullptr;
    QWidget* m_photoView = nullptr;
    QLineEdit* m_name = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QLabel* m_count = nullptr;
    chat_sheet::FilledButton* m_create = nullptr;
};

// Opens the sheet; the new group's map as the backend gave it, or none when dismissed.
QCoro::Task<std::optional<QJsonObject>> showCreateGroupFlow(QWidget* context, core::ProviderContainer& container);

// --- group information -----------------------------------------------------------------------

class GroupInfoSheet : public QWidget {
    Q_OBJECT
public:
    GroupInfoSheet(core::ProviderContainer& container, QString groupId, std::function<void()> onChanged,
                   std::function<void()> onLeft, std::function<void()> onClose, QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    bool isBusy() const { return m_busy; }
    const std::optional<QJsonObject>& info() const { return m_info; }
    bool amAdmin() const;
    QString myId() const;

    QCoro::Task<void> load();
    QCoro::Task<void> toggleMute();
    QCoro::Task<void> addMembers();
    QCoro::Task<void> rename();
    QCoro::Task<void> editDescription();
    QCoro::Task<void> changePhoto();
    QCoro::Task<void> leave();
    QCoro::Task<void> memberActions(QJsonObject member);
    QCoro::Task<void> promote(QString userId);
    QCoro::Task<void> removeMember(QString userId);

Q_SIGNALS:
    void changed();

private:
    // One change: nothing while busy; the request; the change callback and a reload, or the error notice.
    QCoro::Task<void> run(std::function<QCoro::Task<void>()> action);
    void rebuild();

    core::ProviderContainer& m_container;
    QString m_groupId;
    std::function<void()> m_onChanged;
    std::function<void()> m_onLeft;
    std::function<void()> m_onClose;
    std::optional<QJsonObject> m_info;
    bool m_loading = true;
    bool m_busy = false;
    QVBoxLayout* m_column = nullptr;
};

// Opens the sheet of a group (its conversation id); completes when it closes.
QCoro::Task<void> showGroupInfoSheet(QWidget* context, core::ProviderContainer& container, QString groupId,
                                     std::function<void()> onChanged, std::function<void()> onLeft);

// --- contact card and avatar preview ------------------------------------------------------------

class ContactInfoSheet : public QWidget {
    Q_OBJECT
public:
    ContactInfoSheet(core::ProviderContainer& container, QString otherUserId, QString name,
                     std::optional<QString> picture, std::optional<QString> conversationId,
                     std::function<void()> onChanged, QWidget* parent = nullptr);

    bool isMuted() const { return m_muted; }
    bool isBlocked() const { return m_blocked; }
    bool isBusy() const { return m_busy; }
    std::optional<QString> bio() const { return m_bio; }
    std::optional<QString> role() const { return m_role; }
    // The label under the name for a role ("Trainer", "Nutrizionista", "Palestra", "Staff"; else none).
    static std::optional<QString> roleLabel(const std::optional<QString>& role);

    QCoro::Task<void> load();
    QCoro::Task<void> toggleMute();
    QCoro::Task<void> toggleBlock();
    QCoro::Task<void> openPreview();

Q_SIGNALS:
    void loaded();

private:
    QCoro::Task<void> run(std::function<QCoro::Task<void>()> action, QString successText);
    void rebuild();

    core::ProviderContainer& m_container;
    QString m_otherUserId;
    QString m_name;
    std::optional<QString> m_picture;
    std::optional<QString> m_conversationId;
    std::function<void()> m_onChanged;
    bool m_muted = false;
    bool m_blocked = false;
    bool m_busy = false;
    std::optional<QString> m_bio;
    std::optional<QString> m_role;
    QVBoxLayout* m_column = nullptr;
};

QCoro::Task<void> showContactInfoSheet(QWidget* context, core::ProviderContainer& container,
                                       std::optional<QString> conversationId, QString name,
                                       std::function<void()> onChanged, std::optional<QString> picture,
                                       QString otherUserId);

// The preview of a conversation's person or group ("id", "is_group",
// "other_user_id", "other_user_name" else "group_name",
// "other_user_profile_picture" else "group_photo", "muted"): the picture at
// full size and one-tap actions ("Apri chat" with onOpenChat, "Info gruppo"
// or "Profilo", "Silenzia"/"Riattiva", "Blocca"/"Sblocca"). Each action
// closes the dialog first; after a change the change callback runs.
QCoro::Task<void> showAvatarActionPreview(QWidget* context, core::ProviderContainer& container, QJsonObject summary,
                                          std::function<void()> onChanged, std::function<void()> onOpenChat);
