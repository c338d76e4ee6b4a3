#pragma once

// The registry window pattern: what every master-data window (and the lot
// window) shares. A window is an MDI child of the main window whose datasets
// read and save in short transactions of their own (nothing stays open while
// it sits idle), with a main dataset behind the data source `Ds`, the F-key
// actions, and one of two shapes:
//
//  - full: a 27 px top bar (navigation, update and search bars, the print
//    button with its menu, "DATI FILTRATI"), then the body panel with the
//    pages "&Elenco" (the list grid, its layout kept in a file beside the
//    program) and "&Dettagli" (the window's edits), the incremental search
//    box in the tab row; Enter moves the focus like Tab; changing state
//    brings the details page forward; leaving the long-notes memo saves.
//  - compact: a top panel with the navigation and update bars over one edit,
//    and the list grid below; nothing else.
//
// A subclass builds its dataset, binds it with setMainDataset(), fills the
// details page (full shape) through details(), the same form builder any
// bound panel uses, and ends its constructor with FormCreate(). The
// main window wraps the widget in an MDI child that frees itself on close.
//
// Owner and thread: a widget of the user-interface thread; the main window
// must outlive it (its connection carries the window's datasets).

#include "workspace/Windows.h"
#include "workspace/Workspace.h"
#include "controls/DataSource.h"
#include "data/Dataset.h"
#include "db/Database.h"

#include <QColor>
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <memory>

class QAction;
class QFrame;
class QHBoxLayout;
class QLabel;
class QMenu;
class QTabWidget;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace controls {
class DataActions;
class DbCheckBox;
class DbEdit;
class DbGrid;
class DbMemo;
class DbNavigationBar;
class DbSearchBar;
class DbUpdateBar;
class FormBuilder;
class IncSearch;
} // namespace controls

namespace printing {
struct ListDefinition;
}

namespace registries {

// The two listing shapes the print button offers.
enum class PrintShape { Tabellare, Dettagli };

// Names a set of key actions as the windows know them ("IB_ActionEdit1").
void nameActions(controls::DataActions* actions, const QString& suffix);

// The texts a window writes into the main window's key-hint panel.
QString shortKeyHint();
QString longKeyHint();

// What tells one registry window from another before anything is built.
struct RegistryDesign {
    QString objectName; // "frmClienti"
    QString caption;    // "Archivio Clienti"
    bool full = true;   // full shape; false for the compact one
    QSize size;
    QSize minimumSize;
    QColor tint; // body panel (full) or whole window (compact)
    bool longKeyHint = false;
    QString layoutFile; // "Clienti.grd"; full shape only
    // Compact shape: the one edit's caption and column.
    QString editCaption;
    QString editColumn;
};

class RegistryWindow : public QWidget, public workspace::ChildWindow {
    Q_OBJECT
public:
    using State = data::Dataset::State;

    RegistryWindow(workspace::Workspace& owner, const RegistryDesign& design);
    ~RegistryWindow() override; // FormDestroy

    workspace::Workspace* work() const { return m_work; }
    const RegistryDesign& design() const { return m_design; }
    bool isFull() const { return m_design.full; }
    data::Dataset* mainDataset() const { return m_main; }
    // Another window changed what this one lists (the workspace says so):
    // the list is read again, on the same row, unless a row is being typed
    // (then F7 does it later).
    void rileggiSeInConsultazione();
    // An edit under way keeps the window open (the main window asks).
    QString closeRefusal() const override;
    QString keyHint() const;
    // The main window's panels while this window is the active one.
    QString panelCaption() const override { return m_design.caption; }
    QString panelKeyHint() const override { return keyHint(); }
    // Where the grid layout file lives (the program's folder); empty when the
    // window keeps none.
    QString layoutPath() const;

    controls::DataSource* Ds = nullptr;
    controls::DataActions* ActionList1 = nullptr;
    // F7, the refresh the key-hint line names (full shape).
    QAction* actAggiorna = nullptr;

    // Full shape.
    QFrame* pnlMaster = nullptr;
    controls::DbNavigationBar* IB_NavigationBar1 = nullptr;
    controls::DbUpdateBar* IB_UpdateBar1 = nullptr;
    controls::DbSearchBar* IB_SearchBar1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QToolButton* btnStampa = nullptr;
    QMenu* pupStampa = nullptr;
    QAction* mnuStampaTabellare = nullptr;
    QAction* mnuStampaDettagli = nullptr;
    QLabel* lblFiltro = nullptr;
    QFrame* Panel1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* tsElenco = nullptr;
    QWidget* tsDettagli = nullptr;
    controls::DbGrid* Griglia = nullptr;
    controls::IncSearch* IncSearch = nullptr;
    // Receives the listing's statement when printing; no statement of its own.
    data::Dataset* qryStampa = nullptr;
    controls::DbMemo* IB_Memo1 = nullptr;

