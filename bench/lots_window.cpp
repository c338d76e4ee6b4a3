// The lot window on a year of lots with as many ingredient links, under the
// offscreen platform: opening the window until its grid holds its first
// rows, and the lot picker ("P") the source-lot ellipsis opens, until its
// grid holds its first rows; beside each, the floor: the client interface
// alone running the same statement and fetching as many rows, in a short
// transaction of its own, on the program's connection. Both on 1,000 and on
// 100,000 lots. Also the time to save one ingredient link, the window's
// refresh after it included, on 100,000 lots.
//
// Beside them, where the time goes: the window's three lists alone, the
// picker's list opened fresh and opened again, and each step of a link save
// (with the rows read to find the lot again after its refresh).
//
// Prints each size's ratios, the time of a link saved, and "ratio: X.XX",
// the worst ratio of all.

#include "TestDatabase.h"
#include "YearOfLots.h"

#include "app/Master.h"
#include "workspace/Settings.h"
#include "controls/DataSource.h"
#include "controls/DbGrid.h"
#include "controls/MessageBox.h"
#include "controls/OutlookBar.h"
#include "data/Dataset.h"
#include "lookups/Zoom.h"
#include "lots/Lots.h"
#include "lots/Partite.h"
#include "registries/Registries.h"

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kCompany = 1;
constexpr int kYear = 2026;

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// One archive per size, made once for the whole run.
struct Archive {
    testdb::TempDatabase file{true};
    int lots = 0;
};

Archive& archive(int lots) {
    static std::map<int, std::unique_ptr<Archive>> archives;
    auto& slot = archives[lots];
    if (slot)
        return *slot;
    slot = std::make_unique<Archive>();
    slot->lots = lots;
    db::Connection conn;
    conn.open(slot->file.params());
    db::Transaction tr(conn);
    bench::fillYearOfLots(tr, lots, kCompany, kYear);
    bench::linkYearOfLots(tr, lots, lots, kCompany, kYear);
    tr.commit();
    conn.close();
    return *slot;
}

// The program running on one archive: its main window, message boxes
// answered by a spy, and what the floors need, read once from the window
// and the picker as they set their lists up.
struct Program {
    controls::MessageSpy spy;
    std::unique_ptr<app::TfrmMaster> master;
    int lots = 0;
    QString windowSql;
    int windowRows = 0;
    QString pickerSql;
    int pickerRows = 0;
};

void flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Clicks "Partite" in the navigation bar, as the user does.
lots::TfrmPartite* clickPartite(app::TfrmMaster& master) {
    controls::OutlookBar* bar = master.Outlook;
    for (int g = 0; g < bar->groupCount(); ++g) {
        if (QAbstractButton* b = bar->itemButton(g, QStringLiteral("Partite"))) {
            bar->setOpenGroup(g);
            b->click();
            break;
        }
    }
    return qobject_cast<lots::TfrmPartite*>(master.child(QStringLiteral("Partite")));
}

int gridRows(controls::DbGrid* grid) {
    return grid && grid->model() ? grid->model()->rowCount() : 0;
}

// Lets the events run until the grid holds rows, for a few seconds at most.
bool waitForRows(controls::DbGrid* grid) {
    const QDeadlineTimer deadline(10000);
    while (gridRows(grid) == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return gridRows(grid) > 0;
}

void closeWindow(QWidget* window) {
    if (!window)
        return;
    auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    if (sub)
        sub->close();
    else
        window->close();
    QCoreApplication::processEvents();
    flushDeletes();
}

// The program the benchmarks drive, made once.
std::unique_ptr<Program> current;

// The picker the source-lot ellipsis opens, opened as a lookup opens it: a
// new one, with no owner, shown modally by Seleziona. `shown` runs inside
// its event loop as soon as its grid holds rows (or after ten seconds with
// none), and the picker is then closed without a choice.
void runPicker(const std::function<void(lookups::TfrmZoom*)>& shown) {
    QPointer<lookups::TfrmZoom> zoom = new lookups::TfrmZoom(*current->master->Work);
    QTimer poll;
    poll.setInterval(0);
    const QDeadlineTimer deadline(10000);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!zoom || !zoom->isVisible())
            return;
        if (gridRows(zoom->Griglia) > 0 || deadline.hasExpired()) {
            poll.stop();
            shown(zoom);
            zoom->reject();
        }
    });
    poll.start();
    QStringList mapping = {QStringLiteral("C_PADRE=CODICE"), QStringLiteral("LOTTO=LOTTO")};
    zoom->Seleziona(QStringLiteral("P"), mapping);
    poll.stop();
    delete zoom;
}


