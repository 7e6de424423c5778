// Group information and member management.

#include "widgets/chat/group_chat_sheets.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/icon_library.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/auth_provider.h"
#include "providers/client_service_provider.h"
#include "providers/session_providers.h"
#include "services/client_service.h"
#include "services/upload_service.h"
#include "utils/chat_texts.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/chat_parts.h"
#include "widgets/chat_sheet_parts.h"
#include "widgets/elided_label.h"
#include "widgets/file_pickers.h"
#include "widgets/form_field.h"
#include "widgets/network_image.h"
#include "widgets/overlay_route.h"

#include "widgets/layout.h"

#include <QBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <memory>

namespace {

// Missing keys and JSON null both come back as an empty string, so callers need a single isEmpty()
// test. With {"role": null}, infoText(m, "role") is empty, just as it is for an object without
// "role".
QString infoText(const QJsonObject& m, const char* key) {
    const QJsonValue v = m.value(QLatin1String(key));
    return v.isUndefined() || v.isNull() ? QString() : json::textOf(v);
}

// A member without a role counts as a plain "member", so only an explicit "admin" from the server
// earns the badge or hides the promote row.
QString memberRole(const QJsonObject& m) {
    const QString role = infoText(m, "role");
    return role.isEmpty() ? QStringLiteral("member") : role;
}

QLabel* infoLabel(const QString& text, double size, int weight, const QColor& color) {
    auto* label = new QLabel(text);
    // Group and member data comes from users. QLabel would otherwise guess the format and could
    // render a text such as "<b>x</b>" as markup instead of showing it as typed.
    label->setTextFormat(Qt::PlainText);
    label->setFont(chat_look::font(size, weight));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

// The "Admin" badge of a member row.
QWidget* adminBadge() {
    auto* badge = infoLabel(QStringLiteral("Admin"), 11, 700, AppColors::primary());
    badge->setObjectName(QStringLiteral("groupAdminBadge"));
    badge->setContentsMargins(px(8), px(2), px(8), px(2));
    QColor tint = AppColors::primary();
    tint.setAlphaF(0.12);
    // HexArgb keeps the alpha set above in the colour string. The default name() format drops
    // alpha, which would put the primary-coloured text on a solid background of the same colour.
    badge->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: %2px; }")
                             .arg(tint.name(QColor::HexArgb))
                             .arg(px(8)));
    return badge;
}

// A compact check row of the add-members dialog.
class InfoCheckRow : public ChatTapBox {
public:
    // The row keeps its own checked state and reports each flip through onToggle. The caller holds
    // no reference to the row and learns the selection only from these calls.
    InfoCheckRow(const QString& label, std::function<void(bool)> onToggle) : m_onToggle(std::move(onToggle)) {
        setObjectName(QStringLiteral("groupCandidate"));
        setProperty("label", label);
        setCursor(Qt::PointingHandCursor);
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(px(4), px(6), px(4), px(6));
        line->setSpacing(px(10));
        m_mark = new ChatIcon(QStringLiteral("square"), 20, ClientColors::fg(0.4));
        line->addWidget(m_mark);
        line->addWidget(infoLabel(label, 14.5, 500, ClientColors::textPrimary()), 1);
        // The state flips first, then the icon, its colour and the "checked" property follow it,
        // and the callback comes last, so the callback sees a row that is already up to date.
        // "checked" is first set by the first tap.
        setOnTap([this] {
            m_on = !m_on;
            m_mark->setName(m_on ? QStringLiteral("check-square-fill") : QStringLiteral("square"));
            m_mark->setColor(m_on ? AppColors::primary() : ClientColors::fg(0.4));
            setProperty("checked", m_on);
            if (m_onToggle) m_onToggle(m_on);
        });
    }

private:
    std::function<void(bool)> m_onToggle;
    ChatIcon* m_mark;
    bool m_on = false;
};

// A text field with its length counter under it (dialogs of the sheet).
QWidget* countedField(QWidget* field, QLabel* counter) {
    // Adding both widgets to the layout makes them children of box, so whoever owns box owns the
    // field and its counter too. The dialogs hand over just this one widget.
    auto* box = new QWidget();
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(4));
    col->addWidget(field);
    counter->setAlignment(Qt::AlignRight);
    col->addWidget(counter);
    return box;
}

}  // namespace

