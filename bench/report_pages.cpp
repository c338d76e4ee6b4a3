// A listing of the lots of a year, tabular, as the preview gets it: the time
// until the first page is ready, and the time for all pages (with pages per
// second), on 1,000 and 100,000 lots. The ratio is the first page on 100,000
// lots over the first page on 1,000: the first page must not wait for the
// last row.

#include "RatioMain.h"
#include "TestDatabase.h"
#include "YearOfLots.h"
#include "db/Database.h"
#include "report/Renderer.h"
#include "report/StatementCursor.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

constexpr int kCompany = 1;
constexpr int kYear = 2026;

struct Archive {
    testdb::TempDatabase file{true};
    db::Connection conn;
};

Archive& archive(int lots) {
    static std::map<int, std::unique_ptr<Archive>> archives;
    auto& slot = archives[lots];
    if (slot)
        return *slot;
    slot = std::make_unique<Archive>();
    slot->conn.open(slot->file.params());
    db::Transaction tr(slot->conn);
    bench::fillYearOfLots(tr, lots, kCompany, kYear);
    tr.commit();
    return *slot;
}

void twoDecimals(QString& text) {
    bool ok = false;
    const double v = report::parseNumber(text, &ok);
    if (ok)
        text = QString::number(v, 'f', 2).replace(u'.', u',');
}

// The lots listing: title, headings, one line per lot, footer with the page.
void buildListing(report::Report& r) {
    using namespace report;
    Band& title = r.addBand(BandKind::Title, 66);
    title.add(r.label(QStringLiteral("Elenco Partite"), {8, 32}));
    Band& header = r.addBand(BandKind::ColumnHeader, 32, true);
    Band& detail = r.addBand(BandKind::Detail, 20, true);
    const struct {
        const char* caption;
        const char* column;
        int x, w;
        bool money;
    } columns[] = {{"Codice", "CODICE", 5, 80, false},
                   {"Lotto", "LOTTO", 105, 150, false},
                   {"Descrizione", "DESCRIZIONE", 275, 180, false},
                   {"Un.Mis.", "UNITAMISURA", 475, 50, false},
                   {"Quantità", "QUANTITA", 545, 60, true},
                   {"Posizione", "POSIZIONE", 625, 60, false}};
    QFont bold = r.font;
    bold.setBold(true);
    for (const auto& c : columns) {
        header.add(r.label(QString::fromUtf8(c.caption), {c.x, 0}));
        Control f = r.field(QString::fromLatin1(c.column), {c.x, 0, c.w, 0});
        f.font = bold;
        if (c.money) {
            f.alignment = Qt::AlignRight;
            f.onPrint = twoDecimals;
        }
        detail.add(f);
    }
    Band& footer = r.addBand(BandKind::PageFooter, 32);
    footer.add(r.label(QStringLiteral("Quarzola 0.10"), {4, 0}));
    Control page;
    page.kind = ControlKind::PageNumber;
    page.rect = QRect(359, 16, 0, 0);
    page.autoSize = true;
    page.font = r.font;
    footer.add(page);
}

// Pages until the first is handed over (stopAfterFirst) or all of them.
int producePages(Archive& a, bool stopAfterFirst) {
    db::Transaction tr(a.conn, {.readOnly = true});
    db::Statement s(tr, "SELECT CODICE, LOTTO, DESCRIZIONE, UNITAMISURA, QUANTITA, POSIZIONE "
                        "FROM PARTITE WHERE C_AZIENDA = :C AND ANNO = :A ORDER BY CODICE");
    s.bind("C", kCompany);
    s.bind("A", kYear);
    report::StatementCursor rows(s);
    report::Report r;
    r.cursor = &rows;
    buildListing(r);
    int pages = 0;
    report::Renderer(r).run(
        [&](QPicture&& p) {
            benchmark::DoNotOptimize(p.size());
            ++pages;
        },
        [&] { return stopAfterFirst && pages > 0; });
    return pages;
}

void BM_FirstPage(benchmark::State& state) {
    Archive& a = archive(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(producePages(a, true));
}

void BM_AllPages(benchmark::State& state) {
    Archive& a = archive(int(state.range(0)));
    int pages = 0;
    for (auto _ : state)
        pages += producePages(a, false);
    state.counters["pages/s"] = benchmark::Counter(pages, benchmark::Counter::kIsRate);
    state.counters["pages"] = double(pages) / double(state.iterations());
}

BENCHMARK(BM_FirstPage)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllPages)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(0.5);

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // fonts for measuring text
    return bench::runWithRatio(argc, argv, "BM_FirstPage/100000", "BM_FirstPage/1000");
}
