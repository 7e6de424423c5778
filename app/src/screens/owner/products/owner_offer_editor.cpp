// The offer editor of the products zone (a sheet): title, description,
// target (plan, trainers or both), plan, trainers, gyms, discount, coupon,
// limits, expiry, first-time flag and the banner published in the feed.
// The save runs once at a time; a discount that does not read is refused at
// its field; a coupon conflict (409) shows under the coupon field.
#include "screens/owner/products/owner_products_zone.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "models/banner_draft.h"
#include "models/user.h"
#include "platform/crash_reporting.h"
#include "providers/session_providers.h"
#include "providers/gym_providers.h"
#include "providers/owner_service_provider.h"
#include "screens/owner/dashboard/owner_dashboard_context.h"
#include "screens/owner/products/owner_products_kit.h"
#include "screens/owner/products/owner_products_rules.h"
#include "services/owner_service.h"
#include "services/upload_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/app_menu.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/community/banner_editor_panel.h"
#include "widgets/date_picker.h"
#include "widgets/gym/gym_scope_picker.h"
#include "widgets/layout.h"
#include "widgets/card_payments/offer_form_widgets.h"
#include "widgets/tinted_box.h"
#include "widgets/pro/trainer_multi_select.h"

#include <QDate>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace products {

namespace {

// The shared save, switch and delete helpers reach offers through this table: lookup, create,
// update, delete and the step after a change. The entries are positional, so their order has to
// follow the struct.
const ProductItemKind kOfferItem{offerById, &OwnerService::createOffer, &OwnerService::updateOffer, _deleteOffer, afterOfferChange};

// Expects a lower-case extension without the dot; handleSave() lowers it first. "png" gives
// image/png, while "jpg", an empty extension and unlisted ones such as "bmp" end as image/jpeg.
QString contentTypeFor(const QString& ext) {
    if (ext == QLatin1String("png")) return QStringLiteral("image/png");
    if (ext == QLatin1String("webp")) return QStringLiteral("image/webp");
    if (ext == QLatin1String("gif")) return QStringLiteral("image/gif");
    return QStringLiteral("image/jpeg");
}

// Builds a titled box around a switch and hands its empty subtitle label back through the
// reference, for the caller to fill. The layout gives the box ownership of both label and switch.
// The title is repeated as the accessible name because the visible one is a separate label.
QWidget* switchBox(const QString& title, QLabel*& subtitle, AppSwitch* sw) {
    auto* box = new TintedBox({ClientColors::fg(0.03), AppBorder::color(), 1, 12});
    auto* h = new QHBoxLayout(box);
    ui::padding(h, 12, 10);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    texts->addWidget(ui::text(title, ui::TextStyle::of(13, 700, ClientColors::textPrimary())));
    subtitle = ui::text(QString(), ui::TextStyle::of(11, 400, ClientColors::textSecondary()));
    subtitle->setWordWrap(true);
    texts->addWidget(subtitle);
    h->addLayout(texts, 1);
    h->addWidget(sw);
    sw->setAccessibleName(title);
    return box;
}

// Form state is held in two ways: the text inputs keep their own text until collect() copies it
// into m_form, while pickers and switches write m_form at once from their callbacks. The refresh
// functions redraw what depends on either. A save or switch goes through the shared product
// helpers and comes back through a success or a failure callback, which release the busy flags or
// close the sheet.
class OfferSheet : public QWidget {
public:
    OfferSheet(OwnerDashboardContext& ctx, std::optional<QString> offerId, const DialogRoute<bool>& route)
        : m_ctx(&ctx), m_host(ctx.page()), m_offerId(std::move(offerId)), m_route(route) {
        setObjectName(QStringLiteral("productsOfferSheet"));
        // The offer is copied, so the starting values do not follow later changes of the list. An
        // id that is not found leaves the object empty while f.editing is still true, so the
        // inputs take their defaults or stay blank.
        const QJsonObject offer = m_offerId && offerById(ctx, *m_offerId) ? *offerById(ctx, *m_offerId) : QJsonObject();
        OfferForm& f = m_form;
        f.editing = m_offerId.has_value();
        m_today = core::Clock::instance().localToday();
        m_current = ctx._currentGymId();
        m_allPlans = state(ctx).plans;
        // A plan is left out only when is_active is an explicit false; a missing or non-boolean
        // value counts as active.
        for (const QJsonObject& p : m_allPlans)
            if (!(p.value(QLatin1String("is_active")).isBool() && !p.value(QLatin1String("is_active")).toBool())) m_activePlans.append(p);
        m_trainers = ctx.bundle().trainers;
        m_gyms = ctx.container().read(ownerGymsProvider);
        f.ownerGymCount = int(m_gyms.size());
        f.discountType = offer.value(QLatin1String("discount_type")).isString() ? offer.value(QLatin1String("discount_type")).toString()
                                                                               : QStringLiteral("percent");
        f.target = offer.value(QLatin1String("offer_target")).isString() ? offer.value(QLatin1String("offer_target")).toString()
                                                                        : QStringLiteral("plan");
        // When editing, a missing or null plan_id stays unset and is shown as "Tutti i Piani". A
        // new offer starts on the first active plan instead, so there an unset plan means that
        // none is active.
        if (f.editing) {
            const QJsonValue plan = offer.value(QLatin1String("plan_id"));
            if (!plan.isUndefined() && !plan.isNull()) f.planId = json::textOf(plan);
        } else if (!m_activePlans.isEmpty()) {
            f.planId = json::textOf(m_activePlans.first().value(QLatin1String("id")));
        }
        // Entries without a trainer id and repeated ids are skipped; the first occurrence keeps
        // its place in the order.
        for (const QJsonValue& t : offer.value(QLatin1String("trainers")).toArray()) {
            const QJsonValue id = t.toObject().value(QLatin1String("trainer_id"));
            if (!id.isUndefined() && !id.isNull() && !f.trainerIds.contains(json::textOf(id))) f.trainerIds.append(json::textOf(id));
        }
        for (const QJsonValue& id : offer.value(QLatin1String("gym_ids")).toArray()) f.initialGymIds.insert(json::textOf(id));
        // The current gym joins the initial set even if the stored list lacks it. The editable set
        // is copied afterwards, so the two start out equal and this addition does not make them
        // differ.
        if (m_current) f.initialGymIds.insert(*m_current);
        f.gymIds = f.initialGymIds;
        f.initialAllGyms = f.allGyms = offer.value(QLatin1String("all_gyms")).toBool(false);
        f.publish = offer.value(QLatin1String("publish_to_feed")).toBool(false);
        f.firstTimeOnly = offer.value(QLatin1String("first_time_only")).toBool(false);
        const QString expires = offer.value(QLatin1String("expires_at")).toString();
        // The first ten characters are the date part of an ISO timestamp, taken as written with no
        // time zone conversion. An expiry before today is dropped and the field opens empty; one
        // that falls on today is kept.
        const QDate expiry = QDate::fromString(expires.left(10), Qt::ISODate);
        if (expiry.isValid() && expiry >= m_today) f.expiry = expiry;
        m_draft = f.editing ? BannerDraft::fromMap(offer) : BannerDraft();
        // Kept just for the duration hint under the plan; the sheet has no input for it.
        if (const std::optional<int> m = intOf(offer.value(QLatin1String("discount_duration_months")))) m_durationMonths = m;

        // As tall as the window allows (at most 90 per cent), the form scrolling inside.
        QVBoxLayout* v = productEditorFrame(this, m_host, 760, 560);
        auto* header = new QWidget();
        m_headerRow = new QHBoxLayout(header);
        m_headerRow->setContentsMargins(px(20), px(16), px(14), px(8));
        ui::spacing(m_headerRow, 10);
        v->addWidget(header);
        // The strip sits above the scrolling form, so a coupon conflict stays visible when the
        // coupon field is out of view. It is hidden until setCouponError() receives a message, and
        // a tap on it scrolls to the field.
        m_couponStrip = new TintedBox({colors::withAlpha(kRed, 0.12), colors::withAlpha(kRed, 0.5), 1, 10});
        m_couponStrip->setObjectName(QStringLiteral("productsCouponStrip"));
        m_couponStrip->setCursor(Qt::PointingHandCursor);
        m_couponStrip->setOnTap([this] { scrollToCoupon(); });
        auto* strip = new QHBoxLayout(m_couponStrip);
        ui::padding(strip, 12, 8);
        ui::spacing(strip, 8);
        strip->addWidget(new AppGlyphIcon(AppIcons::warning, 14, kRed));
        m_couponStripText = ui::text(QString(), ui::TextStyle::of(12, 600, kRed));
        m_couponStripText->setWordWrap(true);
        strip->addWidget(m_couponStripText, 1);
        strip->addWidget(ui::text(QStringLiteral("Vai al campo →"), ui::TextStyle::of(12, 700, kRed)));
        auto* stripWrap = new QHBoxLayout();
        stripWrap->setContentsMargins(px(20), 0, px(20), px(6));
        stripWrap->addWidget(m_couponStrip);
        v->addLayout(stripWrap);
        m_couponStrip->hide();

        QWidget* form = nullptr;
        QVBoxLayout* b = nullptr;
        m_scroll = productSheetForm(form, b);
        b->addWidget(_modalLabel(QStringLiteral("Anteprima")));
        m_previewSlot = new QHBoxLayout();
        b->addLayout(m_previewSlot);
        b->addSpacing(px(8));
        m_title = addModalField(b, _modalLabel(QStringLiteral("Titolo Offerta")), QStringLiteral("es. Offerta Capodanno"),
                                offer.value(QLatin1String("title")).toString(), QStringLiteral("productsOfferTitle"));
        m_description = addModalField(b, _modalLabel(QStringLiteral("Descrizione")), QStringLiteral("Descrivi l'offerta"),
                                      offer.value(QLatin1String("description")).toString(), QStringLiteral("productsOfferDescription"), 2);
        b->addSpacing(px(8));
        b->addWidget(_modalLabel(QStringLiteral("Tipo Offerta")));
        // The offer type can be chosen only while creating. For an existing offer the callback
        // ignores a pick, and the picker is disabled as well.
        m_target = new OfferTargetPicker(f.target, [this](const QString& key) {
            if (m_form.editing) return;
            m_form.target = key;
            m_target->setCurrent(key);
            refresh();
        });
        m_target->setObjectName(QStringLiteral("productsOfferTarget"));
        if (f.editing) {
            m_target->setEnabled(false);
            m_target->setProperty("inert", true);
        }
        b->addWidget(m_target);
        // This slot is emptied and refilled by refreshDynamic() when the target, plan, trainers or
        // gyms change. The text inputs stay outside it, so their text and focus survive the
        // rebuild.
        m_dynamic = new QVBoxLayout();
        b->addLayout(m_dynamic);
        b->addSpacing(px(8));
        auto* discountRow = new QHBoxLayout();
        ui::spacing(discountRow, 12);
        auto* typeCol = new QVBoxLayout();
        typeCol->addWidget(_modalLabel(QStringLiteral("Tipo Sconto")));
        m_discountType = _planModalDropdown(f.discountType,
                                            {{QStringLiteral("percent"), QStringLiteral("Percentuale (%)")},
                                             {QStringLiteral("fixed"), QStringLiteral("Importo Fisso (€)")}},
                                            [this](const QVariant& value) {
                                                m_form.discountType = value.toString();
                                                refresh();
                                            });
        m_discountType->setObjectName(QStringLiteral("productsOfferDiscountType"));
        m_discountType->setAccessibleName(QStringLiteral("Tipo Sconto"));
        typeCol->addWidget(m_discountType);
        typeCol->addStretch(1);
        discountRow->addLayout(typeCol, 1);
        auto* valueCol = new QVBoxLayout();
        m_discount = addModalField(valueCol, _modalLabel(QStringLiteral("Valore Sconto")), QStringLiteral("es. 20"),
                                   fieldNumberText(offer.value(QLatin1String("discount_value"))), QStringLiteral("productsOfferDiscount"));
        m_discount->setDecimal();
        valueCol->addStretch(1);
        discountRow->addLayout(valueCol, 1);
        b->addLayout(discountRow);
        m_coupon = addModalField(b, _modalLabel(QStringLiteral("Codice Coupon")), QStringLiteral("es. SUMMER50"),
                                 offer.value(QLatin1String("coupon_code")).toString(), QStringLiteral("productsOfferCoupon"));
        auto* limits = new QHBoxLayout();
        ui::spacing(limits, 12);
        auto* maxCol = new QVBoxLayout();
        maxCol->addWidget(_modalLabelWithHint(QStringLiteral("Riscatti totali"), QStringLiteral("(0 = illimitato)")));
        // The limit is read from max_uses when max_redemptions is absent or null. A stored 0 is a
        // real value, meaning unlimited, and does not trigger the fallback.
        QJsonValue max = offer.value(QLatin1String("max_redemptions"));
        if (max.isUndefined() || max.isNull()) max = offer.value(QLatin1String("max_uses"));
        m_max = _modalInput(QStringLiteral("Illimitato"), fieldNumberText(max));
        m_max->setObjectName(QStringLiteral("productsOfferMax"));
        m_max->setFieldName(QStringLiteral("Riscatti totali"));
        m_max->setDigitsOnly();
        maxCol->addWidget(m_max);
        limits->addLayout(maxCol, 1);
        auto* perCol = new QVBoxLayout();
        // A new offer starts at one redemption per person. An existing one shows its stored limit,
        // without putting 1 in place of a missing value.
        m_perUser = addModalField(perCol, _modalLabelWithHint(QStringLiteral("Per persona"), QStringLiteral("(0 = illimitato)")),
                                  QStringLiteral("1"), f.editing ? fieldNumberText(offer.value(QLatin1String("per_user_limit"))) : QStringLiteral("1"),
                                  QStringLiteral("productsOfferPerUser"));
        m_perUser->setDigitsOnly();
        limits->addLayout(perCol, 1);
        b->addLayout(limits);
        b->addWidget(_modalLabelWithHint(QStringLiteral("Scadenza"), QStringLiteral("(opzionale)")));
        m_dateSlot = new QVBoxLayout();
        b->addLayout(m_dateSlot);
        b->addSpacing(px(6));
        m_firstTime = new AppSwitch(f.firstTimeOnly);
        m_firstTime->setObjectName(QStringLiteral("productsOfferFirstTime"));
        // The first-time restriction can be set while creating and is locked afterwards.
        m_firstTime->setEnabled(!f.editing);
        m_firstTime->setOnToggled([this](bool on) {
            m_form.firstTimeOnly = on;
            m_firstTime->setOn(on);
        });
        b->addWidget(switchBox(QStringLiteral("Solo prima volta"), m_firstTimeNote, m_firstTime));
        m_publish = new AppSwitch(f.publish);
        m_publish->setObjectName(QStringLiteral("productsOfferPublish"));
        m_publish->setOnToggled([this](bool on) { setPublish(on); });
        // A local is enough here because this note never changes, while m_firstTimeNote is a
        // member whose text follows the offer type.
        QLabel* publishNote = nullptr;
        b->addWidget(switchBox(QStringLiteral("Pubblica nel feed"), publishNote, m_publish));
        publishNote->setText(QStringLiteral("Crea automaticamente un post pinned nella community."));
        m_bannerSlot = new QVBoxLayout();
        b->addLayout(m_bannerSlot);
        b->addStretch(1);
        // Set once the form is filled. The scroll area then owns the form, and scrollToCoupon()
        // measures the coupon field's position against it.
        m_scroll->setWidget(form);
        v->addWidget(m_scroll, 1);

        // The save coroutine runs detached from the button's handler. Cancelling dismisses the
        // route, whereas a successful save pops it with true.
        m_save = addProductSheetFooter(v, QStringLiteral("productsOffer"),
                                       f.editing ? QStringLiteral("Salva Modifiche") : QStringLiteral("Crea Offerta"),
                                       [this] { platform::runDetached(handleSave()); }, [this] { m_route.dismiss(); });

        m_title->setOnChanged([this](const QString&) { refreshPreview(); });
        // Typing clears the error that a refused save left on the field, then redraws just the
        // header pill and the preview, the two parts that show the discount. A full refresh()
        // would also rebuild the pickers on each keystroke.
        m_discount->setOnChanged([this](const QString&) {
            m_discount->setError(std::nullopt);
            refreshHeader();
            refreshPreview();
        });
        // The conflict message refers to the code that was sent, so the first edit removes it from
        // both the field and the strip.
        m_coupon->setOnChanged([this](const QString&) {
            if (m_coupon->error()) setCouponError(std::nullopt);
        });
        // This has to come last: the refresh reads m_discount, m_firstTimeNote and m_save, which
        // are null until the code above has run.
        refresh();
    }

private:
    // Looks the offer up again on each call instead of keeping a copy, so the header and preview
    // follow a switch made from this sheet. A new offer, or one no longer in the list, counts as
    // inactive.
    bool offerActive() const {
        if (!m_offerId) return false;
        const QJsonObject* o = offerById(*m_ctx, *m_offerId);
        return o && o->value(QLatin1String("is_active")).toBool(false);
    }

