#pragma once
// The nutritionist's client list as one model and a painted view: the wide
// rows (46 px: avatar, name, the diet line, the status dot; the selected row
// tinted, a faint fill under the pointer) and the narrow cards (36 px avatar
// on a rounded faint fill). Pictures come from the shared image cache and
// are drawn once loaded; until then, and without a picture, the initial on
// the client's colour. Only the visible rows are painted.

#include <QAbstractListModel>
#include <QJsonObject>
#include <QListView>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>

class NutriClientListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit NutriClientListModel(QObject* parent = nullptr);

    void setClients(QList<QJsonObject> clients);
    const QList<QJsonObject>& clients() const { return m_clients; }
    const QJsonObject& clientAt(int row) const { return m_clients.at(row); }
    void setSelectedId(const std::optional<QString>& id);
    const std::optional<QString>& selectedId() const { return m_selectedId; }
    int rowOf(const QString& id) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<QJsonObject> m_clients;
    std::optional<QString> m_selectedId;
};

class NutriClientDelegate : public QStyledItemDelegate {
public:
    NutriClientDelegate(const NutriClientListModel* model, bool cards, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    static int rowHeight(bool cards);  // logical px, the gap below included

private:
    const NutriClientListModel* m_model;
    bool m_cards;
};

// Paints a client's square avatar: the picture cropped to fill when the cache
// holds it, else the name's first letter ("?" for none) on the seed's colour.
void paintNutriAvatar(QPainter& p, const QRectF& box, const QString& seed, const QString& name, const std::optional<QString>& picture,
                      double radius);

// The list: a tap on a row or card reports the client's "id". Tab reaches
// it, the arrows (Home, End, typed letters) move the current row, drawn with
// the focus ring, and Enter or Space open it as a tap does.
class NutriClientListView : public QListView {
    Q_OBJECT
public:
    NutriClientListView(bool cards, QWidget* parent = nullptr);
    NutriClientListModel* clientModel() const { return m_model; }
    std::function<void(const QString&)> onTap;
    // The on-screen box of a client's row (empty when not shown).
    QRect rowRect(const QString& clientId) const;
    // Grows to hold every row (for a list inside an outer scroll area).
    void setFitsContent(bool fits);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fit();

    NutriClientListModel* m_model;
    bool m_cards;
    bool m_fits = false;
};
