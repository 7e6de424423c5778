// The wizard's selection steps: the type cards with their avatars, prices
// and footer, the next-appointment card, the offer banner, the professional
// list, the date field, the free-slot chips, the durations, the notes and the
// card shown when no professional is available.

#include "widgets/booking/book_appointment_sheet.h"
#include "utils/number_text.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/navigator_key.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "core/wall_clock.h"
#include "l10n/app_lang.h"
#include "models/booking_rules.h"
#include "models/client_profile.h"
#include "providers/client_data_providers.h"
#include "widgets/app_anim.h"
#include "widgets/app_routes.h"
#include "widgets/app_switch.h"
#include "widgets/booking/booking_parts.h"
#include "widgets/date_picker.h"
#include "widgets/elided_label.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/shell/surface_openers.h"
#include "widgets/wrap_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The unsigned hex value selects QColor's QRgb constructor, which reads the low three bytes as
// red, green and blue and leaves the colour opaque: 0xFFF59E0B gives 245, 158, 11. Translucent
// variants of these accents are made at the point of use with colors::withAlpha.
const QColor kBookingAmber(0xFFF59E0Bu);
const QColor kBookingGreen(0xFF22C55Eu);
const QColor kBookingBlue(0xFF3B82F6u);
const QColor kBookingViolet(0xFFA78BFAu);

// One row of static card data. The pointers refer to string literals, so nothing owns or frees
// them. The Italian texts are UTF-8 and double as lookup keys for AppLang::t, which means that
// rewording one here also changes the key its translation is found by.
struct BookingTypeRow {
    QString key;
    const char* title;
    const char* subtitle;
    const char* duration;
    const char* icon;
    const char* badge;  // nullptr: none
};

// Row order is the order of the cards on the first step. A new row also needs its key considered
// in bookingTypeColor, in the click handler of _buildTypeCard and in its price branch, because a
// key those places don't recognise gets the primary colour, the chooseType path and no price.
const BookingTypeRow kBookingTypes[] = {
    {booking::kTraining, "Personal Training", "Sessione 1-on-1 con un trainer", "50 min", "lightning-charge-fill", "PIÙ RICHIESTO"},
    {booking::kNutrition, "Consulenza Nutrizionale", "Sessione con un nutrizionista", "30 min", "egg-fried", nullptr},
    {booking::kCourse, "Corso di Gruppo", "Yoga, Pilates, Crossfit e altro", "45 min", "people-fill", "POSTI LIMITATI"},
    {booking::kFacility, "Struttura", "Sala pesi, piscina, campi e altri spazi", "Slot orari", "building", nullptr},
};

// Training has no test of its own: it takes the fall-through to the primary colour, as would any
// key not listed above that return.
QColor bookingTypeColor(const QString& key) {
    if (key == booking::kNutrition) return kBookingGreen;
    if (key == booking::kCourse) return kBookingBlue;
    if (key == booking::kFacility) return kBookingViolet;
    return AppColors::primary();
}

// Minutes. Each entry becomes one button in _buildDurationSelector, and a stored m_durationMinutes
// that is not in this list simply leaves every button unselected.
const int kBookingDurations[] = {30, 60, 90, 120};

// Shared by the professional field and the date field so that the two stay alike. The alphas rise
// from 0.05 to 0.08 on hover.
booking_ui::Tile::Look bookingFieldLook() {
    booking_ui::Tile::Look look;
    look.fill = ClientColors::fg(0.05);
    look.hoverFill = ClientColors::fg(0.08);
    look.border = ClientColors::fg(0.06);
    look.radius = 14;
    return look;
}

// The avatars of a type card: up to three overlapping pictures and a "+n" bubble.
class BookingAvatarCluster : public QWidget {
public:
    // Neighbours sit 15 units apart while each disc is 24 wide, so they overlap by 9. Five
    // professionals give shown = 3 and m_more = 2, and the width is 15 * 3 + 9 + 15 = 69. A single
    // one gives 15 + 9 = 24, which is also the floor for an empty list.
    BookingAvatarCluster(const QList<QJsonObject>& professionals, const QColor& color, const QColor& ring)
        : m_color(color), m_ring(ring) {
        setObjectName(QStringLiteral("bookingAvatarCluster"));
        const int shown = int(std::min<qsizetype>(3, professionals.size()));
        m_more = int(professionals.size()) - shown;
        m_count = shown;
        const int width = std::max(24, 15 * shown + 9 + (m_more > 0 ? 15 : 0));
        setFixedSize(px(width), px(24));
        // Keeps the width before px() scaling, so it can be read back independently of the
        // window's scale.
        setProperty("logicalWidth", width);
        for (int i = 0; i < shown; ++i) {
            const QJsonValue picture = professionals.at(i).value(QLatin1String("profile_picture"));
            // A missing or null picture is not a JSON string, so the avatar receives nullopt
            // instead of an empty path.
            QWidget* a = booking_ui::avatar(picture.isString() ? std::optional<QString>(picture.toString()) : std::nullopt, 21,
                                            color);
            a->setParent(this);
            // The 21-unit avatar is inset by 1.5 on each side to centre it in its 24-unit ring:
            // the second one starts at 15 + 1.5 = 16.5. These offsets must stay in step with the
            // 15-unit pitch used in paintEvent.
            a->move(px(15 * i + 1.5), px(1.5));
        }
    }
    int hiddenCount() const { return m_more; }

protected:
    // Paints only the rings and the bubble. The pictures are child widgets, which Qt draws after
    // their parent, so they land on top of the rings painted here.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < m_count; ++i) {
            p.setBrush(m_ring);
            p.drawEllipse(QRectF(pxF(15 * i), 0, pxF(24), pxF(24)));
        }
        if (m_more > 0) {
            // The bubble takes the slot after the last avatar. With three shown it spans 45 to 69,
            // ending exactly at the fixed width computed in the constructor.
            const QRectF bubble(pxF(15 * m_count), 0, pxF(24), pxF(24));
            p.setBrush(m_ring);
            p.drawEllipse(bubble);
            p.setBrush(colors::withAlpha(m_color, 0.22));
            // The tint is translucent, so it is laid over the ring-coloured disc and inset by 1.5,
            // which leaves a rim as thick as the one around the avatars.
            p.drawEllipse(bubble.adjusted(pxF(1.5), pxF(1.5), -pxF(1.5), -pxF(1.5)));
            p.setPen(m_color);
            p.setFont(ui::TextStyle::of(10, 800).font());
            p.drawText(bubble, Qt::AlignCenter, QStringLiteral("+") + QString::number(m_more));
        }
    }