    // Both shapes: the first edit (the focus goes there on a new row).
    controls::DbEdit* IB_Edit1 = nullptr;
    // Compact shape: the list.
    controls::DbGrid* IB_Grid1 = nullptr;

    // The print handler of the button and of its menu: the list printing
    // procedure over the main dataset, for a window that prints a list.
    virtual void btnStampaClick(PrintShape shape);
    // What the window's listing prints; none for a window without printing.
    virtual const printing::ListDefinition* listDefinition() const { return nullptr; }

    // Whether the window may close now; warns once per pending dataset.
    bool FormCloseQuery();
    // The saves of the window's datasets are announced to the workspace; a
    // change another window announces to the main table reads it again.
    void announceSaves();

protected:
    // Binds the main dataset to Ds and makes it one the close query checks.
    void setMainDataset(data::Dataset* dataset);
    // Datasets whose pending edits also stop the window from closing, checked
    // in the order given (after the main one).
    void addCloseCheck(data::Dataset* dataset);
    // The designed grid columns in the layout file's form, and the column
    // stretched to fill the width.
    void setDesignedColumns(const QStringList& lines, const QString& stretch);

    // Opens the datasets and reads the grid layout; the last call of a
    // subclass's constructor.
    void FormCreate();
    // Opens the main dataset; a window with more datasets opens them after.
    virtual void openDatasets();
    // Writes the grid layout file; a window with more to release adds it.
    virtual void FormClose();

    // The error handler every dataset of the window shares: duplicate and
    // foreign keys become the window's messages, and a value the engine
    // refuses (too long or too large, against a check, missing) is told in
    // the user's words, naming the field by its caption; the operation stops
    // with the row as it was. Anything else goes on to the standard display.
    bool DatasetError(const db::Error& error);
    // A delete that failed for any other reason.
    bool DatasetDeleteError(const db::Error& error);

    // Full shape: the details page forward, the first edit focused on a new
    // row, "DATI FILTRATI" and the print button following the state.
    virtual void DsStateChanged(State state);
    void updateFiltro();
    // Saves the memo's row when the user leaves it for another control of
    // the window, and only when the row holds a change of the user's.
    void IB_Memo1Exit(controls::DbMemo* memo);
    void GrigliaDblClick();
    // Makes a memo save its row when left (IB_Memo1 is attached already).
    void attachMemo(controls::DbMemo* memo);

    // The builder of the details page (full shape): bands stacked on the
    // page, bound to Ds unless a control names another source.
    controls::FormBuilder& details() { return *m_form; }
    // The caption the window shows for a column of one of its datasets, else
    // the column's display label.
    QString fieldCaption(const data::Dataset* dataset, const QString& column) const;
    // "Attivo?": bold, larger, in its own colour whatever the state.
    controls::DbCheckBox* attivoBox();
    // The last band of a details page: "Note brevi" and, under its caption,
    // the long-notes memo IB_Memo1 filling the rest.
    void addNotesBand();
    // The row beside the body panel (the lot window adds its side panel).
    QHBoxLayout* bodyLayout() const { return m_body; }

    // Held while the window moves the focus itself (a state change, a page
    // brought forward, a new row): such a move is not the user leaving a
    // control, and never saves.
    class ProgramFocus {
    public:
        explicit ProgramFocus(RegistryWindow* window) : m_window(window) {
            ++m_window->m_programFocus;
        }
        ~ProgramFocus() { --m_window->m_programFocus; }
        ProgramFocus(const ProgramFocus&) = delete;
        ProgramFocus& operator=(const ProgramFocus&) = delete;

    private:
        RegistryWindow* m_window;
    };

    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyCaptions();
    // The message for a value the engine refused, empty when the error is
    // not such a refusal.
    QString refusalText(const db::Error& error) const;
    QString captionOfTableColumn(const QString& table, const QString& column) const;
    QString oversizedValueText() const;

    // Sees the keys of the object's widgets before they do.
    void watchKeys(QObject* object);
    // Blocks the signals of the window's datasets, for its last moments.
    void quietDatasets();

    void buildFull();
    void buildCompact();
    QToolBar* buildPrintButton();
    bool FormKeyPress(QKeyEvent* event);
    void moveFocus(bool forward);
    void focusList();

    QPointer<workspace::Workspace> m_work;
    RegistryDesign m_design;
    data::Dataset* m_main = nullptr;
    QList<QPointer<data::Dataset>> m_closeChecks;
    QVBoxLayout* m_details = nullptr;
    QHBoxLayout* m_body = nullptr;
    QList<controls::DbMemo*> m_memos;
    std::unique_ptr<controls::FormBuilder> m_form;
    Qt::FocusReason m_memoExitReason = Qt::OtherFocusReason;
    int m_programFocus = 0;
    bool m_shown = false;
};

} // namespace registries