    // Copies the inputs into m_form and works out the active state and the reachable gyms afresh.
    // It must run before offerBody(), since typing alone does not update those fields of the form.
    void collect() {
        m_form.title = m_title->text();
        m_form.description = m_description->text();
        m_form.discountValue = m_discount->text();
        m_form.coupon = m_coupon->text();
        m_form.maxRedemptions = m_max->text();
        m_form.perUser = m_perUser->text();
        m_form.currentlyActive = offerActive();
        m_form.reachable = reachableGyms(m_form.target, m_form.planId, m_allPlans, m_current);
    }

    // Turning publishing on fills an empty banner headline and subhead from the offer's title and
    // description, without replacing text already there. With the title "Estate", an empty
    // headline becomes "Estate", but "Sconti" stays. The fill comes before refreshBanner(), so the
    // new panel opens with it. Turning publishing off removes the panel and keeps m_draft, so the
    // banner's content returns if it is turned on again.
    void setPublish(bool on) {
        m_form.publish = on;
        if (m_publish) m_publish->setOn(on);
        if (on) {
            const QString title = m_title->text().trimmed();
            const QString description = m_description->text().trimmed();
            if (m_draft.headline.trimmed().isEmpty() && !title.isEmpty()) m_draft.headline = title;
            if ((!m_draft.subhead || m_draft.subhead->trimmed().isEmpty()) && !description.isEmpty()) m_draft.subhead = description;
        }
        refreshBanner();
    }

