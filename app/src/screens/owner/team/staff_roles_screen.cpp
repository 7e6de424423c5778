/*
 * Shows the staff roles as a list next to an editor when the window is wide, or as a list that
 * opens one page per role when it is narrow. The screen listens to staffRolesProvider and each
 * change ends in rebuild(), which derives the state of the body, replaces the widgets only when
 * that state differs, then brings the rows and the editor up to date. A tapped row, a role just
 * created and, in the wide layout, a duplicate all go through open(). Work that awaits a request,
 * a dialog or a page keeps a QPointer to its widget and tests it before touching the widget again.
 */
#include "screens/owner/team/staff_roles_screen.h"

#include "config/app_border.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "models/staff_permissions.h"
#include "platform/crash_reporting.h"
#include "providers/staff_permissions_provider.h"
#include "screens/owner/team/staff_role_editor.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_menu.h"
#include "widgets/app_routes.h"
#include "widgets/app_switch.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/focus_mark.h"
#include "widgets/form_field.h"
#include "widgets/load_error_view.h"
#include "widgets/shell/in_place_pages.h"
#include "widgets/layout.h"
#include "widgets/staff_roles_kit.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Before scaling: px() is applied where the width is set.
constexpr int kRoleListWidth = 300;

QLabel* rolesText(const QString& text, double size, int weight, const QColor& color) {
    return ui::text(text, ui::TextStyle::of(size, weight, color));
}

// One role of the list: dot, name, members (" · ruolo dei nuovi"), chevron
// when asked. Built once per role; each bundle updates it in place. A tap,
// Enter or Space on the focused row, or a screen reader's press, opens the
// role; assistive technology reads it as a button named by the role's whole
// name and its members.
class StaffRoleRow : public FocusPressable {
public:
    // The row starts without name, members or colour, so showRole() has to follow. Only the id,
    // the tap and the chevron are fixed here, which is why a change of any of them needs a new
    // row.
    StaffRoleRow(const QString& roleId, bool chevron, std::function<void()> onTap) {
        setObjectName(QStringLiteral("roleRow"));
        setProperty("roleId", roleId);
        setOnPressed(std::move(onTap));
        auto* h = new QHBoxLayout(this);
        h->setContentsMargins(px(14), px(10), px(12), px(10));
        h->setSpacing(px(12));
        m_dot = new StaffRoleDot(QColor(), 12);
        h->addWidget(m_dot, 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(px(2));
        m_name = rolesText(QString(), 14, 600, ClientColors::textPrimary());
        m_name->setObjectName(QStringLiteral("roleRowName"));
        // A QLabel without word wrap will not shrink below the width of its text. The explicit
        // minimum lifts that limit, so a long name can be cut by _elide() instead of widening the
        // row.
        m_name->setMinimumWidth(px(40));
        // Role names are typed by people; with QLabel's automatic format a name that looks like
        // markup would be rendered as rich text.
        m_name->setTextFormat(Qt::PlainText);
        texts->addWidget(m_name);
        m_members = rolesText(QString(), 12, 400, ClientColors::textTertiary());
        m_members->setObjectName(QStringLiteral("roleRowMembers"));
        texts->addWidget(m_members);
        h->addLayout(texts, 1);
        if (chevron) {
            auto* icon = new AppGlyphIcon(AppIcons::chevronRight, 16, ClientColors::textTertiary(), this);
            icon->setObjectName(QStringLiteral("roleRowChevron"));
            h->addWidget(icon, 0, Qt::AlignVCenter);
        }
    }

    // What the row shows of the role; only what changed is set again.
    void showRole(const StaffRole& role, bool selected) {
        m_dot->setColor(role.color);
        // Compared with the stored whole name and not with the label, whose text may be the
        // shortened form.
        if (role.name != m_fullName) {
            m_fullName = role.name;
            _elide();
        }
        QString sub = staffRoleMembersLabel(role.memberCount);
        // A default role with three members reads "3 membri · ruolo dei nuovi".
        if (role.isDefault) sub += QStringLiteral(" · ruolo dei nuovi");
        if (m_members->text() != sub) m_members->setText(sub);
        if (selected != m_selected) {
            m_selected = selected;
            setProperty("selected", selected);
            update();
        }
    }

    // The whole name (the label may show it cut short) and the members.
    QString accessibleLabel() const override {
        // Built from m_fullName, so a name cut on screen is still read whole, for example
        // "Reception, 3 membri · ruolo dei nuovi".
        return m_members->text().isEmpty() ? m_fullName : m_fullName + QStringLiteral(", ") + m_members->text();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // Selection wins over hover: a selected row stays at 0.08 under the pointer, another row
        // gets 0.04 while hovered, and with 0 no background is drawn.
        const double alpha = m_selected ? 0.08 : (isHovered() ? 0.04 : 0.0);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(pxF(6), pxF(2), -pxF(6), -pxF(2));
        if (alpha > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(ClientColors::fg(alpha));
            p.drawRoundedRect(box, pxF(10), pxF(10));
        }
        paintFocusMark(p, box, 10);
    }
    // The room for the name changes with the row, so the text is cut again from the whole name;
    // widening the row brings back the letters that were dropped.
    void resizeEvent(QResizeEvent* e) override {
        FocusPressable::resizeEvent(e);
        _elide();
    }

private:
    // Cuts the name to the label's present width. Called both when the name changes and when the
    // row is resized, so a name set before the row has its final width is corrected by the resize
    // that follows. Setting the text only when it differs avoids a needless new layout pass from
    // inside resizeEvent.
    void _elide() {
        const QString shown = m_name->fontMetrics().elidedText(m_fullName, Qt::ElideRight, std::max(0, m_name->width()));
        if (m_name->text() != shown) m_name->setText(shown);
    }

    bool m_selected = false;
    StaffRoleDot* m_dot = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_members = nullptr;
    QString m_fullName;
};

}  // namespace

