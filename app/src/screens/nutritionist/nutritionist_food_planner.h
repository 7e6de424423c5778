#pragma once
// The views of the diet planner in the client record's "Obiettivi & Dieta":
// the food column (search, category filter button, the painted list of
// draggable food chips, the trash), the week's day view with its meal slot
// cards that take dropped foods, and the custom food form. The dashboard
// owns every value; these views draw them and hand gestures back.

#include "screens/nutritionist/nutritionist_planner_models.h"
#include "icons/app_glyph.h"
#include "widgets/app_button.h"
#include "widgets/kit_accessible.h"

#include <QAbstractListModel>
#include <QLabel>
#include <QListView>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

class NutritionistDashboardScreen;
class AppDropdown;
class QLabel;
class QLineEdit;
class QVBoxLayout;

using np_glyph_t = nutri_plan::Glyph;

namespace nutri_plan {
// The MIME type of a dragged catalogue food (its stored form as JSON).
inline constexpr const char* kFoodMimeType = "application/x-movara-food+json";
}  // namespace nutri_plan

// The catalogue's foods as list rows (the food in Qt::UserRole).
class NutriFoodModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setFoods(QList<nutri_plan::FoodPtr> foods, QSet<QString> pinned, bool pinnable);
    const QList<nutri_plan::FoodPtr>& foods() const { return m_foods; }
    bool isPinned(const QString& id) const { return m_pinned.contains(id); }
    bool pinnable() const { return m_pinnable; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<nutri_plan::FoodPtr> m_foods;
    QSet<QString> m_pinned;
    bool m_pinnable = false;
};

// The painted food chips; a press and a move drag the food at once, a tap
// on the pin toggles it. From the keyboard (Tab reaches it, the arrows,
// Home and End move the current chip, drawn with the focus ring) Enter,
// Space, the menu key or Shift+F10 open the food's menu (onMenu), as a
// right click does; a screen reader reads each chip's name and calories.
class NutriFoodListView : public QListView {
    Q_OBJECT
public:
    explicit NutriFoodListView(NutriFoodModel* model, QWidget* parent = nullptr);
    NutriFoodModel* foodModel() const { return m_model; }
    QRect chipRect(const QString& foodId) const;
    // A chip's width: the list's, less the room of its scroll bar.
    int chipWidth() const;
    // The lines a food's chip shows its name on now (more than one where one does not hold it).
    QStringList shownNameLines(const QString& foodId) const;
    QRect pinRect(const QRect& chip) const;
    // The food being dragged (drawn faded), none otherwise.
    const QString& draggingId() const { return m_draggingId; }
    std::function<void(const QString& foodId)> onPin;
    // The food's menu, opened beside its chip (given in the view's coordinates).
    std::function<void(const QString& foodId, const QRect& chip)> onMenu;
    // The food of the current chip (the keyboard's), none without one.
    QString currentFoodId() const;
    void setCurrentFood(const QString& foodId);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    NutriFoodModel* m_model;
    QPoint m_pressPos;
    QPersistentModelIndex m_pressIndex;
    QString m_draggingId;
};

// A glyph as a small picture label (the dialogs' leading marks).
QLabel* plannerGlyphMark(const AppGlyph& glyph, const QColor& color, int size = 20);

// The lines a chip of that width shows a food's name on: the whole name on
// one line, else broken between words on up to three (the last ends in "…"
// only where even three do not hold it).
QStringList foodChipNameLines(const nutri_plan::FoodItem& food, qreal chipWidth, bool showPin);
// A chip's height for its name's lines.
int foodChipHeight(int nameLines);

// The chip of a food, painted (also the drag picture).
void paintFoodChip(QPainter& p, const QRectF& box, const nutri_plan::FoodItem& food, bool pinned, bool showPin,
                   bool dragging);

// A place that takes a dropped catalogue food, highlighted while one hovers.
class NutriFoodDropArea : public QWidget {
    Q_OBJECT
public:
    explicit NutriFoodDropArea(QWidget* parent = nullptr);
    bool hovering() const { return m_hover; }
    std::function<void(const QJsonObject& payload)> onDrop;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    virtual void hoverChanged() { update(); }

private:
    bool m_hover = false;
};

// The trash under the food list: "Cestino", "Rilascia per eliminare" while a food hovers.
class NutriTrashZone : public NutriFoodDropArea {
    Q_OBJECT
public:
    explicit NutriTrashZone(QWidget* parent = nullptr);
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent*) override;
};