    // Field error and strip are changed together here so that they cannot disagree; nullopt clears
    // the one and hides the other.
    void setCouponError(const std::optional<QString>& error) {
        m_coupon->setError(error);
        m_couponStripText->setText(error.value_or(QString()));
        m_couponStrip->setVisible(error.has_value());
    }

    void scrollToCoupon() {
        if (!m_scroll || !m_scroll->widget()) return;
        QScrollBar* bar = m_scroll->verticalScrollBar();
        const int y = m_coupon->mapTo(m_scroll->widget(), QPoint(0, 0)).y();
        // Aims to leave a tenth of the viewport above the field, within the bar's range. A field
        // at 900 in a viewport 500 high gives 900 - 50 = 850; if the bar's maximum is 700, the
        // scroll ends at 700.
        const int to = std::clamp(int(y - 0.1 * m_scroll->viewport()->height()), bar->minimum(), bar->maximum());
        const int from = bar->value();
        // The animation may still be running when the sheet closes, so it holds the bar through a
        // guarded pointer and skips the step once the bar is gone.
        QPointer<QScrollBar> guard(bar);
        AppAnim::run(
            bar, 300,
            [guard, from, to](double t) {
                if (guard) guard->setValue(int(std::lround(AppAnim::lerp(from, to, t))));
            },
            QEasingCurve::OutCubic);
    }

