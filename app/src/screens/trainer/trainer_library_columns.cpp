/*
 * Builds a titled column whose content can be swapped at run time, and a thin divider line. The
 * constructor lays out the header once; afterwards setCount() and setContent() change the count
 * and body in place. The column's layout takes the trailing view and the content as children, so
 * they are destroyed with the column.
 */
#include "screens/trainer/trainer_library_columns.h"

#include "config/app_border.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

LibraryDesktopColumn::LibraryDesktopColumn(Options options, QWidget* content, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("libraryDesktopColumn"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, px(18), 0, px(18));
    column->setSpacing(px(12));
    auto* header = new QHBoxLayout;
    header->setContentsMargins(px(20), 0, px(20), 0);
    header->setSpacing(px(8));
    header->addWidget(new AppGlyphIcon(options.icon, px(14), options.iconColor, this));
    m_title = ui::text(options.title, ui::TextStyle::of(13, 600, ClientColors::textPrimary()), this);
    m_title->setObjectName(QStringLiteral("libraryColumnTitle"));
    header->addWidget(m_title);
    m_count = ui::text(QString(), ui::TextStyle::of(12, 700, ClientColors::textSecondary()), this);
    m_count->setObjectName(QStringLiteral("libraryColumnCount"));
    header->addWidget(m_count);
    header->addStretch(1);
    if (options.trailing) header->addWidget(options.trailing);
    if (options.onHide) {
        header->addSpacing(px(8));
        auto* hide = new SideCollapseButton(options.onHide, AppLang::t(QStringLiteral("Nascondi")), this);
        hide->setObjectName(QStringLiteral("libraryColumnHide"));
        header->addWidget(hide);
    }
    column->addLayout(header);
    // Has to follow the creation of m_count, and hides the label when the options carry no count.
    setCount(options.count);
    m_content = content;
    if (content) column->addWidget(content, 1);
}

// Zero is a real count and shows as "0"; only an absent value hides the label.
void LibraryDesktopColumn::setCount(std::optional<int> count) {
    m_count->setVisible(count.has_value());
    if (count) m_count->setText(QString::number(*count));
}

// Takes over the new widget and disposes of the old one, so the two must be different widgets.
// Null leaves the column with its header only.
void LibraryDesktopColumn::setContent(QWidget* content) {
    if (m_content) {
        // Out of the column at once (not only when it is deleted).
        m_content->hide();
        layout()->removeWidget(m_content);
        // Deletion waits for the event loop, so content may be replaced from within one of its own
        // signal handlers.
        m_content->deleteLater();
    }
    m_content = content;
    // The cast relies on the constructor having installed a QVBoxLayout; the stretch gives the
    // content all the height below the header.
    if (content) static_cast<QVBoxLayout*>(layout())->addWidget(content, 1);
}

CrispDivider::CrispDivider(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("libraryCrispDivider"));
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CrispDivider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    // At the fixed height of 1 the top works out as 0.5 - 0.5 = 0. With antialiasing off, the line
    // isn't blended across neighbouring pixels.
    p.fillRect(QRectF(0, height() / 2.0 - 0.5, width(), 1), AppBorder::strong());
}