GroupInfoSheet::GroupInfoSheet(core::ProviderContainer& container, QString groupId, std::function<void()> onChanged,
                               std::function<void()> onLeft, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_groupId(std::move(groupId)),
      m_onChanged(std::move(onChanged)),
      m_onLeft(std::move(onLeft)),
      m_onClose(std::move(onClose)) {
    setObjectName(QStringLiteral("groupInfoSheet"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(px(20), px(10), px(20), px(14));
    m_column->setSpacing(0);
    setMinimumWidth(px(340));
    // Gives the sheet its first content before any answer arrives. load() then runs detached,
    // outlives this constructor and rebuilds again when the request ends.
    rebuild();
    platform::runDetached(load());
}

// False while no group info has been loaded. The role is the one in the last loaded answer, so a
// change on the server shows up after the next load().
bool GroupInfoSheet::amAdmin() const { return m_info && infoText(*m_info, "my_role") == QLatin1String("admin"); }

// Empty when no user is signed in. Code that compares it with a member id must allow for that,
// because a member without "user_id" also reads as an empty string.
QString GroupInfoSheet::myId() const {
    const std::optional<User> user = m_container.read(currentUserProvider);
    return user ? user->id : QString();
}

// Fetches the group and redraws. An error is swallowed: after a failed refresh the earlier m_info
// stays on screen, and after a failed first load m_info is still empty, so rebuild() shows the
// "Gruppo non disponibile" text.
QCoro::Task<void> GroupInfoSheet::load() {
    QPointer<GroupInfoSheet> self(this);
    std::optional<QJsonObject> fresh;
    try {
        std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
        fresh = co_await service->getGroupInfo(m_groupId);
    } catch (...) {
    }
    // The sheet can be closed and destroyed while the request is pending. The QPointer then reads
    // null, and touching any member past this point would use a deleted object.
    if (!self) co_return;
    if (fresh) m_info = fresh;
    m_loading = false;
    rebuild();
    // Emitted after rebuild(), so a listener that measures the sheet finds the new content in
    // place.
    Q_EMIT changed();
}

// Common path for the actions that alter the group: mark busy, await the action, notify the owner,
// reload, clear busy. The action is taken by value because lambda coroutines read their captures
// from the closure after suspending, so it has to stay alive in this frame until they finish.
QCoro::Task<void> GroupInfoSheet::run(std::function<QCoro::Task<void>()> action) {
    // One action at a time. A second one that arrives while the first is pending is dropped, not
    // queued.
    if (m_busy) co_return;
    m_busy = true;
    // Redraws with m_busy set, which gives the mute, add, description and leave controls empty
    // callbacks for the duration of the request.
    rebuild();
    QPointer<GroupInfoSheet> self(this);
    // Kept here: the change callback runs even when the sheet closed meanwhile.
    const std::function<void()> onChanged = m_onChanged;
    // The exception is carried out of the handler as a pointer, which is also the form
    // groupSheetErrorDetail() takes to work out the message.
    std::exception_ptr failure;
    try {
        co_await action();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // With the sheet gone there is no widget left to show the toast on, so the failure ends
        // quietly. The change callback is skipped as well, since the action did not complete.
        if (!self) co_return;
        m_busy = false;
        rebuild();
        ToastOptions options;
        options.isError = true;
        showAppToast(this, groupSheetErrorDetail(failure, AppLang::t(QStringLiteral("Operazione non riuscita"))), options);
        Q_EMIT changed();
        co_return;
    }
    if (onChanged) onChanged();
    // Checked after the callback as well as after the request: either may have led to the sheet
    // being destroyed.
    if (!self) co_return;
    // m_busy is still set during the reload, so the rebuild inside load() keeps the controls
    // inactive. The rebuild after clearing the flag brings them back.
    co_await load();
    if (!self) co_return;
    m_busy = false;
    rebuild();
    Q_EMIT changed();
}

// Throws away the whole content and builds it again from m_loading, m_info, m_busy and the admin
// role. No child widget is kept in a member, so state that must survive a rebuild belongs in the
// sheet, not in a child.
void GroupInfoSheet::rebuild() {
    while (QLayoutItem* item = m_column->takeAt(0)) {
        // deleteLater() instead of delete, because a rebuild can start inside a child's own tap
        // handler: tapping the mute button of a muted group goes through toggleMute() and run() to
        // here before the handler returns.
        if (QWidget* w = item->widget()) w->deleteLater();
        // Covers the row of pill buttons, the one nested layout added below. Its buttons are
        // children of the sheet, not of the layout, so deleting the layout alone would leave them
        // on screen. The loop goes one level down; a layout nested deeper would need its own pass.
        if (QLayout* l = item->layout()) {
            while (QLayoutItem* inner = l->takeAt(0)) {
                if (QWidget* w = inner->widget()) w->deleteLater();
                delete inner;
            }
        }
        delete item;
    }
    m_column->addWidget(chat_sheet::sheetHandle());
    // Loading is tested before missing info, otherwise the first moments of the sheet would claim
    // that the group is unavailable.
    if (m_loading) {
        m_column->addStretch(1);
        auto* spinner = new KitSpinner(28, AppColors::primary(), 2.5);
        spinner->setObjectName(QStringLiteral("groupInfoLoading"));
        m_column->addWidget(spinner, 0, Qt::AlignCenter);
        m_column->addStretch(1);
        return;
    }
    if (!m_info) {
        m_column->addStretch(1);
        auto* none = infoLabel(AppLang::t(QStringLiteral("Gruppo non disponibile")), 15, 500, ClientColors::textSecondary());
        none->setObjectName(QStringLiteral("groupInfoMissing"));
        m_column->addWidget(none, 0, Qt::AlignCenter);
        m_column->addStretch(1);
        return;
    }
    const QJsonObject& info = *m_info;
    const bool admin = amAdmin();
    // Callbacks below capture this guarded pointer instead of a bare this, as a tap or a menu
    // opened from a row may be handled after the sheet is destroyed.
    QPointer<GroupInfoSheet> self(this);

    const QString photo = infoText(info, "group_photo");
    // Only admins get a callback; other members receive an empty function. The same pattern is
    // used for the name row and the description.
    auto* avatarBox = new ChatTapBox(admin ? std::function<void()>([self] {
        if (self) platform::runDetached(self->changePhoto());
    })
                                           : std::function<void()>());
    avatarBox->setObjectName(QStringLiteral("groupInfoPhoto"));
    if (admin) {
        avatarBox->setCursor(Qt::PointingHandCursor);
        avatarBox->setToolTip(AppLang::t(QStringLiteral("Cambia foto")));
    }
    auto* al = new QHBoxLayout(avatarBox);
    al->setContentsMargins(0, 0, 0, 0);
    al->addWidget(groupAvatar(photo.isEmpty() ? std::nullopt : std::optional<QString>(photo)));
    m_column->addWidget(avatarBox, 0, Qt::AlignHCenter);
    m_column->addSpacing(px(10));

    // The fallback "Gruppo" replaces a missing or null name. An empty string sent by the server is
    // kept as it is.
    const QString name = info.contains(QLatin1String("group_name")) && !info.value("group_name").isNull()
                             ? infoText(info, "group_name")
                             : AppLang::t(QStringLiteral("Gruppo"));
    auto* nameRow = new ChatTapBox(admin ? std::function<void()>([self] {
        if (self) platform::runDetached(self->rename());
    })
                                         : std::function<void()>());
    nameRow->setObjectName(QStringLiteral("groupInfoNameRow"));
    if (admin) nameRow->setCursor(Qt::PointingHandCursor);
    auto* nl = new QHBoxLayout(nameRow);
    nl->setContentsMargins(0, 0, 0, 0);
    nl->setSpacing(px(6));
    auto* title = new ElidedLabel(name);
    title->setObjectName(QStringLiteral("groupInfoName"));
    title->setFont(chat_look::font(19, 700));
    title->setAlignment(Qt::AlignCenter);
    QPalette tp = title->palette();
    tp.setColor(QPalette::WindowText, ClientColors::textPrimary());
    title->setPalette(tp);
    nl->addWidget(title, 0, Qt::AlignVCenter);
    if (admin) {
        auto* pencil = new ChatIcon(QStringLiteral("pencil"), 14, ClientColors::fg(0.55));
        pencil->setObjectName(QStringLiteral("groupInfoRenameIcon"));
        nl->addWidget(pencil, 0, Qt::AlignVCenter);
    }
    m_column->addWidget(nameRow, 0, Qt::AlignHCenter);
    // The server's own number wins, and the member list is counted only when that number is absent
    // or not numeric. With no "member_count" and three entries in "members" the label reads "3
    // membri".
    const QJsonValue countValue = info.value(QLatin1String("member_count"));
    const int memberCount = countValue.isDouble() ? json::clampToInt(countValue.toDouble())
                                                  : int(info.value(QLatin1String("members")).toArray().size());
    auto* count = infoLabel(QString::number(memberCount) + QStringLiteral(" membri"), 13, 400, ClientColors::textSecondary());
    count->setObjectName(QStringLiteral("groupInfoCount"));
    m_column->addWidget(count, 0, Qt::AlignHCenter);

    const QString description = infoText(info, "group_description");
    // Other members see the block only when there is a text. Admins see it even when it is empty,
    // because the "Aggiungi descrizione" prompt is how they add the first one.
    if (!description.isEmpty() || admin) {
        m_column->addSpacing(px(8));
        const bool canEdit = admin && !m_busy;
        auto* block = new ChatTapBox(canEdit ? std::function<void()>([self] {
            if (self) platform::runDetached(self->editDescription());
        })
                                             : std::function<void()>());
        block->setObjectName(QStringLiteral("groupInfoDescription"));
        if (canEdit) block->setCursor(Qt::PointingHandCursor);
        auto* bl = new QVBoxLayout(block);
        bl->setContentsMargins(0, 0, 0, 0);
        auto* text = new ChatPlainText(description.isEmpty() ? AppLang::t(QStringLiteral("Aggiungi descrizione")) : description,
                                       chat_look::font(13.5), description.isEmpty() ? AppColors::primary() : ClientColors::textSecondary(),
                                       px(440));
        text->setMaxLines(4);
        text->setAlignment(Qt::AlignHCenter);
        bl->addWidget(text, 0, Qt::AlignHCenter);
        m_column->addWidget(block, 0, Qt::AlignHCenter);
    }

    m_column->addSpacing(px(14));
    auto* pills = new QHBoxLayout();
    pills->setSpacing(px(10));
    pills->addStretch(1);
    // Strict comparison with a JSON boolean: a missing key, a number 1 or the string "true" all
    // count as not muted. toggleMute() uses the same test, so the button's label and its effect
    // agree.
    const bool muted = info.value(QLatin1String("muted")) == QJsonValue(true);
    // Icon and label name what a tap will do, not the current state: a muted group shows "bell"
    // with "Riattiva".
    auto* mute = new chat_sheet::PillButton(muted ? QStringLiteral("bell") : QStringLiteral("bell-slash"),
                                            AppLang::t(muted ? QStringLiteral("Riattiva") : QStringLiteral("Silenzia")),
                                            m_busy ? std::function<void()>() : std::function<void()>([self] {
                                                if (self) platform::runDetached(self->toggleMute());
                                            }));
    mute->setObjectName(QStringLiteral("groupInfoMute"));
    pills->addWidget(mute);
    if (admin) {
        auto* add = new chat_sheet::PillButton(QStringLiteral("person-plus"), AppLang::t(QStringLiteral("Aggiungi")),
                                               m_busy ? std::function<void()>() : std::function<void()>([self] {
                                                   if (self) platform::runDetached(self->addMembers());
                                               }));
        add->setObjectName(QStringLiteral("groupInfoAdd"));
        pills->addWidget(add);
    }
    pills->addStretch(1);
    m_column->addLayout(pills);
    m_column->addSpacing(px(14));
    auto* divider = new QWidget();
    // The lower bound keeps the line visible if scaling brings px(1) down to 0.
    divider->setFixedHeight(std::max(1, px(1)));
    divider->setAutoFillBackground(true);
    QPalette dp = divider->palette();
    dp.setColor(QPalette::Window, AppBorder::color());
    divider->setPalette(dp);
    m_column->addWidget(divider);

    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("groupInfoMembers"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* list = new QWidget();
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, px(6), 0, px(6));
    rows->setSpacing(0);
    const QString me = myId();
    for (const QJsonValue& v : info.value(QLatin1String("members")).toArray()) {
        if (!v.isObject()) continue;
        const QJsonObject member = v.toObject();
        const QString id = infoText(member, "user_id");
        const QString username = infoText(member, "username");
        // The isEmpty() test matters when nobody is signed in: an empty own id would otherwise
        // equal the empty id of a member without "user_id" and label that row "Tu". After that the
        // username is used, then the generic "Utente".
        const QString shown = !me.isEmpty() && id == me ? AppLang::t(QStringLiteral("Tu"))
                              : !username.isEmpty()     ? username
                                                        : AppLang::t(QStringLiteral("Utente"));
        // The member object is copied into the callback, so the actions opened from a row refer to
        // the member it was drawn for, even if m_info is replaced in the meantime.
        auto* row = new ChatTapBox([self, member] {
            if (self) platform::runDetached(self->memberActions(member));
        });
        row->setObjectName(QStringLiteral("groupMemberRow"));
        row->setProperty("userId", id);
        row->setProperty("title", shown);
        row->setCursor(Qt::PointingHandCursor);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(px(4), px(7), px(4), px(7));
        line->setSpacing(px(12));
        // Taken from the username and not from the shown label, so the user's own row reads "Tu"
        // but keeps the real initial: "anna" gives "A". Without a username it is "U".
        auto* initial = infoLabel(username.isEmpty() ? QStringLiteral("U") : username.left(1).toUpper(), 14, 700,
                                  ClientColors::fg(0.7));
        initial->setObjectName(QStringLiteral("groupMemberInitial"));
        initial->setAlignment(Qt::AlignCenter);
        const QString picture = chat_texts::profilePictureUrl(member.value(QLatin1String("profile_picture")));
        line->addWidget(new NetAvatar(picture.isEmpty() ? std::nullopt : std::optional<QString>(picture), 18,
                                      NetImageSize::avatarSm, ClientColors::fg(0.08), initial));
        auto* label = new ElidedLabel(shown);
        label->setFont(chat_look::font(15, 500));
        // An ignored width hint stops a long name from widening the row. The label takes the space
        // left by avatar and badge and elides inside it.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        QPalette lp = label->palette();
        lp.setColor(QPalette::WindowText, ClientColors::textPrimary());
        label->setPalette(lp);
        line->addWidget(label, 1);
        if (memberRole(member) == QLatin1String("admin")) line->addWidget(adminBadge());
        rows->addWidget(row);
    }
    rows->addStretch(1);
    scroll->setWidget(list);
    ui::clearScrollArea(scroll);
    // The list is the one stretching item, so it absorbs spare height and scrolls when members
    // don't fit, while the leave row stays below it.
    m_column->addWidget(scroll, 1);

    auto* leave = new chat_sheet::ListRow(QStringLiteral("box-arrow-right"), AppLang::t(QStringLiteral("Esci dal gruppo")),
                                          m_busy ? std::function<void()>() : std::function<void()>([self] {
                                              if (self) platform::runDetached(self->leave());
                                          }),
                                          true);
    leave->setObjectName(QStringLiteral("groupInfoLeave"));
    m_column->addWidget(leave);
}

// --- the actions -----------------------------------------------------------------------------

QCoro::Task<void> GroupInfoSheet::toggleMute() {
    // Early exit before a picker is opened for nothing; run() tests m_busy again once the choice
    // is made.
    if (!m_info || m_busy) co_return;
    QPointer<GroupInfoSheet> self(this);
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    const QString id = m_groupId;
    if (m_info->value(QLatin1String("muted")) == QJsonValue(true)) {
        // The action holds the service and the group id by value, not the sheet, so the request
        // can finish after the sheet is closed. The other actions follow the same pattern.
        const std::function<QCoro::Task<void>()> action = [service, id]() { return service->setConversationMuted(id, false); };
        co_await run(action);
        co_return;
    }
    const std::optional<MuteDurationChoice> choice = co_await showMuteDurationPicker(this);
    // Two separate optionals are in play. No choice means the picker was cancelled and nothing
    // happens; a choice whose hours are empty still mutes and passes the empty value on.
    if (!self || !choice) co_return;
    const std::optional<int> hours = choice->hours;
    const std::function<QCoro::Task<void>()> action = [service, id, hours]() {
        return service->setConversationMuted(id, true, hours);
    };
    co_await run(action);
}

// Offers the friends who are not yet in the group, collects the ticked ids in a dialog and sends
// them in one request through run().
QCoro::Task<void> GroupInfoSheet::addMembers() {
    if (!m_info || m_busy) co_return;
    QPointer<GroupInfoSheet> self(this);
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    QJsonArray friends;
    try {
        friends = co_await service->getFriends();
    } catch (...) {
        co_return;
    }
    // Both are checked again after the wait: the sheet may be gone, and the member list read next
    // comes from m_info.
    if (!self || !m_info) co_return;
    QSet<QString> members;
    for (const QJsonValue& v : m_info->value(QLatin1String("members")).toArray())
        members.insert(infoText(v.toObject(), "user_id"));
    QList<std::pair<QString, QString>> candidates;  // id, label
    for (const QJsonValue& v : friends) {
        if (!v.isObject()) continue;
        const QJsonObject f = v.toObject();
        // Friend entries may carry their id under "user_id" or "id". With member 7 in the group
        // and friends {user_id: 7} and {id: 9}, the first is skipped and the second becomes a
        // candidate.
        QString id = infoText(f, "user_id");
        if (id.isEmpty()) id = infoText(f, "id");
        if (id.isEmpty() || members.contains(id)) continue;
        QString label = infoText(f, "name");
        if (label.isEmpty()) label = infoText(f, "username");
        if (label.isEmpty()) label = AppLang::t(QStringLiteral("Utente"));
        candidates.append({id, label});
    }
    if (candidates.isEmpty()) {
        showAppToast(this, AppLang::t(QStringLiteral("Tutti i tuoi amici sono già nel gruppo")));
        co_return;
    }
    // Shared by the row callbacks and this coroutine: the rows edit the list while the dialog is
    // open, and the coroutine reads it after the dialog has closed.
    auto picked = std::make_shared<QStringList>();
    auto* content = new QScrollArea();
    content->setObjectName(QStringLiteral("groupAddMembers"));
    content->setFrameShape(QFrame::NoFrame);
    content->setWidgetResizable(true);
    content->setFixedSize(px(320), px(320));
    content->viewport()->setAutoFillBackground(false);
    auto* list = new QWidget();
    list->setAttribute(Qt::WA_TranslucentBackground);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // An empty slot at first, because the rows are built before the confirm button exists.
    // actionsBuilder fills it, and the QPointer turns null again if the button is destroyed.
    auto confirm = std::make_shared<QPointer<AppActionButton>>();
    for (const auto& [id, label] : candidates) {
        const QString cid = id;
        rows->addWidget(new InfoCheckRow(label, [picked, cid, confirm](bool on) {
            if (on)
                picked->append(cid);
            else
                picked->removeAll(cid);
            // The button follows the selection: ticking two friends leaves it enabled, and
            // unticking both empties the list and disables it.
            if (*confirm) (*confirm)->setEnabledOverride(!picked->isEmpty());
        }));
    }
    rows->addStretch(1);
    content->setWidget(list);
    ui::clearScrollArea(content);
    AppDialogOptions<bool> options;
    options.actionsBuilder = [confirm](const DialogRoute<bool>& route) {
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.pop(false); });
        cancel->setObjectName(QStringLiteral("groupAddCancel"));
        auto* add = new AppActionButton(AppLang::t(QStringLiteral("Aggiungi")), [route] { route.pop(true); },
                                        AppActionVariant::primary);
        add->setObjectName(QStringLiteral("groupAddConfirm"));
        // Nothing is ticked at this point, and no row callback has run to set the state.
        add->setEnabledOverride(false);
        *confirm = add;
        return QList<QWidget*>{cancel, add};
    };
    const QString title = AppLang::t(QStringLiteral("Aggiungi membri"));
    const std::optional<bool> ok = co_await showAppDialog<bool>(this, title, content, options);
    // ok != true covers both ways out without confirming: an empty result from a dismissed dialog
    // and the explicit false of the cancel button.
    if (!self || ok != true || picked->isEmpty()) co_return;
    const QString id = m_groupId;
    const QStringList ids = *picked;
    const std::function<QCoro::Task<void>()> action = [service, id, ids]() { return service->addGroupMembers(id, ids); };
    co_await run(action);
}

QCoro::Task<void> GroupInfoSheet::rename() {
    if (!m_info || !amAdmin()) co_return;
    QPointer<GroupInfoSheet> self(this);
    auto* field = formField(QString(), infoText(*m_info, "group_name"));
    field->setObjectName(QStringLiteral("groupRenameField"));
    field->setMaxLength(CreateGroupSheet::kNameMax);
    auto* counter = infoLabel(QString(), 11.5, 400, ClientColors::textSecondary());
    const auto count = [counter](const QString& t) { counter->setText(QStringLiteral("%1/%2").arg(t.size()).arg(CreateGroupSheet::kNameMax)); };
    count(field->text());
    // The counter is the context object of the connection, so the lambda that writes to it is
    // disconnected when the counter is destroyed.
    QObject::connect(field, &QLineEdit::textChanged, counter, count);
    QWidget* content = countedField(field, counter);
    AppDialogOptions<QString> options;
    options.actionsBuilder = [field](const DialogRoute<QString>& route) {
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.dismiss(); });
        auto* save = new AppActionButton(AppLang::t(QStringLiteral("Salva")), [route, field] { route.pop(field->text().trimmed()); },
                                         AppActionVariant::primary);
        save->setObjectName(QStringLiteral("groupRenameSave"));
        return QList<QWidget*>{cancel, save};
    };
    field->setFocus();
    const QString title = AppLang::t(QStringLiteral("Rinomina gruppo"));
    // Queued to run on a later event loop pass, once showAppDialog() below has had the chance to
    // take in the field. With field as context the call is dropped if the field is destroyed
    // first.
    QMetaObject::invokeMethod(field, [field] { field->setFocus(); }, Qt::QueuedConnection);
    const std::optional<QString> name = co_await showAppDialog<QString>(this, title, content, options);
    // A name of spaces only is trimmed to an empty string by the save button and treated like a
    // cancel, so the group keeps its current name.
    if (!self || !name || name->isEmpty()) co_return;
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    const QString id = m_groupId;
    const std::optional<QString> newName = *name;
    // updateGroupChat() takes description, name and photo path in that order. Each editor fills
    // one of them and passes the other two empty.
    const std::function<QCoro::Task<void>()> action = [service, id, newName]() -> QCoro::Task<void> {
        const std::optional<QString> none;
        co_await service->updateGroupChat(id, none, newName, none);
    };
    co_await run(action);
}

