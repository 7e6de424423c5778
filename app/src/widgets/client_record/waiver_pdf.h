#pragma once
// The signed-waiver PDF: one A4 portrait document with 40 pt margins in the
// standard Helvetica and Courier faces, flowing over as many pages as the
// waiver text needs: the heading and its rule, the signer, the date, the
// text, the first signature in a framed box and its digest, then either the
// second signature with its date and digest or, without a second image, the
// "ATTENZIONE" box on the onerous clauses.
//
//   const QByteArray pdf = waiver_pdf::build(content);

#include <QByteArray>
#include <QImage>
#include <QString>

namespace waiver_pdf {

struct Content {
    QString name;
    QString email;
    QString signedAt;            // date 1, as stored (yyyy-MM-dd)
    QString signedAtSecond;      // date 2
    QString text;
    QImage firstSignature;       // null: "(firma non disponibile)"
    QImage secondSignature;      // null: the ATTENZIONE box
    QString firstDigest;
    QString secondDigest;
};

QByteArray build(const Content& content);

// "liberatoria_" + the name with every blank and path separator replaced by "_" + ".pdf".
QString fileName(const QString& name);

}  // namespace waiver_pdf