    // Rebuilds the whole header row: state dot, title, discount pill and buttons. The buttons
    // receive the active state and m_toggling as plain values, so a change of either shows only
    // after another call.
    void refreshHeader() {
        ui::clear(m_headerRow);
        const bool on = offerActive();
        m_headerRow->addWidget(productSheetDot(on));
        m_headerRow->addWidget(productSheetTitle(m_form.editing ? QStringLiteral("Modifica Offerta") : QStringLiteral("Crea Offerta")));
        const QString pill = offerHeaderPill(m_form.discountType, readDiscount(m_discount->text()));
        // An empty text leaves the pill out altogether instead of drawing an empty box.
        if (!pill.isEmpty()) {
            auto* box = new TintedBox({colors::withAlpha(kAmber, 0.15), QColor(), 0, 999});
            box->setObjectName(QStringLiteral("productsOfferPill"));
            box->setProperty("label", pill);
            auto* h = new QHBoxLayout(box);
            ui::padding(h, 8, 2);
            h->addWidget(ui::text(pill, ui::TextStyle::of(11, 800, kAmber)));
            m_headerRow->addWidget(box);
        }
        m_headerRow->addStretch(1);
        ProductSheetButtons buttons{QStringLiteral("productsOffer"), QStringLiteral("offerta"), m_form.editing, on, m_toggling};
        buttons.onSwitch = [this] { switchActive(); };
        buttons.onDelete = productDeleteAction(*m_ctx, kOfferItem, m_offerId, [this] { m_route.dismiss(); });
        buttons.onClose = [this] { m_route.dismiss(); };
        addProductSheetButtons(m_headerRow, buttons, AppIcons::play);
    }