private:
    QColor m_color;
    QColor m_ring;
    int m_count = 0;
    int m_more = 0;
};

// Prefers the client shell's navigator and falls back to the global one. qobject_cast passes a
// null widget through as null, so an unmounted key just moves on to the next attempt. The result
// is nullptr when neither key holds a Navigator, and callers have to check for that.
core::Router* bookingRouter() {
    if (auto* n = qobject_cast<core::Navigator*>(clientShellNavigatorKey().currentWidget())) return n->router();
    if (auto* n = qobject_cast<core::Navigator*>(globalNavigatorKey().currentWidget())) return n->router();
    return nullptr;
}

// A time or duration chip: filled with the accent when chosen.
booking_ui::Tile::Look choiceChipLook(bool chosen) {
    // The chosen look leaves the border unset because the accent fill is enough to mark it.
    // Callers pair it with white, heavier text, so a change to the fill has to keep white
    // readable.
    booking_ui::Tile::Look look;
    look.radius = 10;
    if (chosen) {
        look.fill = AppColors::primary();
        look.hoverFill = AppColors::primaryHover();
    } else {
        look.fill = ClientColors::fg(0.05);
        look.hoverFill = ClientColors::fg(0.09);
        look.border = ClientColors::fg(0.07);
    }
    return look;
}

}  // namespace

// --- type selector ------------------------------------------------------------

QWidget* BookAppointmentContent::_buildTypeSelector() {
    // Builds a fresh page from the current state on each call and hands it to the caller without a
    // parent. Cards are separated by explicit spacing instead of layout spacing, since the gaps
    // differ between sections.
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("bookingTypeSelector"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, px(4), px(24));
    column->setSpacing(0);
    column->addWidget(booking_ui::wrapped(AppLang::t(QStringLiteral("Che tipo di appuntamento vuoi prenotare?")),
                                          ui::TextStyle::of(15, 600, ClientColors::textSecondary()),
                                          QStringLiteral("bookingQuestion")));
    column->addSpacing(px(14));
    // This test is what makes the card builder's dereference of the optional valid.
    if (m_nextAppointment) {
        column->addWidget(_buildNextAppointmentCard());
        column->addSpacing(px(16));
    }
    ui::TextStyle caps = ui::TextStyle::of(11, 800, ClientColors::textTertiary());
    caps.letterSpacing = 1.2;
    column->addWidget(booking_ui::label(AppLang::t(QStringLiteral("TIPOLOGIE")), caps, QStringLiteral("bookingTypesHeading")));
    column->addSpacing(px(10));
    const core::AsyncValue<ClientProfile> profile = m_container.read(clientDataProvider);
    // The value is read only once hasValue() holds. While the profile has no value, whether still
    // loading or failed, the course card is left out instead of being shown and then withdrawn.
    const bool courses = profile.hasValue() && profile.value().canBookCourses;
    for (const BookingTypeRow& row : kBookingTypes) {
        if (row.key == booking::kCourse && !courses) continue;
        column->addWidget(_buildTypeCard(row.key));
        column->addSpacing(px(10));
    }
    column->addWidget(_buildBookingFooter());
    // Absorbs spare height at the bottom so the cards keep their natural size at the top.
    column->addStretch(1);
    return page;
}

