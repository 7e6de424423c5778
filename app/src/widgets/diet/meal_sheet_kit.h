#pragma once
// Small pieces shared by the meal logging and plan sheets of the diet tab:
// the sheet header (drag handle on narrow windows, title, close button),
// number fields that take digits only, the whole-number reading of typed
// amounts, the mark of a name left empty, the food thumbnail and the
// per-100 g line of a food, and a scroll area for a sheet's body.

#include "widgets/app_sheets.h"

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class AppActionButton;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace food_search {
struct OffFood;
}

namespace meal_sheet {

// The look of a tap surface: a rounded fill and border (none when
// transparent), fully rounded ends for a pill, or a dashed outline.
struct TapLook {
    QColor fill = Qt::transparent;
    QColor border = Qt::transparent;
    double radius = 12;
    double borderWidth = 1;
    bool pill = false;
    bool dashed = false;
};

// A card, row or chip of the diet screens that runs its action when a left
// click is released inside it (the action may delete it). With an action it
// is a push button for a screen reader: named by its labels (else its tip or
// accessible name), reached with Tab, tapped by Return or Space and by the
// reader's press. Without one it is a plain surface.
class TapSurface : public QWidget {
    Q_OBJECT
public:
    explicit TapSurface(std::function<void()> onTap, TapLook look = {}, QWidget* parent = nullptr);
    void setLook(const TapLook& look);
    // A push button for assistive technology and the keyboard (a surface
    // with an action is one from the start).
    void offerAsButton();
    // A choice shown as picked or not (a chosen day, a ticked card): the
    // "selected" property and the state a screen reader reads as checked.
    void setSelected(bool selected);
    // What a screen reader's press does: the tap.
    Q_INVOKABLE void activate();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    std::function<void()> m_onTap;
    TapLook m_look;
};

// The rows of a food in the plan's lists: the name (bold, wrapping), the
// brand when there is one, and the per-100 g line.
QVBoxLayout* foodTexts(const food_search::OffFood& food);

// A sheet of choices (a menu, a picker): a column with margins and a drag
// handle, and the options every such sheet opens with.
QVBoxLayout* choiceSheet(QWidget* sheet, const QString& objectName, double spacing);
AppSheetOptions choiceSheetOptions();

// The fields of a meal form, filled with the meal's texts: "Nome" with its
// mark for a name left empty, the description, and the amounts (digits
// only). objectPrefix names them ("<prefix>Name", "<prefix>Kcal", …).
struct MealFormFields {
    QLineEdit* name = nullptr;
    QLabel* nameMissing = nullptr;
    QLineEdit* description = nullptr;
    QLineEdit* kcal = nullptr;
    QLineEdit* protein = nullptr;
    QLineEdit* carbs = nullptr;
    QLineEdit* fat = nullptr;
    // The trimmed name, or none with the name marked (nothing else changes).
    std::optional<QString> checkedName() const;
};
// The top of a form sheet: the drag handle on narrow windows (a larger top
// margin on wide ones), the title with a close button, the hint and a divider.
QVBoxLayout* formSheetTop(QWidget* sheet, const QString& title, const QString& hint);
struct MealFormTexts {
    QString name, description, kcal, protein, carbs, fat;
};
MealFormFields mealFormFields(QWidget* owner, const QString& objectPrefix, const MealFormTexts& texts);
// A divider and "Annulla" / "Salva" at the right; saving disables both and
// shows a spinner in "Salva" (see setSaving).
struct MealFormButtons {
    AppActionButton* cancel = nullptr;
    AppActionButton* save = nullptr;
    void setSaving(bool saving) const;
    // After the request: closes the sheet answering true, or makes the form
    // usable again with what was typed and says "Salvataggio non riuscito".
    void finishSave(QWidget* sheet, bool saved) const;
};
MealFormButtons mealFormButtons(QVBoxLayout* column, const QString& objectPrefix, std::function<void()> onCancel,
                                std::function<void()> onSave);

// A header row: the title (and an optional caption above it), any extra
// widgets, then the close button (closeTip "Chiudi" unless given).
QWidget* header(const QString& title, std::function<void()> onClose, const QString& caption = QString(),
                std::initializer_list<QWidget*> extras = {});
// A line field in the kit's filled look; `digitsOnly` lets only 0-9 through.
QLineEdit* field(const QString& hint, const QString& text = QString(), bool digitsOnly = false);
// A small muted text inside the field at its right end ("kg", "/100g"),
// kept clear of what is typed.
QLineEdit* withSuffix(QLineEdit* field, const QString& suffix);
// A field with its label above.
QWidget* labelled(const QString& label, QWidget* field);
// An optional sign and decimal digits, blanks around allowed; anything else
// (empty, "12.5", "12,5", letters) gives the fallback.
int wholeOr(const QString& text, int fallback);
// The "Inserisci un nome" mark under a field, shown or hidden; the field's
// text and every other value stay as they are.
QLabel* nameMissingMark();
void showNameMissing(QLineEdit* field, QLabel* mark, bool missing);
// The food's picture in a rounded square, or a placeholder icon.
QWidget* foodThumb(const food_search::OffFood& food, double size);
// "165 kcal · P 23 · C 0 · G 1 (per 100g)".
QString per100Line(const food_search::OffFood& food);
// A frameless vertical scroll area around content.
QScrollArea* scroll(QWidget* content, const QString& objectName = QString());
// The bottom sheet options of the diet's sheets: scroll-controlled, top
// corners 20, draggable between min and max from initial, centred on wide windows.
AppSheetOptions sheetOptions(double initial, double min, double max, double desktopMaxWidth = 560);
// The sheet background: white in the light look, 0xFF121212 in the dark one.
QColor sheetBackground();
// True on windows wider than 1024 logical px (for a sheet not yet in its
// window: the program's shown window).
bool wideWindow(const QWidget* context);
// Where the sheet shows as a centred card (windows 600 wide or more), as big
// as it asks, a sheet with a list asks for `fraction` of the window's height
// and a width that gives its rows room.
void fitWhenCentred(QWidget* sheet, double fraction, double width = 460);

}  // namespace meal_sheet