// Ends the program, its windows with it.
void endProgram() {
    if (!current)
        return;
    current->master.reset();
    flushDeletes();
    current.reset();
}

// Only one main window lives at a time: asking for another size ends the
// program on the one before.
Program& program(int lots) {
    if (current && current->lots == lots)
        return *current;
    endProgram();
    Archive& a = archive(lots);
    workspace::setProgramFolder(a.file.folder());
    current = std::make_unique<Program>();
    current->lots = lots;
    current->master = std::make_unique<app::TfrmMaster>();
    current->master->show();
    QCoreApplication::processEvents();

    // Once as the user would, to learn the statement and the rows shown.
    lots::TfrmPartite* w = clickPartite(*current->master);
    if (w && waitForRows(w->Griglia)) {
        current->windowSql = w->Partite->runningSql();
        current->windowRows = gridRows(w->Griglia);
    }
    closeWindow(w);
    runPicker([](lookups::TfrmZoom* zoom) {
        current->pickerSql = zoom->Partite->runningSql();
        current->pickerRows = gridRows(zoom->Griglia);
    });
    return *current;
}

// Every parameter the lists run with is the working company or year.
QMap<QString, qint64> yearParams(const QString& sql) {
    QMap<QString, qint64> params;
    static const QRegularExpression name(QStringLiteral(":([A-Za-z_][A-Za-z0-9_$]*)"));
    for (auto it = name.globalMatch(sql); it.hasNext();) {
        const QString n = it.next().captured(1);
        params[n] = n.contains(QLatin1String("AZIENDA")) ? kCompany : kYear;
    }
    return params;
}

// The floor: a read-only transaction of its own, the statement prepared and
// run, its first rows fetched, the transaction committed.
void bareFloor(benchmark::State& state, Program& p, const QString& sql, int rows) {
    if (sql.isEmpty() || rows == 0) {
        state.SkipWithError("the list showed no rows");
        return;
    }
    const QMap<QString, qint64> params = yearParams(sql);
    qint64 n = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        db::Transaction tr(p.master->Conn, {.readOnly = true});
        n = bench::bareFirstRows(p.master->Conn, tr, sql, params, rows);
        tr.commit();
        state.SetIterationTime(seconds(start));
    }
    if (n != rows)
        state.SkipWithError("fewer rows than the list showed");
    state.counters["rows"] = double(rows);
}

void BM_WindowRaw(benchmark::State& state) {
    Program& p = program(int(state.range(0)));
    bareFloor(state, p, p.windowSql, p.windowRows);
}

void BM_PickerRaw(benchmark::State& state) {
    Program& p = program(int(state.range(0)));
    bareFloor(state, p, p.pickerSql, p.pickerRows);
}

// From the click on "Partite" to the lot grid holding its first rows; the
// window is closed again outside the timing.
void BM_WindowOpen(benchmark::State& state) {
    Program& p = program(int(state.range(0)));
    int rows = 0;
    double building = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        lots::TfrmPartite* w = clickPartite(*p.master);
        building += seconds(start);
        const bool shown = w && waitForRows(w->Griglia);
        state.SetIterationTime(seconds(start));
        rows = shown ? gridRows(w->Griglia) : 0;
        closeWindow(w);
        if (!shown) {
            state.SkipWithError("the lot window showed no rows");
            break;
        }
    }
    state.counters["rows"] = double(rows);
    // The part spent in the click, the window built with its lists open,
    // before it is first shown.
    state.counters["built_ms"] =
        benchmark::Counter(building * 1000, benchmark::Counter::kAvgIterations);
}

