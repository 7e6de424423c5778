#pragma once
// The rows of the desk's manual check-in: one painted row per member or day
// pass (the photo or the initial, the name, the day pass or the member's
// line, then the check-in button, its spinner while the request runs, or the
// green tick of "Entrato"). Model/view: a search sets the rows anew and only
// the rows in view are painted; photos are asked for as their rows are
// painted. The list scrolls by itself.
//
// A click on a row's button, or Return / Space on the current row, calls
// onCheckIn with the row (never for entered or pending rows).

#include "widgets/json_row_list.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>

class AppLoop;
class QListView;

class CheckInListModel : public JsonRowListModel {
    Q_OBJECT
public:
    using JsonRowListModel::JsonRowListModel;
    // The row's state as painted: "entered", "pending" or "waiting".
    static constexpr int StateRole = Qt::UserRole + 2;

    void setEntered(bool entered);
    bool entered() const { return m_entered; }
    void setPending(const QSet<QString>& ids);
    bool isPending(const QString& id) const { return m_pending.contains(id); }
    // The line under the name: the day pass, else the member's check-in line.
    static QString subtitleOf(const QJsonObject& row);
    static QString idOf(const QJsonObject& row);

    QVariant data(const QModelIndex& index, int role) const override;

protected:
    QString displayText(const QJsonObject& row) const override;

private:
    bool m_entered = false;
    QSet<QString> m_pending;
};

class CheckInList : public QWidget {
    Q_OBJECT
public:
    explicit CheckInList(QWidget* parent = nullptr);
    ~CheckInList() override;

    void setRows(QList<QJsonObject> rows, bool entered, const QSet<QString>& pending);
    // Only the pending rows change (a request started or ended).
    void setPending(const QSet<QString>& pending);
    const QList<QJsonObject>& rows() const;
    QStringList ids() const;
    QStringList names() const;
    // "entered", "pending" or "waiting"; empty for an id not listed.
    QString stateOf(const QString& id) const;
    QString subtitleOf(const QString& id) const;

    QListView* view() const { return m_view; }
    CheckInListModel* model() const { return m_model; }
    // Where a row and its button sit (view coordinates); empty for an id not listed.
    QRect rowRect(const QString& id) const;
    static QRectF buttonRect(const QRect& row, bool compact);
    // A row's rectangle cut to the viewport's width: the rows never reach under the scroll bar.
    QRect fitted(QRect row) const;
    bool compact() const;

    std::function<void(const QJsonObject&)> onCheckIn;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clicked(const QPoint& pos);
    void activate(const QModelIndex& index);

    CheckInListModel* m_model = nullptr;
    QListView* m_view = nullptr;
    AppLoop* m_spin = nullptr;
};
