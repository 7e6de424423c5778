/*
 * Builds the list of a client's membership cards and the bottom sheet that registers a card or
 * edits one. A tap unfolds a card in place; its edit button and the header's emit action both go
 * through tesseraOpenSheet to showEmitTesseraSheet, which wraps an EmitTesseraSheet in a dialog
 * route. That sheet first loads the EPS registry, then builds its form, keeps mode, status, EPS
 * and request state in its own members, and pushes them to the widgets through refresh(). A saved
 * reply travels back through the close callback, the route and the awaiting coroutines until
 * onChanged runs. The list does not update its cards itself: that is left to onChanged.
 */
#include "widgets/client_record/client_record_tessere.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/app_svg_icon.h"
#include "l10n/app_lang.h"
#include "models/client_record_sections.h"
#include "providers/staff_data_providers.h"
#include "services/staff_service.h"
#include "utils/reply_details.h"
#include "widgets/client_record/anagrafica_form_widgets.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/app_switch.h"
#include "widgets/app_menu.h"
#include "widgets/app_sheets.h"
#include "widgets/client_record_kit.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The Italian text itself is the lookup key, so changing a literal here changes what is looked up.
// It is decoded as UTF-8 because some literals hold accented letters.
QString tesseraT(const char* italian) { return AppLang::t(QString::fromUtf8(italian)); }

QString tesseraText(const QJsonObject& o, const char* key) { return client_record::textAt(o, QLatin1String(key)); }

// Works on its own copy of the colour, so the shared palette colour keeps its alpha.
QColor tesseraAlpha(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}

