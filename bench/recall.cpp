// The recall of one lot on a season of 1,000,000 lots: the full answer (both
// trees, the allocation, the balance, the stock) beside its floor, the bare
// recursive query that lists the same downstream rows and nothing else, run
// in the same process on the same archive. Prints "ratio: X.XX" and the
// absolute time of the full answer.

#include "RatioMain.h"
#include "SeasonOfLots.h"
#include "TestDatabase.h"
#include "db/Database.h"
#include "recall/RecallWalk.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <cstdio>
#include <memory>

namespace {

constexpr int kCompany = 1;
constexpr int kYear = 2026;

struct Season {
    std::unique_ptr<testdb::TempDatabase> file;
    db::ConnectParams params;
    db::Connection conn;
};

void writeAsync(const db::ConnectParams& params) {
    // The file is thrown away after the run: writing it without waiting for
    // the disk at each page takes the generation from minutes to about one.
    QProcess gfix;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), params.user);
    env.insert(QStringLiteral("ISC_PASSWORD"), params.password);
    gfix.setProcessEnvironment(env);
    gfix.start(QStringLiteral("gfix"),
               {QStringLiteral("-write"), QStringLiteral("async"), params.database});
    gfix.waitForFinished();
}

// Made once per run, at the first benchmark that needs it. With
// QUARZOLA_RECALL_SEASON naming a file, the season is kept there and used
// again by later runs (for working on the recall, not for figures to report).
Season& season() {
    static std::unique_ptr<Season> s;
    if (s)
        return *s;
    s = std::make_unique<Season>();
    const QString kept = qEnvironmentVariable("QUARZOLA_RECALL_SEASON");
    bool fill = true;
    if (kept.isEmpty()) {
        s->file = std::make_unique<testdb::TempDatabase>(true);
        s->params = s->file->params();
    } else {
        s->params.database = kept;
        s->params.password = QStringLiteral("masterkey");
        fill = !QFile::exists(kept);
        if (fill)
            testdb::copyTemplate(kept, true);
    }
    if (fill)
        writeAsync(s->params);
    s->conn.open(s->params);
    if (fill) {
        QElapsedTimer t;
        t.start();
        bench::fillSeason(s->conn, kCompany, kYear);
        std::printf("season of %d lots made in %.1f s\n", bench::kSeasonLots, t.elapsed() / 1000.0);
        std::fflush(stdout);
    }
    return *s;
}

// The same downstream rows as RICHIAMO_VALLE gives, and only their codes and
// levels: the walk itself, with nothing read for the answer.
const char* const kBareDownstream =
    "WITH RECURSIVE V (LIVELLO, CODICE) AS ("
    " SELECT 0, P.CODICE FROM PARTITE P"
    "  WHERE P.C_AZIENDA = :A AND P.ANNO = :Y AND P.CODICE = :C"
    " UNION ALL"
    " SELECT V.LIVELLO + 1, L.C_FIGLIO FROM V JOIN PARTITE_FIGLI L"
    "  ON L.C_AZIENDA = :A AND L.ANNO = :Y AND L.C_PARTITA = V.CODICE"
    " UNION ALL"
    " SELECT V.LIVELLO + 1, S.CODICE FROM V JOIN PARTITE S"
    "  ON S.C_AZIENDA = :A AND S.ANNO = :Y AND S.C_PADRE = V.CODICE"
    "  AND S.OPERAZIONE IN ('04', '05'))"
    " SELECT LIVELLO, CODICE FROM V";

void BM_RecallFull(benchmark::State& state) {
    Season& s = season();
    size_t rows = 0;
    for (auto _ : state) {
        const recall::RecallResult r =
            recall::richiamaPartita(s.conn, kCompany, kYear, bench::kSeasonChosenLot);
        rows = r.downstream.size();
        benchmark::DoNotOptimize(r.balance.difference);
    }
    if (rows != size_t(bench::kSeasonTreeRows))
        state.SkipWithError("the downstream tree is not the one generated");
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_RecallFull)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BareDownstream(benchmark::State& state) {
    Season& s = season();
    qint64 rows = 0;
    for (auto _ : state) {
        db::Transaction tr(s.conn, db::TransactionOptions{false, true});
        db::Statement st(tr, QString::fromLatin1(kBareDownstream));
        st.bind(QStringLiteral("A"), kCompany);
        st.bind(QStringLiteral("Y"), kYear);
        st.bind(QStringLiteral("C"), bench::kSeasonChosenLot);
        st.execute();
        rows = 0;
        while (st.fetch())
            ++rows;
        tr.commit();
    }
    if (rows != bench::kSeasonTreeRows)
        state.SkipWithError("the bare walk did not list the generated tree");
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_BareDownstream)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    testdb::initEngine();
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter("BM_RecallFull", "BM_BareDownstream");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("recall of a lot with %d downstream rows in a season of %d lots: %.2f ms "
                "(bare walk %.2f ms)\n",
                bench::kSeasonTreeRows, bench::kSeasonLots, reporter.measured(), reporter.floor());
    std::printf("ratio: %.2f\n", reporter.ratio());
    benchmark::Shutdown();
    return 0;
}
