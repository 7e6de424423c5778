/*
 * Builds and runs the dialog that edits a gym's public profile, with sections chosen by two flags:
 * brand (cover, logo, name, bio) and site (address, hours). The editor holds the last saved values
 * beside the edited ones, and whether Save is enabled comes from comparing the two. Edits stay in
 * the widget until Save, which sends the settings, then the cover, then the logo, and moves each
 * saved value forward as its step succeeds. A later failure therefore leaves just the remaining
 * steps to retry. The function that opens the dialog turns its answer and a shared flag into
 * saved, partial or unchanged.
 */
#include "widgets/gym/gym_profile_editor_dialog.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/close_hold.h"
#include "core/http_types.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/intent_providers.h"
#include "providers/owner_service_provider.h"
#include "providers/session_providers.h"
#include "providers/trainer_data_providers.h"
#include "services/api_client.h"
#include "services/gym_image_upload.h"
#include "services/owner_service.h"
#include "utils/api_error_text.h"
#include "utils/image_urls.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/dialog_close_control.h"
#include "widgets/file_pickers.h"
#include "widgets/elided_text.h"
#include "widgets/form_field.h"
#include "widgets/gym/gym_hours_editor.h"
#include "widgets/layout.h"
#include "widgets/scroll_into_view.h"
#include "widgets/network_image.h"
#include "widgets/password_field.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

namespace gpe = gym_profile_editor;

// The unchanged case breaks out to the return after the switch, so a value outside the listed
// cases yields the same text.
QString gymProfileEditOutcomeText(GymProfileEditOutcome outcome) {
    switch (outcome) {
    case GymProfileEditOutcome::saved: return QStringLiteral("GymProfileEditOutcome.saved");
    case GymProfileEditOutcome::partial: return QStringLiteral("GymProfileEditOutcome.partial");
    case GymProfileEditOutcome::unchanged: break;
    }
    return QStringLiteral("GymProfileEditOutcome.unchanged");
}

namespace gym_profile_editor {

// Flattens a week to one string so two weeks can be compared with !=. A day open from 09:00 to
// 21:00 with number 1 gives "1|0|09:00|21:00"; a closed day 7 without times gives "7|1||". Days
// are joined with commas in the order they are stored, so the same days in another order count as
// a change. No week at all gives an empty string.
QString hoursKey(const std::optional<GymWeek>& week) {
    if (!week) return {};
    QStringList days;
    for (const GymDayHours& d : *week)
        days << QStringList{QString::number(d.day), d.closed ? QStringLiteral("1") : QStringLiteral("0"), d.open.value_or(QString()),
                            d.close.value_or(QString())}
                    .join(QLatin1Char('|'));
    return days.join(QLatin1Char(','));
}

// Only the exact text "Incorrect password" is swapped for the Italian message; other texts pass
// through as apiErrorText made them. It takes an exception_ptr, so the caller has to be inside its
// catch block when it gets one from std::current_exception().
QString errorText(std::exception_ptr error) {
    const QString text = apiErrorText(error);
    if (text == QLatin1String("Incorrect password")) return AppLang::t(QStringLiteral("Password errata"));
    return text;
}

// Lets the summary wrap only between runs, not inside one. The split comes first because the
// separator holds plain spaces, which the replacement below would turn into no-break spaces. The
// runs are then joined with the untouched separator, whose plain spaces remain the places where a
// line may end.
QString hoursSummaryText(const std::optional<GymWeek>& week) {
    const QString separator = QStringLiteral(" \u00B7 ");
    QStringList runs = formatGymHoursSummary(week).split(separator);
    for (QString& run : runs) {
        run.replace(QLatin1Char(' '), QChar(0x00A0));
        // A line may normally break after an en dash, so a word joiner on both sides keeps a range
        // such as "9–21" in one piece.
        run.replace(QChar(0x2013), QStringLiteral("\u2060\u2013\u2060"));
    }
    return runs.join(separator);
}

}  // namespace gym_profile_editor