QCoro::Task<void> GroupInfoSheet::editDescription() {
    if (!m_info || !amAdmin() || m_busy) co_return;
    QPointer<GroupInfoSheet> self(this);
    auto* field = new QPlainTextEdit(infoText(*m_info, "group_description"));
    field->setObjectName(QStringLiteral("groupDescriptionField"));
    field->setPlaceholderText(AppLang::t(QStringLiteral("Di cosa parla questo gruppo?")));
    // The shared style is written for a QLineEdit selector; renaming the selector makes the same
    // rules match this multi-line editor.
    field->setStyleSheet(formFieldStyle().replace(QStringLiteral("QLineEdit"), QStringLiteral("QPlainTextEdit")));
    field->setFont(chat_look::font(14));
    const int line = QFontMetrics(field->font()).lineSpacing();
    // Grows between two and four lines plus a scaled allowance. With a line spacing of 18 the
    // height runs from 36 + px(22) to 72 + px(24).
    field->setMinimumHeight(2 * line + px(22));
    field->setMaximumHeight(4 * line + px(24));
    field->setMinimumWidth(px(320));
    auto* counter = infoLabel(QString(), 11.5, 400, ClientColors::textSecondary());
    // QPlainTextEdit has no maximum length of its own, so the limit is applied after each edit. If
    // a paste ends 10 characters over, the last 10 of the whole text are cut and the counter shows
    // the maximum.
    const auto count = [counter, field] {
        QString text = field->toPlainText();
        if (text.size() > CreateGroupSheet::kDescriptionMax) {
            text.truncate(CreateGroupSheet::kDescriptionMax);
            // Without the blocker, setPlainText() would emit textChanged and enter this lambda
            // again. Replacing the text also sends the cursor to the start, hence the move to the
            // end.
            const QSignalBlocker block(field);
            field->setPlainText(text);
            field->moveCursor(QTextCursor::End);
        }
        counter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(CreateGroupSheet::kDescriptionMax));
    };
    count();
    QObject::connect(field, &QPlainTextEdit::textChanged, counter, count);
    QWidget* content = countedField(field, counter);
    AppDialogOptions<QString> options;
    options.actionsBuilder = [field](const DialogRoute<QString>& route) {
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.dismiss(); });
        auto* save = new AppActionButton(AppLang::t(QStringLiteral("Salva")),
                                         [route, field] { route.pop(field->toPlainText().trimmed()); }, AppActionVariant::primary);
        save->setObjectName(QStringLiteral("groupDescriptionSave"));
        return QList<QWidget*>{cancel, save};
    };
    QMetaObject::invokeMethod(field, [field] { field->setFocus(); }, Qt::QueuedConnection);
    const QString title = AppLang::t(QStringLiteral("Descrizione del gruppo"));
    const std::optional<QString> text = co_await showAppDialog<QString>(this, title, content, options);
    // Unlike in rename(), an empty text goes through: saving a blank field sends an empty
    // description, while cancelling gives no value and stops here.
    if (!self || !text) co_return;
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    const QString id = m_groupId;
    const std::optional<QString> description = *text;
    const std::function<QCoro::Task<void>()> action = [service, id, description]() -> QCoro::Task<void> {
        const std::optional<QString> none;
        co_await service->updateGroupChat(id, description, none, none);
    };
    co_await run(action);
}

