// A season of 1,000,000 lots driven through the program's own lists, as its
// windows set them up (the lot window and the traceability window opened
// offscreen in the main window, the lot picker built and never shown), and
// through the listing and its preview; beside each step, the engine's floor
// for what the step needs: the same rows read by a plain statement that asks
// for them alone, in a short transaction on the program's connection.
//
// Steps: typing a lot code into the incremental search of the lot list and
// of the lot picker (one seek per key, as the search box does), ordering the
// list by "Lotto", typing a date into the search of the list in date order,
// an F8 criterion on "Lotto", choosing a lot in the traceability window and
// stepping to one of its components, the status bar's expiry count, and
// printing the whole lot list into the preview until its last page.
//
// Prints each step's times and ratio, then "ratio: X.XX" (the worst) and
// "print memory: N MB" (how far the resident memory grew while the whole
// year was printed). The season is made at the first run (about a minute);
// with QUARZOLA_SEASON_DIR naming a folder it is kept there as Archivio.GDB
// and used again by later runs. Each program step runs once per repetition
// (it may take a minute before the lists seek), so --benchmark_repetitions
// gives medians.

#include "SeasonOfLots.h"
#include "TestDatabase.h"

#include "app/Master.h"
#include "controls/CardList.h"
#include "controls/MessageBox.h"
#include "data/Dataset.h"
#include "data/Dates.h"
#include "lookups/Zoom.h"
#include "lots/Lots.h"
#include "lots/Partite.h"
#include "printing/CustPreview.h"
#include "printing/StampaAnagrafica.h"
#include "recall/Expiry.h"
#include "registries/Registries.h"
#include "report/PageProducer.h"
#include "report/Preview.h"
#include "traceability/Traceability.h"
#include "traceability/Visualizzazione.h"
#include "workspace/Settings.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace {

constexpr int kCompany = 1;
constexpr int kYear = 2026;
// A lot in the middle of the code order, and the lot the navigator chooses:
// a transformation of the generated tree, with components to step back to.
const QString kLotCode = QStringLiteral("0000200012");
constexpr int kNavigatorLot = bench::kSeasonChosenLot + 11;
const QString kDate = QStringLiteral("15/06/2026");
constexpr int kGridPage = 50; // rows a grid shows about the current one

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// Resident memory of this process, in megabytes.
double residentMb() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().simplified().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096 / (1024.0 * 1024.0) : 0;
}

void writeAsync(const db::ConnectParams& params) {
    QProcess gfix;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), params.user);
    env.insert(QStringLiteral("ISC_PASSWORD"), params.password);
    gfix.setProcessEnvironment(env);
    gfix.start(QStringLiteral("gfix"),
               {QStringLiteral("-write"), QStringLiteral("async"), params.database});
    gfix.waitForFinished();
}

// The folder of the season's Archivio.GDB, made at the first call.
QString seasonFolder() {
    static std::unique_ptr<QTemporaryDir> temporary;
    static QString folder;
    if (!folder.isEmpty())
        return folder;
    folder = qEnvironmentVariable("QUARZOLA_SEASON_DIR");
    if (folder.isEmpty()) {
        temporary = std::make_unique<QTemporaryDir>();
        folder = temporary->path();
    }
    QDir().mkpath(folder);
    db::ConnectParams params;
    params.database = QDir(folder).filePath(QStringLiteral("Archivio.GDB"));
    params.password = QStringLiteral("masterkey");
    if (QFile::exists(params.database))
        return folder;
    testdb::copyTemplate(params.database, true);
    writeAsync(params);
    db::Connection conn;
    conn.open(params);
    QElapsedTimer t;
    t.start();
    bench::fillSeason(conn, kCompany, kYear);
    std::printf("season of %d lots made in %.1f s\n", bench::kSeasonLots, t.elapsed() / 1000.0);
    std::fflush(stdout);
    return folder;
}

db::ConnectParams seasonParams() {
    db::ConnectParams params;
    params.database = QDir(seasonFolder()).filePath(QStringLiteral("Archivio.GDB"));
    params.password = QStringLiteral("masterkey");
    return params;
}

void flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void closeWindow(QWidget* window) {
    if (!window)
        return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        sub->close();
    else
        window->close();
    QCoreApplication::processEvents();
    flushDeletes();
}