// One card of the section; a tap opens or closes its details.
class TesseraCard : public TintedBox {
public:
    TesseraCard(QJsonObject card, bool manager, std::function<void(QJsonObject)> onEdit, QWidget* parent)
        : TintedBox({.fill = tesseraAlpha(AppColors::primary(), 0.05), .border = tesseraAlpha(AppColors::primary(), 0.20),
                     .borderWidth = 1, .radius = 8},
                    parent),
          m_card(std::move(card)), m_manager(manager), m_onEdit(std::move(onEdit)) {
        setObjectName(QStringLiteral("tesseraCard"));
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(px(12), px(10), px(12), px(10));
        m_column->setSpacing(0);
        // The flag flips at once but the rebuild is queued: rebuild() clears the widgets inside
        // the card, and doing that while the tap is still being delivered could remove the one
        // handling it. The guarded pointer covers a card destroyed before the queued call runs.
        setOnTap([this] {
            m_expanded = !m_expanded;
            QPointer<TesseraCard> self(this);
            QMetaObject::invokeMethod(this, [self] {
                if (self) self->rebuild();
            }, Qt::QueuedConnection);
        });
        rebuild();
    }
    bool expanded() const { return m_expanded; }

private:
    // Empties the column and creates the content again from m_card and m_expanded, so no child
    // widget may be kept across a call. The "expanded" property mirrors the flag for code that
    // sees the card only as a QWidget.
    void rebuild() {
        setProperty("expanded", m_expanded);
        ui::clear(m_column);
        auto* first = new QHBoxLayout();
        first->setSpacing(px(8));
        const QString number = tesseraText(m_card, "tessera_number");
        QLabel* num = record_kit::label(number.isEmpty() ? QString::fromUtf8("—") : number, 13, 700, ClientColors::textPrimary(), false, this);
        // The style hint lets Qt choose a fixed-pitch font where no family is called "monospace".
        QFont mono = num->font();
        mono.setFamily(QStringLiteral("monospace"));
        mono.setStyleHint(QFont::Monospace);
        num->setFont(mono);
        num->setObjectName(QStringLiteral("tesseraNumber"));
        // The stretch of 1 gives the number all the spare width, which pushes the season chip and
        // the chevron to the right edge.
        first->addWidget(num, 1);
        const QString season = tesseraText(m_card, "season");
        auto* chip = new TintedBox({.fill = tesseraAlpha(AppColors::primary(), 0.15), .border = Qt::transparent, .radius = 999}, this);
        auto* ch = new QHBoxLayout(chip);
        ch->setContentsMargins(px(8), px(2), px(8), px(2));
        QLabel* seasonLabel = record_kit::label(season.isEmpty() ? QString::fromUtf8("—") : season, 10, 700, AppColors::primary(), false, chip);
        seasonLabel->setObjectName(QStringLiteral("tesseraSeason"));
        ch->addWidget(seasonLabel);
        first->addWidget(chip);
        first->addWidget(record_kit::chevron(m_expanded, 16, record_kit::mutedText(), this));
        m_column->addLayout(first);
        m_column->addSpacing(px(4));
        const QString discipline = tesseraText(m_card, "discipline");
        // The discipline always has a place on this line: a card without one reads as the EPS name
        // followed by " · —".
        QLabel* eps = record_kit::label(client_record::tesseraEpsName(m_card) + QString::fromUtf8(" · ") +
                                            (discipline.isEmpty() ? QString::fromUtf8("—") : discipline),
                                        11, 400, record_kit::mutedText(), false, this);
        eps->setObjectName(QStringLiteral("tesseraEps"));
        eps->setWordWrap(true);
        m_column->addWidget(eps);
        // A missing expiry adds no line at all, unlike number, season and discipline, which show a
        // dash.
        const QString expiry = client_record::shownDate(tesseraText(m_card, "expiry_date"));
        if (!expiry.isEmpty())
            m_column->addWidget(record_kit::label(AppLang::tArgs(QStringLiteral("Scade il {d}"), {{QStringLiteral("d"), expiry}}), 10, 400,
                                                  record_kit::mutedText(), false, this));
        const QString policy = tesseraText(m_card, "insurance_policy");
        if (!policy.isEmpty()) {
            m_column->addSpacing(px(4));
            // The policy's expiry is shown only as part of the policy line. With policy "AB12" and
            // no expiry the line is "Polizza: AB12"; a card with an expiry but no policy shows
            // neither.
            const QString policyExpiry = client_record::shownDate(tesseraText(m_card, "insurance_expiry"));
            QLabel* p = record_kit::label(QStringLiteral("Polizza: ") + policy +
                                              (policyExpiry.isEmpty() ? QString() : QStringLiteral(" (scad. ") + policyExpiry + QLatin1Char(')')),
                                          10, 400, record_kit::mutedText(), false, this);
            p->setObjectName(QStringLiteral("tesseraPolicy"));
            m_column->addWidget(p);
        }
        // A closed card ends here; what follows is created only while the card is open.
        if (!m_expanded) return;
        m_column->addSpacing(px(8));
        m_column->addWidget(record_kit::divider(this));
        m_column->addSpacing(px(8));
        // Skips empty values, so an open card has no labels standing alone.
        const auto detail = [this](const QString& label, const QString& value) {
            if (value.isEmpty()) return;
            m_column->addWidget(record_kit::kvLine(label, value, 100, this));
        };
        detail(tesseraT("Stato"), tesseraText(m_card, "status"));
        detail(tesseraT("Codice EPS"), tesseraText(m_card, "eps_code"));
        const QString source = tesseraText(m_card, "source_platform");
        // The empty case is decided before tesseraSourceLabel is asked, so a card without a source
        // gets no line whatever that function would answer for an empty text.
        detail(tesseraT("Origine"), source.isEmpty() ? QString() : client_record::tesseraSourceLabel(source));
        const QString id = tesseraText(m_card, "id");
        detail(tesseraT("ID interno"), id);
        // Editing needs the id as well as the manager's role, because the sheet saves an existing
        // card by its id.
        if (m_manager && !id.isEmpty()) {
            m_column->addSpacing(px(6));
            auto* edit = new AppActionButton(tesseraT("Modifica"), {}, AppActionVariant::neutral, this);
            edit->setObjectName(QStringLiteral("tesseraEdit"));
            edit->setIcon(AppIcons::cardEdit);
            // The handler holds copies of the card and the callback instead of `this`, so it does
            // not reach back into a card widget that a reload may replace.
            const QJsonObject card = m_card;
            const auto onEdit = m_onEdit;
            edit->setOnPressed([onEdit, card] {
                if (onEdit) onEdit(card);
            });
            m_column->addWidget(edit, 0, Qt::AlignRight);
        }
    }

    QJsonObject m_card;
    bool m_manager;
    // Lives in the widget only: when the section is built again, its cards start closed.
    bool m_expanded = false;
    std::function<void(QJsonObject)> m_onEdit;
    // The card's own layout, created once in the constructor; rebuild() empties it and fills it
    // again but does not replace it.
    QVBoxLayout* m_column;
};

