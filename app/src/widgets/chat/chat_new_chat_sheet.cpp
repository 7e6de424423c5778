/*
 * Builds the bottom sheet where the user picks a friend to write to or asks for a new group.
 * showNewChatSheet gives the content a callback that pops the route, so the tapped friend's map
 * travels from its row through m_onPick to the awaiting caller. A changed query leads to rebuild,
 * which lays out whatever filtered returns. The group button sends its marker map down the same
 * path, so a caller has to check for that key before treating the result as a friend.
 */
#include "widgets/chat/chat_new_chat_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "l10n/app_lang.h"
#include "utils/chat_texts.h"
#include "widgets/app_sheets.h"
#include "widgets/chat_parts.h"
#include "widgets/chat_sheet_parts.h"
#include "widgets/search_field.h"

#include "widgets/layout.h"

#include <QBoxLayout>
#include <QScrollArea>

namespace {

// An absent key and a JSON null both give an empty string, which lets the callers fall through to
// their next key with a plain isEmpty.
QString friendText(const QJsonObject& m, const char* key) {
    const QJsonValue v = m.value(QLatin1String(key));
    return v.isUndefined() || v.isNull() ? QString() : json::textOf(v);
}

QWidget* friendRow(const QJsonObject& f, std::function<void()> onTap) {
    auto* row = new ChatTapBox(std::move(onTap));
    row->setObjectName(QStringLiteral("chatFriendRow"));
    row->setProperty("friendName", friendNameOf(f));
    row->setCursor(Qt::PointingHandCursor);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(px(4), px(8), px(4), px(8));
    line->setSpacing(px(12));
    line->addWidget(chatAvatar(chat_texts::profilePictureUrl(f.value(QLatin1String("profile_picture"))), 44, false, 20));
    auto* name = new ChatPlainText(friendNameOf(f), chat_look::font(15, 600), ClientColors::textPrimary(), px(360));
    name->setMaxLines(1);
    line->addWidget(name, 1);
    line->addWidget(new ChatIcon(QStringLiteral("chat-dots"), 18, ClientColors::fg(0.5)));
    return row;
}

// Opens at 65 % of the window height, dragged between 40 and 85 %.
AppSheetOptions newChatSheetOptions() {
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.shapeRadius = 24;
    SheetExtent extent;
    extent.initial = 0.65;
    extent.min = 0.4;
    extent.max = 0.85;
    options.extent = extent;
    return options;
}

}  // namespace

QString friendNameOf(const QJsonObject& f) {
    QString name = friendText(f, "name");
    if (name.isEmpty()) name = friendText(f, "username");
    return name.isEmpty() ? AppLang::t(QStringLiteral("Utente")) : name;
}

// The picture and conversation_id are written as JSON null when the friend lacks them, so the four
// keys are present each time. The id has no such null: with neither "id" nor "user_id" it is an
// empty string. {"user_id": "7", "username": "ada"} gives id "7" and name "ada".
QJsonObject newChatConversationFor(const QJsonObject& f) {
    QString id = friendText(f, "id");
    if (id.isEmpty()) id = friendText(f, "user_id");
    QJsonObject conversation;
    conversation.insert(QStringLiteral("other_user_id"), id);
    conversation.insert(QStringLiteral("other_user_name"), friendNameOf(f));
    const QJsonValue picture = f.value(QLatin1String("profile_picture"));
    conversation.insert(QStringLiteral("other_user_profile_picture"),
                        picture.isUndefined() || picture.isNull() ? QJsonValue() : QJsonValue(json::textOf(picture)));
    const QJsonValue conv = f.value(QLatin1String("conversation_id"));
    conversation.insert(QStringLiteral("conversation_id"),
                        conv.isUndefined() || conv.isNull() ? QJsonValue() : QJsonValue(json::textOf(conv)));
    return conversation;
}