// The key must be one of those in kBookingTypes: the row pointer found by the search is
// dereferenced further down without a null test. _buildTypeSelector meets this by passing keys
// taken from the table itself.
QWidget* BookAppointmentContent::_buildTypeCard(const QString& key) {
    const BookingTypeRow* row = nullptr;
    for (const BookingTypeRow& r : kBookingTypes)
        if (r.key == key) row = &r;
    const QColor color = bookingTypeColor(key);
    QPointer<BookAppointmentContent> self(this);
    booking_ui::Tile::Look look;
    look.fill = ClientColors::fg(0.04);
    look.hoverFill = ClientColors::fg(0.07);
    look.border = ClientColors::fg(0.08);
    look.radius = 16;
    // Training and nutrition continue inside the wizard through chooseType, while courses and
    // facilities leave it for their own sheets. The handler holds a QPointer and not a raw this,
    // so a click delivered after the content is destroyed does nothing.
    auto* card = new booking_ui::Tile(look, [self, key] {
        if (!self) return;
        if (key == booking::kCourse || key == booking::kFacility) {
            // The wizard closes; the other booking opens over the same window.
            QPointer<QWidget> host = self->window();
            // The window and the container are both fetched before closeWizard(), since the
            // content may be destroyed by it and self is not touched afterwards. The window has
            // its own QPointer because it is tested again once the wizard has closed.
            core::ProviderContainer* c = &self->m_container;
            self->closeWizard();
            if (!host) return;
            if (key == booking::kCourse) showCourseBookingSheet(host, *c);
            else showFacilityBookingSheet(host, *c);
            return;
        }
        self->chooseType(key);
    });
    card->setObjectName(QStringLiteral("bookingType_") + key);
    const bool asIs = key == booking::kTraining;  // "Personal Training" reads the same in both languages
    const QString title = asIs ? QString::fromUtf8(row->title) : AppLang::t(QString::fromUtf8(row->title));
    card->setAccessibleName(title);

    ElidedLabel* titleLabel = booking_ui::elided(title, ui::TextStyle::of(15, 700, ClientColors::textPrimary()),
                                                 QStringLiteral("bookingTypeTitle"));
    auto* titleRow = ui::hbox({titleLabel});
    // Rows with a nullptr badge skip this block, so the title row then holds just the title and
    // the trailing stretch.
    if (row->badge) {
        ui::TextStyle badgeStyle = ui::TextStyle::of(9.5, 800, color);
        badgeStyle.letterSpacing = 0.6;
        QWidget* badge = booking_ui::box(colors::withAlpha(color, 0.16), QColor(), 6);
        badge->setObjectName(QStringLiteral("bookingTypeBadge"));
        QLabel* text = booking_ui::label(AppLang::t(QString::fromUtf8(row->badge)), badgeStyle);
        auto* badgeRow = ui::hbox({text});
        ui::padding(badgeRow, 6, 2);
        badge->setLayout(badgeRow);
        ui::add(titleRow, {ui::gap(8), badge});
    }
    ui::add(titleRow, {ui::stretch()});
    ElidedLabel* subtitle = booking_ui::elided(AppLang::t(QString::fromUtf8(row->subtitle)),
                                               ui::TextStyle::of(12.5, 400, ClientColors::textSecondary()),
                                               QStringLiteral("bookingTypeSubtitle"));
    auto* texts = ui::vbox({titleRow, ui::gap(2), subtitle});
    QWidget* tile = booking_ui::iconTile(QString::fromLatin1(row->icon), color, 44, 12, 22);
    auto* top = ui::hbox({tile, ui::gap(12), texts, ui::gap(8),
                          booking_ui::icon(QStringLiteral("chevron-right"), 16, ClientColors::textTertiary())});
    // Layout indexes count the gaps too: icon tile 0, gap 1, texts 2. The texts take all the spare
    // width, which pushes the chevron to the right edge. Inserting anything before them means
    // changing this index.
    top->setStretch(2, 1);

    // Meta: duration, price, avatars.
    const QString duration = key == booking::kFacility ? AppLang::t(QString::fromUtf8(row->duration))
                                                       : QString::fromUtf8(row->duration);
    auto* meta = ui::hbox({booking_ui::icon(QStringLiteral("clock"), 13, ClientColors::textTertiary()), ui::gap(6),
                           booking_ui::label(duration, ui::TextStyle::of(12.5, 500, ClientColors::textSecondary()),
                                             QStringLiteral("bookingTypeDuration"))});
    // Stays empty when there is nothing to show, and that emptiness later drops the separator dot
    // together with the label. Facilities always end up this way.
    QString price;
    QColor priceColor = kBookingAmber;
    if (key == booking::kCourse) {
        price = AppLang::t(QStringLiteral("incluso"));
        priceColor = kBookingGreen;
    } else if (key == booking::kTraining || key == booking::kNutrition) {
        // The lowest rate among the professionals of this type is rounded to a whole number,
        // halves away from zero, before formatting: a low of 34.5 is passed to wholePrice as 35,
        // after "da " or "from ". With no rate known the optional is empty and no price appears.
        if (const std::optional<double> low = booking::minRateForType(m_gymProfessionals, key))
            price = (AppLang::isEnglish() ? QStringLiteral("from ") : QStringLiteral("da ")) + number_text::wholePrice(std::llround(*low));
    }
    if (!price.isEmpty()) {
        QWidget* dotBox = new QWidget();
        dotBox->setLayout(ui::hbox({ui::gap(8), booking_ui::dot(3, ClientColors::textTertiary()), ui::gap(8)}));
        ui::add(meta, {dotBox, booking_ui::label(price, ui::TextStyle::of(12.5, 700, priceColor), QStringLiteral("bookingTypePrice"))});
    }
    ui::add(meta, {ui::stretch()});
    // Facilities are booked without a person, so they get an empty list and therefore no avatars.
    const QList<QJsonObject> pros = key == booking::kFacility ? QList<QJsonObject>()
                                                              : booking::professionalsOfType(m_gymProfessionals, key);
    // The surface colour serves as the ring, so that overlapping pictures look separated by a gap
    // in the card.
    if (!pros.isEmpty()) meta->addWidget(new BookingAvatarCluster(pros, color, ClientColors::surface()));

    auto* column = ui::vbox({top, ui::gap(12), booking_ui::divider(), ui::gap(10), meta});
    ui::padding(column, 14, 14);
    card->setLayout(column);
    return card;
}