// The program on the season, made once: its main window, message boxes
// answered by a spy.
struct Program {
    controls::MessageSpy spy;
    std::unique_ptr<app::TfrmMaster> master;
};

std::unique_ptr<Program> current;

Program& program() {
    if (current)
        return *current;
    workspace::setProgramFolder(seasonFolder());
    current = std::make_unique<Program>();
    current->master = std::make_unique<app::TfrmMaster>();
    current->master->show();
    QCoreApplication::processEvents();
    return *current;
}

lots::TfrmPartite* openLots() {
    auto* w =
        qobject_cast<lots::TfrmPartite*>(program().master->openChild(QStringLiteral("Partite")));
    QCoreApplication::processEvents();
    return w;
}

// The floor: a plain statement run in a read-only transaction of its own on
// the program's connection, at most `limit` rows fetched (0: all).
qint64 plainRows(const QString& sql, const QList<QPair<QString, QVariant>>& params, int limit = 0,
                 QVariant* firstCode = nullptr) {
    db::Connection& conn = program().master->Conn;
    db::Transaction tr(conn, {.readOnly = true});
    db::Statement st(tr, sql);
    for (const auto& [name, value] : params)
        if (st.hasParam(name))
            st.bind(name, value);
    st.execute();
    qint64 n = 0;
    while ((limit == 0 || n < limit) && st.fetch()) {
        if (n == 0 && firstCode)
            *firstCode = st.value(QStringLiteral("CODICE"));
        ++n;
    }
    st.closeCursor();
    tr.commit();
    return n;
}

QList<QPair<QString, QVariant>> yearParams(QList<QPair<QString, QVariant>> more = {}) {
    more.prepend({QStringLiteral("Y"), kYear});
    more.prepend({QStringLiteral("A"), kCompany});
    return more;
}

// Runs the floor's statements as one step, several times.
void runFloor(benchmark::State& state, const std::function<qint64()>& step) {
    program();
    qint64 rows = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        rows = step();
        state.SetIterationTime(seconds(start));
    }
    state.counters["rows"] = double(rows);
}

// Typing into a search box: one seek per key, as the box asks for.
bool typeInto(data::Dataset* ds, const QString& column, const QString& text) {
    bool found = false;
    for (qsizetype n = 1; n <= text.size(); ++n)
        found = ds->seekPrefix(column, text.left(n));
    return found;
}

// What the lot window shows of its current lot besides its row: the memo,
// the lots made from it and its ingredients, each read again when the
// current lot changes.
qint64 shownLotFloor(const QVariant& code) {
    if (!code.isValid())
        return 0;
    QStringList lotColumns;
    for (const char* column :
         {"DATA", "LOTTO", "DESCRIZIONE", "AUTOPRODOTTO", "POSIZIONE", "SCADENZA"})
        lotColumns.append(QStringLiteral("(SELECT %1 FROM PARTITE WHERE PARTITE.C_AZIENDA = "
                                         "F.C_AZIENDA AND PARTITE.ANNO = F.ANNO AND "
                                         "PARTITE.CODICE = F.C_PARTITA) AS %1")
                              .arg(QLatin1String(column)));
    const auto key = yearParams({{QStringLiteral("C"), code}});
    return plainRows(QStringLiteral("SELECT NOTE FROM PARTITE WHERE C_AZIENDA = :A AND ANNO = :Y "
                                    "AND CODICE = :C"),
                     key) +
           plainRows(QStringLiteral("SELECT * FROM VIS_TRASFORMAZIONI (:A, :Y, :C) ORDER BY "
                                    "DATA_OUT"),
                     key) +
           plainRows(QStringLiteral("SELECT F.*, %1 FROM PARTITE_FIGLI F WHERE F.C_AZIENDA = :A "
                                    "AND F.ANNO = :Y AND F.C_FIGLIO = :C ORDER BY F.C_AZIENDA, "
                                    "F.ANNO, F.C_PARTITA, F.CODICE")
                         .arg(lotColumns.join(QStringLiteral(", "))),
                     key);
}