// Where the window's time goes: its three lists (the lots, the uses of the
// current lot, its ingredient links) closed and opened again as the window
// opens them, without building or showing any widget.
void BM_WindowListsOnly(benchmark::State& state) {
    Program& p = program(int(state.range(0)));
    lots::TfrmPartite* w = clickPartite(*p.master);
    if (!w || !waitForRows(w->Griglia)) {
        state.SkipWithError("the lot window showed no rows");
        return;
    }
    for (auto _ : state) {
        w->Ingredienti->close();
        w->Figli->close();
        w->Partite->close();
        const auto start = Clock::now();
        w->Partite->open();
        w->Figli->open();
        w->Ingredienti->open();
        state.SetIterationTime(seconds(start));
    }
    closeWindow(w);
}

// The picker's list alone, opened as Seleziona opens it, on a picker built
// beforehand and never shown.
void BM_PickerListOnly(benchmark::State& state) {
    program(int(state.range(0)));
    for (auto _ : state) {
        auto zoom = std::make_unique<lookups::TfrmZoom>(*current->master->Work);
        zoom->Partite->setParamValue(QStringLiteral("C_AZIENDA"), kCompany);
        zoom->Partite->setParamValue(QStringLiteral("ANNO"), kYear);
        const auto start = Clock::now();
        zoom->Partite->open();
        state.SetIterationTime(seconds(start));
        if (zoom->Partite->fetchedCount() == 0) {
            state.SkipWithError("the picker's list is empty");
            break;
        }
        state.counters["fetched"] = zoom->Partite->fetchedCount();
    }
}

// The same list opened a second time: its columns and key already learnt.
void BM_PickerListReopen(benchmark::State& state) {
    program(int(state.range(0)));
    auto zoom = std::make_unique<lookups::TfrmZoom>(*current->master->Work);
    zoom->Partite->setParamValue(QStringLiteral("C_AZIENDA"), kCompany);
    zoom->Partite->setParamValue(QStringLiteral("ANNO"), kYear);
    zoom->Partite->open();
    for (auto _ : state) {
        zoom->Partite->close();
        const auto start = Clock::now();
        zoom->Partite->open();
        state.SetIterationTime(seconds(start));
    }
    state.counters["fetched"] = zoom->Partite->fetchedCount();
}

// From the ellipsis to the picker's grid holding its first rows, with the
// lot window open behind it.
void BM_PickerOpen(benchmark::State& state) {
    Program& p = program(int(state.range(0)));
    lots::TfrmPartite* w = clickPartite(*p.master);
    int rows = 0;
    for (auto _ : state) {
        double elapsed = 0;
        const auto start = Clock::now();
        runPicker([&](lookups::TfrmZoom* zoom) {
            elapsed = seconds(start);
            rows = gridRows(zoom->Griglia);
        });
        state.SetIterationTime(elapsed);
        flushDeletes();
        if (rows == 0) {
            state.SkipWithError("the picker showed no rows");
            break;
        }
    }
    closeWindow(w);
    state.counters["rows"] = double(rows);
}