    // Draws the card by building an offer object from the current inputs and passing it to
    // offerCard(), under the field names a stored offer uses. A new offer has no id yet and takes
    // a placeholder, and a blank title shows sample text, so the card has content from the start.
    void refreshPreview() {
        ui::clear(m_previewSlot);
        const QString title = m_title->text().trimmed();
        const QJsonObject shown{{"id", m_offerId.value_or(QStringLiteral("__preview__"))},
                                {"title", title.isEmpty() ? QStringLiteral("Titolo offerta") : title},
                                {"description", m_description->text()},
                                {"discount_type", m_form.discountType},
                                {"discount_value", readDiscount(m_discount->text())},
                                {"is_active", offerActive()},
                                {"publish_to_feed", m_form.publish}};
        auto* preview = new CarouselRow({offerCard(shown)}, {});
        preview->setObjectName(QStringLiteral("productsOfferPreview"));
        m_previewSlot->addStretch(1);
        m_previewSlot->addWidget(preview);
        m_previewSlot->addStretch(1);
    }

    // Rebuilds the inputs that depend on the offer type: "plan" shows the plan, "trainer" the
    // trainers and "mixed" both. The gym scope follows when the owner has more than one gym.
    // Choices are read back from m_form, so destroying the old pickers loses nothing.
    void refreshDynamic() {
        ui::clear(m_dynamic);
        const QString target = m_form.target;
        if (target == QLatin1String("plan") || target == QLatin1String("mixed")) {
            m_dynamic->addSpacing(px(8));
            m_dynamic->addWidget(_modalLabel(QStringLiteral("Applica al Piano")));
            QList<AppDropdownItem> items;
            // An entry without a value is needed only while no plan is set. It means all plans for
            // an existing offer. A new offer preselects an active plan, so there it appears only
            // when none exists.
            if (!m_form.planId)
                items.append({QVariant(), m_form.editing ? QStringLiteral("Tutti i Piani") : QStringLiteral("Nessun piano disponibile")});
            bool listed = false;
            for (const QJsonObject& p : m_activePlans)
                if (m_form.planId && json::textOf(p.value(QLatin1String("id"))) == *m_form.planId) listed = true;
            // An existing offer may belong to a plan that is no longer active. Its entry is added
            // by hand so the dropdown can show the current value: the name comes from the full
            // plan list, or is "Piano" if the plan is not there either.
            if (m_form.editing && m_form.planId && !listed) {
                QString name;
                for (const QJsonObject& p : m_allPlans)
                    if (json::textOf(p.value(QLatin1String("id"))) == *m_form.planId) name = p.value(QLatin1String("name")).toString();
                items.append({*m_form.planId, name.isEmpty() ? QStringLiteral("Piano") : name});
            }
            for (const QJsonObject& p : m_activePlans)
                items.append({json::textOf(p.value(QLatin1String("id"))), p.value(QLatin1String("name")).toString()});
            AppDropdown* plans = _planModalDropdown(m_form.planId ? QVariant(*m_form.planId) : QVariant(), items, [this](const QVariant& v) {
                if (m_form.editing) return;
                m_form.planId = v.isValid() && !v.toString().isEmpty() ? std::optional<QString>(v.toString()) : std::nullopt;
                refresh();
            });
            plans->setObjectName(QStringLiteral("productsOfferPlan"));
            plans->setAccessibleName(QStringLiteral("Applica al Piano"));
            plans->setEnabled(!m_form.editing);
            m_dynamic->addWidget(plans);
            QLabel* hint = ui::text(offerDurationHint(m_form.planId, m_form.discountType, m_durationMonths, m_allPlans),
                                    ui::TextStyle::of(11, 400, ClientColors::textTertiary()));
            hint->setObjectName(QStringLiteral("productsOfferDurationHint"));
            hint->setWordWrap(true);
            m_dynamic->addWidget(hint);
        }
        if (target == QLatin1String("trainer") || target == QLatin1String("mixed")) {
            m_dynamic->addSpacing(px(8));
            m_dynamic->addWidget(_modalLabel(QStringLiteral("Trainer Inclusi")));
            const QSet<QString> selected(m_form.trainerIds.begin(), m_form.trainerIds.end());
            auto* picker = new TrainerMultiSelect(m_trainers, selected, [this](const QString& id) {
                if (m_form.trainerIds.contains(id)) m_form.trainerIds.removeAll(id);
                else m_form.trainerIds.append(id);
                // The rebuild destroys the picker whose callback is running, so it waits for the
                // next turn of the event loop. Passing the sheet as context cancels it if the
                // sheet goes first. The gym picker below defers its rebuild for the same reason.
                QTimer::singleShot(0, this, [this] { refreshDynamic(); });
            });
            picker->setObjectName(QStringLiteral("productsOfferTrainers"));
            m_dynamic->addWidget(picker);
        }
        // An owner with a single gym gets no picker, and the gym scope keeps the values set in the
        // constructor.
        if (m_form.ownerGymCount > 1) {
            // Asked again on each rebuild because a new type or plan can change the answer;
            // collect() makes the same call for the save. A value limits the choice to the plan's
            // gyms, and "all" is then labelled as those of the plan. Without one, the note
            // explains that the chosen trainers' gyms decide.
            const std::optional<QSet<QString>> reachable = reachableGyms(m_form.target, m_form.planId, m_allPlans, m_current);
            m_dynamic->addSpacing(px(8));
            m_dynamic->addWidget(_modalLabel(QStringLiteral("Attiva in")));
            GymScopeInputs in{m_gyms, m_current, m_form.gymIds, m_form.allGyms, reachable,
                              reachable ? QStringLiteral("Tutte quelle del piano") : QStringLiteral("Tutte le palestre")};
            auto* picker = new GymScopePicker(in, [this](QSet<QString> ids, bool all) {
                m_form.gymIds = std::move(ids);
                m_form.allGyms = all;
                QTimer::singleShot(0, this, [this] { refreshDynamic(); });
            });
            picker->setObjectName(QStringLiteral("productsOfferGyms"));
            m_dynamic->addWidget(picker);
            QLabel* note = ui::text(!reachable ? QStringLiteral("Vale nelle palestre in cui lavora almeno uno dei trainer scelti. La "
                                                                "promo compare solo ai clienti di quelle palestre.")
                                               : QStringLiteral("Un'offerta può essere attiva solo dove vale il suo piano. La promo "
                                                                "compare solo ai clienti delle palestre scelte."),
                                    ui::TextStyle::of(11, 400, ClientColors::textTertiary()));
            note->setWordWrap(true);
            note->setObjectName(QStringLiteral("productsOfferGymsNote"));
            m_dynamic->addWidget(note);
        }
        // This label lies outside the rebuilt slot, but its wording depends on the offer type, so
        // it is updated along with it.
        m_firstTimeNote->setText(target == QLatin1String("trainer")  ? QStringLiteral("Riservata alla prima sessione col trainer.")
                                 : target == QLatin1String("mixed") ? QStringLiteral("Riservata ai nuovi iscritti e alla prima sessione col trainer.")
                                                                     : QStringLiteral("Riservata ai nuovi iscritti, senza abbonamenti precedenti."));
    }

