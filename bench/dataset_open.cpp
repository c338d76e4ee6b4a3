// Opening a dataset on a large table until the grid's model holds its first
// 50 rows, beside the raw client layer fetching the first 50 rows of the very
// same statement; and scrolling the dataset to its last row. The dataset must
// fetch as the grid asks, so opening costs the same whatever the table's size.
//
// Prints "ratio: X.XX": opening over the raw first fetch, on a million rows.

#include "RatioMain.h"
#include "TestDatabase.h"
#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "db/Database.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>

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

void BM_RawFirstRows(benchmark::State& state) {
    Archive& a = archive(int(state.range(0)));
    db::Transaction tr(a.conn, {.autoCommit = true});
    const QString sql = makeDataset(tr)->runningSql();
    for (auto _ : state) {
        const auto start = Clock::now();
        db::Statement st(tr, sql);
        st.execute();
        int n = 0;
        while (n < kFirstRows && st.fetch())
            ++n;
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
        state.SetIterationTime(seconds(start));
        if (ds->fetchedCount() != state.range(0))
            state.SkipWithError("not every row was reached");
        state.PauseTiming(); // freeing a million rows is not scrolling
        ds.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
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
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runWithRatio(argc, argv, "BM_DatasetOpenFirstRows/1000000",
                               "BM_RawFirstRows/1000000");
}