// One ingredient link saved on a transformation, as its update bar's save
// does: the insert with its triggers and the window's refresh of the lots,
// their uses and the links (PartiteAfterPost). The link is typed before the
// timing and deleted after it, so each save starts from the same archive.
void BM_LinkSave(benchmark::State& state) {
    using Command = controls::DataSource::Command;
    Program& p = program(int(state.range(0)));
    lots::TfrmPartite* w = clickPartite(*p.master);
    if (!w || !waitForRows(w->Griglia)) {
        state.SkipWithError("the lot window showed no rows");
        closeWindow(w);
        return;
    }
    // The first transformation, with its ten links: dated the year's second
    // day, a few hundred rows into the list's order by date.
    const int transformation = p.lots - p.lots / 10 + 1;
    if (!w->Partite->locate(QStringLiteral("CODICE"), {transformation})) {
        state.SkipWithError("the transformation is not in the list");
        closeWindow(w);
        return;
    }
    int source = 0;
    for (auto _ : state) {
        source = source % (p.lots / 2) + 1;
        if (!w->DsIngredienti->execute(Command::Insert) ||
            !w->Ingredienti->setValue(QStringLiteral("C_PARTITA"), source) ||
            !w->Ingredienti->setValue(QStringLiteral("QUANTITA"), 1)) {
            state.SkipWithError("the link could not be typed");
            break;
        }
        const auto start = Clock::now();
        const bool saved = w->DsIngredienti->execute(Command::Post);
        state.SetIterationTime(seconds(start));
        if (!saved || !p.spy.shown().isEmpty()) {
            state.SkipWithError(
                qPrintable(QStringLiteral("the link was not saved: ") + p.spy.texts().join(' ')));
            break;
        }
        // The link just saved took the generator's last value.
        db::Transaction tr(p.master->Conn);
        db::exec(tr,
                 "DELETE FROM PARTITE_FIGLI WHERE C_AZIENDA = :C AND ANNO = :A AND C_PARTITA = :S "
                 "AND CODICE = GEN_ID(GEN_PARTITE_FIGLI, 0)",
                 {{"C", kCompany}, {"A", kYear}, {"S", source}});
        tr.commit();
        w->Ingredienti->refresh();
    }
    const QVariant shown = w->Partite->value(QStringLiteral("CODICE"));
    closeWindow(w);
    if (shown.toInt() != transformation)
        state.SkipWithError("the list left the transformation");
}

// Where a link save's time goes, part by part on the same window: the
// insert alone, committed through the client layer, then each of the
// refreshes PartiteAfterPost runs. The link is deleted again untimed.
void BM_LinkSaveParts(benchmark::State& state) {
    Program& p = program(int(state.range(0)));
    lots::TfrmPartite* w = clickPartite(*p.master);
    const int transformation = p.lots - p.lots / 10 + 1;
    if (!w || !waitForRows(w->Griglia) ||
        !w->Partite->locate(QStringLiteral("CODICE"), {transformation})) {
        state.SkipWithError("the transformation is not in the list");
        closeWindow(w);
        return;
    }
    enum { Insert, Lots, Uses, Links, Back, Parts };
    double spent[Parts] = {};
    double readBack = 0;
    int kept = 0;
    int source = 0;
    for (auto _ : state) {
        source = source % (p.lots / 2) + 1;
        double part[Parts] = {};
        auto start = Clock::now();
        const auto lap = [&](int which) {
            part[which] = seconds(start);
            spent[which] += part[which];
            start = Clock::now();
        };
        {
            db::Transaction tr(p.master->Conn);
            db::exec(tr,
                     "INSERT INTO PARTITE_FIGLI (C_AZIENDA, ANNO, C_PARTITA, C_FIGLIO, QUANTITA) "
                     "VALUES (:C, :A, :S, :T, 1)",
                     {{"C", kCompany}, {"A", kYear}, {"S", source}, {"T", transformation}});
            tr.commit();
        }
        lap(Insert);
        const data::Dataset::Bookmark current = w->Partite->bookmark();
        w->Partite->refresh();
        lap(Lots);
        kept += w->Partite->value(QStringLiteral("CODICE")).toInt() == transformation;
        w->Figli->refresh();
        lap(Uses);
        w->Ingredienti->refresh();
        lap(Links);
        const int held = w->Partite->fetchedCount();
        w->Partite->gotoBookmark(current);
        lap(Back);
        readBack += w->Partite->fetchedCount() - held;
        state.SetIterationTime(part[Insert] + part[Lots] + part[Uses] + part[Links] + part[Back]);
        db::Transaction tr(p.master->Conn);
        db::exec(tr,
                 "DELETE FROM PARTITE_FIGLI WHERE C_AZIENDA = :C AND ANNO = :A AND C_PARTITA = :S "
                 "AND CODICE = GEN_ID(GEN_PARTITE_FIGLI, 0)",
                 {{"C", kCompany}, {"A", kYear}, {"S", source}});
        tr.commit();
    }
    closeWindow(w);
    const char* names[Parts] = {"insert_ms", "lots_ms", "uses_ms", "links_ms", "back_ms"};
    for (int i = 0; i < Parts; ++i)
        state.counters[names[i]] =
            benchmark::Counter(spent[i] * 1000, benchmark::Counter::kAvgIterations);
    // Rows the list read to find the lot again after its refresh.
    state.counters["back_rows"] = benchmark::Counter(readBack, benchmark::Counter::kAvgIterations);
    // How often the refresh alone had already put the list back on the lot.
    state.counters["kept"] = benchmark::Counter(kept, benchmark::Counter::kAvgIterations);
}