namespace {

// A missing key, a null or a value that is not a string gives an empty string, so the saved fields
// start as plain text whatever the profile holds.
QString editorProfileText(const QJsonObject& profile, const char* key) {
    const QJsonValue v = profile.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

QLabel* editorText(const QString& text, double size, int weight, const QColor& color) {
    QLabel* l = ui::text(text, ui::TextStyle::of(size, weight, color));
    l->setWordWrap(true);
    return l;
}

// The colour is taken by value, so the caller's own colour keeps its alpha.
QColor editorAlpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

// A picture drawn cropped to fill its box: rounded corners, or a circle.
class GymPickedPicture : public QWidget {
public:
    // The bytes are decoded once here, not at each paint. Bytes Qt cannot decode leave a null
    // image, which paintEvent draws as a plain tint. The radius is in logical pixels and has no
    // effect for a circle.
    GymPickedPicture(const QByteArray& bytes, bool circle, double radius) : m_image(QImage::fromData(bytes)), m_circle(circle), m_radius(radius) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF box = rect();
        QPainterPath clip;
        if (m_circle) clip.addEllipse(box);
        else clip.addRoundedRect(box, px(m_radius), px(m_radius));
        // The clip is set before either drawing path, so the fallback tint gets the same rounded
        // or circular outline as a picture.
        p.setClipPath(clip);
        if (m_image.isNull()) {
            p.fillRect(box, ClientColors::fg(0.06));
            return;
        }
        // Expanding makes the scaled picture cover the box on both axes, and the clip cuts what
        // sticks out. A 400x300 picture in a 100x30 box scales to 100x75; its top lands at 15 -
        // 37.5 = -22.5, so equal strips are lost above and below.
        const QSizeF scaled = QSizeF(m_image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2, scaled.width(), scaled.height());
        p.drawImage(target, m_image);
    }

private:
    QImage m_image;
    bool m_circle;
    double m_radius;
};

}  // namespace

// The cover's box: as tall as three tenths of its width; its picture fills it.
class GymCoverBox : public QWidget {
public:
    // The height policy is Fixed with height-for-width on, so a layout that asks for it gets the
    // cover's proportion rather than stretching the box.
    GymCoverBox() {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // Replaces the child picture: the old one is deleted at once and the new one is owned by this
    // box. Null leaves the box empty. The geometry is set by hand because the box has no layout,
    // and show() is needed for a child added after its parent is already visible.
    void setPicture(QWidget* picture) {
        delete m_picture;
        m_picture = picture;
        if (!picture) return;
        picture->setParent(this);
        picture->setGeometry(rect());
        picture->show();
    }
    bool hasHeightForWidth() const override { return true; }
    // Integer arithmetic rounds down: a width of 472 gives 1416 / 10 = 141.
    int heightForWidth(int width) const override { return width * 3 / 10; }
    // At the width it has (the dialog's frame asks for size hints, not heights for widths).
    QSize sizeHint() const override {
        // Before the widget has been given a size, width() is just Qt's default and would yield a
        // misleading height, so a width of 472 logical pixels stands in until WA_Resized is set.
        const int w = width() > 1 && testAttribute(Qt::WA_Resized) ? width() : px(472);
        return {w, heightForWidth(w)};
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (m_picture) m_picture->setGeometry(rect());
        // The size hint depends on the width, so a new width has to be announced to the layout. A
        // change of height alone is not, which keeps the box from asking for another layout pass
        // after each height it is given.
        if (event->oldSize().width() != width()) updateGeometry();
    }

private:
    QPointer<QWidget> m_picture;
};

// Sections that are not asked for are not built, so their widget pointers stay null; the change
// checks and the refresh methods test for that. The saved values must be read before the sections,
// which fill their fields from them. The closing refreshState() hides the password box; it cannot
// touch the Save button yet, since that arrives later through setActions().
GymProfileEditor::GymProfileEditor(core::ProviderContainer& container, const QJsonObject& profile, bool brand, bool site,
                                   std::function<void()> onStep, QWidget* parent)
    : QWidget(parent), m_container(container), m_brand(brand), m_site(site), m_onStep(std::move(onStep)) {
    setObjectName(QStringLiteral("gymProfileEditor"));
    m_savedName = editorProfileText(profile, "name");
    m_savedBio = editorProfileText(profile, "bio");
    m_savedAddress = editorProfileText(profile, "address");
    m_savedHours = parseGymHours(profile.value(QLatin1String("opening_hours")));
    // The edited week starts equal to the saved one, so _hoursChanged() is false until the hours
    // editor returns a different week.
    m_hours = m_savedHours;
    m_coverUrl = editorProfileText(profile, "cover_image");
    m_logoUrl = editorProfileText(profile, "logo");

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(14));
    if (m_brand) {
        column->addWidget(_coverSection());
        column->addWidget(ui::hairline());
        column->addWidget(_logoRow());
        column->addWidget(ui::hairline());
        column->addWidget(_brandFields());
    }
    if (m_brand && m_site) column->addWidget(ui::hairline());
    if (m_site) column->addWidget(_siteFields());
    m_errorLabel = editorText(QString(), 13, 500, ClientColors::danger());
    m_errorLabel->setObjectName(QStringLiteral("gymProfileError"));
    m_errorLabel->hide();
    column->addWidget(m_errorLabel);
    refreshState();
}

// Child widgets are still alive in the destructor's body, so the password can be cleared here
// before Qt deletes the field.
GymProfileEditor::~GymProfileEditor() {
    if (m_password) m_password->clearPassword();
}