QCoro::Task<void> GroupInfoSheet::changePhoto() {
    if (!m_info || !amAdmin()) co_return;
    const std::optional<PickedMedia> picked = pickImageCompat(85, 800);
    if (!picked || picked->bytes.isEmpty()) co_return;
    std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    const QString id = m_groupId;
    const QByteArray bytes = picked->bytes;
    // The type sent with the upload is decided by the file name alone, ignoring case: "Foto.PNG"
    // is sent as image/png, and names without that ending are sent as image/jpeg.
    const bool png = picked->name.toLower().endsWith(QLatin1String(".png"));
    // The image is stored first and the group is pointed at the stored path afterwards. If the
    // upload throws, the update is never sent and the group keeps its present photo. Capturing api
    // keeps the client alive for the UploadService that refers to it.
    const std::function<QCoro::Task<void>()> action = [api, service, id, bytes, png]() -> QCoro::Task<void> {
        UploadService uploads(*api);
        const QString type = png ? QStringLiteral("image/png") : QStringLiteral("image/jpeg");
        const QString ext = png ? QStringLiteral("png") : QStringLiteral("jpg");
        const QString kind = QStringLiteral("chat_image");
        const DirectUploadResult stored = co_await uploads.uploadToStorage(bytes, type, ext, kind);
        const std::optional<QString> path = stored.objectPath;
        const std::optional<QString> none;
        co_await service->updateGroupChat(id, none, none, path);
    };
    co_await run(action);
}

