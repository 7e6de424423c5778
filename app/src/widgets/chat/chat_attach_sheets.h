#pragma once
// The attach menu of a conversation and the chat item picker. Both only
// choose; the conversation sends.
//
// The menu is a grid of four columns of round tiles, in this order and each
// only when its setting allows it: "Fotocamera" "camera" and "Videocamera"
// "camera_video" (showCamera), "Galleria" "gallery", "Documento" "document",
// "Contatto" "contact", "Sondaggio" "poll", "Dieta" "diet" (showDiet),
// "Workout" "workout" (showWorkout, tinted with the accent), "Split" "split"
// (showSplit), "Post salvato" "saved_post" (showSavedPost). A tap closes it
// with the tile's key.
//
// The item picker lists item maps ("title", optional "subtitle" and
// "image"; every other key is carried through) and closes with the tapped
// map itself. A search box shows only above 8 items; it matches the title
// or the subtitle, trimmed and without case; nothing visible shows
// "Nessun risultato".

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class AppSearchField;
class QVBoxLayout;

struct AttachMenuSettings {
    bool showCamera = false;
    bool showDiet = false;
    bool showWorkout = false;
    bool showSplit = false;
    bool showSavedPost = false;
};

struct AttachMenuEntry {
    QString key;
    QString icon;  // a name of the app's named icon set
    QColor tint;
    QString label;  // translated
};

// The entries the settings allow, in menu order.
QList<AttachMenuEntry> attachMenuEntries(const AttachMenuSettings& settings);
// The settings of the chat for a signed-in role (none counts as "client").
AttachMenuSettings attachMenuSettingsFor(const QString& role, bool showCamera);

class AttachMenuSheet : public QWidget {
    Q_OBJECT
public:
    AttachMenuSheet(const AttachMenuSettings& settings, std::function<void(const QString& key)> onPick,
                    QWidget* parent = nullptr);
    const QList<AttachMenuEntry>& entries() const { return m_entries; }
    // The tile of a key (nullptr when the menu has none).
    QWidget* tile(const QString& key) const;

private:
    QList<AttachMenuEntry> m_entries;
};

class ChatItemPickerSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSearchAbove = 8;

    // icon: a name of the icon set, drawn for items without a picture.
    ChatItemPickerSheet(const QString& title, const QString& icon, const QList<QJsonObject>& items, bool desktop,
                        std::function<void(const QJsonObject&)> onPick, QWidget* parent = nullptr);

    AppSearchField* searchField() const { return m_search; }
    void setQuery(const QString& text);
    // The items shown now, in order.
    QList<QJsonObject> visibleItems() const;

private:
    void rebuild();

    QString m_icon;
    QList<QJsonObject> m_items;
    std::function<void(const QJsonObject&)> m_onPick;
    QString m_query;
    AppSearchField* m_search = nullptr;
    QVBoxLayout* m_rows = nullptr;
};

// The menu in a sheet: confined to the chat pane on windows wider than 900
// px (at most 480 wide), else a bottom sheet at most 480 wide with top
// corners of 24. The tapped tile's key, or none.
QCoro::Task<std::optional<QString>> showAttachMenu(QWidget* context, AttachMenuSettings settings);
// The picker in the app's bottom sheet (a centred card from 600 px); the tapped item, or none.
QCoro::Task<std::optional<QJsonObject>> showChatItemPicker(QWidget* context, QString title, QString icon,
                                                            QList<QJsonObject> items);