// --- sections ---------------------------------------------------------------------------------

QWidget* GymProfileEditor::_coverSection() {
    auto* w = new QWidget();
    w->setObjectName(QStringLiteral("gymProfileCoverSection"));
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(10));
    auto* row = new QHBoxLayout();
    row->setSpacing(px(8));
    row->addWidget(editorText(AppLang::t(QStringLiteral("Copertina")), 14, 600, ClientColors::textPrimary()), 1);
    // The button callbacks hold a QPointer instead of a bare this, so a call that comes after the
    // editor is gone does nothing.
    QPointer<GymProfileEditor> self(this);
    m_clearCoverButton = new AppActionIconButton(AppIcons::trash, [self] {
        if (self) self->_clearCover();
    }, AppIconButtonLook{.ghost = true, .ink = ClientColors::danger()});
    m_clearCoverButton->setObjectName(QStringLiteral("gymProfileClearCover"));
    m_clearCoverButton->setTip(AppLang::t(QStringLiteral("Rimuovi copertina")));
    row->addWidget(m_clearCoverButton, 0, Qt::AlignVCenter);
    m_coverButton = new AppActionButton(QString(), [self] {
        if (self) self->_pickCover();
    }, AppActionVariant::neutral);
    m_coverButton->setObjectName(QStringLiteral("gymProfilePickCover"));
    row->addWidget(m_coverButton, 0, Qt::AlignVCenter);
    col->addLayout(row);
    m_coverPreview = new GymCoverBox();
    m_coverPreview->setObjectName(QStringLiteral("gymProfileCoverPreview"));
    col->addWidget(m_coverPreview);
    // Has to come after both buttons and the preview exist: refreshCover() tests just the preview
    // pointer and then uses the buttons without a check.
    refreshCover();
    return w;
}

// Rebuilds the preview from the current state: a picked file wins over the stored address, and
// with neither the box and the trash button are hidden. The methods that change the pick, the
// removal flag or the address call this afterwards, as nothing here watches those fields.
void GymProfileEditor::refreshCover() {
    if (!m_coverPreview) return;
    const bool has = _hasCover();
    QWidget* shown = nullptr;
    if (has && m_pickedCover) {
        shown = new GymPickedPicture(m_pickedCover->bytes, false, 12);
        shown->setObjectName(QStringLiteral("gymProfileCoverPicked"));
    } else if (has) {
        NetImageOptions options;
        options.url = m_coverUrl;
        options.size = NetImageSize::feed;
        options.radius = 12;
        options.fit = NetImageFit::cover;
        shown = new NetImage(options);
        shown->setObjectName(QStringLiteral("gymProfileCoverStored"));
    }
    m_coverPreview->setPicture(shown);
    m_coverPreview->setVisible(has);
    m_clearCoverButton->setVisible(has);
    m_coverButton->setLabel(AppLang::t(has ? QStringLiteral("Cambia") : QStringLiteral("Aggiungi")));
}

QWidget* GymProfileEditor::_logoRow() {
    auto* w = new QWidget();
    w->setObjectName(QStringLiteral("gymProfileLogoRow"));
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(12));
    auto* holder = new QWidget();
    holder->setFixedSize(px(48), px(48));
    m_logoHolder = new QVBoxLayout(holder);
    m_logoHolder->setContentsMargins(0, 0, 0, 0);
    row->addWidget(holder);
    row->addWidget(editorText(AppLang::t(QStringLiteral("Logo")), 14, 600, ClientColors::textPrimary()), 1);
    QPointer<GymProfileEditor> self(this);
    m_logoButton = new AppActionButton(QString(), [self] {
        if (self) self->_pickLogo();
    }, AppActionVariant::neutral);
    m_logoButton->setObjectName(QStringLiteral("gymProfilePickLogo"));
    row->addWidget(m_logoButton, 0, Qt::AlignVCenter);
    // Called last for the same reason as in the cover section: refreshLogo() checks the holder but
    // uses the button unconditionally.
    refreshLogo();
    return w;
}