// What a seek needs: the matching row and the page the grid shows from it,
// read in the list's order through its index, and what the window shows of
// the lot it reaches.
qint64 seekFloor(const QString& column, const QVariant& value, const QString& tieBreak,
                 bool shown = true) {
    QVariant code;
    const qint64 rows =
        plainRows(QStringLiteral("SELECT FIRST %1 * FROM PARTITE WHERE C_AZIENDA = :A AND "
                                 "ANNO = :Y AND %2 >= :V ORDER BY C_AZIENDA, ANNO, %2, %3")
                      .arg(kGridPage)
                      .arg(column, tieBreak),
                  yearParams({{QStringLiteral("V"), value}}), 0, &code);
    return rows + (shown ? shownLotFloor(code) : 0);
}

// Each prefix typed, as the box asks for it.
// `shown`: in the lot window, which shows the lot reached; a picker shows
// only its list.
qint64 typedFloor(const QString& text, bool shown) {
    qint64 rows = 0;
    for (qsizetype n = 1; n <= text.size(); ++n)
        rows += seekFloor(QStringLiteral("LOTTO"), text.left(n), QStringLiteral("CODICE"), shown);
    return rows;
}

// One program step: `prepare` untimed, `step` timed; the step reports
// failure by returning false.
void runStep(benchmark::State& state, const std::function<void()>& prepare,
             const std::function<bool()>& step, const std::function<void()>& after = {}) {
    program();
    for (auto _ : state) {
        if (prepare)
            prepare();
        const auto start = Clock::now();
        const bool ok = step();
        state.SetIterationTime(seconds(start));
        if (after)
            after();
        if (!ok) {
            state.SkipWithError("the step did not reach its row");
            break;
        }
    }
}

// ---- incremental search by lot code: the lot list

void BM_SearchList(benchmark::State& state) {
    lots::TfrmPartite* w = nullptr;
    runStep(
        state,
        [&] {
            w = openLots();
            w->Partite->setOrderingItemNo(w->Partite->orderingItemOf(QStringLiteral("LOTTO")));
        },
        [&] {
            return typeInto(w->Partite, QStringLiteral("LOTTO"), kLotCode) &&
                   w->Partite->text(QStringLiteral("LOTTO")) == kLotCode;
        },
        [&] { closeWindow(w); });
}

void BM_SearchListFloor(benchmark::State& state) {
    runFloor(state, [] { return typedFloor(kLotCode, true); });
}

void BM_SearchPickerFloor(benchmark::State& state) {
    runFloor(state, [] { return typedFloor(kLotCode, false); });
}

// ---- the same in the lot picker

std::unique_ptr<lookups::TfrmZoom> lotPicker() {
    auto zoom = std::make_unique<lookups::TfrmZoom>(*program().master->Work);
    zoom->Partite->setParamValue(QStringLiteral("C_AZIENDA"), kCompany);
    zoom->Partite->setParamValue(QStringLiteral("ANNO"), kYear);
    return zoom;
}

void BM_SearchPicker(benchmark::State& state) {
    std::unique_ptr<lookups::TfrmZoom> zoom;
    runStep(
        state,
        [&] {
            zoom = lotPicker();
            zoom->Partite->open();
            zoom->Partite->setOrderingItemNo(
                zoom->Partite->orderingItemOf(QStringLiteral("LOTTO")));
        },
        [&] {
            return typeInto(zoom->Partite, QStringLiteral("LOTTO"), kLotCode) &&
                   zoom->Partite->text(QStringLiteral("LOTTO")) == kLotCode;
        },
        [&] { zoom.reset(); });
}

// ---- a click on "Lotto": the list ordered by lot code, its first rows

int orderedRows = kGridPage;

void BM_OrderLotto(benchmark::State& state) {
    lots::TfrmPartite* w = nullptr;
    runStep(
        state, [&] { w = openLots(); },
        [&] {
            const bool ok = w->Partite->toggleOrdering(QStringLiteral("LOTTO"));
            orderedRows = std::max(1, w->Partite->fetchedCount());
            return ok && w->Partite->fetchedCount() > 0;
        },
        [&] { closeWindow(w); });
    state.counters["rows"] = orderedRows;
}

void BM_OrderLottoFloor(benchmark::State& state) {
    runFloor(state, [] {
        QVariant code;
        const qint64 rows =
            plainRows(QStringLiteral("SELECT FIRST %1 * FROM PARTITE WHERE C_AZIENDA = :A AND "
                                     "ANNO = :Y ORDER BY C_AZIENDA, ANNO, LOTTO, CODICE")
                          .arg(orderedRows),
                      yearParams(), 0, &code);
        return rows + shownLotFloor(code);
    });
}