QCoro::Task<void> GroupInfoSheet::leave() {
    // Has its own busy and error handling instead of using run(), because success must close the
    // sheet and call m_onLeft, not reload a group the user no longer belongs to.
    if (m_busy) co_return;
    QPointer<GroupInfoSheet> self(this);
    ConfirmDialogOptions options;
    options.confirmLabel = AppLang::tIn("group-leave", QStringLiteral("Esci"));
    options.cancelLabel = AppLang::t(QStringLiteral("Annulla"));
    options.danger = true;
    const QString title = AppLang::t(QStringLiteral("Uscire dal gruppo?"));
    const QString text = AppLang::t(QStringLiteral("Non riceverai più i messaggi di questo gruppo."));
    const std::optional<bool> sure = co_await showConfirmDialog(this, title, text, options);
    // m_busy is tested again because another action may have started while the confirmation was
    // open.
    if (!self || sure != true || m_busy) co_return;
    m_busy = true;
    rebuild();
    // Copied to locals before the request: the sheet may be destroyed during the wait or by
    // onClose, and its members can't be read after that.
    const std::function<void()> onLeft = m_onLeft;
    const std::function<void()> onClose = m_onClose;
    std::exception_ptr failure;
    try {
        std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
        const QString id = m_groupId;
        const QString me = myId();
        // Leaving is the same service call as removing a member, made with the user's own id.
        co_await service->removeGroupMember(id, me);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (!self) co_return;
        m_busy = false;
        rebuild();
        ToastOptions toast;
        toast.isError = true;
        showAppToast(this, groupSheetErrorDetail(failure, AppLang::t(QStringLiteral("Operazione non riuscita"))), toast);
        co_return;
    }
    // Closing needs a sheet that still exists, but onLeft runs either way because the user has
    // left the group. m_busy stays set on this path, so the controls remain inactive until the
    // sheet is gone.
    if (self && onClose) onClose();
    if (onLeft) onLeft();
}