// Unlike the cover there is always something to show: the picked file, or else an avatar for the
// stored address with a letter as its fallback. The old widget is cleared first, since the holder
// is a layout and would otherwise stack the new one beside it.
void GymProfileEditor::refreshLogo() {
    if (!m_logoHolder) return;
    ui::clear(m_logoHolder);
    QWidget* shown = nullptr;
    if (m_pickedLogo) {
        shown = new GymPickedPicture(m_pickedLogo->bytes, true, 24);
        shown->setObjectName(QStringLiteral("gymProfileLogoPicked"));
    } else {
        // The letter comes from the saved name, not from the text being typed: "palestra uno"
        // gives "P" and a blank name gives "?". After a rename it follows the next time the logo
        // is rebuilt.
        const QString name = m_savedName.trimmed();
        const QString letter = name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
        QLabel* fallback = ui::text(letter, ui::TextStyle::of(18, 700, AppColors::primary()));
        fallback->setAlignment(Qt::AlignCenter);
        fallback->setObjectName(QStringLiteral("gymProfileLogoLetter"));
        auto* avatar = new NetAvatar(m_logoUrl.isEmpty() ? std::nullopt : std::optional<QString>(m_logoUrl), 24, NetImageSize::avatarMd,
                                     editorAlpha(AppColors::primary(), 0.15), fallback);
        avatar->setObjectName(QStringLiteral("gymProfileLogoStored"));
        shown = avatar;
    }
    shown->setFixedSize(px(48), px(48));
    m_logoHolder->addWidget(shown);
    const bool exists = m_pickedLogo || !m_logoUrl.isEmpty();
    m_logoButton->setLabel(AppLang::t(exists ? QStringLiteral("Cambia") : QStringLiteral("Aggiungi")));
}

QWidget* GymProfileEditor::_brandFields() {
    auto* w = new QWidget();
    w->setObjectName(QStringLiteral("gymProfileBrandFields"));
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(10));
    QPointer<GymProfileEditor> self(this);
    // Shared by the name, password and bio fields, since each of them can alter what _canSave()
    // answers.
    const auto changed = [self] {
        if (self) self->refreshState();
    };
    m_name = formField(AppLang::t(QStringLiteral("Nome visibile in Community")), m_savedName);
    m_name->setObjectName(QStringLiteral("gymProfileName"));
    connect(m_name, &QLineEdit::textChanged, this, changed);
    col->addWidget(labelledField(AppLang::t(QStringLiteral("Nome palestra")), m_name));

    // The box is built even though it starts hidden; refreshState() shows it while the name
    // differs from the saved one and hides it again when the old name is typed back.
    m_passwordBox = new QWidget();
    m_passwordBox->setObjectName(QStringLiteral("gymProfilePasswordBox"));
    auto* pw = new QVBoxLayout(m_passwordBox);
    pw->setContentsMargins(0, 0, 0, 0);
    pw->setSpacing(px(6));
    m_password = new PasswordField(PasswordField::Look::plain);
    m_password->setObjectName(QStringLiteral("gymProfilePassword"));
    m_password->setStyleSheet(formFieldStyle());
    m_password->setPlaceholderText(AppLang::t(QStringLiteral("La tua password")));
    connect(m_password, &QLineEdit::textChanged, this, changed);
    pw->addWidget(labelledField(AppLang::t(QStringLiteral("La tua password")), m_password));
    QLabel* note = editorText(AppLang::t(QString::fromUtf8("Il cambio nome richiede conferma — usa la TUA password (non quella dell'owner).")), 12,
                              400, ClientColors::textSecondary());
    note->setObjectName(QStringLiteral("gymProfilePasswordNote"));
    pw->addWidget(note);
    col->addWidget(m_passwordBox);

    m_bio = formTextArea(AppLang::t(QStringLiteral("Descrizione mostrata sul profilo pubblico")), m_savedBio, 3);
    m_bio->setObjectName(QStringLiteral("gymProfileBio"));
    {
        // From three to five lines: the field grows with its text, then scrolls.
        QPlainTextEdit* bio = m_bio;
        // The height that formTextArea gave the field for three lines, frame and margins included,
        // is the base; fit() adds whole lines to it and so needs no margin arithmetic of its own.
        const int threeLines = bio->height();
        const int line = QFontMetrics(bio->document()->defaultFont()).lineSpacing();
        const auto fit = [bio, threeLines, line] {
            // A QPlainTextEdit's document layout reports its height in lines, not pixels, and
            // wrapped lines count too. Empty text gives 1, raised to 3 and so no extra height; 4
            // lines add one line spacing; 9 lines are cut to 5 and add two.
            const int lines = std::clamp(int(std::ceil(bio->document()->documentLayout()->documentSize().height())), 3, 5);
            bio->setFixedHeight(threeLines + (lines - 3) * line);
        };
        // The field itself is the connection's context, so the lambda's bare pointer is not used
        // after the field is destroyed. Listening to the document size rather than the text also
        // catches rewrapping when the width changes.
        connect(m_bio->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, m_bio, fit);
        fit();
    }
    connect(m_bio, &QPlainTextEdit::textChanged, this, changed);
    col->addWidget(labelledField(AppLang::t(QStringLiteral("Bio")), m_bio));
    return w;
}