    // The date field is built from the current expiry and has to be replaced to show another. Its
    // clear callback resets the expiry at once but defers the rebuild, which would otherwise
    // destroy the field during its own callback.
    void refreshDate() {
        ui::clear(m_dateSlot);
        m_dateSlot->addWidget(_modalDateField(
            [this] {
                m_form.expiry.reset();
                QTimer::singleShot(0, this, [this] { refreshDate(); });
            },
            [this] { platform::runDetached(pickExpiry()); }, m_form.expiry, m_today));
    }

    QCoro::Task<void> pickExpiry() {
        // The sheet can be closed while the date picker is open, so members are touched after the
        // await only if this pointer still holds.
        QPointer<OfferSheet> self(this);
        AppDatePickerOptions options;
        options.first = m_today;
        options.last = m_today.addYears(2);
        // Opens on the chosen expiry, or 30 days from today when there is none; the range runs
        // from today to two years ahead.
        options.initial = m_form.expiry && *m_form.expiry >= m_today ? *m_form.expiry : m_today.addDays(30);
        const std::optional<QDate> picked = co_await showAppDatePicker(this, options);
        // Cancelling the picker leaves the expiry as it was.
        if (!self || !picked) co_return;
        m_form.expiry = *picked;
        refreshDate();
    }

    void refreshBanner() {
        ui::clear(m_bannerSlot);
        // Clearing the slot disposes of the panel, so the pointer is reset with it. refresh()
        // takes a null m_banner as the sign that no panel is shown.
        m_banner = nullptr;
        if (!m_form.publish) return;
        // The link targets offered depend on the offer type: "plan" adds the checkout, "trainer"
        // the booking, "mixed" both. For "trainer" the list is none, offerDetail, bookTrainer and
        // gymProfile.
        QList<BannerCtaTarget> targets{BannerCtaTarget::none, BannerCtaTarget::offerDetail};
        if (m_form.target == QLatin1String("plan") || m_form.target == QLatin1String("mixed")) targets.append(BannerCtaTarget::offerCheckout);
        if (m_form.target == QLatin1String("trainer") || m_form.target == QLatin1String("mixed")) targets.append(BannerCtaTarget::bookTrainer);
        targets.append(BannerCtaTarget::gymProfile);
        BannerEditorPanel::Config config;
        // The panel gets a pointer to the sheet's own draft, which is why handleSave() can read
        // the banner from m_draft with no step to copy it back.
        config.draft = &m_draft;
        config.onChanged = [this] { refreshPreview(); };
        config.categoryLabel = QStringLiteral("PROMO");
        config.accentColor = kAmber;
        // The title's line edit is passed on for a new offer alone. With an existing one the panel
        // gets none, so its headline is not tied to the title field.
        config.headlineController = m_form.editing ? nullptr : m_title->line();
        config.targets = targets;
        config.imageGenerating = false;
        config.showPreview = true;
        m_banner = new BannerEditorPanel(config);
        m_banner->setObjectName(QStringLiteral("productsOfferBanner"));
        m_bannerSlot->addWidget(m_banner);
    }

