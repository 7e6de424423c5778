#pragma once
// The rows of the owner's payments list, model/view: a month of a busy gym
// holds hundreds of payments and the whole book thousands, so a row is a
// look worked out from its record when it is first drawn and painted by a
// delegate, never a tree of widgets. A row shows the client, the time, the
// description, the reference line, where its fiscal receipt stands, the
// reason and what was credited, the
// amount with its state, "Stampa"/"Genera" and the "Altre azioni" button;
// in selection mode a check box comes first. A busy row (its action
// running) and every row during a batch are drawn faded and ignore taps.

#include "widgets/desk/payments_detail_sheet.h"

#include <QAbstractListModel>
#include <QColor>
#include <QHash>
#include <QListView>
#include <QSet>
#include <QTimeZone>
#include <functional>
#include <optional>
#include <vector>

class QTimer;


class PaymentsListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit PaymentsListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The rows shown (pointers into the sheet's entries, which outlive the next call).
    void present(QList<const payments_detail::Entry*> rows, PaymentsSource source, bool selectionMode);
    // Rows that ignore taps: the busy ones, or every row during a batch; the selected ids.
    void setState(QSet<QString> busy, bool batch, QStringList selected);
    // Rows whose last action has an outcome not known: "Esito non confermato",
    // "Verifica" in place of the print button, no menu. A change sizes the rows again.
    void setUnconfirmed(QSet<QString> ids);
    const QSet<QString>& unconfirmed() const { return m_unconfirmed; }
    // What this computer keeps of the fiscal prints (by payment id) and what
    // the user may do; a change sizes the rows again.
    void setReceipts(QHash<QString, LocalReceiptState> kept, payments_detail::ListRights rights);
    const payments_detail::RowLook& lookAt(int row) const;
    bool enabledAt(int row) const;
    bool selectedAt(int row) const;
    bool selectionMode() const { return m_selectionMode; }
    PaymentsSource source() const { return m_source; }
    int rowOf(const QString& id) const;

Q_SIGNALS:
    // The same rows look otherwise (busy, selected, selection mode) at the same heights.
    void redrawn();

private:
    QList<const payments_detail::Entry*> m_rows;
    mutable std::vector<std::optional<payments_detail::RowLook>> m_looks;
    PaymentsSource m_source = PaymentsSource::cash;
    bool m_selectionMode = false;
    QSet<QString> m_busy;
    QSet<QString> m_unconfirmed;
    QHash<QString, LocalReceiptState> m_kept;
    payments_detail::ListRights m_rights;
    bool m_batch = false;
    QStringList m_selected;
    QDateTime m_now;
    QTimeZone m_zone;
};

// The list view: where a tap lands (the check box, "Stampa"/"Genera", the
// menu button, the row), the long press that starts selecting, and the same
// taps from the keyboard on the current row (drawn with a ring while the
// list has the focus).
class PaymentsListView : public QListView {
    Q_OBJECT
public:
    enum class Zone { none, row, check, print, menu };

    explicit PaymentsListView(PaymentsListModel* model, QWidget* parent = nullptr);
    PaymentsListModel* paymentsModel() const { return m_model; }

    std::pair<int, Zone> hit(const QPoint& viewportPos) const;
    // The zone's rectangle of a row in viewport coordinates (empty when the row shows none).
    QRect zoneRect(int row, Zone zone) const;

    std::function<void(QString id)> onPrint;
    std::function<void(QString id, QRect anchor)> onMenu;  // anchor in viewport coordinates
    std::function<void(QString id)> onToggle;
    std::function<void(QString id)> onLongPress;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    // The keyboard's taps on the current row: the menu key (or Shift+F10)
    // opens its menu, Enter presses its print button, Space toggles it in
    // selection mode; the arrows move between rows.
    void keyPressEvent(QKeyEvent* e) override;

private:
    PaymentsListModel* m_model;
    QTimer* m_longPress = nullptr;
    int m_pressedRow = -1;
    Zone m_pressedZone = Zone::none;
    bool m_longPressed = false;
};