QWidget* GymProfileEditor::_siteFields() {
    auto* w = new QWidget();
    w->setObjectName(QStringLiteral("gymProfileSiteFields"));
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(12));
    QPointer<GymProfileEditor> self(this);
    m_address = formField(AppLang::t(QString::fromUtf8("Via, città")), m_savedAddress);
    m_address->setObjectName(QStringLiteral("gymProfileAddress"));
    connect(m_address, &QLineEdit::textChanged, this, [self] {
        if (self) self->refreshState();
    });
    col->addWidget(labelledField(AppLang::t(QStringLiteral("Indirizzo")), m_address));
    col->addWidget(_hoursRow());
    return w;
}

// The summary and the button both show m_hours, so refreshHours() runs once the two of them exist.
QWidget* GymProfileEditor::_hoursRow() {
    auto* w = new QWidget();
    w->setObjectName(QStringLiteral("gymProfileHoursRow"));
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(12));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    texts->addWidget(editorText(AppLang::t(QStringLiteral("Orari di apertura")), 14, 600, ClientColors::textPrimary()));
    // At most two lines, cut with an ellipsis.
    m_hoursSummary = new ElidedText(QString(), ui::TextStyle::of(12.5, 400, ClientColors::textSecondary()).font(),
                                    ClientColors::textSecondary(), 2);
    m_hoursSummary->setObjectName(QStringLiteral("gymProfileHoursSummary"));
    texts->addWidget(m_hoursSummary);
    row->addLayout(texts, 1);
    QPointer<GymProfileEditor> self(this);
    m_hoursButton = new AppActionButton(QString(), [self] {
        // A button callback cannot await, so the coroutine is started detached.
        if (self) platform::runDetached(self->_editHours());
    }, AppActionVariant::neutral);
    m_hoursButton->setObjectName(QStringLiteral("gymProfileEditHours"));
    row->addWidget(m_hoursButton, 0, Qt::AlignVCenter);
    refreshHours();
    return w;
}

// The summary shows the edited week, including one not yet saved. The label tells whether there is
// a week to edit or one to add.
void GymProfileEditor::refreshHours() {
    if (!m_hoursSummary) return;
    m_hoursSummary->setText(gpe::hoursSummaryText(m_hours));
    m_hoursButton->setLabel(AppLang::t(m_hours ? QStringLiteral("Modifica") : QStringLiteral("Aggiungi")));
}

// --- derived values ---------------------------------------------------------------------------

bool GymProfileEditor::_nameChanged() const { return m_brand && m_name && m_name->text().trimmed() != m_savedName.trimmed(); }
bool GymProfileEditor::_bioChanged() const { return m_brand && m_bio && m_bio->toPlainText().trimmed() != m_savedBio.trimmed(); }
bool GymProfileEditor::_addressChanged() const {
    return m_site && m_address && m_address->text().trimmed() != m_savedAddress.trimmed();
}
// Compares the text keys of the two weeks, so opening the hours editor and confirming the same
// times leaves Save disabled.
bool GymProfileEditor::_hoursChanged() const { return m_site && gpe::hoursKey(m_hours) != gpe::hoursKey(m_savedHours); }
// The pick and the removal flag are not set together: picking clears the flag and clearing drops
// the pick. _save() relies on this to either upload or delete, not both.
bool GymProfileEditor::_coverChanged() const { return m_brand && (m_pickedCover.has_value() || m_coverRemoved); }
bool GymProfileEditor::_logoChanged() const { return m_brand && m_pickedLogo.has_value(); }
// The order matters: a fresh pick shows first, and the removal flag hides the stored address,
// which is still held in m_coverUrl until the deletion succeeds.
bool GymProfileEditor::_hasCover() const {
    if (m_pickedCover) return true;
    if (m_coverRemoved) return false;
    return !m_coverUrl.isEmpty();
}
bool GymProfileEditor::_dirty() const {
    return _nameChanged() || _bioChanged() || _addressChanged() || _hoursChanged() || _coverChanged() || _logoChanged();
}
// A changed name needs a name that is not blank and a password; the other fields may be emptied
// and still be saved. m_password is used without a check because _brandFields() builds it together
// with the name field, and _nameChanged() is false without that field. Testing m_saving here also
// stops a second save from starting while one runs.
bool GymProfileEditor::_canSave() const {
    if (m_saving || !_dirty()) return false;
    if (_nameChanged() && (m_name->text().trimmed().isEmpty() || m_password->password().isEmpty())) return false;
    return true;
}

