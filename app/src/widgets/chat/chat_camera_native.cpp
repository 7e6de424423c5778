/*
 * Shows the live camera picture and answers its route with one value: JPEG bytes, a failure
 * marker, or nothing when closed. The first show queues the search for a camera, which ends in an
 * open camera with its shutter, the panel that offers a file, or the failure marker. Frames from
 * the backend replace the stored one and repaint the page. The coroutine at the end presents the
 * page, waits for that value and turns it into bytes, none or an exception.
 */
#include "widgets/chat/chat_camera_native.h"

#include "config/app_colors.h"
#include "config/window_metrics.h"
#include "core/router.h"
#include "l10n/app_lang.h"
#include "platform/camera_backend.h"
#include "widgets/app_anim.h"
#include "widgets/app_routes.h"
#include "widgets/chat_parts.h"
#include "widgets/chat_sheet_parts.h"
#include "widgets/file_pickers.h"

#include <QBoxLayout>
#include <QBuffer>
#include <QLabel>
#include <QPainter>

namespace {

// What a closed camera page answers: the picture, or that the camera failed.
const QString kCameraFailed = QStringLiteral("__camera_failed__");

class ShutterButton : public ChatTapBox {
public:
    explicit ShutterButton(std::function<void()> onTap) : ChatTapBox(std::move(onTap)) {
        setObjectName(QStringLiteral("chatCameraShutter"));
        setFixedSize(px(72), px(72));
        setCursor(Qt::PointingHandCursor);
        setToolTip(AppLang::t(QStringLiteral("Scatta")));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Seen at 72 px, the pen of 4 is centred 3 from the edge and covers 1 to 5; the disc
        // begins at 10, which leaves a dark ring of 5 between them.
        p.setPen(QPen(Qt::white, pxF(4)));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(rect()).adjusted(pxF(3), pxF(3), -pxF(3), -pxF(3)));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(rect()).adjusted(pxF(10), pxF(10), -pxF(10), -pxF(10)));
    }
};

}  // namespace

ChatCameraPage::ChatCameraPage(QWidget* parent) : QWidget(parent), m_backend(platform::createCameraBackend()) {
    setObjectName(QStringLiteral("chatCamera"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    // The backend may be null; start() then finds no cameras and shows the panel.
    if (m_backend)
        connect(m_backend.get(), &platform::CameraBackend::frameReady, this, [this](const QImage& frame) {
            m_frame = frame;
            update();
        });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(8), px(8), px(8), px(24));
    auto* top = new QHBoxLayout();
    // The local variable hides the method's name, hence this->. The method called is the page's
    // own close(), which pops the route, not QWidget::close().
    auto* close = new ChatTapBox([this] { this->close(); });
    close->setObjectName(QStringLiteral("chatCameraClose"));
    close->setFixedSize(px(40), px(40));
    close->setCursor(Qt::PointingHandCursor);
    auto* cl = new QHBoxLayout(close);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->addWidget(new ChatIcon(QStringLiteral("x-lg"), 20, Qt::white), 0, Qt::AlignCenter);
    top->addWidget(close);
    top->addStretch(1);
    column->addLayout(top);
    column->addStretch(1);
    auto* panel = new QWidget();
    panel->setObjectName(QStringLiteral("chatCameraNone"));
    auto* pl = new QVBoxLayout(panel);
    pl->setSpacing(px(14));
    pl->addWidget(new ChatIcon(QStringLiteral("camera"), 56, QColor(255, 255, 255, 190)), 0, Qt::AlignHCenter);
    auto* text = new QLabel(AppLang::t(QStringLiteral("Nessuna fotocamera trovata su questo computer")));
    text->setObjectName(QStringLiteral("chatCameraNoneText"));
    text->setFont(chat_look::font(15));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    QPalette tp = text->palette();
    tp.setColor(QPalette::WindowText, QColor(255, 255, 255, 210));
    text->setPalette(tp);
    pl->addWidget(text);
    auto* pick = new chat_sheet::FilledButton(AppLang::t(QStringLiteral("Scegli un'immagine")), [this] { pickFile(); });
    pick->setObjectName(QStringLiteral("chatCameraPick"));
    pick->setFixedWidth(px(240));
    pl->addWidget(pick, 0, Qt::AlignHCenter);
    panel->hide();
    m_noCameraPanel = panel;
    column->addWidget(panel, 0, Qt::AlignCenter);
    column->addStretch(1);
    m_shutter = new ShutterButton([this] { shoot(); });
    m_shutter->hide();
    column->addWidget(m_shutter, 0, Qt::AlignHCenter);
}

ChatCameraPage::~ChatCameraPage() {
    // shoot() clears m_open after closing the camera, so it is not closed twice; the failure path
    // of shoot() leaves the closing to this destructor.
    if (m_backend && m_open) m_backend->close();
}

void ChatCameraPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A page can be shown more than once, but the camera is looked for once. The call is queued
    // because start() may pop the route, which should not happen inside the show event.
    if (!m_started) {
        m_started = true;
        QPointer<ChatCameraPage> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self) self->start();
            },
            Qt::QueuedConnection);
    }
}

