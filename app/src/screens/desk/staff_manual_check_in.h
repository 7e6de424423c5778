#pragma once
// The desk's manual check-in: the gym's members in two tabs ("Da far
// entrare", "Entrati oggi" with today's day passes merged by name), a search,
// the painted rows with their check-in buttons (CheckInList: a keystroke
// filters and sets the rows, only those in view are painted) and the
// turnstile panel above the list.
//
//   co_await showManualCheckInSheet(this, container);   // ends when it closes
//
// One request per member at a time (a second tap while it runs is ignored);
// results that arrive after the sheet closed change nothing. A check-in
// refused with 400 (already in) moves the member without a message; any other
// refusal keeps the member with "Check-in non riuscito, riprova".

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class QLabel;
class QScrollArea;
class QVBoxLayout;
class AppSearchField;
class CheckInList;
class QStackedWidget;
class TurnstileOpenPanel;

class ManualCheckInSheet : public QWidget {
    Q_OBJECT
public:
    ManualCheckInSheet(core::ProviderContainer& container, QWidget* callerContext, std::function<void()> close,
                       QWidget* parent = nullptr);
    ~ManualCheckInSheet() override;

    bool loading() const { return m_loading; }
    std::optional<QString> loadError() const { return m_loadError; }
    QList<QJsonObject> notCheckedIn() const { return m_notCheckedIn; }
    QList<QJsonObject> checkedIn() const { return m_checkedIn; }
    QList<QJsonObject> dayPasses() const { return m_dayPasses; }
    bool showCheckedIn() const { return m_showCheckedIn; }
    bool isPending(const QString& id) const { return m_pendingIds.contains(id); }
    // The rows of the selected tab after the search, as shown.
    QList<QJsonObject> shownRows() const;
    bool holdsData() const;
    TurnstileOpenPanel* turnstiles() const { return m_turnstiles; }
    CheckInList* list() const { return m_list; }
    // The line under the tabs that tells how "Entrati oggi" is made and how
    // it stands to the desk's "Check-in" figure (the backend's count of
    // today's check-ins); empty when there is nothing to tell.
    QString enteredSplitText() const;

    QCoro::Task<void> _load();
    QCoro::Task<void> _checkIn(QJsonObject row);
    void _moveToCheckedIn(const QString& id);
    void setShowCheckedIn(bool checkedIn);
    void setQuery(const QString& query);
    // "Entrati oggi": the checked-in members and the day passes, by name.
    QList<QJsonObject> _inToday() const;

    // The order of the lists: lower-cased "name", missing names first.
    static bool _byName(const QJsonObject& a, const QJsonObject& b);
    // The day passes that are not listed members, as rows.
    static QList<QJsonObject> dayPassRows(const QList<QJsonObject>& members, const QList<QJsonObject>& entries);

    // What the search looks in: name, e-mail and username, lower-cased, one a line.
    static QString sheetSearchText(const QJsonObject& row);

    QSize sizeHint() const override;

private:
    void rebuild();
    void rebuildBody();
    // A row's search text (made once per load), else made now.
    QString searchTextOf(const QJsonObject& row) const;
    void rememberBodyHeight();
    QWidget* buildTabs();

    core::ProviderContainer& m_container;
    QPointer<QWidget> m_caller;
    std::function<void()> m_close;
    QList<QJsonObject> m_notCheckedIn;
    QList<QJsonObject> m_checkedIn;
    QList<QJsonObject> m_dayPasses;
    bool m_showCheckedIn = false;
    bool m_loading = true;
    std::optional<QString> m_loadError;
    QString m_query;
    QSet<QString> m_pendingIds;
    QHash<QString, QString> m_searchTexts;  // by row id
    std::optional<QJsonObject> m_deskCheckins;  // today's check-ins as the desk shows them
    int m_rememberedBodyHeight = 0;
    TurnstileOpenPanel* m_turnstiles = nullptr;
    QScrollArea* m_turnstileArea = nullptr;
    QWidget* m_tabsHost = nullptr;
    AppSearchField* m_search = nullptr;
    QScrollArea* m_body = nullptr;  // loading, the error, an empty tab, no results
    CheckInList* m_list = nullptr;
    QStackedWidget* m_bodyStack = nullptr;
};

// Shows the sheet over the window of context; completes when it closes.
QCoro::Task<void> showManualCheckInSheet(QWidget* context, core::ProviderContainer& container);