// ---- incremental search in date order

void BM_SearchDate(benchmark::State& state) {
    lots::TfrmPartite* w = nullptr;
    runStep(
        state, [&] { w = openLots(); },
        [&] {
            typeInto(w->Partite, w->Partite->orderingColumn(), kDate);
            return w->Partite->text(QStringLiteral("DATA")) == kDate;
        },
        [&] { closeWindow(w); });
}

// Each prefix typed, one seek each: to the first date of the year the text
// begins (the season has lots on every day, so the first such date has
// rows).
void BM_SearchDateFloor(benchmark::State& state) {
    program();
    db::Transaction tr(program().master->Conn, {.readOnly = true});
    const auto first = db::queryAll(
        tr, QStringLiteral("SELECT MIN(DATA) FROM PARTITE WHERE C_AZIENDA = :A AND ANNO = :Y"),
        yearParams());
    tr.commit();
    const QDate start = first.isEmpty() ? QDate() : first[0].value(0).toDate();
    runFloor(state, [start] {
        qint64 rows = 0;
        for (qsizetype n = 1; n <= kDate.size(); ++n)
            if (const auto date = data::dateWithPrefix(kDate.left(n), start, false))
                rows += seekFloor(QStringLiteral("DATA"), *date, QStringLiteral("CODICE"));
        return rows;
    });
}

// ---- F8 criterion on "Lotto"

void BM_CriterionLotto(benchmark::State& state) {
    lots::TfrmPartite* w = nullptr;
    runStep(
        state,
        [&] {
            w = openLots();
            w->Partite->search();
            w->Partite->setCriterion(QStringLiteral("LOTTO"), kLotCode);
        },
        [&] {
            return w->Partite->post() && w->Partite->fetchedCount() > 0 &&
                   w->Partite->text(QStringLiteral("LOTTO")) == kLotCode;
        },
        [&] {
            w->Partite->clearCriteria();
            closeWindow(w);
        });
}

// The rows whose code starts so, through the lot code's index (they are
// few, so putting them in date order costs nothing), and what the window
// shows of the first.
void BM_CriterionLottoFloor(benchmark::State& state) {
    runFloor(state, [] {
        QVariant code;
        const qint64 rows =
            plainRows(QStringLiteral("SELECT FIRST %1 * FROM PARTITE WHERE C_AZIENDA = :A AND "
                                     "ANNO = :Y AND LOTTO STARTING WITH :V")
                          .arg(kGridPage),
                      yearParams({{QStringLiteral("V"), kLotCode}}), 0, &code);
        return rows + shownLotFloor(code);
    });
}

// ---- the navigator: choose a lot, then step back to a component

traceability::TfrmVisualizzazione* openNavigator() {
    auto* w = qobject_cast<traceability::TfrmVisualizzazione*>(
        program().master->openChild(QStringLiteral("Tracciabilità")));
    QCoreApplication::processEvents();
    return w;
}

// As the window does with the lot the picker gave: the lots read again
// where they stand, the chosen one located by its key.
bool chooseLot(traceability::TfrmVisualizzazione* w, int code) {
    if (w->Partite->hasCurrentRow()) {
        w->Partite->refresh();
    } else {
        w->Partite->close();
        w->Partite->open();
    }
    return w->Partite->locate(QStringLiteral("C_AZIENDA;ANNO;CODICE"), {kCompany, kYear, code}) &&
           w->Padri->isOpen();
}

void BM_NavigatorChoose(benchmark::State& state) {
    traceability::TfrmVisualizzazione* w = nullptr;
    runStep(
        state, [&] { w = openNavigator(); }, [&] { return w && chooseLot(w, kNavigatorLot); },
        [&] { closeWindow(w); });
}

// The lot by its key, and the two lists of the window about it.
qint64 lotFloor(int code) {
    const auto key = yearParams({{QStringLiteral("C"), code}});
    return plainRows(QStringLiteral("SELECT * FROM PARTITE WHERE C_AZIENDA = :A AND ANNO = :Y "
                                    "AND CODICE = :C"),
                     key) +
           plainRows(QStringLiteral("SELECT * FROM VIS_COMPONENTI (:A, :Y, :C) ORDER BY "
                                    "DATA_OUT, CODICE_OUT"),
                     key) +
           plainRows(QStringLiteral("SELECT * FROM VIS_TRASFORMAZIONI (:A, :Y, :C) ORDER BY "
                                    "DATA_OUT, CODICE_OUT"),
                     key);
}