// The divider is always present; the gym name and the head count are each added only if known, so
// the footer may consist of the divider alone.
QWidget* BookAppointmentContent::_buildBookingFooter() {
    auto* footer = new QWidget();
    footer->setObjectName(QStringLiteral("bookingFooter"));
    auto* column = new QVBoxLayout(footer);
    column->setContentsMargins(0, px(6), 0, 0);
    column->setSpacing(px(8));
    column->addWidget(booking_ui::divider());
    const core::AsyncValue<ClientProfile> profile = m_container.read(clientDataProvider);
    // Two absences collapse into one empty string here: a profile that has no value, and a profile
    // whose gymName is unset.
    const QString gym = profile.hasValue() ? profile.value().gymName.value_or(QString()) : QString();
    if (!gym.isEmpty()) {
        ElidedLabel* name = booking_ui::elided(gym, ui::TextStyle::of(12.5, 600, ClientColors::textSecondary()),
                                               QStringLiteral("bookingFooterGym"));
        auto* row = ui::hbox({ui::stretch(), booking_ui::icon(QStringLiteral("building"), 13, ClientColors::textTertiary()),
                              ui::gap(6), name, ui::stretch()});
        column->addLayout(row);
    }
    if (!m_gymProfessionals.isEmpty()) {
        // Counts every professional of the gym, whatever their type, so it can exceed the number
        // behind any single card. One gives "1 professionista disponibile", four give "4
        // professionisti disponibili".
        const qsizetype n = m_gymProfessionals.size();
        const QString text = QString::number(n) + QLatin1Char(' ') +
                             (n == 1 ? QStringLiteral("professionista disponibile") : QStringLiteral("professionisti disponibili"));
        QLabel* count = booking_ui::label(text, ui::TextStyle::of(12, 400, ClientColors::textTertiary()),
                                          QStringLiteral("bookingFooterCount"));
        count->setAlignment(Qt::AlignCenter);
        column->addWidget(count);
    }
    return footer;
}

// Requires m_nextAppointment to be set. The local is a reference into that optional, so the member
// must not be reset while the card is being built; the finished labels hold their own text.
QWidget* BookAppointmentContent::_buildNextAppointmentCard() {
    const QJsonObject& a = *m_nextAppointment;
    QString title = booking::textOf(a.value(QLatin1String("title"))).trimmed();
    if (title.isEmpty()) title = AppLang::t(QStringLiteral("Appuntamento"));
    const QString who = booking::textOf(a.value(QLatin1String("trainer_name")));
    QString time = booking::textOf(a.value(QLatin1String("start_time")));
    // start_time wins, and the time field is consulted only if the first yields no text.
    if (time.isEmpty()) time = booking::textOf(a.value(QLatin1String("time")));
    const QString dateText = booking::textOf(a.value(QLatin1String("date")));
    const QDate date = QDate::fromString(dateText.left(10), Qt::ISODate);
    // Only the first ten characters are parsed, so a timestamp with a time after its yyyy-MM-dd
    // part still yields a date and goes through shortDate. Text that does not parse, or is shorter
    // than ten characters, is shown exactly as received, and empty text gives no day at all.
    const QString day = dateText.isEmpty() ? QString() : (date.isValid() && dateText.size() >= 10 ? booking::shortDate(date) : dateText);

    QWidget* card = booking_ui::box(colors::withAlpha(kBookingAmber, 0.10), colors::withAlpha(kBookingAmber, 0.28), 14);
    card->setObjectName(QStringLiteral("bookingNextAppointment"));
    ui::TextStyle heading = ui::TextStyle::of(11, 800, kBookingAmber);
    heading.letterSpacing = 0.6;
    auto* texts = ui::vbox({booking_ui::label(AppLang::t(QStringLiteral("Prossimo appuntamento")), heading),
                            ui::gap(3),
                            booking_ui::elided(who.isEmpty() ? title : title + QStringLiteral(" con ") + who,
                                               ui::TextStyle::of(14, 700, ClientColors::textPrimary()),
                                               QStringLiteral("bookingNextTitle"))});
    // The detail line appears only if at least two of person, day and time are known. A day alone
    // counts 1 and is not shown; a person plus a day counts 2 and shows just the day, because the
    // person is already in the title; day and time without a person show both.
    const int parts = int(!who.isEmpty()) + int(!day.isEmpty()) + int(!time.isEmpty());
    if (parts >= 2) {
        QStringList detail;
        if (!day.isEmpty()) detail << day;
        if (!time.isEmpty()) detail << time;
        ui::add(texts, {ui::gap(2), booking_ui::label(detail.join(QStringLiteral(" · ")),
                                                      ui::TextStyle::of(12.5, 500, ClientColors::textSecondary()),
                                                      QStringLiteral("bookingNextDetail"))});
    }
    auto* row = ui::hbox({booking_ui::iconTile(QStringLiteral("calendar-event"), kBookingAmber, 38, 11, 18), ui::gap(12), texts});
    row->setStretch(2, 1);
    ui::padding(row, 14, 12);
    card->setLayout(row);
    return card;
}