// The hint and one row per role, in bundle order. While the same roles stay
// in the same order (a rename, a colour, a level, a member) the rows follow
// each bundle in place; only a role added, removed or moved builds them again.
class StaffRoleListView : public QScrollArea {
public:
    explicit StaffRoleListView(std::function<void(QString)> onSelect) : m_onSelect(std::move(onSelect)) {
        setObjectName(QStringLiteral("roleList"));
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        // Rows adapt to the width by shortening their names, so there is nothing to scroll
        // sideways.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        ui::clearScrollBackground(this);
        auto* inner = new QWidget();
        m_column = new QVBoxLayout(inner);
        m_column->setContentsMargins(px(10), px(14), px(10), px(14));
        m_column->setSpacing(px(2));
        QLabel* hint = rolesText(QStringLiteral("Dai a ogni membro dello staff uno o più ruoli. Con più ruoli vale il permesso più alto."),
                                 12.5, 400, ClientColors::textSecondary());
        hint->setObjectName(QStringLiteral("roleListHint"));
        hint->setWordWrap(true);
        hint->setContentsMargins(px(8), 0, px(8), px(8));
        m_column->addWidget(hint);
        // The stretch must stay the last item: it holds the rows at the top, and setRoles()
        // inserts relative to it.
        m_column->addStretch(1);
        setWidget(inner);
        inner->setAutoFillBackground(false);
    }

