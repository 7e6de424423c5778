// What the phone hand-off keeps of a completing reply, for the three setups
// of the desk: the registration photo as sent, the certificate photo only
// as a JPEG or PNG (waiting on while "uploaded" has no data yet), the
// signature only as an image that decodes.

#include "widgets/client_record/phone_handoff.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace phone_handoff_test {

QString imageDataUrl(const char* format, const char* mime) {
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return QStringLiteral("data:") + QLatin1String(mime) + QStringLiteral(";base64,") + QString::fromLatin1(bytes.toBase64());
}

using Kind = PhoneHandoffResult::Kind;

TEST(PhoneHandoffJudge, EachSpecKeepsOnlyWhatItAccepts) {
    const QString png = imageDataUrl("PNG", "image/png");
    const QString jpeg = imageDataUrl("JPG", "image/jpeg");
    const QString textAsJpeg = QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(QByteArray("testo").toBase64());
    const PhoneHandoffSetup photo = photoHandoffSetup(nullptr);
    const PhoneHandoffSetup cert = certificatePhotoHandoffSetup(nullptr);
    const PhoneHandoffSetup signing = signingHandoffSetup(nullptr, QStringLiteral("Anna"), QStringLiteral("Testo"));
    struct Case {
        const char* what;
        const PhoneHandoffSetup* setup;
        QJsonValue data;
        std::optional<Kind> kind;  // nullopt: not done, ask again
    };
    const QList<Case> cases{
        {"photo as sent", &photo, jpeg, Kind::data},
        {"photo: the caller judges the bytes", &photo, textAsJpeg, Kind::data},
        {"photo without data says so", &photo, QJsonValue(), Kind::empty},
        {"certificate JPEG", &cert, jpeg, Kind::data},
        {"certificate PNG", &cert, png, Kind::data},
        {"certificate bytes that are not an image", &cert, textAsJpeg, Kind::unreadable},
        {"certificate photo as a number", &cert, 42, Kind::unreadable},
        {"certificate: uploaded without data waits on", &cert, QJsonValue(), std::nullopt},
        {"certificate: blank data waits on", &cert, QStringLiteral("  "), std::nullopt},
        {"signature PNG", &signing, png, Kind::data},
        {"signature that does not decode", &signing, textAsJpeg, Kind::unreadable},
        {"signature missing", &signing, QJsonValue(), Kind::empty},
    };
    for (const Case& c : cases) {
        QJsonObject reply{{"status", c.setup->doneStatus}};
        if (!c.data.isUndefined()) reply.insert(c.setup->dataKey, c.data);
        const std::optional<PhoneHandoffResult> r = PhoneHandoffView::judge(reply, *c.setup);
        ASSERT_EQ(r.has_value(), c.kind.has_value()) << c.what;
        if (!r) continue;
        EXPECT_EQ(r->kind, *c.kind) << c.what;
        if (r->kind == Kind::data) EXPECT_EQ(r->data, c.data.toString()) << c.what;
        else EXPECT_TRUE(r->data.isEmpty()) << c.what;
    }
    // The certificate says its refusal in the dialog; the others close with it.
    EXPECT_EQ(cert.refusedTitle, QStringLiteral("Foto non valida"));
    EXPECT_TRUE(signing.refusedTitle.isEmpty());
    EXPECT_EQ(cert.giveUpMs, 10 * 60 * 1000);
    EXPECT_EQ(photo.giveUpMs, 0);
}

}  // namespace phone_handoff_test
