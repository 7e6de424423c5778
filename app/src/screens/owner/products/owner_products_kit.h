#pragma once
// The small pieces the products zone's cards and editors share: the status
// and shared-gyms pills, the section header of the narrow rows, the editors'
// labels, text fields (with an error line), drop-downs and the expiry date
// row, the sheet frame, the delete-scope question ("Solo da qui" / "Da
// tutte") and the report of gyms where a save was not applied; the editors'
// frame, header buttons and footer, and their one call to the owner service.

#include <QColor>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

template <typename T>
class DialogRoute;
class AppActionButton;
class AppDropdown;
struct AppDropdownItem;
struct AppGlyph;
struct AppSheetOptions;
class OwnerDashboardContext;
class OwnerService;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPainter;
class QPlainTextEdit;
class QPointF;
class QScrollArea;
class QVBoxLayout;
class TintedBox;

namespace products {

// A rounded pill with a 5 px dot and the label (9 pt, bold) in the colour
// (green when active, grey otherwise, unless a colour is given) on 15 % of it.
QWidget* _statusPill(const QString& label, bool active, std::optional<QColor> color = std::nullopt);
// Paints the same pill with its top-left corner at `at`; answers its width.
double paintStatusPill(QPainter& p, const QPointF& at, const QString& label, const QColor& color, double scale = 1.0);
// The pill of an item shared by two or more gyms ("Tutte" or the count), its
// tooltip listing the names; nullptr for fewer than two gyms.
QWidget* _sharedGymsPill(const QJsonObject& item);
// The title (14 pt bold) with the trailing view at the end.
QWidget* _carouselSectionHeader(const QString& title, QWidget* trailing);

QLabel* _modalLabel(const QString& text);
QWidget* _modalLabelWithHint(const QString& label, const QString& hint);

// A text field with its hint, and an error line under it in red (the border
// turns red too) while an error is set.
class ModalInput : public QWidget {
    Q_OBJECT
public:
    ModalInput(const QString& hint, const QString& text, int maxLines = 1, QWidget* parent = nullptr);
    QString text() const;
    void setText(const QString& text);
    void setError(const std::optional<QString>& error);
    std::optional<QString> error() const { return m_error; }
    QLineEdit* line() const { return m_line; }
    QPlainTextEdit* area() const { return m_area; }
    // Runs after every change of the text.
    void setOnChanged(std::function<void(const QString&)> onChanged) { m_onChanged = std::move(onChanged); }
    void setDigitsOnly();
    void setDecimal();
    // What a screen reader calls the field (its caption).
    void setFieldName(const QString& name);

private:
    void restyle();
    QLineEdit* m_line = nullptr;
    QPlainTextEdit* m_area = nullptr;
    QLabel* m_errorLabel = nullptr;
    std::optional<QString> m_error;
    std::function<void(const QString&)> m_onChanged;
};
ModalInput* _modalInput(const QString& hint, const QString& text = QString(), int maxLines = 1);
// An editor's field row: the label (none when null) over the text field named `name`, both added to `column`;
// a screen reader reads the field by the label's first text.
ModalInput* addModalField(QVBoxLayout* column, QWidget* label, const QString& hint, const QString& text, const QString& name,
                          int maxLines = 1);

// A drop-down filling the width in a rounded, bordered box.
AppDropdown* _planModalDropdown(const QVariant& value, const QList<AppDropdownItem>& items,
                                std::function<void(const QVariant&)> onChanged);

// "Nessuna scadenza", or "5 Mar 2026" (amber with "  · scaduta" when the day
// is before today) with a clear icon; a tap elsewhere picks.
QString dateFieldText(const std::optional<QDate>& date, const QDate& today);
QWidget* _modalDateField(std::function<void()> onClear, std::function<void()> onPick, const std::optional<QDate>& date,
                         const QDate& today);

// Shows "Non applicato in:" with one line per gym, when a gym failed.
void _toastGymsFailed(QWidget* host, const QJsonObject& answer);
// "Annulla" (none), "Solo da qui" (false), "Da tutte" (true); outside: none.
QCoro::Task<std::optional<bool>> _askDeleteScope(QWidget* context, QString message, QString title);
// A two-button question ("Annulla", and the danger button); true only for it.
QCoro::Task<bool> askDanger(QWidget* context, QString title, QString message, QString confirm);

// Thin scroll bars in the look's ink (no stock bar on the painted rows and sheets).
void styleThinScrollBars(QWidget* area);
// A status colour as text: the colour itself in the dark look, a darker shade in the light one.
QColor inkOf(const QColor& color);

// The scrolling form of an editor's sheet: as wide as the sheet, never wider,
// thin scroll bars; `form` is its content (padding 20 × 8, 6 apart).
QScrollArea* productSheetForm(QWidget*& form, QVBoxLayout*& column);
// Scrolls the form holding `widget` until the widget is in sight, once the
// layout has settled: a refusal shown at a field, or under the form's last
// field, is seen where the save button was pressed.
void revealInSheetForm(QWidget* widget);
// Opens an editor's sheet built by `build` and waits until it closes.
QCoro::Task<void> openProductSheet(QWidget* host, double maxWidth, std::function<QWidget*(const DialogRoute<bool>&)> build);

// The editors' sheet: transparent, scroll-controlled, centred on the desktop.
AppSheetOptions productSheetOptions(QWidget* host, double maxWidth);
// The sheet's surface: rounded all round on windows at least 600 wide,
// else at the top only; at most 90 % of the window's height.
QWidget* productSheetSurface(QWidget* host);

// --- the editors' sheets (plans, offers, PT packs) ---

// The dashboard's owner service (none when it is not there).
std::shared_ptr<OwnerService> editorOwnerService(OwnerDashboardContext& ctx);
// A stored number or text as the text of its field ("49.9", "20"); empty for anything else.
QString fieldNumberText(const QJsonValue& value);

// Lays an editor's sheet out: as tall as the window allows (at most 90 per
// cent, and `tallest`), at most `widest` wide and 32 px narrower than the
// window, one surface filling it; answers the surface's column.
QVBoxLayout* productEditorFrame(QWidget* sheet, QWidget* host, int tallest, int widest);
// The header's 8 px dot (green while on, grey while off) and the title (17 pt, heavy).
TintedBox* productSheetDot(bool on);
QLabel* productSheetTitle(const QString& text);

// The end of an editor's header: for an item being edited the switch and the
// delete button, then the close button. `names` prefixes the object names
// ("productsPlan": productsPlanToggle, productsPlanDelete, productsPlanClose),
// `noun` ends the tips ("piano": "Attiva piano", "Disattiva piano", "Elimina piano").
struct ProductSheetButtons {
    QString names;
    QString noun;
    bool editing = false;
    bool active = false;
    bool switching = false;  // the switch waits for its answer
    std::function<void()> onSwitch = {};
    std::function<void()> onDelete = {};
    std::function<void()> onClose = {};
};
// `switchOn` is the switch's icon while the item is off.
void addProductSheetButtons(QHBoxLayout* row, const ProductSheetButtons& buttons, const AppGlyph& switchOn);
// The footer: "Annulla" (when onCancel is given) and the primary save button
// (`names` + "Cancel" / "Save"); answers the save button.
AppActionButton* addProductSheetFooter(QVBoxLayout* column, const QString& names, const QString& saveLabel,
                                       std::function<void()> onSave, std::function<void()> onCancel = {});

// What a failed save says: the reply's "detail", else "Errore: " and the failure's text.
QString productFailureText(std::exception_ptr failure);

// How an editor's item (a plan, an offer) is found among the zone's copies,
// created, changed and deleted, and what follows a confirmed change.
struct ProductItemKind {
    QJsonObject* (*find)(OwnerDashboardContext&, const QString&);
    QCoro::Task<QJsonObject> (OwnerService::*create)(const QJsonObject&);
    QCoro::Task<QJsonObject> (OwnerService::*update)(const QString&, const QJsonObject&);
    QCoro::Task<void> (*remove)(OwnerDashboardContext&, QJsonObject);
    void (*afterChange)(OwnerDashboardContext&);
};

// The save: creates the item (no id) or changes it. A failure runs `failed`
// on the sheet while it is open; once saved `close` runs on the open sheet,
// then, while the dashboard page is there, the zone reloads and the gyms where
// the save was not applied are named. A missing service fails as "Servizio
// non disponibile".
QCoro::Task<void> saveProductItem(OwnerDashboardContext& ctx, const ProductItemKind& kind, std::optional<QString> id,
                                  QJsonObject body, QWidget* sheet, std::function<void(std::exception_ptr)> failed,
                                  std::function<void()> close);
// The switch: sends "is_active" `to`. A failure runs `failed`; once switched
// the zone's copy follows, `switched` runs and the zone reloads; all of it only
// while the sheet is open.
QCoro::Task<void> switchProductItem(OwnerDashboardContext& ctx, const ProductItemKind& kind, QString id, bool to, QWidget* sheet,
                                    std::function<void(std::exception_ptr)> failed, std::function<void()> switched);
// The header's delete button: `close` shuts the sheet, then (the page still
// there) the zone's deletion of the item asks and deletes.
std::function<void()> productDeleteAction(OwnerDashboardContext& ctx, const ProductItemKind& kind, std::optional<QString> id,
                                          std::function<void()> close);
// Opens an editor's sheet (at most `maxWidth` wide) over the dashboard page.
void showProductEditor(OwnerDashboardContext& ctx, double maxWidth,
                       std::function<QWidget*(OwnerDashboardContext&, const DialogRoute<bool>&)> build);

}  // namespace products
