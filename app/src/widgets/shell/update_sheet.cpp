/*
 * Builds and shows the sheet that offers a newer version. showUpdateAvailableSheet() hands the
 * sheet opener a builder that creates an UpdateSheet whose close callback dismisses the route,
 * then waits until the sheet has gone. Both buttons end in that callback; the download button
 * opens the link first. The drag handle is painted rather than laid out, so the spacing at the top
 * of the column and the numbers in paintEvent() have to match.
 */
#include "widgets/shell/update_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "widgets/app_button.h"
#include "widgets/app_sheets.h"
#include "widgets/external_links.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

QColor sheetBackground() {
    // The light theme is decided first, so an overridden surface colour takes effect only in the
    // dark one, with a near-black as the last choice.
    if (ClientColors::isLight()) return Qt::white;
    if (auto surface = ClientColors::overrideColor(ClientColors::Slot::Surface)) return *surface;
    return QColor::fromRgba(0xFF121212);
}

QLabel* updateLabel(const QString& s, int px, int weight, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(s, parent);
    QFont f = label->font();
    // The size is passed to Qt as plain pixels; no UI scale is applied here.
    f.setPixelSize(px);
    f.setWeight(QFont::Weight(weight));
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    label->setWordWrap(true);
    return label;
}

// The icon tile: accent at 15 % behind the update icon.
class UpdateIconTile : public QWidget {
public:
    explicit UpdateIconTile(QWidget* parent) : QWidget(parent) {
        setFixedSize(42, 42);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // A 22 px glyph centred in the 42 px tile leaves 10 px on each side.
        layout->addWidget(new AppGlyphIcon(AppIcons::update, 22, AppColors::primary(), this), 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = AppColors::primary();
        // Only this copy is made translucent; the glyph on top keeps the full accent colour.
        fill.setAlphaF(0.15);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(rect(), 12, 12);
    }
};

}  // namespace

UpdateSheet::UpdateSheet(UpdateInfo info, std::function<void()> close, QWidget* parent)
    : QWidget(parent), m_info(std::move(info)) {
    setObjectName(QStringLiteral("updateSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 12, 24, 24);
    column->setSpacing(0);
    // The handle covers y 12 to 16. The top margin of 12 plus these 20 start the content at 32,
    // which leaves 16 px under the handle.
    column->addSpacing(4 + 16);  // the drag handle is painted above
    column->addWidget(new UpdateIconTile(this), 0, Qt::AlignLeft);
    column->addSpacing(14);
    column->addWidget(updateLabel(AppLang::t(QStringLiteral("Aggiornamento disponibile")), 18, 700, ClientColors::textPrimary(), this));
    column->addSpacing(6);
    // The constructor's `info` has been moved from by now, so the text reads the member.
    auto* version = updateLabel(AppLang::tArgs(QStringLiteral("È disponibile la versione {v} di Movara."),
                                        {{QStringLiteral("v"), m_info.displayVersion}}),
                         13, 400, ClientColors::textSecondary(), this);
    version->setObjectName(QStringLiteral("updateVersion"));
    column->addWidget(version);
    column->addSpacing(20);
    auto* row = new QHBoxLayout();
    row->setSpacing(10);
    row->addStretch();
    row->addWidget(new AppActionButton(AppLang::t(QStringLiteral("Più tardi")), close, AppActionVariant::neutral, this));
    const QUrl download = m_info.downloadUrl;
    // The button exists only for an https address. QUrl gives the scheme in lower case, so "HTTPS"
    // matches too, while an empty URL has no scheme and leaves just the "later" button.
    if (download.scheme() == QLatin1String("https")) {
        auto* get = new AppActionButton(
            AppLang::t(QStringLiteral("Scarica")),
            [download, close] {
                openExternally(download);
                // Closing comes last, so nothing the lambda captured is needed once the sheet
                // starts to go away.
                close();
            },
            AppActionVariant::primary, this);
        get->setObjectName(QStringLiteral("updateDownload"));
        row->addWidget(get);
    }
    column->addLayout(row);
}

void UpdateSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ClientColors::softInk(QColor::fromRgba(0xFF616161)));
    // Centred on the current width: at 400 px the bar runs from x 180 to 220. A radius of 2 is
    // half its height, which gives round ends.
    p.drawRoundedRect(QRectF((width() - 40) / 2.0, 12, 40, 4), 2, 2);
}

// `info` is taken by value because the coroutine is suspended while the sheet is open; a reference
// could outlive the caller's object.
QCoro::Task<void> showUpdateAvailableSheet(QWidget* context, UpdateInfo info) {
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.shapeRadius = 20;
    // Locals, not temporaries, in the awaited call (GCC 12 destroys
    // temporaries of a co_await expression twice).
    std::function<QWidget*(const DialogRoute<bool>&)> build = [info](const DialogRoute<bool>& route) -> QWidget* {
        // The callback keeps its own copy of the route, since the reference is only a parameter of
        // the builder and the button may be clicked much later.
        return new UpdateSheet(info, [route] { route.dismiss(); });
    };
    const QColor background = sheetBackground();
    QCoro::Task<std::optional<bool>> shown = showAppBottomSheet<bool>(context, std::move(build), background, options);
    // The result is dropped: whichever way the sheet closes, the task simply ends.
    co_await std::move(shown);
}
