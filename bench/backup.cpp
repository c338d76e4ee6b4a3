// Backing up an archive of 100,000 lots through the program's runner (the
// tool waited for in an event loop, as the menu does) beside the floor: the
// same gbak, same arguments and environment, waited for with a plain
// blocking wait.

#include "RatioMain.h"
#include "TestDatabase.h"

#include "app/Backup.h"
#include "workspace/BackupTool.h"
#include "db/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Lots in the archive; the block below inserts codes 1 through kLots, each with a date, lot code
// and warehouse derived from MOD of its code.
constexpr int kLots = 100000;

struct Archive {
    testdb::TempDatabase file{true};
    QString backup;
};

// Made once and kept for the whole run; nobody holds it open.
Archive& archive() {
    // Null only on the first call, so both benchmarks back up the same archive and the 100,000
    // rows go in once, not per benchmark.
    static std::unique_ptr<Archive> a;
    if (a)
        return *a;
    a = std::make_unique<Archive>();
    a->backup = QDir(a->file.folder()).filePath(QStringLiteral("Bk_bench.GBK"));
    db::Connection c;
    c.open(a->file.params());
    // The company, its year and every lot go in under one transaction, committed once after the
    // last insert.
    db::Transaction tr(c);
    db::exec(tr, "INSERT INTO AZIENDE (CODICE, RAGIONESOCIALE) VALUES (1, 'AZIENDA PROVA')");
    db::exec(tr, "INSERT INTO ANNI (C_AZIENDA, ANNO) VALUES (1, 2026)");
    db::exec(tr, QStringLiteral(
                     "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                     "WHILE (I <= %1) DO BEGIN "
                     "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, DATA, LOTTO, DESCRIZIONE, "
                     "QUANTITA, OPERAZIONE, POSIZIONE, NOTEBREVI, UNITAMISURA, SCADENZA) "
                     "VALUES (1, 2026, :I, DATEADD(MOD(:I, 300) DAY TO DATE '2026-01-01'), "
                     "LPAD(:I, 13, '0'), 'OLIVE TAGGIASCHE ' || MOD(:I, 50), "
                     "1000000.00, '01', 'MAGAZZINO ' || MOD(:I, 7), 'NOTA BREVE DELLA PARTITA', "
                     "'KG', DATE '2027-06-30'); "
                     "I = I + 1; END END")
                     .arg(kLots));
    tr.commit();
    return *a;
}

// Looked up on PATH; when gbak is not found the name is empty, the direct run cannot start, and
// each iteration reports "gbak failed".
QString gbak() {
    return QStandardPaths::findExecutable(QStringLiteral("gbak"));
}

void BM_Backup_Runner(benchmark::State& state) {
    Archive& a = archive();
    const QStringList args = workspace::backupArguments(a.file.path(), a.backup);
    const QProcessEnvironment env = workspace::toolEnvironment(QStringLiteral("masterkey"));
    for (auto _ : state) {
        // Removing the last iteration's backup stays outside the timed part, so only gbak's own
        // run is measured and it always writes a fresh file.
        state.PauseTiming();
        QFile::remove(a.backup);
        state.ResumeTiming();
        if (!workspace::runBackupTool(gbak(), args, env))
            state.SkipWithError("gbak failed");
    }
}

void BM_Backup_DirectGbak(benchmark::State& state) {
    Archive& a = archive();
    const QStringList args = workspace::backupArguments(a.file.path(), a.backup);
    const QProcessEnvironment env = workspace::toolEnvironment(QStringLiteral("masterkey"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(a.backup);
        state.ResumeTiming();
        QProcess p;
        p.setProcessEnvironment(env);
        // Both streams go to the null device, so nothing is buffered in this process while gbak
        // works.
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start(gbak(), args);
        // A wait with no timeout; a failed start, a crash or a nonzero exit code marks the
        // benchmark as skipped with an error.
        if (!p.waitForFinished(-1) || p.exitCode() != 0)
            state.SkipWithError("gbak failed");
    }
}

// Real time, since the work happens in a child process whose CPU time this thread never sees.
BENCHMARK(BM_Backup_Runner)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Backup_DirectGbak)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    testdb::initEngine();
    // The runner waits in an event loop, which needs the application object.
    QCoreApplication application(argc, argv);
    // Runner time over direct time: 1,100 ms against 1,000 ms prints "ratio: 1.10".
    return bench::runWithRatio(argc, argv, "BM_Backup_Runner", "BM_Backup_DirectGbak");
}