QCoro::Task<void> GroupInfoSheet::memberActions(QJsonObject member) {
    const QString id = infoText(member, "user_id");
    // A tap on one's own row opens nothing; leaving has its own entry at the bottom of the sheet.
    if (id.isEmpty() || id == myId()) co_return;
    QPointer<GroupInfoSheet> self(this);
    const QString username = infoText(member, "username");
    const QString name = username.isEmpty() ? AppLang::t(QStringLiteral("Utente")) : username;
    const QString picture = infoText(member, "profile_picture");
    GroupMemberExtraBuilder extra;
    // For members who are not admins the builder stays empty, so no promote or remove rows are
    // supplied to the menu.
    if (amAdmin()) {
        const bool memberIsAdmin = memberRole(member) == QLatin1String("admin");
        extra = [self, id, memberIsAdmin](QWidget*) {
            QList<QWidget*> rows;
            if (!memberIsAdmin) {
                auto* promote = new chat_sheet::ListRow(QStringLiteral("shield-check"), AppLang::t(QStringLiteral("Rendi admin")), {});
                promote->setObjectName(QStringLiteral("memberPromote"));
                // Set after construction because the callback needs the pointer to the row itself,
                // to find the overlay it sits in.
                promote->setOnPressed([promote, self, id] {
                    // The menu is popped before the request starts, so the busy state and a
                    // possible error toast appear on the sheet and not behind an open menu.
                    OverlayRoute::pop(promote);
                    if (self) platform::runDetached(self->promote(id));
                });
                rows.append(promote);
            }
            auto* remove = new chat_sheet::ListRow(QStringLiteral("person-dash"), AppLang::t(QStringLiteral("Rimuovi dal gruppo")),
                                                   {}, true);
            remove->setObjectName(QStringLiteral("memberRemove"));
            remove->setOnPressed([remove, self, id] {
                OverlayRoute::pop(remove);
                if (self) platform::runDetached(self->removeMember(id));
            });
            rows.append(remove);
            return rows;
        };
    }
    const std::optional<QString> pictureOrNone = picture.isEmpty() ? std::nullopt : std::optional<QString>(picture);
    co_await showGroupMemberActions(this, m_container, pictureOrNone, id, name, extra);
}