// The parameters are taken by value because they must live in the coroutine's frame while the
// sheet is open, long after the click that started it has returned. The container is a plain
// pointer and has to outlive the sheet.
QCoro::Task<void> tesseraOpenSheet(QPointer<QWidget> context, core::ProviderContainer* container, QString clientId,
                                   std::optional<QJsonObject> card, std::function<void()> onChanged) {
    if (!context) co_return;
    QCoro::Task<std::optional<QJsonObject>> sheet = showEmitTesseraSheet(context, *container, clientId, card);
    const std::optional<QJsonObject> saved = co_await std::move(sheet);
    // Checked again after the wait, since the section can be destroyed while the sheet is open. A
    // sheet closed without saving gives no value, and then onChanged is not called.
    if (!context || !saved) co_return;
    if (onChanged) onChanged();
}

}  // namespace

// Returns a widget without a parent, which the caller has to place or own. The container is kept
// by address in the callbacks, so it must outlive the section.
QWidget* recordTessereSection(const QList<QJsonObject>& cards, bool manager, const QString& clientId,
                              core::ProviderContainer& container, std::function<void()> onChanged) {
    core::ProviderContainer* c = &container;
    auto* holder = new QWidget();
    holder->setObjectName(QStringLiteral("recordTessere"));
    auto* outer = new QVBoxLayout(holder);
    outer->setContentsMargins(0, 0, 0, 0);
    QPointer<QWidget> self(holder);
    // Opens the sheet for both uses: no card registers a new one, a card edits it. The returned
    // task is dropped on purpose of use: a QCoro task starts at once and runs on without an owner.
    const auto open = [self, c, clientId, onChanged](std::optional<QJsonObject> card) {
        tesseraOpenSheet(self, c, clientId, std::move(card), onChanged);
    };
    // Stays null for users who are not managers, and the section header then gets no trailing
    // action.
    QWidget* action = nullptr;
    if (manager) {
        // The trailing underscore is needed because Qt defines `emit` as a macro.
        auto* emit_ = new record_kit::HeaderAction(QStringLiteral("plus-lg"), tesseraT("Emetti"), [open] { open(std::nullopt); });
        emit_->setObjectName(QStringLiteral("tessereEmit"));
        action = emit_;
    }
    auto* shell = new record_kit::SectionShell(
        {.title = AppLang::tArgs(QStringLiteral("Tessere ({n})"), {{QStringLiteral("n"), int(cards.size())}}),
         .icon = QStringLiteral("person-badge"),
         .trailing = action});
    QVBoxLayout* col = nullptr;
    QWidget* body = record_kit::column(&col, 6);
    // The hint tells the user to tap "Emetti", so it appears only for managers, who have that
    // button. Others see just the title with a count of 0.
    if (cards.isEmpty() && manager) {
        QLabel* empty = record_kit::mutedLine(tesseraT("Nessuna tessera emessa. Tocca \"Emetti\" per crearne una."), 11, body);
        empty->setObjectName(QStringLiteral("tessereEmpty"));
        col->addWidget(empty);
    }
    col->addSpacing(px(2));
    // Cards keep the order of the list they came in. The role is passed down so that each card
    // decides on its own edit button.
    for (const QJsonObject& card : cards)
        col->addWidget(new TesseraCard(card, manager, [open](QJsonObject card) { open(card); }, body));
    shell->setBody(body);
    outer->addWidget(shell);
    return holder;
}

// ---- The mode switch ----