// Brings the password box and the Save button in line with the fields. It has to be called after
// any change to the edited values, the saved values or m_saving.
void GymProfileEditor::refreshState() {
    if (m_passwordBox) {
        const bool ask = _nameChanged();
        // isVisibleTo(this) ignores whether the editor itself is on screen. Plain isVisible()
        // would be false before the dialog opens, so the box would look hidden already and would
        // not be hidden by the constructor's call.
        if (m_passwordBox->isVisibleTo(this) != ask) m_passwordBox->setVisible(ask);
    }
    if (m_save) {
        // An empty optional passes no override, while false forces the button off.
        m_save->setEnabledOverride(_canSave() ? std::nullopt : std::optional<bool>(false));
        m_save->setLabel(AppLang::t(m_saving ? QString::fromUtf8("Salvataggio…") : QStringLiteral("Salva")));
    }
}

// The two buttons sit in the dialog box around this editor and are made after it, so they are
// handed in here. The refresh at the end disables Save at once, as nothing has changed yet.
void GymProfileEditor::setActions(AppActionButton* cancel, AppActionButton* save) {
    m_cancel = cancel;
    m_save = save;
    refreshState();
}

// --- pictures and hours -----------------------------------------------------------------------

std::optional<GymProfileEditor::Picked> GymProfileEditor::_pickImage(const QString& title) {
    const std::optional<PickedFile> picked =
        pickAnyFile(title, gym_image_upload::kMaxBytes, QStringLiteral("Immagini (*.jpg *.jpeg *.png *.webp)"),
                    {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("webp")});
    if (!picked) return std::nullopt;
    // Refused here, before any request: too big, unreadable or not a picture.
    if (picked->tooLarge) {
        showError(AppLang::tArgs(QStringLiteral("Errore: {e}"), {{QStringLiteral("e"), QStringLiteral("L'immagine supera i 10 MB")}}));
        return std::nullopt;
    }
    if (picked->error) {
        showError(AppLang::tArgs(QStringLiteral("Errore: {e}"), {{QStringLiteral("e"), *picked->error}}));
        return std::nullopt;
    }
    if (picked->bytes.isEmpty()) return std::nullopt;
    // The extension list above goes by the file's name; this check is given the bytes themselves.
    if (const std::optional<QString> refusal = gymImageRefusal(picked->bytes)) {
        showError(AppLang::tArgs(QStringLiteral("Errore: {e}"), {{QStringLiteral("e"), *refusal}}));
        return std::nullopt;
    }
    // An accepted picture removes the message left by an earlier refusal or failed save.
    showError(std::nullopt);
    return Picked{picked->bytes, picked->name};
}

void GymProfileEditor::_pickCover() {
    if (m_saving) return;
    std::optional<Picked> picked = _pickImage(AppLang::t(QStringLiteral("Copertina")));
    if (!picked) return;
    m_pickedCover = std::move(picked);
    // A new pick cancels a pending removal, so saving uploads the new cover and sends no deletion.
    m_coverRemoved = false;
    refreshCover();
    refreshState();
}

void GymProfileEditor::_pickLogo() {
    if (m_saving) return;
    std::optional<Picked> picked = _pickImage(AppLang::t(QStringLiteral("Logo")));
    if (!picked) return;
    m_pickedLogo = std::move(picked);
    refreshLogo();
    refreshState();
}

// Nothing is sent here; the deletion waits for Save. With a stored cover, clearing drops the pick
// and marks the stored one for removal in the same click. Without one, it just drops the pick and
// the cover counts as unchanged again.
void GymProfileEditor::_clearCover() {
    if (m_saving) return;
    m_pickedCover.reset();
    // Only a stored cover has something to remove.
    if (!m_coverUrl.isEmpty()) m_coverRemoved = true;
    refreshCover();
    refreshState();
}

QCoro::Task<void> GymProfileEditor::_editHours() {
    if (m_saving) co_return;
    QPointer<GymProfileEditor> self(this);
    // The week is kept here and saved with the other fields.
    QCoro::Task<std::optional<GymWeek>> shown = showGymHoursEditor(this, m_hours, [](GymWeek) -> QCoro::Task<void> { co_return; });
    // The dialog can outlive the editor, hence the check of self before any member is touched. No
    // week in the answer leaves the hours as they were, so this path can set or replace a week but
    // not go back to having none.
    const std::optional<GymWeek> week = co_await std::move(shown);
    if (!self || !week) co_return;
    self->m_hours = week;
    self->refreshHours();
    self->refreshState();
}

// --- saving -----------------------------------------------------------------------------------

QCoro::Task<std::optional<QString>> GymProfileEditor::_upload(QString path, QString key, Picked picked) {
    std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    if (!api) throw std::runtime_error("nessuna sessione");
    QCoro::Task<QJsonObject> sent = uploadGymImage(*api, path, picked.bytes, picked.name);
    const QJsonObject reply = co_await std::move(sent);
    const QJsonValue url = reply.value(key);
    // A reply without a string under the given key is not an error here; the caller gets nullopt
    // and stores an empty address.
    if (!url.isString()) co_return std::nullopt;
    // The new picture shows even when its address did not change.
    if (const std::optional<QString> absolute = resolveImageUrl(url.toString())) evictNetImage(*absolute);
    co_return url.toString();
}

