#pragma once

// What a dataset keeps behind its public face: shared by the files of the
// dataset only, so that a change here recompiles them and not every window.
//
// The dataset is a facade over three pieces, each with its own state here:
// the reading (the cursor, the rows held, the order they are read in and
// the keyset that continues it), the saving (the row being typed and how it
// is written) and the master link (the master followed and the details that
// follow this dataset). What all three read (the statement, its columns,
// the settings, the state, the current row, the criteria) is the dataset's
// own.

#include "Criteria.h"
#include "Dataset.h"
#include "RowReader.h"
#include "RowStore.h"
#include "SelectParts.h"
#include "Statements.h"

#include <QHash>
#include <QMap>
#include <QPointer>
#include <optional>
#include <vector>

namespace data {

struct Dataset::Private {
    struct Link {
        QString local;  // detail column or parameter
        QString master; // master column
    };
    struct ColumnSettings {
        bool upper = false;
        bool blankNull = false;
        std::optional<QPair<QString, QString>> boolean;
        QString defaultValue;
        bool hasDefault = false;
        QString label;
        QString heading;
    };
    enum class Operation { Open, Post, Delete, Other };
    enum class ReadMode { Head, TailBackward, TailForward };
    struct Seek {
        QStringList conditions;
        Bindings bindings;
        QVariantList from;
        QVariant floor; // the leading term's least value
    };

    // The rows read and how the list goes on from them.
    struct Reading {
        explicit Reading(db::Connection& connection) : reader(connection) {}
        RowReader reader;
        RowStore rows;
        QString browseSelect; // the column list read, memos left empty
        QList<int> lazyMemos; // the memo columns read one row at a time
        // The total order the list is read in, and the result column giving
        // the value of each term that is not fixed; empty when the order
        // cannot be made total (the list is then read whole).
        QList<OrderTerm> order;
        QList<int> orderColumns;
        bool keyset = false;
        QVariantList headLast;  // order values of the last row read forwards
        QVariantList tailFirst; // of the tail's first row
        QVariantList tailLast;  // of the tail's last row
        ReadMode mode = ReadMode::Head;
        bool failed = false;
        std::optional<int> recordCount;
        bool quiet = false;                   // no row signals while a run rebuilds the rows
        std::vector<QVariantList> postedKeys; // rows inserted here while the cursor is open
    };

    // The row being typed and how saves are written.
    struct Saving {
        std::vector<QVariant> buffer;
        std::vector<bool> typed; // columns given a value while editing, NULL included
        bool modified = false;
        bool aborted = false;
        int savedCurrent = -1; // the row current before an insert
        QList<Link> generatorLinks;
        SaveHook saveHook;
        BusyText busyText;
        DeleteConfirmer deleteConfirmer;
        bool confirmDelete = true;
        QString deletePrompt =
            QStringLiteral("Sei sicuro di voler cancellare la registrazione corrente?");
    };

    // The master this dataset follows, and the details that follow it.
    struct MasterLink {
        QPointer<Dataset> master;
        QList<QMetaObject::Connection> connections;
        QList<QPointer<Dataset>> details;
        QList<Link> masterLinks;
        QList<Link> paramLinks;
        QVariantList ranWith; // link values of the last run
    };

    Private(Dataset& dataset, db::Connection& connection)
        : q(dataset), conn(connection), reading(connection) {}

    Dataset& q;
    db::Connection& conn;
    QString sql;
    bool sqlChanged = true; // its columns are not known yet
    SelectParts parts;
    bool readOnly = false;
    QStringList keyColumns;   // as given, without table
    QStringList resolvedKeys; // looked up once
    bool keysResolved = false;
    QMap<QString, QVariant> params;
    QHash<QString, ColumnSettings> columnSettings; // by upper-case column name
    QStringList orderingItems;
    int orderingNo = 0;
    QStringList searchColumns;
    bool positionOnOpen = true;

    ErrorHandler errorHandler;
    ErrorHandler deleteErrorHandler;
    ErrorDisplay errorDisplay;
    QString lastError;

    State state = State::Inactive;
    std::vector<db::Column> columns;
    QHash<QString, int> columnIndex;
    std::vector<bool> writable;    // by column: written back on a save
    std::vector<bool> tableColumn; // by column: a column of the table as it stands
    int current = -1;

