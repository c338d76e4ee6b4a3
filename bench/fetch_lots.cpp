// Fetching every lot through platform/db beside the floor: a bare loop over
// the client interface that fetches the same rows into its raw buffer. Also
// the cost of one ingredient link insert (with the quantity triggers), which
// must not grow with the number of lots.

#include "RatioMain.h"
#include "TestDatabase.h"
#include "YearOfLots.h"
#include "db/Database.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

constexpr int kCompany = 1;
constexpr int kYear = 2026;

struct Archive {
    testdb::TempDatabase file{true};
    db::Connection conn;
    int lots = 0;
};

// One archive per size, made once and kept for the whole run.
Archive& archive(int lots) {
    static std::map<int, std::unique_ptr<Archive>> archives;
    auto& slot = archives[lots];
    if (slot)
        return *slot;
    slot = std::make_unique<Archive>();
    slot->lots = lots;
    slot->conn.open(slot->file.params());
    db::Transaction tr(slot->conn);
    bench::fillYearOfLots(tr, lots, kCompany, kYear);
    // One transformation lot that receives the links.
    db::exec(tr,
             "INSERT INTO PARTITE (C_AZIENDA, ANNO, CODICE, OPERAZIONE, QUANTITA) "
             "VALUES (:C, :A, :K, '03', 10)",
             {{"C", kCompany}, {"A", kYear}, {"K", lots + 1}});
    tr.commit();
    return *slot;
}

const char* kSelectAll = "SELECT * FROM PARTITE WHERE C_AZIENDA = :C AND ANNO = :A";

void bindYear(db::Statement& s) {
    s.bind("C", kCompany);
    s.bind("A", kYear);
}

// Rows kept as a dataset keeps them: one copy of each fetched row.
void BM_FetchAllLots_PlatformDb(benchmark::State& state) {
    Archive& a = archive(int(state.range(0)));
    db::Transaction tr(a.conn, {.readOnly = true});
    for (auto _ : state) {
        db::Statement s(tr, kSelectAll);
        bindYear(s);
        s.execute();
        std::vector<db::Row> rows;
        rows.reserve(size_t(a.lots) + 1);
        while (s.fetch())
            rows.push_back(s.row());
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * a.lots);
}

// The same, reading every column of every row as a value, as a grid showing
// all the columns would.
void BM_FetchAllLots_PlatformDbValues(benchmark::State& state) {
    Archive& a = archive(int(state.range(0)));
    db::Transaction tr(a.conn, {.readOnly = true});
    for (auto _ : state) {
        db::Statement s(tr, kSelectAll);
        bindYear(s);
        s.execute();
        qint64 nonNull = 0;
        while (s.fetch()) {
            const db::Row row = s.row();
            for (int i = 0; i < row.count(); ++i)
                nonNull += row.value(i).isValid();
        }
        benchmark::DoNotOptimize(nonNull);
    }
    state.SetItemsProcessed(state.iterations() * a.lots);
}

// The floor: the client interface alone, no copies, no conversion.
void BM_FetchAllLots_BareLoop(benchmark::State& state) {
    Archive& a = archive(int(state.range(0)));
    db::Transaction tr(a.conn, {.readOnly = true});
    for (auto _ : state)
        benchmark::DoNotOptimize(bench::bareFetchYear(a.conn, tr, kCompany, kYear));
    state.SetItemsProcessed(state.iterations() * a.lots);
}

// One ingredient link insert with its triggers; the link is removed again
// outside the timing so each iteration starts from the same archive.
void BM_LinkInsert(benchmark::State& state) {
    Archive& a = archive(int(state.range(0)));
    db::Transaction tr(a.conn, {.autoCommit = true});
    db::Statement ins(tr, "INSERT INTO PARTITE_FIGLI (C_AZIENDA, ANNO, C_PARTITA, C_FIGLIO, "
                          "QUANTITA) VALUES (:C, :A, :P, :F, 1.5)");
    db::Statement del(tr, "DELETE FROM PARTITE_FIGLI WHERE C_AZIENDA = :C AND ANNO = :A");
    int source = 0;
    for (auto _ : state) {
        source = source % a.lots + 1;
        ins.bind("C", kCompany);
        ins.bind("A", kYear);
        ins.bind("P", source);
        ins.bind("F", a.lots + 1);
        ins.execute();
        state.PauseTiming();
        del.bind("C", kCompany);
        del.bind("A", kYear);
        del.execute();
        state.ResumeTiming();
    }
}

// The floor runs first and twice as long, so the page cache is warm for all.
BENCHMARK(BM_FetchAllLots_BareLoop)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_FetchAllLots_PlatformDb)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_FetchAllLots_PlatformDbValues)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_LinkInsert)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runWithRatio(argc, argv, "BM_FetchAllLots_PlatformDb/",
                               "BM_FetchAllLots_BareLoop/");
}
