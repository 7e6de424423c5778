// The desk's documents on the fake backend: medical certificates in every
// state (upload, approval or refusal, expiry, deletion, the file itself,
// signed-in only), the members' documents list, the waiver text and the
// signed waivers with their drawn signatures, and the phone's signing and
// photo sessions.
#include "support/fake_desk_demo.h"

#include "core/wall_clock.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDate>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <memory>

namespace fake::desk_demo {

// Gives JSON null for a member without a certificate, which an empty approval string stands for.
// index is the member's one-based place in the gym's list, and memberOfCertificate relies on it to
// find the member again.
QJsonValue certificateOf(const Desk& desk, const WorldMember& m, int index) {
    const QString id = m.id;
    const QString approval = m.certificate;
    if (approval.isEmpty()) return QJsonValue();
    const QString state = certState(desk, m);
    // Review progress travels in approval_status, so a state of "pending" or "missing" is reported
    // here as "valid" and other states pass unchanged. The next check is strict: a pending
    // certificate that expires today still counts as valid, one that expired yesterday does not.
    QString status = state == QLatin1String("pending") || state == QLatin1String("missing") ? QStringLiteral("valid") : state;
    // A certificate awaiting review can already be out of date.
    if (approval == QLatin1String("pending") && m.certificateExpiry < core::currentDate()) status = QStringLiteral("expired");
    // The name kept by an upload wins. A seeded name depends on the place: 7 % 5 is 2, so place 7
    // gets ".jpg", while place 6 gets ".pdf".
    const QString fileName = desk.certFileName.value(
        id, QString(QStringLiteral("certificato_medico_") + fullName(m).toLower().replace(' ', '_') + (index % 5 == 2 ? QStringLiteral(".jpg") : QStringLiteral(".pdf"))));
    // The member at place 3 gets the id 4003, which memberOfCertificate turns back into 3. Place 4
    // has the outside address only until an upload fills certFile; from then on its file comes
    // from the backend route too.
    QJsonObject cert{{"id", 4000 + index},
                     {"approval_status", approval},
                     {"status", status},
                     {"filename", fileName},
                     {"expiration_date", m.certificateExpiry.toString(Qt::ISODate)},
                     {"kind", "non_agonistico"},
                     // One certificate lives at an outside https address; the rest on the backend.
                     {"file_url", index == 4 && !desk.certFile.contains(id)
                                      ? QString(QStringLiteral("https://files.movara.it/certificati/") + id + QStringLiteral(".pdf"))
                                      : QString(QStringLiteral("/uploads/certificates/") + id)}};
    // The default text serves refusals that have no entry in certReason; one made through the
    // reject route shows the reason stored there.
    if (approval == QLatin1String("rejected"))
        cert.insert("rejection_reason", desk.certReason.value(id, u8("Il certificato non riporta il timbro del medico")));
    return cert;
}

// A one-page PDF the certificates route serves for a seeded certificate.
QByteArray certificatePdf(const QString& name) {
    const QString text = QStringLiteral("Certificato medico non agonistico - ") + name;
    // The text becomes Latin-1 before it is measured, so stream.size() below counts the bytes
    // really written, as /Length requires.
    const QByteArray stream = "BT /F1 14 Tf 60 760 Td (" + text.toLatin1() + ") Tj ET";
    QByteArray pdf = "%PDF-1.4\n";
    QList<int> offsets;
    // The order of this list is the numbering: the loop writes entry i as object i + 1, and
    // references such as "4 0 R" (the content) and "5 0 R" (the font) depend on it. An object put
    // in the middle means renumbering them.
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    for (int i = 0; i < objects.size(); ++i) {
        // The offset is taken before the object is appended, because the table must point at the
        // first byte of "1 0 obj". The header is 9 bytes long, so the first offset is 9.
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    // Taken before the table is written: startxref must give the byte where the word "xref"
    // begins.
    const int xref = pdf.size();
    // Five objects and the free entry 0 make a count of 6, the same number as /Size in the
    // trailer. The format wants entries of exactly 20 bytes, hence the ten-digit padding and the
    // space before each line end.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (int o : offsets) pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) +
           "\n%%EOF\n";
    return pdf;
}

// A signature drawn on a pad: a PNG of a few strokes, different per member.
QByteArray drawnSignature(int index, bool second) {
    // A new QImage holds undefined pixels, so it is filled with transparency before anything is
    // drawn.
    QImage image(360, 120, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1B, 0x2A, 0x4A), 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path(QPointF(24, 80));
    for (int i = 0; i < 7; ++i) {
        const double x = 40 + i * 44;
        // The strokes follow from index and i alone, so drawing again for the same member repeats
        // the signature. For index 3 and i 2, x is 128 and the control points lie at heights 20 +
        // 47 % 40 = 27 and 110 - 37 % 30 = 103; the curve ends at (152, 70), or (152, 50) for the
        // second signature.
        path.cubicTo(QPointF(x - 10, 20 + (index * 7 + i * 13) % 40), QPointF(x + 10, 110 - (index * 5 + i * 11) % 30),
                     QPointF(x + 24, 60 + (second ? -10 : 10)));
    }
    p.drawPath(path);
    p.drawLine(QPointF(30, 100), QPointF(330, 100 - (second ? 8 : 0)));
    // Painting has to be finished before the image is encoded below.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Builds one row for each listed member, with null for a certificate or waiver the member does not
// have, so both keys are present in every row.
QJsonArray membersWithDocuments(const Desk& desk) {
    QJsonArray out;
    for (const WorldMember* member : desk.listed()) {
        const WorldMember& m = *member;
        // The number comes from placeOf and not from a loop counter, since the certificate and
        // waiver routes look it up in the gym's whole member list.
        const int index = desk.placeOf(m);
        QJsonObject row{{"id", m.id}, {"name", fullName(m)}, {"username", usernameOf(m)},
                        {"medical_certificate", certificateOf(desk, m, index)}};
        // The signing date follows from the place: for place 2 it is day(-44). The single waiver's
        // route repeats this formula, and the two must change together or the list and the waiver
        // will disagree.
        row.insert("waiver", m.waiverSigned ? QJsonValue(QJsonObject{{"id", QStringLiteral("w-%1").arg(index)},
                                                                     {"signed_at", QString(day(-30 - index * 7) + QStringLiteral("T09:40:00Z"))},
                                                                     {"has_signature_vessatorie", m.waiverSecondSignature}})
                                            : QJsonValue());
        out.append(row);
    }
    return out;
}

// What the phone's capture page uploads: a portrait JPEG as a data URL.
QString phonePhotoData() {
    QImage image(480, 640, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient wall(0, 0, 0, 640);
    wall.setColorAt(0, QColor(0xD9, 0xDE, 0xE6));
    wall.setColorAt(1, QColor(0xB8, 0xC0, 0xCC));
    p.fillRect(image.rect(), wall);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3B, 0x4A, 0x5E));
    p.drawEllipse(QPointF(240, 250), 95, 110);
    // The shoulders reach down to y 690 on an image 640 high, so their lower rounded corners are
    // cut off by the edge.
    p.drawRoundedRect(QRectF(90, 390, 300, 300), 140, 140);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 82);
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(bytes.toBase64());
}

// Both the template route and the signed waivers serve this text, so a change here shows in both.
const char* const kWaiverText =
    "Il sottoscritto dichiara di essere in buono stato di salute e di esonerare la palestra da ogni responsabilità "
    "per danni derivanti da un uso improprio delle attrezzature. Dichiara inoltre di aver letto il regolamento "
    "interno e l'informativa sul trattamento dei dati personali.";

// The desk member whose certificate has the id (4000 + its place in the gym's list).
WorldMember* memberOfCertificate(Desk& desk, const QString& certificateId) {
    // Text that is not a number converts to 0 and gives -4000, which the range check below turns
    // away. The id 4001 gives 1, the first member.
    const int index = certificateId.toInt() - 4000;
    if (index < 1 || index > desk.world->members.size()) return nullptr;
    // The member is fetched by id through memberToChange, as in the other routes that modify one,
    // because the caller writes to the result.
    return desk.memberToChange(desk.world->members.at(index - 1).id);
}

// Registers the routes. The handlers hold desks by value, as they run after this function has
// returned, and pick the desk for each call with desks->of(call).
void addDocumentRoutes(FakeGym& gym, const DesksPtr& desks) {
    gym.route("POST", "/api/staff/upload-certificate/:id", [desks](const GymCall& call) {
        Desk& desk = desks->of(call);
        const QString id = call.param("id");
        WorldMember* member = desk.memberToChange(id);
        if (!member) return Reply::detail(404, QStringLiteral("Membro non trovato"));
        const QJsonObject body = call.request.jsonObject();
        const QString data = body.value("file_data").toString();
        // Only a data URL is accepted: the bytes are decoded from what follows the first comma.
        // Bare base64 or a missing field leaves them empty and is answered with 400.
        const qsizetype comma = data.indexOf(QLatin1Char(','));
        const QByteArray bytes = data.startsWith(QLatin1String("data:")) && comma > 0 ? QByteArray::fromBase64(data.mid(comma + 1).toLatin1())
                                                                                       : QByteArray();
        if (bytes.isEmpty()) return Reply::detail(400, QStringLiteral("File del certificato mancante o non leggibile"));
        // Reached only with readable bytes, so a refused upload leaves the earlier certificate as
        // it was. A new file always goes back to review, even when it replaces an approved one.
        member->certificate = QStringLiteral("pending");
        member->certificateExpiry = QDate::fromString(body.value("expiration_date").toString(day(365)), Qt::ISODate);
        desk.certFileName.insert(id, body.value("filename").toString());
        desk.certFile.insert(id, bytes);
        return ok({{"filename", body.value("filename")}, {"approval_status", "pending"}});
    });
    // Shared by approval and refusal. The id here is the certificate's (4000 + place), not the
    // member's as in the upload, expiry and deletion routes.
    const auto decide = [desks](const GymCall& call, const QString& approval) {
        Desk& desk = desks->of(call);
        WorldMember* m = memberOfCertificate(desk, call.param("id"));
        if (!m || m->certificate.isEmpty()) return Reply::detail(404, QStringLiteral("Certificato non trovato"));
        m->certificate = approval;
        // An old reason stays stored after a later approval, but certificateOf shows it only while
        // the certificate is rejected.
        if (approval == QLatin1String("rejected")) desk.certReason.insert(m->id, call.request.jsonObject().value("reason").toString());
        return Reply::empty(204);
    };
    gym.route("POST", "/api/staff/approve-certificate/:id", [decide](const GymCall& call) { return decide(call, "approved"); });
    gym.route("POST", "/api/staff/reject-certificate/:id", [decide](const GymCall& call) { return decide(call, "rejected"); });
    // Expiry and deletion are keyed by the client.
    gym.route("PUT", "/api/staff/update-certificate/:id", [desks](const GymCall& call) {
        Desk& desk = desks->of(call);
        const QString id = call.param("id");
        WorldMember* m = desk.memberToChange(id);
        if (!m || m->certificate.isEmpty()) return Reply::detail(404, QStringLiteral("Certificato non trovato"));
        const QString date = call.request.jsonObject().value("expiration_date").toString();
        // Checked before the assignment, so a bad date leaves the stored expiry alone. The
        // approval does not change with the expiry.
        if (!QDate::fromString(date, Qt::ISODate).isValid()) return Reply::detail(400, QStringLiteral("Data di scadenza non valida"));
        m->certificateExpiry = QDate::fromString(date, Qt::ISODate);
        return ok({{"expiration_date", date}});
    });
    gym.route("DELETE", "/api/staff/delete-certificate/:id", [desks](const GymCall& call) {
        Desk& desk = desks->of(call);
        const QString id = call.param("id");
        WorldMember* m = desk.memberToChange(id);
        if (!m || m->certificate.isEmpty()) return Reply::detail(404, QStringLiteral("Certificato non trovato"));
        // The empty approval string is the deletion itself: the other routes test it to answer
        // 404. The stored bytes and name go too, so they cannot be taken for those of a later
        // certificate.
        m->certificate.clear();
        desk.certFile.remove(id);
        desk.certFileName.remove(id);
        return Reply::empty(204);
    });
    // The certificate's file: health data, for a signed-in desk only (401 without the token), never cached.
    gym.route("GET", "/uploads/certificates/:id", [desks](const GymCall& call) {
        Desk& desk = desks->of(call);
        const QString id = call.param("id");
        const WorldMember* m = desk.seed(id);
        if (!m || m->certificate.isEmpty()) return Reply::detail(404, QStringLiteral("Certificato non trovato"));
        if (desk.certFile.contains(id)) {
            const QByteArray bytes = desk.certFile.value(id);
            // The content type is read from the file's first bytes, whatever the file name says;
            // anything that is neither PDF nor PNG is sent as JPEG.
            return Reply::text(bytes, 200, bytes.startsWith("%PDF") ? "application/pdf" : bytes.startsWith("\x89PNG") ? "image/png" : "image/jpeg");
        }
        // A seeded certificate has no stored bytes, so its PDF is built anew for each request.
        return Reply::text(certificatePdf(fullName(*m)), 200, "application/pdf");
    });
    gym.route("GET", "/api/staff/members/documents",
              [desks](const GymCall& call) { return Reply::json(membersWithDocuments(desks->of(call))); });
    gym.route("GET", "/api/staff/waiver-template", [](const GymCall&) {
        return Reply::json(QJsonObject{{"id", 1}, {"title", "Liberatoria e consenso informato"}, {"text", u8(kWaiverText)}});
    });
    gym.route("GET", "/api/staff/waiver/:id", [desks](const GymCall& call) {
        Desk& desk = desks->of(call);
        const QString wid = call.param("id");
        // "w-12" gives 12. A wrong prefix or a tail that is not a number gives 0, which is outside
        // the range checked next and ends in 404.
        const int index = wid.startsWith(QLatin1String("w-")) ? wid.mid(2).toInt() : 0;
        const WorldMember* signer = index >= 1 && index <= desk.world->members.size() ? desk.seed(desk.world->members.at(index - 1).id) : nullptr;
        if (!signer || !signer->waiverSigned) return Reply::detail(404, QStringLiteral("Liberatoria non trovata"));
        const WorldMember& m = *signer;
        const QByteArray first = drawnSignature(index, false);
        const QString signedAt = day(-30 - index * 7) + QStringLiteral("T09:40:00Z");
        // The hash covers the PNG bytes, not their base64 text. The verdict added below goes by
        // place: 6 gets false, 5 gets no "hash_valid" at all, 7 gets true.
        QJsonObject w{{"id", wid},
                      {"client_name", fullName(m)},
                      {"client_email", m.email},
                      {"signed_at", signedAt},
                      {"waiver_text", u8(kWaiverText)},
                      // Drawn on the desk's pad: a data URL.
                      {"signature_data", QString(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(first.toBase64()))},
                      {"signature_hash", QString::fromLatin1(QCryptographicHash::hash(first, QCryptographicHash::Sha256).toHex())},
                      {"vessatorie_accepted", m.waiverSecondSignature}};
        // The backend's verdict: one tampered record, one without a verdict, the rest intact.
        if (index % 7 == 6) w.insert("hash_valid", false);
        else if (index % 7 != 5) w.insert("hash_valid", true);
        // The three second-signature keys are left out altogether when the member signed only
        // once.
        if (m.waiverSecondSignature) {
            const QByteArray second = drawnSignature(index, true);
            // Stored bare (without the data URL's head) by an older signing page.
            w.insert("signature_data_vessatorie", QString::fromLatin1(second.toBase64()));
            w.insert("signed_at_vessatorie", signedAt);
            w.insert("signature_hash_vessatorie", QString::fromLatin1(QCryptographicHash::hash(second, QCryptographicHash::Sha256).toHex()));
        }
        return Reply::json(w);
    });
    // Remote sessions: the phone "finishes" on the second poll.
    const auto polls = std::make_shared<QHash<QString, int>>();
    gym.route("POST", "/api/staff/signing-session", [desks](const GymCall& call) {
        const QString token = QStringLiteral("sig-%1").arg(desks->of(call).nextId++);
        return Reply::json(QJsonObject{{"url", QString(QStringLiteral("https://app.movara.it/firma/") + token)}, {"token", token}});
    });
    gym.route("GET", "/api/staff/signing-session/:id/status", [polls](const GymCall& call) {
        // A token not seen before starts at 0, so the first poll counts 1 and waits, the second
        // counts 2 and is signed, and later polls stay signed.
        const int n = ++(*polls)[call.param("id")];
        if (n < 2) return Reply::json(QJsonObject{{"status", "waiting"}});
        return Reply::json(QJsonObject{{"status", "signed"}, {"signature_data", "data:image/png;base64,iVBORw0KGgo="}});
    });
    const auto snaps = std::make_shared<QSet<QString>>();
    gym.route("POST", "/api/staff/photo-snap-session", [desks, snaps](const GymCall& call) {
        const QString token = QStringLiteral("snap-%1").arg(desks->of(call).nextId++);
        snaps->insert(token);
        return Reply::json(QJsonObject{{"url", QString(QStringLiteral("https://app.movara.it/foto/") + token)}, {"token", token}});
    });
    gym.route("GET", "/api/staff/photo-snap-session/:id/status", [polls, snaps](const GymCall& call) {
        // Tested before counting, so a token the POST route never issued gets 404 and leaves no
        // entry in polls.
        if (!snaps->contains(call.param("id"))) return Reply::detail(404, QStringLiteral("Sessione non trovata"));
        const int n = ++(*polls)[call.param("id")];
        if (n < 2) return Reply::json(QJsonObject{{"status", "waiting"}});
        return Reply::json(QJsonObject{{"status", "uploaded"}, {"photo_data", phonePhotoData()}});
    });
}

}  // namespace fake::desk_demo
