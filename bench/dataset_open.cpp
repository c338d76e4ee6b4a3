// Opening a dataset on a large table until the grid's model holds its first
// 50 rows, beside the raw client layer fetching the first 50 rows of the very
// same statement; and going from the first rows to the last one. The dataset
// must fetch as the grid asks, so opening costs the same whatever the table's
// size, and it reads the end of the list backwards instead of reading
// everything before it.
//
// Prints "ratio: X.XX": opening over the raw first fetch, on a million rows;
// and "last ratio: X.XX": reaching the last row over opening.

#include "TestDatabase.h"
#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "db/Database.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kFirstRows = 50;

struct Archive {
    testdb::TempDatabase file{false};
    db::Connection conn;
};

// One archive per size, made once and kept for the whole run.
Archive& archive(int rows) {
    static std::map<int, std::unique_ptr<Archive>> archives;
    auto& slot = archives[rows];
    if (slot)
        return *slot;
    slot = std::make_unique<Archive>();
    slot->conn.open(slot->file.params());
    db::Transaction ddl(slot->conn);
    db::exec(ddl, "CREATE TABLE BIG (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), "
                  "QTY NUMERIC(15,2), D DATE, FLAG CHAR(1), NOTEBREVI VARCHAR(60))");
    // As the schema does for every list: its order read backwards is served
    // by an index too.
    db::exec(ddl, "CREATE DESCENDING INDEX IX_BIG_DESC ON BIG (ID)");
    ddl.commit();
    db::Transaction tr(slot->conn);
    db::exec(tr, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                                "WHILE (I <= %1) DO BEGIN "
                                "INSERT INTO BIG (ID, NAME, QTY, D, FLAG, NOTEBREVI) VALUES (:I, "
                                "'ARTICOLO ' || :I, MOD(:I, 1000) / 4.0, "
                                "DATEADD(MOD(:I, 365) DAY TO DATE '2026-01-01'), "
                                "IIF(MOD(:I, 2) = 0, 'S', 'N'), 'NOTA') ; "
                                "I = I + 1; END END")
                     .arg(rows));
    tr.commit();
    return *slot;
}

// The dataset as a registry window sets it up: live, ordered by its code.
std::unique_ptr<data::Dataset> makeDataset(db::Transaction& tr) {
    auto ds = std::make_unique<data::Dataset>(tr);
    ds->setSql("SELECT *\nFROM BIG\nFOR UPDATE");
    ds->setKeyColumns({"BIG.ID"});
    ds->setOrderingItems({"ID", "NAME"});
    ds->setOrderingItemNo(1);
    return ds;
}

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

void BM_DatasetOpenFirstRows(benchmark::State& state) {
    Archive& a = archive(int(state.range(0)));
    db::Transaction tr(a.conn, {.autoCommit = true});
    for (auto _ : state) {
        auto ds = makeDataset(tr);
        data::DatasetModel model(ds.get());
        model.setFetchBatch(kFirstRows);
        const auto start = Clock::now();
        ds->open();
        while (model.rowCount() < kFirstRows && model.canFetchMore(QModelIndex()))
            model.fetchMore(QModelIndex());
        state.SetIterationTime(seconds(start));
        if (model.rowCount() < kFirstRows)
            state.SkipWithError("fewer rows than expected");
    }
}

// Each read runs in its own short transaction, as nothing may stay open
// while the user only looks: the floor pays for starting and ending one too.
void BM_RawFirstRows(benchmark::State& state) {
    Archive& a = archive(int(state.range(0)));
    db::Transaction setup(a.conn, {.autoCommit = true});
    const QString sql = makeDataset(setup)->runningSql();
    setup.commit();
    for (auto _ : state) {
        const auto start = Clock::now();
        db::Transaction tr(a.conn, {.readOnly = true});
        db::Statement st(tr, sql);
        st.execute();
        int n = 0;
        while (n < kFirstRows && st.fetch())
            ++n;
        st.closeCursor();
        tr.commit();
        state.SetIterationTime(seconds(start));
        benchmark::DoNotOptimize(n);
    }
}

void BM_DatasetScrollToLast(benchmark::State& state) {
    Archive& a = archive(int(state.range(0)));
    db::Transaction tr(a.conn, {.autoCommit = true});
    for (auto _ : state) {
        auto ds = makeDataset(tr);
        data::DatasetModel model(ds.get());
        ds->open();
        const auto start = Clock::now();
        ds->last();
        const qint64 id = ds->value("ID").toLongLong();
        state.SetIterationTime(seconds(start));
        if (id != state.range(0))
            state.SkipWithError("the last row was not reached");
    }
}

// The raw fetch runs first and longer, so the page cache is warm for both.
BENCHMARK(BM_RawFirstRows)
    ->Arg(1000)
    ->Arg(1000000)
    ->UseManualTime()
    ->MinTime(2)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DatasetOpenFirstRows)
    ->Arg(1000)
    ->Arg(1000000)
    ->UseManualTime()
    ->MinTime(1)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DatasetScrollToLast)
    ->Arg(1000000)
    ->UseManualTime()
    ->MinTime(1)
    ->Unit(benchmark::kMicrosecond);

// Both ratio lines, from one run of every benchmark.
class Ratios : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            m_times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    double ratio(const std::string& measured, const std::string& floor) const {
        const double m = time(measured);
        const double f = time(floor);
        return m > 0 && f > 0 ? m / f : 0;
    }

private:
    // Benchmark names are matched by prefix ("BM_Open/1000000").
    double time(const std::string& prefix) const {
        for (const auto& [name, t] : m_times)
            if (name.rfind(prefix, 0) == 0)
                return t;
        return 0;
    }
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv) {
    testdb::initEngine();
    benchmark::Initialize(&argc, argv);
    Ratios reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("ratio: %.2f\n",
                reporter.ratio("BM_DatasetOpenFirstRows/1000000/", "BM_RawFirstRows/1000000/"));
    std::printf("last ratio: %.2f\n", reporter.ratio("BM_DatasetScrollToLast/1000000/",
                                                     "BM_DatasetOpenFirstRows/1000000/"));
    benchmark::Shutdown();
    return 0;
}
