#pragma once
// Many toggle chips in one painted widget: the chips of a list model (one
// row each: its text, an id and whether it is chosen) drawn wrapping onto
// rows, without a widget per chip, so two hundred of them lay out in a
// fraction of a frame. A chosen chip is tinted and outlined in the accent
// colour with a tick; the others are outlined in the border colour; a text
// longer than the chip's limit is cut with an ellipsis (the tooltip and the
// accessible name keep it whole).
//
// A click, or Space / Enter on the current chip, asks to toggle it
// (toggled(row)); the owner decides and writes the model, which repaints.
// The arrow keys, Home and End move the current chip; the keyboard focus
// ring is drawn around it. Screen readers see a list of check boxes, one
// per chip, each with a toggle action.
//
//   auto* model = new ChoiceChipModel(this);
//   model->setChips({{"p1", "Open mensile · € 50", true}, ...});
//   auto* flow = new ChoiceChipFlow(model);
//   connect(flow, &ChoiceChipFlow::toggled, this, [=](int row) { model->setChosen(row, !model->chosen(row)); });

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

struct ChoiceChip {
    QString id;
    QString label;
    bool chosen = false;
};

class ChoiceChipModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1 };

    explicit ChoiceChipModel(QObject* parent = nullptr);

    void setChips(QList<ChoiceChip> chips);
    const QList<ChoiceChip>& chips() const { return m_chips; }
    bool chosen(int row) const;
    void setChosen(int row, bool chosen);
    // The row of an id; -1 when none.
    int rowOf(const QString& id) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<ChoiceChip> m_chips;
};

// Sizes in logical px.
struct ChoiceChipLook {
    double fontPx = 12.5;
    int weight = 600;
    double padX = 12;
    double padY = 6;
    double gap = 6;              // between chips and between rows
    double maxLabelWidth = 200;  // a longer text is cut
    double tickSize = 14;
};

class ChoiceChipFlow : public QWidget {
    Q_OBJECT
public:
    explicit ChoiceChipFlow(QAbstractItemModel* model, ChoiceChipLook look = ChoiceChipLook(), QWidget* parent = nullptr);
    ~ChoiceChipFlow() override;

    QAbstractItemModel* model() const { return m_model; }
    int count() const;
    QString fullText(int row) const;
    // What the chip shows (cut with "…" when too long).
    QString shownText(int row) const;
    bool isChosen(int row) const;
    // The chip's box in the widget at its current width.
    QRect chipRect(int row) const;
    int rowAt(const QPoint& point) const;
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    // While read-only, clicks and keys toggle nothing.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    // What a click or Space does: asks to toggle the row (nothing while read-only).
    void requestToggle(int row);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void toggled(int row);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Measured {
        QString shown;
        int width = 0;  // of the chip, chosen or not
    };
    void measure();
    void measureRow(int row);
    const QVector<QRect>& rectsAt(int width) const;
    void invalidateLayout();
    void notifyFocus();

    QPointer<QAbstractItemModel> m_model;
    ChoiceChipLook m_look;
    QFont m_font;
    int m_chipHeight = 0;
    QVector<Measured> m_measured;
    mutable int m_layoutWidth = -1;
    mutable QVector<QRect> m_rects;
    mutable int m_layoutHeight = 0;
    int m_current = -1;
    int m_hover = -1;
    int m_pressed = -1;
    bool m_readOnly = false;
};