// One meal slot of the shown day: its header, then one painted row per
// entry (a tap removes it), or the hint to drop a food here. From the
// keyboard Tab reaches it, Up and Down move the current row (drawn with the
// focus ring) and Delete, Backspace, Enter or Space remove it; a screen
// reader reads it as a list named by the meal with an item per entry, whose
// press removes it as a tap does.
class NutriSlotCard : public NutriFoodDropArea, public kit_accessible::PaintedItems {
    Q_OBJECT
public:
    explicit NutriSlotCard(nutri_plan::MealSlot slot, QWidget* parent = nullptr);
    const nutri_plan::MealSlot& slot() const { return m_slot; }
    void setEntries(QList<nutri_plan::AssignedFood> entries);
    const QList<nutri_plan::AssignedFood>& entries() const { return m_entries; }
    QRect rowRect(int index) const;
    // The hint shown without entries ("— Trascina un alimento qui", "Rilascia qui ↓").
    QString emptyText() const;
    std::function<void(int index)> onRemove;
    // The row the keyboard is on (-1 without entries).
    int currentRow() const { return m_current; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    int accessibleItemCount() const override { return int(m_entries.size()); }
    Item accessibleItem(int index) const override;
    void pressAccessibleItem(int index) override;
    QString accessibleContainerName() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hoverChanged() override;

private:
    void paintCard(QPainter& p) const;

    nutri_plan::MealSlot m_slot;
    QList<nutri_plan::AssignedFood> m_entries;
    // The card as last drawn: a card that only moves (a card above it grew)
    // is shown again from it instead of laying out and drawing its texts anew.
    QPixmap m_picture;
    QRgb m_pictureInk = 0;
    int m_current = -1;
};

// A row of a choice dialog: a 22 px check box, an optional glyph and a bold
// label; selected rows are tinted in the accent colour. A tap, Return or
// Space (or a screen reader's press: it is a check box) toggles it.
class NutriCheckRow : public KitPressable {
    Q_OBJECT
public:
    NutriCheckRow(QString label, std::optional<np_glyph_t> glyph, bool checked, QWidget* parent = nullptr);
    bool isChecked() const { return m_checked; }
    void setChecked(bool checked);
    const QString& label() const { return m_label; }
    std::function<void(bool checked)> onToggled;
    QSize sizeHint() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::CheckBox; }
    QString accessibleLabel() const override { return m_label; }
    std::optional<bool> accessibleChecked() const override { return m_checked; }

protected:
    void paintEvent(QPaintEvent*) override;
    double focusRingRadius() const override { return 10; }

private:
    QString m_label;
    std::optional<np_glyph_t> m_glyph;
    bool m_checked = false;
};

// The mark at the end of the category filter: a chevron, or while a filter
// is on a cross that clears it (a click, Return or Space, or a screen
// reader's press: it is then a push button "Togli il filtro").
class NutriFilterClear : public QLabel {
    Q_OBJECT
public:
    explicit NutriFilterClear(QWidget* parent = nullptr);
    std::function<void()> onClear;
    bool clears() const { return m_clears; }
    void setClears(bool clears);
    Q_INVOKABLE void activate();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_clears = false;
};

// The planner: food column and day view side by side, the custom food form below.
class NutriFoodPlannerView : public QWidget {
    Q_OBJECT
public:
    explicit NutriFoodPlannerView(NutritionistDashboardScreen* dashboard, QWidget* parent = nullptr);

    NutriFoodListView* foodList() const { return m_list; }
    // The shown day's slot cards, in table order.
    QList<NutriSlotCard*> slotCards() const;
    NutriSlotCard* slotCard(const QString& key) const;
    QLabel* totalsLabel() const { return m_totals; }
    QLabel* dayTitle() const { return m_dayTitle; }
    // Draws the shown day again (a drop, a removal, another day).
    void refreshDay();
    NutriTrashZone* trash() const { return m_trash; }
    QLabel* noResults() const { return m_noResults; }
    QWidget* filterButton() const { return m_filterButton; }
    // Draws the values again (after any change of the dashboard's planner values).
    void refresh();
    void refreshFoods();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildFoodColumn();
    QWidget* buildDayView();
    QWidget* buildCustomFoodForm();
    void refreshFilterButton();
    void refreshCustomFoodForm();

    QPointer<NutritionistDashboardScreen> m_dashboard;
    QLineEdit* m_search = nullptr;
    QWidget* m_filterButton = nullptr;
    QLabel* m_filterLabel = nullptr;
    NutriFilterClear* m_filterEnd = nullptr;
    NutriFoodModel* m_model = nullptr;
    NutriFoodListView* m_list = nullptr;
    QLabel* m_noResults = nullptr;
    NutriTrashZone* m_trash = nullptr;
    // The day view.
    QLabel* m_dayTitle = nullptr;
    QLabel* m_daySub = nullptr;
    AppDropdown* m_mealsDropdown = nullptr;
    QWidget* m_dayNext = nullptr;
    QWidget* m_totalsBar = nullptr;
    QLabel* m_totals = nullptr;
    QVBoxLayout* m_slotColumn = nullptr;
    QList<NutriSlotCard*> m_slotCards;
    // The custom food form.
    QList<QLineEdit*> m_formInputs;
    QLabel* m_emojiLabel = nullptr;
    AppDropdown* m_categoryDropdown = nullptr;
};
