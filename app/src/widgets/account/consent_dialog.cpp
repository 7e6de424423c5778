/*
 * Builds the sheet in which a client picks the data scopes to share with a professional, and holds
 * the scope table and role texts that the consent management list uses as well. showConsentDialog
 * opens the sheet and suspends until it is closed. The sheet keeps the picked keys in one list;
 * the methods that change it end in refresh(), which redraws switches, labels and the confirm
 * handler from that list. Confirm pops the list as the route's result, and the dialog pairs it
 * with the notice version.
 */
#include "widgets/account/consent_dialog.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "legal/consent_text.h"
#include "widgets/app_button.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/elided_text.h"
#include "widgets/layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The small tinted square holding a scope's icon.
class ConsentIconSquare : public QWidget {
public:
    // Takes the icon over as its child. The parent link matters beyond ownership: refresh()
    // reaches the square through the icon's parentWidget() to repaint it after a colour change.
    explicit ConsentIconSquare(AppGlyphIcon* icon, QWidget* parent = nullptr) : QWidget(parent), m_icon(icon) {
        setFixedSize(px(36), px(36));
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        icon->setParent(this);
        box->addWidget(icon, 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Derived from the icon's current colour at each paint, so the square holds no colour of
        // its own that could drift from the icon's.
        QColor tint = m_icon->color();
        tint.setAlphaF(0.12);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawRoundedRect(QRectF(rect()), pxF(10), pxF(10));
    }

private:
    AppGlyphIcon* m_icon;
};

QLabel* consentWrapped(const QString& text, const ui::TextStyle& style) {
    QLabel* label = ui::text(text, style);
    label->setWordWrap(true);
    return label;
}

}  // namespace

// The keys are what a consent's scopes array holds and what a grant sends, so they stay
// untranslated; titles and descriptions are looked up again on each call and follow the active
// language. The tiles of this sheet and the switches of an active consent are both built by
// walking this list, so a new entry appears in both, in this order. Role defaults and reason texts
// are matched by the same keys.
QList<ConsentScope> allConsentScopes() {
    using namespace glyph_fonts;
    return {
        {QStringLiteral("weight"), AppLang::t(QStringLiteral("Peso corporeo")), AppGlyph{v3, 0xF98BD},
         AppLang::t(QStringLiteral("Peso, massa grassa, massa magra, storico peso"))},
        {QStringLiteral("body_composition"), AppLang::t(QStringLiteral("Composizione corporea")), AppGlyph{v3, 0xF49C4},
         AppLang::t(QStringLiteral("Altezza, genere, composizione corporea"))},
        {QStringLiteral("diet"), AppLang::t(QStringLiteral("Dieta e alimentazione")), AppGlyph{v2, 0xF85B4},
         AppLang::t(QStringLiteral("Piano alimentare, log pasti, macro, idratazione"))},
        {QStringLiteral("health_data"), AppLang::t(QStringLiteral("Dati sulla salute")), AppGlyph{v3, 0xF2EEA},
         AppLang::t(QStringLiteral("Allergie, condizioni mediche, integratori, sonno"))},
        {QStringLiteral("medical_cert"), AppLang::t(QStringLiteral("Certificato medico")), AppGlyph{v2, 0xFA8DB},
         AppLang::t(QStringLiteral("File del certificato medico sportivo"))},
        {QStringLiteral("physique_photos"), AppLang::t(QStringLiteral("Foto fisico")), AppGlyph{v2, 0xF621F},
         AppLang::t(QStringLiteral("Foto di progresso fisico"))},
        {QStringLiteral("training_data"), AppLang::t(QStringLiteral("Dati allenamento")), AppGlyph{v3, 0xFF32F},
         AppLang::t(QStringLiteral("Log esercizi, progressi forza, storico workout"))},
    };
}

// Exact, case-sensitive match. The scope is returned by value because the list searched is a
// temporary that ends with the loop. Callers have to handle the empty result: the chips of a
// revoked consent fall back to the raw key.
std::optional<ConsentScope> consentScopeFor(const QString& key) {
    for (const ConsentScope& scope : allConsentScopes())
        if (scope.key == key) return scope;
    return std::nullopt;
}

// In the sheet these keys only decide which tiles carry a badge. The test is for one exact role,
// so "both" and an empty role get the trainer set too.
QStringList defaultScopesForRole(const QString& role) {
    if (role == QLatin1String("nutritionist"))
        return {QStringLiteral("weight"), QStringLiteral("body_composition"), QStringLiteral("diet"),
                QStringLiteral("health_data")};
    return {QStringLiteral("weight"), QStringLiteral("training_data"), QStringLiteral("physique_photos"),
            QStringLiteral("medical_cert")};
}

