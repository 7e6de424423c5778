#pragma once
// The narrow desk's list of members: one painted card per member (the photo
// or the initial, a red dot when there is no photo, the name, the e-mail, a
// chat and an actions icon; a tap elsewhere opens the member). Model/view:
// it holds the whole list with each member's search text lower-cased once,
// and a keystroke filters those texts, sets the rows anew and repaints the
// cards in view only. The list is as tall as its rows
// (the page around it scrolls); photos are asked for as their cards are painted.
// From the keyboard (the list takes the focus with Tab): the arrows move the
// current card, which shows the focus ring and is scrolled into the page's
// view, Enter opens it and the menu key (or Shift+F10) opens its actions.

#include "widgets/json_row_list.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QListView;

class DeskMemberListModel : public JsonRowListModel {
    Q_OBJECT
public:
    using JsonRowListModel::JsonRowListModel;

protected:
    QString displayText(const QJsonObject& row) const override;
};

class DeskMemberList : public QWidget {
    Q_OBJECT
public:
    explicit DeskMemberList(QWidget* parent = nullptr);
    ~DeskMemberList() override;

    // The whole list (its search texts made once per list; the same list
    // given again costs nothing), shown through the current filter.
    void setMembers(QList<QJsonObject> members);
    // The narrow chips (desk_member::matchesChipFilters) and the client
    // search (desk_member::matchesClientSearch).
    void setFilter(std::optional<QString> subscription, std::optional<QString> certificate, const QString& query);
    // The members shown, in order.
    const QList<QJsonObject>& members() const;
    // The ids of the members listed, in order.
    QStringList ids() const;
    // How many members the list holds (before its filter) and how many
    // search texts it keeps for them (made on a worker once a list is given,
    // kept in a later turn, or at once by the first search that needs them).
    qsizetype heldMembers() const { return m_all.size(); }
    qsizetype heldSearchTexts() const { return m_searchTexts.size(); }
    // How many times the UI thread made the search texts itself (a search
    // before the worker's were there).
    int searchTextsMadeHere() const { return m_searchTextsMadeHere; }
    // Lets every member and search text go (the list shows none) until
    // setMembers gives it a list again.
    void release();
    // How many listed members have no photo (the cards with the red dot).
    int withoutPhoto() const;

    std::function<void(const QJsonObject&)> onOpen;
    std::function<void(const QJsonObject&)> onChat;
    std::function<void(const QJsonObject&)> onActions;
    // Whether the cards offer the actions icon (and the menu key its
    // actions). Off: the chat icon takes its place at the card's end.
    void setActionsShown(bool shown);
    bool actionsShown() const { return m_actionsShown; }

    QListView* view() const { return m_view; }
    // Where a card, its chat and its actions icons sit (view coordinates); empty for an unknown id.
    QRect cardRect(const QString& id) const;
    static QRectF chatRect(const QRect& card);
    static QRectF actionsRect(const QRect& card);
    // The chat icon's place on this list's cards (where the actions icon
    // would be while the list offers none).
    QRectF chatRectOf(const QRect& card) const { return m_actionsShown ? chatRect(card) : actionsRect(card); }
    // The height of one card with the gap under it.
    static int rowHeight();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clicked(const QPoint& pos);
    // Scrolls the page the list sits in so that the card is in view.
    void showInPage(const QModelIndex& index);
    void refilter();
    // On the UI thread, at once (a search that needs them).
    void makeSearchTexts();
    // On a worker; kept if the list is still the one given.
    void makeSearchTextsAside();

    DeskMemberListModel* m_model = nullptr;
    QListView* m_view = nullptr;
    QList<QJsonObject> m_all;
    QStringList m_searchTexts;  // per member of m_all: name, username and e-mail, lower-cased
    quint64 m_listGeneration = 0;  // counts the lists given and let go
    int m_searchTextsMadeHere = 0;
    bool m_actionsShown = true;
    std::optional<QString> m_subscription;
    std::optional<QString> m_certificate;
    QString m_query;
};
