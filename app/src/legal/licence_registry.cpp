#include "legal/licence_registry.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// The first "Copyright:" value of a Debian copyright file, or the fallback.
QString debianCopyright(const QString& file, const QString& fallback) {
    QFile f(file);
    // A missing or unreadable file is an ordinary case, as on a system without that package, and
    // simply yields the fallback. The file is closed when f goes out of scope.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return fallback;
    const QString text = QString::fromUtf8(f.readAll());
    static const QRegularExpression line(QStringLiteral("^Copyright:\\s*(.+)$"), QRegularExpression::MultilineOption);
    const auto match = line.match(text);
    return match.hasMatch() ? match.captured(1).trimmed() : fallback;
}

// Reads the disk, so it is meant to run once, as the initialiser of the list in licenceEntries.
// The order written here is the order entries() returns.
QList<LicenceEntry> builtInLicences() {
    const QString bootstrapCopyright = debianCopyright(QStringLiteral("/usr/share/doc/bootstrap-icons/copyright"),
                                                       QStringLiteral("2019-2021 The Bootstrap Authors"));
    const QString interCopyright = debianCopyright(QStringLiteral("/usr/share/doc/fonts-inter/copyright"),
                                                   QStringLiteral("2016-2022 The Inter Project Authors"));
    // The inner braces make a QStringList of one package name, the second member is the text. Each
    // text ends with the path of the full licence; that path is only printed, so nothing here
    // checks that it exists.
    return {
        {{QStringLiteral("Bootstrap Icons")},
         QStringLiteral("Icons: Bootstrap Icons, Copyright (c) %1. Licensed under the MIT License.\n"
                        "Full text: /usr/share/doc/bootstrap-icons/copyright")
             .arg(bootstrapCopyright)},
        {{QStringLiteral("Inter")},
         QStringLiteral("Text font: Inter, Copyright (c) %1. Licensed under the SIL Open Font License, "
                        "Version 1.1.\nFull text: /usr/share/doc/fonts-inter/copyright")
             .arg(interCopyright)},
        {{QStringLiteral("Qt")},
         QStringLiteral("Qt, Copyright (C) The Qt Company Ltd. and other contributors. Used under the GNU Lesser "
                        "General Public License, version 3 (LGPL-3.0).\nFull text: /usr/share/doc/libqt6core6/copyright")},
        {{QStringLiteral("QCoro")},
         QStringLiteral("QCoro, Copyright (c) Daniel Vrátil and contributors. Licensed under the MIT License.\n"
                        "Full text: /usr/share/doc/qcoro-qt6-dev/copyright")},
        {{QStringLiteral("QtKeychain")},
         QStringLiteral("QtKeychain, Copyright (c) Frank Osterfeld and contributors. Licensed under the BSD "
                        "2-Clause License (BSD-2-Clause).\nFull text: /usr/share/doc/libqt6keychain1/copyright")},
        {{QStringLiteral("LMDB")},
         QStringLiteral("LMDB, Copyright (c) Howard Chu, Symas Corporation. Licensed under the OpenLDAP Public "
                        "License, version 2.8.\nFull text: /usr/share/doc/liblmdb0/copyright")},
        {{QStringLiteral("libmpv")},
         QStringLiteral("libmpv, Copyright (c) the mpv developers. The mpv sources are under the GNU General Public "
                        "License, version 2 or later, or the GNU Lesser General Public License, version 2.1 or "
                        "later; the libmpv of the system, which plays the videos, is built with libsmbclient and "
                        "distributed under the GNU General Public License, version 3 or later (GPL-3.0+).\n"
                        "Full text: /usr/share/doc/libmpv2/copyright")},
        {{QStringLiteral("rlottie")},
         QStringLiteral("rlottie (animations), Copyright (c) Samsung Electronics Co., Ltd. and contributors. "
                        "Licensed under the GNU Lesser General Public License, version 2.1 or later "
                        "(LGPL-2.1+).\nFull text: /usr/share/doc/librlottie0-1/copyright")},
        {{QStringLiteral("ZXing-C++")},
         QStringLiteral("ZXing-C++ (barcode reading), Copyright (c) the ZXing authors. Licensed under the Apache "
                        "License, version 2.0 (Apache-2.0).\nFull text: /usr/share/doc/libzxing2/copyright")},
        {{QStringLiteral("libqrencode")},
         QStringLiteral("libqrencode (QR codes), Copyright (c) Kentaro Fukuchi. Licensed under the GNU Lesser "
                        "General Public License, version 2.1 or later (LGPL-2.1+).\n"
                        "Full text: /usr/share/doc/libqrencode4/copyright")},
        {{QStringLiteral("Noto Color Emoji")},
         QStringLiteral("Emoji font: Noto Color Emoji, Copyright (c) Google Inc. Licensed under the SIL Open Font "
                        "License, Version 1.1; its tools under the Apache License, version 2.0.\n"
                        "Full text: /usr/share/doc/fonts-noto-color-emoji/copyright")},
        {{QStringLiteral("Nimbus Sans")},
         QStringLiteral("Font of exported plans: Nimbus Sans (URW base 35), Copyright (c) URW++ Design & "
                        "Development GmbH. Licensed under the GNU Affero General Public License, version 3, with "
                        "the font exception.\nFull text: /usr/share/doc/fonts-urw-base35/copyright")},
    };
}

QList<LicenceEntry>& licenceEntries() {
    // Being a local static, the list is filled before the first caller gets the reference, so
    // built-in entries come first even when add() is the first call, as it can be during start-up.
    // The language guards this initialisation against threads, but not the later appends, hence
    // the UI-thread rule.
    static QList<LicenceEntry> entries = builtInLicences();
    return entries;
}

}  // namespace

void LicenceRegistry::add(const QStringList& packages, const QString& text) {
    // There is no check for duplicates and no way to remove an entry: adding the same package
    // twice lists it twice.
    licenceEntries().append({packages, text});
}

// The returned copy shares its data with the stored list until one of them changes; a later add()
// detaches the stored one, so a list taken earlier does not show the new entry and has to be
// fetched again.
QList<LicenceEntry> LicenceRegistry::entries() { return licenceEntries(); }