// An unknown role comes back as given and an empty one stays empty, so the sentence built from it
// shows the raw text and not a wrong label.
QString consentRoleLabel(const QString& role) {
    if (role == QLatin1String("nutritionist")) return AppLang::t(QStringLiteral("Nutrizionista"));
    if (role == QLatin1String("trainer")) return QStringLiteral("Trainer");
    if (role == QLatin1String("both")) return AppLang::t(QStringLiteral("Trainer / Nutrizionista"));
    return role;
}

QCoro::Task<std::optional<ConsentChoice>> showConsentDialog(QWidget* context, const QString& professionalName,
                                                            const QString& professionalRole) {
    // Same result as for a sheet closed without confirming, so callers have a single empty case to
    // handle.
    if (!context) co_return std::nullopt;
    // Copied before the first suspension: the parameters are references, and the caller's strings
    // may be gone by the time the builder reads them. The builder captures copies of its own for
    // the same reason.
    const QString name = professionalName;
    const QString role = professionalRole;
    std::function<QWidget*(const DialogRoute<QStringList>&)> build = [name, role](const DialogRoute<QStringList>&) {
        auto* sheet = new ConsentSheet(name, role);
        return sheet;
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.shapeRadius = 24;
    options.extent = SheetExtent{0.85, 0.5, 0.95};
    const QColor background = ClientColors::isLight() ? QColor(Qt::white) : ClientColors::surface();
    // The coroutine waits here until the route is popped: confirm pops a QStringList, cancel pops
    // without a value.
    const std::optional<QStringList> picked =
        co_await showAppBottomSheet<QStringList>(context, std::move(build), background, options);
    if (!picked) co_return std::nullopt;
    // The same constant appears in the sheet's notice header, so the choice carries the version
    // number shown there.
    co_return ConsentChoice{*picked, QString::fromLatin1(consent_text::kNoticeVersion)};
}

// --- ConsentSheet -----------------------------------------------------------------

ConsentSheet::ConsentSheet(const QString& professionalName, const QString& professionalRole, QWidget* parent)
    : QWidget(parent), m_suggested(defaultScopesForRole(professionalRole)) {
    // Builds the widgets once and leaves the parts that depend on the selection blank: the
    // select-all and confirm buttons have no label, and the switches start off. refresh() fills
    // them in at the end, and later changes reuse these widgets instead of building new ones.
    setObjectName(QStringLiteral("consentSheet"));
    const QString version = QString::fromLatin1(consent_text::kNoticeVersion);

    auto* title = ui::text(AppLang::t(QStringLiteral("Cosa vuoi condividere?")),
                           ui::TextStyle::of(20, 800, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("consentTitle"));
    title->setAlignment(Qt::AlignCenter);
    auto* sentence = consentWrapped(professionalName + QStringLiteral(" (") + consentRoleLabel(professionalRole) +
                                        QStringLiteral(") avrà accesso solo agli ambiti che attivi qui sotto."),
                                    ui::TextStyle::of(13, 400, ClientColors::textSecondary()));
    sentence->setObjectName(QStringLiteral("consentSentence"));
    sentence->setAlignment(Qt::AlignCenter);

    // The notice panel: a header that folds the notice text.
    auto* noticeHeader = new KitTapRow([this] { toggleNotice(); });
    noticeHeader->setObjectName(QStringLiteral("consentNoticeHeader"));
    noticeHeader->setLook(ClientColors::fg(0.04), QColor(), 12);
    m_chevron = new AppGlyphIcon(AppIcons::chevronUp, 16, ClientColors::textSecondary());
    m_chevron->setObjectName(QStringLiteral("consentNoticeChevron"));
    auto* noticeTitle = ui::text(AppLang::tArgs(QStringLiteral("Informativa privacy (versione {v})"), {{QStringLiteral("v"), version}}),
                                 ui::TextStyle::of(13, 700, ClientColors::textPrimary()));
    noticeTitle->setObjectName(QStringLiteral("consentNoticeTitle"));
    auto* headerRow = ui::hbox({new AppGlyphIcon(AppIcons::shieldLock, 18, AppColors::primary()), ui::gap(10), noticeTitle,
                                ui::stretch(), m_chevron});
    ui::padding(headerRow, 12, 10);
    noticeHeader->setLayout(headerRow);
    m_notice = consentWrapped(consent_text::privacyNotice(), ui::TextStyle::of(12, 400, ClientColors::textSecondary()));
    m_notice->setObjectName(QStringLiteral("consentNotice"));
    m_notice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Under the header's own text, not flush with the panel's edge.
    m_notice->setContentsMargins(px(12), 0, px(12), 0);

    m_selectAll = new AppActionButton(QString(), [this] { selectAllOrNone(); });
    m_selectAll->setObjectName(QStringLiteral("consentSelectAll"));

    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("consentList"));
    auto* listColumn = ui::vbox({noticeHeader, ui::gap(6), m_notice, ui::gap(12),
                                 ui::hbox({ui::stretch(), m_selectAll}), ui::gap(8)});
    ui::padding(listColumn, 0, 0, 10, 0);  // clear of the scroll bar
    const QHash<QString, consent_text::ConsentScopeInfo>& reasons = consent_text::scopeInfo();
    for (const ConsentScope& scope : allConsentScopes()) {
        // Copied so that each lambda owns its key; scope refers into a list that lives only as
        // long as this loop.
        const QString key = scope.key;
        // A tap on the tile flips the scope, while the switch further down reports its new value
        // to setScope(). Both work on m_selected, so the two ways of operating a tile share one
        // state.
        auto* tile = new KitTapRow([this, key] { toggleScope(key); });
        tile->setObjectName(QStringLiteral("consentTile_") + key);
        tile->setLook(ClientColors::fg(0.03), ClientColors::fg(0.08), 14);
        auto* icon = new AppGlyphIcon(scope.icon, 18, ClientColors::textTertiary());
        auto* tileTitle = ui::text(scope.title, ui::TextStyle::of(14, 700, ClientColors::textSecondary()));
        auto* titleRow = ui::hbox({tileTitle});
        // A suggested scope gets the badge and nothing more. Its switch starts off like the
        // others, so a suggestion by itself shares nothing.
        if (m_suggested.contains(key)) {
            auto* badge = ui::text(QStringLiteral("consigliato"), ui::TextStyle::of(10.5, 700, AppColors::primary()));
            badge->setObjectName(QStringLiteral("consentBadge_") + key);
            ui::add(titleRow, {ui::gap(8), badge});
        }
        ui::add(titleRow, {ui::stretch()});
        // The reason from the consent texts comes first; a key without an entry there falls back
        // to the scope's general description.
        const auto reason = reasons.constFind(key);
        auto* why = new ElidedText(reason != reasons.constEnd() ? reason->reason : scope.description,
                                   ui::TextStyle::of(12, 400).font(), ClientColors::textTertiary(), 2);
        why->setObjectName(QStringLiteral("consentReason_") + key);
        auto* toggle = new AppSwitch(false);
        toggle->setObjectName(QStringLiteral("consentSwitch_") + key);
        toggle->setOnToggled([this, key](bool on) { setScope(key, on); });
        auto* row = ui::hbox({new ConsentIconSquare(icon), ui::gap(12), ui::vbox({titleRow, ui::gap(2), why}), ui::gap(12),
                              toggle});
        ui::padding(row, 12, 10);
        tile->setLayout(row);
        // Keeps just the parts that refresh() changes. The pointers do not own anything: the
        // widgets belong to the tile and live as long as it does.
        m_tiles.append({key, icon, tileTitle, toggle});
        ui::add(listColumn, {tile, ui::gap(8)});
    }
    auto* footer = consentWrapped(
        QString::fromUtf8("Confermando dichiari di aver letto l'informativa nella versione v2. Puoi modificare o "
                          "revocare i consensi in qualsiasi momento da Impostazioni → Gestione Consensi."),
        ui::TextStyle::of(11.5, 400, ClientColors::textTertiary()));
    footer->setObjectName(QStringLiteral("consentFooter"));
    ui::add(listColumn, {ui::gap(4), footer, ui::gap(8)});
    list->setLayout(listColumn);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("consentScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    // The list already has its layout at this point. Qt requires that order: content whose layout
    // is set after setWidget() does not become visible.
    scroll->setWidget(list);

    auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [this] { OverlayRoute::pop(this); });
    cancel->setObjectName(QStringLiteral("consentCancel"));
    // Created without label or handler, since both depend on the selection; refresh() supplies
    // them.
    m_confirm = new AppActionButton(QString(), {}, AppActionVariant::primary);
    m_confirm->setObjectName(QStringLiteral("consentConfirm"));
    cancel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_confirm->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(px(10));
    // The stretch factors 1 and 2 make confirm the wider button: a row of 310 with a gap of 10
    // splits into about 100 and 200.
    buttons->addWidget(cancel, 1);
    buttons->addWidget(m_confirm, 2);

    auto* column = ui::vbox({ui::gap(10), ui::hbox({ui::stretch(), kitGrabHandle(), ui::stretch()}), ui::gap(14),
                             ui::hbox({ui::stretch(), new AppGlyphIcon(AppIcons::shieldLock, 30, AppColors::primary()),
                                       ui::stretch()}),
                             ui::gap(8), title, ui::gap(6), sentence, ui::gap(14), scroll, ui::gap(12), buttons,
                             ui::gap(18)});
    ui::padding(column, 20, 0);
    setLayout(column);
    // Has to come last: refresh() dereferences the notice, the chevron, both buttons and the
    // widgets of each tile.
    refresh();
}

// Repeating a call changes nothing: a selected key is not appended again, and removing a missing
// one has no effect. The list thus holds each key once, in switch-on order: weight on, diet on,
// weight off, weight on gives diet, weight. Keys are not checked against the known scopes, so
// callers must pass one of those; an unknown key would upset the size comparisons below.
void ConsentSheet::setScope(const QString& key, bool on) {
    if (on && !m_selected.contains(key)) m_selected.append(key);
    if (!on) m_selected.removeAll(key);
    refresh();
}

// The current state is read from the list and not from the switch, so a tap starts from the same
// state that refresh() draws.
void ConsentSheet::toggleScope(const QString& key) { setScope(key, !m_selected.contains(key)); }

void ConsentSheet::toggleNotice() {
    m_noticeExpanded = !m_noticeExpanded;
    refresh();
}

// Size alone decides, which works because the list has no duplicates. With 3 of 7 scopes on, the
// sizes differ and all seven are taken; the next press finds 7 equal to 7 and empties the list.
void ConsentSheet::selectAllOrNone() {
    const QList<ConsentScope> scopes = allConsentScopes();
    if (m_selected.size() == scopes.size()) {
        m_selected.clear();
    } else {
        // Cleared before the refill so that keys already chosen do not occur twice. The switch-on
        // order gives way to the order of the scope table.
        m_selected.clear();
        for (const ConsentScope& scope : scopes) m_selected.append(scope.key);
    }
    refresh();
}

// Brings the widgets in line with m_selected and m_noticeExpanded. A method that changes either
// field has to call this, or the screen no longer matches what confirm would pop.
void ConsentSheet::refresh() {
    m_notice->setVisible(m_noticeExpanded);
    m_chevron->setGlyph(m_noticeExpanded ? AppIcons::chevronUp : AppIcons::chevronDown);
    const bool all = m_selected.size() == int(m_tiles.size());
    m_selectAll->setLabel(all ? AppLang::t(QStringLiteral("Deseleziona tutti")) : AppLang::t(QStringLiteral("Accetta tutti")));
    for (const Tile& tile : m_tiles) {
        const bool on = m_selected.contains(tile.key);
        tile.toggle->setOn(on);
        tile.icon->setColor(on ? AppColors::primary() : ClientColors::textTertiary());
        ui::TextStyle::of(14, 700, on ? ClientColors::textPrimary() : ClientColors::textSecondary()).apply(tile.title);
        // The square's tint follows the icon's colour, but the square is a widget of its own and
        // needs its own repaint.
        if (QWidget* square = tile.icon->parentWidget()) square->update();
    }
    // With nothing selected the label asks for a choice and the handler is taken away, so confirm
    // has no empty list to pop. Three picked scopes give "Confermo (3)" and a handler again.
    if (m_selected.isEmpty()) {
        m_confirm->setLabel(AppLang::t(QStringLiteral("Seleziona almeno un dato")));
        m_confirm->setOnPressed({});
    } else {
        m_confirm->setLabel(AppLang::tArgs(QStringLiteral("Confermo ({n})"), {{QStringLiteral("n"), m_selected.size()}}));
        // The list is read at the press, not when the handler is set. It travels as a QVariant
        // holding a QStringList, the result type of the route in showConsentDialog.
        m_confirm->setOnPressed([this] { OverlayRoute::pop(this, QVariant(QStringList(m_selected))); });
    }
}