void ChatCameraPage::start() {
    const QList<platform::CameraInfo> cams = m_backend ? m_backend->cameras() : QList<platform::CameraInfo>();
    if (cams.isEmpty()) {
        m_noCamera = true;
        m_noCameraPanel->show();
        return;
    }
    // Takes the first camera that does not face front: with front, rear the index is 1. When all
    // face front it stays 0.
    int index = 0;
    for (int i = 0; i < cams.size(); ++i)
        if (!cams.at(i).front) {
            index = i;
            break;
        }
    m_open = m_backend->open(index);
    if (!m_open) {
        popRoute(this, QVariant(kCameraFailed));
        return;
    }
    m_shutter->show();
}

QByteArray ChatCameraPage::shrunkForChat(const QByteArray& bytes) {
    QImage image = QImage::fromData(bytes);
    // Empty bytes mean an unreadable picture, and the callers test for that.
    if (image.isNull()) return {};
    // Only ever shrinks: 2400 x 1800 becomes 1200 x 900, while a picture 600 wide keeps its size.
    if (image.width() > kMaxWidth) image = image.scaledToWidth(kMaxWidth, Qt::SmoothTransformation);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no alpha channel, so the image is first brought to a format without one.
    image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", kQuality);
    return out;
}

void ChatCameraPage::shoot() {
    // m_open also vouches for a backend that is not null.
    if (!m_open) return;
    const QByteArray photo = shrunkForChat(m_backend->capturePhoto());
    if (photo.isEmpty()) {
        popRoute(this, QVariant(kCameraFailed));
        return;
    }
    m_backend->close();
    // Stops a second shot and keeps the last frame from being painted while the page goes away.
    m_open = false;
    popRoute(this, QVariant(photo));
}

void ChatCameraPage::pickFile() {
    const std::optional<PickedMedia> picked = pickImageCompat(kQuality, kMaxWidth);
    // A cancelled choice or an unreadable file leaves the page up for another try, whereas a
    // failed shot ends it.
    if (!picked || picked->bytes.isEmpty()) return;
    // The picker already gets the same limits; this pass makes the answer a JPEG whatever the file
    // was.
    const QByteArray photo = shrunkForChat(picked->bytes);
    if (photo.isEmpty()) return;
    popRoute(this, QVariant(photo));
}

void ChatCameraPage::close() { popRoute(this); }

void ChatCameraPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (m_frame.isNull() || !m_open) return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Fits the whole frame in and centres it: 1600 x 1200 in a page of 1000 x 1000 is drawn at
    // 1000 x 750 with 125 of black above and below.
    const QSizeF shown = QSizeF(m_frame.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    p.drawImage(QRectF((width() - shown.width()) / 2, (height() - shown.height()) / 2, shown.width(), shown.height()), m_frame);
}

QCoro::Task<std::optional<QByteArray>> capturePhotoForChat(QWidget* context) {
    core::Navigator* navigator = rootNavigator();
    // The context serves only to find a navigator when there is no root one, so it may be null.
    if (!navigator && context) navigator = core::Navigator::of(context);
    auto* page = new ChatCameraPage();
    const std::optional<QVariant> value = co_await presentRoute(navigator, AppAnim::fadePageRoute(page));
    if (!value || !value->isValid()) co_return std::nullopt;
    // The type is tested before the text because a byte array also converts to a string. The
    // exception reaches the caller when it awaits the task.
    if (value->typeId() == QMetaType::QString && value->toString() == kCameraFailed)
        throw ChatCameraError("the camera could not be opened");
    if (value->typeId() != QMetaType::QByteArray) co_return std::nullopt;
    co_return value->toByteArray();
}