// Requires m_offer to be set, as it is dereferenced at once. The banner is purely informative: it
// installs no click handler and changes no state.
QWidget* BookAppointmentContent::_buildOfferBanner() {
    const QJsonObject& offer = *m_offer;
    QString title = booking::textOf(offer.value(QLatin1String("title")));
    if (title.isEmpty()) title = AppLang::t(QStringLiteral("Offerta"));
    QWidget* banner = booking_ui::box(colors::withAlpha(kBookingAmber, 0.12), colors::withAlpha(kBookingAmber, 0.30), 14);
    banner->setObjectName(QStringLiteral("bookingOfferBanner"));
    ui::TextStyle heading = ui::TextStyle::of(11, 800, kBookingAmber);
    heading.letterSpacing = 0.6;
    // The offer's title wraps beside its chip rather than being cut.
    QLabel* titleLabel = booking_ui::label(title, ui::TextStyle::of(14, 700, ClientColors::textPrimary()), QStringLiteral("bookingOfferTitle"));
    titleLabel->setWordWrap(true);
    auto* texts = ui::vbox({booking_ui::label(AppLang::t(QStringLiteral("Offerta applicata")), heading), ui::gap(2), titleLabel});
    auto* row = ui::hbox({booking_ui::icon(QStringLiteral("tag-fill"), 20, kBookingAmber), ui::gap(12), texts});
    // Index 2 is the text column, after the icon and the gap. Giving it the spare width lets the
    // title wrap there while the discount chip keeps its own size.
    row->setStretch(2, 1);
    const QString chip = booking::discountChip(offer);
    // An offer for which discountChip returns no text still gets its banner, just without the
    // pill.
    if (!chip.isEmpty()) {
        QWidget* pill = booking_ui::box(colors::withAlpha(kBookingAmber, 0.22), QColor(), 999);
        pill->setObjectName(QStringLiteral("bookingOfferChip"));
        QLabel* text = booking_ui::label(chip, ui::TextStyle::of(13, 800, kBookingAmber), QStringLiteral("bookingOfferChipText"));
        auto* pillRow = ui::hbox({text});
        ui::padding(pillRow, 10, 4);
        pill->setLayout(pillRow);
        ui::add(row, {ui::gap(10), pill});
    }
    ui::padding(row, 14, 10);
    banner->setLayout(row);
    return banner;
}

// --- booking form -----------------------------------------------------------------

QWidget* BookAppointmentContent::_buildLabel(const QString& text) {
    // Translates the text itself, so callers pass the Italian key and not an already translated
    // string. The space below is part of the label's margins, which is why sections that use it
    // can have zero layout spacing.
    QLabel* label = booking_ui::label(AppLang::t(text), ui::TextStyle::of(12.5, 600, ClientColors::textSecondary()),
                                      QStringLiteral("bookingLabel"));
    label->setContentsMargins(0, 0, 0, px(8));
    return label;
}

