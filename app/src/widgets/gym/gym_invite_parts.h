#pragma once
// The small pieces the gym invitation sheets share (widgets/gym/
// gym_invite_sheets_*.cpp): reading a key of the invitation's JSON, labels,
// avatars, tiles and cards, the title bar and the scrolling body, the
// sheets' sizes, toasts, the desk's actions on an invitation and the way a
// sheet is presented. Only those files include it; what callers and tests
// use (the openers, the sheets, the texts and rules of gym_invites) is in
// widgets/gym/gym_invite_sheets.h.

#include "widgets/app_button.h"

#include <QColor>
#include <QJsonObject>
#include <QString>
#include <exception>
#include <functional>

#include <qcoro/qcorotask.h>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWidget;
class TintedBox;

namespace core {
class ProviderContainer;
}  // namespace core

namespace gym_invite_parts {

QString giText(const QJsonObject& o, const char* key);

QLabel* giLabel(const QString& text, double size, int weight, const QColor& color, const char* name = nullptr);

// A picture reference: absolute as it is, else under the backend's base URL.
QString giImageUrl(const QString& value);

// The round picture, or the name's first letter on the accent tint.
QWidget* giAvatar(const QString& picture, const QString& name, double radius);

QWidget* giSpinner(double size = 18);

// A rounded box in a tint; pressable when given an action, and then drawn
// at half opacity when the action is withheld.
class GiTile final : public KitPressable {
public:
    GiTile(QColor fill, QColor border, std::function<void()> action, bool enabled = true) : m_fill(fill), m_border(border) {
        m_enabled = enabled && bool(action);
        if (m_enabled) setOnPressed(std::move(action));
        setCursor(m_enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setAttribute(Qt::WA_StyledBackground, false);
    }
    bool isActive() const override { return m_enabled && KitPressable::isActive(); }
    double shownOpacity() const override { return m_dimmed ? 0.5 : 1.0; }
    void setDimmed(bool dimmed) { m_dimmed = dimmed; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor m_fill;
    QColor m_border;
    bool m_enabled = false;
    bool m_dimmed = false;
};

// A way to pay as a tile: the glyph, the title over the subtitle, a chevron;
// dimmed and not pressable when it does not react.
QWidget* giPaymentTile(const char* name, const AppGlyph& glyph, const QString& title, const QString& subtitle,
                       std::function<void()> action, bool reacts, const QColor& subtitleColor = QColor());

// A small coloured card (the stage cards, notices): the kit's tinted box.
TintedBox* giCard(const QColor& fill);

// The sheet's title row: the title and a close control.
QWidget* giTitleBar(QLabel* title, std::function<void()> onClose, const char* closeName);

// A scroll area as tall as its content, up to its maximum height (then it scrolls).
QScrollArea* giScroller(QWidget* inner);

// A sheet's width: its maximum on a wide window, the window less its margins on a narrow one.
void giSheetWidth(QWidget* sheet, const QWidget* context, int maxWidth);

int giWindowHeight(const QWidget* context);

void giToast(QWidget* context, const QString& text, bool error = false);

// A desk action on an invitation (the paperwork confirmed, or the invitation
// cancelled); after a success the desk's list of invitations reloads. The
// failure, none after a success.
struct GiDeskOutcome {
    std::exception_ptr failure;
};

QCoro::Task<GiDeskOutcome> giDeskAction(core::ProviderContainer* container, QString id, bool confirm);

// A sheet presentation: a centred card (dialog) or a bottom sheet, that only its own controls close.
QCoro::Task<void> giPresent(QWidget* context, std::function<QWidget*()> build, bool asDialog, bool dismissible,
                            double maxWidth = 460);

// Opens a sheet that `make` builds for the container and the host context
// (the sheet keeps the host for what follows its closing).
QCoro::Task<void> giOpen(QWidget* context, core::ProviderContainer& container,
                         std::function<QWidget*(core::ProviderContainer&, QWidget*)> make, bool dismissible, double maxWidth = 460,
                         bool asDialog = true);

// Once a sheet is on screen `target` (inside it) takes the keyboard focus:
// the overlay gives it to the sheet's frame, which lies outside the sheet, so
// typing and Escape would not reach the sheet. Nothing is taken from a view
// shown above it meanwhile.
void giFocusWhenShown(QWidget* sheet, QWidget* target);

// Shown by name (the notification list's surfaces), the invited person's
// views are the same 460 px dialogs that a tap outside does not close.
void giHoldAsDialog(QWidget* sheet);

// The frame of the invited person's dialog and picker: at most 460 px wide
// and 85 % of the window high, the title bar over a scrolling body (answered).
QVBoxLayout* giClientSheetFrame(QWidget* sheet, QWidget* host, QWidget* titleBar);

// A person's avatar in the row and the name over "@username" (when that says
// more than the name); answers the column of texts, for more lines under them.
QVBoxLayout* giPersonTexts(QHBoxLayout* row, const QString& picture, const QString& name, const QString& username,
                           double avatarRadius, double nameSize, int nameWeight, const char* nameObject, double usernameSize);

}  // namespace gym_invite_parts