// userId is taken by value since the caller is a menu callback whose captures may be gone before
// the request ends. run() reloads afterwards, which is how the new badge appears.
QCoro::Task<void> GroupInfoSheet::promote(QString userId) {
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    const QString id = m_groupId;
    const std::function<QCoro::Task<void>()> action = [service, id, userId]() { return service->promoteGroupMember(id, userId); };
    co_await run(action);
}

// Same service call as leave(), but for another member: it goes through run(), so the sheet stays
// open and the list is reloaded.
QCoro::Task<void> GroupInfoSheet::removeMember(QString userId) {
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    const QString id = m_groupId;
    const std::function<QCoro::Task<void>()> action = [service, id, userId]() { return service->removeGroupMember(id, userId); };
    co_await run(action);
}

QCoro::Task<void> showGroupInfoSheet(QWidget* context, core::ProviderContainer& container, QString groupId,
                                     std::function<void()> onChanged, std::function<void()> onLeft) {
    if (!context) co_return;
    // The sheet keeps a reference to this container and reads providers from it later, so the
    // container has to outlive the sheet. The caller's coroutine frame holds only the pointer.
    core::ProviderContainer* c = &container;
    const std::function<QWidget*(const DialogRoute<bool>&)> build = [c, groupId, onChanged, onLeft](const DialogRoute<bool>& route) {
        // The close callback dismisses this route. leave() calls it once the server has accepted
        // the removal.
        return new GroupInfoSheet(*c, groupId, onChanged, onLeft, [route] { route.dismiss(); });
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.centerOnDesktop = true;
    options.shapeRadius = 20;
    options.desktopMaxWidth = 520;
    SheetExtent extent;
    // Initial and maximum are equal, so the sheet opens at its largest size and can only be made
    // smaller, down to 0.5.
    extent.initial = 0.85;
    extent.min = 0.5;
    extent.max = 0.85;
    options.extent = extent;
    const QColor background = ClientColors::isLight() ? QColor(Qt::white) : ClientColors::surface();
    co_await showAppBottomSheet<bool>(context, build, background, options);
}