    // Redraws the parts derived from the form, after a change of type, plan or discount type and
    // when a save starts or fails. The text inputs are not touched, so what was typed stays.
    void refresh() {
        refreshHeader();
        refreshDynamic();
        refreshDate();
        refreshPreview();
        // A banner panel already on screen is kept, so a refresh does not interrupt editing in it;
        // one is built only if publishing is on and none exists.
        if (!m_banner && m_form.publish) refreshBanner();
        // The override forces the button off during a save; nullopt removes it and returns the
        // button to its normal state.
        m_save->setEnabledOverride(m_saving ? std::optional<bool>(false) : std::nullopt);
    }

    // Toasts, coupon conflicts: a failed save or switch.
    void showFailure(std::exception_ptr failure) {
        const ApiErrorParts e = _apiError(failure);
        // Both the 409 status and a message containing "coupon", in upper or lower case, are
        // needed to use the coupon field. A 409 about something else ends in the toast like other
        // failures.
        if (e.status == 409 && e.message && e.message->toLower().contains(QLatin1String("coupon"))) {
            setCouponError(e.message);
            QPointer<OfferSheet> self(this);
            // The strip that just appeared takes height from the scroll area, so scrolling waits
            // one turn of the event loop to let the layout settle before positions are measured.
            QTimer::singleShot(0, this, [self] {
                if (self) self->scrollToCoupon();
            });
            return;
        }
        showAppToast(this, productFailureText(failure), ToastOptions::errorIf(true));
    }

    // Runs in a fixed order: collect the inputs, check them, upload a new banner image, add the
    // banner fields, send. The busy flag is raised only after the checks, so a refused form can be
    // corrected and saved again straight away. From then on, a failed upload or a failed save has
    // to lower it.
    QCoro::Task<void> handleSave() {
        if (m_saving) co_return;
        collect();
        OfferBody body = offerBody(m_form);
        if (body.refusal) {
            showAppToast(this, *body.refusal);
            co_return;
        }
        // The error goes on the field, which is scrolled into view because the Save button can be
        // pressed with the discount out of sight.
        if (body.discountError) {
            m_discount->setError(body.discountError);
            revealInSheetForm(m_discount);
            co_return;
        }
        m_saving = true;
        refresh();
        // The sheet may be closed during the upload. After that await the pointer is checked
        // before a member is used, on the failure path and on the success path.
        QPointer<OfferSheet> self(this);
        OwnerDashboardContext* ctx = m_ctx;
        // Starts as the draft's existing address and is replaced only when a new image has been
        // uploaded.
        std::optional<QString> imageUrl = m_draft.imageUrl;
        // The image goes first because the offer's body carries its public address. If the upload
        // fails the save stops there, so the offer is not stored without the chosen image. With
        // publishing off, a picked image is not uploaded.
        if (m_form.publish && m_draft.imageBytes) {
            const QString name = m_draft.imageFilename.value_or(QString());
            // The text after the last dot is the extension: "foto.estate.PNG" gives "png". A name
            // without a dot is treated as "jpg", and one ending in a dot gives an empty extension,
            // which contentTypeFor() maps to JPEG.
            const int dot = name.lastIndexOf(QLatin1Char('.'));
            const QString ext = dot < 0 ? QStringLiteral("jpg") : name.mid(dot + 1).toLower();
            std::exception_ptr uploadFailure;
            try {
                std::shared_ptr<ApiClient> api = ctx->container().read(apiClientProvider);
                // A missing client is thrown inside the try, so it takes the same path as a failed
                // upload: busy flag lowered, toast shown, nothing saved.
                if (!api) throw std::runtime_error("Servizio non disponibile");
                UploadService uploads(*api);
                const QString type = contentTypeFor(ext);
                const QString kind = QStringLiteral("community_post");
                const DirectUploadResult stored = co_await uploads.uploadToStorage(*m_draft.imageBytes, type, ext, kind);
                imageUrl = stored.publicUrl;
            } catch (...) {
                uploadFailure = std::current_exception();
            }
            if (uploadFailure) {
                if (!self) co_return;
                m_saving = false;
                refresh();
                showAppToast(this, QStringLiteral("Upload immagine fallito: ") + apiErrorText(uploadFailure), ToastOptions::errorIf(true));
                co_return;
            }
            if (!self) co_return;
        }
        // The banner fields join the body only when the offer is published. A blank headline is
        // sent as null, not as an empty string, and so is the image address when there is no
        // image.
        if (m_form.publish) {
            QJsonObject& b = body.body;
            const QString headline = m_draft.headline.trimmed();
            b.insert(QStringLiteral("banner_headline"), headline.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(headline));
            b.insert(QStringLiteral("banner_subhead"), json::orNull(m_draft.subhead));
            b.insert(QStringLiteral("banner_cta_label"), json::orNull(m_draft.ctaLabel));
            b.insert(QStringLiteral("banner_cta_target"), json::orNull(m_draft.ctaTarget));
            b.insert(QStringLiteral("banner_text_color"), m_draft.hexTextColor());
            b.insert(QStringLiteral("banner_overlay_opacity"), m_draft.overlayOpacity);
            b.insert(QStringLiteral("banner_image_focal_x"), m_draft.focalX);
            b.insert(QStringLiteral("banner_image_focal_y"), m_draft.focalY);
            b.insert(QStringLiteral("banner_image_zoom"), m_draft.zoom);
            b.insert(QStringLiteral("banner_image_url"), json::orNull(imageUrl));
        }
        // The task in a local: a by-value argument inside the co_await expression would be destroyed twice (GCC 12).
        QCoro::Task<void> saving = sendSave(body.body);
        // Nothing after this await uses the sheet, which a successful save has closed; the outcome
        // is handled in the callbacks that sendSave() passes.
        co_await std::move(saving);
    }

