/*
 * Builds a member's avatar from a name and an optional photo: the initial is painted on a scaled
 * square, and that same kind of square backs up the network image. The choice between the two is
 * made once, in the constructor, so a changed name or photo needs a new widget.
 */
#include "widgets/desk/desk_avatar.h"

#include "config/app_colors.h"
#include "config/window_metrics.h"
#include "models/desk_member.h"
#include "widgets/network_image.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

class DeskInitialSquare : public QWidget {
public:
    DeskInitialSquare(const QString& initial, double size, QWidget* parent) : QWidget(parent), m_initial(initial), m_size(size) {
        setObjectName(QStringLiteral("deskAvatarInitial"));
        setFixedSize(px(size), px(size));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = rect();
        QLinearGradient fill(box.topLeft(), box.bottomRight());
        QColor end = AppColors::primary();
        end.setAlphaF(0.6f);
        fill.setColorAt(0, AppColors::primary());
        fill.setColorAt(1, end);
        QPainterPath path;
        path.addRoundedRect(box, px(m_size * 0.28), px(m_size * 0.28));
        p.fillPath(path, fill);
        QFont f = font();
        // A font's pixel size must be above zero, hence the floor of 1 for tiny squares. At size
        // 50 and scale 1 the letter is 20 px high and the corner radius is 14 px.
        f.setPixelSize(std::max(1, px(m_size * 0.4)));
        f.setWeight(QFont::Black);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter, m_initial);
    }

private:
    QString m_initial;
    double m_size;
};

}  // namespace

QWidget* DeskAvatar::initialSquare(const QString& name, double size, QWidget* parent) {
    return new DeskInitialSquare(desk_member::initialOf(name), size, parent);
}

DeskAvatar::DeskAvatar(const QString& name, double size, const std::optional<QString>& photo, QWidget* parent)
    : QWidget(parent), m_initial(desk_member::initialOf(name)), m_hasPhoto(desk_member::hasPhotoText(photo)) {
    setObjectName(QStringLiteral("deskAvatar"));
    setFixedSize(px(size), px(size));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!m_hasPhoto) {
        // No parent is passed because the layout reparents the square to this widget.
        layout->addWidget(initialSquare(name, size));
        return;
    }
    NetImageOptions options;
    options.url = photo;
    options.size = NetImageSize::avatarSm;
    options.radius = size * 0.28;
    options.fit = NetImageFit::cover;
    // Two squares are built, one for each argument, since a single widget cannot be shown in two
    // places.
    layout->addWidget(new NetImage(options, nullptr, initialSquare(name, size), initialSquare(name, size)));
}