    QMap<QString, QString> criteria; // in force, by upper-case column name
    QMap<QString, QString> pending;  // being typed while searching

    Reading reading;
    Saving saving;
    MasterLink link;

    // ---- the dataset's own (Dataset.cpp, DatasetSettings.cpp)
    bool checkBrowse(); // ends an edit (post) or a mark (cancel) before a move
    bool setCurrent(int row, bool notify = true);
    void setState(State state);
    void report(const db::Error& error, Operation op);
    void showError(const QString& text);
    const ColumnSettings* settings(const QString& column) const;
    ColumnSettings& settingsFor(const QString& column);
    QStringList keyColumnNames();
    QVariant recordValue(int row, int column) const;
    std::vector<QVariant> currentValues() const;
    void findWritable();
    bool isTableColumn(int index) const;
    void adoptColumns(const std::vector<db::Column>& columns);

    // ---- reading (DatasetReading.cpp, DatasetFinding.cpp)
    bool run(const Bookmark* target);
    // Runs again and tells the grids and the controls: the rows are new.
    bool rerun(const Bookmark* target);
    void discardRows();
    // The list statement's parts, conditions and bindings (criteria as
    // literals for printing).
    SelectSpec baseSpec(bool forPrint, bool literalCriteria) const;
    SelectSpec baseSpec(bool forPrint) const { return baseSpec(forPrint, forPrint); }
    void resolveOrder();
    void planMemos();
    void readMemos(int row) const;
    void bindRun(db::Statement& st, const Bindings& bindings) const;
    // `learn`: the columns are not known yet; they are taken from the
    // prepared statement, which is composed again with them before it runs.
    bool openReader(ReadMode mode, bool quiet = false, const Seek* seek = nullptr,
                    bool learn = false);
    int seekTail(const Seek& seek, int count, const std::function<bool(const Record&)>& wanted);
    void joinTail();
    void dropTail();
    void dropHead();
    bool readRows(int count, ReadMode mode, std::vector<Record>& got, bool& ended);
    int readInto(int count, ReadMode mode);
    QVariantList orderValues(const Record& record) const;
    bool seenPosted(const Record& record, const QList<int>& keyCols);
    void shiftCurrent(int from, int count);
    bool matchesAt(int row, const QList<int>& columns, const QVariantList& values) const;
    int findRow(const QList<int>& columns, const QVariantList& values);
    int seekWhere(const QList<int>& columns, const QVariantList& values);
    int seekFirst(SelectSpec spec, const std::function<bool(const Record&)>& wanted);
    bool firstOrderValues(SelectSpec spec, QVariantList& from);
    int seekFrom(const QVariantList& from, const std::function<bool(const Record&)>& wanted);
    int seekDatePrefix(int column, const OrderTerm& ordering, const QString& text,
                       const std::function<bool(const Record&)>& wanted);
    bool prefixConditions(int column, const QString& expr, const QString& text,
                          SelectSpec& spec) const;
    int findFromEnd(const QList<int>& columns, const QVariantList& values, int fromEnd);
    int seekRow(const Bookmark& target, const QList<int>& columns);
    // The order as a bookmark records it ("PARTITE.DATA DESC", …).
    QStringList orderTexts() const;
    void fillGapAt(int row);

    // ---- saving (DatasetSaving.cpp)
    bool postEdit();
    bool postInsert();
    bool postDelete();
    bool postSearch();
    RowMatch rowMatch(const std::vector<QVariant>& values);
    void refetchRow(int row, db::Transaction& tr);
    void runSave(const std::function<void(db::Transaction&)>& work);
    QString busyText(const db::Error& error) const;

    // ---- the master link (DatasetLinks.cpp)
    bool masterHasRow() const;
    QVariant masterValue(const QString& column) const;
    void onMasterScroll();
    void onMasterPosted();
    QVariantList linkValues() const; // of the master row, for the links
    QVariantList linkValuesAt(int masterRow) const;
    bool settleDetails(int row);
    void cancelDetails();
    void forgetDetail(Dataset* detail);
    bool postMasterFirst();
};

} // namespace data