    // The save itself (the lambdas are made here, outside the coroutine).
    QCoro::Task<void> sendSave(QJsonObject body) {
        // A failure lowers the busy flag before refresh(), so that the Save button is enabled
        // again. Success leaves the flag up and pops the route with true, which keeps the button
        // disabled while the sheet closes.
        return saveProductItem(
            *m_ctx, kOfferItem, m_offerId, std::move(body), this,
            [this](std::exception_ptr failure) {
                m_saving = false;
                refresh();
                showFailure(failure);
            },
            [this] { m_route.pop(true); });
    }

    // Applies the opposite of the offer's current state at once, without waiting for Save and
    // without sending the other inputs. An offer not yet created has nothing to switch, and
    // m_toggling turns away a second tap while a request runs.
    void switchActive() {
        if (m_toggling || !m_offerId) return;
        const bool to = !offerActive();
        m_toggling = true;
        refreshHeader();
        platform::runDetached(switchProductItem(
            *m_ctx, kOfferItem, *m_offerId, to, this,
            [this](std::exception_ptr failure) {
                m_toggling = false;
                refreshHeader();
                showFailure(failure);
            },
            [this] {
                // The flag is lowered before the redraw, since the header buttons are built from
                // it. A full refresh() follows because the preview shows the active state as well
                // as the header.
                m_toggling = false;
                refresh();
            }));
    }

    // Not owned: the dashboard context is passed in by reference and has to stay alive while the
    // sheet uses it.
    OwnerDashboardContext* m_ctx;
    QPointer<QWidget> m_host;
    std::optional<QString> m_offerId;
    DialogRoute<bool> m_route;
    OfferForm m_form;
    QDate m_today;
    std::optional<QString> m_current;
    // The full list supplies names and rules for plans that are no longer active; the active one
    // below fills the dropdown.
    QList<QJsonObject> m_allPlans;
    QList<QJsonObject> m_activePlans;
    QList<QJsonObject> m_trainers;
    QList<GymInfo> m_gyms;
    std::optional<int> m_durationMonths;
    BannerDraft m_draft;
    // Separate flags: m_saving covers the upload and the save, m_toggling the active switch, and
    // each blocks only a repeat of its own action.
    bool m_saving = false;
    bool m_toggling = false;
    QHBoxLayout* m_headerRow = nullptr;
    QHBoxLayout* m_previewSlot = nullptr;
    QVBoxLayout* m_dynamic = nullptr;
    QVBoxLayout* m_dateSlot = nullptr;
    QVBoxLayout* m_bannerSlot = nullptr;
    QScrollArea* m_scroll = nullptr;
    TintedBox* m_couponStrip = nullptr;
    QLabel* m_couponStripText = nullptr;
    QLabel* m_firstTimeNote = nullptr;
    ModalInput* m_title = nullptr;
    ModalInput* m_description = nullptr;
    ModalInput* m_discount = nullptr;
    ModalInput* m_coupon = nullptr;
    ModalInput* m_max = nullptr;
    ModalInput* m_perUser = nullptr;
    OfferTargetPicker* m_target = nullptr;
    AppDropdown* m_discountType = nullptr;
    AppSwitch* m_firstTime = nullptr;
    AppSwitch* m_publish = nullptr;
    // Null while publishing is off, because the panel exists only between two calls of
    // refreshBanner().
    BannerEditorPanel* m_banner = nullptr;
    AppActionButton* m_save = nullptr;
};

}  // namespace

// The sheet is created without a parent, so the caller has to place it in a widget tree or delete
// it.
QWidget* _buildOfferSheet(OwnerDashboardContext& ctx, std::optional<QString> offerId, const DialogRoute<bool>& route) {
    return new OfferSheet(ctx, std::move(offerId), route);
}

void _showOfferModal(OwnerDashboardContext& ctx, std::optional<QString> offerId) {
    // The id is captured by value because the builder may run after this function has returned.
    // Without an id the sheet opens as a blank form for a new offer.
    showProductEditor(ctx, 560, [offerId](OwnerDashboardContext& c, const DialogRoute<bool>& route) -> QWidget* {
        return _buildOfferSheet(c, offerId, route);
    });
}

}  // namespace products
