#pragma once
// Small pieces shared by the meal logging and plan sheets of the diet tab:
// the sheet header (drag handle on narrow windows, title, close button),
// number fields that take digits only, the whole-number reading of typed
// amounts, the mark of a name left empty, the food thumbnail and the
// per-100 g line of a food, and a scroll area for a sheet's body.

#include "widgets/app_sheets.h"

#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace food_search {
struct OffFood;
}

namespace meal_sheet {

// A header row: the title (and an optional caption above it), any extra
// widgets, then the close button (closeTip "Chiudi" unless given).
QWidget* header(const QString& title, std::function<void()> onClose, const QString& caption = QString(),
                std::initializer_list<QWidget*> extras = {});
// A line field in the kit's filled look; `digitsOnly` lets only 0-9 through.
QLineEdit* field(const QString& hint, const QString& text = QString(), bool digitsOnly = false);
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
// True on windows wider than 1024 logical px.
bool wideWindow(const QWidget* context);

}  // namespace meal_sheet
