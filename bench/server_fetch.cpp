// Fetching a year of lots from a Firebird server over TCP (a private server
// on this machine): the client layer keeping every row beside the floor, a
// bare loop over the client interface on the same connection; and the time a
// lot list takes to open through a dataset and hold its first 50 rows.
//
// Prints "ratio: X.XX": the client layer over the bare loop.

#include "PrivateServer.h"
#include "RatioMain.h"
#include "YearOfLots.h"
#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "db/Database.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

constexpr int kLots = 50000;
constexpr int kCompany = 1;
constexpr int kYear = 2026;
constexpr int kFirstRows = 50;

// Browsing statements run without FOR UPDATE: with it the server sends one
// row per round trip.
const char* const kSelectAll = "SELECT * FROM PARTITE WHERE C_AZIENDA = :C AND ANNO = :A";

struct Archive {
    testdb::PrivateServer server{QStringLiteral("Banco.Prova 1")};
    db::Connection conn;
};

// The server and its archive, made once for the whole run.
Archive& archive() {
    static std::unique_ptr<Archive> a;
    if (a)
        return *a;
    a = std::make_unique<Archive>();
    const QString path = a->server.newDatabase(QStringLiteral("Archivio.GDB"));
    a->conn.open(a->server.params(path));
    db::Transaction tr(a->conn);
    bench::fillYearOfLots(tr, kLots, kCompany, kYear);
    tr.commit();
    return *a;
}

// Rows kept as a dataset keeps them: one copy of each fetched row.
void BM_ServerFetch_PlatformDb(benchmark::State& state) {
    Archive& a = archive();
    db::Transaction tr(a.conn, {.readOnly = true});
    size_t fetched = 0;
    for (auto _ : state) {
        db::Statement s(tr, kSelectAll);
        s.bind("C", kCompany);
        s.bind("A", kYear);
        s.execute();
        std::vector<db::Row> rows;
        rows.reserve(kLots);
        while (s.fetch())
            rows.push_back(s.row());
        fetched = rows.size();
        benchmark::DoNotOptimize(rows.data());
    }
    if (fetched != size_t(kLots))
        state.SkipWithError("not every lot was fetched");
    state.SetItemsProcessed(state.iterations() * kLots);
}

// The floor: the client interface alone on the same connection, no copies,
// no conversion.
void BM_ServerFetch_BareLoop(benchmark::State& state) {
    Archive& a = archive();
    db::Transaction tr(a.conn, {.readOnly = true});
    qint64 n = 0;
    for (auto _ : state) {
        n = bench::bareFetchYear(a.conn, tr, kCompany, kYear);
        benchmark::DoNotOptimize(n);
    }
    if (n != kLots)
        state.SkipWithError("not every lot was fetched");
    state.SetItemsProcessed(state.iterations() * kLots);
}

using Clock = std::chrono::steady_clock;

// A lot list as a window opens it: the year's lots by code (0) or by date (1,
// the lot window's own first order), until the grid's model holds its first
// rows.
void BM_ServerLotListFirstRows(benchmark::State& state) {
    Archive& a = archive();
    db::Transaction tr(a.conn, {.autoCommit = true});
    for (auto _ : state) {
        data::Dataset ds(tr);
        ds.setSql("SELECT *\nFROM PARTITE\nWHERE C_AZIENDA = :C_AZIENDA AND ANNO = :ANNO");
        ds.setParamValue("C_AZIENDA", kCompany);
        ds.setParamValue("ANNO", kYear);
        ds.setKeyColumns({"PARTITE.C_AZIENDA", "PARTITE.ANNO", "PARTITE.CODICE"});
        ds.setOrderingItems({"CODICE", "DATA"});
        ds.setOrderingItemNo(int(state.range(0)) + 1);
        data::DatasetModel model(&ds);
        model.setFetchBatch(kFirstRows);
        const auto start = Clock::now();
        ds.open();
        while (model.rowCount() < kFirstRows && model.canFetchMore(QModelIndex()))
            model.fetchMore(QModelIndex());
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (model.rowCount() < kFirstRows)
            state.SkipWithError("fewer rows than expected");
    }
}

// The floor runs first and longer, so the server's page cache is warm for all.
BENCHMARK(BM_ServerFetch_BareLoop)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ServerFetch_PlatformDb)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ServerLotListFirstRows)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->MinTime(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runWithRatio(argc, argv, "BM_ServerFetch_PlatformDb", "BM_ServerFetch_BareLoop");
}
