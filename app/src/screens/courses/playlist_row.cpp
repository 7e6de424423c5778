/*
 * Draws one music link of a form as a row and reports the user's edits to it. The link's own data
 * decides between two layouts: an uploaded audio file gets a read-only name with a badge, and any
 * other link gets title and address fields plus a pill that switches the service. Keystrokes in
 * the fields and taps on that pill meet in change(), which stores an updated copy of the link
 * before handing it to the onChange callback.
 */
#include "screens/courses/playlist_row.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "screens/courses/course_form_controls.h"
#include "utils/course_music.h"
#include "widgets/calendar_paint.h"
#include "widgets/elided_label.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const QColor kSpotifyGreen = QColor(0xFF1DB954);
const QColor kYoutubeRed = QColor(0xFFFF0000);

// Any type other than exactly "spotify" counts as YouTube, an empty one included. serviceName()
// makes the same test, so colour and label agree.
QColor serviceColor(const QString& type) { return type == QLatin1String("spotify") ? kSpotifyGreen : kYoutubeRed; }
QString serviceName(const QString& type) { return type == QLatin1String("spotify") ? QStringLiteral("Spotify") : QStringLiteral("YouTube"); }

QWidget* playlistDot(const QColor& color) { return ui::dot(8, color); }

}  // namespace

PlaylistRow::PlaylistRow(QJsonObject link, std::function<void(const QJsonObject&)> onChange, std::function<void()> onRemove, QWidget* parent)
    : QWidget(parent), m_link(std::move(link)), m_onChange(std::move(onChange)), m_onRemove(std::move(onRemove)) {
    setObjectName(QStringLiteral("playlistRow"));
    auto* column = new QVBoxLayout(this);
    ui::padding(column, 10, 8, 6, 8);
    ui::spacing(column, 6);
    auto* remove = new CoursePill(QString::fromUtf8("✕"), false, [this] {
        if (m_onRemove) {
            // The callback may destroy this row and m_onRemove with it, so a local copy is what
            // runs. Nothing after the call may touch the row.
            const auto removeNow = m_onRemove;  // the form rebuilds its rows
            removeNow();
        }
    }, CoursePill::Look::action, this);
    remove->setObjectName(QStringLiteral("playlistRemove"));
    remove->setTint(ClientColors::textSecondary());
    remove->setToolTip(AppLang::t(QStringLiteral("Rimuovi")));
    FormFieldLook look;
    look.padY = 7;
    look.fontPx = 13;
    // This branch returns early, so m_title, m_url and m_service stay null for audio. Callers of
    // titleField(), urlField() or serviceLabel() have to allow for that.
    if (isAudio()) {
        auto* name = new ElidedLabel(shownName(), this);
        ui::TextStyle::of(13, 700, ClientColors::textPrimary()).apply(name);
        name->setFullText(shownName());
        name->setObjectName(QStringLiteral("playlistAudioName"));
        // The Ignored policy lets the layout make the label narrower than its text; a long file
        // name is then elided instead of widening the row.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        name->setToolTip(shownName());
        auto* badge = new CoursePill(QStringLiteral("MP3"), false, {}, CoursePill::Look::action, this);
        badge->setObjectName(QStringLiteral("playlistBadge"));
        auto* note = new AppGlyphIcon(AppIcons::play, 14, AppColors::primary(), this);
        column->addLayout(ui::hbox({playlistDot(AppColors::primary()), ui::gap(8), note, ui::gap(6), name, ui::gap(8), badge, ui::gap(4), remove}));
        return;
    }
    const QString type = course_music::linkType(m_link);
    m_title = formField(AppLang::t(QStringLiteral("Titolo playlist")), m_link.value(QLatin1StringView("title")).toString(), look);
    m_title->setObjectName(QStringLiteral("playlistTitle"));
    m_title->setParent(this);
    m_url = formField(QStringLiteral("URL"), m_link.value(QLatin1StringView("url")).toString(), look);
    m_url->setObjectName(QStringLiteral("playlistUrl"));
    m_url->setParent(this);
    m_service = new CoursePill(serviceName(type), false, [this] {
        // The next service is computed from the current m_link, not from the type read at
        // construction, so a second tap starts from the result of the first.
        const QString next = course_music::switchedService(m_link);
        m_service->setLabel(serviceName(next));
        m_service->setTint(serviceColor(next));
        change(QStringLiteral("type"), next);
    }, CoursePill::Look::action, this);
    m_service->setObjectName(QStringLiteral("playlistService"));
    m_service->setTint(serviceColor(type));
    m_service->setToolTip(AppLang::t(QStringLiteral("Cambia servizio")));
    // textEdited fires for user typing but not for setText(), so filling a field from code does
    // not reach change().
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString& text) { change(QStringLiteral("title"), text); });
    connect(m_url, &QLineEdit::textEdited, this, [this](const QString& text) { change(QStringLiteral("url"), text); });
    column->addLayout(ui::hbox({playlistDot(serviceColor(type)), ui::gap(8), m_title, ui::gap(8), m_service, ui::gap(4), remove}));
    column->addWidget(m_url);
}

bool PlaylistRow::isAudio() const { return course_music::isUploadedAudio(m_link); }

QString PlaylistRow::shownName() const { return course_music::audioRowName(m_link); }

// m_link is replaced before the callback runs, so link() already returns the new value inside
// onChange. Without a callback the edit stays in the row.
void PlaylistRow::change(const QString& key, const QString& value) {
    m_link = course_music::withKey(m_link, key, value);
    if (m_onChange) m_onChange(m_link);
}

void PlaylistRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF box = calendar_paint::beginLogical(p, *this);
    paintCourseBox(p, box, 12, ClientColors::surface(), ClientColors::fg(0.10));
}