    // Brings the rows in line with the roles. After the first block m_rows has one row per role in
    // the same order, which the loop at the end relies on when it pairs them by index. An empty
    // selectedId highlights nothing, as the narrow layout wants.
    void setRoles(const QList<StaffRole>& roles, const QString& selectedId, bool chevrons) {
        QStringList ids;
        ids.reserve(roles.size());
        for (const StaffRole& r : roles) ids << r.id;
        // The ids are compared in order, so [a, b] becoming [b, a] counts as a change. The chevron
        // is part of the test because a row creates it only in its constructor.
        if (ids != m_ids || chevrons != m_chevrons) {
            // Deleting a widget also takes it out of its layout, so only the hint and the stretch
            // are left in m_column.
            for (StaffRoleRow* row : std::as_const(m_rows)) delete row;
            m_rows.clear();
            m_ids = ids;
            m_chevrons = chevrons;
            for (const QString& id : std::as_const(ids)) {
                auto* row = new StaffRoleRow(id, chevrons, [this, id] {
                    if (m_onSelect) m_onSelect(id);
                });
                // With the hint and the stretch alone count() is 2 and the first row goes in at 1;
                // then count() is 3 and the second goes in at 2, which keeps the bundle's order.
                m_column->insertWidget(m_column->count() - 1, row);  // before the stretch
                m_rows << row;
            }
        }
        for (qsizetype i = 0; i < roles.size(); ++i) m_rows.at(i)->showRole(roles.at(i), !selectedId.isEmpty() && roles.at(i).id == selectedId);
    }

private:
    std::function<void(QString)> m_onSelect;
    QVBoxLayout* m_column = nullptr;
    QList<StaffRoleRow*> m_rows;
    QStringList m_ids;
    bool m_chevrons = false;
};