// The whole section is rebuilt on each toggle, so the widgets cannot remember the previous state.
// m_professionalListOpen holds the wanted state and m_listWasOpen the one drawn by the previous
// build, and the difference between them is what gets animated.
QWidget* BookAppointmentContent::_buildTrainerSelector() {
    auto* section = new QWidget();
    section->setObjectName(QStringLiteral("bookingProfessionalSelector"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_buildLabel(QStringLiteral("Professionista")));
    QPointer<BookAppointmentContent> self(this);
    // Flips the flag and rebuilds; the animation is then started by the next call of this method
    // and not by the click itself.
    auto* field = new booking_ui::Tile(bookingFieldLook(), [self] {
        if (!self) return;
        self->m_professionalListOpen = !self->m_professionalListOpen;
        self->rebuild();
    });
    field->setObjectName(QStringLiteral("bookingProfessionalField"));
    // The id alone decides whether someone is chosen. A choice with no name shows an empty name,
    // not the placeholder.
    const bool chosen = m_selectedProfessionalId.has_value();
    QWidget* picture = booking_ui::avatar(chosen ? m_selectedProfessionalPicture : std::nullopt, 40, AppColors::primary());
    ElidedLabel* name = chosen ? booking_ui::elided(m_selectedProfessionalName.value_or(QString()),
                                                    ui::TextStyle::of(15, 600, ClientColors::textPrimary()),
                                                    QStringLiteral("bookingProfessionalName"))
                               : booking_ui::elided(AppLang::t(QStringLiteral("Scegli un professionista...")),
                                                    ui::TextStyle::of(15, 500, ClientColors::textTertiary()),
                                                    QStringLiteral("bookingProfessionalName"));
    // Receives both the old and the new state so it can turn between them, so it must be created
    // before m_listWasOpen is overwritten further down.
    auto* chevron = new booking_ui::Chevron(m_listWasOpen, m_professionalListOpen, ClientColors::textSecondary());
    auto* row = ui::hbox({picture, ui::gap(12), name, ui::gap(8), chevron});
    row->setStretch(2, 1);
    ui::padding(row, 12, 10);
    field->setLayout(row);
    column->addWidget(field);

    // The list grows and shrinks in 250 ms.
    auto* list = new QWidget();
    list->setObjectName(QStringLiteral("bookingProfessionalList"));
    auto* items = new QVBoxLayout(list);
    items->setContentsMargins(0, px(6), 0, 0);
    items->setSpacing(px(4));
    for (const QJsonObject& p : m_professionals) items->addWidget(_buildTrainerItem(p));
    items->addStretch(1);
    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("bookingProfessionalScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    ui::clearScrollArea(scroll);
    // QScrollArea::setWidget turns autoFillBackground on for its widget, so it has to be switched
    // off after that call for the background behind to show through.
    list->setAutoFillBackground(false);
    list->adjustSize();
    // Short lists take their own height and long ones are capped and scroll. At a scale of 1, a
    // list of 120 gives 120 and a list of 350 gives 200. adjustSize() comes first so that the
    // layout has settled before the hint is read.
    const int full = std::min(px(200), list->sizeHint().height());
    // Opening runs from 0 to full and closing from full to 0. A rebuild for another reason leaves
    // both flags equal, so from equals to and the list appears at its final height with no
    // animation.
    const int from = m_listWasOpen ? full : 0;
    const int to = m_professionalListOpen ? full : 0;
    scroll->setFixedHeight(from);
    // Testing both ends keeps the area visible at the start of a closing run, when the target is
    // already 0.
    ui::setShown(scroll, from > 0 || to > 0);
    // Must follow the computation of from. Updated any earlier, it would make both heights equal
    // and the list would jump instead of sliding.
    m_listWasOpen = m_professionalListOpen;
    if (from != to) {
        // Another rebuild can delete this scroll area while the animation is running, so each step
        // goes through the guard. With full at 200, an opening step with t = 0.5 sets the height
        // to 100.
        QPointer<QScrollArea> guard(scroll);
        AppAnim::run(scroll, 250, [guard, from, to](double t) {
            if (!guard) return;
            const int h = int(std::lround(AppAnim::lerp(from, to, t)));
            guard->setFixedHeight(h);
            // At the end of a closing run the area is hidden as well as flattened, so it no longer
            // takes part in the layout.
            if (t >= 1.0 && to == 0) guard->hide();
        }, QEasingCurve::OutCubic);
    }
    column->addWidget(scroll);
    return section;
}

QWidget* BookAppointmentContent::_buildTrainerItem(const QJsonObject& professional) {
    const QString id = booking::textOf(professional.value(QLatin1String("id")));
    // The optional is tested before it is dereferenced. Ids are compared as text, in the same form
    // textOf produces for the object name below.
    const bool selected = m_selectedProfessionalId && *m_selectedProfessionalId == id;
    booking_ui::Tile::Look look;
    look.radius = 12;
    if (selected) {
        look.fill = colors::withAlpha(AppColors::primary(), 0.12);
        look.hoverFill = colors::withAlpha(AppColors::primary(), 0.16);
        look.border = colors::withAlpha(AppColors::primary(), 0.40);
    } else {
        look.fill = QColor(0, 0, 0, 0);
        look.hoverFill = ClientColors::fg(0.05);
    }
    QPointer<BookAppointmentContent> self(this);
    // The professional is captured by value, so the click passes on exactly the person this row
    // displays, even if m_professionals has been replaced since it was built.
    auto* item = new booking_ui::Tile(look, [self, professional] {
        if (self) self->_selectTrainer(professional);
    });
    item->setObjectName(QStringLiteral("bookingProfessional_") + id);
    item->setProperty("selected", selected);
    const QJsonValue picture = professional.value(QLatin1String("profile_picture"));
    QWidget* avatar = booking_ui::avatar(picture.isString() ? std::optional<QString>(picture.toString()) : std::nullopt, 40,
                                         AppColors::primary());
    const QString name = booking::professionalName(professional);
    item->setAccessibleName(name);
    auto* nameRow = ui::hbox({booking_ui::elided(name, ui::TextStyle::of(14.5, 700, ClientColors::textPrimary()),
                                                 QStringLiteral("bookingProfessionalItemName"))});
    // Only nutritionists are tagged; every other role shows the bare name.
    if (booking::professionalRole(professional) == QLatin1String("nutritionist")) {
        QWidget* tag = booking_ui::box(colors::withAlpha(kBookingGreen, 0.16), QColor(), 5);
        auto* tagRow = ui::hbox({booking_ui::label(AppLang::t(QStringLiteral("Nutrizionista")),
                                                   ui::TextStyle::of(10, 700, kBookingGreen))});
        ui::padding(tagRow, 6, 2);
        tag->setLayout(tagRow);
        tag->setObjectName(QStringLiteral("bookingNutritionistTag"));
        ui::add(nameRow, {ui::gap(8), tag});
    }
    ui::add(nameRow, {ui::stretch()});
    auto* texts = ui::vbox({nameRow, ui::gap(2),
                            booking_ui::label(booking::rateLabel(professional.value(QLatin1String("session_rate"))),
                                              ui::TextStyle::of(12.5, 500, ClientColors::textSecondary()),
                                              QStringLiteral("bookingProfessionalRate"))});
    auto* row = ui::hbox({avatar, ui::gap(12), texts});
    row->setStretch(2, 1);
    // Appended after the stretch was assigned, so the texts remain at index 2 and the check mark
    // sits at the right edge.
    if (selected) ui::add(row, {ui::gap(8), booking_ui::icon(QStringLiteral("check-lg"), 18, AppColors::primary())});
    ui::padding(row, 10, 8);
    item->setLayout(row);
    return item;
}

// The field only displays m_selectedDate and starts pickDate. The returned task is dropped on
// purpose of the call style: a QCoro task starts at once and keeps running without its handle, so
// the click handler does not wait for the picker.
QWidget* BookAppointmentContent::_buildDatePicker() {
    QPointer<BookAppointmentContent> self(this);
    auto* field = new booking_ui::Tile(bookingFieldLook(), [self] {
        if (self) self->pickDate();
    });
    field->setObjectName(QStringLiteral("bookingDateField"));
    const QString text = m_selectedDate ? booking::slashDate(*m_selectedDate) : AppLang::t(QStringLiteral("Seleziona una data..."));
    const QColor ink = m_selectedDate ? ClientColors::textPrimary() : ClientColors::textTertiary();
    auto* row = ui::hbox({booking_ui::icon(QStringLiteral("calendar3"), 18, AppColors::primary()), ui::gap(12),
                          booking_ui::label(text, ui::TextStyle::of(14.5, m_selectedDate ? 600 : 500, ink),
                                            QStringLiteral("bookingDateText")),
                          ui::stretch()});
    ui::padding(row, 14, 13);
    field->setLayout(row);
    field->setAccessibleName(text);
    return field;
}

// Offers today and the fourteen days after it, fifteen in total, since both ends are given as
// limits. The picker opens on the date already chosen, or on today if there is none.
QCoro::Task<void> BookAppointmentContent::pickDate() {
    QPointer<BookAppointmentContent> self(this);
    const QDate today = core::currentDate();
    AppDatePickerOptions options;
    options.first = today;
    options.last = today.addDays(14);
    options.initial = m_selectedDate.value_or(today);
    options.helpText = AppLang::t(QStringLiteral("Giorno dell'appuntamento"));
    QCoro::Task<std::optional<QDate>> picker = showAppDatePicker(this, options);
    const std::optional<QDate> picked = co_await std::move(picker);
    // The content can be destroyed while the picker is open, so self is tested before any member
    // is touched. Dismissing the picker yields no date and leaves the earlier date and its slots
    // as they were.
    if (!self || !picked) co_return;
    // Stored before loading because _loadAvailableSlots takes no argument and can learn the date
    // only from the members.
    m_selectedDate = *picked;
    QCoro::Task<void> load = _loadAvailableSlots();
    co_await std::move(load);
}

// Shows exactly one of four states, tested in this order: choices missing, loading, no slots,
// chips. Each of the first three returns early, so the order decides which one wins.
QWidget* BookAppointmentContent::_buildTimeSelector() {
    auto* section = new QWidget();
    section->setObjectName(QStringLiteral("bookingTimes"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    // Captures by reference, which is fine because it is called only while this method runs and is
    // never stored.
    auto message = [&](const QString& text, const QString& name) {
        QWidget* b = booking_ui::box(ClientColors::fg(0.04), QColor(), 12);
        b->setObjectName(name);
        QLabel* l = booking_ui::wrapped(text, ui::TextStyle::of(13, 500, ClientColors::textTertiary()));
        l->setAlignment(Qt::AlignCenter);
        auto* r = ui::hbox({l});
        ui::padding(r, 14, 14);
        b->setLayout(r);
        column->addWidget(b);
    };
    if (!m_selectedProfessionalId || !m_selectedDate) {
        message(AppLang::t(QStringLiteral("Seleziona prima professionista e data")), QStringLiteral("bookingTimesHint"));
        return section;
    }
    // Tested before the empty list, so a load in progress shows the spinner and not the message
    // that no time is available.
    if (m_loadingSlots) {
        QWidget* b = booking_ui::box(ClientColors::fg(0.04), QColor(), 12);
        b->setObjectName(QStringLiteral("bookingTimesLoading"));
        auto* r = ui::hbox({ui::stretch(), new KitSpinner(18, AppColors::primary(), 2), ui::stretch()});
        ui::padding(r, 14, 14);
        b->setLayout(r);
        column->addWidget(b);
        return section;
    }
    if (m_slots.isEmpty()) {
        message(AppLang::t(QStringLiteral("Nessun orario disponibile")), QStringLiteral("bookingTimesEmpty"));
        return section;
    }
    auto* chips = new QWidget();
    chips->setObjectName(QStringLiteral("bookingSlotChips"));
    auto* wrap = new WrapLayout(px(8), px(8), chips);
    wrap->setContentsMargins(0, 0, 0, 0);
    QPointer<BookAppointmentContent> self(this);
    for (const QJsonObject& slot : m_slots) {
        // Strict comparison with a JSON true: a slot whose flag is missing, null, the text "true"
        // or the number 1 gets no chip.
        if (slot.value(QLatin1String("available")) != QJsonValue(true)) continue;
        const QString time = booking::textOf(slot.value(QLatin1String("start_time")));
        const bool chosen = m_selectedTime && *m_selectedTime == time;
        const booking_ui::Tile::Look look = choiceChipLook(chosen);
        auto* chip = new booking_ui::Tile(look, [self, time] {
            if (!self) return;
            // The choice is kept as the slot's start_time text, and the same text is compared on
            // the next build to find the chip to highlight. rebuild() is what makes the new
            // highlight appear.
            self->m_selectedTime = time;
            self->rebuild();
        });
        chip->setObjectName(QStringLiteral("bookingSlot_") + time);
        chip->setProperty("selected", chosen);
        chip->setAccessibleName(time);
        QLabel* text = booking_ui::label(time, ui::TextStyle::of(13.5, chosen ? 800 : 600,
                                                                 chosen ? QColor(Qt::white) : ClientColors::textPrimary()));
        auto* r = ui::hbox({text});
        ui::padding(r, 14, 8);
        chip->setLayout(r);
        wrap->addWidget(chip);
    }
    column->addWidget(chips);
    return section;
}

QWidget* BookAppointmentContent::_buildDurationSelector() {
    auto* row = new QWidget();
    row->setObjectName(QStringLiteral("bookingDurations"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(px(6));
    QPointer<BookAppointmentContent> self(this);
    for (const int minutes : kBookingDurations) {
        const bool chosen = m_durationMinutes == minutes;
        const booking_ui::Tile::Look look = choiceChipLook(chosen);
        // Captures the minutes by value, since the loop variable is gone by the time of a click.
        // Only the member is changed; the new highlight comes from the rebuild.
        auto* button = new booking_ui::Tile(look, [self, minutes] {
            if (!self) return;
            self->m_durationMinutes = minutes;
            self->rebuild();
        });
        button->setObjectName(QStringLiteral("bookingDuration_") + QString::number(minutes));
        button->setProperty("selected", chosen);
        QLabel* text = booking_ui::label(number_text::duration(minutes),
                                         ui::TextStyle::of(13.5, chosen ? 800 : 600,
                                                           chosen ? QColor(Qt::white) : ClientColors::textPrimary()));
        text->setAlignment(Qt::AlignCenter);
        auto* r = ui::hbox({text});
        ui::padding(r, 6, 9);
        button->setLayout(r);
        button->setAccessibleName(text->text());
        // Equal stretch factors divide the row's width among the durations, whatever the length of
        // their labels.
        h->addWidget(button, 1);
    }
    return row;
}

// Unlike the other builders this returns the long-lived m_notes editor and not a new widget. Its
// text is never set here, so what the client has typed survives a rebuild, while placeholder, font
// and colours are refreshed on each call.
QWidget* BookAppointmentContent::_buildNotesField() {
    m_notes->setPlaceholderText(AppLang::t(QStringLiteral("Su cosa vorresti concentrarti?")));
    m_notes->setFrameShape(QFrame::NoFrame);
    // Tab moves on to the next control instead of typing a tab character, so keyboard users are
    // not held in the field.
    m_notes->setTabChangesFocus(true);
    QFont font = m_notes->font();
    font.setPixelSize(px(14));
    m_notes->setFont(font);
    const QColor accent = AppColors::primary();
    // The three-argument arg() fills %1 to %3, and the chained calls then fill the lowest marker
    // left: radius %4, padding %5, accent %6. The accent marker occurs twice and both places are
    // replaced. HexArgb keeps the alpha, which a plain colour name would drop from the translucent
    // fill and border.
    m_notes->setStyleSheet(QStringLiteral("QPlainTextEdit{background-color:%1;color:%2;border:1px solid %3;border-radius:%4px;"
                                          "padding:%5px;selection-background-color:%6;}"
                                          "QPlainTextEdit:focus{border-color:%6;}")
                               .arg(ClientColors::fg(0.05).name(QColor::HexArgb), ClientColors::textPrimary().name(QColor::HexArgb),
                                    ClientColors::fg(0.06).name(QColor::HexArgb))
                               .arg(px(14))
                               .arg(px(8))
                               .arg(accent.name(QColor::HexArgb)));
    // Up to three lines.
    const int line = QFontMetrics(font).lineSpacing();
    // Three text lines plus the style sheet's padding above and below, plus a further 10 units. At
    // a scale of 1 with a line spacing of 17 that is 51 + 16 + 10 = 77. The padding here has to
    // match the px(8) passed to the style sheet.
    m_notes->setFixedHeight(line * 3 + px(8) * 2 + px(10));
    // The editor outlives the pages it is placed on, so a hide it picked up between builds is
    // undone here.
    m_notes->show();
    return m_notes;
}

QWidget* BookAppointmentContent::_buildNoResults() {
    auto* card = new QWidget();
    card->setObjectName(QStringLiteral("bookingNoResults"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, px(24), 0, px(24));
    column->setSpacing(0);
    column->addStretch(1);
    // A radius of 32 on a 64-unit tile makes it a circle.
    column->addWidget(booking_ui::iconTile(QStringLiteral("person-fill"), ClientColors::textTertiary(), 64, 32, 30), 0,
                      Qt::AlignHCenter);
    column->addSpacing(px(14));
    // Only nutrition changes the noun; any other type, or none chosen yet, reads "Nessun trainer
    // disponibile". The noun is inserted as given, without passing through AppLang::t on its own.
    const QString t = m_selectedType && *m_selectedType == booking::kNutrition ? QStringLiteral("nutrizionisti")
                                                                               : QStringLiteral("trainer");
    QLabel* title = booking_ui::wrapped(AppLang::tArgs(QStringLiteral("Nessun {t} disponibile"), {{"t", t}}),
                                        ui::TextStyle::of(16, 700, ClientColors::textPrimary()),
                                        QStringLiteral("bookingNoResultsTitle"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addSpacing(px(6));
    QLabel* hint = booking_ui::wrapped(AppLang::t(QStringLiteral("Trovane uno nella community")),
                                       ui::TextStyle::of(13.5, 400, ClientColors::textSecondary()));
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(hint);
    column->addSpacing(px(16));
    QPointer<BookAppointmentContent> self(this);
    auto* go = new AppActionButton(AppLang::t(QStringLiteral("Cerca nella Community")), [self] {
        if (self) self->openCommunity();
    }, AppActionVariant::primary);
    go->setObjectName(QStringLiteral("bookingCommunity"));
    column->addWidget(go, 0, Qt::AlignHCenter);
    // With a stretch of 1 above and 2 below, the content sits above the middle: 30 units of spare
    // height are split into 10 over it and 20 under it.
    column->addStretch(2);
    return card;
}

// The wizard closes first, so the community page is not opened beneath it. The router is looked up
// through the navigator keys and uses no member of this object, so the lookup still works after
// closing. Without a router the wizard just closes.
void BookAppointmentContent::openCommunity() {
    closeWizard();
    if (core::Router* router = bookingRouter()) router->go(QStringLiteral("/community"));
}