// Each size's floors run first and longer, so the page cache is warm for
// what they are compared with; the sizes run one after the other, each on
// its own program.
#define LOTS_WINDOW_SIZE(n)                                                                        \
    BENCHMARK(BM_WindowRaw)->Arg(n)->UseManualTime()->MinTime(2)->Unit(benchmark::kMillisecond);   \
    BENCHMARK(BM_PickerRaw)->Arg(n)->UseManualTime()->MinTime(2)->Unit(benchmark::kMillisecond);   \
    BENCHMARK(BM_WindowOpen)->Arg(n)->UseManualTime()->MinTime(1)->Unit(benchmark::kMillisecond);  \
    BENCHMARK(BM_PickerOpen)->Arg(n)->UseManualTime()->MinTime(1)->Unit(benchmark::kMillisecond);  \
    BENCHMARK(BM_WindowListsOnly)                                                                  \
        ->Arg(n)                                                                                   \
        ->UseManualTime()                                                                          \
        ->MinTime(1)                                                                               \
        ->Unit(benchmark::kMillisecond);                                                           \
    BENCHMARK(BM_PickerListOnly)                                                                   \
        ->Arg(n)                                                                                   \
        ->UseManualTime()                                                                          \
        ->MinTime(1)                                                                               \
        ->Unit(benchmark::kMillisecond);                                                           \
    BENCHMARK(BM_PickerListReopen)                                                                 \
        ->Arg(n)                                                                                   \
        ->UseManualTime()                                                                          \
        ->MinTime(1)                                                                               \
        ->Unit(benchmark::kMillisecond)

LOTS_WINDOW_SIZE(1000);
LOTS_WINDOW_SIZE(100000);
BENCHMARK(BM_LinkSave)->Arg(100000)->UseManualTime()->MinTime(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinkSaveParts)
    ->Arg(100000)
    ->UseManualTime()
    ->MinTime(1)
    ->Unit(benchmark::kMillisecond);

class Ratios : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (!r.error_occurred)
                m_times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    double time(const std::string& prefix) const {
        for (const auto& [name, t] : m_times)
            if (name.rfind(prefix, 0) == 0)
                return t;
        return 0;
    }
    double ratio(const std::string& measured, const std::string& floor) const {
        const double m = time(measured);
        const double f = time(floor);
        return m > 0 && f > 0 ? m / f : 0;
    }

private:
    std::map<std::string, double> m_times;
};

// The offscreen platform says, for every window shown, that it cannot pass
// size hints on: noise between the figures.
QtMessageHandler defaultHandler = nullptr;

void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (!text.contains(QLatin1String("propagateSizeHints")))
        defaultHandler(type, context, text);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    defaultHandler = qInstallMessageHandler(quietHandler);
    testdb::initEngine();
    QApplication qapp(argc, argv);
    registries::registerWindows();
    lots::registerWindows();
    benchmark::Initialize(&argc, argv);
    Ratios reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double worst = 0;
    for (const char* size : {"1000", "100000"}) {
        const std::string n = std::string("/") + size + "/";
        const double window = reporter.ratio("BM_WindowOpen" + n, "BM_WindowRaw" + n);
        const double picker = reporter.ratio("BM_PickerOpen" + n, "BM_PickerRaw" + n);
        std::printf("%s lots: window ratio %.2f, picker ratio %.2f\n", size, window, picker);
        worst = std::max({worst, window, picker});
    }
    std::printf("link saved with its refresh, 100000 lots: %.2f ms\n",
                reporter.time("BM_LinkSave/100000/"));
    std::printf("ratio: %.2f\n", worst);
    endProgram();
    benchmark::Shutdown();
    return 0;
}