// Entries that are not JSON objects are dropped here, so the rest of the class can count on maps.
// rebuild comes last because it fills m_rows, which is null until the list has been set up.
NewChatSheet::NewChatSheet(const QJsonArray& friends, std::function<void(const QJsonObject&)> onPick, QWidget* parent)
    : QWidget(parent), m_onPick(std::move(onPick)) {
    setObjectName(QStringLiteral("chatNewChatSheet"));
    for (const QJsonValue& v : friends)
        if (v.isObject()) m_friends.append(v.toObject());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(20), px(10), px(20), px(12));
    column->setSpacing(0);
    column->addWidget(chat_sheet::sheetHandle());
    column->addWidget(chat_sheet::sheetTitle(AppLang::t(QStringLiteral("Nuova Chat"))));
    auto* search = new AppSearchField(AppLang::t(QStringLiteral("Cerca amico...")), [this](const QString& text) { setQuery(text); });
    search->setObjectName(QStringLiteral("chatFriendSearch"));
    column->addWidget(search);
    column->addSpacing(px(10));
    // "Nuovo gruppo": closes the sheet with a marker; the inbox runs the group creation.
    auto* group = new ChatTapBox([this] {
        if (m_onPick) m_onPick(QJsonObject{{QStringLiteral("__create_group__"), true}});
    });
    group->setObjectName(QStringLiteral("chatNewGroup"));
    group->setCursor(Qt::PointingHandCursor);
    auto* gl = new QHBoxLayout(group);
    gl->setContentsMargins(px(4), px(8), px(4), px(8));
    gl->setSpacing(px(12));
    auto* disc = new ChatTapBox();
    QColor tint = AppColors::primary();
    tint.setAlphaF(0.14);
    disc->setFill(tint, 22);
    disc->setFixedSize(px(44), px(44));
    auto* dl = new QHBoxLayout(disc);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->addWidget(new ChatIcon(QStringLiteral("people-fill"), 20, AppColors::primary()), 0, Qt::AlignCenter);
    gl->addWidget(disc);
    gl->addWidget(new ChatPlainText(AppLang::t(QStringLiteral("Nuovo gruppo")), chat_look::font(15, 600), AppColors::primary(),
                                    px(360)),
                  1);
    column->addWidget(group);
    auto* scroll = new QScrollArea();
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget();
    scroll->viewport()->setAutoFillBackground(false);
    // The layout goes onto the list before setWidget, as QScrollArea requires.
    m_rows = new QVBoxLayout(list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    scroll->setWidget(list);
    ui::clearScrollArea(scroll);
    scroll->setMinimumHeight(px(280));
    column->addWidget(scroll, 1);
    rebuild();
}

// Compares in lower case, so going from "Anna" to "anna" rebuilds nothing.
void NewChatSheet::setQuery(const QString& text) {
    const QString q = text.toLower();
    if (q == m_query) return;
    m_query = q;
    rebuild();
}

// Matches the name or username the row displays, but not its "Utente" fallback: a friend with
// neither disappears as soon as a search is typed. The username counts only when the name is
// empty, so {"name": "Anna", "username": "ali88"} is found by "nn" and not by "ali".
QList<QJsonObject> NewChatSheet::filtered() const {
    if (m_query.isEmpty()) return m_friends;
    QList<QJsonObject> out;
    for (const QJsonObject& f : m_friends) {
        QString name = friendText(f, "name");
        if (name.isEmpty()) name = friendText(f, "username");
        if (name.toLower().contains(m_query)) out.append(f);
    }
    return out;
}

void NewChatSheet::rebuild() {
    // takeAt hands over the layout item but leaves its widget a child of the list, so both need
    // deleting. The closing stretch has no widget, hence the test.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    const QList<QJsonObject> shown = filtered();
    if (shown.isEmpty()) {
        m_rows->addWidget(chat_sheet::emptyState(
            AppLang::t(m_friends.isEmpty() ? QStringLiteral("Nessun amico aggiunto") : QStringLiteral("Nessun risultato")),
            QStringLiteral("person-lines-fill")));
        return;
    }
    // The friend is captured by value, since the list being walked is gone by the time a row is
    // tapped.
    for (const QJsonObject& f : shown)
        m_rows->addWidget(friendRow(f, [this, f] {
            if (m_onPick) m_onPick(f);
        }));
    // Takes up the height left under a short list; without it the rows would spread over the
    // viewport.
    m_rows->addStretch(1);
}

// The array is taken by value and copied into the builder, so nothing depends on the caller's copy
// while the coroutine is suspended. A null context gives the same empty result as a dismissal.
QCoro::Task<std::optional<QJsonObject>> showNewChatSheet(QWidget* context, QJsonArray friends) {
    if (!context) co_return std::nullopt;
    const std::function<QWidget*(const DialogRoute<QJsonObject>&)> build = [friends](const DialogRoute<QJsonObject>& route) {
        return new NewChatSheet(friends, [route](const QJsonObject& f) { route.pop(f); });
    };
    const AppSheetOptions options = newChatSheetOptions();
    const QColor background = ClientColors::isLight() ? QColor(Qt::white) : ClientColors::surface();
    co_return co_await showAppBottomSheet<QJsonObject>(context, build, background, options);
}
