// The pure rules of the owner settings cards for turnstiles, pairing,
// showers, e-mail and the client import, and the manual set-up command run
// for real by `sh` with a stand-in `ssh`, `curl` and `sudo` on PATH.

#include "screens/owner/settings/owner_settings_card_rules.h"
#include "screens/owner/settings/owner_settings_content.h"
#include "utils/kiosk_devices.h"

#include "support/test_util.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTimeZone>
#include <QUrl>
#include <gtest/gtest.h>

namespace owner_settings_cards_rules_test {

// Fixed clock for the whole suite, 10:00:00 UTC on a whole second. The rules under test take the
// current time as an argument, so the results do not depend on when or in which time zone the
// suite runs.
const qint64 kRef = QDateTime(QDate(2026, 3, 2), QTime(10, 0), QTimeZone::utc()).toMSecsSinceEpoch();

// Builds a device record whose last contact lies the given number of seconds before kRef; a
// negative number puts it in the future. The ISO text has no milliseconds, which loses nothing
// because kRef and the offset are both whole seconds.
QJsonObject seenAgo(qint64 seconds) {
    return QJsonObject{{"id", 7}, {"last_seen", QDateTime::fromMSecsSinceEpoch(kRef - seconds * 1000, QTimeZone::utc()).toString(Qt::ISODate)}};
}

TEST(KioskDeviceRules, OnlineWithinTwoAndAHalfContactIntervals) {
    struct Case {
        int ping;
        qint64 ago;
        bool online;
    };
    // The limit is 2.5 times the contact interval and is itself still online: 60 s gives 150, 30 s
    // gives 75. For 45 s the product is 112.5 and 113 still passes, so a half second rounds up.
    // The last case, a contact 300 s in the future, as from a clock that runs ahead, counts as
    // online.
    const Case cases[] = {{60, 150, true}, {60, 151, false}, {45, 113, true}, {45, 114, false},
                          {30, 75, true},  {30, 76, false},  {60, -300, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(kiosk::deviceOnline(seenAgo(c.ago), kRef, c.ping), c.online) << c.ping << " " << c.ago;
        // The list's one-reading form agrees.
        EXPECT_EQ(kiosk::deviceStatus(seenAgo(c.ago), kRef, c.ping).online, c.online) << c.ping << " " << c.ago;
    }
    // A missing contact time and one that does not parse both mean offline.
    EXPECT_FALSE(kiosk::deviceOnline(QJsonObject{{"id", 1}}, kRef, 60));
    EXPECT_FALSE(kiosk::deviceOnline(QJsonObject{{"id", 1}, {"last_seen", "ieri"}}, kRef, 60));
    // No offset: UTC.
    EXPECT_TRUE(kiosk::deviceOnline(QJsonObject{{"last_seen", "2026-03-02T09:58:00"}}, kRef, 60));
    // The offset is honoured: 09:58 at +01:00 is 08:58 UTC, 62 minutes before kRef, whereas the
    // same digits without an offset are only two minutes old.
    EXPECT_FALSE(kiosk::deviceOnline(QJsonObject{{"last_seen", "2026-03-02T09:58:00+01:00"}}, kRef, 60));
}

TEST(KioskDeviceRules, LastContactLabelsAndTitles) {
    // Ages round down to the unit shown: 59 s is still "adesso", 70 minutes is one hour and 125
    // minutes is two. The hour label also switches between singular "ora" and plural "ore".
    EXPECT_EQ(kiosk::lastSeenLabel(seenAgo(59), kRef), "ultimo contatto: adesso");
    EXPECT_EQ(kiosk::lastSeenLabel(seenAgo(61), kRef), "ultimo contatto: 1 min fa");
    EXPECT_EQ(kiosk::lastSeenLabel(seenAgo(59 * 60), kRef), "ultimo contatto: 59 min fa");
    EXPECT_EQ(kiosk::lastSeenLabel(seenAgo(70 * 60), kRef), "ultimo contatto: 1 ora fa");
    EXPECT_EQ(kiosk::lastSeenLabel(seenAgo(125 * 60), kRef), "ultimo contatto: 2 ore fa");
    EXPECT_EQ(kiosk::lastSeenLabel(QJsonObject{{"id", 1}}, kRef), "mai collegato");
    EXPECT_EQ(kiosk::deviceStatus(seenAgo(125 * 60), kRef, 60).lastSeen, "ultimo contatto: 2 ore fa");
    // An unreadable time gets the same label as a device that has never made contact, not an error
    // text.
    EXPECT_EQ(kiosk::deviceStatus(QJsonObject{{"last_seen", "ieri"}}, kRef, 60).lastSeen, "mai collegato");

    // Without a usable name the title falls back to the last six characters of the serial, so
    // "10000000a3f9" shows as "00a3f9". A name made only of spaces counts as missing, and a record
    // with neither shows a dash.
    EXPECT_EQ(kiosk::deviceTitle(QJsonObject{{"hw_serial", "10000000a3f9"}}), "Tornello · 00a3f9");
    EXPECT_EQ(kiosk::deviceTitle(QJsonObject{{"hw_serial", "c0ffee"}, {"name", "   "}}), "Tornello · c0ffee");
    EXPECT_EQ(kiosk::deviceTitle(QJsonObject{}), "Tornello · —");
    EXPECT_EQ(kiosk::deviceTitle(QJsonObject{{"name", " Ingresso "}}), "Ingresso");
    QJsonObject withFacility = seenAgo(61);
    withFacility.insert("facility_name", " Sala pesi ");
    EXPECT_EQ(kiosk::deviceSubtitle(withFacility, kRef), "Sala pesi · ultimo contatto: 1 min fa");
    // A numeric id comes back as text. A record without an id gives nullopt, not an empty string
    // that could be mistaken for an id.
    EXPECT_EQ(kiosk::deviceId(QJsonObject{{"id", 42}}), QStringLiteral("42"));
    EXPECT_EQ(kiosk::deviceId(QJsonObject{{"name", "x"}}), std::nullopt);
}

TEST(KioskDeviceRules, AFacilityNoLongerOfferedStaysFirstAsInactive) {
    const QList<QJsonObject> facilities{QJsonObject{{"id", "f1"}, {"name", "Sala pesi"}}};
    // The device points to f9, which the offered list does not contain. The rule puts an extra
    // entry in front, so the present assignment stays visible and selectable, and marks it "(non
    // attiva)".
    const QList<QJsonObject> gone = kiosk::facilityChoices(facilities, QJsonObject{{"facility_id", "f9"}, {"facility_name", "Sauna"}});
    ASSERT_EQ(gone.size(), 2);
    EXPECT_EQ(gone.first().value("id").toString(), "f9");
    EXPECT_EQ(gone.first().value("name").toString(), "Sauna (non attiva)");
    // With no stored facility name the generic word "Struttura" takes its place.
    EXPECT_EQ(kiosk::facilityChoices(facilities, QJsonObject{{"facility_id", "f9"}}).first().value("name").toString(),
              "Struttura (non attiva)");
    // A facility still on offer must not be added a second time.
    EXPECT_EQ(kiosk::facilityChoices(facilities, QJsonObject{{"facility_id", "f1"}}).size(), 1);
}

TEST(KioskPairingRules, NetworkCodeIsUnpaddedLowerBase32OfTheUtf8Bytes) {
    // Three bytes are 24 bits, which need five characters of five bits each; standard Base32 would
    // then pad with "=" up to eight.
    EXPECT_EQ(OwnerSettingsContent::_b32Lower("abc"), "mfrgg");
    EXPECT_EQ(OwnerSettingsContent::_b32Lower(""), "");
    EXPECT_EQ(OwnerSettingsContent::_b32Lower("foobar"), "mzxw6ytboi");
    // The payload is the name, a line feed and the password. The line feed stays even when the
    // password is empty, so four bytes are encoded here and give seven characters after the
    // prefix.
    EXPECT_EQ(owner_cards::wifiPayload("abc", ""), "kalw-mfrggcq");
    // "è" is two bytes: with the line feed 7 bytes in all, ceil(56 / 5) = 12 characters.
    const QString accented = owner_cards::wifiPayload(QStringLiteral("Caffè"), QString());
    // The 5 is the length of the "kalw-" prefix.
    EXPECT_EQ(accented.size(), 5 + 12);
    EXPECT_EQ(accented, QStringLiteral("kalw-") + owner_cards::b32Lower(QByteArray("Caff\xc3\xa8\n")));
    // Nothing is trimmed: a leading space stays in the bytes.
    EXPECT_EQ(owner_cards::wifiPayload(" a", "p"), QStringLiteral("kalw-") + owner_cards::b32Lower(" a\np"));
}

TEST(KioskPairingRules, ActivationPayloadAndExpiry) {
    // A ready-made qr_payload wins over the code; without one the payload is built from the code,
    // which may also arrive as a JSON number.
    EXPECT_EQ(owner_cards::activationPayload(QJsonObject{{"code", "123456"}, {"qr_payload", "kalp-x9"}}), "kalp-x9");
    EXPECT_EQ(owner_cards::activationPayload(QJsonObject{{"code", 123456}}), "kalp-123456");
    const qint64 now = kRef;
    // With no expires_at in the answer the code is given 15 minutes from now, 900000 ms.
    const qint64 fallback = owner_cards::pairCodeExpiryMs(QJsonObject{{"code", 1}}, now);
    EXPECT_EQ(fallback, now + 900000);
    EXPECT_EQ(owner_cards::pairCodeLabel(fallback, now), "Valido ancora ~15 min");
    // Minutes round down: one millisecond later 899999 ms remain, which is 14 whole minutes. By
    // the same rule anything under a full minute, such as 59 s, already reads as expired.
    EXPECT_EQ(owner_cards::pairCodeLabel(fallback, now + 1), "Valido ancora ~14 min");
    EXPECT_EQ(owner_cards::pairCodeLabel(now + 59000, now), "Codice scaduto — rigeneralo");
    EXPECT_EQ(owner_cards::pairCodeLabel(now + 61000, now), "Valido ancora ~1 min");
    // A time without an offset is read as UTC, so 10:14 is 14 minutes after kRef.
    const QJsonObject given{{"expires_at", "2026-03-02T10:14:00"}};
    EXPECT_EQ(owner_cards::pairCodeExpiryMs(given, now), now + 14 * 60000);
}

TEST(OwnerCardNumbers, ShowersTakeWholeNumbersFromZeroAndGateIsClamped) {
    struct Case {
        const char* typed;
        std::optional<int> shower;  // with the default 8
        std::optional<int> gate;
    };
    // The two fields treat the same text differently. An empty shower field takes the default 8,
    // while an empty gate field gives no value. Showers refuse a negative number but accept 0 and
    // have no cap at 99; the gate pulls whole numbers into 2 to 15, so -2, 0 and 1 become 2 and 99
    // becomes 15. Both ignore surrounding spaces and refuse fractions and words.
    const Case cases[] = {{"", 8, std::nullopt},   {"5", 5, 5},         {"7.5", std::nullopt, std::nullopt},
                          {"abc", std::nullopt, std::nullopt}, {"-2", std::nullopt, 2}, {" 8 ", 8, 8},
                          {"0", 0, 2},          {"1", 1, 2},         {"99", 99, 15}};
    for (const Case& c : cases) {
        EXPECT_EQ(owner_cards::showerNumber(QString::fromUtf8(c.typed), 8), c.shower) << c.typed;
        EXPECT_EQ(owner_cards::gateSeconds(QString::fromUtf8(c.typed)), c.gate) << c.typed;
    }
}

TEST(OwnerSmtpRules, PresetsBodyAndProviderLabels) {
    EXPECT_EQ(owner_cards::smtpPresets().size(), 6);
    // smtpPresetFor returns an index into smtpPresets(), so the two must stay in step.
    EXPECT_EQ(owner_cards::smtpPresets().at(owner_cards::smtpPresetFor("smtp.gmail.com")).name, "Gmail");
    EXPECT_EQ(owner_cards::smtpPresets().at(owner_cards::smtpPresetFor("smtps.aruba.it")).name, "Aruba");
    EXPECT_EQ(owner_cards::smtpPresets().at(owner_cards::smtpPresetFor("")).name, "Personalizzato");
    // The host is compared with its case intact, so upper-case text falls to the custom preset,
    // just like an empty host.
    EXPECT_EQ(owner_cards::smtpPresets().at(owner_cards::smtpPresetFor("SMTP.GMAIL.COM")).name, "Personalizzato");
    EXPECT_EQ(owner_cards::smtpProviderLabel(QStringLiteral("google")), QStringLiteral("Google"));
    EXPECT_EQ(owner_cards::smtpProviderLabel(QStringLiteral("microsoft")), QStringLiteral("Microsoft"));
    // An unknown provider has no label, and the caller has to handle nullopt.
    EXPECT_EQ(owner_cards::smtpProviderLabel(QStringLiteral("zoho")), std::nullopt);

    // The port "abc" is not a number and becomes 587. Host and sender name are trimmed, and the
    // empty password is left out of the body instead of being sent as an empty value.
    const QJsonObject body = owner_cards::smtpSaveBody(" smtp.x.it ", "abc", " u@x.it ", "", "", " Palestra ");
    EXPECT_EQ(body.keys().size(), 5);
    EXPECT_FALSE(body.contains("smtp_password"));
    EXPECT_EQ(body.value("smtp_port").toInt(), 587);
    EXPECT_EQ(body.value("smtp_host").toString(), "smtp.x.it");
    EXPECT_EQ(body.value("smtp_from_name").toString(), "Palestra");
    // Only a truly empty password is left out. Three spaces are sent as typed, because trimming
    // could alter a real password.
    EXPECT_EQ(owner_cards::smtpSaveBody("h", "", "u", "   ", "", "").value("smtp_password").toString(), "   ");
    EXPECT_EQ(owner_cards::smtpSaveBody("h", " 465 ", "u", "pw", "", "").value("smtp_port").toInt(), 465);
}

// Keeps only the texts of the lines; their tones are checked separately below.
QStringList lineTexts(const QJsonObject& result) {
    QStringList out;
    for (const owner_cards::ImportLine& l : owner_cards::importResultLines(result)) out << l.text;
    return out;
}

TEST(OwnerImportRules, ResultLinesFollowTheCounts) {
    // The created count is shown even at zero, while absent counts and an empty error list add no
    // line.
    EXPECT_EQ(lineTexts(QJsonObject{}), QStringList{"Creati: 0"});
    EXPECT_EQ(lineTexts(QJsonObject{{"errors", QJsonArray()}, {"created", 0}}), QStringList{"Creati: 0"});
    const QStringList full = lineTexts(QJsonObject{{"created", 3},
                                                   {"updated", 2},
                                                   {"skipped", 1},
                                                   {"tessere_created", 4},
                                                   {"subscriptions_created", 5},
                                                   {"plans_created", QJsonArray{"a", "b", "c"}},
                                                   {"plans_linked", 6.7},
                                                   {"errors", QJsonArray{QJsonObject{}}},
                                                   {"platform_detected", "golee"},
                                                   {"warnings", QJsonArray{"uno", "due"}}});
    // Thirteen lines: seven counts, errors, platform, the password note, the warnings heading and
    // two warnings.
    ASSERT_EQ(full.size(), 13);
    EXPECT_EQ(full.at(0), "Creati: 3");
    // plans_created is a list and shows its length, while plans_linked is a number and loses its
    // fraction, 6.7 becoming 6.
    EXPECT_EQ(full.at(5), "Piani nuovi (già nella lista piani): 3");
    EXPECT_EQ(full.at(6), "Abbonamenti collegati a un piano: 6");
    EXPECT_EQ(full.at(7), "Errori: 1");
    EXPECT_EQ(full.at(8), "Piattaforma rilevata: golee");
    EXPECT_TRUE(full.at(9).startsWith("Ogni nuovo cliente ha una password temporanea."));
    EXPECT_EQ(full.mid(10), (QStringList{"Avvisi:", "• uno", "• due"}));
    // Without created clients the note about temporary passwords does not appear.
    EXPECT_EQ(lineTexts(QJsonObject{{"platform_detected", "wic"}}), (QStringList{"Creati: 0", "Piattaforma rilevata: wic"}));
    // The counts read as plain text; only errors and warnings carry a tone.
    using Tone = owner_cards::ImportTone;
    QList<Tone> tones;
    // One warning instead of two, hence twelve tones. The skipped count and the password note are
    // muted and the platform line is faint; the warnings heading shares the amber of its entries.
    for (const owner_cards::ImportLine& l : owner_cards::importResultLines(QJsonObject{
             {"created", 3}, {"updated", 2}, {"skipped", 1}, {"tessere_created", 4}, {"subscriptions_created", 5},
             {"plans_created", QJsonArray{"a"}}, {"plans_linked", 6}, {"errors", QJsonArray{QJsonObject{}}},
             {"platform_detected", "golee"}, {"warnings", QJsonArray{"uno"}}}))
        tones << l.tone;
    EXPECT_EQ(tones, (QList<Tone>{Tone::plain, Tone::plain, Tone::muted, Tone::plain, Tone::plain, Tone::plain, Tone::plain,
                                  Tone::danger, Tone::faint, Tone::muted, Tone::amber, Tone::amber}));
}

// --- the set-up command, run ------------------------------------------------------------------

class SetupCommandRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testsupport::freshDir(QStringLiteral("setup-command"));
        bin = dir + QStringLiteral("/bin");
        log = dir + QStringLiteral("/log");
        QDir().mkpath(bin);
        QDir().mkpath(log);
        // ssh: what it was given, then the remote command as the device's shell reads it.
        write(QStringLiteral("ssh"), "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n--\\n' \"$a\"; done > \"$LOG/ssh-args\"\n"
                                     "eval \"last=\\${$#}\"\nexec sh -c \"$last\"\n");
        // curl: the address and the options; the served script or its checksum.
        write(QStringLiteral("curl"), "#!/bin/sh\nout=\"\"; url=\"\"\nprintf '%s\\n' \"$*\" >> \"$LOG/curl-opts\"\n"
                                      "while [ $# -gt 0 ]; do case \"$1\" in -o) out=\"$2\"; shift 2;; --proto|--tlsv1.2|-fsSL) shift;; "
                                      "=https) shift;; *) url=\"$1\"; shift;; esac; done\n"
                                      "printf '%s\\n' \"$url\" >> \"$LOG/urls\"\n"
                                      "case \"$url\" in *.sha256) cp \"$SERVED_SUM\" \"$out\";; *) cp \"$SERVED\" \"$out\";; esac\n");
        // Logs its arguments, then runs them as the current user with the environment unchanged,
        // so the served script still sees LOG.
        write(QStringLiteral("sudo"), "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$LOG/sudo\"\n\"$@\"\n");
    }
    // ASSERT_TRUE needs a function that returns void, and on failure it leaves only this helper,
    // not SetUp. The execute permission is required for the shell to start the file by name from
    // PATH.
    void write(const QString& name, const QByteArray& text) {
        QFile f(bin + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Runs the command as copied; the served script writes "ran" into the log.
    int run(const QString& command, bool rightSum) {
        // The same bytes are served and hashed, so the right checksum matches by construction.
        const QByteArray script = "#!/bin/sh\necho ran > \"$LOG/ran\"\n";
        QFile s(dir + QStringLiteral("/served.sh"));
        EXPECT_TRUE(s.open(QIODevice::WriteOnly));
        s.write(script);
        s.close();
        QFile sum(dir + QStringLiteral("/served.sha256"));
        EXPECT_TRUE(sum.open(QIODevice::WriteOnly));
        // The layout is that of sha256sum: 64 hex digits, two spaces, a file name. The wrong sum
        // also has 64 hex digits, so it is refused for its value and not for its form.
        sum.write((rightSum ? QCryptographicHash::hash(script, QCryptographicHash::Sha256).toHex() : QByteArray(64, 'a')) + "  setup.sh\n");
        // Closing flushes the buffered text; the child process could otherwise read an incomplete
        // file.
        sum.close();
        QProcess sh;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("LOG"), log);
        env.insert(QStringLiteral("SERVED"), s.fileName());
        env.insert(QStringLiteral("SERVED_SUM"), sum.fileName());
        sh.setProcessEnvironment(env);
        // A relative path such as PWNED then lands in the test's own directory, where the test
        // looks for it.
        sh.setWorkingDirectory(dir);
        sh.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
        EXPECT_TRUE(sh.waitForFinished(30000));
        return sh.exitCode();
    }
    QString logText(const QString& name) {
        QFile f(log + QLatin1Char('/') + name);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QString dir, bin, log;
};

TEST_F(SetupCommandRun, AHostileKeyArrivesAsOneWordAndOnlyAVerifiedScriptRuns) {
    // Quotes of both kinds, both forms of command substitution, spaces and a semicolon: each would
    // change the command if either of the two shells read it as syntax.
    const QString key = QStringLiteral("k'1 \"2\" $(touch PWNED) `touch PWNED2` ;x");
    const QString command = owner_cards::setupCommand(key, QStringLiteral("https://api.movara.test/"), QStringLiteral("pi"),
                                                      QStringLiteral("kiosk.local"));
    EXPECT_EQ(run(command, true), 0);
    // ssh got the login and one remote command, and no option that weakens host-key checking.
    const QStringList sshArgs = logText(QStringLiteral("ssh-args")).split(QStringLiteral("\n--\n"), Qt::SkipEmptyParts);
    // Exactly three arguments: the terminal option, the login and the whole remote command as one
    // string.
    ASSERT_EQ(sshArgs.size(), 3) << sshArgs.join('|').toStdString();
    EXPECT_EQ(sshArgs.at(0), "-t");
    EXPECT_EQ(sshArgs.at(1), "pi@kiosk.local");
    for (const QString& a : sshArgs) {
        EXPECT_FALSE(a.contains("StrictHostKeyChecking")) << a.toStdString();
        EXPECT_FALSE(a.contains("UserKnownHostsFile")) << a.toStdString();
    }
    // The address carries the key whole, as one word.
    const QStringList urls = logText(QStringLiteral("urls")).split('\n', Qt::SkipEmptyParts);
    // One download for the script and one for its checksum.
    ASSERT_EQ(urls.size(), 2);
    // The base address was given with a trailing slash, and the expected prefix shows that it must
    // not be doubled.
    const QString prefix = QStringLiteral("https://api.movara.test/api/pi-setup/");
    ASSERT_TRUE(urls.at(0).startsWith(prefix));
    EXPECT_EQ(QUrl::fromPercentEncoding(urls.at(0).mid(prefix.size()).toUtf8()), key);
    EXPECT_EQ(urls.at(1), urls.at(0) + ".sha256");
    EXPECT_TRUE(logText(QStringLiteral("curl-opts")).contains("--proto =https"));
    EXPECT_TRUE(logText(QStringLiteral("curl-opts")).contains("-fsSL"));
    EXPECT_EQ(logText(QStringLiteral("ran")).trimmed(), "ran");
    EXPECT_TRUE(logText(QStringLiteral("sudo")).startsWith("sh "));
    // These files would exist if a shell had carried out one of the substitutions inside the key.
    EXPECT_FALSE(QFile::exists(dir + "/PWNED"));
    EXPECT_FALSE(QFile::exists(dir + "/PWNED2"));
}

TEST_F(SetupCommandRun, AWrongChecksumRunsNothing) {
    const QString command = owner_cards::setupCommand(QStringLiteral("dk_demo_g1"), QStringLiteral("https://api.movara.test"),
                                                      QStringLiteral("pi"), QStringLiteral("kiosk.local"));
    // The failure has to travel back through the remote shell and ssh as a non-zero exit code, so
    // that whoever pasted the command sees it.
    EXPECT_NE(run(command, false), 0);
    EXPECT_TRUE(logText(QStringLiteral("ran")).isEmpty());
    // Not even sudo was called, so the checksum is compared before any step with raised rights.
    EXPECT_TRUE(logText(QStringLiteral("sudo")).isEmpty());
}

TEST(SetupCommandText, TheShownCommandMasksTheKey) {
    const QString key = QStringLiteral("dk_demo_g1_5c0f27e9a14b");
    // The last argument selects the masked form meant for display; left out, as in the final
    // check, the command carries the real key.
    const QString shown = owner_cards::setupCommand(key, "https://api.movara.test", "pi", "kiosk.local", true);
    EXPECT_FALSE(shown.contains(key));
    EXPECT_TRUE(shown.contains(owner_cards::maskedKey(key)));
    EXPECT_TRUE(owner_cards::maskedKey(key).endsWith("a14b"));
    // A key made only of letters, digits and underscores is unchanged by percent-encoding, so it
    // can be searched for literally.
    EXPECT_TRUE(owner_cards::setupCommand(key, "https://api.movara.test", "pi", "kiosk.local").contains(key));
}

}  // namespace owner_settings_cards_rules_test