void BM_NavigatorChooseFloor(benchmark::State& state) {
    runFloor(state, [] { return lotFloor(kNavigatorLot); });
}

void BM_NavigatorBack(benchmark::State& state) {
    traceability::TfrmVisualizzazione* w = nullptr;
    runStep(
        state,
        [&] {
            w = openNavigator();
            if (w && chooseLot(w, kNavigatorLot))
                w->Padri->first();
        },
        [&] {
            if (!w || !w->Padri->hasCurrentRow())
                return false;
            const int target = w->Padri->value(QStringLiteral("CODICE_OUT")).toInt();
            w->LedgPadriDblClick(w->LedgPadri);
            return w->Partite->value(QStringLiteral("CODICE")).toInt() == target;
        },
        [&] { closeWindow(w); });
}

// The component the step reaches: the first card of the chosen lot's.
void BM_NavigatorBackFloor(benchmark::State& state) {
    program();
    db::Transaction tr(program().master->Conn, {.readOnly = true});
    const auto first = db::queryAll(tr,
                                    QStringLiteral("SELECT FIRST 1 CODICE_OUT FROM VIS_COMPONENTI "
                                                   "(:A, :Y, :C) ORDER BY DATA_OUT, CODICE_OUT"),
                                    yearParams({{QStringLiteral("C"), kNavigatorLot}}));
    tr.commit();
    const int target = first.isEmpty() ? 0 : first[0].value(0).toInt();
    runFloor(state, [target] { return lotFloor(target); });
}

// ---- the status bar's expiry count

const QDate kToday(2026, 12, 13);

void BM_ExpiryCount(benchmark::State& state) {
    runStep(state, {}, [] {
        const recall::ExpiryCounts c =
            recall::contaScadenze(program().master->Conn, kCompany, kYear, kToday);
        benchmark::DoNotOptimize(c.expired);
        return true;
    });
}

// The lots whose expiry falls in the window: the only rows the count needs.
void BM_ExpiryCountFloor(benchmark::State& state) {
    runFloor(state, [] {
        return plainRows(QStringLiteral("SELECT CODICE FROM PARTITE WHERE C_AZIENDA = :A AND "
                                        "ANNO = :Y AND SCADENZA BETWEEN :D AND :L "
                                        "PLAN (PARTITE INDEX (IX_PARTITE_SCADENZA))"),
                         yearParams({{QStringLiteral("D"), QDate(1, 1, 1)},
                                     {QStringLiteral("L"), kToday.addDays(30)}}));
    });
}

// ---- printing the whole lot list into the preview, to its last page

double printGrowthMb = 0;
int printedPages = 0;

// The preview as the program shows it, not modal: it waits for the last
// page, turns to it, and closes. Resident memory is sampled meanwhile.
void previewToLastPage(report::PageProducer& producer, double& peak) {
    printing::TCustPreview preview(&producer);
    preview.show();
    // The loop sleeps between events as the preview's own does: polling
    // would take from the pages the core it spins on.
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, [&] { peak = std::max(peak, residentMb()); });
    sample.start(50);
    while (producer.isRunning())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    sample.stop();
    QCoreApplication::processEvents();
    preview.ToolButton2Click(printing::TCustPreview::LastPage);
    printedPages = preview.currentPage();
    peak = std::max(peak, residentMb());
    preview.close();
}

