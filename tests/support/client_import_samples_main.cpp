// The sample client lists for trying the spreadsheet import by hand against
// the demo backend: 120 people of whom some are already members of the demo
// owner's Milano gym, with plans named like the gym's, similar and new.
//   movara-import-samples <out-dir>
// writes clienti-esempio.csv (";" separated, with accents) and
// clienti-esempio.xlsx. scripts/build-import-samples puts them in the build folder.

#include "core/wall_clock.h"
#include "support/fake_backend.h"
#include "support/fake_client_import.h"
#include "support/fake_gym.h"
#include "support/fake_owner_model.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: movara-import-samples <out-dir>\n";
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(out)) return 1;
    fake::FakeBackend backend;
    backend.loadDemoData();
    const fake::GymInfo* info = backend.gym().gymById(QStringLiteral("g1"));
    const auto gym = fake::buildOwnerDemoGym(QStringLiteral("g1"), info ? info->name : QStringLiteral("g1"), core::currentDateTime(),
                                             backend.gym().accounts());
    QList<fake::ImportMember> members;
    for (const fake::OwnerDemoMember& m : gym->members) members.append({m.name(), m.email, QString()});
    const QList<QStringList> table = fake::importSampleTable(members, gym->today);
    QFile csv(out + QStringLiteral("/clienti-esempio.csv"));
    if (!csv.open(QIODevice::WriteOnly) || csv.write(fake::importSampleCsv(table)) < 0) return 1;
    csv.close();
    if (!fake::writeImportSampleXlsx(table, out + QStringLiteral("/clienti-esempio.xlsx"))) return 1;
    QTextStream(stdout) << out << "/clienti-esempio.csv\n" << out << "/clienti-esempio.xlsx\n";
    return 0;
}