// Runs up to three requests in a fixed order and records each success before starting the next. If
// a rename succeeds and the cover upload then fails, m_savedName already holds the new name, so
// the next Save asks for no password and sends the cover alone. After each await self is tested
// before any member is used, since the editor may have been destroyed meanwhile.
QCoro::Task<void> GymProfileEditor::_save() {
    if (!_canSave()) co_return;
    QPointer<GymProfileEditor> self(this);
    setSaving(true);
    // The message of a previous attempt goes away before the new one starts.
    showError(std::nullopt);
    const std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    core::ProviderContainer* container = &m_container;
    try {
        if (!service) throw std::runtime_error("nessuna sessione");
        // 1. The settings that changed, in one call.
        QJsonObject body;
        // Worked out before the request because m_savedHours is set to m_hours afterwards, when
        // _hoursChanged() would answer false. has_value() guards the dereference of m_hours below.
        const bool hoursChanged = _hoursChanged() && m_hours.has_value();
        if (_nameChanged()) {
            // The password travels only with a changed name; a save of the other settings leaves
            // it out of the body.
            body.insert(QStringLiteral("gym_name"), m_name->text().trimmed());
            body.insert(QStringLiteral("password"), m_password->password());
        }
        if (_bioChanged()) body.insert(QStringLiteral("bio"), m_bio->toPlainText().trimmed());
        if (_addressChanged()) body.insert(QStringLiteral("gym_address"), m_address->text().trimmed());
        if (hoursChanged) {
            QJsonArray week;
            for (const GymDayHours& d : *m_hours) week.append(d.toJson());
            body.insert(QStringLiteral("opening_hours"), week);
        }
        // When just a picture changed there is no settings request, and m_onStep is not called for
        // this step.
        if (!body.isEmpty()) {
            QCoro::Task<void> sent = service->updateGymSettings(body);
            body = {};  // the password leaves memory with the body
            co_await std::move(sent);
            if (!self) co_return;
            // Tells the opener that something has been stored, so a later failure followed by
            // closing the dialog is reported as partial and not as unchanged.
            if (m_onStep) m_onStep();
            // The fields are read-only and the hours button is disabled during the save, so these
            // are still the values that were sent. The untrimmed text can be stored because the
            // comparisons trim both sides.
            if (m_name) m_savedName = m_name->text();
            if (m_bio) m_savedBio = m_bio->toPlainText();
            if (m_address) m_savedAddress = m_address->text();
            m_savedHours = m_hours;
            if (m_password) m_password->clearPassword();
            // Other views are told only when the hours changed: the bundle provider is invalidated
            // and the revision counter goes up by one.
            if (hoursChanged) {
                container->invalidate(trainerCorsiBundleProvider);
                container->notifier(gymProfileRevisionProvider).update([](int v) { return v + 1; });
            }
            // The name now equals the saved one, so the password box disappears; Save stays
            // disabled because m_saving is still true.
            refreshState();
        }
        // 2. The cover: the picked one goes up, or the stored one goes.
        if (m_brand && m_pickedCover) {
            // The picked cover is passed as a copy, so the upload does not depend on m_pickedCover
            // while it is suspended.
            QCoro::Task<std::optional<QString>> sent =
                _upload(QStringLiteral("/api/owner/gym-cover-image"), QStringLiteral("cover_image"), *m_pickedCover);
            const std::optional<QString> url = co_await std::move(sent);
            if (!self) co_return;
            if (m_onStep) m_onStep();
            m_coverUrl = url.value_or(QString());
            // Dropping the pick marks this step as done. If the logo then fails, the next Save
            // does not upload the cover again.
            m_pickedCover.reset();
            refreshCover();
        } else if (m_brand && m_coverRemoved) {
            QCoro::Task<void> removed = service->deleteGymCoverImage();
            co_await std::move(removed);
            if (!self) co_return;
            if (m_onStep) m_onStep();
            // The address and the flag are both reset: a leftover flag would keep the cover
            // counted as changed and repeat the deletion on the next Save.
            m_coverUrl.clear();
            m_coverRemoved = false;
            refreshCover();
        }
        // 3. The logo.
        if (m_brand && m_pickedLogo) {
            QCoro::Task<std::optional<QString>> sent = _upload(QStringLiteral("/api/owner/gym-logo"), QStringLiteral("gym_logo"), *m_pickedLogo);
            const std::optional<QString> url = co_await std::move(sent);
            if (!self) co_return;
            m_logoUrl = url.value_or(QString());
            if (m_onStep) m_onStep();
            // Must be reset before refreshLogo(), which prefers a picked file over the stored
            // address.
            m_pickedLogo.reset();
            refreshLogo();
        }
    } catch (...) {
        // The exception is turned into text without touching a member, so this is valid even when
        // the editor is already gone; only what follows needs self.
        const QString why = gpe::errorText(std::current_exception());
        if (!self) co_return;
        // The saving state ends before the message shows, so the user can correct the fields and
        // try again in the same dialog.
        self->setSaving(false);
        self->showError(why);
        co_return;
    }
    if (!self) co_return;
    // Releases the hold on closing before the route is popped. The true passed to pop() is what
    // the opener reads as a complete save.
    setSaving(false);
    m_route.pop(true);
}