TesseraModeToggle::TesseraModeToggle(bool pending, std::function<void(bool)> onChanged, QWidget* parent)
    : QWidget(parent), m_pending(pending), m_look(pending ? 1.0 : 0.0), m_onChanged(std::move(onChanged)) {
    // m_look is the highlight's position, 0 for the left half and 1 for the right. It starts at
    // the end that matches the mode, so the first paint shows no slide.
    setObjectName(QStringLiteral("tesseraModeToggle"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The width is only a wish, as the Expanding policy lets the switch fill its row; the height is
// fixed by the policy at this value.
QSize TesseraModeToggle::sizeHint() const { return {px(320), px(42)}; }

// Sets the mode from outside and slides the highlight without calling m_onChanged, so the sheet's
// refresh() can call it from within that callback without a loop. An unchanged mode returns early
// and starts no animation.
void TesseraModeToggle::setPending(bool pending) {
    if (pending == m_pending) return;
    m_pending = pending;
    // The slide starts from where the highlight stands, which need not be 0 or 1: from 0.4 towards
    // 0, t = 0.5 gives 0.4 + (0 - 0.4) * 0.5 = 0.2.
    const double from = m_look;
    AppAnim::run(this, 120, [this, from, pending](double t) {
        m_look = from + ((pending ? 1.0 : 0.0) - from) * t;
        update();
    });
}

// Uses a flag of its own instead of QWidget::setEnabled: clicks still arrive, tapSegment ignores
// them, and paintEvent draws the faded look.
void TesseraModeToggle::setEnabledSwitch(bool enabled) {
    m_enabled = enabled;
    setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

// Only reports the wish. m_pending changes when the owner answers with setPending, so an owner
// that ignores the callback leaves the switch as it was. A tap on the selected half does nothing.
void TesseraModeToggle::tapSegment(bool pending) {
    if (!m_enabled || pending == m_pending) return;
    if (m_onChanged) m_onChanged(pending);
}

void TesseraModeToggle::mouseReleaseEvent(QMouseEvent* event) {
    // Dragging off the switch before letting go cancels the tap.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    // The exact middle belongs to the right half: at a width of 320, x = 159 picks the existing
    // card and x = 160 the one still to be issued.
    tapSegment(event->position().x() >= width() / 2.0);
}

void TesseraModeToggle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so that a one-pixel outline centred on the edge stays inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(AppBorder::controlColor(), std::max(1.0, pxF(AppBorder::controlWidth()))));
    p.setBrush(ClientColors::isLight() ? QColor(0xFFEDEDEA) : QColor(0xFF1A1A1A));
    p.drawRoundedRect(box, pxF(10), pxF(10));
    const double half = box.width() / 2;
    // The highlight sits 3 inside its half on all sides. With a widget 320 wide and no scaling,
    // box is 319 and half 159.5: the highlight is 153.5 wide and starts at 3.5 for m_look 0 and at
    // 163 for m_look 1.
    const QRectF selected(box.left() + pxF(3) + m_look * half, box.top() + pxF(3), half - pxF(6), box.height() - pxF(6));
    const QColor accent = AppColors::primary();
    p.setPen(QPen(tesseraAlpha(accent, 0.5), 1));
    p.setBrush(tesseraAlpha(accent, 0.18));
    p.drawRoundedRect(selected, pxF(8), pxF(8));
    const QFont font = ui::TextStyle::of(12, 700).font();
    p.setFont(font);
    const struct {
        const char* icon;
        const char* label;
        bool pending;
    } segments[] = {{"card-checklist", "Inserisci esistente", false}, {"hourglass-split", "Da emettere", true}};
    for (const auto& s : segments) {
        const QRectF seg(box.left() + (s.pending ? half : 0), box.top(), half, box.height());
        // Follows m_pending, not m_look: the text colours switch at once while the highlight is
        // still sliding.
        const bool on = s.pending == m_pending;
        const QColor ink = on ? accent : record_kit::mutedText();
        // The 44 set aside hold the icon (14), its gap (6) and 24 of air, so a long translation is
        // shortened before it reaches the edges of its half.
        const QString text = QFontMetrics(font).elidedText(tesseraT(s.label), Qt::ElideRight, int(seg.width() - pxF(44)));
        const double textW = QFontMetrics(font).horizontalAdvance(text);
        const double iconS = pxF(14);
        // Centres icon, gap and text as one group: unscaled, a text 100 wide makes a group of 120
        // that starts 60 left of the middle.
        const double startX = seg.center().x() - (iconS + pxF(6) + textW) / 2;
        AppSvgIcon::paintAsset(p, QRectF(startX, seg.center().y() - iconS / 2, iconS, iconS), QString::fromLatin1(s.icon), ink);
        p.setPen(ink);
        // The 2 extra units make up for rounding in the measured width, which could otherwise clip
        // the last letter.
        p.drawText(QRectF(startX + iconS + pxF(6), seg.top(), textW + 2, seg.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    }
    // Drawn last, because the veil has to cover the box, the highlight and both texts.
    if (!m_enabled) {
        p.setPen(Qt::NoPen);
        p.setBrush(tesseraAlpha(ClientColors::surface(), 0.4));
        p.drawRoundedRect(box, pxF(10), pxF(10));
    }
}

// ---- The card sheet ----

EmitTesseraSheet::EmitTesseraSheet(core::ProviderContainer& container, QString clientId, std::optional<QJsonObject> card,
                                   std::function<void(std::optional<QJsonObject>)> close, QWidget* parent)
    : QWidget(parent), m_container(container), m_clientId(std::move(clientId)), m_card(std::move(card)), m_close(std::move(close)) {
    setObjectName(QStringLiteral("emitTesseraSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QPointer<EmitTesseraSheet> self(this);
    column->addWidget(record_kit::sheetTop(isEdit() ? tesseraT("Modifica tessera") : tesseraT("Registra tessera"),
                                           [self] {
                                               // While a save runs the close button does nothing,
                                               // so the sheet stays to receive the reply or show
                                               // the error. Otherwise it closes with no value,
                                               // which the opener takes as "nothing changed".
                                               if (self && !self->m_submitting && self->m_close) self->m_close(std::nullopt);
                                           },
                                           &m_closeButton, this));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body = new QWidget();
    auto* bodyColumn = new QVBoxLayout(m_body);
    bodyColumn->setContentsMargins(px(20), px(16), px(20), px(24));
    bodyColumn->setSpacing(0);
    // Placeholder until the registry arrives; buildForm() or the error text takes its place in the
    // same layout.
    auto* spinner = new KitSpinner(28, QColor(), 2.5, m_body);
    spinner->setObjectName(QStringLiteral("tesseraLoading"));
    bodyColumn->addWidget(spinner, 0, Qt::AlignCenter);
    scroll->setWidget(m_body);
    ui::clearScrollArea(scroll);
    column->addWidget(scroll, 1);
    // Has to come last: the coroutine runs at once up to its first wait, and a failure before that
    // already writes its message into m_body.
    _bootstrap();
}

EmitTesseraSheet::~EmitTesseraSheet() = default;

// Editing has one label in both modes; the mode matters only for a new card.
QString EmitTesseraSheet::submitLabel() const {
    if (isEdit()) return tesseraT("Salva modifiche");
    return m_pending ? tesseraT("Crea segnaposto") : tesseraT("Inserisci tessera");
}

// Loads the EPS registry, sets the starting values and builds the form. The form waits for the
// reply because the EPS choices, the default EPS and the current season come from it.
QCoro::Task<void> EmitTesseraSheet::_bootstrap() {
    QPointer<EmitTesseraSheet> self(this);
    try {
        std::shared_ptr<StaffService> staff = m_container.read(staffServiceProvider);
        QCoro::Task<QJsonObject> request = staff->getEpsRegistry();
        const QJsonObject reply = co_await std::move(request);
        // The sheet can be closed during the request; after each wait the guarded pointer is
        // checked before a member is touched.
        if (!self) co_return;
        m_registry = client_record::objectList(reply, QLatin1String("registry"));
        m_defaultEps = json::optId(reply, QLatin1String("default_eps_code"));
        // Anything but a string counts as no season, and the season field then shows only its
        // format hint.
        const QJsonValue season = reply.value(QLatin1String("current_season"));
        m_currentSeason = season.isString() ? season.toString() : QString();
        if (m_card) {
            m_eps = json::optId(*m_card, QLatin1String("eps_code"));
            // A card without a code of its own opens with the default EPS selected, as a new card
            // does.
            if (!m_eps || m_eps->isEmpty()) m_eps = m_defaultEps;
            const QString status = tesseraText(*m_card, "status");
            m_status = status.isEmpty() ? QStringLiteral("Attiva") : status;
            // The mode is not stored in a field of its own: it is derived from the card's status,
            // with "Attiva" standing in for a missing one.
            m_pending = client_record::tesseraIsPending(m_status);
        } else {
            m_eps = m_defaultEps;
        }
        m_loading = false;
        buildForm();
    } catch (...) {
        // Also reached when buildForm() throws, which is why the body is cleared again before the
        // message goes in. The reply's own detail is preferred to the general text.
        if (!self) co_return;
        m_loadError = replyDetailOf(std::current_exception()).value_or(tesseraT("Impossibile caricare il registro EPS"));
        m_loading = false;
        ui::clear(m_body->layout());
        QLabel* error = record_kit::label(*m_loadError, 13, 500, QColor(0xFFEF4444), false, m_body);
        error->setObjectName(QStringLiteral("tesseraLoadError"));
        error->setWordWrap(true);
        error->setAlignment(Qt::AlignCenter);
        static_cast<QVBoxLayout*>(m_body->layout())->addWidget(error, 0, Qt::AlignCenter);
    }
}

// Replaces the spinner with the form. All widgets that refresh() touches are created here first,
// and the call to refresh() at the end gives them their texts, visibility and enabled state.
void EmitTesseraSheet::buildForm() {
    auto* column = static_cast<QVBoxLayout*>(m_body->layout());
    ui::clear(column);
    QPointer<EmitTesseraSheet> self(this);
    // The sheet's m_pending is the one that counts: the callback stores the new mode, and
    // refresh() hands it back to the switch, which then moves.
    m_toggle = new TesseraModeToggle(m_pending, [self](bool pending) {
        if (!self) return;
        self->m_pending = pending;
        self->refresh();
    }, m_body);
    column->addWidget(m_toggle);
    column->addSpacing(px(8));
    m_modeHint = record_kit::label(QString(), 11, 400, record_kit::mutedText(), false, m_body);
    QFont italic = m_modeHint->font();
    italic.setItalic(true);
    m_modeHint->setFont(italic);
    m_modeHint->setWordWrap(true);
    m_modeHint->setObjectName(QStringLiteral("tesseraModeHint"));
    column->addWidget(m_modeHint);
    column->addSpacing(px(16));
    QList<AppDropdownItem> eps;
    for (const QJsonObject& e : m_registry) eps.append({json::idOr(e, QLatin1String("code")), tesseraText(e, "name")});
    AppDropdownFormField::Options epsOptions;
    epsOptions.label = tesseraT("Ente di Promozione Sportiva (EPS) *");
    epsOptions.initialValue = m_eps ? QVariant(*m_eps) : QVariant();
    // Ignores the value passed in and checks m_eps, which holds both the preselected code and any
    // later choice.
    epsOptions.validator = [self](const QVariant&) -> std::optional<QString> {
        if (!self || !self->m_eps || self->m_eps->isEmpty()) return tesseraT("Seleziona un EPS");
        return std::nullopt;
    };
    m_epsField = new AppDropdownFormField(eps, [self](const QVariant& v) {
        if (self) self->m_eps = v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt;
    }, epsOptions, m_body);
    m_epsField->setObjectName(QStringLiteral("tesseraEps"));
    styleIdentityDropdown(m_epsField);
    column->addWidget(m_epsField);
    column->addSpacing(px(12));
    // Adds a text field followed by its gap of 12, so the order of the calls below is the order on
    // screen.
    const auto field = [this, column](const QString& label, const QString& hint, const QString& text) {
        auto* f = new IdentityTextField({.label = label, .hint = hint}, text, m_body);
        column->addWidget(f);
        column->addSpacing(px(12));
        return f;
    };
    const QJsonObject card = m_card.value_or(QJsonObject());
    m_number = field(tesseraT("Numero tessera *"), QStringLiteral("Es. CSEN-2025-12345"), tesseraText(card, "tessera_number"));
    m_number->setObjectName(QStringLiteral("tesseraNumberField"));
    m_numberError = record_kit::label(QString(), 11, 500, QColor(0xFFEF4444), false, m_body);
    m_numberError->setObjectName(QStringLiteral("tesseraNumberError"));
    m_numberError->setWordWrap(true);
    m_numberError->hide();
    // field() has already added the gap after the number, so the message is inserted right behind
    // the field and ahead of that gap; appending it would put it below the gap.
    column->insertWidget(column->indexOf(m_number) + 1, m_numberError);
    m_discipline = field(tesseraT("Disciplina (opzionale)"), tesseraT("Es. calisthenics, yoga"), tesseraText(card, "discipline"));
    m_discipline->setObjectName(QStringLiteral("tesseraDisciplineField"));
    // A new card, or an edited one without a season, is prefilled with the current season; a
    // season already on the card is kept, even a past one.
    const QString season = m_card ? tesseraText(card, "season") : QString();
    m_season = field(tesseraT("Stagione"),
                     m_currentSeason.isEmpty() ? QStringLiteral("YYYY/YYYY")
                                               : AppLang::tArgs(QStringLiteral("Default: {s}"), {{QStringLiteral("s"), m_currentSeason}}),
                     season.isEmpty() ? m_currentSeason : season);
    m_season->setObjectName(QStringLiteral("tesseraSeasonField"));
    m_expiry = field(tesseraT("Scadenza tessera (opzionale)"), QStringLiteral("YYYY-MM-DD oppure DD/MM/YYYY"), tesseraText(card, "expiry_date"));
    m_expiry->setObjectName(QStringLiteral("tesseraExpiryField"));
    m_policy = field(tesseraT("Polizza assicurativa (opzionale)"), QString(), tesseraText(card, "insurance_policy"));
    m_policy->setObjectName(QStringLiteral("tesseraPolicyField"));
    m_policyExpiry = field(tesseraT("Scadenza polizza (opzionale)"), QStringLiteral("YYYY-MM-DD oppure DD/MM/YYYY"),
                           tesseraText(card, "insurance_expiry"));
    m_policyExpiry->setObjectName(QStringLiteral("tesseraPolicyExpiryField"));
    QList<AppDropdownItem> statuses;
    // The item's value stays the status as stored and only its label is translated, so the
    // language in use does not change what is saved.
    for (const QString& s : client_record::kTesseraStatuses) statuses.append({s, AppLang::tIn("tessera", s)});
    AppDropdownFormField::Options statusOptions;
    statusOptions.label = tesseraT("Stato");
    // Only the shown selection goes through tesseraStatusForDropdown; m_status keeps the card's
    // own text until the field's callback changes it.
    statusOptions.initialValue = client_record::tesseraStatusForDropdown(m_status);
    m_statusField = new AppDropdownFormField(statuses, [self](const QVariant& v) {
        if (self) self->m_status = v.isValid() ? v.toString() : QStringLiteral("Attiva");
    }, statusOptions, m_body);
    m_statusField->setObjectName(QStringLiteral("tesseraStatusField"));
    styleIdentityDropdown(m_statusField);
    column->addWidget(m_statusField);
    m_error = record_kit::label(QString(), 12, 500, QColor(0xFFEF4444), false, m_body);
    m_error->setObjectName(QStringLiteral("tesseraSubmitError"));
    m_error->setWordWrap(true);
    m_error->hide();
    column->addSpacing(px(12));
    column->addWidget(m_error);
    column->addSpacing(px(20));
    auto* submit = new PrimaryButton(submitLabel(), [self] {
        if (self) self->_submit();
    }, m_body);
    submit->setObjectName(QStringLiteral("tesseraSubmit"));
    submit->setFullWidth(true);
    // refresh() casts m_submit back to PrimaryButton without a check, so nothing of another type
    // may be stored in it.
    m_submit = submit;
    column->addWidget(submit);
    column->addStretch();
    refresh();
}

// Brings the widgets in line with m_pending, m_submitting and m_submitError. Code that changes one
// of these has to call it afterwards. It can be repeated freely, since it only sets states and
// creates nothing.
void EmitTesseraSheet::refresh() {
    // Without the switch there is no form yet, and the widgets used below do not exist.
    if (!m_toggle) return;
    m_toggle->setPending(m_pending);
    m_toggle->setEnabledSwitch(!m_submitting);
    m_modeHint->setText(m_pending ? tesseraT("Salva un segnaposto. Una volta ottenuto il numero ufficiale dall'EPS, tocca Modifica per inserirlo.")
                                  : tesseraT("Stai registrando una tessera già emessa dall'EPS (es. da gestionale precedente o portale)."));
    // A placeholder has no number or status to enter. The fields are only hidden, so a number
    // already typed is still there when the user switches back.
    m_number->setVisible(!m_pending);
    if (m_pending) m_numberError->hide();
    m_statusField->setVisible(!m_pending);
    // The same field means an expected date for a placeholder, so its caption changes with the
    // mode. The caption is found by object name; if there is none, the text is simply left alone.
    if (auto* label = m_expiry->findChild<QLabel*>(QStringLiteral("identityLabel")))
        label->setText(m_pending ? tesseraT("Scadenza prevista (opzionale)") : tesseraT("Scadenza tessera (opzionale)"));
    for (QWidget* w : std::initializer_list<QWidget*>{m_epsField, m_number, m_discipline, m_season, m_expiry, m_policy, m_policyExpiry, m_statusField})
        w->setEnabled(!m_submitting);
    m_error->setVisible(m_submitError.has_value());
    m_error->setText(m_submitError.value_or(QString()));
    if (auto* submit = static_cast<PrimaryButton*>(m_submit)) submit->setLoading(m_submitting);
    record_kit::setCloseEnabled(m_closeButton, !m_submitting);
}

// Checks the form, locks it, sends it as a new card or as a change, then closes the sheet with the
// reply or unlocks the form with an error.
QCoro::Task<void> EmitTesseraSheet::_submit() {
    // Stops a second tap while a request runs, and a call made before the form exists or after the
    // registry failed to load.
    if (m_loading || m_submitting || !m_epsField) co_return;
    QPointer<EmitTesseraSheet> self(this);
    // The result is kept and not returned on at once, so that a missing EPS and a missing number
    // are both reported in one attempt.
    const bool epsOk = m_epsField->validate();
    bool numberOk = true;
    // A number of nothing but spaces counts as missing. In placeholder mode none is required.
    if (!m_pending && m_number->text().trimmed().isEmpty()) {
        numberOk = false;
        m_numberError->setText(tesseraT("Inserisci il numero EPS ufficiale, oppure scegli \"Da emettere\""));
        m_numberError->show();
    } else {
        m_numberError->hide();
    }
    if (!epsOk || !numberOk) co_return;
    // Set before the first wait, so that the check at the top already holds for a tap that comes
    // during the request.
    m_submitting = true;
    m_submitError.reset();
    refresh();
    client_record::TesseraForm form;
    form.epsCode = m_eps;
    form.pending = m_pending;
    form.status = m_status;
    // Read even when the field is hidden and may hold a number typed earlier; form.pending goes
    // along to tell tesseraBody which mode applies.
    form.number = m_number->text();
    form.discipline = m_discipline->text();
    form.season = m_season->text();
    form.expiry = m_expiry->text();
    form.insurancePolicy = m_policy->text();
    form.insuranceExpiry = m_policyExpiry->text();
    // The client's id is passed only for a new card; an existing one is addressed by its own id in
    // the request below.
    const QJsonObject body = client_record::tesseraBody(form, m_card ? std::nullopt : std::optional<QString>(m_clientId));
    try {
        std::shared_ptr<StaffService> staff = m_container.read(staffServiceProvider);
        QJsonObject reply;
        if (m_card) {
            const QString id = json::idOr(*m_card, QLatin1String("id"));
            QCoro::Task<QJsonObject> request = staff->patchTessera(id, body);
            reply = co_await std::move(request);
        } else {
            QCoro::Task<QJsonObject> request = staff->emitTessera(body);
            reply = co_await std::move(request);
        }
        if (!self) co_return;
        // m_submitting stays true after a success, so the form remains locked while the sheet goes
        // away. Nothing touches the members after this call, as it may end the sheet's life.
        if (m_close) m_close(reply);
    } catch (...) {
        if (!self) co_return;
        m_submitError = replyDetailOf(std::current_exception()).value_or(tesseraT("Errore durante il salvataggio"));
        // Unlocks the fields with everything the user typed still in them, so the save can be
        // tried again.
        m_submitting = false;
        refresh();
    }
}

// Shows the sheet and finishes when it closes: with the server's reply after a save, with no value
// when it was dismissed. The container is captured by address and must outlive the sheet.
QCoro::Task<std::optional<QJsonObject>> showEmitTesseraSheet(QWidget* context, core::ProviderContainer& container, QString clientId,
                                                             std::optional<QJsonObject> card) {
    core::ProviderContainer* c = &container;
    std::function<QWidget*(const DialogRoute<QJsonObject>&)> build = [c, clientId, card](const DialogRoute<QJsonObject>& route) -> QWidget* {
        // Translates the sheet's single close callback into the route's two endings, which keeps
        // EmitTesseraSheet itself unaware of dialog routes.
        return new EmitTesseraSheet(*c, clientId, card, [route](std::optional<QJsonObject> result) {
            if (result) route.pop(*result);
            else route.dismiss();
        });
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.shapeRadius = 20;
    options.extent = SheetExtent{0.85, 0.5, 0.85};
    QCoro::Task<std::optional<QJsonObject>> sheet = showAppBottomSheet<QJsonObject>(context, build, ClientColors::surface(), options);
    const std::optional<QJsonObject> result = co_await std::move(sheet);
    co_return result;
}