void BM_PrintList(benchmark::State& state) {
    lots::TfrmPartite* w = nullptr;
    db::ConnectParams database;
    for (auto _ : state) {
        w = openLots();
        database = seasonParams();
        const double before = residentMb();
        double peak = before;
        report::PreviewHandler previous = report::setPreviewHandler(
            [&](report::PageProducer& producer) { previewToLastPage(producer, peak); });
        // The options dialog is answered as soon as it shows.
        QTimer proceed;
        proceed.setInterval(10);
        QObject::connect(&proceed, &QTimer::timeout, [&] {
            if (auto* d = qobject_cast<printing::TfrmStampaAnagrafica*>(
                    QApplication::activeModalWidget()))
                d->BitBtn1->click();
        });
        proceed.start();
        const auto start = Clock::now();
        printing::stampaAnagrafica(*w->Partite, false, printing::partiteListDefinition(), false,
                                   database);
        state.SetIterationTime(seconds(start));
        proceed.stop();
        report::setPreviewHandler(previous);
        printGrowthMb = std::max(printGrowthMb, peak - before);
        closeWindow(w);
        state.counters["kept_MB"] = residentMb() - before;
    }
    state.counters["pages"] = printedPages;
    state.counters["growth_MB"] = printGrowthMb;
    if (printedPages < 2)
        state.SkipWithError("the preview did not reach a last page");
}

// The rows the listing prints, read by its own statement.
void BM_PrintListFloor(benchmark::State& state) {
    lots::TfrmPartite* w = openLots();
    const printing::PrintQuery q =
        printing::composePrintQuery(*w->Partite, printing::partiteListDefinition(), seasonParams());
    closeWindow(w);
    runFloor(state, [&] { return plainRows(printing::removeForUpdate(q.sql), q.bindings); });
}

// Floors first, each before its step, so the page cache is as warm for the
// step as for its floor.
#define STEP(name)                                                                                 \
    BENCHMARK(name##Floor)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);         \
    BENCHMARK(name)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond)

STEP(BM_SearchList);
STEP(BM_SearchPicker);
// The floor after the step: it reads as many rows as the list did.
BENCHMARK(BM_OrderLotto)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderLottoFloor)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
STEP(BM_SearchDate);
STEP(BM_CriterionLotto);
STEP(BM_NavigatorChoose);
STEP(BM_NavigatorBack);
STEP(BM_ExpiryCount);
STEP(BM_PrintList);

class Ratios : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            // With repetitions, the median stands for the step.
            if (r.error_occurred)
                m_failed.insert(r.run_name.function_name);
            if (r.error_occurred ||
                (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median"))
                continue;
            std::string name = r.run_name.function_name;
            m_times[name] = r.GetAdjustedRealTime();
        }
    }
    bool failed(const std::string& name) const { return m_failed.count(name) > 0; }
    double time(const std::string& name) const {
        const auto it = m_times.find(name);
        return it == m_times.end() ? 0 : it->second;
    }

private:
    std::map<std::string, double> m_times;
    std::set<std::string> m_failed;
};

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
    traceability::registerWindows();
    benchmark::Initialize(&argc, argv);
    Ratios reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const struct {
        const char* label;
        const char* step;
        const char* floor;
    } steps[] = {
        {"incremental search by lot code, lot list", "BM_SearchList", "BM_SearchListFloor"},
        {"incremental search by lot code, lot picker", "BM_SearchPicker", "BM_SearchPickerFloor"},
        {"order by \"Lotto\"", "BM_OrderLotto", "BM_OrderLottoFloor"},
        {"incremental search in date order", "BM_SearchDate", "BM_SearchDateFloor"},
        {"F8 criterion on \"Lotto\"", "BM_CriterionLotto", "BM_CriterionLottoFloor"},
        {"navigator: choose a lot", "BM_NavigatorChoose", "BM_NavigatorChooseFloor"},
        {"navigator: step back", "BM_NavigatorBack", "BM_NavigatorBackFloor"},
        {"expiry count", "BM_ExpiryCount", "BM_ExpiryCountFloor"},
        {"print the whole lot list", "BM_PrintList", "BM_PrintListFloor"},
    };
    double worst = 0;
    for (const auto& s : steps) {
        const double t = reporter.time(s.step), f = reporter.time(s.floor);
        if (reporter.failed(s.step) || reporter.failed(s.floor)) {
            // A step that failed counts as the worst there can be.
            std::printf("%s: failed\n", s.label);
            worst = 999;
            continue;
        }
        if (t <= 0 || f <= 0) // left out by --benchmark_filter
            continue;
        std::printf("%s: %.1f ms, floor %.1f ms, ratio %.2f\n", s.label, t, f, t / f);
        worst = std::max(worst, t / f);
    }
    std::printf("ratio: %.2f\n", worst);
    std::printf("print memory: %.0f MB\n", printGrowthMb);
    current.reset();
    flushDeletes();
    benchmark::Shutdown();
    return 0;
}