// Given nullopt it empties and hides the line; given a text it shows it and scrolls to it. The
// label is not checked for null because the constructor always creates it.
void GymProfileEditor::showError(std::optional<QString> text) {
    m_error = std::move(text);
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
    if (!m_error) return;
    // After the next frame the error line scrolls into view.
    scrollIntoViewSoon(m_errorLabel);
}

// Has to be called in pairs, true and then false on both the success and the failure path, or the
// dialog would remain locked. The flag is set first because refreshState() at the end reads it
// through _canSave() and for the button's label.
void GymProfileEditor::setSaving(bool saving) {
    m_saving = saving;
    // While saving the dialog stays: no close button, a click beside it and Escape do nothing.
    core::holdClose(this, saving);
    showDialogCloseControl(this, !saving);
    // The casts give the list one element type. Fields of a section that was not built are null
    // and are skipped.
    for (QLineEdit* f : {m_name, m_address, static_cast<QLineEdit*>(m_password)})
        if (f) f->setReadOnly(saving);
    if (m_bio) m_bio->setReadOnly(saving);
    for (QWidget* b : {static_cast<QWidget*>(m_coverButton), static_cast<QWidget*>(m_clearCoverButton),
                       static_cast<QWidget*>(m_logoButton), static_cast<QWidget*>(m_hoursButton)})
        if (b) b->setEnabled(!saving);
    if (m_cancel) m_cancel->setEnabledOverride(saving ? std::optional<bool>(false) : std::nullopt);
    refreshState();
}

// Opens the dialog and waits for it to close. The container is kept by pointer, so it must outlive
// the dialog; the profile is copied into the builder.
QCoro::Task<GymProfileEditOutcome> showGymProfileEditor(QWidget* context, core::ProviderContainer& container, bool brand, bool site,
                                                        QJsonObject profile) {
    // Shared because the editor's callback writes it while the dialog is open and this coroutine
    // reads it after the dialog has closed, when the editor may no longer exist.
    auto savedSomething = std::make_shared<bool>(false);
    core::ProviderContainer* ref = &container;
    const std::function<QWidget*(const DialogRoute<bool>&)> build = [ref, brand, site, profile,
                                                                      savedSomething](const DialogRoute<bool>& route) -> QWidget* {
        auto* editor = new GymProfileEditor(*ref, profile, brand, site, [savedSomething] { *savedSomething = true; });
        editor->setRoute(route);
        // Save acts through a QPointer, so a click that arrives after the editor is gone starts
        // nothing.
        QPointer<GymProfileEditor> held(editor);
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.pop(false); }, AppActionVariant::neutral);
        cancel->setObjectName(QStringLiteral("gymProfileCancel"));
        auto* save = new AppActionButton(AppLang::t(QStringLiteral("Salva")), [held] {
            if (held) platform::runDetached(held->_save());
        }, AppActionVariant::primary);
        save->setObjectName(QStringLiteral("gymProfileSave"));
        editor->setActions(cancel, save);
        AppDialogBoxOptions box;
        box.actions = {cancel, save};
        box.maxWidth = 520;
        // The dialog may be dismissed by default; setSaving() suspends that for as long as a save
        // runs.
        box.dismissible = true;
        auto* dialog = new AppDialogBox(AppLang::t(QStringLiteral("Modifica profilo")), editor, box);
        dialog->setObjectName(QStringLiteral("gymProfileEditorDialog"));
        return dialog;
    };
    QCoro::Task<std::optional<bool>> shown = showAppDialogBox<bool>(context, build);
    const std::optional<bool> answer = co_await std::move(shown);
    // Dismissal gives no answer and Cancel gives false; both go on to the flag. If the settings
    // were stored, the cover failed and the user then cancels, the flag is true and the outcome is
    // partial.
    if (answer.value_or(false)) co_return GymProfileEditOutcome::saved;
    co_return *savedSomething ? GymProfileEditOutcome::partial : GymProfileEditOutcome::unchanged;
}