namespace {

// "Nuovo ruolo": name, the role to copy from, "Annulla" / "Crea".
// The content of the dialog, holding its state; its frame is an AppDialogBox.
class NewStaffRoleForm : public QWidget {
public:
    NewStaffRoleForm(core::ProviderContainer& container, const StaffRolesData& bundle, DialogRoute<QString> route)
        : m_container(container), m_bundle(bundle), m_route(route) {
        setObjectName(QStringLiteral("newRoleForm"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(px(6));
        m_name = formField(QStringLiteral("Es. Pulizie, Bar, Coordinatore"));
        m_name->setObjectName(QStringLiteral("newRoleName"));
        // The same limit of 30 characters that the names of duplicated roles are kept within.
        m_name->setMaxLength(30);
        column->addWidget(labelledField(QStringLiteral("Nome"), m_name));
        m_error = rolesText(QString(), 12, 500, ClientColors::danger());
        m_error->setObjectName(QStringLiteral("newRoleError"));
        m_error->setWordWrap(true);
        m_error->hide();
        column->addWidget(m_error);
        column->addSpacing(px(10));
        auto* copyRow = new QHBoxLayout();
        copyRow->setSpacing(px(10));
        copyRow->addWidget(rolesText(QStringLiteral("Parti dai permessi di"), 13.5, 500, ClientColors::textPrimary()), 1);
        // The empty id stands for "Nessuno"; create() turns it into nullopt, meaning no role to
        // copy from.
        QList<AppDropdownItem> items{{QString(), QStringLiteral("Nessuno")}};
        for (const StaffRole& r : bundle.roles) items.append({r.id, r.name});
        m_copy = new AppDropdown(QString(), items, [this](const QVariant& value) {
            m_copyFrom = value.isValid() ? value.toString() : QString();
            _updateCopyNote();
        });
        m_copy->setObjectName(QStringLiteral("newRoleCopyFrom"));
        m_copy->setAccessibleName(QStringLiteral("Parti dai permessi di"));
        m_copy->setFixedWidth(px(190));
        copyRow->addWidget(m_copy);
        column->addLayout(copyRow);
        m_copyNote = rolesText(QString(), 12, 400, ClientColors::textTertiary());
        m_copyNote->setObjectName(QStringLiteral("newRoleCopyNote"));
        m_copyNote->setWordWrap(true);
        column->addWidget(m_copyNote);
        _updateCopyNote();
        // Enter in the name field calls create() directly, past the button, so disabling the
        // button is not enough to stop a second request; m_busy does that.
        connect(m_name, &QLineEdit::returnPressed, this, [this] { platform::runDetached(create()); });
    }

    // The dialog's actions: "Annulla" and "Crea".
    QList<QWidget*> makeActions() {
        const DialogRoute<QString> route = m_route;
        auto* cancel = new AppActionButton(QStringLiteral("Annulla"), [route] { route.dismiss(); }, AppActionVariant::neutral);
        cancel->setObjectName(QStringLiteral("newRoleCancel"));
        QPointer<NewStaffRoleForm> self(this);
        m_create = new AppActionButton(QStringLiteral("Crea"), [self] {
            if (self) platform::runDetached(self->create());
        }, AppActionVariant::primary);
        m_create->setObjectName(QStringLiteral("newRoleCreate"));
        return {cancel, m_create};
    }

    // Sends the request and closes the dialog with the id of the new role. On failure the dialog
    // stays open with the typed name and the chosen source, so the user can try again at once.
    QCoro::Task<void> create() {
        if (m_busy) co_return;  // Enter pressed again while the role is being created
        // A name of spaces only becomes empty here and is refused without a request; "  Bar " is
        // sent as "Bar".
        const QString name = m_name->text().trimmed();
        if (name.isEmpty()) {
            _showError(QStringLiteral("Dai un nome al ruolo"));
            co_return;
        }
        // Set before the co_await, so an Enter that arrives while the request is pending finds it
        // and returns.
        m_busy = true;
        _showError(QString());
        if (m_create) {
            m_create->setLabel(QStringLiteral("Creo..."));
            m_create->setEnabledOverride(false);
        }
        const std::optional<QString> copyFrom = m_copyFrom.isEmpty() ? std::nullopt : std::optional<QString>(m_copyFrom);
        const QColor color = staffRoleFreeColor(m_bundle);
        // The form may be destroyed while the request runs, and this would then dangle. What is
        // needed after the co_await is copied into locals, which live in the coroutine frame; the
        // form's members are reached again only after the test of self.
        QPointer<NewStaffRoleForm> self(this);
        core::ProviderContainer* container = &m_container;
        const DialogRoute<QString> route = m_route;
        QString id;
        std::exception_ptr failure;
        try {
            id = co_await container->notifier(staffRolesProvider).createRole(name, copyFrom, color);
        } catch (...) {
            // The exception is kept so that the code after the try block can choose between
            // closing the dialog and restoring the form.
            failure = std::current_exception();
        }
        // This path uses only the copied route and the id, so it does not need the form to be
        // alive. m_busy stays set on purpose: clearing it would let another Enter create a second
        // role while the dialog closes.
        if (!failure) {
            route.pop(id);  // closes the dialog (busy until it is gone)
            co_return;
        }
        if (!self) co_return;
        m_busy = false;
        if (m_create) {
            m_create->setLabel(QStringLiteral("Crea"));
            // nullopt removes the forced state set before the request, rather than forcing the
            // button to enabled.
            m_create->setEnabledOverride(std::nullopt);
        }
        _showError(staffRoleError(failure, QStringLiteral("Ruolo non creato. Riprova tra poco.")));
    }

protected:
    void showEvent(QShowEvent* e) override {
        QWidget::showEvent(e);
        m_name->setFocus(Qt::OtherFocusReason);
    }

private:
    // An empty text hides the label, so the same call also clears an earlier error when a new
    // attempt starts.
    void _showError(const QString& text) {
        m_error->setText(text);
        m_error->setVisible(!text.isEmpty());
    }
    void _updateCopyNote() {
        m_copyNote->setText(m_copyFrom.isEmpty() ? QStringLiteral("Parte senza permessi: li accendi tu, uno per uno.")
                                                 : QStringLiteral("Parte con gli stessi permessi; poi li cambi come vuoi."));
    }

    core::ProviderContainer& m_container;
    // A copy taken when the dialog is built; the list of roles to copy from and the choice of a
    // free colour both rest on it.
    StaffRolesData m_bundle;
    DialogRoute<QString> m_route;
    QLineEdit* m_name = nullptr;
    QLabel* m_error = nullptr;
    AppDropdown* m_copy = nullptr;
    QLabel* m_copyNote = nullptr;
    // The button belongs to the dialog box and not to the form, hence the QPointer and the null
    // tests in create().
    QPointer<AppActionButton> m_create;
    QString m_copyFrom;
    bool m_busy = false;
};

// The narrow layout's page of one role: a bar with its name and the editor.
// Deleted: the page closes; duplicated: it closes with the new role's id,
// which the screen opens in its place.
class StaffRoleEditorPage : public QWidget {
public:
    StaffRoleEditorPage(core::ProviderContainer& container, const QString& roleId) {
        setObjectName(QStringLiteral("roleEditorPage"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        const core::AsyncValue<StaffRolesData> value = container.read(staffRolesProvider);
        // Without a loaded bundle, or with an id it does not hold, the bar starts with the generic
        // "Ruolo"; the watch below puts the name in once a bundle has it.
        const std::optional<StaffRole> role = value.hasValue() ? value.value().role(roleId) : std::nullopt;
        auto* bar = new AppModuleBar(role ? role->name : QStringLiteral("Ruolo"), QStringLiteral("Ruolo dello staff"));
        bar->setObjectName(QStringLiteral("roleEditorPageBar"));
        column->addWidget(bar);
        QPointer<StaffRoleEditorPage> self(this);
        QPointer<AppModuleBar> title(bar);
        auto* editor = new StaffRoleEditor(
            container, roleId, [self] { if (self) popRoute(self); },
            [self](QString newId) { if (self) popRoute(self, QVariant(newId)); });
        column->addWidget(editor, 1);
        container.watch(staffRolesProvider, this, [title, roleId](const core::AsyncValue<StaffRolesData>& v) {
            if (!title || !v.hasValue()) return;
            // Follows a rename made in the editor below. When the role is no longer in the bundle,
            // as after its deletion, the last name stays.
            if (const auto r = v.value().role(roleId)) title->titleLabel()->setText(r->name);
        });
    }
};

}  // namespace

StaffRolesScreen::StaffRolesScreen(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("staffRolesScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QPointer<StaffRolesScreen> self(this);
    m_newButton = new AppActionButton(QStringLiteral("Nuovo ruolo"), [self] {
        if (self) platform::runDetached(self->newRole());
    }, AppActionVariant::neutral);
    m_newButton->setObjectName(QStringLiteral("staffRolesNew"));
    m_newButton->setIcon(AppIcons::add);
    // Hidden until rebuild() finds a bundle, because newRole() needs one to offer the roles to
    // copy from.
    m_newButton->hide();
    auto* bar = new AppModuleBar(QStringLiteral("Ruoli e permessi"), QStringLiteral("Cosa vede e cosa fa lo staff"), {m_newButton});
    bar->setObjectName(QStringLiteral("staffRolesBar"));
    column->addWidget(bar);
    auto* body = new QWidget();
    m_body = new QVBoxLayout(body);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    column->addWidget(body, 1);
    m_container.watch(staffRolesProvider, this, [self](const core::AsyncValue<StaffRolesData>&) {
        if (self) self->rebuild();
    });
}

StaffRoleEditor* StaffRolesScreen::editor() const { return m_editor.data(); }

// The role the wide layout shows: the selected one while the bundle has it, else the default role,
// else an empty id. m_selected is left alone on a fallback, so a role selected before its bundle
// arrives is shown as soon as a bundle contains it.
QString StaffRolesScreen::shownRoleId() const {
    const core::AsyncValue<StaffRolesData> value = m_container.read(staffRolesProvider);
    if (!value.hasValue()) return {};
    const StaffRolesData& bundle = value.value();
    if (!m_selected.isEmpty() && bundle.role(m_selected)) return m_selected;
    const std::optional<StaffRole> fallback = bundle.defaultRole();
    return fallback ? fallback->id : QString();
}

void StaffRolesScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool wide = WindowMetrics::logicalWidth(this) >= kStaffRolesWideFrom;
    // Only crossing the threshold matters; a resize within the same layout leaves the body as it
    // is. m_selected survives the switch, so going from wide to narrow and back shows the same
    // role.
    if (wide != m_wide) {
        m_wide = wide;
        rebuild();
    }
}

// The body is built again only when its state changes (loading, failed,
// the narrow list, the wide list and editor); a new bundle updates the list
// in place and shows the editor of the role it now selects.
void StaffRolesScreen::rebuild() {
    const core::AsyncValue<StaffRolesData> value = m_container.read(staffRolesProvider);
    m_newButton->setVisible(value.hasValue());
    // A bundle wins over everything: a reload or a failure that still carries one keeps the list
    // on screen. Without a bundle, an error that is being retried counts as 'l', so the spinner
    // replaces the error view; 'e' is left for a failure with no load under way.
    const char state = !value.hasValue() ? (value.hasError() && !value.isLoading() ? 'e' : 'l') : (m_wide ? 'w' : 'n');
    // Has to come before _buildBody(), which hands it to the error view.
    m_loadFailure = state == 'e' ? value.error() : nullptr;
    if (state != m_bodyState) {
        m_bodyState = state;
        _buildBody();
    }
    // The loading and error bodies have no list, so there is nothing to update.
    if (!value.hasValue() || !m_list) return;
    // The narrow list passes an empty id, since its role opens on a page of its own, and asks for
    // chevrons instead.
    m_list->setRoles(value.value().roles, m_wide ? shownRoleId() : QString(), !m_wide);
    if (m_wide) _placeEditor();
}

// Empties the body and fills it for m_bodyState. The pointers to the old widgets are reset first,
// because the error and loading branches return early, and rebuild() and _placeEditor() read a
// null m_list or m_editorSlot as "not in this layout".
void StaffRolesScreen::_buildBody() {
    if (m_editor) m_editor->deleteLater();
    m_editor = nullptr;
    ui::clear(m_body);
    m_list = nullptr;
    m_editorSlot = nullptr;
    QPointer<StaffRolesScreen> self(this);
    if (m_bodyState == 'e') {
        LoadErrorView::Options look;
        look.retryName = QStringLiteral("staffRolesRetry");
        auto* error = new LoadErrorView(m_loadFailure, QStringLiteral("Non riesco a caricare i ruoli."), look);
        error->setObjectName(QStringLiteral("staffRolesError"));
        connect(error, &LoadErrorView::retryRequested, this, [self] {
            // Invalidating the provider starts the load again; the screen follows through its
            // watch, with no rebuild needed here.
            if (self) self->m_container.invalidate(staffRolesProvider);
        });
        m_body->addWidget(error, 1);
        return;
    }
    if (m_bodyState == 'l') {
        auto* spinner = new KitSpinner(24);
        spinner->setObjectName(QStringLiteral("staffRolesLoading"));
        m_body->addWidget(spinner, 1, Qt::AlignCenter);
        return;
    }
    m_list = new StaffRoleListView([self](QString id) {
        if (self) self->open(id);
    });
    if (m_bodyState == 'n') {
        m_body->addWidget(m_list, 1);
        return;
    }
    auto* row = new QWidget();
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    m_list->setFixedWidth(px(kRoleListWidth));
    h->addWidget(m_list);
    auto* line = new QWidget();
    line->setObjectName(QStringLiteral("staffRolesDivider"));
    // At least one pixel, so that the divider does not vanish when the scaled border width comes
    // to 0.
    line->setFixedWidth(std::max(1, px(AppBorder::width())));
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background:%1;").arg(AppBorder::color().name(QColor::HexArgb)));
    h->addWidget(line);
    auto* editorArea = new QWidget();
    editorArea->setObjectName(QStringLiteral("staffRolesEditorArea"));
    m_editorSlot = new QVBoxLayout(editorArea);
    m_editorSlot->setContentsMargins(0, 0, 0, 0);
    h->addWidget(editorArea, 1);
    m_body->addWidget(row, 1);
}

// Makes the editor match shownRoleId(). An editor already on that role is kept, so a bundle that
// arrives after each save does not destroy the field being typed in.
void StaffRolesScreen::_placeEditor() {
    const QString id = shownRoleId();
    if (m_editor && m_editor->roleId() != id) {
        // deleteLater and not delete: this can run inside a callback of that very editor, as when
        // a duplicate calls open() and so rebuild(), and the editor must outlive its own call.
        m_editor->deleteLater();
        m_editor = nullptr;
    }
    if (id.isEmpty() || !m_editorSlot || m_editor) return;
    QPointer<StaffRolesScreen> self(this);
    m_editor = new StaffRoleEditor(
        m_container, id,
        [self] {
            if (!self) return;
            // With the selection cleared, shownRoleId() falls back to the default role and
            // rebuild() puts its editor in place of the deleted role's.
            self->m_selected.clear();
            self->rebuild();
        },
        [self](QString newId) {
            if (self) self->open(newId);
        });
    m_editorSlot->addWidget(m_editor);
    m_editor->show();
}

// In the wide layout opening a role only changes the selection; in the narrow one it pushes a page
// and returns without waiting for it to close.
void StaffRolesScreen::open(const QString& roleId) {
    if (m_wide) {
        m_selected = roleId;
        rebuild();
        return;
    }
    platform::runDetached(_openPage(roleId));
}

QCoro::Task<void> StaffRolesScreen::_openPage(QString roleId) {
    QPointer<StaffRolesScreen> self(this);
    std::optional<QString> next = roleId;
    // Each turn shows one page and waits for it. If role "a" is duplicated as "b", its page closes
    // with "b" and the next turn opens that; a page closed without an id ends the loop. A loop
    // keeps the pages from piling up on one another.
    while (next && !next->isEmpty()) {
        QWidget* page = new StaffRoleEditorPage(m_container, *next);
        next = co_await pushInPlace<QString>(this, page);
        // The screen can go while the page is open, and the next turn would use m_container and
        // this.
        if (!self) co_return;
    }
}

QCoro::Task<void> StaffRolesScreen::newRole() {
    const core::AsyncValue<StaffRolesData> value = m_container.read(staffRolesProvider);
    if (!value.hasValue()) co_return;
    // Copied, because the builder below keeps it and the provider may replace its value while the
    // dialog is open.
    const StaffRolesData bundle = value.value();
    core::ProviderContainer* container = &m_container;
    std::function<QWidget*(const DialogRoute<QString>&)> build = [container, bundle](const DialogRoute<QString>& route) -> QWidget* {
        auto* form = new NewStaffRoleForm(*container, bundle, route);
        auto* box = new AppDialogBox(QStringLiteral("Nuovo ruolo"), form, AppDialogBoxOptions{.maxWidth = 440});
        box->setObjectName(QStringLiteral("newRoleDialog"));
        // The form comes first, since it creates the buttons and keeps a pointer to "Crea" for its
        // busy state.
        box->setActions(form->makeActions());
        return box;
    };
    QPointer<StaffRolesScreen> self(this);
    const std::optional<QString> id = co_await showAppDialogBox<QString>(this, build);
    // "Annulla" gives no id, and then the selection and the pages stay as they were.
    if (!self || !id || id->isEmpty()) co_return;
    self->open(*id);
}

// Completes when the screen is closed, so a caller can await it.
QCoro::Task<void> openStaffRolesScreen(QWidget* context, core::ProviderContainer& container) {
    co_await pushInPlace<bool>(context, new StaffRolesScreen(container));
}
